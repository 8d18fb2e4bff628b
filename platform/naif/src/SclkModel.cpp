/*
 * Converts spacecraft clock strings to a continuous tick count and back, and converts tick counts
 * to and from time. The constructor copies the clock's variables out of the kernel pool and
 * refuses sets that do not fit together, so the const methods can index and divide without
 * checking again. Encoding splits the text into fields, weighs them into raw ticks and shifts
 * these by the partitions; decoding undoes the same steps in reverse. The two time conversions
 * share one lookup of the coefficient triple that applies.
 */
#include "SclkModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "KernelPool.h"
#include "LeapSecondModel.h"
#include "TextTools.h"
#include "ToolkitError.h"

namespace TaviNaif {

namespace {

const char OutputDelimiters[] = {'.', ':', '-', ',', ' '};

// A text variable or one without values counts as missing. With required set, the result therefore
// has at least one element, which the constructor relies on when it reads index 0.
std::vector<double> variable(const KernelPool &pool, const std::string &name, bool required) {
  const KernelPool::Variable *found = pool.find(name);
  if (found == nullptr || !found->numeric || found->size() == 0) {
    if (!required) {
      return {};
    }
    throw ToolkitError("SPICE(KERNELVARNOTFOUND)", "The variable " + name +
                                                       " could not be found in the kernel pool; is the clock's "
                                                       "SCLK kernel loaded?");
  }
  return found->numbers;
}

// Blanks are left out because fieldsOf treats them differently: a run of blanks separates two
// fields but never makes a zero field.
bool isDelimiter(char c) {
  return c == '-' || c == '.' || c == ',' || c == ':';
}

// The number of characters the value takes when printed without decimals, so 59 gives 2.
int digits(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.0f", value);
  return static_cast<int>(std::string(text).size());
}

}

// The variable names end in the negated ID: clock -5 reads SCLK_DATA_TYPE_5.
SclkModel::SclkModel(const KernelPool &pool, int clock) : m_clock(clock), m_tdt(false), m_delimiter('.') {
  std::string n = std::to_string(-clock);
  std::vector<double> type = variable(pool, "SCLK_DATA_TYPE_" + n, true);
  if (type[0] != 1.0) {
    throw ToolkitError("SPICE(NOTSUPPORTED)", "The clock " + std::to_string(clock) + " is of type " +
                                                  TextTools::formatDouble(type[0]) +
                                                  "; only type 1 clocks are read.");
  }
  std::vector<double> system = variable(pool, "SCLK01_TIME_SYSTEM_" + n, false);
  // Without this optional variable the parallel time is used as it stands, and no leap-second
  // model is needed.
  m_tdt = !system.empty() && system[0] == 2.0;
  std::vector<double> count = variable(pool, "SCLK01_N_FIELDS_" + n, true);
  m_moduli = variable(pool, "SCLK01_MODULI_" + n, true);
  m_offsets = variable(pool, "SCLK01_OFFSETS_" + n, true);
  std::vector<double> delimiter = variable(pool, "SCLK01_OUTPUT_DELIM_" + n, true);
  m_partitionStarts = variable(pool, "SCLK_PARTITION_START_" + n, true);
  m_partitionEnds = variable(pool, "SCLK_PARTITION_END_" + n, true);
  std::vector<double> coefficients = variable(pool, "SCLK01_COEFFICIENTS_" + n, true);
  // The field count and the delimiter code are kernel values: only those in
  // range become integers.
  const bool countsInRange = count[0] >= 1 && count[0] <= 10 && delimiter[0] >= 1 && delimiter[0] < 6;
  size_t fields = countsInRange ? static_cast<size_t>(count[0]) : 0;
  int code = countsInRange ? static_cast<int>(delimiter[0]) : 0;
  // This must pass before the delimiter code is used: an out-of-range code has become 0 and would
  // index before the table. Since required variables are never empty, passing also means there is
  // at least one partition and one coefficient triple.
  bool consistent = countsInRange && m_moduli.size() == fields && m_offsets.size() == fields &&
                    m_partitionStarts.size() == m_partitionEnds.size() && coefficients.size() % 3 == 0;
  // A modulus of at least 1 keeps decode from dividing by zero. A modulus that is no number fails
  // the comparison as well.
  for (double modulus : m_moduli) {
    consistent = consistent && modulus >= 1.0;
  }
  if (!consistent) {
    throw ToolkitError("SPICE(INVALIDSCLKKERNEL)",
                       "The SCLK kernel variables of the clock " + std::to_string(clock) +
                           " do not agree: the field count, moduli, offsets, partitions, coefficient triples or "
                           "output delimiter do not fit each other.");
  }
  // Codes count from 1, so 3 selects '-'.
  m_delimiter = OutputDelimiters[code - 1];
  for (size_t i = 0; i + 2 < coefficients.size(); i += 3) {
    m_tickEpochs.push_back(coefficients[i]);
    m_parallelEpochs.push_back(coefficients[i + 1]);
    m_rates.push_back(coefficients[i + 2]);
  }
  // Ticks in one count of the first field, the product of all moduli but the first: moduli 100,
  // 60, 10 give 600. The rates are per count of the first field, so the time conversions need this
  // factor.
  m_ticksPerFirstField = 1.0;
  for (size_t i = 1; i < fields; ++i) {
    m_ticksPerFirstField *= m_moduli[i];
  }
}

void SclkModel::invalid(const std::string &text, const std::string &why) const {
  throw ToolkitError("SPICE(INVALIDSCLKSTRING)", "The clock string [" + text + "] of the clock " +
                                                     std::to_string(m_clock) + " cannot be read: " + why + ".");
}

// Fields are integers separated by any of - . , : or blanks; two
// delimiters in a row enclose a zero field.
std::vector<double> SclkModel::fieldsOf(const std::string &text) const {
  // A field is gathered in current and closed by a delimiter, by a digit after a blank, or by the
  // end of the text. Blanks around a delimiter add nothing: "12 : 5" gives 12 and 5. A delimiter
  // at the end adds no field either.
  std::vector<double> fields;
  std::string current;
  bool afterBlank = false, afterDelimiter = false;
  auto close = [&]() {
    const double field = std::strtod(current.c_str(), nullptr);
    // strtod turns a number too large for a double into infinity, which would spoil all later tick
    // arithmetic.
    if (std::isinf(field)) {
      invalid(text, "a field of " + std::to_string(current.size()) + " digits passes every clock reading");
    }
    fields.push_back(field);
    current.clear();
  };
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      // A blank ends a field only once another digit follows, so a blank before a delimiter does
      // not separate twice.
      if (afterBlank && !current.empty()) {
        close();
      }
      current += c;
      afterBlank = afterDelimiter = false;
    }
    else if (c == ' ' || c == '\t') {
      afterBlank = true;
    }
    else if (isDelimiter(c)) {
      if (!current.empty()) {
        close();
      }
      else if (afterDelimiter) {
        fields.push_back(0.0);
      }
      else {
        invalid(text, "it starts with a delimiter");
      }
      afterDelimiter = true;
      afterBlank = false;
    }
    else {
      invalid(text, std::string("the character [") + c + "] is neither a digit nor a delimiter");
    }
  }
  if (!current.empty()) {
    close();
  }
  if (fields.empty()) {
    invalid(text, "it holds no field");
  }
  // Fewer fields than the clock has are fine, as readingTicks fills in the rest.
  if (fields.size() > m_moduli.size()) {
    invalid(text, "it has " + std::to_string(fields.size()) + " fields; the clock has " +
                      std::to_string(m_moduli.size()));
  }
  return fields;
}

