/*
 * Turns the finished adjustment into text reports. Output() picks the writers by the output flags;
 * the main report passes through writeTextReport() to writeReport(), which has a new file filled
 * with header, image section and point sections in that order and then commits it. Small accessors
 * such as imageCorrection() and imageAdjustedSigma() hide where the different solution methods
 * keep their results, so the image rows are produced by the same code for all of them. The writers
 * only read what the solve left in the members, so statistics, corrections and sigmas must be
 * computed beforehand.
 */
#include "BundleAdjust.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gmm/gmm.h>

#include <QFile>

#include "Camera.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "FixedFormat.h"
#include "Distance.h"
#include "IException.h"
#include "IString.h"
#include "Latitude.h"
#include "LeastSquares.h"
#include "Longitude.h"
#include "MaximumLikelihoodWFunctions.h"
#include "Message.h"
#include "ReplacementFile.h"
#include "SerialNumberList.h"
#include "SpacecraftPosition.h"
#include "SpecialPixel.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "StatCumProbDistDynCalc.h"
#include "SurfacePoint.h"
#include "iTime.h"

namespace Tavi {
  namespace {
    // Angles and their corrections are held in radians and printed in degrees; the second constant
    // is for the way back, where a latitude in degrees goes into std::cos().
    constexpr double DegreesPerRadian = 57.29577951308232;
    constexpr double RadiansPerDegree = 0.017453292519943295;

    //! One printf-style piece, appended to the stream unchanged.
    void put(std::ostream &stream, const char *format, ...) {
      // Report lines fit a small buffer; longer ones (long file names) are
      // formatted again into one of their size.
      char small[512];
      va_list arguments;
      va_start(arguments, format);
      va_list copy;
      // The first vsnprintf() uses up its argument list, so the copy for a possible second pass
      // has to be taken before it. Both lists need their own va_end().
      va_copy(copy, arguments);
      const int length = std::vsnprintf(small, sizeof(small), format, arguments);
      // vsnprintf() returns the length the whole text needs, without the terminating zero. A text
      // of 511 characters fits the 512 bytes; one of 512 would be cut and takes the second path. A
      // negative result or an empty text writes nothing.
      if (length > 0 && size_t(length) < sizeof(small)) {
        stream.write(small, length);
      }
      else if (length > 0) {
        // The extra byte is for the terminating zero, which vsnprintf() writes but the stream does
        // not get.
        std::vector<char> buffer(size_t(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, copy);
        stream.write(buffer.data(), length);
      }
      va_end(copy);
      va_end(arguments);
    }

    // The result is a temporary that lives until the end of the full expression, so
    // text(x).c_str() may be passed straight to put() but must not be kept in a pointer.
    std::string text(const QString &value) {
      return toEightBit(value).toStdString();
    }

    //! The label of coefficient j of a polynomial of n solved coefficients.
    std::string termLabel(int n, int j) {
      // 96 is the ASCII code just before 'a', so the letters run backwards from the constant term.
      // With n = 3 the labels are "  c", " bt" and "at2" for j = 0, 1 and 2, each three characters
      // wide so that the columns stay aligned.
      const char letter = char(96 + n - j);
      if (j == 0) return std::string("  ") + letter;
      if (j == 1) return std::string(" ") + letter + "t";
      return std::string(1, letter) + "t" + std::to_string(j);
    }

    //! The same format with its last number, the adjusted sigma, as text.
    std::string sigmaAsText(const char *format) {
      // The tail is cut off by its length without being compared, so the format must end in
      // exactly "%18.8lf\n". The formats that writeImageSection() builds for a report with sigmas
      // do.
      std::string f(format);
      const std::string tail = "%18.8lf\n";
      f.replace(f.size() - tail.size(), tail.size(), "%18s\n");
      return f;
    }

    // The line starts with its newline instead of ending in one, as most header lines do, so
    // whatever follows has to bring its own. The unit becomes part of the format string and
    // therefore must not contain a percent sign. When na is set, value and unit are not used.
    void putSigma(std::ostream &stream, const char *label, double value, bool na,
                  const char *unit) {
      if (na) {
        put(stream, "\n%sN/A", label);
      }
      else {
        put(stream, (std::string("\n%s%lf ") + unit).c_str(), label, value);
      }
    }
  }


  // A prefix is joined with an underscore: "run1" and "bundleout.txt" give "run1_bundleout.txt".
  QString BundleAdjust::reportName(const QString &base) const {
    if (m_outputFilePrefix.isEmpty()) {
      return base;
    }
    return m_outputFilePrefix + "_" + base;
  }


  // The construction leaves one coefficient counted for an unsolved
  // quantity; the reports would then print solved rows for it and shift
  // the parameter columns of everything after.
  int BundleAdjust::solvedPositionCoefficients() const {
    return m_positionSolveType == PositionNone ? 0 : m_numPositionCoefficients;
  }


  int BundleAdjust::solvedPointingCoefficients() const {
    return m_cmatrixSolveType == CmatrixNone ? 0 : m_numPointingCoefficients;
  }


  // Corrections a solve did not fill (image corrections of the dense
  // least-squares methods) read 0, one rule for every writer.
  double BundleAdjust::imageCorrection(int u) const {
    // u counts through the corrections of the whole solution, not of one image:
    // writeImageSection() passes the image's ImageIndex() plus the number of the row.
    if (u < 0 || size_t(u) >= m_imageCorrections.size()) {
      return 0.0;
    }
    return m_imageCorrections(size_t(u));
  }


