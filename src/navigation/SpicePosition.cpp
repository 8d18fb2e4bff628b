/*
 * Evaluates where one body is relative to another in the J2000 frame at a requested time, with the
 * velocity where the source gives one. SetEphemerisTime passes the time to the evaluator that
 * m_source selects: a toolkit query, linear interpolation between samples, a Hermite spline, a
 * polynomial, or a polynomial added to a spline. LoadCache samples the toolkit into the shared
 * knots; Memcache2HermiteCache thins those knots, SetPolynomial fits them, and ReloadCache samples
 * a fitted source back into evenly spaced knots. Cache writes the current form to a table that
 * LoadCache can restore. Polynomial terms depend on m_baseTime and m_timeScale, so ComputeBaseTime
 * must run before scaledTime is used.
 */
#include "SpicePosition.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "CacheTable.h"
#include "CacheTimes.h"
#include "IException.h"
#include "IString.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "NumericalApproximation.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"
#include "TimePolynomial.h"

namespace Tavi {
  namespace {
    //! The time of a position never evaluated, and the mark that forces the next evaluation.
    const double NeverEvaluated = -DBL_MAX;

    // These are the spellings left after SetAberrationCorrection has removed spaces and raised the
    // case, so a new entry must be in capitals and without spaces or it would never match.
    const QStringList AcceptedCorrections = {"NONE", "LT", "LT+S", "CN", "CN+S",
                                             "XLT", "XLT+S", "XCN", "XCN+S"};

    //! What Cache uses when it turns a polynomial over a Hermite cache back into knots, in kilometres.
    const double TableHermiteTolerance = 0.01;

    // Three coordinates, three velocity components and the time, in the order sampleTable writes
    // them.
    const int SampleFieldsWithVelocity = 7;
    // Three coordinates and the time; loadSampleTable tells the two layouts apart by the field
    // count alone.
    const int SampleFieldsWithoutVelocity = 4;

    // Gives the CacheType value that LoadCache(Table) compares against, so the strings must stay
    // the same on both sides.
    QString cacheTypeName(SpicePosition::Source source) {
      if (source == SpicePosition::Memcache) {
        return "Linear";
      }
      if (source == SpicePosition::HermiteCache) {
        return "HermiteSpline";
      }
      // Any other source ends up here. Cache rejects the Spice source and converts a polynomial
      // over a spline to a Hermite cache before a label is written, which leaves the plain
      // polynomial.
      return "PolyFunction";
    }
  }


  SpicePosition::SpicePosition(int targetCode, int observerCode)
      : SpicePosition(targetCode, observerCode, false) {
  }


  // With the swap, the two codes are stored exchanged, so the toolkit is asked for the opposite
  // vector and setStateVector negates the answer. The direction stays the one the caller asked
  // for, while the aberration correction is worked out with the other body as observer. A new
  // position starts on the toolkit source with degree 2 and no time evaluated.
  SpicePosition::SpicePosition(int targetCode, int observerCode, bool swapObserverTarget)
      : m_targetCode(swapObserverTarget ? observerCode : targetCode),
        m_observerCode(swapObserverTarget ? targetCode : observerCode), m_timeBias(0.0),
        m_aberrationCorrection("LT+S"), m_currentTime(NeverEvaluated), m_coordinate(3, 0.0),
        m_velocity(3, 0.0), m_hermiteBaseTime(0.0), m_source(Spice), m_baseTime(0.0),
        m_timeScale(1.0), m_degreeApplied(false), m_degree(2), m_fullCacheStartTime(0.0),
        m_fullCacheEndTime(0.0), m_fullCacheSize(0.0), m_hasVelocity(false),
        m_override(NoOverride), m_overrideBaseTime(0.0), m_overrideTimeScale(1.0),
        m_swapObserverTarget(swapObserverTarget), m_lightTime(0.0) {
  }


  SpicePosition::~SpicePosition() {
    ClearCache();
  }


  // Compares a normalised copy, so "lt + s" is accepted and stored as "LT+S". An unknown
  // correction throws before the stored one is touched.
  void SpicePosition::SetAberrationCorrection(const QString &correction) {
    QString normalised = correction;
    normalised.remove(' ');
    normalised = normalised.toUpper();
    if (!AcceptedCorrections.contains(normalised)) {
      throw IException(IException::ProgrammerError,
                       "Invalid abberation correction [" + correction + "]", TAVI_FILEINFO);
    }
    m_aberrationCorrection = normalised;
  }


  QString SpicePosition::GetAberrationCorrection() const {
    return m_aberrationCorrection;
  }


  // Returns a reference to the member that the next evaluation overwrites, so a caller that needs
  // two times together must copy the first result.
  const std::vector<double> &SpicePosition::SetEphemerisTime(double et) {
    NaifStatus::CheckErrors();
    // The comparison is exact. Code that changes the source or its data while the time stays the
    // same has to go through reevaluate or set NeverEvaluated first, or the old coordinate would
    // be returned here.
    if (et == m_currentTime) {
      return m_coordinate;
    }
    // Set before the dispatch because the evaluators take no argument and read the time from
    // m_currentTime.
    m_currentTime = et;
    ++m_changes;
    switch (m_source) {
      case Memcache:
        SetEphemerisTimeMemcache();
        break;
      case HermiteCache:
        SetEphemerisTimeHermiteCache();
        break;
      case PolyFunction:
        SetEphemerisTimePolyFunction();
        break;
      case PolyFunctionOverHermiteConstant:
        SetEphemerisTimePolyFunctionOverHermiteConstant();
        break;
      default:
        SetEphemerisTimeSpice();
        break;
    }
    NaifStatus::CheckErrors();
    return m_coordinate;
  }


