/*
 * Finds where a pattern chip fits best in a search chip by scoring a range of positions, keeping
 * the best, and refining it by the centre of mass of the fits around it. The constructor sets
 * defaults that the template may replace; callers then load the two chips and call Register.
 * Register filters copies of the chips, tests the pattern, narrows the range on reduced chips when
 * the factor asks for it, and hands the full-size search to Registration. Results pass between
 * these steps through shared members, not return values, so m_bestFit must be Null before each
 * search starts.
 */
#include "AutoReg.h"

#include <cmath>
#include <limits>

#include "Buffer.h"
#include "Centroid.h"
#include "IException.h"
#include "IString.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "Statistics.h"

namespace Tavi {
  namespace {
    const double LargestDouble = std::numeric_limits<double>::max();

    //! The largest side of a chip a template may ask for, and the most values of one chip.
    const BigInt LargestChipSide = 65535;
    // Two to the 26th, 67108864 values: a chip of 8192 by 8192 is just allowed, while a side of
    // 65535 leaves at most 1024 for the other. The limit also keeps the int totals made by
    // countValid well within range for chips sized by a template.
    const BigInt MostChipValues = BigInt(1) << 26;

    /**
     * A side of a chip as a template gives it. A number past the range of
     * an integer is still a number, refused as too large rather than as
     * text that does not convert.
     */
    BigInt chipSide(const PvlGroup &group, const QString &keyword) {
      const QString text = group[keyword][0];
      BigInt side = 0;
      try {
        side = toInt(text);
      }
      catch (IException &notAnInteger) {
        // A number such as 3000000000 does not fit an int but does fit here, so it goes on to the
        // limit below and gets the message about size.
        try {
          side = toBigInt(text);
        }
        catch (IException &) {
          // Text that is no integer fails both conversions; the first error is the one passed on,
          // so the second attempt never shows in the message.
          throw notAnInteger;
        }
      }
      // Only the upper bound is tested here. Zero and negative sides go back to sizeChip, which
      // refuses them with both sides in its message.
      if (side > LargestChipSide) {
        throw IException(IException::UserError,
                         "Invalid value for " + group.name() + " " + keyword + " [" + text +
                             "].  Must be less than or equal to " + toString(LargestChipSide) +
                             ".",
                         TAVI_FILEINFO);
      }
      return side;
    }

    /**
     * Sizes and limits a chip from its template group before anything is
     * allocated for it: template files come from users and may ask for
     * more than memory holds.
     */
    void sizeChip(Chip &chip, const PvlGroup &group) {
      const BigInt samples = chipSide(group, "Samples");
      const BigInt lines = chipSide(group, "Lines");
      // Each side is at most 65535 by now, so the product of two positive sides cannot overflow.
      // Without the tests for positive sides, -10000 by -10000 would be reported as too large a
      // product instead of as an impossible size.
      if (samples > 0 && lines > 0 && samples * lines > MostChipValues) {
        throw IException(IException::UserError,
                         "Invalid value for " + group.name() + " Samples [" +
                             toString(samples) + "] and Lines [" + toString(lines) +
                             "].  Their product must be less than or equal to " +
                             toString(MostChipValues) + ".",
                         TAVI_FILEINFO);
      }
      // A side past an int's range must not wrap round into a size the chip
      // would take: refuse it here as the chip refuses its own.
      if (samples <= 0 || lines <= 0) {
        throw IException(IException::UserError,
                         "Unable to set chip size to [" + toString(samples) + ", " +
                             toString(lines) + "]. Samples and lines must be greater than zero.",
                         TAVI_FILEINFO);
      }
      chip.SetSize(int(samples), int(lines));
      // Each limit is optional. Without them the range starts at the ValidMinimum constant and has
      // no finite upper bound. The range set here is the one countValid later reads back from the
      // search chip.
      const double minimum =
          group.hasKeyword("ValidMinimum") ? toDouble(group["ValidMinimum"][0]) : ValidMinimum;
      const double maximum =
          group.hasKeyword("ValidMaximum") ? toDouble(group["ValidMaximum"][0]) : LargestDouble;
      chip.SetValidRange(minimum, maximum);
    }

    //! Copies the first value of a template keyword under a report's name, when it is there.
    bool report(PvlGroup &reg, const PvlGroup &group, const QString &keyword,
                const QString &name) {
      // A keyword the template leaves out is left out of the report too, with no default in its
      // place. The result tells the caller whether there was a value to act on.
      if (!group.hasKeyword(keyword)) return false;
      reg += PvlKeyword(name, group[keyword][0]);
      return true;
    }
  }


