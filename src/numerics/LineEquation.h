#ifndef LineEquation_h
#define LineEquation_h

#include <vector>

namespace Tavi {
  /** The straight line through two points, with its slope and intercept. */
  class LineEquation {
    public:
      LineEquation();
      LineEquation(double x1, double y1, double x2, double y2);

      void AddPoint(double x, double y);
      double Slope();
      double Intercept();
      bool Defined() const;

    private:
      std::vector<double> p_x;
      std::vector<double> p_y;
      bool p_defined;
      double p_slope;
      double p_intercept;
  };
}

#endif