// Weighs the fields from the first to the last: with moduli 100, 60, 10 and zero offsets, 2:3:4 is
// (2 * 60 + 3) * 10 + 4 = 1234 ticks. A missing field takes its offset and so adds nothing. A
// field at or above its modulus carries over: 1:75:0 counts the same as 2:15:0.
double SclkModel::readingTicks(const std::vector<double> &fields, const std::string &text) const {
  double ticks = 0.0;
  for (size_t i = 0; i < m_moduli.size(); ++i) {
    double field = i < fields.size() ? fields[i] : m_offsets[i];
    if (field < m_offsets[i]) {
      invalid(text, "field " + std::to_string(i + 1) + " lies below its offset " + TextTools::formatDouble(m_offsets[i]));
    }
    ticks = ticks * m_moduli[i] + (field - m_offsets[i]);
  }
  return ticks;
}

double SclkModel::encode(const std::string &text) const {
  std::string reading = TextTools::trim(text);
  size_t slash = reading.find('/');
  // 0 stands for a string that names no partition; the first partition holding the reading is then
  // taken.
  int partition = 0;
  if (slash != std::string::npos) {
    std::string number = TextTools::trim(reading.substr(0, slash));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
      invalid(text, "the partition [" + number + "] is not a number");
    }
    // Compared as a double, so that a number of any length is only a partition the clock lacks.
    const double written = std::strtod(number.c_str(), nullptr);
    if (written < 1 || written > static_cast<double>(m_partitionStarts.size())) {
      throw ToolkitError("SPICE(BADPARTNUMBER)", "The clock " + std::to_string(m_clock) + " has partitions 1 to " +
                                                     std::to_string(m_partitionStarts.size()) + ", not " + number +
                                                     ".");
    }
    partition = static_cast<int>(written);
    reading = reading.substr(slash + 1);
  }
  double ticks = readingTicks(fieldsOf(reading), text);
  // The summed lengths of the partitions already passed. With partitions 0 to 1000 and 200 to 700,
  // "2/300" becomes 1000 + 300 - 200 = 1100.
  double before = 0.0;
  for (size_t p = 0; p < m_partitionStarts.size(); ++p) {
    bool inside = ticks >= m_partitionStarts[p] && ticks <= m_partitionEnds[p];
    if ((partition == 0 && inside) || partition == static_cast<int>(p) + 1) {
      // Only a partition named in the string can get here without holding the reading.
      if (!inside) {
        throw ToolkitError("SPICE(NOTINPART)", "The clock string [" + text + "] does not lie in partition " +
                                                   std::to_string(partition) + " of the clock " +
                                                   std::to_string(m_clock) + ".");
      }
      return before + ticks - m_partitionStarts[p];
    }
    before += m_partitionEnds[p] - m_partitionStarts[p];
  }
  throw ToolkitError("SPICE(NOPARTITION)", "The clock string [" + text + "] lies in no partition of the clock " +
                                               std::to_string(m_clock) + ".");
}

