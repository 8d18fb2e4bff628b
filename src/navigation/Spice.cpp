/*
 * Builds the geometry of a cube's camera and answers questions about it at a chosen time.
 * Construction loads the kernels named in the label, or takes the keyword values stored there,
 * then reads the codes and makes the rotations and positions, from tables where the label says so.
 * setTime moves these to one time and must come before the queries for position, velocity and sun.
 * createCache, which works once per object, samples them over a time range and then unloads the
 * kernels. Values read from the kernel pool are also recorded in m_naifKeywords, and a label
 * carrying that object can answer the same requests without kernels.
 */
#include "Spice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <QFile>
#include <QtEndian>

#include "Cube.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "KernelPoolLock.h"
#include "LightTimeCorrectionState.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "Pvl.h"
#include "ShapeModel.h"
#include "SpacecraftPosition.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "Table.h"
#include "TableRecord.h"
#include "Target.h"

namespace Tavi {
  namespace {
    constexpr int SunCode = 10;
    constexpr int J2000Code = 1;
    constexpr int PoolTextLength = 512;
    const char *const NoCorrectionTag = "ID:PLNX_SPK_ABCORR";

    // Only the label's value is put in upper case, so upperValue must already be. A missing or
    // empty keyword gives false, and the size test keeps [0] from being read on an empty one.
    bool firstValueIs(const PvlGroup &kernels, const char *keyword, const char *upperValue) {
      return kernels.hasKeyword(keyword) && kernels[keyword].size() > 0 &&
             kernels[keyword][0].toUpper() == upperValue;
    }

    // The byte order is fixed so that the text means the same number on any machine: 1.0 gives
    // "000000000000f03f".
    QString hexOfLittleEndianDouble(double value) {
      const quint64 bits = qToLittleEndian(qFromUnaligned<quint64>(&value));
      return QByteArray(reinterpret_cast<const char *>(&bits), sizeof(bits)).toHex();
    }

    // Reads eight bytes without looking at the length, so the caller must make sure that they are
    // there.
    double littleEndianDoubleOf(const QByteArray &bytes) {
      const quint64 bits = qFromLittleEndian<quint64>(bytes.constData());
      double value = 0.0;
      std::memcpy(&value, &bits, sizeof(value));
      return value;
    }
  }

  Spice::Spice(Cube &cube) {
    const PvlGroup &kernels = cube.label()->findGroup("Kernels", Pvl::Traverse);
    // Tables are used only when the first value is "Table"; a missing or empty TargetPosition
    // makes ignoreTables true.
    const bool tables = kernels.hasKeyword("TargetPosition") &&
                        kernels["TargetPosition"].size() > 0 &&
                        kernels["TargetPosition"][0] == "Table";
    init(cube, !tables);
  }

  Spice::Spice(Cube &cube, bool ignoreTables) {
    init(cube, ignoreTables);
  }

  void Spice::init(Cube &cube, bool ignoreTables) {
    // From the first load to the last query the pool must hold this state's kernels only.
    KernelPoolLock lock;
    NaifStatus::CheckErrors();
    Pvl &label = *cube.label();
    m_uB[0] = m_uB[1] = m_uB[2] = 0.0;
    // Made before the kernels are loaded, because loadKernels asks it for its name and readCodes
    // for its body code.
    m_target = std::make_unique<Target>(this, label);
    m_cacheSize = 0.0;
    m_startTimePadding = 0.0;
    m_endTimePadding = 0.0;
    m_spkCode = m_ckCode = m_ikCode = m_sclkCode = m_spkBodyCode = m_bodyFrameCode = 0;
    m_naifKeywords = PvlObject("NaifKeywords");

    const PvlGroup kernels = label.findGroup("Kernels", Pvl::Traverse);
    if (kernels.hasKeyword("StartPadding")) {
      m_startTimePadding = toDouble(kernels["StartPadding"][0]);
    }
    if (kernels.hasKeyword("EndPadding")) {
      m_endTimePadding = toDouble(kernels["EndPadding"][0]);
    }

    // False only when the label has a NaifKeywords object and tables are wanted. This flag later
    // decides whether readValue asks the pool or the stored keywords.
    m_usingNaif = !label.hasObject("NaifKeywords") || ignoreTables;
    // A failure part-way takes back the kernels this state loaded.
    try {
      if (m_usingNaif) {
        loadKernels(kernels, ignoreTables);
      }
      else {
        m_naifKeywords = label.findObject("NaifKeywords");
      }
      // The order matters: readCodes needs the kernels or stored keywords for the radii,
      // makeBodyRotation needs the body code that readCodes sets, and makeStates needs the codes,
      // the radii and the body rotation.
      readCodes(kernels);
      makeBodyRotation();
      makeStates(cube, kernels);
    }
    catch (...) {
      // A constructor that raises never gets its destructor run, so the kernels would otherwise
      // stay loaded in the toolkit.
      unloadKernels();
      throw;
    }
    NaifStatus::CheckErrors();
  }

