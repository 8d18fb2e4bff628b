#ifndef Centroid_h
#define Centroid_h

#include "Selection.h"

namespace Tavi {
  /**
   * Selects the 4-connected region of pixels whose values lie in a DN range,
   * grown from the input chip's current position. The registration's
   * sub-pixel step sets the range from a window of fits and takes the
   * weighted centre of the region.
   */
  class Centroid : public Selection {
    public:
      Centroid();
      virtual ~Centroid();

      //! False, keeping the old range, when minDN is above maxDN.
      bool setDNRange(double minDN, double maxDN);
      double getMinDN() const { return m_minDN; }
      double getMaxDN() const { return m_maxDN; }

      bool select(Chip *inputChip, Chip *selectionChip) override;

    private:
      double m_maxDN;
      double m_minDN;
  };
}

#endif
