/*
 * Collects overlaps between images as rows of two linear systems and solves them for a gain and an
 * offset per image. AddOverlap and HoldImage only record; Solve builds fresh solvers from those
 * records, and the results are copied into m_gains and m_offsets, where Gain, Offset and Evaluate
 * read them. Overlaps and holds must therefore be in place before Solve is called. Each system has
 * one unknown per image, in the order of the statistics list.
 */
#include "OverlapNormalization.h"

#include <cmath>

#include "BasisFunction.h"
#include "IException.h"
#include "IString.h"

namespace Tavi {
  namespace {
    //! The weight of a row that must hold exactly: a held image, or two gains forced equal.
    const double HeavyWeight = 1.0e30;

    //! The weak pull of every parameter toward 0 in the sparse solve.
    const double SparseParameterWeight = 0.001;
  }


  OverlapNormalization::OverlapNormalization(std::vector<Statistics *> statsList)
      : m_solved(false) {
    // Ownership passes to this object here, so the caller must not delete the statistics
    // afterwards.
    for (Statistics *stats : statsList) {
      m_statsList.emplace_back(stats);
    }
    const int n = int(m_statsList.size());
    // Gain 1 and offset 0 leave values unchanged. Whichever kind a Solve call does not compute
    // keeps the values it had.
    m_gains.assign(n, 1.0);
    m_offsets.assign(n, 0.0);
    m_gainFunction.reset(new BasisFunction("BasisFunction", n, n));
    m_offsetFunction.reset(new BasisFunction("BasisFunction", n, n));
    m_gainLsq.reset(new LeastSquares(*m_gainFunction));
    m_offsetLsq.reset(new LeastSquares(*m_offsetFunction));
  }


  OverlapNormalization::~OverlapNormalization() {
    // The solvers refer to the basis functions, so they go first.
    m_gainLsq.reset();
    m_offsetLsq.reset();
  }


  OverlapNormalization::AddOverlapStatus OverlapNormalization::AddOverlap(
      const Statistics &area1, const unsigned index1, const Statistics &area2,
      const unsigned index2, double weight) {
    if (index1 >= m_statsList.size()) {
      throw IException(IException::ProgrammerError,
                       "The index 1 is outside the bounds of the list.", TAVI_FILEINFO);
    }
    if (index2 >= m_statsList.size()) {
      throw IException(IException::ProgrammerError,
                       "The index 2 is outside the bounds of the list.", TAVI_FILEINFO);
    }

    // Comes before the weight test, because a caller that weights by valid pixels passes 0 for an
    // empty area, which is an ordinary case and not an error.
    if (area1.ValidPixels() == 0 || area2.ValidPixels() == 0) {
      return OverlapWithoutValidPixels;
    }

    if (weight <= 0.0) {
      throw IException(IException::ProgrammerError,
                       "All weights must be positive real numbers.", TAVI_FILEINFO);
    }

    // The solution type is not known yet, and SolveGainsFromMeans could form no usable ratio from
    // a zero average.
    if (area1.Average() == 0.0 || area2.Average() == 0.0) {
      return OverlapWithZeroMean;
    }

    // The statistics are copied, so the caller may free its own. m_overlapList, m_deltas and
    // m_weights grow together and share one index.
    m_overlapList.push_back(Overlap{area1, area2, index1, index2});
    m_deltas.push_back(area2.Average() - area1.Average());
    m_weights.push_back(weight);
    // Makes Evaluate refuse to work until Solve has taken the new overlap into account.
    m_solved = false;
    return OverlapAdded;
  }


  void OverlapNormalization::HoldImage(const unsigned index) {
    checkIndex(index);
    m_idHoldList.push_back(int(index));
  }


  /**
   * Solves the offsets, the gains or both, each system afresh over every
   * recorded overlap and hold, so that solving again after more overlaps
   * gives what one solve over all of them gives.
   */
  void OverlapNormalization::Solve(SolutionType type, LeastSquares::SolveMethod method) {
    if (m_overlapList.empty()) {
      throw IException(IException::UserError, "None of the input images overlap", TAVI_FILEINFO);
    }
    const size_t n = m_statsList.size();
    // An overlap fixes only the difference between two images, so a common shift of all of them
    // would go unnoticed without a hold. Three images in a chain give two overlaps and need one
    // hold to reach three.
    if (m_overlapList.size() + m_idHoldList.size() < n) {
      throw IException(IException::UserError,
                       "Unable to normalize overlaps. The number of overlaps and holds must be "
                       "greater than the number of input images",
                       TAVI_FILEINFO);
    }

    if (method == LeastSquares::SPARSE) {
      // The sparse solver is given its size in advance. Both systems get exactly one row per
      // overlap and one per hold, which the loops below must preserve.
      const int rows = int(m_overlapList.size() + m_idHoldList.size());
      const std::vector<double> weights(n, SparseParameterWeight);
      m_gainLsq.reset(new LeastSquares(*m_gainFunction, true, rows, int(n), true));
      m_offsetLsq.reset(new LeastSquares(*m_offsetFunction, true, rows, int(n), true));
      m_gainLsq->SetConstraintWeights(weights);
      m_offsetLsq->SetConstraintWeights(weights);
    }
    else {
      m_gainLsq.reset(new LeastSquares(*m_gainFunction));
      m_offsetLsq.reset(new LeastSquares(*m_offsetFunction));
    }

    if (type == SolveOffsets || type == SolveGainsAndOffsets) {
      solveOffsets(method);
    }
    if (type != SolveOffsets) {
      solveGains(type, method);
    }
    m_solved = true;
  }


