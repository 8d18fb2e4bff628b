#ifndef FramerGeometry_h
#define FramerGeometry_h

#include <array>
#include <cmath>

#include "FramerCube.h"
#include "NaifToolkit.h"
#include "NavigationKernels.h"

namespace Tavi {
  namespace Testing {
    /**
     * What FRAMER sees, in closed form from the instrument kernel of
     * NavigationCube and the motion of NavigationKernels: the look of an
     * image position, the spacecraft and the look in Mars's body-fixed
     * frame, and the look's intersection with an ellipsoid. Kilometres and
     * millimetres; plain arithmetic, no camera classes.
     */
    class FramerGeometry {
      public:
        using Vector = std::array<double, 3>;

        static constexpr double FocalLength = 50.0;
        static constexpr double Pitch = 0.01;
        static constexpr double Boresight = 512.5;
        static constexpr double ZDirection = -1.0;

        //! At ephemeris time et, with the radial distortion coefficient k1 (mm⁻²).
        FramerGeometry(const FramerFrame &frame, double et, double k1 = 0.0)
            : m_frame(frame), m_k1(k1) {
          double bus[3][3];
          double offset[3][3];
          NavigationKernels::busMatrix(et, bus);
          NavigationKernels::cameraOffset(offset);
          mxm_c(offset, bus, m_toCamera);
          NavigationKernels::marsMatrix(et, m_toMars);
          double state[6];
          NavigationKernels::craftAboutMars(et, state);
          mxv_c(m_toMars, state, m_spacecraft.data());
        }

        //! The detector position of an image position.
        double detector(double image, int first) const {
          const double summing = m_frame.summing;
          return (image - 1.0) * summing + (first - 1.0 + 0.5 * summing + 0.5);
        }

        //! The camera-frame look of an image position, through the radial distortion.
        Vector cameraLook(double sample, double line) const {
          const double x = Pitch * (detector(sample, m_frame.firstSample) - Boresight);
          const double y = Pitch * (detector(line, m_frame.firstLine) - Boresight);
          const double scale = 1.0 + m_k1 * (x * x + y * y);
          return {x * scale, y * scale, ZDirection * FocalLength};
        }

        Vector j2000Look(const Vector &lookC) const {
          Vector lookJ;
          mtxv_c(m_toCamera, lookC.data(), lookJ.data());
          return lookJ;
        }

        Vector bodyFixedLook(double sample, double line) const {
          Vector lookB;
          const Vector lookJ = j2000Look(cameraLook(sample, line));
          mxv_c(m_toMars, lookJ.data(), lookB.data());
          return lookB;
        }

        const Vector &spacecraft() const { return m_spacecraft; }

        /**
         * The nearer intersection of the ray from the spacecraft along the
         * look with the ellipsoid of these radii; false when it misses.
         */
        static bool intersect(const Vector &from, const Vector &look, const Vector &radii,
                              Vector &point) {
          double a = 0.0;
          double b = 0.0;
          double c = -1.0;
          for (int i = 0; i < 3; i++) {
            const double r2 = radii[i] * radii[i];
            a += look[i] * look[i] / r2;
            b += 2.0 * from[i] * look[i] / r2;
            c += from[i] * from[i] / r2;
          }
          const double discriminant = b * b - 4.0 * a * c;
          if (discriminant < 0.0) {
            return false;
          }
          const double t = (-b - std::sqrt(discriminant)) / (2.0 * a);
          for (int i = 0; i < 3; i++) {
            point[i] = from[i] + t * look[i];
          }
          return t > 0.0;
        }

        bool groundPoint(double sample, double line, const Vector &radii, Vector &point) const {
          return intersect(m_spacecraft, bodyFixedLook(sample, line), radii, point);
        }

        static Vector unit(const Vector &v) {
          Vector u;
          vhat_c(v.data(), u.data());
          return u;
        }

        static Vector minus(const Vector &a, const Vector &b) {
          return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
        }

        //! Degrees between two vectors.
        static double degreesBetween(const Vector &a, const Vector &b) {
          return vsep_c(a.data(), b.data()) * 180.0 / M_PI;
        }

      private:
        FramerFrame m_frame;
        double m_k1;
        double m_toCamera[3][3];
        double m_toMars[3][3];
        Vector m_spacecraft;
    };
  }
}

#endif
