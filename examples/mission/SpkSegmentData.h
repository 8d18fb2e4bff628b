#ifndef SpkSegmentData_h
#define SpkSegmentData_h

#include <cmath>
#include <functional>
#include <vector>

#include "DafWriter.h"

namespace Tavi {
  namespace Testing {
    //! The state (km, km/s) a closed form gives at a time.
    using StateFunction = std::function<void(double et, double state[6])>;

    /**
     * The data of SPK segments in the published layouts, made from a closed
     * form so that a test can check what the reader gives against the same
     * closed form. The descriptor is the caller's (DafWriter::segment).
     */
    namespace SpkSegmentData {
      /**
       * Types 2 and 3: records of Chebyshev series over equal intervals from
       * start, fitted at the Chebyshev nodes (type 2 to the positions, type 3
       * to positions and velocities), then INIT, INTLEN, RSIZE and N.
       */
      inline std::vector<double> chebyshev(int type, const StateFunction &f, double start, double intervalLength,
                                           int records, int coefficients) {
        int series = type == 3 ? 6 : 3;
        std::vector<double> data;
        for (int r = 0; r < records; ++r) {
          double middle = start + (r + 0.5) * intervalLength, radius = intervalLength / 2.0;
          std::vector<std::vector<double>> samples(static_cast<size_t>(coefficients), std::vector<double>(6));
          for (int k = 0; k < coefficients; ++k) {
            double x = std::cos(M_PI * (k + 0.5) / coefficients);
            f(middle + radius * x, samples[static_cast<size_t>(k)].data());
          }
          data.push_back(middle);
          data.push_back(radius);
          for (int component = 0; component < series; ++component) {
            for (int j = 0; j < coefficients; ++j) {
              double sum = 0.0;
              for (int k = 0; k < coefficients; ++k) {
                sum += samples[static_cast<size_t>(k)][static_cast<size_t>(component)] *
                       std::cos(M_PI * j * (k + 0.5) / coefficients);
              }
              data.push_back(sum * (j == 0 ? 1.0 : 2.0) / coefficients);
            }
          }
        }
        data.push_back(start);
        data.push_back(intervalLength);
        data.push_back(2.0 + series * coefficients);
        data.push_back(records);
        return data;
      }

      /**
       * Types 9 (Lagrange; storedValue is the degree) and 13 (Hermite;
       * storedValue is the window size less one): the states, their epochs,
       * every 100th epoch, the stored value and the count.
       */
      inline std::vector<double> unequalSteps(const std::vector<double> &epochs, const StateFunction &f,
                                              int storedValue) {
        std::vector<double> data;
        for (double epoch : epochs) {
          double state[6];
          f(epoch, state);
          data.insert(data.end(), state, state + 6);
        }
        data.insert(data.end(), epochs.begin(), epochs.end());
        std::vector<double> directory = DafWriter::everyHundredth(epochs);
        data.insert(data.end(), directory.begin(), directory.end());
        data.push_back(storedValue);
        data.push_back(static_cast<double>(epochs.size()));
        return data;
      }

      //! The reference position, velocity and first two differences of differenceLines' records.
      struct DifferenceLineCubic {
        double position[3];
        double velocity[3];
        double first[3];
        double second[3];

        explicit DifferenceLineCubic(double offset)
            : position{1000.0 + offset, -2000.0, 500.0}, velocity{1.5, 0.5, -2.0}, first{1e-3, -2e-3, 5e-4},
              second{1e-6, 3e-6, -2e-6} {}

        //! The state at D = t - tL: r0 + v0 D + D1 D^2/2 + D2 D^3/(6 G1), with the step sizes G(j) = 40 j.
        std::vector<double> state(double delta) const {
          std::vector<double> s(6);
          for (size_t c = 0; c < 3; ++c) {
            s[c] = position[c] + velocity[c] * delta + first[c] * delta * delta / 2 +
                   second[c] * delta * delta * delta / (6 * 40.0);
            s[c + 3] = velocity[c] + first[c] * delta + second[c] * delta * delta / (2 * 40.0);
          }
          return s;
        }
      };

      /**
       * Types 1 and 21 (modified difference arrays) of two records whose only
       * differences are the first two, so that each is a DifferenceLineCubic:
       * the first ends at 100 with the cubic of offset 0, the second at 200
       * with that of offset 10. Then the final epochs, the table size (type
       * 21) and the record count.
       */
      inline std::vector<double> differenceLines(int type, int tableSize) {
        const size_t table = static_cast<size_t>(tableSize);
        auto record = [table](double final, const DifferenceLineCubic &cubic) {
          std::vector<double> r(4 * table + 11, 0.0);
          r[0] = final;
          for (size_t j = 1; j <= table; ++j) {
            r[j] = 40.0 * static_cast<double>(j);
          }
          const size_t reference = 1 + table;
          for (size_t c = 0; c < 3; ++c) {
            r[reference + 2 * c] = cubic.position[c];
            r[reference + 2 * c + 1] = cubic.velocity[c];
            r[reference + 6 + c * table] = cubic.first[c];
            r[reference + 7 + c * table] = cubic.second[c];
          }
          r[reference + 6 + 3 * table] = 8;
          for (size_t c = 0; c < 3; ++c) {
            r[reference + 7 + 3 * table + c] = 6;
          }
          return r;
        };
        std::vector<double> data = record(100.0, DifferenceLineCubic(0.0));
        const std::vector<double> second = record(200.0, DifferenceLineCubic(10.0));
        data.insert(data.end(), second.begin(), second.end());
        data.push_back(100.0);
        data.push_back(200.0);
        if (type == 21) {
          data.push_back(tableSize);
        }
        data.push_back(2);
        return data;
      }

      //! Types 8 and 12: the states at equal steps, the first epoch, the step, the stored value and the count.
      inline std::vector<double> equalSteps(double first, double step, int count, const StateFunction &f,
                                            int storedValue) {
        std::vector<double> data;
        for (int i = 0; i < count; ++i) {
          double state[6];
          f(first + i * step, state);
          data.insert(data.end(), state, state + 6);
        }
        data.push_back(first);
        data.push_back(step);
        data.push_back(storedValue);
        data.push_back(count);
        return data;
      }
    }
  }
}

#endif
