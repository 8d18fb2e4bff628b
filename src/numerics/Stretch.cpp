#include "Stretch.h"

#include <algorithm>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TAVI_STRETCH_AVX2 1
#elif defined(__SSE2__)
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

  bool Stretch::operator==(const Stretch &other) const {
    return m_pairCount == other.m_pairCount && m_inputs == other.m_inputs &&
           m_outputs == other.m_outputs && m_slopes == other.m_slopes &&
           m_nullTarget == other.m_nullTarget && m_lisTarget == other.m_lisTarget &&
           m_lrsTarget == other.m_lrsTarget && m_hisTarget == other.m_hisTarget &&
           m_hrsTarget == other.m_hrsTarget && m_belowTarget == other.m_belowTarget &&
           m_aboveTarget == other.m_aboveTarget;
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
    //! The ends, outputs and slopes of a stretch of two or three pairs, as the kernels take them.
    struct TwoSegments {
      double in[3];
      double out[3];
      double slope[2];
    };

    /**
     * One value of a stretch of two or three pairs from its first input to
     * its last, ends included, by selection of its segment, with Map's own
     * arithmetic (the same subtraction, product and sum in double
     * precision, never fused).
     */
    inline double mapInside(const TwoSegments &s, double value) {
      const bool up = value >= s.in[1];
      const double high = up ? s.in[2] : s.in[1];
      const double low = up ? s.in[1] : s.in[0];
      const double rise = up ? s.slope[1] : s.slope[0];
      const double highOutput = up ? s.out[2] : s.out[1];
      const double lowOutput = up ? s.out[1] : s.out[0];
      const double interpolated = (value - high) * rise + highOutput;
      const double inner = value == low ? lowOutput : interpolated;
      return value == s.in[2] ? s.out[2] : inner;
    }

    //! The values from start on, one at a time: those inside by mapInside, the others by Map.
    void mapRest(const Stretch &stretch, const TwoSegments &s, double *values, int start,
                 int count) {
      for (int i = start; i < count; i++) {
        const double value = values[i];
        values[i] = value >= s.in[0] && value <= s.in[2] ? mapInside(s, value)
                                                          : stretch.Map(value);
      }
    }

#if defined(__SSE2__)
    //! a where the mask is set, else b.
    inline __m128d select(__m128d mask, __m128d a, __m128d b) {
      return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
    }

    //! mapRest two values at a time by selection; a pair with a value outside is mapped one by one.
    void mapSse2(const Stretch &stretch, const TwoSegments &s, double *values, int count) {
      const __m128d in0 = _mm_set1_pd(s.in[0]), in1 = _mm_set1_pd(s.in[1]),
                    in2 = _mm_set1_pd(s.in[2]);
      const __m128d out0 = _mm_set1_pd(s.out[0]), out1 = _mm_set1_pd(s.out[1]),
                    out2 = _mm_set1_pd(s.out[2]);
      const __m128d slope0 = _mm_set1_pd(s.slope[0]), slope1 = _mm_set1_pd(s.slope[1]);
      int i = 0;
      for (; i + 2 <= count; i += 2) {
        const __m128d value = _mm_loadu_pd(values + i);
        const __m128d inside = _mm_and_pd(_mm_cmpge_pd(value, in0), _mm_cmple_pd(value, in2));
        if (_mm_movemask_pd(inside) != 3) {
          mapRest(stretch, s, values, i, i + 2);
          continue;
        }
        const __m128d up = _mm_cmpge_pd(value, in1);
        __m128d mapped = _mm_add_pd(
            _mm_mul_pd(_mm_sub_pd(value, select(up, in2, in1)), select(up, slope1, slope0)),
            select(up, out2, out1));
        mapped = select(_mm_cmpeq_pd(value, select(up, in1, in0)), select(up, out1, out0), mapped);
        mapped = select(_mm_cmpeq_pd(value, in2), out2, mapped);
        _mm_storeu_pd(values + i, mapped);
      }
      mapRest(stretch, s, values, i, count);
    }
#endif

#if defined(TAVI_STRETCH_AVX2)
    //! mapSse2 four values at a time, where the processor has AVX2.
    __attribute__((target("avx2"))) void mapAvx2(const Stretch &stretch, const TwoSegments &s,
                                                 double *values, int count) {
      const __m256d in0 = _mm256_set1_pd(s.in[0]), in1 = _mm256_set1_pd(s.in[1]),
                    in2 = _mm256_set1_pd(s.in[2]);
      const __m256d out0 = _mm256_set1_pd(s.out[0]), out1 = _mm256_set1_pd(s.out[1]),
                    out2 = _mm256_set1_pd(s.out[2]);
      const __m256d slope0 = _mm256_set1_pd(s.slope[0]), slope1 = _mm256_set1_pd(s.slope[1]);
      int i = 0;
      for (; i + 4 <= count; i += 4) {
        const __m256d value = _mm256_loadu_pd(values + i);
        const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(value, in0, _CMP_GE_OQ),
                                             _mm256_cmp_pd(value, in2, _CMP_LE_OQ));
        if (_mm256_movemask_pd(inside) != 15) {
          mapRest(stretch, s, values, i, i + 4);
          continue;
        }
        const __m256d up = _mm256_cmp_pd(value, in1, _CMP_GE_OQ);
        __m256d mapped = _mm256_add_pd(
            _mm256_mul_pd(_mm256_sub_pd(value, _mm256_blendv_pd(in1, in2, up)),
                          _mm256_blendv_pd(slope0, slope1, up)),
            _mm256_blendv_pd(out1, out2, up));
        mapped = _mm256_blendv_pd(mapped, _mm256_blendv_pd(out0, out1, up),
                                  _mm256_cmp_pd(value, _mm256_blendv_pd(in0, in1, up),
                                                _CMP_EQ_OQ));
        mapped = _mm256_blendv_pd(mapped, out2, _mm256_cmp_pd(value, in2, _CMP_EQ_OQ));
        _mm256_storeu_pd(values + i, mapped);
      }
      mapRest(stretch, s, values, i, count);
    }

    bool haveAvx2() {
      static const bool have = __builtin_cpu_supports("avx2") != 0;
      return have;
    }