  // Adjusted sigmas a solve did not fill (past the observations' variance
  // vectors, or after a least-squares method without covariance) print
  // "N/A", one rule for every writer.
  bool BundleAdjust::hasImageAdjustedSigma(int image, int u, int k) const {
    // This test and imageAdjustedSigma() have to keep the same branches in the same order, because
    // the element accesses there rely on the bounds checked here. A new solution method needs a
    // branch in both.
    if (u < 0) {
      return false;
    }
    if (m_solutionMethod == "OLDSPARSE") {
      if (!m_leastSquares) return false;
      LeastSquares::SparseMatrix &covariance = m_leastSquares->CovarianceMatrix();
      return size_t(u) < gmm::mat_nrows(covariance) && size_t(u) < gmm::mat_ncols(covariance);
    }
    if (m_decompositionMethod == CHOLMOD) {
      // The variances are stored in blocks of m_numImagePartials values. With 6 partials, u = 13
      // falls into block 2, and k picks the value inside the block. If there are no image
      // partials, the block becomes -1, which avoids a division by zero and makes the answer
      // false.
      const int block = m_numImagePartials > 0 ? u / m_numImagePartials : -1;
      (void)image;
      return block >= 0 && size_t(block) < m_imageAdjustedSigmas.size() &&
             size_t(k) < m_imageAdjustedSigmas[size_t(block)].size();
    }
    if (m_decompositionMethod == SPECIALK) {
      // Here the values are read from the diagonal of m_normals, so one bound is enough as long as
      // that matrix is square.
      return size_t(u) < m_normals.size1();
    }
    return true;
  }


  // In observation mode the variances are kept per observation, so an
  // image shows those of its observation's block.
  double BundleAdjust::imageAdjustedSigma(int image, int u, int k) const {
    (void)image;
    // There are no bounds checks here: call this only after hasImageAdjustedSigma() has returned
    // true for the same arguments. This first branch takes the root of the covariance as it
    // stands, while the two below also multiply by m_sigma0.
    if (m_solutionMethod == "OLDSPARSE") {
      return std::sqrt(m_leastSquares->CovarianceMatrix()(size_t(u), size_t(u)));
    }
    if (m_decompositionMethod == CHOLMOD) {
      const int block = u / m_numImagePartials;
      // The stored value is a variance, so its root is scaled by Sigma0: a variance of 4 with a
      // Sigma0 of 0.5 gives an adjusted sigma of 1.
      return std::sqrt(m_imageAdjustedSigmas[size_t(block)](size_t(k))) * m_sigma0;
    }
    if (m_decompositionMethod == SPECIALK) {
      return std::sqrt(m_normals(size_t(u), size_t(u))) * m_sigma0;
    }
    return 0.0;
  }


  bool BundleAdjust::residualPercentilesAvailable() const {
    try {
      // The median is requested only to see whether the distribution throws; its value is dropped.
      // The pointer is not tested here, so the caller has to do that first, as OutputHeader()
      // does.
      m_residualDistribution->value(0.5);
      return true;
    }
    catch (IException &) {
      return false;
    }
  }


  bool BundleAdjust::Output() {
    if (m_outputStandard) {
      // This is the condition under which SolveCholesky() runs errorPropagation(), so the columns
      // for adjusted sigmas appear only when they were propagated. A run that stopped without
      // converging gets the plain report even if propagation was requested.
      if (m_converged && m_errorPropagation) {
        OutputWithErrorPropagation();
      }
      else {
        OutputNoErrorPropagation();
      }
    }
    if (m_outputCsv) {
      OutputPointsCSV();
      OutputImagesCSV();
    }
    if (m_outputResiduals) {
      OutputResiduals();
    }
    return true;
  }


  bool BundleAdjust::OutputNoErrorPropagation() {
    return writeTextReport(false);
  }


  bool BundleAdjust::OutputWithErrorPropagation() {
    return writeTextReport(true);
  }


  bool BundleAdjust::writeTextReport(bool withSigmas) {
    // The lambda captures by reference, which works because writeReport() calls it before
    // returning and does not store it.
    return writeReport(reportName("bundleout.txt"), [&](const QString &path) {
      // In and out: the new report file is empty, and an opening for output alone truncates it.
      std::ofstream stream(QFile::encodeName(path).constData(), std::ios::in | std::ios::out);
      if (!stream.is_open()) {
        return false;
      }
      OutputHeader(stream);
      writeImageSection(stream, withSigmas);
      writePointSections(stream, withSigmas);
      // Closing flushes the buffered text, so an error that shows only then, such as a full disk,
      // is still caught by the test of the stream after it. Testing before the close would miss
      // it.
      stream.close();
      return !stream.fail();
    });
  }


