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
