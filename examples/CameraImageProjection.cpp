#include "CameraImageProjection.h"

#include <memory>

#include "Camera.h"
#include "CameraMapTransform.h"
#include "Cube.h"
#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "ProcessRubberSheet.h"
#include "Projection.h"
#include "ProjectionFactory.h"

namespace Tavi {
  CameraImageProjection::CameraImageProjection(const QString &imageFile, const Pvl &mapTemplate)
      : m_imageFile(imageFile), m_template(mapTemplate), m_mapping("Mapping") {
  }

  void CameraImageProjection::write(const QString &mapFile,
                                    Interpolator::interpType interpolation) {
    ProcessRubberSheet rubberSheet;
    Cube *image = rubberSheet.SetInputCube(m_imageFile, CubeAttributeInput());
    Camera &camera = *image->camera();

    Pvl label = m_template;
    std::unique_ptr<Projection> map =
        ProjectionFactory::CreateForCube(label, m_samples, m_lines, camera);
    m_mapping = label.findGroup("Mapping", Pvl::Traverse);

    CubeAttributeOutput real;
    real.setPixelType(Real);
    Cube *output =
        rubberSheet.SetOutputCube(mapFile, real, m_samples, m_lines, image->bandCount());
    output->putGroup(m_mapping);

    CameraMapTransform transform(camera, *map, m_samples, m_lines);
    Interpolator interpolator(interpolation);
    rubberSheet.StartProcess(transform, interpolator);
    rubberSheet.EndProcess();
  }
}