  /**
   * The report goes into a new file beside its name, renamed over it once
   * every write has succeeded, so that a full disk keeps the report of the
   * run before and fails this one instead of passing a cut file. A file
   * that cannot be made is no error, as a report file that cannot be opened
   * never was; the writer's own errors leave what it wrote, as they always
   * have.
   */
  bool BundleAdjust::writeReport(const QString &name,
                                 const std::function<bool(const QString &)> &write) {
    std::unique_ptr<ReplacementFile> file;
    try {
      // Only the making of the file is inside this try, so that an exception from the writer is
      // not mistaken for a file that cannot be created.
      file.reset(new ReplacementFile(name, Message::FileWrite(name)));
    }
    catch (IException &) {
      return false;
    }
    bool written = false;
    try {
      // The writer gets the path of the new file, not the final name, and has to write there for
      // the replacement to work.
      written = write(file->path());
    }
    catch (IException &) {
      file->commit();
      throw;
    }
    if (!written) {
      file->fail("Writing [" + file->target() + "] failed: " + Message::SystemReason(errno));
    }
    file->commit();
    return true;
  }


  bool BundleAdjust::OutputHeader(std::ofstream &s) {
    if (!s) {
      return false;
    }
    if (m_pointingfixMode) {
      put(s, "TRUEUP (POINTINGFIX or ANCHOREDIT): BUNDLE ADJUSTMENT\n=========================\n");
    }
    else {
      put(s, "TRUEUP: BUNDLE ADJUSTMENT\n=========================\n");
    }
    put(s, "\n                       Run Time: %s", text(iTime::CurrentLocalTime()).c_str());
    put(s, "\n               Network Filename: %s", text(m_cnetFileName).c_str());
    put(s, "\n                     Network Id: %s", text(m_controlNet->GetNetworkId()).c_str());
    put(s, "\n            Network Description: %s", text(m_controlNet->Description()).c_str());
    put(s, "\n                         Target: %s", text(m_controlNet->GetTarget()).c_str());
    put(s, "\n\n                   Linear Units: kilometers");
    put(s, "\n                  Angular Units: decimal degrees");

    put(s, "\n\nINPUT: SOLVE OPTIONS\n====================\n");
    put(s, m_observationMode ? "\n                   OBSERVATIONS: ON"
                             : "\n                   OBSERVATIONS: OFF");
    put(s, m_solveRadius ? "\n                         RADIUS: ON"
                         : "\n                         RADIUS: OFF");
    put(s, m_updateCubes ? "\n                         UPDATE: YES"
                         : "\n                         UPDATE: NO");
    put(s, "\n                  SOLUTION TYPE: %s", text(m_solutionMethod).c_str());
    put(s, m_errorPropagation ? "\n              ERROR PROPAGATION: ON"
                              : "\n              ERROR PROPAGATION: OFF");
    put(s, m_outlierRejection ? "\n              OUTLIER REJECTION: ON"
                              : "\n              OUTLIER REJECTION: OFF");
    put(s, "\n           REJECTION MULTIPLIER: %lf", m_rejectionMultiplier);

    put(s, "\n\nMAXIMUM LIKELIHOOD ESTIMATION\n============================\n");
    // A tier is listed as enabled only if it has both its flag and a weight function, so the
    // pointer is not followed when null. The blank line separates the tiers and is left out after
    // the last one.
    for (int t = 0; t < 3; t++) {
      const MaximumLikelihoodWFunctions *function = m_weightFunctions[t].get();
      if (m_tierEnabled[t] && function) {
        put(s, "\n                         Tier %d Enabled: TRUE", t);
        put(s, "\n               Maximum Likelihood Model: %s",
            text(MaximumLikelihoodWFunctions::modelToString(function->model())).c_str());
        put(s, "\n    Quantile used for tweaking constant: %lf", m_tierQuantiles[t]);
        // This is the constant as it stands at the end of the solve, after any changes by
        // retuneTier(), and not necessarily the one the model started with.
        put(s, "\n   Quantile weighted R^2 Residual value: %lf", function->tweakingConstant());
        put(s, "\n       Approx. weighted Residual cutoff: %s",
            text(function->weightedResidualCutoff()).c_str());
        if (t < 2) put(s, "\n");
      }
      else {
        put(s, "\n                         Tier %d Enabled: FALSE", t);
      }
    }

    put(s, "\n\nINPUT: CONVERGENCE CRITERIA\n===========================\n");
    put(s, "\n                         SIGMA0: %e", m_convergenceThreshold);
    put(s, "\n             MAXIMUM ITERATIONS: %d", m_maxIterations);

    put(s, "\n\nINPUT: CAMERA POINTING OPTIONS\n==============================\n");
    // Only the choice of all coefficients prints a degree, since the other choices already say by
    // name which terms are solved.
    switch (m_cmatrixSolveType) {
      case CmatrixNone: put(s, "\n                          CAMSOLVE: NONE"); break;
      case CmatrixAngles: put(s, "\n                          CAMSOLVE: ANGLES"); break;
      case CmatrixAnglesVelocities:
        put(s, "\n                          CAMSOLVE: ANGLES, VELOCITIES");
        break;
      case CmatrixAnglesVelocitiesAccelerations:
        put(s, "\n                          CAMSOLVE: ANGLES, VELOCITIES, ACCELERATIONS");
        break;
      case CmatrixAllCoefficients:
        put(s, "\n                          CAMSOLVE: ALL POLYNOMIAL COEFFICIENTS (%d)",
            m_ckSolveDegree);
        break;
    }
    put(s, m_solveTwist ? "\n                             TWIST: ON"
                        : "\n                             TWIST: OFF");
    put(s, m_solvePolyOverPointing ? "\n POLYNOMIAL OVER EXISTING POINTING: ON"
                                   : "\nPOLYNOMIAL OVER EXISTING POINTING : OFF");

    put(s, "\n\nINPUT: SPACECRAFT OPTIONS\n=========================\n");
    switch (m_positionSolveType) {
      case PositionNone: put(s, "\n                        SPSOLVE: NONE"); break;
      case PositionOnly: put(s, "\n                        SPSOLVE: POSITION"); break;
      case PositionVelocities:
        put(s, "\n                        SPSOLVE: POSITION, VELOCITIES");
        break;
      case PositionVelocitiesAccelerations:
        put(s, "\n                        SPSOLVE: POSITION, VELOCITIES, ACCELERATIONS");
        break;
      case PositionAllCoefficients:
        put(s, "\n                        SPSOLVE: ALL POLYNOMIAL COEFFICIENTS (%d)",
            m_spkSolveDegree);
        break;
    }
    put(s, m_solvePolyOverHermite ? "\n POLYNOMIAL OVER HERMITE SPLINE: ON"
                                  : "\nPOLYNOMIAL OVER HERMITE SPLINE : OFF");

    put(s, "\n\nINPUT: GLOBAL IMAGE PARAMETER UNCERTAINTIES\n"
           "===========================================\n");
    // A global sigma of exactly -1.0 means that none was given, and is printed as "N/A" instead of
    // as a number.
    putSigma(s, "               POINT LATITUDE SIGMA: ", m_globalLatitudeAprioriSigma,
             m_globalLatitudeAprioriSigma == -1.0, "(meters)");
    putSigma(s, "              POINT LONGITUDE SIGMA: ", m_globalLongitudeAprioriSigma,
             m_globalLongitudeAprioriSigma == -1.0, "(meters)");
    putSigma(s, "                 POINT RADIUS SIGMA: ", m_globalRadiusAprioriSigma,
             m_globalRadiusAprioriSigma == -1.0, "(meters)");
    // The sigma lists may hold fewer than the three entries printed below; a missing entry reads
    // as -1.0 and so becomes "N/A" as well.
    auto sigmaOf = [](const std::vector<double> &sigmas, size_t k) {
      return k < sigmas.size() ? sigmas[k] : -1.0;
    };
    const char *positionLabels[3] = {"          SPACECRAFT POSITION SIGMA: ",
                                     "          SPACECRAFT VELOCITY SIGMA: ",
                                     "      SPACECRAFT ACCELERATION SIGMA: "};
    const char *positionUnits[3] = {"(meters)", "(m/s)", "(m/s/s)"};
    for (int k = 0; k < 3; k++) {
      const double sigma = sigmaOf(m_positionSigmas, size_t(k));
      // Row k needs at least k + 1 solved coefficients. When only the position is solved, with one
      // coefficient, the velocity and acceleration rows show "N/A" even if sigmas were given for
      // them. The pointing rows below follow the same rule.
      putSigma(s, positionLabels[k], sigma, solvedPositionCoefficients() < k + 1 || sigma == -1.0,
               positionUnits[k]);
    }
    const char *pointingLabels[3] = {"                CAMERA ANGLES SIGMA: ",
                                     "      CAMERA ANGULAR VELOCITY SIGMA: ",
                                     "  CAMERA ANGULAR ACCELERATION SIGMA: "};
    const char *pointingUnits[3] = {"(dd)", "(dd/s)", "(dd/s/s)"};
    for (int k = 0; k < 3; k++) {
      const double sigma = sigmaOf(m_pointingSigmas, size_t(k));
      putSigma(s, pointingLabels[k], sigma, solvedPointingCoefficients() < k + 1 || sigma == -1.0,
               pointingUnits[k]);
    }

    // Sample and line of a measure count as separate observations, so 190 good and 10 rejected
    // ones are printed as 200 observations and 100 measures.
    const int good = m_numObservations;
    const int rejected = m_numRejectedObservations;
    put(s, "\n\nTRUEUP: RESULTS\n===============\n");
    put(s, "\n                         Images: %6d", m_serialNumberList->size());
    put(s, "\n                         Points: %6d", m_controlNet->GetNumValidPoints());
    put(s, "\n                 Total Measures: %6d", (good + rejected) / 2);
    put(s, "\n             Total Observations: %6d", good + rejected);
    put(s, "\n              Good Observations: %6d", good);
    put(s, "\n          Rejected Observations: %6d", rejected);
    if (m_numConstrainedPointParameters > 0) {
      put(s, "\n   Constrained Point Parameters: %6d", m_numConstrainedPointParameters);
    }
    if (m_numConstrainedImageParameters > 0) {
      put(s, "\n   Constrained Image Parameters: %6d", m_numConstrainedImageParameters);
    }
    put(s, "\n                       Unknowns: %6d", m_numUnknownParameters);
    // Rejected observations do not contribute: 190 good observations, 6 constrained point
    // parameters, no constrained image parameters and 120 unknowns leave 76 degrees of freedom.
    put(s, "\n             Degrees of Freedom: %6d",
        good + m_numConstrainedPointParameters + m_numConstrainedImageParameters -
            m_numUnknownParameters);
    put(s, "\n           Convergence Criteria: %6.3g", m_convergenceThreshold);
    put(s, "(Sigma0)");
    put(s, "\n                     Iterations: %6d", m_iteration);
    if (m_iteration >= m_maxIterations) {
      put(s, "(Maximum reached)");
    }
    put(s, "\n                         Sigma0: %30.20lf\n", m_sigma0);
    put(s, " Error Propagation Elapsed Time: %6.4lf (seconds)\n", m_errorPropagationElapsedTime);
    put(s, "             Total Elapsed Time: %6.4lf (seconds)\n", m_elapsedTime);

    // A distribution left short of its nodes (rejections, or a path that
    // does not feed it) cannot answer; its block is then left out rather
    // than ending a finished solve with the percentile error.
    if (good + rejected > 100 && m_residualDistribution && residualPercentilesAvailable()) {
      const StatCumProbDistDynCalc &d = *m_residualDistribution;
      try {
        put(s, "\n           Residual Percentiles:\n");
        // The 99 percentiles are laid out in three columns of 33 rows. Row 1 shows percentiles 1,
        // 34 and 67, and row 33 shows 33, 66 and 99.
        for (int i = 1; i <= 33; i++) {
          // The three values are fetched before the row is printed, so an exception cannot leave
          // half a row in the report.
          const double a = d.value(i / 100.0);
          const double b = d.value((i + 33) / 100.0);
          const double c = d.value((i + 66) / 100.0);
          put(s,
              "                 Percentile %3d: %+8.3lf                 Percentile %3d: %+8.3lf"
              "                 Percentile %3d: %+8.3lf\n",
              i, a, i + 33, b, i + 66, c);
        }
      }
      catch (IException &e) {
        // The caught exception is passed on as the cause of the new one. It leaves through
        // writeReport(), which commits the lines written so far before throwing it on to the
        // caller.
        throw IException(e, IException::IoError,
                         "Faiiled to output residual percentiles for bundleout", TAVI_FILEINFO);
      }
      try {
        put(s, "\n              Residual Box Plot:");
        put(s, "\n                        minimum: %+8.3lf", d.min());
        put(s, "\n                     Quartile 1: %+8.3lf", d.value(0.25));
        put(s, "\n                         Median: %+8.3lf", d.value(0.5));
        put(s, "\n                     Quartile 3: %+8.3lf", d.value(0.75));
        put(s, "\n                        maximum: %+8.3lf\n", d.max());
      }
      catch (IException &e) {
        throw IException(e, IException::IoError,
                         "Faiiled to output residual box plot for bundleout", TAVI_FILEINFO);
      }
    }

    put(s, "\nIMAGE MEASURES SUMMARY\n==========================\n\n");
    for (int i = 0; i < m_serialNumberList->size(); i++) {
      const QString serial = m_serialNumberList->serialNumber(i);
      const int valid = m_controlNet->GetNumberOfValidMeasuresInImage(serial);
      const int rejectedMeasures = m_controlNet->GetNumberOfTrueupRejectedMeasuresInImage(serial);
      // The valid count still includes the measures rejected by the adjustment, so they are
      // subtracted here. An image with 50 valid and 2 rejected measures prints "48 of 50*", where
      // the asterisk marks that something was rejected.
      const int used = valid - rejectedMeasures;
      // Takes the place of an image's statistics when the vectors are shorter than the image list,
      // so that no element past their end is read.
      const Statistics empty;
      const size_t k = size_t(i);
      const double sample = (k < m_imageSampleResidualStats.size() ? m_imageSampleResidualStats[k]
                                                                  : empty).Rms();
      const double line =
          (k < m_imageLineResidualStats.size() ? m_imageLineResidualStats[k] : empty).Rms();
      const double total =
          (k < m_imageResidualStats.size() ? m_imageResidualStats[k] : empty).Rms();
      const std::string file = text(m_serialNumberList->fileName(i));
      if (used == valid) {
        put(s, "%s   %5d of %5d %6.3lf %6.3lf %6.3lf\n", file.c_str(), valid, valid, sample, line,
            total);
      }
      else {
        put(s, "%s   %5d of %5d* %6.3lf %6.3lf %6.3lf\n", file.c_str(), used, valid, sample,
            line, total);
      }
    }
    return true;
  }


