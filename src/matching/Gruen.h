#ifndef Gruen_h
#define Gruen_h

#include <QString>

#include "AutoReg.h"
#include "CollectorMap.h"
#include "DbProfile.h"
#include "GruenTypes.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "Statistics.h"

namespace Tavi {
  class Chip;
  class Pvl;

  /**
   * The adaptive least-squares matcher: refines where a pattern chip lies in
   * a search chip by solving, again and again, for six affine parameters
   * (two translations, two scales, two shears) and two radiometric ones (a
   * shift and a gain) until the affine increments fall below tolerances
   * scaled to the chip. A converged fit is judged by the eigenvalues of the
   * covariance of its translations and by the parameter set's constraints;
   * failures are statuses, their reasons counted in the error list.
   *
   * The parameters come from the template's Algorithm group, or from the
   * top level of a definition without an "AutoRegistration" object. The
   * default definition is one process-wide document, which
   * getDefaultParameters refills from its file under a lock; callers who
   * use the returned document itself serialise that use. The default
   * constructor reads the file once into a document of its own and never
   * touches the shared one, so matchers may be made on several threads at
   * once. A matcher is used by one thread at a time.
   *
   * One solution accumulates the normal equations and the right-hand side
   * pixel by pixel, in the order the design rows would be stacked, into
   * buffers of the matcher, and factorises them in place: the sums are the
   * ones the stacked design matrix gives, and an iteration allocates only in
   * the chip's resampling and the affine's inversion.
   */
  class Gruen : public AutoReg {
    public:
      //! One entry of the error list.
      struct ErrorCounter {
        ErrorCounter() : code(0), name(), count(0) {}
        ErrorCounter(int errorCode, const QString &errorName)
            : code(errorCode), name(errorName), count(0) {}
        int code;
        QString name;
        BigInt count;
      };
      typedef CollectorMap<int, ErrorCounter> ErrorList;

      Gruen();
      Gruen(Pvl &definition);
      virtual ~Gruen();

      static Pvl &getDefaultParameters();

      QString AlgorithmName() const override { return "Gruen"; }
      int Registration(Chip &searchChip, Chip &patternChip, Chip &fitChip, int firstSample,
                       int firstLine, int lastSample, int lastLine, int bestSample,
                       int bestLine) override;
      bool CompareFits(double fit1, double fit2) override { return fit1 <= fit2; }
      double IdealFit() const override { return 0.0; }
      double MatchAlgorithm(Chip &pattern, Chip &subsearch) override;
      Pvl AlgorithmStatistics(Pvl &pvl) override;

      void init(Pvl &definition);
      QString ConfKey(const DbProfile &profile, const QString &name, const QString &fallback,
                      int index = 0) const;
      PvlKeyword ValidateKey(const QString name, const double &value,
                             const QString &unit = "") const;
      PvlKeyword ParameterKey(const QString &name, const double &value,
                              const QString &unit = "") const;
      ErrorList initErrorList() const;
      int logError(int code, const QString &text);

      void setAffineRadio(const AffineRadio &seed);
      void setAffineRadio();
      AffineTolerances getAffineTolerance() const;
      void WriteSubsearchChips(const QString &pattern);
      void resetStats();

      PvlGroup ParameterLog() const;
      PvlGroup StatsLog() const;

      //! The last registration that converged (positions Null before any).
      const MatchPoint &getLastMatch() const { return m_point; }
      //! The longest allowed move of a stereo match from its predicted position.
      double getSpiceConstraint() const { return m_spiceTol; }
      //! The count of an error code, or of the unclassified errors for any other code.
      BigInt errorCount(int code) const;

      int algorithm(Chip &pattern, Chip &subsearch, const Radiometric &radiometry,
                    BigInt &points, double &squareSum, GMatrix &inverse,
                    AffineRadio &increment);
      int CheckConstraints(MatchPoint &point);
      FitAnalysis errorAnalysis(const BigInt &points, const double &squareSum,
                                const GMatrix &inverse);
      Coordinate getChipUpdate(Chip &chip, MatchPoint &point) const;
      int Status(const MatchPoint &point) const;
      BigInt MinValidPoints(BigInt total) const;
      bool ValidPoints(BigInt total, BigInt found) const;

      GMatrix Choldc(const GMatrix &a, GVector &p) const;
      GMatrix Cholsl(const GMatrix &a, const GVector &p, const GMatrix &b,
                     const GMatrix &x) const;
      int Jacobi(const GMatrix &a, GVector &evals, GMatrix &evecs, const int &limit = 50) const;
      void EigenSort(GVector &evals, GMatrix &evecs) const;
      GMatrix Identity(const int &n) const;

    private:
      struct DefaultDefinition {};
      Gruen(Pvl &&definition, DefaultDefinition);
      static Pvl defaultDefinitionCopy();

      DbProfile m_prof;

      int m_maxIters;
      double m_transTol;
      double m_scaleTol;
      double m_shearTol;
      double m_affineTol;
      double m_spiceTol;
      double m_shiftTol;
      double m_rgainMinTol;
      double m_rgainMaxTol;
      double m_defGain;
      double m_defShift;

      ErrorList m_errors;
      BigInt m_unclassified;

      BigInt m_callCount;
      int m_nIters;
      BigInt m_totalIterations;

      QString m_filePattern;

      AffineRadio m_defAffine;
      AffineRadio m_affine;
      MatchPoint m_point;

      Statistics m_statsIterations;
      Statistics m_eigenStat;
      Statistics m_shiftStat;
      Statistics m_gainStat;

      // The buffers of one solution, owned by the matcher and reused by every
      // solution: the normal matrix (its lower triangle becomes the Cholesky
      // factor), the factor's diagonal, the right-hand side and the solved
      // increment.
      double m_normal[8][8];
      double m_diagonal[8];
      double m_rhs[8];
  };
}

#endif
