/*
 * Decides whether a position in an image, with or without a control measure, meets limits on DN,
 * viewing angles, resolution, distance from the image edge, residuals and shifts. Construction
 * sets open defaults and then, if the definition has a ValidMeasure group, parses it into limits
 * and into flags that say which costly inputs (camera, pixel value, edge distance) are needed. The
 * ValidStandardOptions overloads funnel into one routine that gathers the values, logs them on
 * request, tests them and returns all failures together. Measured values live in members that each
 * such call overwrites, so they describe the latest position only.
 */
#include "ControlNetValidMeasure.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "Brick.h"
#include "Camera.h"
#include "ControlMeasure.h"
#include "Cube.h"
#include "IException.h"
#include "IString.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace {
    // Doubles as the mark of an upper limit that was not set. No finite value is greater than it,
    // so the same range tests serve limited and unlimited options without a separate flag.
    const double LargestDouble = DBL_MAX;

    PvlKeyword numberKeyword(const QString &name, double value) {
      return PvlKeyword(name, toString(value), "");
    }

    //! "NA" stands for an option left at its open end.
    PvlKeyword optionKeyword(const QString &name, double value, double openValue) {
      // Exact comparison works here because an open limit is assigned from the same constant it is
      // compared with and is never computed. A limit of 12.5 is written as a number; an untouched
      // one becomes NA.
      return PvlKeyword(name, value == openValue ? QString("NA") : toString(value), "");
    }

    // Reads only the first value of the keyword; further values in a list are ignored. Callers
    // test hasKeyword before coming here.
    double firstValue(const PvlGroup &group, const QString &name) {
      return toDouble(group[name][0]);
    }

    // Always throws, so the checks that call it need no return or else branch: nothing after the
    // call runs.
    void userError(const QString &message) {
      throw IException(IException::UserError, message, TAVI_FILEINFO);
    }
  }

  ControlNetValidMeasure::ControlNetValidMeasure(Pvl &definition) {
    construct(&definition);
  }

  // A null definition is accepted and leaves the defaults in force, just as a definition without a
  // ValidMeasure group does.
  ControlNetValidMeasure::ControlNetValidMeasure(Pvl *definition) {
    construct(definition);
  }

  // The defaults must be set before Parse, because the angle and tolerance readers leave a limit
  // untouched when its keyword is absent and then log whatever it holds. The options group is
  // filled on both paths, by Parse or from the defaults.
  void ControlNetValidMeasure::construct(Pvl *definition) {
    m_serialNumbers = SerialNumberList(true);
    InitStdOptions();
    if (definition != nullptr && definition->hasGroup("ValidMeasure")) {
      Parse(*definition);
    }
    else {
      InitStdOptionsGroup();
    }
    m_statisticsGroup = PvlGroup("Statistics");
  }

  ControlNetValidMeasure::~ControlNetValidMeasure() {
    m_cubeManager.CleanCubes();
  }

  void ControlNetValidMeasure::FindRefpick(ControlNet &) {
  }

  // Starts with ranges as wide as the checks allow and with the camera, DN and edge flags off. The
  // flags are turned on only by keywords found while parsing, so an option that nobody asked for
  // costs no camera or pixel access.
  void ControlNetValidMeasure::InitStdOptions() {
    m_minDN = ValidMinimum;
    m_maxDN = LargestDouble;
    m_minResolution = 0;
    m_maxResolution = LargestDouble;
    m_minEmissionAngle = 0;
    m_maxEmissionAngle = 135;
    m_minIncidenceAngle = 0;
    m_maxIncidenceAngle = 135;
    m_metersFromEdge = 0;
    m_pixelsFromEdge = 0;
    m_sampleResTolerance = LargestDouble;
    m_lineResTolerance = LargestDouble;
    m_residualTolerance = LargestDouble;
    m_sampleShiftTolerance = LargestDouble;
    m_lineShiftTolerance = LargestDouble;
    m_pixelShiftTolerance = LargestDouble;
    m_cameraRequired = false;
    m_dnValidation = false;
    m_edgeValidation = false;
    m_emissionAngle = m_incidenceAngle = m_resolution = m_dnValue = 0;
    m_sampleResidual = m_lineResidual = m_residualMagnitude = 0;
    m_sampleShift = m_lineShift = m_pixelShift = 0;
  }

  // Describes the defaults when there is no definition to parse, using the same keyword names and
  // order as the parsing path. Unlike that path, it lists both edge distances unconditionally and
  // does not add the group to the log.
  void ControlNetValidMeasure::InitStdOptionsGroup() {
    m_stdOptionsGroup = PvlGroup("StandardOptions");
    m_stdOptionsGroup += optionKeyword("MinDN", m_minDN, ValidMinimum);
    m_stdOptionsGroup += optionKeyword("MaxDN", m_maxDN, LargestDouble);
    m_stdOptionsGroup += numberKeyword("MinEmission", m_minEmissionAngle);
    m_stdOptionsGroup += numberKeyword("MaxEmission", m_maxEmissionAngle);
    m_stdOptionsGroup += numberKeyword("MinIncidence", m_minIncidenceAngle);
    m_stdOptionsGroup += numberKeyword("MaxIncidence", m_maxIncidenceAngle);
    m_stdOptionsGroup += numberKeyword("MinResolution", m_minResolution);
    m_stdOptionsGroup += optionKeyword("MaxResolution", m_maxResolution, LargestDouble);
    m_stdOptionsGroup += PvlKeyword("PixelsFromEdge", toString(m_pixelsFromEdge), "");
    m_stdOptionsGroup += numberKeyword("MetersFromEdge", m_metersFromEdge);
    m_stdOptionsGroup += optionKeyword("SampleResidual", m_sampleResTolerance, LargestDouble);
    m_stdOptionsGroup += optionKeyword("LineResidual", m_lineResTolerance, LargestDouble);
    m_stdOptionsGroup += optionKeyword("ResidualMagnitude", m_residualTolerance, LargestDouble);
    m_stdOptionsGroup += optionKeyword("SampleShift", m_sampleShiftTolerance, LargestDouble);
    m_stdOptionsGroup += optionKeyword("LineShift", m_lineShiftTolerance, LargestDouble);
    m_stdOptionsGroup += optionKeyword("PixelShift", m_pixelShiftTolerance, LargestDouble);
  }

  // Each step reads its keywords, checks them and appends the accepted limits to the options
  // group, so the order of the calls is the order of the logged keywords. A bad limit throws out
  // of here before the group reaches the log, while limits read earlier stay set in the object.
  void ControlNetValidMeasure::Parse(Pvl &definition) {
    m_validMeasureGroup = definition.findGroup("ValidMeasure", Pvl::Traverse);
    m_stdOptionsGroup = PvlGroup("StandardOptions");

    ValidatePvlDN();
    ValidatePvlEmissionAngle();
    ValidatePvlIncidenceAngle();
    ValidatePvlResolution();
    ValidatePvlFromEdge();
    ValidatePvlResidualTolerances();
    ValidatePvlShiftTolerances();

    m_logPvl.addGroup(m_stdOptionsGroup);
  }

  // The checks of a definition are written as what a valid one satisfies,
  // so that a limit that is not a number, which orders with nothing, is
  // refused too: every value would lie within it and the option would
  // silently check nothing.
  void ControlNetValidMeasure::ValidatePvlDN() {
    // Giving either DN limit switches on DN validation, which makes every later validation at a
    // usable position read a pixel from the cube.
    if (m_validMeasureGroup.hasKeyword("MinDN")) {
      m_minDN = firstValue(m_validMeasureGroup, "MinDN");
      m_dnValidation = true;
    }
    else {
      m_minDN = ValidMinimum;
    }
    m_stdOptionsGroup += optionKeyword("MinDN", m_minDN, ValidMinimum);

    if (m_validMeasureGroup.hasKeyword("MaxDN")) {
      m_maxDN = firstValue(m_validMeasureGroup, "MaxDN");
      m_dnValidation = true;
    }
    else {
      m_maxDN = LargestDouble;
    }
    m_stdOptionsGroup += optionKeyword("MaxDN", m_maxDN, LargestDouble);

    // Compared only once both limits have a value, so that a MinDN given alone is checked against
    // the open maximum and a MaxDN given alone against the lowest valid pixel value.
    if (!(m_minDN <= m_maxDN)) {
      userError("MinDN must be less than MaxDN");
    }
  }

  namespace {
    //! Reads an angle limit, checking its own range before it is logged.
    void readAngle(const PvlGroup &definition, PvlGroup &options, const QString &keyword,
                   const QString &rangeError, double &value, bool &cameraRequired) {
      // An absent keyword keeps the incoming default and does not ask for a camera. With
      // MinEmission = 20 and no MaxEmission, the range becomes 20 to 135 and the camera is needed
      // because of the first keyword alone.
      if (definition.hasKeyword(keyword)) {
        value = firstValue(definition, keyword);
        cameraRequired = true;
        if (!(value >= 0 && value <= 135)) {
          userError(rangeError);
        }
      }
      options += numberKeyword(keyword, value);
    }

    //! Reads a tolerance, checking it before it is logged; reports whether it was given.
    bool readTolerance(const PvlGroup &definition, PvlGroup &options, const QString &keyword,
                       const QString &negativeError, double &value) {
      // Whether the keyword was present is reported apart from its value, since the callers must
      // detect conflicting options even when the tolerance given is zero or very large.
      bool given = false;
      if (definition.hasKeyword(keyword)) {
        value = firstValue(definition, keyword);
        given = true;
        if (!(value >= 0)) {
          userError(negativeError);
        }
      }
      options += optionKeyword(keyword, value, LargestDouble);
      return given;
    }
  }

  void ControlNetValidMeasure::ValidatePvlEmissionAngle() {
    readAngle(m_validMeasureGroup, m_stdOptionsGroup, "MinEmission",
              "Invalid Min Emission Angle, Valid Range is [0-135]", m_minEmissionAngle,
              m_cameraRequired);
    readAngle(m_validMeasureGroup, m_stdOptionsGroup, "MaxEmission",
              "Invalid Max Emission Angle, Valid Range is [0-135]", m_maxEmissionAngle,
              m_cameraRequired);
    // A plain comparison is enough here: readAngle has already refused anything outside 0 to 135,
    // including a value that is not a number, so both limits can be ordered.
    if (m_minEmissionAngle > m_maxEmissionAngle) {
      userError("Min EmissionAngle must be less than Max EmissionAngle");
    }
  }

  void ControlNetValidMeasure::ValidatePvlIncidenceAngle() {
    readAngle(m_validMeasureGroup, m_stdOptionsGroup, "MinIncidence",
              "Invalid Min Incidence Angle, Valid Range is [0-135]", m_minIncidenceAngle,
              m_cameraRequired);
    readAngle(m_validMeasureGroup, m_stdOptionsGroup, "MaxIncidence",
              "Invalid Max Incidence Angle, Valid Range is [0-135]", m_maxIncidenceAngle,
              m_cameraRequired);
    if (m_minIncidenceAngle > m_maxIncidenceAngle) {
      userError("Min IncidenceAngle must be less than Max IncidenceAngle");
    }
  }

  void ControlNetValidMeasure::ValidatePvlResolution() {
    if (m_validMeasureGroup.hasKeyword("MinResolution")) {
      m_minResolution = firstValue(m_validMeasureGroup, "MinResolution");
      m_cameraRequired = true;
    }
    else {
      m_minResolution = 0;
    }
    m_stdOptionsGroup += numberKeyword("MinResolution", m_minResolution);

    if (m_validMeasureGroup.hasKeyword("MaxResolution")) {
      m_maxResolution = firstValue(m_validMeasureGroup, "MaxResolution");
      m_cameraRequired = true;
    }
    else {
      m_maxResolution = LargestDouble;
    }
    m_stdOptionsGroup += optionKeyword("MaxResolution", m_maxResolution, LargestDouble);

    // Both limits are tested together after reading, whether given or defaulted. A value that is
    // not a number fails the comparison and is refused as a negative one is.
    if (!(m_minResolution >= 0 && m_maxResolution >= 0)) {
      userError("Invalid Resolution value(s), Resolution must be greater than zero");
    }
    if (!(m_minResolution <= m_maxResolution)) {
      userError("MinResolution must be less than MaxResolution");
    }
  }

  // Handles the two distances independently, but they share one flag: either keyword turns on edge
  // validation, and the distance not given stays 0, which its own check treats as no limit. A
  // negative distance is reset to 0, logged as 0, and does not set the flag.
  void ControlNetValidMeasure::ValidatePvlFromEdge() {
    if (m_validMeasureGroup.hasKeyword("PixelsFromEdge")) {
      m_pixelsFromEdge = toInt(m_validMeasureGroup["PixelsFromEdge"][0]);
      if (m_pixelsFromEdge < 0) {
        m_pixelsFromEdge = 0;
      }
      else {
        m_edgeValidation = true;
      }
      m_stdOptionsGroup += PvlKeyword("PixelsFromEdge", toString(m_pixelsFromEdge), "");
    }
    if (m_validMeasureGroup.hasKeyword("MetersFromEdge")) {
      m_metersFromEdge = firstValue(m_validMeasureGroup, "MetersFromEdge");
      // A distance that is not a number, like a negative one, asks for no
      // check: taken as a limit, no walk would ever reach it.
      if (!(m_metersFromEdge >= 0)) {
        m_metersFromEdge = 0;
      }
      else {
        m_edgeValidation = true;
      }
      m_stdOptionsGroup += numberKeyword("MetersFromEdge", m_metersFromEdge);
    }
  }

  void ControlNetValidMeasure::ValidatePvlResidualTolerances() {
    bool sampleOrLine = readTolerance(m_validMeasureGroup, m_stdOptionsGroup, "SampleResidual",
                                      "Invalid Sample Residual, must be greater than zero",
                                      m_sampleResTolerance);
    // The |= operator evaluates its right side even when the flag is already true. Rewriting this
    // with || would skip the call after a SampleResidual, and LineResidual would be neither read
    // nor logged.
    sampleOrLine |= readTolerance(m_validMeasureGroup, m_stdOptionsGroup, "LineResidual",
                                  "Invalid Line Residual, must be greater than zero",
                                  m_lineResTolerance);
    bool magnitude = readTolerance(
        m_validMeasureGroup, m_stdOptionsGroup, "ResidualMagnitude",
        "Invalid Residual Magnitude Tolerance, must be greater than zero", m_residualTolerance);
    // The per-axis tolerances and the combined magnitude exclude each other. SampleResidual and
    // LineResidual may be given together, but either one with ResidualMagnitude is refused.
    if (sampleOrLine && magnitude) {
      userError(QString("Cannot have both Sample/Line Residuals and Residual Magnitude.") +
                "\nChoose either Sample/Line Residual or Residual Magnitude");
    }
  }

  // Follows the residual rule: the sample and line shifts may be combined with each other but not
  // with PixelShift. As there, a tolerance that was not given stays at the open limit and rejects
  // no finite shift.
  void ControlNetValidMeasure::ValidatePvlShiftTolerances() {
    bool sampleOrLine = readTolerance(
        m_validMeasureGroup, m_stdOptionsGroup, "SampleShift",
        "Invalid Sample Shift tolerance: must be greater than or equal to zero",
        m_sampleShiftTolerance);
    sampleOrLine |= readTolerance(
        m_validMeasureGroup, m_stdOptionsGroup, "LineShift",
        "Invalid Line Shift tolerance: must be greater than or equal to zero",
        m_lineShiftTolerance);
    bool pixel = readTolerance(m_validMeasureGroup, m_stdOptionsGroup, "PixelShift",
                               "Invalid Pixel Shift tolerance: must be greater than or equal to zero",
                               m_pixelShiftTolerance);
    if (sampleOrLine && pixel) {
      userError(QString("Cannot have both Sample/Line Shift and Pixel Shift") + " tolerances.\n" +
                "Choose either Sample/Line Shift or Pixel Shift to validate on");
    }
  }

  // Tells whether the coordinates can be used as a pixel position at all, not whether they lie
  // inside an image. Special pixel values, infinities and values that are not numbers are refused,
  // and the strict bounds keep later conversions to int within range, even after 0.5 is added for
  // rounding.
  bool ControlNetValidMeasure::HasPixelPosition(double sample, double line) {
    auto usable = [](double value) {
      return std::isfinite(value) && !IsSpecial(value) && value > -2147483647.0 &&
             value < 2147483647.0;
    };
    return usable(sample) && usable(line);
  }

  // Collects every failure instead of stopping at the first, so the caller sees all limits that a
  // position breaks. A null measure skips the residual and shift tests, and a null log skips
  // logging. The cube is used only when DN or edge validation is on.
  MeasureValidationResults ControlNetValidMeasure::ValidStandardOptions(
      double sample, double line, const ControlMeasure *measure, Cube *cube, Camera *camera,
      PvlGroup *log) {
    // Cleared on each call because the camera, measure and DN parts below are optional; otherwise
    // values from the previous position would show up in this one's log and tests.
    m_emissionAngle = m_incidenceAngle = m_resolution = m_dnValue = 0;
    m_sampleResidual = m_lineResidual = m_residualMagnitude = 0;
    m_sampleShift = m_lineShift = m_pixelShift = 0;

    const bool hasPixel = HasPixelPosition(sample, line);

    if (camera != nullptr) {
      if (hasPixel) {
        // SetImage has to come first: the angles and the resolution read next are those of the
        // position the camera was last set to.
        camera->SetImage(sample, line);
        m_emissionAngle = camera->EmissionAngle();
        m_incidenceAngle = camera->IncidenceAngle();
        m_resolution = camera->PixelResolution();
      }
      else {
        // No geometry at no position: Null fails every range.
        m_emissionAngle = m_incidenceAngle = m_resolution = Null;
      }
    }

    if (measure != nullptr) {
      // Tolerances are upper bounds on size, so the sign is dropped: a sample residual of -2.5
      // becomes 2.5 and breaks a tolerance of 2. A residual or shift that is Null counts as 0,
      // which passes any tolerance.
      auto magnitude = [](double value) { return value == Null ? 0.0 : std::fabs(value); };
      m_sampleResidual = magnitude(measure->GetSampleResidual());
      m_lineResidual = magnitude(measure->GetLineResidual());
      m_residualMagnitude = magnitude(measure->GetResidualMagnitude());
      m_sampleShift = magnitude(measure->GetSampleShift());
      m_lineShift = magnitude(measure->GetLineShift());
      m_pixelShift = magnitude(measure->GetPixelShift());
    }

    if (m_dnValidation) {
      if (hasPixel) {
        Brick pixel(*cube, 1, 1, 1);
        // Picks the pixel whose centre is nearest, since whole coordinates are pixel centres:
        // sample 10.4 reads pixel 10, and 10.5 reads pixel 11. The value comes from band 1.
        pixel.SetBasePosition(int(std::floor(sample + 0.5)), int(std::floor(line + 0.5)), 1);
        cube->read(pixel);
        m_dnValue = pixel[0];
      }
      else {
        m_dnValue = Null;
      }
    }

    // Logged before any test, so that the measured values are on record for rejected positions as
    // well as accepted ones.
    if (log != nullptr) {
      if (m_cameraRequired) {
        *log += numberKeyword("EmissionAngle", m_emissionAngle);
        *log += numberKeyword("IncidenceAngle", m_incidenceAngle);
        *log += numberKeyword("Resolution", m_resolution);
      }
      if (m_dnValidation) {
        *log += numberKeyword("DNValue", m_dnValue);
      }
      *log += numberKeyword("SampleResidual", m_sampleResidual);
      *log += numberKeyword("LineResidual", m_lineResidual);
      *log += numberKeyword("ResidualMagnitude", m_residualMagnitude);
      *log += numberKeyword("SampleShift", m_sampleShift);
      *log += numberKeyword("LineShift", m_lineShift);
      *log += numberKeyword("PixelShift", m_pixelShift);
    }

    MeasureValidationResults results;

    // Tested only if a definition asked for an angle or resolution limit. A caller may pass a
    // camera without that; the values are then stored but neither logged nor judged.
    if (m_cameraRequired) {
      if (!ValidEmissionAngle(m_emissionAngle)) {
        results.addFailure(MeasureValidationResults::EmissionAngle, m_emissionAngle,
                           m_minEmissionAngle, m_maxEmissionAngle);
      }
      if (!ValidIncidenceAngle(m_incidenceAngle)) {
        results.addFailure(MeasureValidationResults::IncidenceAngle, m_incidenceAngle,
                           m_minIncidenceAngle, m_maxIncidenceAngle);
      }
      if (!ValidResolution(m_resolution)) {
        results.addFailure(MeasureValidationResults::Resolution, m_resolution,
                           m_minResolution, m_maxResolution);
      }
    }

    if (m_dnValidation && !ValidDnValue(m_dnValue)) {
      results.addFailure(MeasureValidationResults::DNValue, m_dnValue, m_minDN, m_maxDN);
    }

    if (m_edgeValidation) {
      // Without a usable position both edge checks count as failed, even the one whose distance is
      // 0, and the coordinates are never converted to int. The failures carry the required
      // distance, not the distance found.
      const bool pixelsPass = hasPixel && PixelsFromEdge(int(sample), int(line), cube);
      if (!pixelsPass) {
        results.addFailure(MeasureValidationResults::PixelsFromEdge, double(m_pixelsFromEdge),
                           "less");
      }
      const bool metersPass = hasPixel && MetersFromEdge(int(sample), int(line), cube);
      if (!metersPass) {
        results.addFailure(MeasureValidationResults::MetersFromEdge, m_metersFromEdge, "less");
      }
    }

    if (measure != nullptr) {
      ValidResidualTolerances(m_sampleResidual, m_lineResidual, m_residualMagnitude, results);
      ValidShiftTolerances(m_sampleShift, m_lineShift, m_pixelShift, results);
    }

    return results;
  }

  MeasureValidationResults ControlNetValidMeasure::ValidStandardOptions(
      double sample, double line, const ControlMeasure *measure, Cube *cube, PvlGroup *log) {
    Camera *camera = nullptr;
    // The camera is requested only when an angle or resolution limit needs it, so images without a
    // camera model can still be checked for DN, residuals and shifts. A failure is rethrown as a
    // user error that names the image.
    if (m_cameraRequired) {
      try {
        camera = cube->camera();
      }
      catch (IException &) {
        userError("Cannot Create Camera for Image:" + cube->fileName());
      }
    }
    return ValidStandardOptions(sample, line, measure, cube, camera, log);
  }

  // Checks a bare position: with no measure, residuals and shifts are logged as 0 and not tested.
  MeasureValidationResults ControlNetValidMeasure::ValidStandardOptions(double sample,
                                                                        double line, Cube *cube,
                                                                        PvlGroup *log) {
    return ValidStandardOptions(sample, line, nullptr, cube, log);
  }

  MeasureValidationResults ControlNetValidMeasure::ValidStandardOptions(
      const ControlMeasure *measure, Cube *cube, PvlGroup *log) {
    return ValidStandardOptions(measure->GetSample(), measure->GetLine(), measure, cube, log);
  }

  // For callers that already hold the camera: the angles and resolution come from it, and the cube
  // is not asked for one for that purpose.
  MeasureValidationResults ControlNetValidMeasure::ValidStandardOptions(
      const ControlMeasure *measure, Cube *cube, Camera *camera, PvlGroup *log) {
    return ValidStandardOptions(measure->GetSample(), measure->GetLine(), measure, cube, camera,
                                log);
  }

  // Both limits belong to the range: with limits 20 and 60, angles of 20 and 60 pass. The Null
  // stored for a position without geometry lies below the minimum and fails.
  bool ControlNetValidMeasure::ValidEmissionAngle(double angle) const {
    return !(angle < m_minEmissionAngle || angle > m_maxEmissionAngle);
  }

  bool ControlNetValidMeasure::ValidIncidenceAngle(double angle) const {
    return !(angle < m_minIncidenceAngle || angle > m_maxIncidenceAngle);
  }

  bool ControlNetValidMeasure::ValidResolution(double resolution) const {
    return !(resolution < m_minResolution || resolution > m_maxResolution);
  }

  // The test against ValidMinimum stands apart from MinDN so that special pixels, which lie below
  // it, are refused even when the definition sets MinDN lower still.
  bool ControlNetValidMeasure::ValidDnValue(double dn) const {
    return !(dn < ValidMinimum || dn < m_minDN || dn > m_maxDN);
  }

  bool ControlNetValidMeasure::ValidLatLon(Camera *, int, int) const {
    return true;
  }

  // Requires at least the given number of whole pixels between the position and each side. With a
  // limit of 5 in an image 100 samples wide, samples 6 to 95 pass: 5 leaves only four pixels to
  // its left and 96 only four to its right.
  bool ControlNetValidMeasure::PixelsFromEdge(int sample, int line, Cube *cube) const {
    if (m_pixelsFromEdge <= 0) {
      return true;
    }
    const int limit = m_pixelsFromEdge;
    const long long samples = cube->sampleCount();
    const long long lines = cube->lineCount();
    // The subtractions are done in long long because the limit may be as large as an int can hold,
    // and a coordinate far outside the image could otherwise overflow.
    return (long long)sample - limit > 0 && samples - sample >= limit &&
           (long long)line - limit > 0 && lines - line >= limit;
  }

  // Measures ground distance by adding up pixel resolutions along a row or column, as the size of
  // a pixel can change across the image. It fetches the camera from the cube itself, so it needs
  // one even when no angle or resolution limit is set. The walks move that camera, so anything
  // read from it for the original position must be read beforehand.
  bool ControlNetValidMeasure::MetersFromEdge(int sample, int line, Cube *cube) const {
    if (m_metersFromEdge <= 0) {
      return true;
    }
    try {
      Camera *camera = cube->camera();
      const int samples = cube->sampleCount();
      const int lines = cube->lineCount();

      // Walks from the position until the resolutions add up to the limit.
      auto walk = [&](int startSample, int startLine, int stepSample, int stepLine) {
        double sum = 0;
        // Starts at the neighbouring pixel, so the position's own pixel is not counted. For a
        // limit of 100 and a resolution of 30 throughout, the sums are 30, 60, 90 and 120, and
        // four pixels are needed in that direction.
        int s = startSample + stepSample;
        int l = startLine + stepLine;
        while (s >= 1 && s <= samples && l >= 1 && l <= lines) {
          camera->SetImage(s, l);
          sum += camera->PixelResolution();
          if (sum >= m_metersFromEdge) {
            return true;
          }
          s += stepSample;
          l += stepLine;
        }
        // The image ended before the limit was reached, so the position is too close to this side.
        return false;
      };

      // All four directions must reach the limit. The first that falls short ends the check, which
      // saves the remaining walks.
      return walk(sample, line, 0, -1) && walk(sample, line, 0, 1) &&
             walk(sample, line, -1, 0) && walk(sample, line, 1, 0);
    }
    catch (IException &) {
      throw IException(IException::UserError,
                       "Cannot Create Camera for Image [" + cube->fileName() + "]",
                       TAVI_FILEINFO);
    }
  }

  // Expects magnitudes, since a negative value would pass any tolerance. A value equal to its
  // tolerance passes, so a tolerance of 0 accepts only 0. Failures are appended to the caller's
  // results, leaving those already there in place; the return value covers just these three tests.
  bool ControlNetValidMeasure::ValidResidualTolerances(double sampleResidual,
                                                       double lineResidual,
                                                       double residualMagnitude,
                                                       MeasureValidationResults &results) {
    bool valid = true;
    if (sampleResidual > m_sampleResTolerance) {
      valid = false;
      results.addFailure(MeasureValidationResults::SampleResidual, m_sampleResTolerance,
                         "greater");
    }
    if (lineResidual > m_lineResTolerance) {
      valid = false;
      results.addFailure(MeasureValidationResults::LineResidual, m_lineResTolerance, "greater");
    }
    if (residualMagnitude > m_residualTolerance) {
      valid = false;
      results.addFailure(MeasureValidationResults::ResidualMagnitude, m_residualTolerance,
                         "greater");
    }
    return valid;
  }

  // Works as the residual test does, on magnitudes and with equality accepted. Each of the three
  // shifts is tested on its own, so one call can add several failures.
  bool ControlNetValidMeasure::ValidShiftTolerances(double sampleShift, double lineShift,
                                                    double pixelShift,
                                                    MeasureValidationResults &results) {
    bool valid = true;
    if (sampleShift > m_sampleShiftTolerance) {
      valid = false;
      results.addFailure(MeasureValidationResults::SampleShift, m_sampleShiftTolerance,
                         "greater");
    }
    if (lineShift > m_lineShiftTolerance) {
      valid = false;
      results.addFailure(MeasureValidationResults::LineShift, m_lineShiftTolerance, "greater");
    }
    if (pixelShift > m_pixelShiftTolerance) {
      valid = false;
      results.addFailure(MeasureValidationResults::PixelShift, m_pixelShiftTolerance,
                         "greater");
    }
    return valid;
  }

  // Replaces the current serial number list with the one read from the file, reporting through the
  // object's progress member. The cap of 50 open cubes keeps a long list from holding too many
  // files open at once.
  void ControlNetValidMeasure::ReadSerialNumbers(QString listFile) {
    m_serialNumbers = SerialNumberList(listFile, true, &m_progress);
    m_cubeManager.SetNumOpenCubes(50);
  }
}