  // The order of the calls counts, since the toolkit lets a kernel loaded later take precedence
  // over an earlier one with the same data.
  void Spice::loadKernels(const PvlGroup &kernels, bool ignoreTables) {
    // With tables in use, positions and pointing come from the cube. The kernels below are still
    // loaded, because a label without a NaifKeywords object has no other source for constants such
    // as the radii.
    if (ignoreTables) {
      load(kernels["TargetPosition"], ignoreTables);
      load(kernels["InstrumentPosition"], ignoreTables);
      load(kernels["InstrumentPointing"], ignoreTables);
    }
    if (kernels.hasKeyword("Frame")) {
      load(kernels["Frame"], ignoreTables);
    }
    load(kernels["TargetAttitudeShape"], ignoreTables);
    for (const char *optional : {"Instrument", "InstrumentAddendum"}) {
      if (kernels.hasKeyword(optional)) {
        load(kernels[optional], ignoreTables);
      }
    }
    load(kernels["LeapSecond"], ignoreTables);
    for (const char *optional : {"SpacecraftClock", "Extra"}) {
      if (kernels.hasKeyword(optional)) {
        load(kernels[optional], ignoreTables);
      }
    }
    // Ring images of Saturn need the rings' own constants.
    if (m_target->name().toUpper() == "SATURN" &&
        m_target->shape()->name().toUpper() == "PLANE") {
      load(PvlKeyword("RingPCK", "$cassini/kernels/pck/saturnRings_v001.tpc"), ignoreTables);
    }
  }

  // Loads the files of one keyword in order, until a word that ends the list. With the values
  // "Table" and "a.bsp", a.bsp is loaded when tables are ignored, and nothing is when they are
  // used. Empty values are passed over, while NULL or NADIR ends the list in both cases.
  void Spice::load(const PvlKeyword &key, bool ignoreTables) {
    NaifStatus::CheckErrors();
    for (int i = 0; i < key.size(); ++i) {
      const QString value = key[i];
      if (value.isEmpty()) {
        continue;
      }
      const QString upper = value.toUpper();
      if (upper == "NULL" || upper == "NADIR") {
        break;
      }
      if (upper == "TABLE") {
        if (!ignoreTables) {
          break;
        }
        continue;
      }
      const FileName file(value);
      if (!file.fileExists()) {
        throw IException(IException::IoError,
                         "Spice file does not exist [" + file.expanded() + "]", TAVI_FILEINFO);
      }
      furnsh_c(QFile::encodeName(file.expanded()).constData());
      // The name is kept as written in the label; unloadKernels expands it in the same way to
      // arrive at the name given to furnsh_c.
      m_kernels.append(value);
    }
    NaifStatus::CheckErrors();
  }

  void Spice::readCodes(const PvlGroup &kernels) {
    // NaifFrameCode wins when both keywords are there.
    m_ikCode = toInt(kernels.hasKeyword("NaifFrameCode") ? kernels["NaifFrameCode"][0]
                                                         : kernels["NaifIkCode"][0]);
    // The instrument's code over 1000, truncated toward zero, names its spacecraft.
    m_spkCode = m_ikCode / 1000;
    m_sclkCode = m_spkCode;
    m_ckCode = m_ikCode;

    if (!m_target->isSky()) {
      const QString radiiKey = "BODY" + QString::number(m_target->naifBodyCode()) + "_RADII";
      std::vector<Distance> radii;
      for (int i = 0; i < 3; ++i) {
        // Each read also records the value in m_naifKeywords when it comes from the pool, so the
        // radii are kept with the other stored keywords.
        radii.emplace_back(getDouble(radiiKey, i), Distance::Kilometers);
      }
      m_target->setRadii(radii);
    }

    // The target's own code is the default, and so are the codes derived above; the keywords below
    // replace them one by one. A sky target keeps its own code even if NaifSpkBodyCode is given.
    m_spkBodyCode = m_target->naifBodyCode();
    if (kernels.hasKeyword("NaifSpkCode")) {
      m_spkCode = toInt(kernels["NaifSpkCode"][0]);
    }
    if (kernels.hasKeyword("NaifCkCode")) {
      m_ckCode = toInt(kernels["NaifCkCode"][0]);
    }
    if (kernels.hasKeyword("NaifSclkCode")) {
      m_sclkCode = toInt(kernels["NaifSclkCode"][0]);
    }
    if (!m_target->isSky() && kernels.hasKeyword("NaifSpkBodyCode")) {
      m_spkBodyCode = toInt(kernels["NaifSpkBodyCode"][0]);
    }
  }

