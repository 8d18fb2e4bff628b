#ifndef NavigationKernels_h
#define NavigationKernels_h

#include <cmath>
#include <string>
#include <vector>

#include "CkSegmentData.h"
#include "DafWriter.h"
#include "KernelFileWriter.h"
#include "NaifToolkit.h"
#include "SclkKernelText.h"
#include "SpkSegmentData.h"

namespace Tavi {
  namespace Testing {
    /**
     * A small mission written from closed forms, for the navigation tests
     * and benchmarks: a spacecraft on a circular orbit about Mars, Mars and
     * the Sun on circles about the barycentre (SPK type 13), a spacecraft bus
     * turning uniformly about a fixed axis (CK type 3, with or without
     * angular velocity) with a camera at a fixed offset, a millisecond clock,
     * and Mars turning uniformly about a fixed pole (text PCK). Every closed
     * form is here, so that a test checks what the navigation classes give
     * against the motion the kernels were written from. Plain C++.
     */
    class NavigationKernels {
      public:
        static constexpr int Craft = -90;
        static constexpr int Bus = -90000;
        static constexpr int Camera = -90001;
        static constexpr int Mars = 499;
        static constexpr int Sun = 10;
        static constexpr int MarsFrame = 10014;

        //! Kernel coverage, ephemeris seconds.
        static constexpr double Start = 0.0;
        static constexpr double Stop = 20000.0;

        static constexpr double BusRate = 0.002;

        //! A circle of this radius and period, in a plane tilted about the x axis.
        static void circle(double radius, double period, double phase, double tilt, double t, double s[6]) {
          double w = 2.0 * M_PI / period, a = phase + w * t;
          double x = radius * std::cos(a), y = radius * std::sin(a);
          double vx = -radius * w * std::sin(a), vy = radius * w * std::cos(a);
          s[0] = x;
          s[1] = y * std::cos(tilt);
          s[2] = y * std::sin(tilt);
          s[3] = vx;
          s[4] = vy * std::cos(tilt);
          s[5] = vy * std::sin(tilt);
        }

        static void craftAboutMars(double t, double s[6]) { circle(3800.0, 7000.0, 0.4, 1.1, t, s); }
        static void marsAboutBarycentre(double t, double s[6]) { circle(2.2e8, 5.9e7, 1.3, 0.03, t, s); }
        static void sunAboutBarycentre(double t, double s[6]) { circle(7.0e5, 3.7e8, 2.1, 0.02, t, s); }

        static const double *busAxis() {
          static const double axis[3] = {1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0};
          return axis;
        }

        //! J2000 -> bus: C0 R(axis, rate t)^T, whose angular velocity is rate * axis in J2000.
        static void busMatrix(double et, double m[3][3]) {
          double c0[3][3], turn[3][3];
          eul2m_c(0.3, -0.2, 1.1, 3, 1, 3, c0);
          axisar_c(busAxis(), BusRate * et, turn);
          mxmt_c(c0, turn, m);
        }

        //! Bus -> camera, the fixed offset of the frames kernel.
        static void cameraOffset(double m[3][3]) {
          double offset[3][3];
          eul2m_c(10 * M_PI / 180, -20 * M_PI / 180, 30 * M_PI / 180, 1, 2, 3, offset);
          xpose_c(offset, m);
        }

        //! J2000 -> IAU_MARS: R3(W) R1(90 - dec) R3(90 + ra), with W turning uniformly.
        static void marsMatrix(double et, double m[3][3]) {
          const double degrees = M_PI / 180.0, days = et / 86400.0;
          eul2m_c((176.63 + 350.89198226 * days) * degrees, (90.0 - 52.88) * degrees, (90.0 + 317.68) * degrees, 3, 1,
                  3, m);
        }