  // The chip sizes given here only hold until real ones are known: Parse sizes the pattern and
  // search chips, Match sizes the fit chip it is given, and Register assigns the reduced and
  // gradient chips when it uses them.
  AutoReg::AutoReg(Pvl &templatePvl)
      : m_patternChip(3, 3), m_searchChip(5, 5), m_fitChip(5, 5), m_gradientSearchChip(3, 3),
        m_gradientPatternChip(3, 3), m_reducedPatternChip(3, 3), m_reducedSearchChip(5, 5),
        m_reducedFitChip(5, 5) {
    // Kept apart from the settings in force: RegTemplate reports from this object, while
    // UpdatedTemplate reports from the members, which setters may have changed since.
    m_template = templatePvl.findObject("AutoRegistration");

    // Nothing has been registered yet: no position, and no fit found.
    m_chipSample = Null;
    m_chipLine = Null;
    m_cubeSample = Null;
    m_cubeLine = Null;
    m_status = FitChipNoData;

    m_gradientFilterType = None;
    m_patternValidPercent = 50.0;
    m_subsearchValidPercent = 50.0;
    m_minimumPatternZScore = 1.0;
    // The defaults go through the same checked setters as the template's values. They must all be
    // in place before Parse, which calls a setter only for an optional keyword that is present.
    SetPatternValidPercent(50.0);
    SetSubsearchValidPercent(50.0);
    SetPatternZScoreMinimum(1.0);
    SetTolerance(Null);
    SetSubPixelAccuracy(true);
    SetSurfaceModelDistanceTolerance(1.5);
    SetSurfaceModelWindowSize(5);
    SetReductionFactor(1);

    // The counters are set to zero here and not in Init, because Init runs at the start of every
    // registration and would wipe the totals that RegistrationStatistics reports.
    m_totalRegistrations = 0;
    m_pixelSuccesses = 0;
    m_subpixelSuccesses = 0;
    m_patternChipNotEnoughValidDataCount = 0;
    m_patternZScoreNotMetCount = 0;
    m_fitChipNoDataCount = 0;
    m_fitChipToleranceNotMetCount = 0;
    m_surfaceModelNotEnoughValidDataCount = 0;
    m_surfaceModelSolutionInvalidCount = 0;
    m_surfaceModelDistanceInvalidCount = 0;
    m_sampleMovement = 0.0;
    m_lineMovement = 0.0;

    Init();
    Parse(templatePvl);
  }


  AutoReg::~AutoReg() {
  }


  // Null in m_bestFit means that no position has been accepted yet: Match takes the first fit it
  // finds when it sees it, and Register and Registration read it afterwards as a search without
  // data. The goodness of fit also stays Null when Register returns before its full-size search.
  void AutoReg::Init() {
    m_zScoreMin = Null;
    m_zScoreMax = Null;
    m_goodnessOfFit = Null;
    m_bestFit = Null;
    m_bestSamp = 0;
    m_bestLine = 0;
    m_fitChip.SetAllValues(Null);
    m_reducedPatternChip.SetAllValues(Null);
    m_reducedSearchChip.SetAllValues(Null);
  }


  // Tolerance and the sides of both chips are read without asking whether they are there; the
  // other keywords and the whole SurfaceModel group are optional. Values go through the setters,
  // so a template is held to the same ranges as a caller.
  void AutoReg::Parse(Pvl &templatePvl) {
    try {
      PvlGroup &algorithm = templatePvl.findGroup("Algorithm", Pvl::Traverse);
      SetTolerance(toDouble(algorithm["Tolerance"][0]));
      if (algorithm.hasKeyword("ChipInterpolator")) {
        SetChipInterpolator(algorithm["ChipInterpolator"][0]);
      }
      if (algorithm.hasKeyword("SubpixelAccuracy")) {
        // The comparison is exact: any text other than "True" turns the sub-pixel step off.
        SetSubPixelAccuracy(QString(algorithm["SubpixelAccuracy"][0]) == "True");
      }
      if (algorithm.hasKeyword("ReductionFactor")) {
        SetReductionFactor(toInt(algorithm["ReductionFactor"][0]));
      }
      if (algorithm.hasKeyword("Gradient")) {
        SetGradientFilterType(algorithm["Gradient"][0]);
      }

      PvlGroup &pattern = templatePvl.findGroup("PatternChip", Pvl::Traverse);
      sizeChip(m_patternChip, pattern);
      if (pattern.hasKeyword("MinimumZScore")) {
        SetPatternZScoreMinimum(toDouble(pattern["MinimumZScore"][0]));
      }
      if (pattern.hasKeyword("ValidPercent")) {
        SetPatternValidPercent(toDouble(pattern["ValidPercent"][0]));
      }

      PvlGroup &search = templatePvl.findGroup("SearchChip", Pvl::Traverse);
      sizeChip(m_searchChip, search);
      if (search.hasKeyword("SubchipValidPercent")) {
        SetSubsearchValidPercent(toDouble(search["SubchipValidPercent"][0]));
      }

      PvlObject &registration = templatePvl.findObject("AutoRegistration");
      if (registration.hasGroup("SurfaceModel")) {
        PvlGroup &surface = registration.findGroup("SurfaceModel");
        if (surface.hasKeyword("DistanceTolerance")) {
          SetSurfaceModelDistanceTolerance(toDouble(surface["DistanceTolerance"][0]));
        }
        if (surface.hasKeyword("WindowSize")) {
          SetSurfaceModelWindowSize(toInt(surface["WindowSize"][0]));
        }
      }
    }
    catch (IException &e) {
      // Wraps whatever went wrong above, a missing group as well as a refused value, so that the
      // message names the template while the first error stays attached as the cause.
      throw IException(e, IException::UserError,
                       "Improper format for AutoReg PVL [" + templatePvl.fileName() + "]",
                       TAVI_FILEINFO);
    }
  }


  void AutoReg::SetSubPixelAccuracy(bool on) {
    m_subpixelAccuracy = on;
  }


