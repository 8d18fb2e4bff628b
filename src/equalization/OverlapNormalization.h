#ifndef OverlapNormalization_h
#define OverlapNormalization_h

#include <memory>
#include <vector>

#include "LeastSquares.h"
#include "Statistics.h"

namespace Tavi {
  class BasisFunction;

  /**
   * Turns pairwise overlap measurements of a set of images, one band at a
   * time, into one linear correction per image: a gain and an offset that
   * make corrected values agree where the images overlap. Offsets come from
   * one weighted least-squares system over differences of overlap averages,
   * gains from a second one over logarithms of ratios of overlap standard
   * deviations (or averages); held images keep gain 1 and offset 0.
   *
   * The object owns the image statistics it is given for its whole life.
   */
  class OverlapNormalization {
    public:
      //! What Solve solves.
      enum SolutionType {
        SolveGains = 0,            //!< gains from deviation ratios, offsets stay 0
        SolveOffsets = 1,          //!< offsets from average differences, gains stay 1
        SolveGainsAndOffsets = 2,  //!< both
        SolveGainsFromMeans = 3    //!< gains from average ratios, offsets stay 0
      };

      //! What AddOverlap did with an overlap.
      enum AddOverlapStatus {
        OverlapAdded = 0,
        OverlapWithoutValidPixels = 1,
        OverlapWithZeroMean = 2
      };

      explicit OverlapNormalization(std::vector<Statistics *> statsList);
      virtual ~OverlapNormalization();
      OverlapNormalization(const OverlapNormalization &) = delete;
      OverlapNormalization &operator=(const OverlapNormalization &) = delete;

      AddOverlapStatus AddOverlap(const Statistics &area1, const unsigned index1,
                                  const Statistics &area2, const unsigned index2,
                                  double weight = 1.0);
      //! Holds an image at gain 1 and offset 0; an index outside the list is refused.
      void HoldImage(const unsigned index);
      void Solve(SolutionType type = SolveGainsAndOffsets,
                 LeastSquares::SolveMethod method = LeastSquares::QRD);

      double Average(const unsigned index) const;
      double Gain(const unsigned index) const;
      double Offset(const unsigned index) const;
      double Evaluate(double dn, unsigned index) const;

    private:
      //! One recorded overlap: both sides' statistics and the images they belong to.
      class Overlap {
        public:
          Statistics area1;
          Statistics area2;
          unsigned index1;
          unsigned index2;
      };

      void checkIndex(unsigned index) const;
      void solveOffsets(LeastSquares::SolveMethod method);
      void solveGains(SolutionType type, LeastSquares::SolveMethod method);
      void checkSolution(int unusedParameter) const;
      std::vector<double> coefficients(const BasisFunction &function) const;

      std::vector<std::unique_ptr<Statistics>> m_statsList;
      std::vector<int> m_idHoldList;
      std::vector<Overlap> m_overlapList;
      std::vector<double> m_deltas;
      std::vector<double> m_weights;
      bool m_solved;
      std::vector<double> m_gains;
      std::vector<double> m_offsets;
      std::unique_ptr<BasisFunction> m_gainFunction;
      std::unique_ptr<BasisFunction> m_offsetFunction;
      std::unique_ptr<LeastSquares> m_gainLsq;
      std::unique_ptr<LeastSquares> m_offsetLsq;
  };
}

#endif
