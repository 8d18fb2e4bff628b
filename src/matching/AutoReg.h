#ifndef AutoReg_h
#define AutoReg_h

#include <vector>

#include <QString>

#include "Chip.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlObject.h"

namespace Tavi {
  class Buffer;

  /**
   * The automatic registration engine: finds where a pattern chip fits best
   * in a search chip and refines the position to a fraction of a pixel. A
   * registration template (the object "AutoRegistration" of a PVL file)
   * configures it. The engine is abstract: an algorithm supplies the fit of
   * the pattern over one search position (MatchAlgorithm) and the fit of a
   * perfect match (IdealFit), and may replace the search with its sub-pixel
   * step (Registration) and the comparison of fits (CompareFits).
   * Algorithms come from plug-in libraries through AutoRegFactory; the
   * library's own is the adaptive least-squares matcher.
   *
   * A registrar is reused: each Register forgets the last registration's
   * results (not its counters, which only grow) and leaves its own until
   * the next one. It owns its chips; the chip accessors hand out pointers
   * into it, through which callers load the pattern and search chips.
   */
  class AutoReg {
    public:
      //! How a registration ended; values above 1 are failures.
      enum RegistrationStatus {
        SuccessPixel,
        SuccessSubPixel,
        PatternNotEnoughValidData,
        FitChipNoData,
        FitChipToleranceNotMet,
        SurfaceModelNotEnoughValidData,
        SurfaceModelSolutionInvalid,
        SurfaceModelDistanceInvalid,
        PatternZScoreNotMet,
        AdaptiveAlgorithmError
      };

      //! The filter applied to both chips before matching.
      enum GradientFilterType {
        None,
        Sobel
      };

      AutoReg(Pvl &templatePvl);
      virtual ~AutoReg();

      Chip *PatternChip() { return &m_patternChip; }
      Chip *SearchChip() { return &m_searchChip; }
      Chip *FitChip() { return &m_fitChip; }
      Chip *ReducedPatternChip() { return &m_reducedPatternChip; }
      Chip *ReducedSearchChip() { return &m_reducedSearchChip; }
      Chip *ReducedFitChip() { return &m_reducedFitChip; }
      Chip *GradientPatternChip() { return &m_gradientPatternChip; }
      Chip *GradientSearchChip() { return &m_gradientSearchChip; }

      void SetSubPixelAccuracy(bool on);
      void SetTolerance(double tolerance);
      void SetReductionFactor(int factor);
      void SetPatternValidPercent(const double percent);
      void SetSubsearchValidPercent(const double percent);
      void SetPatternZScoreMinimum(double minimum);
      void SetSurfaceModelWindowSize(int size);
      void SetSurfaceModelDistanceTolerance(double distance);
      void SetChipInterpolator(const QString &interpolator);
      void SetGradientFilterType(const QString &gradientFilterType);

      bool SubPixelAccuracy() const { return m_subpixelAccuracy; }
      int ReductionFactor() const { return m_reductionFactor; }
      double PatternValidPercent() const { return m_patternValidPercent; }
      double SubsearchValidPercent() const { return m_subsearchValidPercent; }
      double PatternZScoreMinimum() const { return m_minimumPatternZScore; }
      double Tolerance() const { return m_tolerance; }
      int SurfaceModelWindowSize() const { return m_windowSize; }
      double SurfaceModelDistanceTolerance() const { return m_distanceTolerance; }
      // The elaborated form names the type where the accessor's name hides it.
      enum GradientFilterType GradientFilterType() const { return m_gradientFilterType; }
      //! "None" or "Sobel".
      QString GradientFilterString() const;

      RegistrationStatus LastRegistrationStatus() const { return m_status; }
      //! The registered position in the search chip's coordinates.
      double ChipSample() const { return m_chipSample; }
      double ChipLine() const { return m_chipLine; }
      //! The registered position in the search chip's cube.
      double CubeSample() const { return m_cubeSample; }
      double CubeLine() const { return m_cubeLine; }
      double GoodnessOfFit() const { return m_goodnessOfFit; }
      double SampleMovement() const { return m_sampleMovement; }
      double LineMovement() const { return m_lineMovement; }
      //! The z-scores of the pattern's smallest and largest value at the last registration.
      void ZScores(double &score1, double &score2) const {
        score1 = m_zScoreMin;
        score2 = m_zScoreMax;
      }

