#ifndef CameraImageProjection_h
#define CameraImageProjection_h

#include <QString>

#include "Interpolator.h"
#include "Pvl.h"
#include "PvlGroup.h"

namespace Tavi {
  /**
   * A camera image projected onto a map: the map cube is sized to what the
   * image shows (ProjectionFactory::CreateForCube in its camera form, at the
   * template's projection and resolution) and filled by rubber-sheet
   * resampling of the image through a CameraMapTransform. The map cube
   * keeps the image's labels and gets the completed Mapping group.
   */
  class CameraImageProjection {
    public:
      CameraImageProjection(const QString &imageFile, const Pvl &mapTemplate);

      //! Writes the map cube of Real pixels; the image lies outside it as Null.
      void write(const QString &mapFile, Interpolator::interpType interpolation);

      int samples() const { return m_samples; }
      int lines() const { return m_lines; }
      //! The map cube's Mapping group, as the new cube's label holds it.
      const PvlGroup &mapping() const { return m_mapping; }

    private:
      QString m_imageFile;
      Pvl m_template;
      int m_samples = 0;
      int m_lines = 0;
      PvlGroup m_mapping;
  };
}

#endif