  void Spice::makeBodyRotation() {
    if (m_target->isSky()) {
      // A sky target has no body-fixed frame, so J2000 takes its place and m_bodyFrameCode stays
      // 0.
      m_bodyRotation = std::make_unique<SpiceRotation>(J2000Code);
      return;
    }
    SpiceInt frameCode = 0;
    // A stored code spares the frame lookup, which may need kernels that are not loaded in this
    // case.
    if (!m_usingNaif && m_naifKeywords.hasKeyword("BODY_FRAME_CODE")) {
      frameCode = getInteger("BODY_FRAME_CODE", 0);
    }
    else {
      char frameName[32] = {0};
      SpiceBoolean found = SPICEFALSE;
      cidfrm_c(m_spkBodyCode, sizeof(frameName), &frameCode, frameName, &found);
      if (!found) {
        // Falls back on the conventional frame name, such as "IAU_MARS" for Mars. namfrm_c reports
        // an unknown name by a code of 0 and not by an error, hence the test below.
        namfrm_c(("IAU_" + m_target->name().toUpper()).toLatin1().constData(), &frameCode);
      }
      NaifStatus::CheckErrors();
      if (frameCode == 0) {
        throw IException(IException::IoError,
                         "Can not find NAIF BODY_FRAME_CODE for target [" + m_target->name() + "]",
                         TAVI_FILEINFO);
      }
      // Recorded by hand, because the code comes from a frame lookup and not through readPool,
      // which stores what it reads.
      storeValue("BODY_FRAME_CODE", 0, IntegerValue, QVariant(static_cast<int>(frameCode)));
    }
    m_bodyRotation = std::make_unique<SpiceRotation>(frameCode);
    m_bodyFrameCode = frameCode;
  }

  void Spice::makeStates(Cube &cube, const PvlGroup &kernels) {
    m_instrumentRotation = std::make_unique<SpiceRotation>(m_ckCode);

    // The lookup goes through getString, so the instrument keywords come from the pool or the
    // label as m_usingNaif says, and those read from the pool are recorded.
    LightTimeCorrectionState lightTime(m_ikCode,
                                       [this](const QString &name) { return getString(name, 0); });
    // Has to follow the constructor, so that a tag in an SPK overrides the correction asked for by
    // the instrument keyword.
    lightTime.checkSpkKernelsForAberrationCorrection();
    const std::vector<Distance> radii = m_target->radii();
    // The mean of the first and third radii: 3396 km and 3376 km give 3386 km. It is the distance
    // used for light time to the surface.
    const Distance meanRadius((radii[0].meters() + radii[2].meters()) / 2.0, Distance::Meters);
    m_instrumentPosition =
        std::make_unique<SpacecraftPosition>(m_spkCode, m_spkBodyCode, lightTime, meanRadius);
    m_sunPosition = std::make_unique<SpicePosition>(SunCode, m_target->naifBodyCode());

    // The tables are read through the cube, from the file its label came
    // from, whatever its name leads to by now (a cube still being created
    // has no file under its name yet).
    const auto table = [&cube](const QString &name) {
      Table read(name);
      cube.read(read);
      return read;
    };
    if (firstValueIs(kernels, "TargetPosition", "TABLE")) {
      Table sunTable = table("SunPosition");
      m_sunPosition->LoadCache(sunTable);
      Table bodyTable = table("BodyRotation");
      m_bodyRotation->LoadCache(bodyTable);
      // Taken from the table because computeSolarLongitude leaves the value alone while the body
      // rotation is cached.
      if (bodyTable.Label().hasKeyword("SolarLongitude")) {
        m_solarLongitude = Longitude(toDouble(bodyTable.Label()["SolarLongitude"][0]),
                                     Angle::Degrees, Longitude::PositiveEast,
                                     Longitude::Domain0To360);
      }
    }

    if (kernels["InstrumentPointing"].size() == 0) {
      throw IException(IException::UnclassifiedError, "No camera pointing available",
                       TAVI_FILEINFO);
    }
    // Nadir pointing needs no pointing kernel, so the rotation made from m_ckCode is replaced by
    // one made from the instrument and body codes.
    if (firstValueIs(kernels, "InstrumentPointing", "NADIR")) {
      m_instrumentRotation = std::make_unique<SpiceRotation>(m_ikCode, m_spkBodyCode);
    }
    else if (firstValueIs(kernels, "InstrumentPointing", "TABLE")) {
      Table pointing = table("InstrumentPointing");
      m_instrumentRotation->LoadCache(pointing);
    }

    if (kernels["InstrumentPosition"].size() == 0) {
      throw IException(IException::UnclassifiedError, "No instrument position available",
                       TAVI_FILEINFO);
    }
    if (firstValueIs(kernels, "InstrumentPosition", "TABLE")) {
      Table position = table("InstrumentPosition");
      m_instrumentPosition->LoadCache(position);
    }
  }

