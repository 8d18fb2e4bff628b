#ifndef FunctionTools_h
#define FunctionTools_h

#include <cmath>
#include <utility>

#include <QList>
#include <QString>

#include "IException.h"

namespace Tavi {
  /**
   * Root finding on functions of one variable that are only known by
   * evaluation, such as the offset of a ground point from a line-scan
   * detector's active line as a function of time.
   */
  class FunctionTools {
    public:
      /**
       * Brent's method: a root of func between two points given as (x, f(x)),
       * whose values must differ in sign (zero counting as a sign of its own).
       * True with root set when |f| falls below tolerance within maxIterations
       * evaluations, or when the bracket collapses onto a point whose value
       * is within a hundred times the tolerance. An error of func is wrapped
       * with the place it failed.
       */
      template <typename Functor>
      static bool brentsRootFinder(Functor &func, const QList<double> &point1,
                                   const QList<double> &point2, double tolerance,
                                   int maxIterations, double &root) {
        double a = point1[0];
        double fa = point1[1];
        double b = point2[0];
        double fb = point2[1];
        if (sign(fa) == sign(fb)) {
          throw IException(IException::ProgrammerError, sameSignMessage(), TAVI_FILEINFO);
        }

        // Working about the bracket's middle keeps the small steps near the
        // root representable for abscissae far from zero (ephemeris times).
        const double middle = (a + b) / 2.0;
        a -= middle;
        b -= middle;
        if (std::fabs(fb) > std::fabs(fa)) {
          std::swap(a, b);
          std::swap(fa, fb);
        }
        double previous = a;
        double fPrevious = fa;
        double beforePrevious = 0.0;
        bool bisected = true;

        for (int evaluation = 0; evaluation < maxIterations; evaluation++) {
          const double delta = 4.440892098500626e-16 * std::fabs(b);
          double s = nextEstimate(a, fa, b, fb, previous, fPrevious);
          const bool outside = (s - (3.0 * a + b) / 4.0) * (s - b) > 0.0;
          if (outside ||
              (bisected && (std::fabs(s - b) >= std::fabs(b - previous) / 2.0 ||
                            std::fabs(b - previous) < delta)) ||
              (!bisected && (std::fabs(s - b) >= std::fabs(previous - beforePrevious) / 2.0 ||
                             std::fabs(previous - beforePrevious) < delta))) {
            s = (a + b) / 2.0;
            bisected = true;
          }
          else {
            bisected = false;
          }

          const double fs = evaluate(func, s + middle);
          beforePrevious = previous;
          previous = b;
          fPrevious = fb;
          double step = 0.0;
          if (sign(fa) == sign(fs)) {
            step = std::fabs(a - s);
            a = s;
            fa = fs;
          }
          else {
            step = std::fabs(b - s);
            b = s;
            fb = fs;
          }
          if (std::fabs(fb) > std::fabs(fa)) {
            std::swap(a, b);
            std::swap(fa, fb);
          }

          if (std::fabs(fb) < tolerance) {
            root = b + middle;
            return true;
          }
          if (step < delta) {
            // The bracket cannot shrink further; its best point is a root
            // only if its value is close to zero, not merely where the sign
            // changes (a pole also changes sign).
            if (std::fabs(fb) < 100.0 * tolerance) {
              root = b + middle;
              return true;
            }
            return false;
          }
        }
        return false;
      }

    private:
      static int sign(double value) { return (value > 0.0) - (value < 0.0); }

      //! Inverse quadratic interpolation where three distinct points allow it, else the secant.
      static double nextEstimate(double a, double fa, double b, double fb, double previous,
                                 double fPrevious) {
        if (a != previous && b != previous) {
          const double q1 = fb / fPrevious;
          const double q2 = fb / fa;
          const double q3 = fa / fPrevious;
          return b + q2 * (q3 * (q1 - q3) * (previous - b) - (1.0 - q1) * (b - a)) /
                         ((q3 - 1.0) * (q1 - 1.0) * (q2 - 1.0));
        }
        return b - fb * (b - a) / (fb - fa);
      }

      template <typename Functor>
      static double evaluate(Functor &func, double x) {
        try {
          return func(x);
        }
        catch (IException &e) {
          throw IException(e, IException::ProgrammerError, evaluationFailedMessage(x),
                           TAVI_FILEINFO);
        }
      }

      static QString sameSignMessage();
      static QString evaluationFailedMessage(double x);
  };
}

#endif