  //! Evaluates again at the current time, for a change of source or data.
  void SpicePosition::reevaluate() {
    // A position not yet evaluated holds NeverEvaluated here, so SetEphemerisTime sees equal times
    // and returns without computing anything.
    double et = m_currentTime;
    m_currentTime = NeverEvaluated;
    SetEphemerisTime(et);
  }


  // The bias enters the toolkit query through this sum. The cache and polynomial evaluators read
  // m_currentTime directly, since their samples were taken with the bias already applied.
  double SpicePosition::getAdjustedEphemerisTime() const {
    return m_currentTime + GetTimeBias();
  }


  void SpicePosition::SetTimeBias(double timeBias) {
    m_timeBias = timeBias;
  }


  double SpicePosition::GetTimeBias() const {
    return m_timeBias;
  }


  double SpicePosition::GetLightTime() const {
    return m_lightTime;
  }


  void SpicePosition::setLightTime(const double &lightTime) {
    m_lightTime = lightTime;
  }


  // The velocity belongs to the last evaluated time, so SetEphemerisTime must come first. Without
  // a velocity this throws rather than handing out the zeros setStateVector stores.
  const std::vector<double> &SpicePosition::Velocity() const {
    if (!m_hasVelocity) {
      throw IException(IException::ProgrammerError, "No velocity vector available", TAVI_FILEINFO);
    }
    return m_velocity;
  }


  // Moves the position to the middle of the cached range as a side effect; a caller that still
  // needs its earlier time must set it again.
  const std::vector<double> &SpicePosition::GetCenterCoordinate() {
    return SetEphemerisTime((m_fullCacheStartTime + m_fullCacheEndTime) * 0.5);
  }


  void SpicePosition::SetEphemerisTimeSpice() {
    double state[6] = {0, 0, 0, 0, 0, 0};
    bool hasVelocity = false;
    double lightTime = 0.0;
    computeStateVector(getAdjustedEphemerisTime(), getTargetCode(), getObserverCode(), "J2000",
                       GetAberrationCorrection(), state, hasVelocity, lightTime);
    setStateVector(state, hasVelocity);
    setLightTime(lightTime);
  }


  /**
   * One state query; where the kernels give no velocity (a segment in a
   * frame whose rotation has no rate) it falls back to the position alone.
   */
  void SpicePosition::computeStateVector(double et, int target, int observer, const QString &refFrame,
                                         const QString &abcorr, double state[6], bool &hasVelocity,
                                         double &lightTime) const {
    // Clears out earlier toolkit errors first, because failed_c below could not tell them from a
    // failure of this query.
    NaifStatus::CheckErrors();
    hasVelocity = true;
    lightTime = 0.0;
    const QByteArray frame = refFrame.toLatin1();
    const QByteArray correction = abcorr.toLatin1();
    // Fills position in kilometres and velocity in kilometres per second. Any failure leads to the
    // position query, not just a missing velocity: if the bodies have no coverage at this time,
    // the second call fails as well and the last CheckErrors reports it.
    spkez_c(target, et, frame.constData(), correction.constData(), observer, state, &lightTime);
    bool failed = failed_c();
    // The error state has to be reset before the second query, since toolkit routines return at
    // once while an error is pending.
    reset_c();
    if (failed) {
      hasVelocity = false;
      lightTime = 0.0;
      // Writes just the first three elements of state; the caller learns from hasVelocity that the
      // other three carry nothing.
      spkezp_c(target, et, frame.constData(), correction.constData(), observer, state, &lightTime);
    }
    NaifStatus::CheckErrors();
  }


  void SpicePosition::setStateVector(const double state[6], const bool &hasVelocity) {
    m_coordinate.assign(state, state + 3);
    if (hasVelocity) {
      m_velocity.assign(state + 3, state + 6);
    }
    else {
      // Zeros keep the vector at three elements, so the negation below and later per-axis writes
      // stay in range.
      m_velocity.assign(3, 0.0);
    }
    m_hasVelocity = hasVelocity;
    // Undoes the exchange of codes made in the constructor: the vector from A to B is the negated
    // vector from B to A, and the same holds for its rate.
    if (m_swapObserverTarget) {
      vminus_c(m_velocity.data(), m_velocity.data());
      vminus_c(m_coordinate.data(), m_coordinate.data());
    }
  }


  // ---- Caches -----------------------------------------------------------

  void SpicePosition::LoadTimeCache() {
    // Appends rather than replaces, so ReloadCache empties the times first and LoadCache remembers
    // where the new ones begin.
    std::vector<double> times = CacheTimes::evenlySpaced(
        m_fullCacheStartTime, m_fullCacheEndTime, static_cast<int>(m_fullCacheSize));
    m_cacheTime.insert(m_cacheTime.end(), times.begin(), times.end());
  }


  void SpicePosition::LoadCache(double startTime, double endTime, int size) {
    if (m_source == Memcache || m_source == HermiteCache) {
      throw IException(IException::ProgrammerError, "A SpicePosition cache has already been created",
                       TAVI_FILEINFO);
    }
    // An empty cache would leave nothing to interpolate between.
    if (size < 1) {
      throw IException(IException::ProgrammerError,
                       "Argument cacheSize must not be less or equal to zero", TAVI_FILEINFO);
    }
    if (startTime > endTime) {
      throw IException(IException::ProgrammerError,
                       "Argument startTime must be less than or equal to endTime", TAVI_FILEINFO);
    }
    if (startTime != endTime && size == 1) {
      throw IException(IException::ProgrammerError,
                       "Cache size must be more than 1 if startTime endTime differ", TAVI_FILEINFO);
    }
    m_fullCacheStartTime = startTime;
    m_fullCacheEndTime = endTime;
    m_fullCacheSize = size;
    // Sampling starts at the first time added by this call, which keeps m_cache in step with
    // m_cacheTime if times were already present.
    size_t first = m_cacheTime.size();
    LoadTimeCache();
    for (size_t i = first; i < m_cacheTime.size(); i++) {
      // m_source is still the earlier source during this loop, so each sample is a real
      // evaluation. Switching to Memcache before the loop ends would interpolate in a cache that
      // is still being filled.
      SetEphemerisTime(m_cacheTime[i]);
      m_cache.push_back(m_coordinate);
      if (m_hasVelocity) {
        m_cacheVelocity.push_back(m_velocity);
      }
    }
    m_source = Memcache;
  }


