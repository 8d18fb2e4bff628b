/*
 * Derives a slope and intercept from exactly two stored points. AddPoint collects them and refuses
 * a third, and Slope and Intercept throw until both are present. Each call computes its result
 * afresh from the points.
 */
#include "LineEquation.h"

#include "IException.h"

namespace Tavi {
  LineEquation::LineEquation() : p_defined(false), p_slope(0.0), p_intercept(0.0) {
  }


  /** The line through both points; equal x values make it fail at once. */
  LineEquation::LineEquation(double x1, double y1, double x2, double y2)
      : p_defined(false), p_slope(0.0), p_intercept(0.0) {
    AddPoint(x1, y1);
    AddPoint(x2, y2);
    Slope();
    Intercept();
  }


  void LineEquation::AddPoint(double x, double y) {
    if (p_defined) {
      throw IException(IException::IoError, "Line equation is already defined with 2 points",
                       TAVI_FILEINFO);
    }
    p_x.push_back(x);
    p_y.push_back(y);
    // Turns true with the second point, which both enables the getters and closes the line to more
    // points.
    p_defined = p_x.size() == 2;
  }


  double LineEquation::Slope() {
    if (!p_defined) {
      throw IException(IException::IoError, "Line equation undefined:  2 points are required",
                       TAVI_FILEINFO);
    }
    if (p_x[0] == p_x[1]) {
      throw IException(IException::IoError,
                       "Points have identical independent variables -- no slope", TAVI_FILEINFO);
    }
    // Points (1, 3) and (3, 7) give -4 / -2 = 2; their order does not matter.
    p_slope = (p_y[0] - p_y[1]) / (p_x[0] - p_x[1]);
    return p_slope;
  }


  double LineEquation::Intercept() {
    if (!p_defined) {
      throw IException(IException::IoError, "Line equation undefined:  2 points are required",
                       TAVI_FILEINFO);
    }
    if (p_x[0] == p_x[1]) {
      throw IException(IException::IoError,
                       "Points have identical independent variables -- no intercept", TAVI_FILEINFO);
    }
    // Solves y = slope * x + intercept at the first point: 3 - 2 * 1 = 1.
    p_intercept = p_y[0] - Slope() * p_x[0];
    return p_intercept;
  }


  bool LineEquation::Defined() const {
    return p_defined;
  }
}
