/*
 * Turns a map template into a finished map cube in one pass. Creating the projection comes first,
 * because it completes the label and sets the output size that the new cube and the transform both
 * need. Resampling then fills the cube, which is handed to the caller.
 */
#include "CameraImageProjection.h"

#include <memory>

#include "Camera.h"
#include "CameraMapTransform.h"
#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "ProcessRubberSheet.h"
#include "Projection.h"
#include "ProjectionFactory.h"

namespace Tavi {
  CameraImageProjection::CameraImageProjection(Cube &image, const Pvl &mapTemplate)
      : m_image(image), m_template(mapTemplate), m_mapping("Mapping") {
  }

  std::unique_ptr<Cube> CameraImageProjection::write(const QString &mapFile,
                                                     Interpolator::interpType interpolation) {
    ProcessRubberSheet rubberSheet;
    rubberSheet.SetInputCube(&m_image);
    Camera &camera = *m_image.camera();

    // A copy is completed here, so m_template keeps its given form and another write starts from
    // the same template.
    Pvl label = m_template;
    std::unique_ptr<Projection> map =
        ProjectionFactory::CreateForCube(label, m_samples, m_lines, camera);
    m_mapping = label.findGroup("Mapping", Pvl::Traverse);

    CubeAttributeOutput real;
    real.setPixelType(Real);
    // This pointer only borrows the cube; ownership comes with the handover at the end.
    Cube *output =
        rubberSheet.SetOutputCube(mapFile, real, m_samples, m_lines, m_image.bandCount());
    output->putGroup(m_mapping);

    CameraMapTransform transform(camera, *map, m_samples, m_lines);
    Interpolator interpolator(interpolation);
    rubberSheet.StartProcess(transform, interpolator);
    return std::move(rubberSheet.EndProcessHandingOverOutputs().front());
  }
}