  void SpicePosition::LoadCache(double time) {
    LoadCache(time, time, 1);
  }


  void SpicePosition::ReloadCache(Table &table) {
    // LoadCache(Table) refuses a position that is already cached. Going back to the Spice source
    // passes that check, and clearing the cache keeps the table's knots from being appended to the
    // old ones.
    m_source = Spice;
    ClearCache();
    LoadCache(table);
  }


  void SpicePosition::SetEphemerisTimeMemcache() {
    // One sample has no neighbour to interpolate towards, so it answers for every time.
    if (m_cache.size() == 1) {
      m_coordinate = m_cache[0];
      if (m_hasVelocity) {
        m_velocity = m_cacheVelocity[0];
      }
      return;
    }
    const int start = CacheTimes::intervalStart(m_cacheTime, m_currentTime);
    const size_t i = static_cast<size_t>(start);
    const double f = CacheTimes::intervalFraction(m_cacheTime, start, m_currentTime);
    for (size_t axis = 0; axis < 3; axis++) {
      // Linear between the two knots around the time: with coordinates 10 and 20 and a fraction of
      // 0.3 the result is 10 + (20 - 10) * 0.3 = 13.
      m_coordinate[axis] = m_cache[i][axis] + (m_cache[i + 1][axis] - m_cache[i][axis]) * f;
    }
    if (m_hasVelocity) {
      for (size_t axis = 0; axis < 3; axis++) {
        m_velocity[axis] =
            m_cacheVelocity[i][axis] + (m_cacheVelocity[i + 1][axis] - m_cacheVelocity[i][axis]) * f;
      }
    }
  }


  // Turns the per-sample vectors into one series for a single axis, the form in which
  // buildHermiteInterpolators hands data to an interpolator.
  std::vector<double> SpicePosition::coordinateAxis(int axis) const {
    std::vector<double> values;
    values.reserve(m_cache.size());
    for (const std::vector<double> &coordinate : m_cache) {
      values.push_back(coordinate[static_cast<size_t>(axis)]);
    }
    return values;
  }


  std::vector<double> SpicePosition::velocityAxis(int axis) const {
    std::vector<double> values;
    values.reserve(m_cacheVelocity.size());
    for (const std::vector<double> &velocity : m_cacheVelocity) {
      values.push_back(velocity[static_cast<size_t>(axis)]);
    }
    return values;
  }


  /**
   * The interpolators are built once from the cached knots, in time measured
   * from the middle of the knots; they keep that origin even when a later
   * polynomial installation moves the polynomials' own.
   */
  void SpicePosition::buildHermiteInterpolators() {
    // A Hermite spline needs a slope at every knot, so the velocities must match the times one for
    // one. Samples loaded without velocities are rejected here, at the first evaluation.
    if (m_cacheVelocity.size() != m_cacheTime.size() || m_cacheTime.empty()) {
      throw IException(IException::IoError, "No velocities available.", TAVI_FILEINFO);
    }
    // The scale must be 1 because the cached velocities are per second. A spline over a time
    // divided by anything else would need slopes multiplied by the same factor. This replaces any
    // override set earlier.
    m_override = ScaleOnly;
    m_overrideTimeScale = 1.0;
    ComputeBaseTime();
    m_hermiteBaseTime = m_baseTime;

    std::vector<double> scaled;
    scaled.reserve(m_cacheTime.size());
    for (double t : m_cacheTime) {
      scaled.push_back(t - m_hermiteBaseTime);
    }
    std::unique_ptr<NumericalApproximation> *interpolators[3] = {&m_xhermite, &m_yhermite, &m_zhermite};
    for (int axis = 0; axis < 3; axis++) {
      auto interpolator = std::make_unique<NumericalApproximation>(NumericalApproximation::CubicHermite);
      interpolator->AddData(scaled, coordinateAxis(axis));
      interpolator->AddCubicHermiteDeriv(velocityAxis(axis));
      *interpolators[axis] = std::move(interpolator);
    }
  }


  void SpicePosition::releaseHermiteInterpolators() {
    m_xhermite.reset();
    m_yhermite.reset();
    m_zhermite.reset();
  }


  void SpicePosition::SetEphemerisTimeHermiteCache() {
    // Built on the first evaluation and then reused. Code that replaces the knots must call
    // releaseHermiteInterpolators, or evaluation would go on with the old ones.
    if (!m_xhermite) {
      buildHermiteInterpolators();
    }
    // Measured from the interpolators' own origin, not with scaledTime, because m_baseTime may
    // since have been moved for a polynomial.
    const double s = m_currentTime - m_hermiteBaseTime;
    NumericalApproximation *interpolators[3] = {m_xhermite.get(), m_yhermite.get(), m_zhermite.get()};
    for (size_t axis = 0; axis < 3; axis++) {
      m_coordinate[axis] = interpolators[axis]->Evaluate(s, NumericalApproximation::Extrapolate);
      m_velocity[axis] = interpolators[axis]->EvaluateCubicHermiteFirstDeriv(s);
    }
  }