  // Takes any number, since what makes a sensible limit depends on the algorithm's scale of fits.
  // Registration compares it with the best fit through CompareFits, so it is a fit value and not a
  // distance from the ideal.
  void AutoReg::SetTolerance(double tolerance) {
    m_tolerance = tolerance;
  }


  void AutoReg::SetReductionFactor(int factor) {
    if (factor < 1) {
      throw IException(IException::UserError,
                       "Invalid value for Algorithm ReductionFactor [" + toString(factor) +
                           "].  Must greater than or equal to 1.",
                       TAVI_FILEINFO);
    }
    m_reductionFactor = factor;
  }


  void AutoReg::SetPatternValidPercent(const double percent) {
    // Written as the negation of the accepted range so that NaN, for which every comparison is
    // false, is refused as well. The other setters for doubles with a lower bound use the same
    // form.
    if (!(percent > 0.0 && percent <= 100.0)) {
      throw IException(IException::UserError,
                       "Invalid value for PatternChip ValidPercent [" + toString(percent, 14) +
                           "].  Must be greater than 0.0 and less than or equal to 100.0 "
                           "(Default is 50.0).",
                       TAVI_FILEINFO);
    }
    m_patternValidPercent = percent;
  }


  void AutoReg::SetSubsearchValidPercent(const double percent) {
    if (!(percent > 0.0 && percent <= 100.0)) {
      throw IException(IException::UserError,
                       "Invalid value for SearchChip SubchipValidPercent [" +
                           toString(percent, 14) + "]" +
                           "].  Must be greater than 0.0 and less than or equal to 100.0 "
                           "(Default is 50.0).",
                       TAVI_FILEINFO);
    }
    m_subsearchValidPercent = percent;
  }


  void AutoReg::SetPatternZScoreMinimum(double minimum) {
    if (!(minimum > 0.0)) {
      throw IException(IException::UserError,
                       "Invalid value for PatternChip MinimumZScore [" + toString(minimum, 14) +
                           "].  Must be greater than 0.0. (Default is 1.0).",
                       TAVI_FILEINFO);
    }
    m_minimumPatternZScore = minimum;
  }


  void AutoReg::SetSurfaceModelWindowSize(int size) {
    // An odd size gives the window a centre pixel for the best fit, such as pixel 3 of 5, with the
    // same number of neighbours on each side. A negative odd size is refused too, as its remainder
    // is -1.
    if (size % 2 != 1 || size < 3) {
      throw IException(IException::UserError,
                       "Invalid value for SurfaceModel WindowSize [" + toString(size) +
                           "].  Must be an odd number greater than or equal to 3",
                       TAVI_FILEINFO);
    }
    m_windowSize = size;
  }


  void AutoReg::SetSurfaceModelDistanceTolerance(double distance) {
    if (!(distance > 0.0)) {
      throw IException(IException::UserError,
                       "Invalid value for SurfaceModel DistanceTolerance [" +
                           toString(distance, 14) + "].  Must greater than 0.0.",
                       TAVI_FILEINFO);
    }
    m_distanceTolerance = distance;
  }


  // Names must match exactly, and an unknown one throws before any chip is changed. The reduced
  // chips are set along with the full-size ones, and Register carries their setting over when it
  // replaces them.
  void AutoReg::SetChipInterpolator(const QString &interpolator) {
    Interpolator::interpType type;
    if (interpolator == "NearestNeighborType") {
      type = Interpolator::NearestNeighborKernel;
    }
    else if (interpolator == "BiLinearType") {
      type = Interpolator::BiLinearKernel;
    }
    else if (interpolator == "CubicConvolutionType") {
      type = Interpolator::CubicConvolutionKernel;
    }
    else {
      throw IException(IException::UserError,
                       "Invalid Interpolator type.  Cannot use [" + interpolator +
                           "] to load chip",
                       TAVI_FILEINFO);
    }
    m_patternChip.SetReadInterpolator(type);
    m_searchChip.SetReadInterpolator(type);
    m_reducedPatternChip.SetReadInterpolator(type);
    m_reducedSearchChip.SetReadInterpolator(type);
  }


  void AutoReg::SetGradientFilterType(const QString &gradientFilterType) {
    if (gradientFilterType == "None") {
      m_gradientFilterType = None;
    }
    else if (gradientFilterType == "Sobel") {
      m_gradientFilterType = Sobel;
    }
    else {
      throw IException(IException::UserError,
                       "Invalid Gradient type.  Cannot use [" + gradientFilterType +
                           "] to filter chip",
                       TAVI_FILEINFO);
    }
  }


  QString AutoReg::GradientFilterString() const {
    switch (m_gradientFilterType) {
      case None:
        return "None";
      case Sobel:
        return "Sobel";
    }
    // Reached only when the member holds a value that has no case above.
    throw IException(IException::ProgrammerError,
                     "AutoReg only allows Sobel gradient filter or None", TAVI_FILEINFO);
  }