      //! The template's parameters as the template writes them.
      PvlGroup RegTemplate();
      //! The parameters in force.
      PvlGroup UpdatedTemplate();

      RegistrationStatus Register();
      //! The counters of every registration so far, and the algorithm's own groups.
      Pvl RegistrationStatistics();

      virtual double MostLenientTolerance();
      virtual QString AlgorithmName() const = 0;

      /**
       * The search over one window and the sub-pixel step; a replacement
       * leaves the registered chip position and the best fit in the
       * registrar, counts its own failures and returns the status.
       */
      virtual int Registration(Chip &sChip, Chip &pChip, Chip &fChip, int startSamp,
                               int startLine, int endSamp, int endLine, int bestSamp,
                               int bestLine);
      //! Whether fit1 is at least as good as fit2.
      virtual bool CompareFits(double fit1, double fit2);
      virtual double IdealFit() const = 0;
      //! The fit of the pattern over a subsearch chip of its size; Null when there is none.
      virtual double MatchAlgorithm(Chip &pattern, Chip &subsearch) = 0;
      //! The statistics groups given, with the algorithm's own appended.
      virtual Pvl AlgorithmStatistics(Pvl &pvl) { return pvl; }

      //! The whole-pixel search; note the order: sample range, then line range.
      void Match(Chip &sChip, Chip &pChip, Chip &fChip, int startSamp, int endSamp,
                 int startLine, int endLine);
      bool SetSubpixelPosition(Chip &window);
      bool ComputeChipZScore(Chip &chip);
      Chip Reduce(Chip &chip, int factor);
      void ApplyGradientFilter(Chip &chip);
      void SobelGradient(Buffer &buffer, double &result);

      void Init();
      void Parse(Pvl &templatePvl);

      //! The template object "AutoRegistration" this registrar was made from.
      PvlObject &RegistrationTemplate() { return m_template; }

    protected:
      // What a registration leaves in the registrar, set by Registration.
      double m_chipSample;
      double m_chipLine;
      double m_bestFit;
      int m_bestSamp;
      int m_bestLine;
      double m_sampleMovement;
      double m_lineMovement;

    private:
      PvlObject m_template;
      Chip m_patternChip;
      Chip m_searchChip;
      Chip m_fitChip;
      Chip m_gradientSearchChip;
      Chip m_gradientPatternChip;
      Chip m_reducedPatternChip;
      Chip m_reducedSearchChip;
      Chip m_reducedFitChip;

      bool m_subpixelAccuracy;

      int m_totalRegistrations;
      int m_pixelSuccesses;
      int m_subpixelSuccesses;
      int m_patternChipNotEnoughValidDataCount;
      int m_patternZScoreNotMetCount;
      int m_fitChipNoDataCount;
      int m_fitChipToleranceNotMetCount;
      int m_surfaceModelNotEnoughValidDataCount;
      int m_surfaceModelSolutionInvalidCount;
      int m_surfaceModelDistanceInvalidCount;

      double m_zScoreMin;
      double m_zScoreMax;
      double m_minimumPatternZScore;
      double m_patternValidPercent;
      double m_subsearchValidPercent;

      double m_cubeSample;
      double m_cubeLine;
      double m_goodnessOfFit;
      double m_tolerance;
      int m_windowSize;
      double m_distanceTolerance;
      int m_reductionFactor;
      RegistrationStatus m_status;
      enum GradientFilterType m_gradientFilterType;

      /**
       * Match tests the subsearch of each position for valid data from
       * m_validCounts, the counts of the search chip's valid values over
       * every rectangle from its first pixel, made once per match, when the
       * subsearch lies inside the search chip; one that reaches past it is
       * extracted and counted. Either way the same values are counted, so
       * the test is the subsearch's own IsValid; a position that fails it is
       * not extracted at all. Both buffers belong to the registrar and keep
       * their size between matches, so positions allocate nothing.
       */
      void countValid(const Chip &chip);
      Chip m_subsearch;
      std::vector<int> m_validCounts;
  };
}

#endif
