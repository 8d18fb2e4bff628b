#ifndef RadarCube_h
#define RadarCube_h

#include <cmath>
#include <vector>

#include <QString>

#include "Camera.h"
#include "Cube.h"
#include "NaifToolkit.h"
#include "NavigationCube.h"
#include "NavigationKernels.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "iTime.h"

namespace Tavi {
  namespace Testing {
    /**
     * Side-looking radar images taken by the craft of NavigationCube during
     * its observation: one pulse a second from StartTime, range bins of
     * Resolution metres, and a slant range that is a quadratic in ground
     * range whose coefficients drift linearly between two rows. The closed
     * forms of the slant range and of the craft's body-fixed position are
     * here, for checks against what a radar camera computes.
     *
     * The Instrument group carries what a radar instrument camera of a test
     * needs; the stored cube is attached through such a camera in kernel
     * mode, so that the instrument values it publishes are stored.
     */
    class RadarCube {
      public:
        static constexpr int Samples = 40;
        static constexpr int Lines = 50;
        //! Ephemeris seconds of line 1, and seconds per line.
        static constexpr double StartTime = 1020.0;
        static constexpr double LineRate = 1.0;
        //! Metres of ground range per sample.
        static constexpr double Resolution = 75.0;
        static constexpr double RangeSigma = 12.5;
        static constexpr double DopplerSigma = 2.0;
        //! Kilometres.
        static constexpr double WaveLength = 1.26e-4;

        //! One coefficient row: slant = a0 + a1 g + a2 g² + a3 g³, metres.
        struct Row {
          QString utc;
          double a[4];
        };

        explicit RadarCube(const QString &folder) : m_navigation(folder) {}

        static std::vector<Row> rows() {
          return {{utcOf(1000.0), {480000.0, 20.0, 2e-5, 0.0}},
                  {utcOf(1100.0), {490000.0, 22.0, 0.0, 1e-10}}};
        }

        static QString utcOf(double et) {
          iTime time;
          time = et;
          return time.UTC();
        }

        static double etOf(const QString &utc) { return iTime(utc).Et(); }

        //! The slant range in metres at a time for a ground range in metres.
        static double slantRange(double et, double groundRange) {
          const std::vector<Row> table = rows();
          const double first = etOf(table[0].utc);
          const double last = etOf(table[1].utc);
          const double w = std::min(std::max((et - first) / (last - first), 0.0), 1.0);
          double slant = 0.0;
          for (int k = 3; k >= 0; k--) {
            slant = slant * groundRange + (w * table[1].a[k] + (1.0 - w) * table[0].a[k]);
          }
          return slant;
        }

        //! The craft in the body-fixed frame of Mars, km.
        static std::vector<double> spacecraft(double et) {
          double state[6];
          NavigationKernels::craftAboutMars(et, state);
          double m[3][3];
          NavigationKernels::marsMatrix(et, m);
          std::vector<double> p(3);
          mxv_c(m, state, p.data());
          return p;
        }

        //! The time of line 1 as the label gives it, to its UTC text's precision.
        static double startEt() { return etOf(utcOf(StartTime)); }

        static double pulseTime(double line) { return startEt() + (line - 1.0) * LineRate; }

        static PvlGroup instrumentGroup(const QString &lookDirection) {
          PvlGroup instrument("Instrument");
          instrument += PvlKeyword("SpacecraftName", "CRAFT");
          instrument += PvlKeyword("InstrumentId", "RADAR");
          instrument += PvlKeyword("TargetName", "Mars");
          instrument += PvlKeyword("StartTime", utcOf(StartTime));
          instrument += PvlKeyword("LineRate", QString::number(LineRate));
          instrument += PvlKeyword("RangeResolution", QString::number(Resolution));
          instrument += PvlKeyword("LookDirection", lookDirection);
          PvlKeyword coefficients("RangeCoefficientSet");
          for (const Row &row : rows()) {
            QString text = "(\"" + row.utc + "\"";
            for (double a : row.a) {
              text += ", " + QString::number(a, 'g', 17);
            }
            coefficients.addValue(text + ")");
          }
          instrument += coefficients;
          return instrument;
        }

        QString kernelCube(const QString &name, const QString &lookDirection) const {
          return m_navigation.observationCube(name, instrumentGroup(lookDirection),
                                              m_navigation.kernelsGroup(), Samples, Lines);
        }

        //! The kernel cube attached through an Instrument camera made on it.
        template <class Instrument>
        QString storedCube(const QString &name, const QString &lookDirection) const {
          const QString path = kernelCube(name, lookDirection);
          Cube cube;
          cube.open(path, "rw");
          PvlObject keywords;
          {
            Instrument camera(cube);
            keywords = NavigationCube::writeCacheTables(cube, camera);
          }
          NavigationCube::markAttached(cube, keywords);
          cube.close();
          return path;
        }

      private:
        NavigationCube m_navigation;
    };
  }
}

#endif