        static const char *framesText() {
          return "\\begindata\n"
                 "FRAME_CRAFT_BUS = -90000\n"
                 "FRAME_-90000_NAME = 'CRAFT_BUS'\n"
                 "FRAME_-90000_CLASS = 3\n"
                 "FRAME_-90000_CLASS_ID = -90000\n"
                 "FRAME_-90000_CENTER = -90\n"
                 "FRAME_CRAFT_CAMERA = -90001\n"
                 "FRAME_-90001_NAME = 'CRAFT_CAMERA'\n"
                 "FRAME_-90001_CLASS = 4\n"
                 "FRAME_-90001_CLASS_ID = -90001\n"
                 "FRAME_-90001_CENTER = -90\n"
                 "TKFRAME_-90001_RELATIVE = 'CRAFT_BUS'\n"
                 "TKFRAME_-90001_SPEC = 'ANGLES'\n"
                 "TKFRAME_-90001_UNITS = 'DEGREES'\n"
                 "TKFRAME_-90001_AXES = ( 1 2 3 )\n"
                 "TKFRAME_-90001_ANGLES = ( 10 -20 30 )\n"
                 "INS-90001_TRANSX = ( 0.0 0.0 0.0075 )\n";
        }

        static const char *marsConstantsText() {
          return "\\begindata\n"
                 "BODY499_POLE_RA = ( 317.68 0 0 )\n"
                 "BODY499_POLE_DEC = ( 52.88 0 0 )\n"
                 "BODY499_PM = ( 176.63 350.89198226 0 )\n"
                 "BODY499_RADII = ( 3396.19 3396.19 3376.20 )\n";
        }

        //! The three bodies' segments, states every 20 s (the craft) or 200 s.
        static std::string writeEphemeris(const std::string &path, const std::vector<std::string> &comments = {}) {
          DafWriter writer("DAF/SPK", 2, 6);
          writer.comments(comments);
          writer.segment({Start, Stop}, {Mars, 0, 1, 13}, statesEvery(200.0, marsAboutBarycentre), "MARS");
          writer.segment({Start, Stop}, {Sun, 0, 1, 13}, statesEvery(200.0, sunAboutBarycentre), "SUN");
          writer.segment({Start, Stop}, {Craft, Mars, 1, 13}, statesEvery(20.0, craftAboutMars), "CRAFT");
          return writer.write(path);
        }

        //! The bus's pointing, a record every step seconds over the coverage.
        static std::string writePointing(const std::string &path, bool angularVelocity, double step = 50.0) {
          return writePointingRecords(path, angularVelocity, busRecords(Start, Stop, step), Start, Stop);
        }

        static std::vector<CkSegmentData::Record> busRecords(double start, double stop, double step) {
          std::vector<CkSegmentData::Record> records;
          for (int i = 0; start + i * step <= stop + 1e-9; i++) {
            records.push_back(busRecord(start + i * step));
          }
          return records;
        }

        static CkSegmentData::Record busRecord(double et) {
          double c[3][3];
          busMatrix(et, c);
          CkSegmentData::Record record;
          record.tag = 1000.0 * et;
          m2q_c(c, record.q);
          for (int i = 0; i < 3; i++) {
            record.av[i] = BusRate * busAxis()[i];
          }
          return record;
        }

        //! One type 3 segment of the records, one interpolation interval.
        static std::string writePointingRecords(const std::string &path, bool angularVelocity,
                                                const std::vector<CkSegmentData::Record> &records, double start,
                                                double stop) {
          DafWriter writer("DAF/CK", 2, 6);
          writer.segment({1000.0 * start, 1000.0 * stop}, {Bus, 1, 3, angularVelocity ? 1 : 0},
                         CkSegmentData::interpolated(records, {records.front().tag}, angularVelocity));
          return writer.write(path);
        }

        static std::string writeText(const std::string &path, const std::string &text) {
          return KernelFileWriter::write(path, text);
        }

        //! Writes the clock, frames, constants, ephemeris and pointing kernels into the folder; returns their paths.
        static std::vector<std::string> writeAll(const std::string &folder, bool angularVelocity = true) {
          return {writeText(folder + "/craft.tsc", SclkKernelText::milliseconds(Craft).text()),
                  writeText(folder + "/craft.tf", framesText()),
                  writeText(folder + "/mars.tpc", marsConstantsText()),
                  writeEphemeris(folder + "/mission.bsp"),
                  writePointing(folder + "/bus.bc", angularVelocity)};
        }

      private:
        static std::vector<double> statesEvery(double step, void (*f)(double, double[6])) {
          std::vector<double> epochs;
          for (int i = 0; Start + i * step <= Stop + 1e-9; i++) {
            epochs.push_back(Start + i * step);
          }
          return SpkSegmentData::unequalSteps(epochs, f, 7);
        }
    };
  }
}

#endif
