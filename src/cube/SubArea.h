#ifndef SubArea_h
#define SubArea_h

namespace Tavi {
  class Cube;
  class Projection;
  class PvlGroup;

  /**
   * The label bookkeeping of a program that copies a rectangular area of a
   * cube, optionally with line and sample increments (cropping, reducing,
   * enlarging, saving a viewed area): it carries the Instrument and Mapping
   * groups over or drops them where the new grid no longer fits them, and
   * records the area in the AlphaCube group so that the camera model still
   * finds the raw pixel of every output pixel.
   */
  class SubArea {
    public:
      //! The area (1-based, inclusive) and the input pixels per output pixel on each axis.
      void SetSubArea(const int orignl, const int origns, const int sl, const int ss,
                      const int el, const int es, const double linc, const double sinc);

      //! Rewrites the output label for the area; what was dropped is reported in results.
      void UpdateLabel(Cube *icube, Cube *ocube, PvlGroup &results);

    private:
      //! Fits the corner, the resolution and the ground range of a projected cube to the area.
      void updateMapping(Projection &projection, PvlGroup &mapping) const;
      void updateGroundRange(Projection &projection, PvlGroup &mapping) const;

      int p_sl = 1;
      int p_ss = 1;
      int p_el = 1;
      int p_es = 1;
      int p_nl = 1;
      int p_ns = 1;
      double p_linc = 1.0;
      double p_sinc = 1.0;
  };
}

#endif