  Spice::~Spice() {
    KernelPoolLock lock;
    // A destructor cannot raise: pending toolkit failures are cleared and dropped.
    try {
      NaifStatus::CheckErrors();
    }
    catch (const IException &) {
    }
    // The objects go first and the kernels last, so that none of them is still there when its
    // kernels are taken away.
    m_et.reset();
    m_instrumentPosition.reset();
    m_instrumentRotation.reset();
    m_sunPosition.reset();
    m_bodyRotation.reset();
    m_target.reset();
    unloadKernels();
    try {
      NaifStatus::CheckErrors();
    }
    catch (const IException &) {
    }
  }

  void Spice::unloadKernels() {
    for (const QString &kernel : m_kernels) {
      unload_c(QFile::encodeName(FileName(kernel).expanded()).constData());
    }
    // Emptying the list makes a second call harmless: createCache unloads the kernels, and the
    // destructor calls this again.
    m_kernels.clear();
  }

  // Tells whether the examined keywords name nothing but files. One empty value or one of the
  // words NULL, NADIR or TABLE is enough for false, so "Table" followed by "a.bsp" gives false.
  // Keywords that are missing or have no values are passed over and do not change the answer.
  bool Spice::hasKernels(Pvl &label) {
    const PvlGroup kernels = label.findGroup("Kernels", Pvl::Traverse);
    QStringList examined{"TargetPosition"};
    examined << (kernels.hasKeyword("SpacecraftPosition") ? "SpacecraftPosition"
                                                          : "InstrumentPosition");
    examined << (kernels.hasKeyword("SpacecraftPointing") ? "SpacecraftPointing"
                                                          : "InstrumentPointing");
    for (const char *optional : {"Frame", "Extra"}) {
      if (kernels.hasKeyword(optional)) {
        examined << optional;
      }
    }
    for (const QString &name : examined) {
      if (!kernels.hasKeyword(name)) {
        continue;
      }
      const PvlKeyword &keyword = kernels.findKeyword(name);
      for (int i = 0; i < keyword.size(); ++i) {
        const QString upper = keyword[i].toUpper();
        if (upper.isEmpty() || upper == "NULL" || upper == "NADIR" || upper == "TABLE") {
          return false;
        }
      }
    }
    return true;
  }

  bool Spice::spkKernelsAskForNoCorrection() {
    // The probe is used for its answer only; the correction it sets on itself is dropped with it.
    LightTimeCorrectionState probe;
    return probe.checkSpkKernelsForAberrationCorrection();
  }

  void Spice::setTime(const iTime &et) {
    // The comment scan reads through the loaded SPKs, so it runs on the first call and not for
    // each time. After createCache the time is unset again, but m_cacheSize is then at least 1, so
    // the scan is not repeated once the kernels are gone.
    if (!m_et) {
      m_et.emplace();
      const bool neverCached = m_cacheSize == 0.0 && m_startTime.Et() == 0.0 &&
                               m_endTime.Et() == 0.0;
      if (neverCached && spkKernelsAskForNoCorrection()) {
        m_instrumentPosition->SetAberrationCorrection("NONE");
      }
    }
    *m_et = et;
    const double time = et.Et();
    m_bodyRotation->SetEphemerisTime(time);
    m_instrumentRotation->SetEphemerisTime(time);
    m_instrumentPosition->SetEphemerisTime(time);
    m_sunPosition->SetEphemerisTime(time);
    // The sun's position is in J2000 and has to be turned into the body-fixed frame, so both
    // objects must already be at the new time.
    const std::vector<double> sunBodyFixed =
        m_bodyRotation->ReferenceVector(m_sunPosition->Coordinate());
    std::copy(sunBodyFixed.begin(), sunBodyFixed.begin() + 3, m_uB);
    computeSolarLongitude(*m_et);
  }

