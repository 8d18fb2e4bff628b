#include "Stretch.h"

#include <algorithm>

#include <QRegularExpression>
#include <QStringList>

#include "Histogram.h"
#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {

  Stretch::Stretch()
      : m_pairCount(0),
        m_nullTarget(Null),
        m_lisTarget(Lis),
        m_lrsTarget(Lrs),
        m_hisTarget(His),
        m_hrsTarget(Hrs),
        m_belowTarget(Lrs),
        m_aboveTarget(Hrs) {
  }

  //! Takes the other stretch's pairs; the targets stay as they are.
  void Stretch::CopyPairs(const Stretch &other) {
    m_inputs = other.m_inputs;
    m_outputs = other.m_outputs;
    m_slopes = other.m_slopes;
    m_pairCount = other.m_pairCount;
  }

  void Stretch::AddPair(double input, double output) {
    if (m_pairCount > 0 && input <= m_inputs.back()) {
      throw IException(IException::ProgrammerError,
                       "Input pairs must be in ascending order", TAVI_FILEINFO);
    }
    if (m_pairCount > 0) {
      // The very division Map made for every value of the segment.
      m_slopes.push_back((output - m_outputs.back()) / (input - m_inputs.back()));
    }
    m_inputs.push_back(input);
    m_outputs.push_back(output);
    m_pairCount++;
  }

  /**
   * Map over a buffer. The decisions that do not depend on the value are
   * taken once. A value strictly inside the pairs, by far the most common,
   * finds its segment by counting the inner inputs at or below it (for up
   * to eight pairs, without a branch to mispredict), which is the segment
   * Map's bisection finds; every other value, NaN among them, goes through
   * Map itself. Each result is Map's to the last bit.
   */
  void Stretch::MapValues(double *values, int count) const {
    const int pairs = m_pairCount;
    // An input among the special values would let a special value pass for a valid one.
    if (pairs < 2 || pairs > 8 || m_inputs[0] < Tavi::ValidMinimum) {
      for (int i = 0; i < count; i++) values[i] = Map(values[i]);
      return;
    }
    const double *inputs = m_inputs.data();
    const double *outputs = m_outputs.data();
    const double *slopes = m_slopes.data();
    const double first = inputs[0];
    const double last = inputs[pairs - 1];
    const auto mapped = [&](double value) {
      if (!(value > first && value < last)) return Map(value);
      int low = 0;
      for (int k = 1; k < pairs - 1; k++) low += value >= inputs[k];
      const double interpolated = (value - inputs[low + 1]) * slopes[low] + outputs[low + 1];
      return value == inputs[low] ? outputs[low] : interpolated;
    };
    // The whole numbers of 0 to 255, all that an 8-bit cube holds, are
    // mapped once each per buffer and looked up after that.
    double known[256];
    bool isKnown[256] = {};
    for (int i = 0; i < count; i++) {
      const double value = values[i];
      if (value >= 0.0 && value <= 255.0 && double(int(value)) == value) {
        const int whole = int(value);
        if (!isKnown[whole]) {
          known[whole] = mapped(value);
          isKnown[whole] = true;
        }
        values[i] = known[whole];
      }
      else {
        values[i] = mapped(value);
      }
    }
  }


  //! The input of a pair, or -1 for an index that names no pair.
  double Stretch::Input(int index) const {
    if (index < 0 || index >= m_pairCount) return -1;
    return m_inputs[size_t(index)];
  }

  //! The output of a pair, or -1 for an index that names no pair.
  double Stretch::Output(int index) const {
    if (index < 0 || index >= m_pairCount) return -1;
    return m_outputs[size_t(index)];
  }

  void Stretch::RemoveAllPairs() {
    m_inputs.clear();
    m_outputs.clear();
    m_slopes.clear();
    m_pairCount = 0;
  }

  /**
   * Reads pairs such as "0:0 100:255"; blanks around a colon are allowed.
   * A token that is not exactly input:output is refused rather than read as
   * a pair of Nulls, which would put a special value among the inputs.
   */
  void Stretch::Parse(const QString &pairs) {
    RemoveAllPairs();
    try {
      QString text = pairs.simplified();
      text.replace(QRegularExpression("\\s+:"), ":");
      text.replace(QRegularExpression(":\\s+"), ":");

      const QStringList tokens = text.split(' ', Qt::SkipEmptyParts);
      for (QString token : tokens) {
        std::pair<double, double> pair = NextPair(token);
        if (!token.isEmpty()) {
          throw IException(IException::UserError,
                           "Stretch pair [" + token + "] is not of the form input:output",
                           TAVI_FILEINFO);
        }
        AddPair(pair.first, pair.second);
      }
    }
    catch (IException &e) {
      throw IException(e, IException::UserError, "Invalid stretch pairs [" + pairs + "]",
                       TAVI_FILEINFO);
    }
  }

  /**
   * Reads pairs whose inputs are percentages of the histogram. Two
   * percentages that fall in the same bin give the same input; only the
   * first of them is kept.
   */
  void Stretch::Parse(const QString &pairs, const Histogram *histogram) {
    RemoveAllPairs();
    try {
      std::vector<double> converted;
      QString text = pairs.simplified();
      while (!text.isEmpty()) {
        std::pair<double, double> pair = NextPair(text);
        double input = histogram->Percent(pair.first);
        if (std::find(converted.begin(), converted.end(), input) != converted.end()) continue;
        AddPair(input, pair.second);
        converted.push_back(input);
      }
    }
    catch (IException &e) {
      throw IException(e, IException::UserError, "Invalid stretch pairs [" + pairs + "]",
                       TAVI_FILEINFO);
    }
  }

  /**
   * Takes the first input:output token off the text and returns it. The text
   * is left simplified; a text without a well-formed first token keeps it and
   * gives (Null, Null).
   */
  std::pair<double, double> Stretch::NextPair(QString &pairs) {
    std::pair<double, double> result(Null, Null);
    pairs = pairs.simplified();
    if (!pairs.contains(':')) return result;

    QStringList tokens = pairs.split(' ');
    const QStringList parts = tokens.first().split(':');
    if (parts.size() != 2) return result;

    result.first = toDouble(parts[0]);
    result.second = toDouble(parts[1]);
    tokens.removeFirst();
    pairs = tokens.join(' ');
    return result;
  }

  //! "input:output" per pair, separated by single blanks.
  QString Stretch::Text() const {
    QString text;
    for (int i = 0; i < m_pairCount; i++) {
      text += toString(m_inputs[size_t(i)]) + ":" + toString(m_outputs[size_t(i)]) + " ";
    }
    return text.trimmed();
  }

  /**
   * Adds a group holding the keywords Input and Output, one value per pair,
   * after the label's other top-level groups.
   */
  void Stretch::Save(Pvl &pvl, QString &groupName) {
    PvlKeyword inputs("Input");
    PvlKeyword outputs("Output");
    for (int i = 0; i < m_pairCount; i++) {
      inputs.addValue(toString(m_inputs[size_t(i)]));
      outputs.addValue(toString(m_outputs[size_t(i)]));
    }
    PvlGroup group(groupName);
    group += inputs;
    group += outputs;
    pvl.addGroup(group);
  }

  void Stretch::Save(QString &fileName, QString &groupName) {
    Pvl pvl;
    Save(pvl, groupName);
    pvl.write(fileName);
  }

  /**
   * Appends the pairs of the named group, which may sit inside nested
   * objects; the pairs already held stay, so the loaded inputs must continue
   * above them.
   */
  void Stretch::Load(Pvl &pvl, QString &groupName) {
    PvlGroup &group = pvl.findGroup(groupName, PvlObject::Traverse);
    PvlKeyword &inputs = group.findKeyword("Input");
    PvlKeyword &outputs = group.findKeyword("Output");
    if (inputs.size() != outputs.size()) {
      throw IException(IException::UserError,
                       "Invalid Pvl file: The number of Input values must equal the number of "
                       "Output values",
                       TAVI_FILEINFO);
    }
    for (int i = 0; i < inputs.size(); i++) {
      AddPair(toDouble(inputs[i]), toDouble(outputs[i]));
    }
  }

  void Stretch::Load(QString &fileName, QString &groupName) {
    Pvl pvl(fileName);
    Load(pvl, groupName);
  }
}