  // Describes what the template says, not what is in force: values come out as the template's own
  // text, and optional keywords appear only when it has them. Algorithm Name is needed here
  // although Parse never reads it.
  PvlGroup AutoReg::RegTemplate() {
    PvlGroup reg("AutoRegistration");

    const PvlGroup &algorithm = m_template.findGroup("Algorithm", Pvl::Traverse);
    reg += PvlKeyword("Algorithm", algorithm["Name"][0]);
    reg += PvlKeyword("Tolerance", algorithm["Tolerance"][0]);
    report(reg, algorithm, "SubpixelAccuracy", "SubpixelAccuracy");
    report(reg, algorithm, "ReductionFactor", "ReductionFactor");
    report(reg, algorithm, "Gradient", "Gradient");

    const PvlGroup &pattern = m_template.findGroup("PatternChip", Pvl::Traverse);
    reg += PvlKeyword("PatternSamples", pattern["Samples"][0]);
    reg += PvlKeyword("PatternLines", pattern["Lines"][0]);
    report(reg, pattern, "ValidMinimum", "PatternMinimum");
    report(reg, pattern, "ValidMaximum", "PatternMaximum");
    report(reg, pattern, "MinimumZScore", "MinimumZScore");
    if (report(reg, pattern, "ValidPercent", "ValidPercent")) {
      SetPatternValidPercent(toDouble(pattern["ValidPercent"][0]));
    }

    const PvlGroup &search = m_template.findGroup("SearchChip", Pvl::Traverse);
    reg += PvlKeyword("SearchSamples", search["Samples"][0]);
    reg += PvlKeyword("SearchLines", search["Lines"][0]);
    report(reg, search, "ValidMinimum", "SearchMinimum");
    report(reg, search, "ValidMaximum", "SearchMaximum");
    if (report(reg, search, "SubchipValidPercent", "SubchipValidPercent")) {
      SetSubsearchValidPercent(toDouble(search["SubchipValidPercent"][0]));
    }

    if (m_template.hasGroup("SurfaceModel")) {
      const PvlGroup &surface = m_template.findGroup("SurfaceModel");
      report(reg, surface, "DistanceTolerance", "DistanceTolerance");
      report(reg, surface, "WindowSize", "WindowSize");
    }
    return reg;
  }


  // Built from the members, so defaults and later setter calls show up even when the template is
  // silent. The surface model's two settings are listed only while the sub-pixel step is on, since
  // nothing is refined without it.
  PvlGroup AutoReg::UpdatedTemplate() {
    PvlGroup reg("AutoRegistration");
    reg += PvlKeyword("Algorithm", AlgorithmName());
    reg += PvlKeyword("Tolerance", toString(m_tolerance, 14));
    reg += PvlKeyword("SubpixelAccuracy", m_subpixelAccuracy ? "True" : "False");
    reg += PvlKeyword("ReductionFactor", toString(m_reductionFactor));
    reg += PvlKeyword("Gradient", GradientFilterString());
    reg += PvlKeyword("PatternSamples", toString(m_patternChip.Samples()));
    reg += PvlKeyword("PatternLines", toString(m_patternChip.Lines()));
    reg += PvlKeyword("MinimumZScore", toString(m_minimumPatternZScore, 14));
    reg += PvlKeyword("ValidPercent", toString(m_patternValidPercent, 14));
    reg += PvlKeyword("SearchSamples", toString(m_searchChip.Samples()));
    reg += PvlKeyword("SearchLines", toString(m_searchChip.Lines()));
    reg += PvlKeyword("SubchipValidPercent", toString(m_subsearchValidPercent, 14));
    if (m_subpixelAccuracy) {
      reg += PvlKeyword("DistanceTolerance", toString(m_distanceTolerance, 14));
      reg += PvlKeyword("WindowSize", toString(double(m_windowSize), 14));
    }
    return reg;
  }


  double AutoReg::MostLenientTolerance() {
    // The smallest positive normal double, practically zero. With an ideal fit of 1 and the base
    // CompareFits, it accepts fits from about 0 up to about 2; an algorithm whose fits have
    // another scale can override it.
    return std::numeric_limits<double>::min();
  }


