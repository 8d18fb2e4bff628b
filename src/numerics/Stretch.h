#ifndef Stretch_h
#define Stretch_h

#include <utility>
#include <vector>

#include <QString>

#include "SpecialPixel.h"

namespace Tavi {
  class Histogram;
  class Pvl;

  /**
   * Maps pixel values to other values by a piecewise-linear function through
   * ascending (input, output) pairs, with fixed targets for the five special
   * pixels and for valid values below the first or above the last input.
   * Exporters stretch bands to their output types with it and the viewers
   * turn DNs into screen values with it, once per displayed pixel, so Map
   * allocates nothing, finds its segment by bisection and divides nothing:
   * each segment's slope is kept from when its pair was added. MapValues
   * maps a whole buffer with the same arithmetic.
   *
   * Pairs are added one by one or parsed from text such as "0:0 100:255",
   * whose inputs are either values or percentages of a histogram, and are
   * kept in PVL files as the keywords Input and Output of a group.
   */
  class Stretch {
    public:
      Stretch();

      void CopyPairs(const Stretch &other);

      void AddPair(double input, double output);
      double Map(double value) const;
      //! Maps every value of a buffer in place, each exactly as Map maps it.
      void MapValues(double *values, int count) const;

      double Input(int index) const;
      double Output(int index) const;
      int PairCount() const { return m_pairCount; }
      //! Whether the two map every value alike: the same pairs and the same targets.
      bool operator==(const Stretch &other) const;
      bool operator!=(const Stretch &other) const { return !(*this == other); }
      void RemoveAllPairs();

      void SetNullTarget(double value) { m_nullTarget = value; }
      void SetLisTarget(double value) { m_lisTarget = value; }
      void SetLrsTarget(double value) { m_lrsTarget = value; }
      void SetHisTarget(double value) { m_hisTarget = value; }
      void SetHrsTarget(double value) { m_hrsTarget = value; }
      void SetBelowTarget(double value) { m_belowTarget = value; }
      void SetAboveTarget(double value) { m_aboveTarget = value; }

      void Parse(const QString &pairs);
      void Parse(const QString &pairs, const Histogram *histogram);
      std::pair<double, double> NextPair(QString &pairs);
      QString Text() const;

      void Save(Pvl &pvl, QString &groupName);
      void Save(QString &fileName, QString &groupName);
      void Load(Pvl &pvl, QString &groupName);
      void Load(QString &fileName, QString &groupName);

    private:
      double mapSpecial(double value) const;
      double mapOutside(double target) const;
      double interpolate(double value) const;

      std::vector<double> m_inputs;
      std::vector<double> m_outputs;
      //! The slope of each segment, (output rise) / (input run), made once when its pair is added.
      std::vector<double> m_slopes;
      int m_pairCount;
      double m_nullTarget;
      double m_lisTarget;
      double m_lrsTarget;
      double m_hisTarget;
      double m_hrsTarget;
      double m_belowTarget;
      double m_aboveTarget;
  };

  //! Lrs and every special value not named otherwise share the Lrs target.
  inline double Stretch::mapSpecial(double value) const {
    if (value == Null) return m_nullTarget;
    if (value == His) return m_hisTarget;
    if (value == Hrs) return m_hrsTarget;
    if (value == Lis) return m_lisTarget;
    return m_lrsTarget;
  }

  //! A special below or above target stands for that special value's own target.
  inline double Stretch::mapOutside(double target) const {
    if (target < Tavi::ValidMinimum) return mapSpecial(target);
    return target;
  }

  /**
   * Bisects for the pair just below the value and interpolates from the
   * upper end of the segment with the segment's slope, divided out once
   * when its pair was added. A value equal to that pair's input is the
   * pair's output exactly: interpolated from the upper end it could round
   * off it (0.35 between 0 and 0.7 onto 1 to 254 gives 127.4999...).
   */
  inline double Stretch::interpolate(double value) const {
    if (m_pairCount == 1) return m_outputs[0];

    // Written with selections rather than branches: pixel values arrive in
    // no predictable order, and a mispredicted branch per step costs more
    // than the step.
    const double *inputs = m_inputs.data();
    int low = 0;
    int high = m_pairCount - 1;
    while (high - low > 1) {
      int middle = (low + high) / 2;
      bool above = inputs[middle] > value;
      high = above ? middle : high;
      low = above ? low : middle;
    }

    if (value == inputs[low]) return m_outputs[size_t(low)];
    return (value - inputs[low + 1]) * m_slopes[size_t(low)] + m_outputs[size_t(low + 1)];
  }

  inline double Stretch::Map(double value) const {
    if (value < Tavi::ValidMinimum) return mapSpecial(value);
    if (m_pairCount == 0) return value;

    const double first = m_inputs[0];
    const double last = m_inputs[size_t(m_pairCount - 1)];
    if (value < first) return mapOutside(m_belowTarget);
    if (value > last) return mapOutside(m_aboveTarget);
    if (value == first) return m_outputs[0];
    if (value == last) return m_outputs[size_t(m_pairCount - 1)];
    return interpolate(value);
  }
}

#endif