  // Thins a linear cache to the knots a cubic Hermite spline needs to reproduce the dropped
  // samples within the tolerance, in kilometres. A cache that is already Hermite is left as it is,
  // whatever the tolerance.
  void SpicePosition::Memcache2HermiteCache(double tolerance) {
    if (m_source == HermiteCache) {
      return;
    }
    if (m_source != Memcache) {
      throw IException(IException::ProgrammerError, "Source type is not Memcache, cannot convert.",
                       TAVI_FILEINFO);
    }
    // Every gap would be split again and again: a gap without interior
    // samples passes only a tolerance its zero differences are below.
    if (!(tolerance > 0.0)) {
      throw IException(IException::ProgrammerError,
                       "The tolerance [" + toString(tolerance) +
                           "] of a Hermite cache must be greater than zero kilometres",
                       TAVI_FILEINFO);
    }
    // HermiteIndices calls scaledTime, so base and scale must be set first, and the scale must be
    // 1 for the velocities to serve as slopes per second.
    m_override = ScaleOnly;
    m_overrideTimeScale = 1.0;
    ComputeBaseTime();

    const int last = static_cast<int>(m_cacheTime.size()) - 1;
    // Starts from the first, middle and last samples: for 101 samples these are 0, 50 and 100.
    std::vector<int> kept = HermiteIndices(tolerance, {0, last / 2, last});
    // Copied out rather than erased in place: a long observation drops tens
    // of thousands of samples, and each erase would move all that follow.
    // Short caches start with repeated indices (0, 0, 1 for two samples).
    std::sort(kept.begin(), kept.end());
    // Duplicates must go before the copy below, since it moves each sample out; a repeated index
    // would pick up a vector already emptied.
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    std::vector<double> times;
    std::vector<std::vector<double>> coordinates, velocities;
    for (int i : kept) {
      const size_t k = static_cast<size_t>(i);
      times.push_back(m_cacheTime[k]);
      coordinates.push_back(std::move(m_cache[k]));
      velocities.push_back(std::move(m_cacheVelocity[k]));
    }
    m_cacheTime.swap(times);
    m_cache.swap(coordinates);
    m_cacheVelocity.swap(velocities);
    // Interpolators built from earlier knots would no longer match the cache and its table.
    releaseHermiteInterpolators();
    m_source = HermiteCache;
  }


  /**
   * The knots to keep: every gap between neighbouring knots whose interior
   * samples a cubic Hermite spline through the knots misses by more than
   * the tolerance is split at its middle index, until none is.
   */
  std::vector<int> SpicePosition::HermiteIndices(double tolerance, std::vector<int> indexList) {
    // The length is fixed before splitting starts. Indices appended below lie past it, so the loop
    // over pairs sees just the sorted knots the splines were built from.
    const size_t length = indexList.size();
    if (m_cacheVelocity.size() != m_cacheTime.size()) {
      throw IException(IException::IoError, "No velocities available.", TAVI_FILEINFO);
    }
    NumericalApproximation splines[3] = {NumericalApproximation(NumericalApproximation::CubicHermite),
                                         NumericalApproximation(NumericalApproximation::CubicHermite),
                                         NumericalApproximation(NumericalApproximation::CubicHermite)};
    for (int k : indexList) {
      const size_t sample = static_cast<size_t>(k);
      const double s = scaledTime(m_cacheTime[sample]);
      for (size_t axis = 0; axis < 3; axis++) {
        splines[axis].AddData(s, m_cache[sample][axis]);
        splines[axis].AddCubicHermiteDeriv(m_cacheVelocity[sample][axis]);
      }
    }

    // Looks at each gap between neighbours. With knots 0, 50 and 100, a miss at sample 60 adds (50
    // + 100) / 2 = 75, and the next pass checks 50 to 75 and 75 to 100 separately.
    for (size_t pair = length - 1; pair > 0; pair--) {
      const int a = indexList[pair - 1];
      const int b = indexList[pair];
      double differences[3] = {0.0, 0.0, 0.0};
      for (int k = a + 1; k < b; k++) {
        const size_t sample = static_cast<size_t>(k);
        const double s = scaledTime(m_cacheTime[sample]);
        bool exceeds = false;
        for (size_t axis = 0; axis < 3; axis++) {
          differences[axis] =
              std::fabs(splines[axis].Evaluate(s, NumericalApproximation::ThrowError) - m_cache[sample][axis]);
          exceeds = exceeds || differences[axis] > tolerance;
        }
        // One sample out of tolerance is enough to split the gap. Stopping here also keeps its
        // differences for the test after the loop, where a later, better sample would have
        // overwritten them.
        if (exceeds) {
          break;
        }
      }
      if (!(differences[0] < tolerance && differences[1] < tolerance && differences[2] < tolerance)) {
        indexList.push_back((a + b) / 2);
      }
    }

    // Growth means that some gap was split. The new indices are at the end, so they are sorted
    // into time order before the splines are built again from the longer list.
    if (indexList.size() > length) {
      std::sort(indexList.begin(), indexList.end());
      indexList = HermiteIndices(tolerance, indexList);
    }
    return indexList;
  }


  // Samples a fitted source at evenly spaced times over the original range and makes the result a
  // linear cache. The number of samples is the original cache size, not the number of knots now
  // held. The position is then evaluated again at the time it had before.
  void SpicePosition::ReloadCache() {
    NaifStatus::CheckErrors();
    const double savedTime = m_currentTime;
    if (m_source == Spice || m_source == Memcache) {
      throw IException(IException::ProgrammerError,
                       "The SpicePosition has not yet been fit to a function", TAVI_FILEINFO);
    }
    // The size stays at its initial zero when, for example, the table read had no
    // SpkTableOriginalSize keyword.
    if (m_fullCacheSize < 1) {
      throw IException(IException::ProgrammerError,
                       "The SpicePosition has no cache size to be sampled again at", TAVI_FILEINFO);
    }
    // A Hermite-based source is re-sampled through its interpolators, so
    // they must exist before the knots they come from are emptied.
    if ((m_source == HermiteCache || m_source == PolyFunctionOverHermiteConstant) && !m_xhermite) {
      buildHermiteInterpolators();
    }
    m_cacheTime.clear();
    m_cache.clear();
    // A degree-0 polynomial takes its velocity from the first cached one, so
    // the old velocities stay while the samples are taken; the new ones then
    // replace them, one for one with the samples.
    LoadTimeCache();
    if (m_fullCacheSize > 1) {
      m_currentTime = NeverEvaluated;
      std::vector<std::vector<double>> velocities;
      for (double t : m_cacheTime) {
        // m_source still names the fitted source here, so these samples come from the spline or
        // polynomial and not from the list being filled.
        SetEphemerisTime(t);
        m_cache.push_back(m_coordinate);
        velocities.push_back(m_velocity);
      }
      m_cacheVelocity = velocities;
    }
    else {
      m_currentTime = NeverEvaluated;
      SetEphemerisTime(m_cacheTime[0]);
      m_cache.push_back(m_coordinate);
    }
    m_source = Memcache;
    // Forces a fresh evaluation even if the saved time equals the last one sampled, so the
    // coordinate comes from the new linear cache. A saved time of NeverEvaluated leaves the
    // position unevaluated.
    m_currentTime = NeverEvaluated;
    SetEphemerisTime(savedTime);
    NaifStatus::CheckErrors();
  }