  void Spice::createCache(iTime startTime, iTime endTime, const int cacheSize, double tol) {
    KernelPoolLock lock;
    NaifStatus::CheckErrors();
    if (cacheSize < 1) {
      throw IException(IException::ProgrammerError, "Argument cacheSize must be greater than zero",
                       TAVI_FILEINFO);
    }
    if (startTime > endTime) {
      throw IException(IException::ProgrammerError,
                       "Argument startTime must be less than or equal to endTime", TAVI_FILEINFO);
    }
    if (m_cacheSize > 0.0) {
      throw IException(IException::ProgrammerError, "A cache has already been created",
                       TAVI_FILEINFO);
    }
    // A single sample has no range to widen, so padding can not be honoured.
    if (cacheSize == 1 && (m_startTimePadding != 0.0 || m_endTimePadding != 0.0)) {
      throw IException(IException::UserError, "This instrument does not support time padding",
                       TAVI_FILEINFO);
    }
    if (spkKernelsAskForNoCorrection()) {
      m_instrumentPosition->SetAberrationCorrection("NONE");
    }

    iTime middle;
    middle = (startTime.Et() + endTime.Et()) / 2.0;
    // Must run before the body rotation is cached below, since computeSolarLongitude returns
    // without a result after that. The middle of the range stands for the whole cache.
    computeSolarLongitude(middle);

    // Padding widens the cached range but not the recorded one: times 100 to 200 with paddings 5
    // and 10 are cached from 95 to 210, while cacheStartTime and cacheEndTime still give 100 and
    // 200.
    const double first = startTime.Et() - m_startTimePadding;
    const double last = endTime.Et() + m_endTimePadding;
    if (!m_bodyRotation->IsCached()) {
      // At most two samples are asked for, at whatever cacheSize: 1000 becomes 2, and 1 stays 1.
      // The sun below is treated alike.
      m_bodyRotation->LoadCache(first, last, std::min(cacheSize, 2));
    }
    // A rotation loaded from a table has another source and keeps its data; the same goes for the
    // position below.
    if (m_instrumentRotation->GetSource() == SpiceRotation::Spice ||
        m_instrumentRotation->GetSource() == SpiceRotation::Nadir) {
      if (cacheSize > 3) {
        m_instrumentRotation->MinimizeCache(SpiceRotation::Wanted);
      }
      m_instrumentRotation->LoadCache(first, last, cacheSize);
    }
    if (m_instrumentPosition->GetSource() == SpicePosition::Spice) {
      m_instrumentPosition->LoadCache(first, last, cacheSize);
      if (cacheSize > 3) {
        // Works on the samples just loaded, so it has to follow LoadCache; tol is the tolerance
        // passed on for the reduction.
        m_instrumentPosition->Memcache2HermiteCache(tol);
      }
    }
    if (!m_sunPosition->IsCached()) {
      m_sunPosition->LoadCache(first, last, std::min(cacheSize, 2));
    }

    m_startTime = startTime;
    m_endTime = endTime;
    m_cacheSize = cacheSize;
    // Unsets the time, so that queries guarded by requireTime raise until setTime is called on the
    // cached state.
    m_et.reset();
    // Comes after the last LoadCache, since the samples are taken from these kernels.
    unloadKernels();
    NaifStatus::CheckErrors();
  }

  // Finds the sun's longitude in the plane of the body's orbit, counted from the point where the
  // sun crosses the body's equator going north. A sky target gets a default Longitude. With a
  // cached body rotation the stored value stays, as the kernels may be gone by then.
  void Spice::computeSolarLongitude(iTime et) {
    NaifStatus::CheckErrors();
    if (m_target->isSky()) {
      m_solarLongitude = Longitude();
      return;
    }
    if (m_bodyRotation->IsCached()) {
      return;
    }
    double toBody[3][3];
    SpiceInt frameCode = 0;
    char frameName[32] = {0};
    SpiceBoolean found = SPICEFALSE;
    cidfrm_c(m_spkBodyCode, sizeof(frameName), &frameCode, frameName, &found);
    if (found) {
      pxform_c("J2000", frameName, et.Et(), toBody);
    }
    else {
      // Without a named frame for the body, the rotation is taken by body code instead.
      tipbod_c("J2000", m_spkBodyCode, et.Et(), toBody);
    }

    double bodyAboutSun[6];
    double lightTime = 0.0;
    // The orbit's plane needs the true geometric state, hence "NONE"; the sun's direction further
    // down is the apparent one, with "LT+S".
    spkez_c(m_spkBodyCode, et.Et(), "J2000", "NONE", SunCode, bodyAboutSun, &lightTime);
    double orbitFrame[3][3];
    // Builds the rows of a J2000-to-orbit matrix. Position cross velocity gives the orbit's normal
    // as z. The body's pole, which is the third row of toBody, crossed with that normal gives the
    // equinox direction as x, and z cross x completes the frame.
    ucrss_c(bodyAboutSun, bodyAboutSun + 3, orbitFrame[2]);
    ucrss_c(toBody[2], orbitFrame[2], orbitFrame[0]);
    ucrss_c(orbitFrame[2], orbitFrame[0], orbitFrame[1]);

    double sunAboutBody[6];
    spkez_c(SunCode, et.Et(), "J2000", "LT+S", m_spkBodyCode, sunAboutBody, &lightTime);
    double sunInOrbitFrame[3];
    mxv_c(orbitFrame, sunAboutBody, sunInOrbitFrame);
    double radius = 0.0;
    double longitude = 0.0;
    double latitude = 0.0;
    // reclat_c gives longitudes from -pi to pi; force360Domain then turns -90 degrees into 270.
    reclat_c(sunInOrbitFrame, &radius, &longitude, &latitude);
    m_solarLongitude = Longitude(longitude, Angle::Radians).force360Domain();
    NaifStatus::CheckErrors();
  }

