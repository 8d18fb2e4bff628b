#ifndef SclkKernelText_h
#define SclkKernelText_h

#include <cstdio>
#include <string>
#include <vector>

namespace Tavi {
  namespace Testing {
    /**
     * The text of a type 1 spacecraft clock kernel: fields with their moduli
     * and offsets, partitions, and the coefficient triples (encoded ticks,
     * parallel time, seconds per count of the first field). The variable
     * names carry the clock ID negated, as in real kernels.
     */
    struct SclkKernelText {
      int clock = -82;
      int timeSystem = 1;
      std::vector<double> moduli;
      std::vector<double> offsets;
      int outputDelimiter = 2;
      std::vector<double> partitionStarts;
      std::vector<double> partitionEnds;
      std::vector<double> coefficients;
      int dataType = 1;

      //! A clock of two fields counting 1000 ticks per second of TDB from ET 0.
      static SclkKernelText milliseconds(int clock) {
        SclkKernelText result;
        result.clock = clock;
        result.moduli = {1e9, 1000};
        result.offsets = {0, 0};
        result.partitionStarts = {0};
        result.partitionEnds = {1e12};
        result.coefficients = {0, 0.0, 1.0};
        return result;
      }

      std::string text() const {
        std::string n = std::to_string(-clock);
        std::string kernel = "KPL/SCLK\n\\begindata\nSCLK_KERNEL_ID = ( @2000-01-01/00:00:00 )\n";
        kernel += "SCLK_DATA_TYPE_" + n + " = ( " + std::to_string(dataType) + " )\n";
        kernel += "SCLK01_TIME_SYSTEM_" + n + " = ( " + std::to_string(timeSystem) + " )\n";
        kernel += "SCLK01_N_FIELDS_" + n + " = ( " + std::to_string(moduli.size()) + " )\n";
        kernel += "SCLK01_MODULI_" + n + " = " + list(moduli);
        kernel += "SCLK01_OFFSETS_" + n + " = " + list(offsets);
        kernel += "SCLK01_OUTPUT_DELIM_" + n + " = ( " + std::to_string(outputDelimiter) + " )\n";
        kernel += "SCLK_PARTITION_START_" + n + " = " + list(partitionStarts);
        kernel += "SCLK_PARTITION_END_" + n + " = " + list(partitionEnds);
        kernel += "SCLK01_COEFFICIENTS_" + n + " = " + list(coefficients);
        return kernel;
      }

      static std::string list(const std::vector<double> &values) {
        std::string text = "(";
        for (double value : values) {
          char number[40];
          std::snprintf(number, sizeof(number), " %.17g", value);
          text += number;
        }
        return text + " )\n";
      }
    };
  }
}

#endif
