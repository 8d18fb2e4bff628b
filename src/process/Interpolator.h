#ifndef Interpolator_h
#define Interpolator_h

namespace Tavi {
  /**
   * Resamples one pixel value at a fractional position from a small window of
   * neighbouring pixels. The interpolator says how large the window is and
   * where its first pixel lies relative to the position (the hot sample and
   * line); the caller reads that window from the input, usually through a
   * Portal placed at the position, and asks for the value. Positions are
   * 1-based and pixel-centred: pixel n covers n - 0.5 to n + 0.5.
   *
   * Special pixels never take part in a weighted sum: a window holding one
   * falls back to the nearest pixel (bilinear) or to the central 2 x 2
   * (cubic convolution).
   */
  class Interpolator {
    public:
      /**
       * The kinds of interpolation; the values are stored by callers, so they
       * are fixed. A fixed underlying type too, because a stored number may
       * name no kind: it is then refused by every query, not undefined.
       */
      enum interpType : int {
        UnsetKernel = 0,
        NearestNeighborKernel = 1,
        BiLinearKernel = 2,
        CubicConvolutionKernel = 4
      };

      Interpolator();
      Interpolator(const interpType &type);
      ~Interpolator();

      void Init();
      void SetType(const interpType &type);

      int Samples() const;
      int Lines() const;
      double HotSample() const;
      double HotLine() const;

      //! The value at (sample, line) from a window placed with the hot sample and line.
      double Interpolate(double isamp, double iline, const double buf[]) const;

      static double NearestNeighbor(double isamp, double iline, const double buf[]);
      static double BiLinear(double isamp, double iline, const double buf[]);
      static double CubicConvolution(double isamp, double iline, const double buf[]);

    private:
      //! Raises the error for an unset or unknown type; returns otherwise.
      void checkType() const;

      interpType p_type;
  };
}

#endif