  void BundleAdjust::writeImageSection(std::ofstream &s, bool withSigmas) {
    if (withSigmas) {
      put(s, "\nIMAGE EXTERIOR ORIENTATION\n==========================\n");
    }
    else {
      put(s, "\nIMAGE EXTERIOR ORIENTATION ***J2000***\n======================================\n");
    }
    // P is the number of solved coefficients per axis and Q the number per angle. Zero selects the
    // fixed rows further down, which show the value without a correction.
    const int P = solvedPositionCoefficients();
    const int Q = solvedPointingCoefficients();

    for (int i = 0; i < m_serialNumberList->size(); i++) {
      Camera *camera = m_controlNet->Camera(i);
      if (!camera) continue;
      SpicePosition *position = camera->instrumentPosition();
      SpiceRotation *rotation = camera->instrumentRotation();
      if (!position || !rotation) continue;
      // The start index is asked for each image instead of being counted along, so an image
      // skipped above for want of a camera, position or rotation does not shift the corrections of
      // those after it.
      const int u0 = ImageIndex(i);

      std::vector<double> axes[3];
      if (m_positionSolveType != PositionNone) {
        position->GetPolynomial(axes[0], axes[1], axes[2]);
      }
      else {
        // Without a solved polynomial the value at the centre is stored as a single coefficient,
        // so the rows below can read element 0 in both cases. The angles are treated likewise.
        const std::vector<double> centre = position->GetCenterCoordinate();
        for (int a = 0; a < 3; a++) axes[a] = {centre[size_t(a)]};
      }
      std::vector<double> angles[3];
      if (m_cmatrixSolveType != CmatrixNone) {
        rotation->GetPolynomial(angles[0], angles[1], angles[2]);
      }
      else {
        const std::vector<double> centre = rotation->GetCenterAngles();
        for (int a = 0; a < 3; a++) angles[a] = {centre[size_t(a)]};
      }

      put(s, "\nImage Full File Name: %s\n", text(m_serialNumberList->fileName(i)).c_str());
      put(s, withSigmas ? "\nImage Serial Number: %s\n" : "\n Image Serial Number: %s\n",
          text(m_serialNumberList->serialNumber(i)).c_str());
      put(s, "\n    Image         Initial              Total               Final             "
             "Initial           Final\nParameter         Value              Correction            "
             "Value             Accuracy          Accuracy\n");

      // k is the place of the next solved row within the image's parameters: the coefficients of
      // X, Y and Z, then those of RA, DEC and, if solved, twist. The rows have to be printed in
      // the order in which the solution stores the parameters, since a row moved elsewhere would
      // show the correction and sigma of another one. Rows of unsolved quantities bypass this
      // lambda and leave k alone.
      int k = 0;
      // One solved row: the adjusted sigma, scaled, or "N/A" where the solve left none.
      auto row = [&](const char *format, const std::string &label, double v, double scale,
                     double apriori) {
        const int u = u0 + k;
        // The polynomials already include the corrections, so the initial value is found by
        // subtracting: a final value of 10.5 with a correction of 0.5 started at 10.0. The scale
        // turns radians into degrees for the angles and is 1.0 for positions; the a priori sigma
        // is printed without it.
        const double delta = imageCorrection(u);
        if (!withSigmas) {
          put(s, format, label.c_str(), (v - delta) * scale, delta * scale, v * scale, apriori,
              "N/A");
        }
        else if (hasImageAdjustedSigma(i, u, k)) {
          put(s, format, label.c_str(), (v - delta) * scale, delta * scale, v * scale, apriori,
              imageAdjustedSigma(i, u, k) * scale);
        }
        else {
          // The format ends in a conversion for a double here, and passing text to it would be
          // undefined behaviour, so its tail is changed to a string field of the same width first.
          put(s, sigmaAsText(format).c_str(), label.c_str(), (v - delta) * scale, delta * scale,
              v * scale, apriori, "N/A");
        }
        k++;
      };
      auto coefficient = [](const std::vector<double> &values, int j) {
        return size_t(j) < values.size() ? values[size_t(j)] : 0.0;
      };
      auto sigmaOf = [](const std::vector<double> &sigmas, int j) {
        return size_t(j) < sigmas.size() ? sigmas[size_t(j)] : -1.0;
      };

      const char *axisNames[3] = {"X", "Y", "Z"};
      if (P >= 1) {
        for (int a = 0; a < 3; a++) {
          for (int j = 0; j < P; j++) {
            std::string format;
            // Only the first row of an axis carries its name. The heads "  X (" and "    (" both
            // take five characters, so the labels of the higher terms stay below the first.
            if (j == 0) format = std::string("  ") + axisNames[a] + " (%s)";
            else format = "    (%s)";
            // The last field has to agree with what row() passes: a number when the report has
            // sigmas, and the text "N/A" when it has none.
            format += withSigmas ? "%17.8lf%21.8lf%20.8lf%18.8lf%18.8lf\n"
                                 : "%17.8lf%21.8lf%20.8lf%18.8lf%18s\n";
            row(format.c_str(), termLabel(P, j), coefficient(axes[a], j), 1.0,
                sigmaOf(m_positionSigmas, j));
          }
        }
      }
      else {
        for (int a = 0; a < 3; a++) {
          // A position that was not solved has equal initial and final values and a correction of
          // zero.
          const double v = coefficient(axes[a], 0);
          const std::string head = std::string("        ") + axisNames[a];
          if (withSigmas) {
            put(s, (head + "%17.8lf%21.8lf%20.8lf%18.8lf%18s\n").c_str(), v, 0.0, v, 0.0, "N/A");
          }
          else {
            put(s, (head + "%17.8lf%21.8lf%20.8lf%18s%18s\n").c_str(), v, 0.0, v, "N/A", "N/A");
          }
        }
      }

      if (Q >= 1) {
        const char *angleHeads[3] = {" RA (", "DEC (", "TWI ("};
        // With twist unsolved there are only two angles among the parameters, so Q = 3 gives 6
        // solved rows and not 9. Going on to the third angle would move k into parameters that
        // belong to something else.
        const int solvedAngles = m_solveTwist ? 3 : 2;
        for (int a = 0; a < solvedAngles; a++) {
          for (int j = 0; j < Q; j++) {
            std::string format = j == 0 ? std::string(angleHeads[a]) + "%s)" : "    (%s)";
            format += withSigmas ? "%17.8lf%21.8lf%20.8lf%18.8lf%18.8lf\n"
                                 : "%17.8lf%21.8lf%20.8lf%18.8lf%18s\n";
            row(format.c_str(), termLabel(Q, j), coefficient(angles[a], j), DegreesPerRadian,
                sigmaOf(m_pointingSigmas, j));
          }
        }
        if (!m_solveTwist) {
          // The twist is still shown when it is held fixed, as its constant term in degrees with a
          // zero correction.
          const double v = coefficient(angles[2], 0) * DegreesPerRadian;
          put(s, "    TWIST%17.8lf%21.8lf%20.8lf%18.8lf%18s\n", v, 0.0, v, 0.0, "N/A");
        }
      }
      else {
        const char *heads[3] = {"       RA", "      DEC", "    TWIST"};
        for (int a = 0; a < 3; a++) {
          const double v = coefficient(angles[a], 0) * DegreesPerRadian;
          put(s, (std::string(heads[a]) + "%17.8lf%21.8lf%20.8lf%18.8lf%18s\n").c_str(), v, 0.0,
              v, 0.0, "N/A");
        }
      }
    }
  }


