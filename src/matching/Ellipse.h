#ifndef Ellipse_h
#define Ellipse_h

/**
 * An ellipse in chip coordinates (sample, line), as the selections fit and
 * test it: a point (x, y) lies on it when
 * A(x - h)^2 + 2B(x - h)(y - k) + C(y - k)^2 = 1, with (h, k) its centre.
 * The axes, their directions and the area are derived from A, B and C.
 */
struct Ellipse {
  double A;
  double B;
  double C;
  double semiMajor;
  double semiMinor;
  double majorAxis[2];
  double minorAxis[2];
  double center[2];
  double area;
};

#endif