std::string SclkModel::decode(double encoded) const {
  double ticks = std::round(encoded);
  double before = 0.0;
  size_t partition = 0;
  // Stops at the last partition, whose end is still accepted below. An inner end counts as the
  // start of the next partition: with 0 to 1000 and 200 to 700, the value 1000 is reading 200 of
  // partition 2.
  while (partition + 1 < m_partitionStarts.size() &&
         ticks >= before + m_partitionEnds[partition] - m_partitionStarts[partition]) {
    before += m_partitionEnds[partition] - m_partitionStarts[partition];
    ++partition;
  }
  // Written as what must hold, so that a value that is no number is refused too.
  if (!(ticks >= 0.0 && ticks <= before + m_partitionEnds[partition] - m_partitionStarts[partition])) {
    throw ToolkitError("SPICE(VALUEOUTOFRANGE)", "The encoded clock value " + TextTools::formatDouble(encoded) +
                                                     " lies outside the partitions of the clock " +
                                                     std::to_string(m_clock) + ".");
  }
  double raw = ticks - before + m_partitionStarts[partition];
  std::vector<double> fields(m_moduli.size());
  // Peels fields off from the last: 1234 with moduli 100, 60, 10 leaves 4, then 3, then 2. The
  // first field takes all that remains and is not wrapped at its modulus.
  for (size_t i = m_moduli.size(); i-- > 0;) {
    double rest = i == 0 ? raw : std::fmod(raw, m_moduli[i]);
    fields[i] = rest + m_offsets[i];
    raw = std::floor(raw / m_moduli[i]);
  }
  std::string text = std::to_string(partition + 1) + "/";
  for (size_t i = 0; i < fields.size(); ++i) {
    char field[48];
    // Padded to the width of the field's largest regular value, modulus + offset - 1: a modulus of
    // 60 with offset 0 gives two digits, so 3 becomes "03".
    std::snprintf(field, sizeof(field), "%0*.0f", digits(m_moduli[i] + m_offsets[i] - 1.0), fields[i]);
    text += (i == 0 ? "" : std::string(1, m_delimiter)) + field;
  }
  return text;
}

// upper_bound finds the first epoch beyond the value, and the one before it applies. Among equal
// epochs the last wins, and a value past the final epoch uses the final triple. The epochs must
// ascend.
size_t SclkModel::triple(const std::vector<double> &epochs, double value, const char *what) const {
  auto after = std::upper_bound(epochs.begin(), epochs.end(), value);
  if (after == epochs.begin()) {
    throw ToolkitError("SPICE(VALUEOUTOFRANGE)", std::string("The ") + what + " " + TextTools::formatDouble(value) +
                                                     " lies before the first coefficient of the clock " +
                                                     std::to_string(m_clock) + ".");
  }
  return static_cast<size_t>(after - epochs.begin()) - 1;
}

// leapSeconds is dereferenced only when needsLeapSeconds() is true and must then not be null. At
// 600 ticks per first field and a rate of 1, 1200 ticks past the epoch add 2 seconds.
double SclkModel::ephemerisTime(double ticks, const LeapSecondModel *leapSeconds) const {
  size_t i = triple(m_tickEpochs, ticks, "encoded clock value");
  double parallel = m_parallelEpochs[i] + m_rates[i] / m_ticksPerFirstField * (ticks - m_tickEpochs[i]);
  return m_tdt ? leapSeconds->tdbFromTdt(parallel) : parallel;
}

double SclkModel::ticks(double et, const LeapSecondModel *leapSeconds) const {
  // Converted before the lookup, because the epochs searched are in the parallel system.
  double parallel = m_tdt ? leapSeconds->tdtFromTdb(et) : et;
  size_t i = triple(m_parallelEpochs, parallel, "time");
  if (m_rates[i] == 0.0) {
    throw ToolkitError("SPICE(VALUEOUTOFRANGE)", "A coefficient of the clock " + std::to_string(m_clock) +
                                                     " has a rate of zero, which no time can be converted with.");
  }
  // The inverse of the line in ephemerisTime; the result is not rounded to a whole tick.
  return m_tickEpochs[i] + (parallel - m_parallelEpochs[i]) * m_ticksPerFirstField / m_rates[i];
}

}