  Longitude Spice::solarLongitude() {
    if (m_et) {
      // Recomputed for the current time; with a cached body rotation this changes nothing, and the
      // value set earlier is returned.
      computeSolarLongitude(*m_et);
      return m_solarLongitude;
    }
    return Longitude();
  }

  void Spice::requireTime() const {
    if (!m_et) {
      throw IException(IException::ProgrammerError, "You must call SetTime first", TAVI_FILEINFO);
    }
  }

  void Spice::instrumentBodyFixedPosition(double p[3]) const {
    requireTime();
    const std::vector<double> position =
        m_bodyRotation->ReferenceVector(m_instrumentPosition->Coordinate());
    std::copy(position.begin(), position.begin() + 3, p);
  }

  void Spice::instrumentPosition(double p[3]) const {
    instrumentBodyFixedPosition(p);
  }

  void Spice::instrumentBodyFixedVelocity(double v[3]) const {
    requireTime();
    // Position and velocity go in together as six numbers, because in a rotating frame the
    // velocity depends on the position too. The last three of the result are the velocity.
    std::vector<double> state = m_instrumentPosition->Coordinate();
    const std::vector<double> &velocity = m_instrumentPosition->Velocity();
    state.insert(state.end(), velocity.begin(), velocity.end());
    const std::vector<double> bodyFixed = m_bodyRotation->ReferenceVector(state);
    std::copy(bodyFixed.begin() + 3, bodyFixed.begin() + 6, v);
  }

  void Spice::sunPosition(double p[3]) const {
    // The vector is filled by setTime and holds zeros before that, hence the check.
    requireTime();
    std::copy(m_uB, m_uB + 3, p);
  }

  double Spice::targetCenterDistance() const {
    const std::vector<double> position =
        m_bodyRotation->ReferenceVector(m_instrumentPosition->Coordinate());
    return vnorm_c(position.data());
  }

  void Spice::subSpacecraftPoint(double &lat, double &lon) {
    double position[3];
    instrumentBodyFixedPosition(position);
    subPoint(position, lat, lon);
  }

  void Spice::subSolarPoint(double &lat, double &lon) {
    requireTime();
    subPoint(m_uB, lat, lon);
  }

  // Sends a ray from the body's centre along the direction and takes the latitude and longitude of
  // the point where it meets the ellipsoid. Only the direction matters, not its length. The
  // latitude is planetocentric, since it is the angle at the centre.
  void Spice::subPoint(const double direction[3], double &lat, double &lon) const {
    NaifStatus::CheckErrors();
    double unit[3];
    double length = 0.0;
    unorm_c(direction, unit, &length);
    const std::vector<Distance> radii = m_target->radii();
    const double origin[3] = {0.0, 0.0, 0.0};
    double point[3];
    SpiceBoolean found = SPICEFALSE;
    surfpt_c(origin, unit, radii[0].kilometers(), radii[1].kilometers(), radii[2].kilometers(),
             point, &found);
    double radius = 0.0;
    reclat_c(point, &radius, &lon, &lat);
    lat *= 180.0 / M_PI;
    lon *= 180.0 / M_PI;
    // Brings the range from -180 to 180 into 0 to 360: -90 becomes 270.
    if (lon < 0.0) {
      lon += 360.0;
    }
    NaifStatus::CheckErrors();
  }

  iTime Spice::cacheStartTime() const {
    return m_startTime;
  }

  iTime Spice::cacheEndTime() const {
    return m_endTime;
  }

  iTime Spice::time() const {
    requireTime();
    return *m_et;
  }