  // Converts the position itself, not a copy: after this call a spline or polynomial source has
  // become a linear cache.
  Table SpicePosition::LineCache(const QString &tableName) {
    if (m_source == HermiteCache || m_source == PolyFunction || m_source == PolyFunctionOverHermiteConstant) {
      ReloadCache();
    }
    if (m_source != Memcache) {
      throw IException(IException::ProgrammerError,
                       "Only cached positions can be returned as a line cache of positions and time",
                       TAVI_FILEINFO);
    }
    return Cache(tableName);
  }


  Table SpicePosition::Cache(const QString &tableName) {
    if (m_source == PolyFunctionOverHermiteConstant) {
      // Called for its side effect of turning the source into a linear cache, which
      // Memcache2HermiteCache requires; the table it returns is dropped. The position stays a
      // Hermite cache afterwards.
      LineCache(tableName);
      Memcache2HermiteCache(TableHermiteTolerance);
    }
    if (m_source == PolyFunction) {
      // A constant fitted to a single sample is written as that one sample instead of as
      // coefficients.
      if (m_degree == 0 && m_fullCacheSize == 1) {
        return LineCache(tableName);
      }
      return polynomialTable(tableName);
    }
    // A table of a position never cached would be labelled a polynomial and hold no records.
    if (m_source == Spice) {
      throw IException(IException::ProgrammerError,
                       "Only cached or fitted positions can be written to a table", TAVI_FILEINFO);
    }
    return sampleTable(tableName);
  }


  Table SpicePosition::sampleTable(const QString &tableName) {
    // The column order is shared with loadSampleTable, which takes the coordinates from the front,
    // any velocity after them and the time from the last field.
    QStringList fields = {"J2000X", "J2000Y", "J2000Z"};
    if (m_hasVelocity) {
      fields << "J2000XV" << "J2000YV" << "J2000ZV";
    }
    fields << "ET";
    TableRecord record = CacheTable::doubleRecord(fields);
    Table table(tableName, record);
    for (size_t i = 0; i < m_cacheTime.size(); i++) {
      int field = 0;
      for (double value : m_cache[i]) {
        record[field++] = value;
      }
      if (m_hasVelocity) {
        for (double value : m_cacheVelocity[i]) {
          record[field++] = value;
        }
      }
      record[field] = m_cacheTime[i];
      table += record;
    }
    CacheLabel(table);
    return table;
  }


  // Writes one record for each power, lowest first, then one more for base time, time scale and
  // degree. Degree 2 gives three coefficient records and a fourth closing one, and
  // loadPolynomialTable relies on that last place.
  Table SpicePosition::polynomialTable(const QString &tableName) {
    TableRecord record = CacheTable::doubleRecord({"J2000SVX", "J2000SVY", "J2000SVZ"});
    Table table(tableName, record);
    for (size_t i = 0; i <= static_cast<size_t>(m_degree); i++) {
      for (int axis = 0; axis < 3; axis++) {
        record[axis] = m_coefficients[axis][i];
      }
      table += record;
    }
    CacheLabel(table);
    record[0] = m_baseTime;
    record[1] = m_timeScale;
    record[2] = static_cast<double>(m_degree);
    table += record;
    return table;
  }


  // Zero stands for a value not set and gets no keyword. On reading, a missing keyword leaves the
  // member as it was, so a new position gets its initial zero back.
  void SpicePosition::CacheLabel(Table &table) {
    CacheTable::appendKeyword(table, "CacheType", {cacheTypeName(m_source)});
    if (m_fullCacheStartTime != 0.0) {
      CacheTable::appendKeyword(table, "SpkTableStartTime", {toString(m_fullCacheStartTime, 14)});
    }
    if (m_fullCacheEndTime != 0.0) {
      CacheTable::appendKeyword(table, "SpkTableEndTime", {toString(m_fullCacheEndTime, 14)});
    }
    if (m_fullCacheSize != 0.0) {
      CacheTable::appendKeyword(table, "SpkTableOriginalSize", {toString(m_fullCacheSize, 14)});
    }
  }


