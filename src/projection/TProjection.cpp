/*
 * Turns the Mapping group of a label into the ellipsoid, the latitude and longitude conventions
 * and the optional ground range of a triaxial projection, and keeps one current point in those
 * conventions. Radii come from the label or, by target name, from a constants kernel through a
 * cache shared by the whole process. Construction must succeed before anything else is usable,
 * since the conversions and the ellipsoid formulas divide by the checked radii. SetUniversalGround
 * converts planetocentric, positive-east input and passes it to SetGround; the Universal getters
 * undo that. The Compute helpers at the end supply the ellipsoid terms for map equations and work
 * in radians.
 */
#include "TProjection.h"

#include <QFile>
#include <QMap>
#include <QObject>

#include <cfloat>
#include <cmath>
#include <mutex>

#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "ProjectionRangeSearch.h"
#include "PvlObject.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace {
    // The kernel gives radii in kilometers while the Mapping group holds meters: 3396.19 from the
    // kernel is written as 3396190.
    const double MetersPerKilometer = 1000.0;

    /**
     * The radii found so far, by target name as written. Entries are never
     * refreshed: a newer constants kernel installed while a process runs is
     * seen by the next process.
     */
    struct RadiiCache {
      // Guards groups. TargetRadii holds it during the kernel lookup as well, not just while it
      // touches the map.
      std::mutex mutex;
      QMap<QString, PvlGroup> groups;
    };

    // The cache is built on first use, which the language makes safe when several threads arrive
    // together, and it does not depend on the order in which other static objects are set up.
    RadiiCache &radiiCache() {
      static RadiiCache cache;
      return cache;
    }

    SpiceInt naifBodyCode(const QString &target) {
      // The bytes are kept in a variable because constData() points into them; they must outlive
      // the call below.
      const QByteArray name = target.toLatin1();
      SpiceInt code = 0;
      SpiceBoolean found = SPICEFALSE;
      bodn2c_c(name.constData(), &code, &found);
      // The flag is tested and not the code, because 0 is itself a valid NAIF code.
      if (!found) {
        throw IException(IException::IoError,
                         "Could not convert target name [" + target + "] to NAIF code",
                         TAVI_FILEINFO);
      }
      return code;
    }

    //! The body's three radii in kilometers from the newest constants kernel.
    void readKernelRadii(const QString &target, SpiceInt code, SpiceDouble radii[3]) {
      // The pattern is resolved once and the same path is used to load and to unload. Resolving it
      // twice could pick a different file if a newer kernel appeared in between.
      const QByteArray kernel =
          QFile::encodeName(FileName("$Base/kernels/pck/pck?????.tpc").highestVersion().expanded());
      furnsh_c(kernel.constData());
      // A failure to load is reported here as itself. Left until after the lookup, it would be
      // blamed on a target without known radii.
      NaifStatus::CheckErrors();

      SpiceInt count = 0;
      bodvar_c(code, "RADII", &count, radii);
      // The kernel is unloaded before the error check so that the kernel
      // pool is left as it was, whatever the lookup found.
      unload_c(kernel.constData());

      // Only a failed lookup gets the message about the target; the toolkit's own error is kept as
      // the cause.
      try {
        NaifStatus::CheckErrors();
      }
      catch (IException &e) {
        throw IException(e, IException::UnclassifiedError,
                         QObject::tr("The target name [%1] does not correspond to a target body "
                                     "with known radii").arg(target),
                         TAVI_FILEINFO);
      }
    }

    const double DegreesPerRadian = 180.0 / M_PI;
    const double RadiansPerDegree = M_PI / 180.0;

    [[noreturn]] void fail(const QString &message) {
      throw IException(IException::UnclassifiedError, message, TAVI_FILEINFO);
    }

    void refuseInvalidRadius(const QString &keyword, double radius) {
      // Written as what must hold, so that a radius that is no number fails too.
      if (!(radius > 0.0)) {
        fail("Projection failed. Invalid value for keyword [" + keyword +
             "]. It must be greater than zero");
      }
      // An infinite radius makes every point of the projection NaN.
      if (!std::isfinite(radius)) {
        fail("Projection failed. Invalid value for keyword [" + keyword +
             "]. It must be a finite number");
      }
    }

    //! Equal within the relative tolerance of the longitude domains.
    bool nearly(double value, double target) {
      // The tolerance is relative to the smaller of the two magnitudes. Against 90 it is at most
      // about 9e-11, against 360 about 3.6e-10, and against 0 it vanishes, so that only an exact
      // match counts.
      return std::fabs(value - target) <= 1e-12 * std::min(std::fabs(value), std::fabs(target));
    }
  }


  // Looks a target's radii up once per process and answers later calls from the cache. A lookup
  // that throws stores nothing, so the next call for that name tries again.
  PvlGroup TProjection::TargetRadii(QString target) {
    RadiiCache &cache = radiiCache();
    // Held to the end of the method, so two threads asking for the same new target cause one
    // lookup, and loading and unloading of the kernel by one caller never overlaps with another's.
    // The toolkit keeps global state and is not made for concurrent calls.
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.groups.contains(target)) {
      return cache.groups.value(target);
    }

    const SpiceInt code = naifBodyCode(target);
    SpiceDouble radii[3] = {0.0, 0.0, 0.0};
    readKernelRadii(target, code, radii);

    PvlGroup mapping("Mapping");
    mapping += PvlKeyword("TargetName", target);
    // Only the first and the third radius are used. The second, the other equatorial axis, plays
    // no part, because the projection works with one equatorial and one polar radius.
    mapping += PvlKeyword("EquatorialRadius", toString(radii[0] * MetersPerKilometer, 14),
                          "meters");
    mapping += PvlKeyword("PolarRadius", toString(radii[2] * MetersPerKilometer, 14), "meters");

    cache.groups.insert(target, mapping);
    return mapping;
  }

  // Completes mapGroup in place and also returns a copy of it, so a caller sees the added keywords
  // either way.
  PvlGroup TProjection::TargetRadii(Pvl &cubeLab, PvlGroup &mapGroup) {
    const bool hasEquatorial = mapGroup.hasKeyword("EquatorialRadius");
    const bool hasPolar = mapGroup.hasKeyword("PolarRadius");
    // With both radii present the cube label is not consulted at all, so it needs no Instrument
    // group in this case.
    if (hasEquatorial && hasPolar) {
      return mapGroup;
    }

    // A lone radius is dropped: both come from the same lookup.
    if (hasEquatorial) {
      // Removed before the new ones are added, because adding a keyword does not replace one of
      // the same name; the group would hold two.
      mapGroup.deleteKeyword("EquatorialRadius");
    }
    if (hasPolar) {
      mapGroup.deleteKeyword("PolarRadius");
    }

    const PvlGroup &instrument = cubeLab.findGroup("Instrument", Pvl::Traverse);
    const QString targetName = instrument["TargetName"][0];
    const PvlGroup radii = TargetRadii(targetName);

    // Only the radii are carried over. The TargetName in the looked-up group is not added to the
    // caller's group.
    mapGroup += PvlKeyword("EquatorialRadius", radii["EquatorialRadius"][0], "meters");
    mapGroup += PvlKeyword("PolarRadius", radii["PolarRadius"][0], "meters");
    return mapGroup;
  }

  TProjection::TProjection(Pvl &label)
      : Projection(label), m_latitude(Null), m_longitude(Null), m_latitudeType(Planetocentric),
        m_longitudeDirection(PositiveEast), m_longitudeDomain(360), m_equatorialRadius(0.0),
        m_polarRadius(0.0), m_eccentricity(0.0), m_minimumLatitude(0.0), m_maximumLatitude(0.0),
        m_minimumLongitude(0.0), m_maximumLongitude(0.0) {
    // Every reading error is wrapped in one message about the Mapping group, with the original as
    // its cause. Exceptions from the base class constructor arise before this block and are not
    // wrapped.
    try {
      readMappingGroup();
    }
    catch (IException &e) {
      throw IException(e, IException::UnclassifiedError,
                       "Projection failed.  Invalid label group [Mapping]", TAVI_FILEINFO);
    }
    setProjectionType(Triaxial);
  }

  TProjection::~TProjection() = default;

  // The radii come first because the last two steps depend on them: the comparison and the
  // eccentricity need both values already known to be positive and finite.
  void TProjection::readMappingGroup() {
    readRadii();
    readConventions();
    readGroundRange();
    // Equal radii pass and describe a sphere. A larger polar radius has to be stopped here, since
    // it would put a negative number under the square root below.
    if (m_equatorialRadius < m_polarRadius) {
      fail("Projection failed. Invalid keyword value(s). [EquatorialRadius] = " +
           toString(m_equatorialRadius, 14) + " must be greater than or equal to [PolarRadius] = " +
           toString(m_polarRadius, 14));
    }
    // Radii of 5 and 4 give sqrt(1 - 16/25) = 0.6; equal radii give 0.
    m_eccentricity = std::sqrt(1.0 - (m_polarRadius * m_polarRadius) /
                                         (m_equatorialRadius * m_equatorialRadius));
  }

  // A complete pair in the label wins over the target name. A lone radius counts for nothing: with
  // a TargetName both values come from the lookup, without one the projection fails.
  void TProjection::readRadii() {
    if (m_mappingGrp.hasKeyword("EquatorialRadius") && m_mappingGrp.hasKeyword("PolarRadius")) {
      m_equatorialRadius = toDouble(m_mappingGrp["EquatorialRadius"][0]);
      m_polarRadius = toDouble(m_mappingGrp["PolarRadius"][0]);
    }
    else if (m_mappingGrp.hasKeyword("TargetName")) {
      // The radii found by name serve the projection only; the mapping group
      // keeps what the label said.
      const PvlGroup radii = TargetRadii(m_mappingGrp["TargetName"][0]);
      m_equatorialRadius = toDouble(radii["EquatorialRadius"][0]);
      m_polarRadius = toDouble(radii["PolarRadius"][0]);
    }
    else {
      fail("Projection failed. No target radii are available through keywords "
           "[EquatorialRadius and PolarRadius] or [TargetName].");
    }
    // Checked after the branches, so that radii from the kernel meet the same demands as those
    // from the label.
    refuseInvalidRadius("EquatorialRadius", m_equatorialRadius);
    refuseInvalidRadius("PolarRadius", m_polarRadius);
  }

  // All three conventions are required. The comparisons are exact and case-sensitive, and the
  // constructor's initial values never stand in for a missing or misspelled keyword.
  void TProjection::readConventions() {
    const QString latitudeType = m_mappingGrp["LatitudeType"][0];
    if (latitudeType == "Planetographic") {
      m_latitudeType = Planetographic;
    }
    else if (latitudeType == "Planetocentric") {
      m_latitudeType = Planetocentric;
    }
    else {
      fail("Projection failed. Invalid value for keyword [LatitudeType] must be "
           "[Planetographic or Planetocentric]");
    }

    const QString direction = m_mappingGrp["LongitudeDirection"][0];
    if (direction == "PositiveWest") {
      m_longitudeDirection = PositiveWest;
    }
    else if (direction == "PositiveEast") {
      m_longitudeDirection = PositiveEast;
    }
    else {
      fail("Projection failed. Invalid value for keyword [LongitudeDirection] must be "
           "[PositiveWest or PositiveEast]");
    }

    const QString domain = m_mappingGrp["LongitudeDomain"][0];
    // Compared as text, so "360.0" is refused.
    if (domain == "360") {
      m_longitudeDomain = 360;
    }
    else if (domain == "180") {
      m_longitudeDomain = 180;
    }
    else {
      fail("Projection failed. Invalid value for keyword [LongitudeDomain] must be [180 or 360]");
    }
  }

  // The ground range is optional but indivisible. One missing keyword leaves the flag false and
  // the limits at the constructor's zeros, without an error; once all four are present, any bad
  // value throws.
  void TProjection::readGroundRange() {
    m_groundRangeGood = false;
    for (const char *name : {"MinimumLatitude", "MaximumLatitude", "MinimumLongitude",
                             "MaximumLongitude"}) {
      if (!m_mappingGrp.hasKeyword(name)) {
        return;
      }
    }
    m_minimumLatitude = toDouble(m_mappingGrp["MinimumLatitude"][0]);
    m_maximumLatitude = toDouble(m_mappingGrp["MaximumLatitude"][0]);
    m_minimumLongitude = toDouble(m_mappingGrp["MinimumLongitude"][0]);
    m_maximumLongitude = toDouble(m_mappingGrp["MaximumLongitude"][0]);

    for (const auto &limit : {std::make_pair("MinimumLatitude", m_minimumLatitude),
                              std::make_pair("MaximumLatitude", m_maximumLatitude)}) {
      // Written as what must hold, so that a limit that is no number fails too.
      if (!(limit.second >= -90.0 && limit.second <= 90.0)) {
        fail(QString("Projection failed. [") + limit.first + "] of [" + toString(limit.second, 14) +
             "] is outside the range of [-90:90]");
      }
    }
    // Equal latitudes are refused as well, since the range must have some height.
    if (!(m_minimumLatitude < m_maximumLatitude)) {
      fail("Projection failed. [MinimumLatitude,MaximumLatitude] of [" +
           toString(m_minimumLatitude, 14) + "," + toString(m_maximumLatitude, 14) +
           "] are not properly ordered");
    }
    // Longitudes are held to their order only and not to the domain, so a range of 350 to 370 that
    // crosses the prime meridian is accepted.
    if (!(m_maximumLongitude > m_minimumLongitude)) {
      fail("Projection failed. [MinimumLongitude,MaximumLongitude] of [" +
           toString(m_minimumLongitude, 14) + "," + toString(m_maximumLongitude, 14) +
           "] are not properly ordered");
    }
    // Set only after every check, so a true flag vouches for all four limits.
    m_groundRangeGood = true;
  }

  bool TProjection::operator==(const Projection &proj) {
    if (!Projection::operator==(proj)) {
      return false;
    }
    // A ring-plane projection of the same name is not the same projection.
    const TProjection *other = dynamic_cast<const TProjection *>(&proj);
    // The longitude domain and the ground range are not compared, so two projections that differ
    // only in these are equal. The radii must match exactly, without a tolerance.
    return other && m_equatorialRadius == other->m_equatorialRadius &&
           m_polarRadius == other->m_polarRadius && m_latitudeType == other->m_latitudeType &&
           m_longitudeDirection == other->m_longitudeDirection;
  }

  // Uses the current latitude, which is Null until a first point has been set; the overload it
  // calls refuses that value.
  double TProjection::LocalRadius() const {
    return LocalRadius(m_latitude);
  }

  double TProjection::LocalRadius(double lat) const {
    refuseNull(lat, "Unable to calculate local radius. The given latitude value [");
    const double a = m_equatorialRadius;
    const double b = m_polarRadius;
    // No absolute value is needed, because construction guarantees that a is not less than b. For
    // a sphere the formula below would only give a again.
    if (a - b < DBL_EPSILON) {
      return a;
    }
    const double phi = lat * RadiansPerDegree;
    const double bCos = b * std::cos(phi);
    const double aSin = a * std::sin(phi);
    // At latitude 0 the root is b and the result a; at 90 the root is a and the result b.
    return a * b / std::sqrt(bCos * bCos + aSin * aSin);
  }

  bool TProjection::IsEquatorialCylindrical() {
    return false;
  }

  // The plain default: x is the longitude and y the latitude, in degrees. A Null argument returns
  // before anything is stored, so the earlier latitude and longitude remain.
  bool TProjection::SetGround(double lat, double lon) {
    if (nullPoint(lat, lon)) {
      return false;
    }
    m_latitude = lat;
    m_longitude = lon;
    m_good = true;
    SetComputedXY(lon, lat);
    return true;
  }

  bool TProjection::SetCoordinate(double x, double y) {
    if (nullPoint(x, y)) {
      return false;
    }
    m_good = true;
    SetXY(x, y);
    m_latitude = x;
    m_longitude = y;
    return true;
  }

  // Takes planetocentric latitude and positive-east longitude and brings both into the label's
  // conventions. The longitude is negated first and folded second, so that the result ends inside
  // the domain: with PositiveWest and domain 360, 30 becomes -30 and then 330.
  bool TProjection::SetUniversalGround(double lat, double lon) {
    if (nullPoint(lat, lon)) {
      return false;
    }
    if (m_longitudeDirection == PositiveWest) {
      lon = -lon;
    }
    lon = m_longitudeDomain == 180 ? To180Domain(lon) : To360Domain(lon);
    if (m_latitudeType == Planetographic) {
      // This conversion throws for a latitude beyond a pole, whereas a Null argument above only
      // makes the method return false.
      lat = ToPlanetographic(lat);
    }
    // Stored before the call to SetGround, so the converted point can be read back even when an
    // overriding SetGround gives up early.
    m_latitude = lat;
    m_longitude = lon;
    return SetGround(lat, lon);
  }

  double TProjection::Scale() const {
    // Without a world mapper there is no pixel size to relate to, and 1.0 leaves a product
    // unchanged.
    if (!hasWorldMapper()) {
      return 1.0;
    }
    const double phi = TrueScaleLatitude() * RadiansPerDegree;
    const double aSin = m_equatorialRadius * std::sin(phi);
    const double bCos = m_polarRadius * std::cos(phi);
    // The same ellipse formula as in LocalRadius, taken at the true-scale latitude. With the
    // default latitude of 0 it reduces to the equatorial radius divided by the resolution: 3396190
    // meters at 100 meters per pixel give 33961.9.
    return m_equatorialRadius * m_polarRadius / std::sqrt(aSin * aSin + bCos * bCos) /
           Resolution();
  }

  bool TProjection::XYRange(double &minX, double &maxX, double &minY, double &maxY) {
    if (!xyRangeAvailable(minX, maxX, minY, maxY)) {
      return false;
    }
    // These limits serve as x and y because the default SetGround maps longitude to x and latitude
    // to y. A projection with other equations needs its own range.
    minX = m_minimumLongitude;
    maxX = m_maximumLongitude;
    minY = m_minimumLatitude;
    maxY = m_maximumLatitude;
    return true;
  }

  // Copies the listed keywords that the group has, in this fixed order, and leaves out all others.
  // Radii that were looked up by target name do not appear, because readRadii never writes them
  // into the group.
  PvlGroup TProjection::Mapping() {
    PvlGroup mapping("Mapping");
    for (const char *name : {"TargetName", "ProjectionName", "EquatorialRadius", "PolarRadius",
                             "LatitudeType", "LongitudeDirection", "LongitudeDomain",
                             "PixelResolution", "Scale", "UpperLeftCornerX", "UpperLeftCornerY",
                             "MinimumLatitude", "MaximumLatitude", "MinimumLongitude",
                             "MaximumLongitude", "Rotation"}) {
      if (m_mappingGrp.hasKeyword(name)) {
        mapping += m_mappingGrp[name];
      }
    }
    return mapping;
  }

  bool TProjection::xyRangeOblique(double &minX, double &maxX, double &minY, double &maxY) {
    if (!xyRangeAvailable(minX, maxX, minY, maxY)) {
      return false;
    }
    // The search drives this very object through SetGround. Afterwards the current point is one of
    // the search's samples, so a caller who still needs the old point must set it again.
    ProjectionRangeSearch search(*this);
    search.searchGroundRange();
    // The four extremes replace earlier ones and do not widen them. On an axis where no valid
    // point was found they arrive as DBL_MAX and -DBL_MAX, with the minimum above the maximum.
    m_minimumX = search.minimumX();
    m_maximumX = search.maximumX();
    m_minimumY = search.minimumY();
    m_maximumY = search.maximumY();
    return reportXYRange(minX, maxX, minY, maxY);
  }

  // Lets a single point widen the x/y extent. It becomes the current point in passing, and is
  // ignored for the extent when SetGround leaves the projection's good flag false.
  void TProjection::XYRangeCheck(double lat, double lon) {
    if (nullPoint(lat, lon)) {
      return;
    }
    SetGround(lat, lon);
    if (!m_good) {
      return;
    }
    widenXYRange();
  }

  // The equator, unless a derived projection names another latitude. Scale depends on this value.
  double TProjection::TrueScaleLatitude() const {
    return 0.0;
  }

  namespace {
    // Shared by the latitude and longitude variants. Without a ground range the result is an empty
    // group and not an error, so the caller has to check for the keywords.
    PvlGroup rangeKeywords(const PvlGroup &mapping, bool hasRange, const char *minimum,
                           const char *maximum) {
      PvlGroup range("Mapping");
      if (hasRange) {
        range += mapping[minimum];
        range += mapping[maximum];
      }
      return range;
    }
  }

  PvlGroup TProjection::MappingLatitudes() {
    return rangeKeywords(m_mappingGrp, m_groundRangeGood, "MinimumLatitude", "MaximumLatitude");
  }

  PvlGroup TProjection::MappingLongitudes() {
    return rangeKeywords(m_mappingGrp, m_groundRangeGood, "MinimumLongitude", "MaximumLongitude");
  }

  double TProjection::EquatorialRadius() const {
    return m_equatorialRadius;
  }

  double TProjection::PolarRadius() const {
    return m_polarRadius;
  }

  double TProjection::Eccentricity() const {
    return m_eccentricity;
  }

  bool TProjection::IsPlanetocentric() const {
    return m_latitudeType == Planetocentric;
  }

  bool TProjection::IsPlanetographic() const {
    return m_latitudeType == Planetographic;
  }

  bool TProjection::IsPositiveEast() const {
    return m_longitudeDirection == PositiveEast;
  }

  bool TProjection::IsPositiveWest() const {
    return m_longitudeDirection == PositiveWest;
  }

  bool TProjection::Has180Domain() const {
    return m_longitudeDomain == 180;
  }

  bool TProjection::Has360Domain() const {
    return m_longitudeDomain == 360;
  }

  double TProjection::MinimumLatitude() const {
    return m_minimumLatitude;
  }

  double TProjection::MaximumLatitude() const {
    return m_maximumLatitude;
  }

  double TProjection::MinimumLongitude() const {
    return m_minimumLongitude;
  }

  double TProjection::MaximumLongitude() const {
    return m_maximumLongitude;
  }

  double TProjection::Latitude() const {
    return m_latitude;
  }

  double TProjection::Longitude() const {
    return m_longitude;
  }

  // This and the next two return the spellings that readConventions accepts, so they can be
  // written into a label.
  QString TProjection::LatitudeTypeString() const {
    return m_latitudeType == Planetographic ? "Planetographic" : "Planetocentric";
  }

  QString TProjection::LongitudeDirectionString() const {
    return m_longitudeDirection == PositiveWest ? "PositiveWest" : "PositiveEast";
  }

  QString TProjection::LongitudeDomainString() const {
    return m_longitudeDomain == 360 ? "360" : "180";
  }

  // Undoes the latitude step of SetUniversalGround. A planetocentric latitude is handed back
  // without a range check, a planetographic one goes through the conversion and its checks.
  double TProjection::UniversalLatitude() const {
    return m_latitudeType == Planetographic ? ToPlanetocentric(m_latitude) : m_latitude;
  }

  // The answer lies in 0 to 360 even when the label's domain is 180: a positive-west longitude of
  // 30 gives 330.
  double TProjection::UniversalLongitude() const {
    return To360Domain(m_longitudeDirection == PositiveWest ? -m_longitude : m_longitude);
  }

  double TProjection::ToPlanetocentric(double lat) const {
    return ToPlanetocentric(lat, m_equatorialRadius, m_polarRadius);
  }

  double TProjection::ToPlanetographic(double lat) const {
    return ToPlanetographic(lat, m_equatorialRadius, m_polarRadius);
  }

  double TProjection::ToPlanetocentric(double lat, double eRadius, double pRadius) {
    if (lat == Null || std::fabs(lat) > 90.0) {
      fail("Unable to convert to Planetocentric. The given latitude value [" +
           toString(lat, 14) + "] is invalid.");
    }
    // The tangent has no value at a pole, where both kinds of latitude agree anyway, so the
    // latitude is returned unchanged.
    if (std::fabs(lat) == 90.0) {
      return lat;
    }
    const double ratio = pRadius / eRadius;
    // The tangents of the two latitudes differ by the squared ratio of the radii. With radii 10
    // and 9, a planetographic 45 has the tangent 1, which becomes 0.81 and gives about 39.0
    // degrees.
    return std::atan(std::tan(lat * RadiansPerDegree) * ratio * ratio) * DegreesPerRadian;
  }

  double TProjection::ToPlanetographic(double lat, double eRadius, double pRadius) {
    // A pole reached through rounding is the pole.
    if (lat != Null && nearly(std::fabs(lat), 90.0)) {
      lat = std::round(lat);
    }
    if (lat == Null || std::fabs(lat) > 90.0) {
      fail("Unable to convert to Planetographic. The given latitude value [" +
           toString(lat, 14) + "] is invalid.");
    }
    if (std::fabs(lat) == 90.0) {
      return lat;
    }
    // The ratio is the inverse of the one in ToPlanetocentric, which makes the two methods undo
    // each other: with radii 10 and 9, a tangent of 0.81 returns to 1 and the latitude to 45.
    const double ratio = eRadius / pRadius;
    return std::atan(std::tan(lat * RadiansPerDegree) * ratio * ratio) * DegreesPerRadian;
  }

  double TProjection::To180Domain(double lon) {
    refuseNull(lon, "Unable to convert to 180 degree domain. The given longitude value [");
    const double folded = To360Domain(lon);
    // Only values above 180 are moved, so 270 becomes -90 while 180 stays. For the same reason
    // -180 comes out as 180, having been folded to 180 first.
    return folded > 180.0 ? folded - 360.0 : folded;
  }

  double TProjection::To360Domain(double lon) {
    refuseNull(lon, "Unable to convert to 360 degree domain. The given longitude value [");
    // Both ends of the domain are kept: 360 does not become 0, or a full-circle range would lose
    // its width. A value a hair above 360 from rounding is also left alone and not folded down to
    // almost 0.
    if ((lon >= 0.0 && lon <= 360.0) || nearly(lon, 360.0)) {
      return lon;
    }
    // The floor works for negative input too: -90 / 360 has the floor -1, which gives 270, and 720
    // gives 0.
    return lon - 360.0 * std::floor(lon / 360.0);
  }

  namespace {
    //! A change of direction is a negation, folded into the domain.
    double reverseDirection(double lon, int domain) {
      if (domain == 360) {
        return TProjection::To360Domain(-lon);
      }
      if (domain == 180) {
        return TProjection::To180Domain(-lon);
      }
      // The call never returns, so no value is needed after it.
      fail("Unable to convert longitude.  Domain [" + toString(domain) +
           "] is not 180 or 360.");
    }
  }

  // The caller must know that the longitude is positive west; the direction cannot be seen from
  // the number. A value of 30 becomes 330 in domain 360 and -30 in domain 180.
  double TProjection::ToPositiveEast(double lon, int domain) {
    refuseNull(lon, "Unable to convert to PositiveEast. The given longitude value [");
    return reverseDirection(lon, domain);
  }

  double TProjection::ToPositiveWest(double lon, int domain) {
    refuseNull(lon, "Unable to convert to PositiveWest. The given longitude value [");
    return reverseDirection(lon, domain);
  }

  // Depends on the eccentricity alone and so stays the same for the life of the projection; it is
  // 1 for a sphere.
  double TProjection::e4Compute() const {
    const double e = m_eccentricity;
    return std::sqrt(std::pow(1.0 + e, 1.0 + e) * std::pow(1.0 - e, 1.0 - e));
  }

  // Expects the sine and cosine of the same latitude, which spares callers that already have them
  // a second computation. On a sphere the result is just the cosine.
  double TProjection::mCompute(double sinphi, double cosphi) const {
    const double eSin = m_eccentricity * sinphi;
    return cosphi / std::sqrt(1.0 - eSin * eSin);
  }

  // The latitude is in radians, with its sine passed alongside. At the equator t is 1, and it
  // shrinks toward 0 as the latitude nears the north pole. phi2Compute goes back from t to the
  // latitude.
  double TProjection::tCompute(double phi, double sinphi) const {
    if (M_PI_2 - std::fabs(phi) < DBL_EPSILON) {
      return 0.0;
    }
    const double eSin = m_eccentricity * sinphi;
    return std::tan((M_PI_2 - phi) / 2.0) /
           std::pow((1.0 - eSin) / (1.0 + eSin), m_eccentricity / 2.0);
  }

  // Inverts tCompute. The equation has the latitude on both sides, so it is solved by repetition,
  // starting from the answer for a sphere. With t = 1 the start is 0, the correction factor is 1
  // and the first pass already settles.
  double TProjection::phi2Compute(double t) const {
    const double halfE = m_eccentricity / 2.0;
    double phi = M_PI_2 - 2.0 * std::atan(t);
    // The largest double forces a first pass before there is any difference to judge.
    double difference = DBL_MAX;
    int iterations = 0;
    while (difference > 1e-10) {
      const double eSin = m_eccentricity * std::sin(phi);
      const double next =
          M_PI_2 - 2.0 * std::atan(t * std::pow((1.0 - eSin) / (1.0 + eSin), halfE));
      iterations++;
      // The count is tested before the difference, so the 45th pass throws whatever it found; a
      // result has to settle within 44.
      if (iterations == 45) {
        fail("Failed to converge in TProjection::phi2Compute()");
      }
      difference = std::fabs(next - phi);
      phi = next;
    }
    return phi;
  }

  double TProjection::qCompute(double sinphi) const {
    const double e = m_eccentricity;
    // The formula divides by twice the eccentricity, so a sphere has to be refused. Callers must
    // branch to their spherical equations beforehand.
    if (e < DBL_EPSILON) {
      fail("Snyder's q variable should only be computed for ellipsoidal projections.");
    }
    const double eSin = e * sinphi;
    // The sine alone decides the sign: 0 gives 0, because the logarithm of 1 vanishes, and
    // opposite latitudes give opposite values.
    return (1.0 - e * e) * (sinphi / (1.0 - eSin * eSin) -
                            (1.0 / (2.0 * e)) * std::log((1.0 - eSin) / (1.0 + eSin)));
  }
}
