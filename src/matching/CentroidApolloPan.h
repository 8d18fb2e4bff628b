#ifndef CentroidApolloPan_h
#define CentroidApolloPan_h

#include "Centroid.h"

namespace Tavi {
  /**
   * The centroid of a round mark on a scanned panoramic frame: a selection
   * whose lower DN limit follows the chip's border values, and an elliptical
   * reduction whose trials start as circles of a radius fixed by the pixel
   * size (300 units across a pixel size), centred on a grid of candidates
   * that is finest at the chip's middle. Pixels of the selection outside the
   * best ellipse are marked 3 rather than cleared.
   */
  class CentroidApolloPan : public Centroid {
    public:
      explicit CentroidApolloPan(double pixelSize);
      virtual ~CentroidApolloPan();

      //! False, keeping the old size, unless pixelSize is greater than 0.
      bool setPixelSize(double pixelSize);
      //! The selection with the lower limit raised to the border's value, bar its top tenth.
      bool selectAdaptive(Chip *inputChip, Chip *selectionChip);

      bool elipticalReduction(Chip *selectionChip, double percent, double play,
                              int patience) override;

    private:
      double m_pixelSize;
  };
}

#endif