  bool Spice::isTimeSet() const {
    return m_et.has_value();
  }

  void Spice::radii(Distance r[3]) const {
    const std::vector<Distance> targetRadii = m_target->radii();
    std::copy(targetRadii.begin(), targetRadii.begin() + 3, r);
  }

  QString Spice::targetName() const {
    return m_target->name();
  }

  int Spice::naifBodyCode() const {
    return m_target->naifBodyCode();
  }

  int Spice::naifSpkCode() const {
    return m_spkCode;
  }

  int Spice::naifCkCode() const {
    return m_ckCode;
  }

  int Spice::naifIkCode() const {
    return m_ikCode;
  }

  int Spice::naifSclkCode() const {
    return m_sclkCode;
  }

  int Spice::naifBodyFrameCode() const {
    return m_bodyFrameCode;
  }

  double Spice::resolution() {
    return 1.0;
  }

  bool Spice::isUsingNaifKeywords() const {
    return !m_usingNaif;
  }

  double Spice::getDouble(const QString &key, int index) {
    return readValue(key, DoubleValue, index).toDouble();
  }

  // Reads the values from the pool in one call, while stored keywords are read one at a time
  // through getDouble. A negative count is taken as 0 when the vector is sized.
  std::vector<double> Spice::getDoubles(const QString &key, int count) {
    std::vector<double> values(static_cast<size_t>(std::max(count, 0)), 0.0);
    if (!m_usingNaif) {
      for (int i = 0; i < count; i++) {
        values[static_cast<size_t>(i)] = getDouble(key, i);
      }
      return values;
    }
    KernelPoolLock lock;
    NaifStatus::CheckErrors();
    SpiceInt found = 0;
    SpiceBoolean isThere = SPICEFALSE;
    gdpool_c(key.toLatin1().constData(), 0, count, &found, values.data(), &isThere);
    // Fewer values than asked for is a failure too, so a caller never gets a result padded with
    // zeros.
    if (!isThere || found < count) {
      NaifStatus::CheckErrors();
      throw IException(IException::IoError, "Can not find [" + key + "] in text kernels",
                       TAVI_FILEINFO);
    }
    for (int i = 0; i < count; i++) {
      storeValue(key, i, DoubleValue, values[static_cast<size_t>(i)]);
    }
    NaifStatus::CheckErrors();
    return values;
  }

  int Spice::getInteger(const QString &key, int index) {
    const QVariant value = readValue(key, IntegerValue, index);
    // The two sources give different types: the pool returns an int, while readStoredValue returns
    // the label's text as a byte array, which has to be parsed.
    return value.type() == QVariant::ByteArray ? toInt(QString::fromLatin1(value.toByteArray()))
                                               : value.toInt();
  }

  QString Spice::getString(const QString &key, int index) {
    return readValue(key, StringValue, index).toString();
  }

  // One source is used and there is no falling back on the other. A missing value raises in both
  // cases, so callers need not test for null.
  QVariant Spice::readValue(QString key, SpiceValueType type, int index) {
    if (m_usingNaif) {
      return readPool(key, type, index);
    }
    const QVariant stored = readStoredValue(key, type, index);
    if (stored.isNull()) {
      throw IException(IException::UnclassifiedError,
                       "The camera is requesting spice data [" + key +
                           "] that was not attached, please re-run attachnav",
                       TAVI_FILEINFO);
    }
    return stored;
  }

  QVariant Spice::readPool(const QString &key, SpiceValueType type, int index) {
    // init already holds this lock when its steps lead here, so the lock must allow the same
    // thread to take it again.
    KernelPoolLock lock;
    NaifStatus::CheckErrors();
    const QByteArray name = key.toLatin1();
    SpiceInt count = 0;
    SpiceBoolean found = SPICEFALSE;
    QVariant value;
    if (type == DoubleValue) {
      double number = 0.0;
      gdpool_c(name.constData(), index, 1, &count, &number, &found);
      value = number;
    }
    else if (type == StringValue) {
      char text[PoolTextLength] = {0};
      gcpool_c(name.constData(), index, 1, sizeof(text), &count, text, &found);
      value = QString::fromLatin1(text);
    }
    else if (type == IntegerValue) {
      SpiceInt number = 0;
      gipool_c(name.constData(), index, 1, &count, &number, &found);
      value = static_cast<int>(number);
    }
    // A type without a branch above leaves found false and ends here as well.
    if (!found) {
      NaifStatus::CheckErrors();
      throw IException(IException::IoError, "Can not find [" + key + "] in text kernels",
                       TAVI_FILEINFO);
    }
    // Recording on every successful read is what lets m_naifKeywords stand in for the kernels
    // later.
    storeValue(key, index, type, value);
    NaifStatus::CheckErrors();
    return value;
  }