  AutoReg::RegistrationStatus AutoReg::Register() {
    // Half the window plus one, which the search chip must have beyond the pattern on both axes. A
    // window of 5 gives 3, so a pattern 15 samples wide needs a search chip of at least 18. This
    // also leaves the full-size search more than one position, which Match insists on.
    const int h = m_windowSize / 2 + 1;
    if (m_searchChip.Samples() < m_patternChip.Samples() + h) {
      throw IException(IException::UserError,
                       "Search chips samples [" + toString(m_searchChip.Samples()) +
                           "] must be at least [" + toString(h) +
                           "] pixels wider than the pattern chip samples [" +
                           toString(m_patternChip.Samples()) + "] for successful surface modeling",
                       TAVI_FILEINFO);
    }
    if (m_searchChip.Lines() < m_patternChip.Lines() + h) {
      throw IException(IException::UserError,
                       "Search chips lines [" + toString(m_searchChip.Lines()) +
                           "] must be at least [" + toString(h) +
                           "] pixels taller than the pattern chip lines [" +
                           toString(m_patternChip.Lines()) + "] for successful surface modeling",
                       TAVI_FILEINFO);
    }

    Init();
    // Counted before the pattern is tested, so that each early return below is part of the total,
    // from which the statistics derive the failures.
    m_totalRegistrations++;

    // The filter overwrites the chip it is given. Working on copies leaves the chips the caller
    // loaded as they were, so they can be registered again with other settings.
    Chip pattern(m_patternChip);
    Chip search(m_searchChip);
    ApplyGradientFilter(pattern);
    ApplyGradientFilter(search);

    // Tested after the filter, because a single invalid pixel turns its neighbours' gradients to
    // Null and so lowers the number of valid values that are left to match.
    if (!pattern.IsValid(m_patternValidPercent)) {
      m_patternChipNotEnoughValidDataCount++;
      m_status = PatternNotEnoughValidData;
      return m_status;
    }
    if (!ComputeChipZScore(pattern)) {
      m_patternZScoreNotMetCount++;
      m_status = PatternZScoreNotMet;
      return m_status;
    }

    const int factor = m_reductionFactor;
    // The reduced pattern needs at least two pixels each way. A side of 15 allows a factor of 7,
    // which leaves 2, but not 8, which leaves 1. This is thrown as a user error rather than
    // returned as a status.
    if (pattern.Samples() / factor < 2 || pattern.Lines() / factor < 2) {
      throw IException(IException::UserError, "Reduction factor is too large", TAVI_FILEINFO);
    }

    const int a = (pattern.Samples() - 1) / 2;
    const int b = (pattern.Lines() - 1) / 2;
    // The range holds the centres at which the pattern stays on the search chip. A pattern of 15
    // in a search chip of 35 gives a = 7 and centres 8 to 28, covering samples 1 to 15 at one end
    // and 21 to 35 at the other.
    int startSamp = a + 1;
    int endSamp = search.Samples() - a;
    int startLine = b + 1;
    int endLine = search.Lines() - b;
    int bestSamp = search.TackSample();
    int bestLine = search.TackLine();

    if (factor > 1) {
      // The reduced chips are made afresh each time; they keep the
      // interpolator the template set on them.
      const Interpolator::interpType patternType = m_reducedPatternChip.GetReadInterpolator();
      const Interpolator::interpType searchType = m_reducedSearchChip.GetReadInterpolator();
      m_reducedPatternChip = Reduce(pattern, factor);
      m_reducedPatternChip.SetReadInterpolator(patternType);
      // The averages in the reduced pattern may have lost the contrast the full-size pattern had,
      // so it is tested again. The scores of this second test replace those of the first.
      if (!ComputeChipZScore(m_reducedPatternChip)) {
        m_patternZScoreNotMetCount++;
        m_status = PatternZScoreNotMet;
        return m_status;
      }
      m_reducedSearchChip = Reduce(search, factor);
      m_reducedSearchChip.SetReadInterpolator(searchType);

      const int ra = (m_reducedPatternChip.Samples() - 1) / 2;
      const int rb = (m_reducedPatternChip.Lines() - 1) / 2;
      Match(m_reducedSearchChip, m_reducedPatternChip, m_reducedFitChip, ra + 1,
            m_reducedSearchChip.Samples() - ra, rb + 1, m_reducedSearchChip.Lines() - rb);
      if (m_bestFit == Null) {
        m_fitChipNoDataCount++;
        m_status = FitChipNoData;
        return m_status;
      }

      // Turns a reduced position into the full-size pixel in the middle of the block it was
      // averaged from. With a factor of 3, reduced sample 4 covers 10 to 12 and gives 1 + 9 + 1 =
      // 11.
      const int s0 = (factor - 1) / 2 + factor * (m_bestSamp - 1) + 1;
      const int l0 = (factor - 1) / 2 + factor * (m_bestLine - 1) + 1;
      // Allows for the coarseness of the reduced position and for the window of fits the sub-pixel
      // step needs around the best one. A factor of 3 and a window of 5 give 9 pixels each way;
      // the max and min below only ever shrink the full range.
      const int margin = factor + m_windowSize + 1;
      startSamp = std::max(startSamp, s0 - margin);
      endSamp = std::min(endSamp, s0 + margin);
      startLine = std::max(startLine, l0 - margin);
      endLine = std::min(endLine, l0 + margin);
      // The reduced search must leave nothing behind: Match compares against m_bestFit, so a good
      // reduced fit could beat every full-size one and leave the best position in reduced
      // coordinates.
      m_bestSamp = 0;
      m_bestLine = 0;
      m_bestFit = Null;
      bestSamp = s0;
      bestLine = l0;
    }

    // Registration takes both starts and then both ends, while Match takes the sample range and
    // then the line range. All are plain ints, so the compiler does not notice a mix-up. The last
    // two arguments are a starting guess for replacements; the base version ignores them.
    const int status = Registration(search, pattern, m_fitChip, startSamp, startLine, endSamp,
                                    endLine, bestSamp, bestLine);

    // The copy is moved so that it can give the matching cube position, and the loaded chip is
    // moved too, so that callers who hold a pointer to it find it at the same place.
    search.SetChipPosition(m_chipSample, m_chipLine);
    m_searchChip.SetChipPosition(m_chipSample, m_chipLine);
    m_cubeSample = search.CubeSample();
    m_cubeLine = search.CubeLine();

    // The filtered copies would be lost on return, so they are kept for the gradient accessors.
    // With no filter those chips keep what they held before.
    if (m_gradientFilterType != None) {
      m_gradientSearchChip = search;
      m_gradientPatternChip = pattern;
    }

    m_goodnessOfFit = m_bestFit;
    // Successes are counted here from the returned status and failures where they occur, so a
    // replacement for Registration must not count its own successes.
    if (status == SuccessSubPixel) m_subpixelSuccesses++;
    if (status == SuccessPixel) m_pixelSuccesses++;
    m_status = RegistrationStatus(status);
    return m_status;
  }


