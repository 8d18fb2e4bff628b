#ifndef CameraImageProjection_h
#define CameraImageProjection_h

#include <memory>

#include <QString>

#include "Interpolator.h"
#include "Pvl.h"
#include "PvlGroup.h"

namespace Tavi {
  class Cube;

  /**
   * A camera image projected onto a map: the map cube is sized to what the
   * image shows (ProjectionFactory::CreateForCube in its camera form, at the
   * template's projection and resolution) and filled by rubber-sheet
   * resampling of the image through a CameraMapTransform. The map cube
   * keeps the image's labels and gets the completed Mapping group.
   */
  class CameraImageProjection {
    public:
      //! The image is an open cube, which the caller keeps.
      CameraImageProjection(Cube &image, const Pvl &mapTemplate);

      /**
       * Writes the map cube of Real pixels, where what lies outside the
       * image is Null, and hands it back complete and open: it takes its
       * name when closed, and a map closed with removal leaves the file of
       * its name as it was.
       */
      std::unique_ptr<Cube> write(const QString &mapFile, Interpolator::interpType interpolation);

      int samples() const { return m_samples; }
      int lines() const { return m_lines; }
      //! The map cube's Mapping group, as the new cube's label holds it.
      const PvlGroup &mapping() const { return m_mapping; }

    private:
      Cube &m_image;
      Pvl m_template;
      int m_samples = 0;
      int m_lines = 0;
      PvlGroup m_mapping;
  };
}

#endif