  void Spice::storeValue(QString key, int index, SpiceValueType type, QVariant value) {
    QString text;
    switch (type) {
      case DoubleValue: text = toString(value.toDouble(), 14); break;
      case StringValue: text = value.toString(); break;
      case IntegerValue: text = QString::number(value.toInt()); break;
      // The bytes are written as hexadecimal text, two digits for each byte.
      case HexBytesValue: text = QString::fromLatin1(value.toByteArray().toHex()); break;
      default:
        throw IException(IException::UnclassifiedError,
                         "Unable to store variant in labels for key [" + key + "]",
                         TAVI_FILEINFO);
    }
    if (!m_naifKeywords.hasKeyword(key)) {
      m_naifKeywords.addKeyword(PvlKeyword(key));
    }
    PvlKeyword &keyword = m_naifKeywords.findKeyword(key);
    // Fills the gap with empty values, so that storing index 2 in a new keyword gives two empty
    // values and then the text.
    while (keyword.size() <= index) {
      keyword.addValue("", "");
    }
    keyword[index] = text;
  }

  QVariant Spice::readStoredValue(QString key, SpiceValueType type, int index) {
    // While kernels are in use this answers null even for values already recorded, so that the
    // pool stays the source.
    if (m_usingNaif || !m_naifKeywords.hasKeyword(key)) {
      return QVariant();
    }
    const PvlKeyword &keyword = m_naifKeywords.findKeyword(key);
    if (index < 0 || index >= keyword.size()) {
      return QVariant();
    }
    const QString text = keyword[index];
    try {
      switch (type) {
        case DoubleValue: return toDouble(text);
        case StringValue: return text;
        case IntegerValue:
        // Both types come back as raw text; getInteger parses it, and getStoredResult decodes the
        // hexadecimal digits.
        case HexBytesValue: return text.toLatin1();
      }
    }
    catch (const IException &) {
    }
    return QVariant();
  }

  void Spice::storeResult(QString name, SpiceValueType type, QVariant value) {
    // Doubles go in as their eight bytes, so that they come back bit for bit; as DoubleValue they
    // would pass through decimal text with limited digits. The bytes made here are turned into
    // hexadecimal text by storeValue.
    if (type == DoubleValue) {
      value = QByteArray::fromHex(hexOfLittleEndianDouble(value.toDouble()).toLatin1());
      type = HexBytesValue;
    }
    // The suffix keeps computed results apart from kernel variables of the same name.
    storeValue(name + "_COMPUTED", 0, type, value);
  }

  QVariant Spice::getStoredResult(QString name, SpiceValueType type) {
    const bool isDouble = type == DoubleValue;
    QVariant stored = readStoredValue(name + "_COMPUTED", isDouble ? HexBytesValue : type, 0);
    if (isDouble && !stored.isNull()) {
      const QByteArray bytes = QByteArray::fromHex(stored.toByteArray());
      // littleEndianDoubleOf reads eight bytes, so a shorter text is treated as not stored.
      if (bytes.size() < 8) {
        return QVariant();
      }
      stored = littleEndianDoubleOf(bytes);
    }
    return stored;
  }

  iTime Spice::getClockTime(QString clockValue, int sclkCode) {
    // -1 stands for the spacecraft clock code found by readCodes.
    if (sclkCode == -1) {
      sclkCode = naifSclkCode();
    }
    // The code and the clock text are both part of the key: code -12 with "123:45" gives
    // "CLOCK_ET_-12_123:45", so different clocks do not share a result.
    const QString key = "CLOCK_ET_" + QString::number(sclkCode) + "_" + clockValue;
    // Null whenever kernels are in use, so the conversion below is then done afresh and its result
    // recorded again.
    const QVariant stored = getStoredResult(key, DoubleValue);
    double et = 0.0;
    if (!stored.isNull()) {
      et = stored.toDouble();
    }
    else {
      KernelPoolLock lock;
      NaifStatus::CheckErrors();
      scs2e_c(sclkCode, clockValue.toLatin1().constData(), &et);
      NaifStatus::CheckErrors();
      storeResult(key, DoubleValue, et);
    }
    iTime result;
    result = et;
    return result;
  }

  // Returns a copy, which does not follow later additions. With kernels in use it holds only what
  // has been read or computed so far, so it should be taken after the values that are wanted have
  // been asked for.
  PvlObject Spice::getStoredNaifKeywords() const {
    return m_naifKeywords;
  }
}