  void BundleAdjust::writePointSections(std::ofstream &s, bool withSigmas) {
    if (withSigmas) {
      // A sigma no point has (the dense least-squares methods keep no
      // covariance) is "N/A", as the radius sigmas of a solve without radii.
      const auto summary = [&s](const char *label, double value, const QString *pointId,
                                const char *end) {
        // A special pixel value marks a statistic that has no number. The RMS lines pass a null
        // point id because they belong to no single point, while minimum and maximum name theirs.
        // The end text adds the blank line between the groups.
        if (IsSpecial(value)) {
          put(s, "%s                 N/A\n%s", label, end);
        }
        else if (!pointId) {
          put(s, "%s%20.8lf\n%s", label, value, end);
        }
        else {
          put(s, "%s%20.8lf at %s\n%s", label, value, text(*pointId).c_str(), end);
        }
      };
      put(s, "\n\n\nPOINTS UNCERTAINTY SUMMARY\n==========================\n\n");
      summary(" RMS Sigma Latitude(m)", m_rmsSigmaLatitude, nullptr, "");
      summary(" MIN Sigma Latitude(m)", m_minSigmaLatitude, &m_minSigmaLatitudePointId, "");
      summary(" MAX Sigma Latitude(m)", m_maxSigmaLatitude, &m_maxSigmaLatitudePointId,
              "\n");
      summary("RMS Sigma Longitude(m)", m_rmsSigmaLongitude, nullptr, "");
      summary("MIN Sigma Longitude(m)", m_minSigmaLongitude, &m_minSigmaLongitudePointId,
              "");
      summary("MAX Sigma Longitude(m)", m_maxSigmaLongitude, &m_maxSigmaLongitudePointId,
              "\n");
      if (m_solveRadius) {
        summary("   RMS Sigma Radius(m)", m_rmsSigmaRadius, nullptr, "");
        summary("   MIN Sigma Radius(m)", m_minSigmaRadius, &m_minSigmaRadiusPointId, "");
        summary("   MAX Sigma Radius(m)", m_maxSigmaRadius, &m_maxSigmaRadiusPointId, "");
      }
      else {
        put(s, "   RMS Sigma Radius(m)                 N/A\n");
        put(s, "   MIN Sigma Radius(m)                 N/A\n");
        put(s, "   MAX Sigma Radius(m)                 N/A\n");
      }
      // The empty string printed through "%103s" yields 103 blanks, which place the upper heading
      // line over the sigma columns. The width has to change with the column widths of the rows
      // below.
      put(s,
          "\n\nPOINTS SUMMARY\n==============\n%103sSigma          Sigma              Sigma\n"
          "           Label         Status     Rays    RMS        Latitude       Longitude"
          "          Radius        Latitude       Longitude          Radius\n",
          "");
    }
    else {
      put(s, "\n\n\n");
      put(s,
          "\nPOINTS SUMMARY\n==============\n%99sSigma           Sigma           Sigma\n"
          "           Label      Status     Rays   RMS        Latitude       Longitude"
          "          Radius        Latitude        Longitude       Radius\n",
          "");
    }

    // Both sections list the same points: their values are read once.
    struct Listed {
      // The pointer refers to a point of the control network, which must not lose points while the
      // list is in use.
      const ControlPoint *point;
      std::string id;
      int measures, used;
      double lat, lon, radius, sigmaLat, sigmaLon, sigmaRadius;
    };
    std::vector<Listed> listed;
    const int points = m_controlNet->GetNumPoints();
    for (int i = 0; i < points; i++) {
      const ControlPoint *point = m_controlNet->GetPoint(i);
      if (point->IsIgnored()) continue;
      const SurfacePoint sp = point->GetAdjustedSurfacePoint();
      Listed entry{point, text(point->GetId()), point->GetNumMeasures(), 0,
                   sp.GetLatitude().degrees(), sp.GetLongitude().degrees(),
                   sp.GetLocalRadius().meters(), 0.0, 0.0, 0.0};
      // The rows show used rays against all rays: 7 measures with 2 rejected print as "5 of 7".
      entry.used = entry.measures - point->GetNumberOfRejectedMeasures();
      // Otherwise the sigmas stay at 0.0 and are not printed, as the rows of the plain report put
      // "N/A" in those columns.
      if (withSigmas) {
        entry.sigmaLat = sp.GetLatSigmaDistance().meters();
        entry.sigmaLon = sp.GetLonSigmaDistance().meters();
        entry.sigmaRadius = sp.GetLocalRadiusSigma().meters();
      }
      listed.push_back(entry);
    }

    for (const Listed &e : listed) {
      if (withSigmas) {
        std::string sigmas;
        // The sigma columns are made as text first, since a sigma may be missing, and the row
        // takes all three through one "%s".
        for (double sigma : {e.sigmaLat, e.sigmaLon, e.sigmaRadius}) {
          appendSigma(sigmas, sigma, 16, 8);
        }
        // The radius is kept in meters, while the report's linear unit is the kilometer, hence the
        // factor 0.001.
        put(s, "%16s%15s%5d of %d%6.2lf%16.8lf%16.8lf%16.8lf%s\n", e.id.c_str(),
            pointStatusText(*e.point), e.used, e.measures, e.point->GetResidualRms(), e.lat, e.lon,
            e.radius * 0.001, sigmas.c_str());
      }
      else {
        put(s, "%16s%12s%4d of %d%6.2lf%16.8lf%16.8lf%16.8lf%11s%16s%16s\n", e.id.c_str(),
            pointStatusText(*e.point), e.used, e.measures, e.point->GetResidualRms(), e.lat, e.lon,
            e.radius * 0.001, "N/A", "N/A", "N/A");
      }
    }

    put(s, "\n\nPOINTS DETAIL\n=============\n\n");
    // n counts the listed points, not those of the network, because the corrections and a priori
    // sigmas are read by that count. If the second of three points is ignored, the third one reads
    // entry 1. The filter that built the list therefore has to match the one used when these
    // vectors were filled.
    size_t n = 0;
    for (const Listed &e : listed) {
      const ControlPoint *point = e.point;
      const int measures = e.measures;
      const int used = e.used;
      const double lat = e.lat;
      const double lon = e.lon;
      const double radius = e.radius;
      // Points without an entry in the vectors keep these zeros, so their initial and final values
      // come out equal.
      PointVector c = boost::numeric::ublas::zero_vector<double>(3);
      PointVector a = boost::numeric::ublas::zero_vector<double>(3);
      if (n < m_pointCorrections.size()) c = m_pointCorrections[n];
      if (n < m_pointAprioriSigmas.size()) a = m_pointAprioriSigmas[n];
      n++;

      put(s, " Label: %s\nStatus: %s\n  Rays: %d of %d\n", e.id.c_str(), pointStatusText(*point),
          used, measures);
      put(s, "\n     Point         Initial               Total               Total              "
             "Final             Initial             Final\nCoordinate          Value             "
             "Correction          Correction            Value             Accuracy          "
             "Accuracy\n                 (dd/dd/km)           (dd/dd/km)           (Meters)      "
             "     (dd/dd/km)          (Meters)          (Meters)\n");
      // The five values are initial, correction, correction in meters, final and a priori sigma.
      // The correction is in radians: 0.001 at a final latitude of 10 degrees is about 0.0573
      // degrees, so the initial latitude was about 9.9427.
      const double latValues[5] = {lat - c(0) * DegreesPerRadian, c(0) * DegreesPerRadian,
                                   c(0) * m_radiansToMeters, lat, a(0)};
      // Circles of latitude shrink towards the poles, so the distance in meters takes the cosine
      // of the final latitude: at 60 degrees the same correction in longitude covers half the
      // distance it does at the equator.
      const double lonValues[5] = {lon - c(1) * DegreesPerRadian, c(1) * DegreesPerRadian,
                                   c(1) * m_radiansToMeters * std::cos(lat * RadiansPerDegree),
                                   lon, a(1)};
      // The radius is in meters but its correction in kilometers. A radius of 1737400 with a
      // correction of 0.5 gives 1736.9 as initial value, 500 meters of correction and 1737.4 as
      // final value.
      const double radValues[5] = {(radius - 1000.0 * c(2)) * 0.001, c(2), 1000.0 * c(2),
                                   radius * 0.001, a(2)};
      // The rows "<label>%17.8lf%21.8lf%20.8lf%20.8lf%18.8lf" and the final
      // accuracy, "%18.8lf" or "%18s" with "N/A"; the radius row ends in an
      // empty line.
      const char *labels[3] = {"  LATITUDE", " LONGITUDE", "    RADIUS"};
      const double *rows[3] = {latValues, lonValues, radValues};
      const double sigmas[3] = {e.sigmaLat, e.sigmaLon, e.sigmaRadius};
      // These widths belong to the heading printed above and have to be changed together with it.
      const int widths[5] = {17, 21, 20, 20, 18};
      // This variable hides the helper function text() for the rest of the loop body, so strings
      // needed below must be converted before it.
      std::string text;
      for (int r = 0; r < 3; r++) {
        text += labels[r];
        for (int k = 0; k < 5; k++) appendFixed(text, rows[r][k], widths[k], 8);
        if (withSigmas) appendSigma(text, sigmas[r], 18, 8);
        else appendRight(text, "N/A", 18);
        text += r == 2 ? "\n\n" : "\n";
      }
      // The three rows go out in one unformatted write by length, so their content is not read as
      // a format string.
      s.write(text.data(), std::streamsize(text.size()));
    }
  }
}