  void SpicePosition::LoadCache(Table &table) {
    if (m_source == Memcache || m_source == HermiteCache) {
      throw IException(IException::ProgrammerError, "A SpicePosition cache has already been created",
                       TAVI_FILEINFO);
    }
    // The range and size are taken from the label before the records, because reading a polynomial
    // calls SetPolynomialDegree, which works from m_fullCacheSize.
    PvlObject &label = table.Label();
    if (label.hasKeyword("SpkTableStartTime")) {
      m_fullCacheStartTime = toDouble(label.findKeyword("SpkTableStartTime")[0]);
    }
    if (label.hasKeyword("SpkTableEndTime")) {
      m_fullCacheEndTime = toDouble(label.findKeyword("SpkTableEndTime")[0]);
    }
    if (label.hasKeyword("SpkTableOriginalSize")) {
      m_fullCacheSize = toDouble(label.findKeyword("SpkTableOriginalSize")[0]);
    }
    // Knots read here replace whatever interpolators an earlier source built.
    releaseHermiteInterpolators();

    // A table without the keyword is read as linear samples.
    if (!label.hasKeyword("CacheType")) {
      m_source = Memcache;
      loadSampleTable(table);
      return;
    }
    const QString type = label.findKeyword("CacheType")[0];
    if (type == "Linear") {
      m_source = Memcache;
    }
    else if (type == "HermiteSpline") {
      m_source = HermiteCache;
      // Matches the scale of 1 that buildHermiteInterpolators uses, so the table's velocities can
      // serve as slopes per second.
      m_override = ScaleOnly;
      m_overrideTimeScale = 1.0;
    }
    else if (type == "PolyFunction") {
      loadPolynomialTable(table);
      return;
    }
    else {
      throw IException(IException::IoError,
                       "Invalid value for CacheType keyword in the table " + table.Name(), TAVI_FILEINFO);
    }
    loadSampleTable(table);
  }


  void SpicePosition::loadSampleTable(Table &table) {
    // At least one record is required, since the evaluators index the first sample without looking
    // whether there is one.
    CacheTable::requireRecords(table, 1);
    for (int r = 0; r < table.Records(); r++) {
      TableRecord &record = table[r];
      if (record.Fields() == SampleFieldsWithVelocity) {
        m_hasVelocity = true;
      }
      else if (record.Fields() == SampleFieldsWithoutVelocity) {
        m_hasVelocity = false;
      }
      else {
        throw IException(IException::ProgrammerError,
                         "Expecting four or seven fields in the SpicePosition table", TAVI_FILEINFO);
      }
      m_cache.push_back({double(record[0]), double(record[1]), double(record[2])});
      if (m_hasVelocity) {
        m_cacheVelocity.push_back({double(record[3]), double(record[4]), double(record[5])});
      }
      m_cacheTime.push_back(double(record[record.Fields() - 1]));
    }
  }


  void SpicePosition::loadPolynomialTable(Table &table) {
    // The smallest polynomial table is degree 0: one coefficient record and the closing record.
    CacheTable::requireRecords(table, 2);
    // Every record is read as three numbers: the coefficients, or the base time, scale and degree.
    CacheTable::requireFields(table, 3);
    m_source = PolyFunction;
    std::vector<double> coefficients[3];
    for (int r = 0; r < table.Records() - 1; r++) {
      TableRecord &record = table[r];
      for (int axis = 0; axis < 3; axis++) {
        coefficients[axis].push_back(double(record[axis]));
      }
    }
    TableRecord &last = table[table.Records() - 1];
    const double baseTime = last[0];
    const double timeScale = last[1];
    const double degree = last[2];
    // The degree comes first because SetPolynomial checks the coefficient counts against it. The
    // override must also be in place by then, as SetPolynomial calls ComputeBaseTime, and the
    // coefficients hold only for the base time and scale they were fitted with.
    SetPolynomialDegree(static_cast<int>(degree));
    SetOverrideBaseTime(baseTime, timeScale);
    SetPolynomial(coefficients[0], coefficients[1], coefficients[2], PolyFunction);
    // A constant has no slope of its own, so at degree 0 a velocity exists only if a cached one
    // can supply it.
    m_hasVelocity = m_degree > 0 || !m_cacheVelocity.empty();
  }


  /**
   * The extremum of each axis's quadratic part inside the cached range; the
   * Hermite knots put there keep the spline close to the polynomial.
   */
  std::vector<double> SpicePosition::extremumTimes() const {
    std::vector<double> times;
    for (const std::vector<double> &coefficients : m_coefficients) {
      if (coefficients.size() < 3 || coefficients[2] == 0.0) {
        continue;
      }
      // The slope a1 + 2 * a2 * s is zero at s = -a1 / (2 * a2), converted here from scaled time
      // to seconds. With base 1000, scale 50, a1 = 2 and a2 = -2, s is 0.5 and the time 1025. An
      // extremum outside the range is moved to the nearer end.
      double t = m_baseTime + m_timeScale * coefficients[1] / (-2.0 * coefficients[2]);
      times.push_back(std::min(std::max(t, m_fullCacheStartTime), m_fullCacheEndTime));
    }
    return times;
  }


  // Replaces a polynomial by a Hermite cache with few knots and returns its table. A cache of one
  // sample, or one that is already Hermite, is written by Cache without conversion.
  Table SpicePosition::LoadHermiteCache(const QString &tableName) {
    if (static_cast<int>(m_fullCacheSize) == 1 || m_source == HermiteCache) {
      return Cache(tableName);
    }
    if (m_source != PolyFunction) {
      throw IException(IException::ProgrammerError,
                       "A SpicePosition polynomial function has not been created yet", TAVI_FILEINFO);
    }
    // Drops the samples the polynomial was fitted to; m_coefficients are kept and supply the new
    // knots.
    ClearCache();
    m_hasVelocity = true;

    std::vector<double> times = extremumTimes();
    times.push_back(m_fullCacheStartTime);
    times.push_back(m_fullCacheEndTime);
    std::sort(times.begin(), times.end());
    // An extremum clamped to an end, or shared by two axes, gives equal times, and a repeated knot
    // would leave the spline an interval of zero length.
    times.erase(std::unique(times.begin(), times.end()), times.end());
    // Only the two ends are left, so the middle of the range is added as a third knot.
    if (times.size() == 2) {
      times = {m_fullCacheStartTime, (m_fullCacheStartTime + m_fullCacheEndTime) * 0.5, m_fullCacheEndTime};
    }

    for (double t : times) {
      const double s = scaledTime(t);
      std::vector<double> coordinate(3), velocity(3);
      for (size_t axis = 0; axis < 3; axis++) {
        coordinate[axis] = TimePolynomial::value(m_coefficients[axis], s);
        // The derivative is per unit of scaled time; dividing by the scale makes it per second, as
        // the Hermite interpolators expect.
        velocity[axis] = TimePolynomial::derivative(m_coefficients[axis], s) / m_timeScale;
      }
      m_cacheTime.push_back(t);
      m_cache.push_back(coordinate);
      m_cacheVelocity.push_back(velocity);
    }
    m_source = HermiteCache;
    // Must follow the loop above: building the interpolators here calls ComputeBaseTime, which
    // replaces the base time and scale the coefficients refer to.
    reevaluate();
    return Cache(tableName);
  }