  void OverlapNormalization::solveOffsets(LeastSquares::SolveMethod method) {
    const size_t n = m_statsList.size();
    for (size_t k = 0; k < m_overlapList.size(); k++) {
      std::vector<double> row(n, 0.0);
      // States offset1 - offset2 = average2 - average1. With averages 100 and 110 the difference
      // is 10; if the first image is held at 0, the second gets -10 and both sides meet at 100.
      row[m_overlapList[k].index1] = 1.0;
      row[m_overlapList[k].index2] = -1.0;
      m_offsetLsq->AddKnown(row, m_deltas[k], m_weights[k]);
    }
    for (int hold : m_idHoldList) {
      std::vector<double> row(n, 0.0);
      row[hold] = 1.0;
      m_offsetLsq->AddKnown(row, 0.0, HeavyWeight);
    }

    checkSolution(m_offsetLsq->Solve(method));
    // The solution is read from the basis function, so this has to follow the solve and its check.
    m_offsets = coefficients(*m_offsetFunction);
  }


  /**
   * The parameters are the logarithms of the gains. An overlap without
   * usable contrast on its first side, or whose ratio is no positive number,
   * forces its two gains equal instead.
   */
  void OverlapNormalization::solveGains(SolutionType type, LeastSquares::SolveMethod method) {
    const size_t n = m_statsList.size();
    const bool fromMeans = (type == SolveGainsFromMeans);
    for (size_t k = 0; k < m_overlapList.size(); k++) {
      const Overlap &overlap = m_overlapList[k];
      // Equal contrast means gain1 * first = gain2 * second, so the logarithms of the gains differ
      // by log(second / first). Deviations 10 and 20 give log 2; with the first image held, the
      // second gets gain 0.5.
      const double first = fromMeans ? overlap.area1.Average() : overlap.area1.StandardDeviation();
      const double second = fromMeans ? overlap.area2.Average() : overlap.area2.StandardDeviation();

      std::vector<double> row(n, 0.0);
      row[overlap.index1] = 1.0;
      row[overlap.index2] = -1.0;
      if (first != 0.0) {
        const double ratio = second / first;
        // Also false when the second side is 0, when the averages have opposite signs and when the
        // ratio is not a number, none of which has a usable logarithm.
        if (ratio > 0.0) {
          m_gainLsq->AddKnown(row, std::log(ratio), m_weights[k]);
          continue;
        }
      }
      // A difference of 0 between logarithms means equal gains, and the heavy weight lets this row
      // outweigh ordinary measurements.
      m_gainLsq->AddKnown(row, 0.0, HeavyWeight);
    }
    for (int hold : m_idHoldList) {
      std::vector<double> row(n, 0.0);
      row[hold] = 1.0;
      m_gainLsq->AddKnown(row, 0.0, HeavyWeight);
    }

    checkSolution(m_gainLsq->Solve(method));
    std::vector<double> logs = coefficients(*m_gainFunction);
    for (size_t i = 0; i < n; i++) {
      // The exponential turns a held image's 0 into gain 1 and keeps gains from coming out
      // negative.
      m_gains[i] = std::exp(logs[i]);
    }
  }


  /**
   * The sparse solve names the first parameter that no row uses and then
   * solves nothing; its basis function keeps no coefficients to read.
   */
  void OverlapNormalization::checkSolution(int unusedParameter) const {
    // The number counts from 1, with 0 meaning that nothing is wrong, so 3 is reported as index 2.
    if (unusedParameter != 0) {
      throw IException(IException::UnclassifiedError,
                       "Unable to normalize overlaps. The image at index [" +
                           toString(unusedParameter - 1) + "] has no overlap or hold",
                       TAVI_FILEINFO);
    }
  }


  std::vector<double> OverlapNormalization::coefficients(const BasisFunction &function) const {
    std::vector<double> result(m_statsList.size());
    for (size_t i = 0; i < result.size(); i++) {
      result[i] = function.Coefficient(int(i));
    }
    return result;
  }


  double OverlapNormalization::Average(const unsigned index) const {
    checkIndex(index);
    return m_statsList[index]->Average();
  }


  double OverlapNormalization::Gain(const unsigned index) const {
    checkIndex(index);
    return m_gains[index];
  }


  double OverlapNormalization::Offset(const unsigned index) const {
    checkIndex(index);
    return m_offsets[index];
  }


  double OverlapNormalization::Evaluate(double dn, unsigned index) const {
    if (!m_solved) {
      throw IException(IException::ProgrammerError,
                       "The least squares equation has not been successfully solved yet.",
                       TAVI_FILEINFO);
    }
    // Special pixels are markers, not measurements, and arithmetic would turn them into false
    // data.
    if (IsSpecial(dn)) {
      return dn;
    }
    const double average = Average(index);
    // The gain works around the image's average, so it changes contrast without moving the mean;
    // the offset alone does that. With average 100, gain 0.5 and offset 10, a value of 140 becomes
    // 20 + 100 + 10 = 130.
    return (dn - average) * Gain(index) + average + Offset(index);
  }


  void OverlapNormalization::checkIndex(unsigned index) const {
    // A negative index arrives as a huge unsigned number and is refused here too.
    if (index >= m_statsList.size()) {
      throw IException(IException::ProgrammerError,
                       "The index was out of bounds for the list of statistics.", TAVI_FILEINFO);
    }
  }
}