  void AutoReg::Match(Chip &sChip, Chip &pChip, Chip &fChip, int startSamp, int endSamp,
                      int startLine, int endLine) {
    // A range of one position leaves nothing to compare, so it is treated as a caller's mistake. A
    // range one sample wide but several lines high is accepted.
    if (startSamp == endSamp && startLine == endLine) {
      throw IException(IException::ProgrammerError,
                       "StartSample [" + toString(startSamp) + "] = EndSample [" +
                           toString(endSamp) + "] and StartLine [" + toString(startLine) +
                           " = EndLine [" + toString(endLine) + "].",
                       TAVI_FILEINFO);
    }

    // The fit chip has the size of the search chip, so a fit is stored at the very position it was
    // computed for. Positions outside the range, or skipped for lack of data or fit, stay Null.
    fChip.SetSize(sChip.Samples(), sChip.Lines());
    fChip.SetAllValues(Null);
    m_subsearch.SetSize(pChip.Samples(), pChip.Lines());
    // Must come before the loops, which look up the valid count of each position in the table it
    // fills.
    countValid(sChip);

    const int samples = sChip.Samples();
    const int lines = sChip.Lines();
    const int width = pChip.Samples();
    const int height = pChip.Lines();
    const std::size_t total = std::size_t(width) * std::size_t(height);
    // The subsearch at (samp, line) shows these search pixels from its first.
    const int before = (width - 1) / 2;
    const int above = (height - 1) / 2;
    for (int line = startLine; line <= endLine; line++) {
      for (int samp = startSamp; samp <= endSamp; samp++) {
        const int first = samp - before;
        const int top = line - above;
        // A pattern of even width can reach past the end: with a width of 14 in 35 samples the
        // last centre is 29, whose subsearch covers 23 to 36. The table has no entry for sample
        // 36, so such positions take the slower branch.
        if (first >= 1 && top >= 1 && first + width - 1 <= samples && top + height - 1 <= lines) {
          const std::size_t row = std::size_t(samples) + 1;
          const std::size_t lower = std::size_t(top - 1 + height) * row;
          const std::size_t upper = std::size_t(top - 1) * row;
          const int valid = m_validCounts[lower + first - 1 + width] - m_validCounts[lower + first - 1] -
                            m_validCounts[upper + first - 1 + width] + m_validCounts[upper + first - 1];
          if (!Chip::EnoughValid(std::size_t(valid), total, m_subsearchValidPercent)) continue;
          sChip.Extract(samp, line, m_subsearch);
        }
        else {
          sChip.Extract(samp, line, m_subsearch);
          if (!m_subsearch.IsValid(m_subsearchValidPercent)) continue;
        }
        const double fit = MatchAlgorithm(pChip, m_subsearch);
        if (fit == Null) continue;
        fChip.SetValue(samp, line, fit);
        // CompareFits also accepts an equal fit, so among ties the position visited last wins: the
        // lowest line, and the rightmost sample in it.
        if (m_bestFit == Null || CompareFits(fit, m_bestFit)) {
          m_bestFit = fit;
          m_bestSamp = samp;
          m_bestLine = line;
        }
      }
    }
  }


  void AutoReg::countValid(const Chip &chip) {
    const int samples = chip.Samples();
    const int lines = chip.Lines();
    const double minimum = chip.GetValidMinimum();
    const double maximum = chip.GetValidMaximum();
    const std::size_t row = std::size_t(samples) + 1;
    // One extra row and column of zeros stand before the first line and sample, so that a
    // rectangle touching the chip's edge needs no special case in Match. Assigning also clears the
    // counts of the previous chip.
    m_validCounts.assign(row * (std::size_t(lines) + 1), 0);
    for (int l = 1; l <= lines; l++) {
      int inLine = 0;
      for (int s = 1; s <= samples; s++) {
        const double value = chip.GetValue(s, l);
        // Both comparisons yield 0 or 1 and are joined without a branch. A NaN fails both and is
        // not counted.
        inLine += (value >= minimum) & (value <= maximum);
        // The entry above covers all earlier lines up to this sample, and inLine adds the valid
        // values of this line, so one pass fills the table.
        m_validCounts[l * row + s] = m_validCounts[(l - 1) * row + s] + inLine;
      }
    }
  }