#endif
  }


  /**
   * Map over a buffer. A value inside the pairs, by far the most common,
   * finds its segment as Map's bisection finds it, the inner inputs at or
   * below it counted. For two or three pairs with finite slopes, the
   * exporters' stretches, values go through the segment arithmetic by
   * selection, four or two at a time where the processor can, and a group
   * holding a value outside the pairs (a special pixel, NaN) is mapped one
   * value at a time; stretches of up to eight pairs go one value at a time,
   * the values outside the pairs through Map. Each result is Map's to the
   * last bit.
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
    // A slope that overflowed would make 0 times it NaN at the last input.
    if (pairs <= 3 && std::isfinite(slopes[0]) && std::isfinite(slopes[pairs - 2])) {
      // Two pairs take their one segment whatever the selection gives.
      const TwoSegments segments = {{inputs[0], inputs[1], inputs[pairs - 1]},
                                    {outputs[0], outputs[1], outputs[pairs - 1]},
                                    {slopes[0], slopes[pairs - 2]}};
#if defined(TAVI_STRETCH_AVX2)
      if (haveAvx2()) {
        mapAvx2(*this, segments, values, count);
        return;
      }
#endif
#if defined(__SSE2__)
      mapSse2(*this, segments, values, count);
#else
      mapRest(*this, segments, values, 0, count);
#endif
      return;
    }
    const double first = inputs[0];
    const double last = inputs[pairs - 1];
    for (int i = 0; i < count; i++) {
      const double value = values[i];
      if (value > first && value < last) {
        int low = 0;
        for (int k = 1; k < pairs - 1; k++) low += value >= inputs[k];
        const double interpolated = (value - inputs[low + 1]) * slopes[low] + outputs[low + 1];
        values[i] = value == inputs[low] ? outputs[low] : interpolated;
      }
      else {
        values[i] = Map(value);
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

  //! Written whole beside the file and renamed over it, so a failed save keeps the old pairs.
  void Stretch::Save(QString &fileName, QString &groupName) {
    Pvl pvl;
    Save(pvl, groupName);
    pvl.replace(fileName);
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