  void SpicePosition::ClearCache() {
    m_cache.clear();
    m_cacheVelocity.clear();
    m_cacheTime.clear();
    releaseHermiteInterpolators();
  }


  // ---- Polynomials ----------------------------------------------------

  double SpicePosition::scaledTime(double et) const {
    // With a base time of 1000 and a scale of 100, the time 1050 becomes 0.5. Values near one keep
    // high powers from growing out of proportion.
    return (et - m_baseTime) / m_timeScale;
  }


  // A full override ignores the cached times, while ScaleOnly takes the base time from them and
  // replaces just the scale.
  void SpicePosition::ComputeBaseTime() {
    if (m_override == BaseAndScale) {
      m_baseTime = m_overrideBaseTime;
      m_timeScale = m_overrideTimeScale;
    }
    else {
      CacheTimes::middleAndHalfSpan(m_cacheTime, m_baseTime, m_timeScale);
      if (m_override == ScaleOnly) {
        m_timeScale = m_overrideTimeScale;
      }
    }
    // A single knot spans no time, and scaledTime would divide by zero.
    if (m_timeScale == 0.0) {
      m_timeScale = 1.0;
    }
  }


  // Takes effect at the next ComputeBaseTime, not at once. It lasts until another override
  // replaces it, as building the Hermite interpolators does.
  void SpicePosition::SetOverrideBaseTime(double baseTime, double timeScale) {
    m_overrideBaseTime = baseTime;
    m_overrideTimeScale = timeScale;
    m_override = BaseAndScale;
  }


  void SpicePosition::SetPolynomial(const std::vector<double> &XC, const std::vector<double> &YC,
                                    const std::vector<double> &ZC, Source type) {
    // Checked before anything is assigned, so a set rejected with an exception leaves base time,
    // coefficients and source unchanged.
    TimePolynomial::checkCoefficients(m_degree, XC);
    TimePolynomial::checkCoefficients(m_degree, YC);
    TimePolynomial::checkCoefficients(m_degree, ZC);
    // The coefficients must have been computed for the base time and scale this call produces,
    // since both may change here.
    ComputeBaseTime();
    m_coefficients[0] = XC;
    m_coefficients[1] = YC;
    m_coefficients[2] = ZC;
    m_degreeApplied = true;
    m_source = type;
    reevaluate();
  }


  /**
   * Each axis fitted to the current source at the cache times: one sample
   * gives a constant, two a line, more a least-squares polynomial.
   */
  std::vector<std::vector<double>> SpicePosition::fittedCoefficients() {
    std::vector<double> times = m_cacheTime;
    std::vector<double> x;
    std::vector<double> values[3];
    for (double t : times) {
      x.push_back(scaledTime(t));
      // Evaluates the source as it was before the fit, because SetPolynomial switches m_source
      // later. The loop leaves the position at the last cached time.
      SetEphemerisTime(t);
      for (size_t axis = 0; axis < 3; axis++) {
        values[axis].push_back(m_coordinate[axis]);
      }
    }
    std::vector<std::vector<double>> coefficients;
    for (const std::vector<double> &axisValues : values) {
      coefficients.push_back(TimePolynomial::fit(m_degree, x, axisValues));
    }
    return coefficients;
  }


  void SpicePosition::SetPolynomial(Source type) {
    if (m_source == PolyFunction) {
      return;
    }
    // The degree is settled from the number of samples before fitting, so that the fit and the
    // check in SetPolynomial work with the same one.
    m_degree = TimePolynomial::degreeFor(static_cast<double>(m_cache.size()), m_degree);
    if (type == PolyFunctionOverHermiteConstant) {
      // Zero coefficients add nothing to the coordinate, so it starts out equal to the spline, and
      // later coefficients describe a correction to it.
      std::vector<double> zeros(static_cast<size_t>(m_degree) + 1, 0.0);
      SetPolynomial(zeros, zeros, zeros, PolyFunctionOverHermiteConstant);
      return;
    }
    ComputeBaseTime();
    std::vector<std::vector<double>> coefficients = fittedCoefficients();
    SetPolynomial(coefficients[0], coefficients[1], coefficients[2], PolyFunction);
  }


  // Coefficients come lowest power first and belong to the current base time and scale. For a
  // polynomial over a spline they hold the correction, not the whole position.
  void SpicePosition::GetPolynomial(std::vector<double> &XC, std::vector<double> &YC,
                                    std::vector<double> &ZC) const {
    XC = m_coefficients[0];
    YC = m_coefficients[1];
    ZC = m_coefficients[2];
  }


  void SpicePosition::installPolynomials(int degree, std::vector<double> XC, std::vector<double> YC,
                                         std::vector<double> ZC) {
    for (std::vector<double> *coefficients : {&XC, &YC, &ZC}) {
      // Raising the degree pads with zeros and keeps the curve: {5, 2} becomes {5, 2, 0}. Lowering
      // it cuts off the highest terms without a new fit.
      coefficients->resize(static_cast<size_t>(degree) + 1, 0.0);
    }
    m_degree = degree;
    SetPolynomial(XC, YC, ZC, PolyFunction);
  }


