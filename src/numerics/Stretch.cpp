#include "Stretch.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>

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

  namespace {
    //! How many of the values lie outside first to last, ends included (NaN among them).
    int countOutside(const double *values, int count, double first, double last) {
      int outside = 0;
      int i = 0;
#if defined(__SSE2__)
      const __m128d low = _mm_set1_pd(first);
      const __m128d high = _mm_set1_pd(last);
      for (; i + 2 <= count; i += 2) {
        const __m128d value = _mm_loadu_pd(values + i);
        const __m128d inside = _mm_and_pd(_mm_cmpge_pd(value, low), _mm_cmple_pd(value, high));
        const int bits = _mm_movemask_pd(inside);
        outside += 2 - (bits & 1) - (bits >> 1);
      }
#endif
      for (; i < count; i++) outside += !(values[i] >= first && values[i] <= last);
      return outside;
    }

#if defined(__SSE2__)
    //! a where the mask is set, else b.
    inline __m128d select(__m128d mask, __m128d a, __m128d b) {
      return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
    }
#endif

    /**
     * The segment arithmetic of a stretch of two or three pairs over values
     * from its first input to its last, ends included, without a branch:
     * each value takes its segment's ends and slope by selection, two at a
     * time where the processor has SSE2, and gets Map's own result (the
     * same subtraction, product and sum in double precision, never fused).
     */
    void mapTwoSegments(double *values, int count, const double in[3], const double out[3],
                        const double slope[2]) {
      int i = 0;
#if defined(__SSE2__)
      const __m128d in0 = _mm_set1_pd(in[0]), in1 = _mm_set1_pd(in[1]), in2 = _mm_set1_pd(in[2]);
      const __m128d out0 = _mm_set1_pd(out[0]), out1 = _mm_set1_pd(out[1]),
                    out2 = _mm_set1_pd(out[2]);
      const __m128d slope0 = _mm_set1_pd(slope[0]), slope1 = _mm_set1_pd(slope[1]);
      for (; i + 2 <= count; i += 2) {
        const __m128d value = _mm_loadu_pd(values + i);
        const __m128d up = _mm_cmpge_pd(value, in1);
        const __m128d high = select(up, in2, in1);
        const __m128d low = select(up, in1, in0);
        const __m128d rise = select(up, slope1, slope0);
        const __m128d highOutput = select(up, out2, out1);
        const __m128d lowOutput = select(up, out1, out0);
        __m128d mapped = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(value, high), rise), highOutput);
        mapped = select(_mm_cmpeq_pd(value, low), lowOutput, mapped);
        mapped = select(_mm_cmpeq_pd(value, in2), out2, mapped);
        _mm_storeu_pd(values + i, mapped);
      }
#endif
      for (; i < count; i++) {
        const double value = values[i];
        const bool up = value >= in[1];
        const double high = up ? in[2] : in[1];
        const double low = up ? in[1] : in[0];
        const double rise = up ? slope[1] : slope[0];
        const double highOutput = up ? out[2] : out[1];
        const double lowOutput = up ? out[1] : out[0];
        const double interpolated = (value - high) * rise + highOutput;
        const double inner = value == low ? lowOutput : interpolated;
        values[i] = value == in[2] ? out[2] : inner;
      }
    }
  }


  /**
   * Map over a buffer. A value inside the pairs, by far the most common,
   * finds its segment as Map's bisection finds it, the inner inputs at or
   * below it counted. For two or three pairs with finite slopes, the
   * exporters' stretches, a block of values that all lie inside goes
   * through the segment arithmetic at once; other blocks, and stretches of
   * up to eight pairs, go one value at a time, the values outside the pairs
   * (special pixels, NaN) through Map. Each result is Map's to the last bit.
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
    const auto one = [&](double value) {
      if (!(value > first && value < last)) return Map(value);
      int low = 0;
      for (int k = 1; k < pairs - 1; k++) low += value >= inputs[k];
      const double interpolated = (value - inputs[low + 1]) * slopes[low] + outputs[low + 1];
      return value == inputs[low] ? outputs[low] : interpolated;
    };
    // A slope that overflowed would make 0 times it NaN at the last input.
    const bool selectable =
        pairs <= 3 && std::isfinite(slopes[0]) && std::isfinite(slopes[pairs - 2]);
    if (!selectable) {
      for (int i = 0; i < count; i++) values[i] = one(values[i]);
      return;
    }
    // Two pairs take their one segment whatever the selection gives.
    const double in[3] = {inputs[0], inputs[1], inputs[pairs - 1]};
    const double out[3] = {outputs[0], outputs[1], outputs[pairs - 1]};
    const double slope[2] = {slopes[0], slopes[pairs - 2]};
    const int block = 256;
    for (int start = 0; start < count; start += block) {
      const int n = std::min(block, count - start);
      double *some = values + start;
      if (countOutside(some, n, first, last) == 0) {
        mapTwoSegments(some, n, in, out, slope);
      }
      else {
        for (int i = 0; i < n; i++) some[i] = one(some[i]);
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