  int AutoReg::Registration(Chip &sChip, Chip &pChip, Chip &fChip, int startSamp,
                            int startLine, int endSamp, int endLine, int, int) {
    Match(sChip, pChip, fChip, startSamp, endSamp, startLine, endLine);

    if (m_bestFit == Null) {
      m_fitChipNoDataCount++;
      m_status = FitChipNoData;
      return m_status;
    }
    // The best fit must be at least as near the ideal as the tolerance is. With an ideal of 1 and
    // a tolerance of 0.7, the base comparison passes 0.8, at a distance of 0.2, and fails 0.6, at
    // 0.4.
    if (!CompareFits(m_bestFit, m_tolerance)) {
      m_fitChipToleranceNotMetCount++;
      m_status = FitChipToleranceNotMet;
      return m_status;
    }

    // A fit this close to the ideal is taken as exact at its whole pixel and ends as SuccessPixel,
    // even with sub-pixel accuracy on.
    if (m_subpixelAccuracy && !(std::fabs(IdealFit() - m_bestFit) < 0.00001)) {
      Chip window(m_windowSize, m_windowSize);
      fChip.Extract(m_bestSamp, m_bestLine, window);
      const int centre = m_windowSize / 2 + 1;
      // Marks the pixel that holds the best fit; SetSubpixelPosition reads this position back to
      // find the peak and to relate the window to the search chip.
      window.SetChipPosition(centre, centre);

      if (!window.IsValid(70.0)) {
        m_surfaceModelNotEnoughValidDataCount++;
        m_status = SurfaceModelNotEnoughValidData;
        return m_status;
      }
      if (!SetSubpixelPosition(window)) {
        return m_status;
      }
      m_sampleMovement = std::fabs(m_bestSamp - m_chipSample);
      m_lineMovement = std::fabs(m_bestLine - m_chipLine);
      // Each axis is tested by itself, not the length of the move. With the default tolerance of
      // 1.5, a best sample of 20 refined to 21.7 is refused, since a centre that far off no longer
      // describes the peak that was found.
      if (m_sampleMovement > m_distanceTolerance || m_lineMovement > m_distanceTolerance) {
        m_surfaceModelDistanceInvalidCount++;
        m_status = SurfaceModelDistanceInvalid;
        return m_status;
      }
      m_status = SuccessSubPixel;
      return m_status;
    }

    m_chipSample = m_bestSamp;
    m_chipLine = m_bestLine;
    m_status = SuccessPixel;
    return m_status;
  }


  bool AutoReg::CompareFits(double fit1, double fit2) {
    // Nearness to the ideal decides, on either side of it, so the same test serves algorithms
    // whose fits grow towards a perfect match and those whose fits shrink. Equal distances count
    // as good enough.
    return std::fabs(fit2 - IdealFit()) >= std::fabs(fit1 - IdealFit());
  }


  bool AutoReg::SetSubpixelPosition(Chip &window) {
    const int centreSample = int(window.ChipSample());
    const int centreLine = int(window.ChipLine());
    double best = window.GetValue(centreSample, centreLine);

    // Fits for which smaller is better are turned so that the best is the largest.
    if (window.GetValue(1, 1) > best) {
      for (int l = 1; l <= window.Lines(); l++) {
        for (int s = 1; s <= window.Samples(); s++) {
          window.SetValue(s, l, 1.0 / window.GetValue(s, l));
        }
      }
      // The value was read before the loop, so it has to be turned like the window's own centre. A
      // best of 0.5 beside a corner of 2.0 becomes 2.0 beside 0.5.
      best = 1.0 / best;
    }

    // Ends as the largest fit on the window's border, or zero when none is above it; this is the
    // level from which the peak rises.
    double edge = 0.0;
    for (int l = 1; l <= window.Lines(); l++) {
      const bool borderLine = l == 1 || l == window.Lines();
      for (int s = 1; s <= window.Samples(); s++) {
        if (borderLine || s == 1 || s == window.Samples()) {
          edge = std::max(edge, window.GetValue(s, l));
        }
      }
    }

    Centroid centroid;
    // Fits in the lowest fifth between border and peak are kept out of the centre of mass, so that
    // the background does not pull it towards the window's middle. A border of 0.5 and a best of
    // 0.9 give a threshold of 0.58. The upper bound is simply out of reach.
    centroid.setDNRange(edge + 0.2 * (best - edge), 1e100);
    Chip selection(window);
    centroid.select(&window, &selection);
    double sample = 0.0;
    double line = 0.0;
    centroid.centerOfMassWeighted(&window, &selection, &sample, &line);

    // Moves the centre from window to search chip coordinates. With the best fit at 20, the
    // window's centre at 3 and a centre of mass at 3.4, the result is 20.4.
    m_chipSample = (m_bestSamp - centreSample) + sample;
    m_chipLine = (m_bestLine - centreLine) + line;
    // Stopping here matters, because comparisons with NaN are false: the distance test in
    // Registration would let such a position through as a sub-pixel success.
    if (std::isnan(m_chipSample)) {
      m_surfaceModelSolutionInvalidCount++;
      m_status = SurfaceModelSolutionInvalid;
      return false;
    }
    return true;
  }


  /**
   * A chip with fewer than two valid values has no spread, and so no
   * z-scores: its Null scores fail the test instead of passing it as the
   * most negative of numbers would.
   */
  bool AutoReg::ComputeChipZScore(Chip &chip) {
    Tavi::Statistics statistics;
    for (int l = 1; l <= chip.Lines(); l++) {
      for (int s = 1; s <= chip.Samples(); s++) {
        statistics.AddData(chip.GetValue(s, l));
      }
    }
    m_zScoreMin = statistics.ZScore(statistics.Minimum());
    m_zScoreMax = statistics.ZScore(statistics.Maximum());
    if (m_zScoreMin == Null || m_zScoreMax == Null) return false;
    // One extreme far enough from the mean is enough, so a flat pattern with a single dark or
    // bright feature passes. Scores of -1.4 and 0.6 meet a minimum of 1.0 through the low end.
    return m_zScoreMax >= m_minimumPatternZScore || -m_zScoreMin >= m_minimumPatternZScore;
  }