  void SpicePosition::SetPolynomialDegree(int degree) {
    // Uses the cache size, so the size has to be known before the degree is set.
    const int newDegree = TimePolynomial::degreeFor(m_fullCacheSize, degree);
    // Before any coefficients exist the degree is just remembered for the next fit; afterwards the
    // coefficient lists must change length with it.
    if (!m_degreeApplied) {
      m_degree = newDegree;
    }
    else if (newDegree != m_degree) {
      installPolynomials(newDegree, m_coefficients[0], m_coefficients[1], m_coefficients[2]);
    }
  }


  void SpicePosition::SetEphemerisTimePolyFunction() {
    const double s = scaledTime(m_currentTime);
    for (size_t axis = 0; axis < 3; axis++) {
      m_coordinate[axis] = TimePolynomial::value(m_coefficients[axis], s);
    }
    if (!m_hasVelocity) {
      return;
    }
    // A constant polynomial would give zero velocity, so the first cached velocity is used
    // instead.
    if (m_degree == 0) {
      if (!m_cacheVelocity.empty()) {
        m_velocity = m_cacheVelocity[0];
      }
      return;
    }
    for (int axis = 0; axis < 3; axis++) {
      m_velocity[static_cast<size_t>(axis)] = ComputeVelocityInTime(static_cast<PartialType>(axis));
    }
  }


  // Differentiates by time, not by scaled time, which puts one more power of the scale under each
  // term than dt has above it. With coefficients 5, 4 and 3, scale 10 and dt 20, this gives 4 / 10
  // + 2 * 3 * 20 / 100 = 1.6.
  double SpicePosition::ComputeVelocityInTime(PartialType var) const {
    const std::vector<double> &coefficients = m_coefficients[var];
    const double dt = m_currentTime - m_baseTime;
    double velocity = 0.0;
    for (int i = 1; i <= m_degree; i++) {
      velocity += i * coefficients[static_cast<size_t>(i)] * std::pow(dt, i - 1) / std::pow(m_timeScale, i);
    }
    return velocity;
  }


  void SpicePosition::SetEphemerisTimePolyFunctionOverHermiteConstant() {
    SetEphemerisTimeHermiteCache();
    // Copies are needed because the polynomial evaluator writes its own result into the same
    // members.
    const std::vector<double> hermiteCoordinate = m_coordinate;
    const std::vector<double> hermiteVelocity = m_velocity;
    SetEphemerisTimePolyFunction();
    for (size_t axis = 0; axis < 3; axis++) {
      m_coordinate[axis] += hermiteCoordinate[axis];
      m_velocity[axis] += hermiteVelocity[axis];
    }
  }


  std::vector<double> SpicePosition::HermiteCoordinate() {
    if (m_source != PolyFunctionOverHermiteConstant) {
      throw IException(IException::ProgrammerError,
                       "Hermite coordinates only available for PolyFunctionOverHermiteConstant",
                       TAVI_FILEINFO);
    }
    // The spline evaluator writes into m_coordinate, so the combined coordinate is kept aside and
    // put back once the spline part has been copied.
    const std::vector<double> kept = m_coordinate;
    SetEphemerisTimeHermiteCache();
    std::vector<double> hermite = m_coordinate;
    m_coordinate = kept;
    return hermite;
  }


  // The position is a sum of coefficient times scaled time to its index, so the derivative by one
  // coefficient is that power: at scaled time 0.5, index 2 gives 0.25. A spline underneath does
  // not depend on the coefficients and adds nothing.
  double SpicePosition::DPolynomial(int coefficientIndex) const {
    if (coefficientIndex == 0) {
      return 1.0;
    }
    if (coefficientIndex > 0 && coefficientIndex <= m_degree) {
      return std::pow(scaledTime(m_currentTime), coefficientIndex);
    }
    throw IException(IException::ProgrammerError,
                     "Unable to evaluate the derivative of the SPICE position fit polynomial for the "
                     "given coefficient index [" + toString(coefficientIndex) +
                         "]. Index is negative or exceeds degree of polynomial [" + toString(m_degree) + "]",
                     TAVI_FILEINFO);
  }


  std::vector<double> SpicePosition::CoordinatePartial(PartialType partialVar, int coefficientIndex) const {
    std::vector<double> partial(3, 0.0);
    // The enum value doubles as the axis index. A coefficient affects its own axis alone, so the
    // other two stay zero.
    partial[partialVar] = DPolynomial(coefficientIndex);
    return partial;
  }


  std::vector<double> SpicePosition::VelocityPartial(PartialType partialVar, int coefficientIndex) const {
    double s = scaledTime(m_currentTime);
    // Treats rounding noise around the base time as exactly zero.
    if (std::fabs(s) <= 1e-15) {
      s = 0.0;
    }
    std::vector<double> partial(3, 0.0);
    // The constant term does not move the body, so index 0 gives zeros. For index 2 at scaled time
    // 0.5 and scale 100 the result is 2 * 0.5 / 100 = 0.01.
    if (coefficientIndex > 0) {
      partial[partialVar] = coefficientIndex * std::pow(s, coefficientIndex - 1) / m_timeScale;
    }
    return partial;
  }


  // Continues in a straight line from the last evaluated state without changing it: at 7.5
  // kilometres per second, two seconds add 15 kilometres. Without a velocity the current
  // coordinate is returned unchanged.
  std::vector<double> SpicePosition::Extrapolate(double timeEt) const {
    if (!m_hasVelocity) {
      return m_coordinate;
    }
    const double elapsed = timeEt - m_currentTime;
    std::vector<double> position(3);
    for (size_t axis = 0; axis < 3; axis++) {
      position[axis] = m_coordinate[axis] + elapsed * m_velocity[axis];
    }
    return position;
  }
}