  Chip AutoReg::Reduce(Chip &chip, int factor) {
    // The division drops the remainder: 15 samples reduced by 4 give 3, and samples 13 to 15 are
    // not used.
    Chip reduced(chip.Samples() / factor, chip.Lines() / factor);
    for (int i = 1; i <= reduced.Lines(); i++) {
      for (int j = 1; j <= reduced.Samples(); j++) {
        double sum = 0.0;
        int count = 0;
        for (int l = (i - 1) * factor + 1; l <= i * factor; l++) {
          for (int s = (j - 1) * factor + 1; s <= j * factor; s++) {
            const double value = chip.GetValue(s, l);
            if (!IsSpecial(value)) {
              sum += value;
              count++;
            }
          }
        }
        // Special pixels are left out of the mean instead of spoiling it, so a block becomes Null
        // only when it has no ordinary value at all.
        reduced.SetValue(j, i, count > 0 ? sum / count : Null);
      }
    }
    return reduced;
  }


  void AutoReg::ApplyGradientFilter(Chip &chip) {
    if (m_gradientFilterType == None) return;
    if (m_gradientFilterType != Sobel) {
      throw IException(IException::ProgrammerError,
                       "No rule to set sub-chip width for selected Gradient Filter Type.",
                       TAVI_FILEINFO);
    }

    // Results are written into the chip while the loop runs, so the neighbours have to come from
    // an untouched copy; otherwise lines already filtered would feed the gradients of the next
    // ones.
    const Chip original(chip);
    Chip neighbourhood(3, 3);
    Buffer buffer(3, 3, 1, Real);
    for (int l = 1; l <= chip.Lines(); l++) {
      for (int s = 1; s <= chip.Samples(); s++) {
        original.Extract(s, l, neighbourhood);
        for (int i = 0; i < 9; i++) {
          buffer[i] = neighbourhood.GetValue(i % 3 + 1, i / 3 + 1);
        }
        double gradient = Null;
        SobelGradient(buffer, gradient);
        chip.SetValue(s, l, gradient);
      }
    }
  }


  void AutoReg::SobelGradient(Buffer &buffer, double &result) {
    for (int i = 0; i < 9; i++) {
      // One value below the valid minimum makes the whole gradient Null. The centre, index 4, is
      // tested too although the sums below do not use it.
      if (buffer[i] < ValidMinimum) {
        result = Null;
        return;
      }
    }
    const double a = buffer[0], b = buffer[1], c = buffer[2];
    const double d = buffer[3], f = buffer[5];
    const double g = buffer[6], h = buffer[7], i = buffer[8];
    // Adds the absolute differences between top and bottom and between right and left, with the
    // middle of each side weighted double. Lines of 1, 3 and 5 from top to bottom give |4 - 20| +
    // |12 - 12| = 16.
    result = std::fabs((a + 2 * b + c) - (g + 2 * h + i)) +
             std::fabs((c + 2 * f + i) - (a + 2 * d + g));
  }


  Pvl AutoReg::RegistrationStatistics() {
    Pvl pvl;
    const int successes = m_pixelSuccesses + m_subpixelSuccesses;

    PvlGroup stats("AutoRegStatistics");
    stats += PvlKeyword("Total", toString(m_totalRegistrations));
    stats += PvlKeyword("Successful", toString(successes));
    // Taken as the difference rather than as the sum of the counters below, so it also covers
    // failures that only an algorithm's own status describes.
    stats += PvlKeyword("Failure", toString(m_totalRegistrations - successes));
    pvl.addGroup(stats);

    PvlGroup successGroup("Successes");
    successGroup += PvlKeyword("SuccessPixel", toString(m_pixelSuccesses));
    successGroup += PvlKeyword("SuccessSubPixel", toString(m_subpixelSuccesses));
    pvl.addGroup(successGroup);

    PvlGroup patternGroup("PatternChipFailures");
    patternGroup += PvlKeyword("PatternNotEnoughValidData",
                               toString(m_patternChipNotEnoughValidDataCount));
    patternGroup += PvlKeyword("PatternZScoreNotMet", toString(m_patternZScoreNotMetCount));
    pvl.addGroup(patternGroup);

    PvlGroup fitGroup("FitChipFailures");
    fitGroup += PvlKeyword("FitChipNoData", toString(m_fitChipNoDataCount));
    fitGroup += PvlKeyword("FitChipToleranceNotMet", toString(m_fitChipToleranceNotMetCount));
    pvl.addGroup(fitGroup);

    PvlGroup surfaceGroup("SurfaceModelFailures");
    surfaceGroup += PvlKeyword("SurfaceModelNotEnoughValidData",
                               toString(m_surfaceModelNotEnoughValidDataCount));
    surfaceGroup += PvlKeyword("SurfaceModelSolutionInvalid",
                               toString(m_surfaceModelSolutionInvalidCount));
    surfaceGroup += PvlKeyword("SurfaceModelDistanceInvalid",
                               toString(m_surfaceModelDistanceInvalidCount));
    pvl.addGroup(surfaceGroup);

    // Gives the algorithm the finished groups so that it can append its own; the base version
    // returns them unchanged.
    return AlgorithmStatistics(pvl);
  }
}
