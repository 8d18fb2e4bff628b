/*
 * Refines a coarse chip match to sub-pixel precision by iterated least squares, solving for an
 * affine warp together with a radiometric shift and gain. Registration resamples the search chip
 * through the running transform, has algorithm solve eight corrections from the pixel differences,
 * and adds them until they are small enough. errorAnalysis then turns the last solution into
 * eigenvalues of the translation covariance, and CheckConstraints accepts or rejects the result. A
 * seed transform has to be set before the Registration it is meant for, since that call uses it
 * up. Failures travel as codes through logError, which counts them for AlgorithmStatistics.
 */
#include "Gruen.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <optional>


#include "Affine.h"
#include "Chip.h"
#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlObject.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace {
    const char *const DefaultDefinitionFile =
        "$base/templates/autoreg/pairmatch.adaptgruen.p1515s3030.def";

    // A standard mutex, which the thread sanitizer sees.
    std::mutex &defaultsLock() {
      // A function-local static is built on the first call, so it exists even when another file's
      // static initialisation asks for it early.
      static std::mutex lock;
      return lock;
    }

    Pvl &defaultsDocument() {
      static Pvl document;
      return document;
    }

    /**
     * Factorises the symmetric n x n matrix a (rows stride apart) in place:
     * the factor's lower triangle below the diagonal, its diagonal in p; the
     * upper triangle keeps the input.
     */
    void choleskyFactor(double *a, int stride, double *p, int n) {
      // Columns are finished left to right, and each entry uses only earlier columns. For the
      // matrix (4 2; 2 5), p[0] is 2, the entry below it becomes 2 / 2 = 1, and p[1] is the root
      // of 5 - 1, which is 2.
      for (int i = 0; i < n; i++) {
        for (int j = i; j < n; j++) {
          double sum = a[i * stride + j];
          for (int k = i - 1; k >= 0; k--) {
            sum -= a[i * stride + k] * a[j * stride + k];
          }
          if (i == j) {
            // A sum that is not a number is no more positive than zero.
            if (!(sum > 0.0)) {
              throw IException(IException::ProgrammerError,
                               "Choldc failed - matrix not postive definite", TAVI_FILEINFO);
            }
            p[i] = std::sqrt(sum);
          }
          else {
            // p[i] is already set here because j starts at i, so the diagonal case runs first.
            // Writing to (j, i) leaves the upper triangle intact, from which later sums still read
            // their input.
            a[j * stride + i] = sum / p[i];
          }
        }
      }
    }

    //! Solves L Lt y = b with the factor of choleskyFactor.
    void choleskySolve(const double *a, int stride, const double *p, const double *b, double *y,
                       int n) {
      // The forward pass solves L z = b into y. With the factor of (4 2; 2 5) and b = (8, 14), y
      // becomes 8 / 2 = 4 and (14 - 4) / 2 = 5.
      for (int k = 0; k < n; k++) {
        double sum = b[k];
        for (int m = k - 1; m >= 0; m--) sum -= a[k * stride + m] * y[m];
        y[k] = sum / p[k];
      }
      // The backward pass solves Lt y = z in place, from the last element down, so every y[m] it
      // reads is already final. The example goes on with 5 / 2 = 2.5 and (4 - 2.5) / 2 = 0.75.
      for (int k = n - 1; k >= 0; k--) {
        double sum = y[k];
        for (int m = k + 1; m < n; m++) sum -= a[m * stride + k] * y[m];
        y[k] = sum / p[k];
      }
    }
  }


  // AffineRadio

  AffineRadio::AffineRadio() : matrix(3, 3, 0.0), radiometric() {
    setIdentity();
  }


  // The matrix is copied with copy() so that this object has its own elements; Registration
  // changes its running transform while the source must stay as it was.
  AffineRadio::AffineRadio(const AffineRadio &other)
      : matrix(other.matrix.copy()), radiometric(other.radiometric) {
  }


  // Takes a solution vector in the order setIncrement expects; any length other than 8 throws
  // before an element is read.
  AffineRadio::AffineRadio(const GVector &alpha) : matrix(3, 3, 0.0), radiometric() {
    if (alpha.dim1() != 8) {
      throw IException(IException::ProgrammerError,
                       "Alpha array for AffineRadio must have 8 elements  but has " +
                           toString(alpha.dim1()),
                       TAVI_FILEINFO);
    }
    double values[8];
    for (int i = 0; i < 8; i++) values[i] = alpha[i];
    setIncrement(values);
  }


  AffineRadio &AffineRadio::operator=(const AffineRadio &other) {
    if (this != &other) {
      // With equal dimensions the elements are written into the storage already held; only a
      // matrix of another shape is replaced by a new copy.
      if (matrix.dim1() == other.matrix.dim1() && matrix.dim2() == other.matrix.dim2()) {
        for (int i = 0; i < matrix.dim1(); i++) {
          for (int j = 0; j < matrix.dim2(); j++) matrix[i][j] = other.matrix[i][j];
        }
      }
      else {
        matrix = other.matrix.copy();
      }
      radiometric = other.radiometric;
    }
    return *this;
  }


  void AffineRadio::setIdentity() {
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) matrix[i][j] = (i == j) ? 1.0 : 0.0;
    }
  }


  // The order of alpha is that of the design row in algorithm: translation first, then the two
  // linear terms, for sample (0 to 2) and for line (3 to 5), then shift and gain. An alpha
  // starting 0.5, 0.02, 0 gives the first row 1.02, 0, 0.5.
  void AffineRadio::setIncrement(const double alpha[8]) {
    setIdentity();
    matrix[0][0] += alpha[1];
    matrix[0][1] += alpha[2];
    matrix[0][2] += alpha[0];
    matrix[1][0] += alpha[4];
    matrix[1][1] += alpha[5];
    matrix[1][2] += alpha[3];
    radiometric.shift = alpha[6];
    radiometric.gain = alpha[7];
  }


  // Adds the parameters element by element; the matrices are not multiplied. Both carry the ones
  // of the identity, so one set is taken off again: 1.02 and 1.01 combine to 1.03. The third row
  // is left alone.
  void AffineRadio::addIncrement(const AffineRadio &increment) {
    for (int i = 0; i < 2; i++) {
      for (int j = 0; j < 3; j++) {
        const double identity = (i == j) ? 1.0 : 0.0;
        matrix[i][j] = matrix[i][j] + increment.matrix[i][j] - identity;
      }
    }
    radiometric.shift += increment.radiometric.shift;
    radiometric.gain += increment.radiometric.gain;
  }


  // Multiplies the translation from the left, so the offset is applied after the existing warp
  // and, with a last row of (0, 0, 1), changes only the third column: 0.5 moved by 3 becomes 3.5.
  void AffineRadio::translate(double sample, double line) {
    const double t[3][3] = {{1.0, 0.0, sample}, {0.0, 1.0, line}, {0.0, 0.0, 1.0}};
    double product[3][3];
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) {
        double sum = 0.0;
        for (int k = 0; k < 3; k++) sum += t[i][k] * matrix[k][j];
        product[i][j] = sum;
      }
    }
    // The product is gathered apart and copied back at the end, because each of its elements still
    // needs the old matrix.
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) matrix[i][j] = product[i][j];
    }
  }


  // Gruen

  Gruen::Gruen() : Gruen(defaultDefinitionCopy(), DefaultDefinition()) {
  }


  // The tag type separates this constructor from the public one. The named parameter is an lvalue,
  // so the call goes to the Pvl & constructor, and the temporary lives until construction is
  // complete.
  Gruen::Gruen(Pvl &&definition, DefaultDefinition) : Gruen(definition) {
  }


  Gruen::Gruen(Pvl &definition)
      : AutoReg(definition), m_prof(), m_maxIters(0), m_transTol(0.0), m_scaleTol(0.0),
        m_shearTol(0.0), m_affineTol(0.0), m_spiceTol(0.0), m_shiftTol(0.0),
        m_rgainMinTol(0.0), m_rgainMaxTol(0.0), m_defGain(0.0), m_defShift(0.0), m_errors(),
        m_unclassified(0), m_callCount(0), m_nIters(0), m_totalIterations(0), m_filePattern(),
        m_defAffine(), m_affine(), m_point() {
    init(definition);
  }


  Gruen::~Gruen() = default;


  Pvl &Gruen::getDefaultParameters() {
    std::lock_guard<std::mutex> locker(defaultsLock());
    // Every call reads the file again into the one shared document, so values changed through an
    // earlier reference are replaced.
    defaultsDocument() = Pvl(DefaultDefinitionFile);
    return defaultsDocument();
  }


  Pvl Gruen::defaultDefinitionCopy() {
    // A matcher reads its own copy rather than copying the shared document:
    // a copy would share the document's strings (Qt shares them implicitly),
    // and the next refill on another thread would free them under it.
    return Pvl(DefaultDefinitionFile);
  }


  void Gruen::init(Pvl &definition) {
    // A full registration definition holds the Algorithm group somewhere below its object, hence
    // the traversing search; without that object the document itself is taken as the profile.
    if (definition.hasObject("AutoRegistration")) {
      m_prof = DbProfile(definition.findGroup("Algorithm", Pvl::Traverse));
    }
    else {
      m_prof = DbProfile(definition);
    }
    if (m_prof.Name().isEmpty()) m_prof.setName("Gruen");

    // Limits that are absent from the profile default to the largest double, or its negative, so
    // that their tests do not reject ordinary values.
    const double largest = std::numeric_limits<double>::max();
    m_maxIters = toInt(ConfKey(m_prof, "MaximumIterations", toString(30)));
    m_transTol = toDouble(ConfKey(m_prof, "AffineTranslationTolerance", toString(0.1, 14)));
    m_scaleTol = toDouble(ConfKey(m_prof, "AffineScaleTolerance", toString(0.3, 14)));
    // The shear default is the scale tolerance just read, so this line has to come after it: a
    // profile that sets only AffineScaleTolerance to 0.2 gets 0.2 for both.
    m_shearTol = toDouble(ConfKey(m_prof, "AffineShearTolerance", toString(m_scaleTol, 14)));
    m_affineTol = toDouble(ConfKey(m_prof, "AffineTolerance", toString(largest, 14)));
    m_spiceTol = toDouble(ConfKey(m_prof, "SpiceTolerance", toString(largest, 14)));
    m_shiftTol = toDouble(ConfKey(m_prof, "RadioShiftTolerance", toString(largest, 14)));
    m_rgainMinTol = toDouble(ConfKey(m_prof, "RadioGainMinTolerance", toString(-largest, 14)));
    m_rgainMaxTol = toDouble(ConfKey(m_prof, "RadioGainMaxTolerance", toString(largest, 14)));
    m_defGain = toDouble(ConfKey(m_prof, "DefaultRadioGain", toString(0.0, 14)));
    m_defShift = toDouble(ConfKey(m_prof, "DefaultRadioShift", toString(0.0, 14)));

    m_callCount = 0;
    m_nIters = 0;
    m_totalIterations = 0;
    m_filePattern = "";
    m_errors = initErrorList();
    m_unclassified = 0;

    m_defAffine = AffineRadio();
    m_defAffine.radiometric = Radiometric(m_defShift, m_defGain);

    m_point = MatchPoint(m_affine);
  }


  QString Gruen::ConfKey(const DbProfile &profile, const QString &name, const QString &fallback,
                         int index) const {
    // The fallback also serves a keyword with too few values: index is 0-based, so a keyword of
    // two values has nothing at index 2.
    if (!profile.exists(name)) return fallback;
    if (profile.count(name) <= index) return fallback;
    return profile.value(name, index);
  }


  PvlKeyword Gruen::ValidateKey(const QString name, const double &value,
                                const QString &unit) const {
    if (IsSpecial(value)) return PvlKeyword(name, "NULL");
    return PvlKeyword(name, toString(value, 14), unit);
  }


  PvlKeyword Gruen::ParameterKey(const QString &name, const double &value,
                                 const QString &unit) const {
    // The test is whether the profile names the keyword, not what the limit is. A limit left to
    // its default is logged as Unbounded instead of as a huge number.
    if (m_prof.exists(name)) return ValidateKey(name, value, unit);
    return PvlKeyword(name, "Unbounded");
  }


  Gruen::ErrorList Gruen::initErrorList() const {
    // The position in this list is the error code less one, so 4 is AffineNotInvertable. The codes
    // passed to logError rely on this order, and a new name needs the loop bound raised with it.
    static const char *const names[] = {"NotEnoughPoints",       "CholeskyFailed",
                                        "EigenSolutionFailed",   "AffineNotInvertable",
                                        "MaxIterationsExceeded", "RadShiftExceeded",
                                        "RadGainExceeded",       "MaxEigenExceeded",
                                        "AffineDistExceeded"};
    ErrorList errors;
    for (int code = 1; code <= 9; code++) {
      errors.add(code, ErrorCounter(code, names[code - 1]));
    }
    return errors;
  }


  // Returns the code unchanged so that a caller can count a failure and return it in one
  // statement. The message is not kept; a code outside the list goes to the unclassified count.
  int Gruen::logError(int code, const QString &) {
    if (m_errors.exists(code)) {
      m_errors.get(code).count++;
    }
    else {
      m_unclassified++;
    }
    return code;
  }


  BigInt Gruen::errorCount(int code) const {
    // Every unknown code gets the same number, the total of all unclassified errors.
    return m_errors.exists(code) ? m_errors.get(code).count : m_unclassified;
  }


  // The seed holds for the next Registration only, which copies it and then resets m_affine.
  void Gruen::setAffineRadio(const AffineRadio &seed) {
    m_affine = seed;
  }


  void Gruen::setAffineRadio() {
    // This seed is the identity warp with the DefaultRadioShift and DefaultRadioGain of the
    // profile.
    m_affine = m_defAffine;
  }


  AffineTolerances Gruen::getAffineTolerance() const {
    return AffineTolerances{m_transTol, m_scaleTol, m_shearTol};
  }


  void Gruen::WriteSubsearchChips(const QString &pattern) {
    // The pattern names the chips of one Registration; that call clears it, so it must be set
    // again for another.
    m_filePattern = pattern;
  }


  void Gruen::resetStats() {
    // Only the four accumulators are cleared. The error counts, the call count and the total of
    // iterations run on.
    m_statsIterations.Reset();
    m_eigenStat.Reset();
    m_shiftStat.Reset();
    m_gainStat.Reset();
  }


  PvlGroup Gruen::ParameterLog() const {
    PvlGroup log("GruenParameters");
    log += PvlKeyword("MaximumIterations", toString(m_maxIters));
    log += ValidateKey("AffineScaleTolerance", m_scaleTol);
    log += ValidateKey("AffineShearTolerance", m_shearTol);
    log += ValidateKey("AffineTranslationTolerance", m_transTol);
    log += ParameterKey("AffineTolerance", m_affineTol);
    log += ParameterKey("SpiceTolerance", m_spiceTol);
    log += ParameterKey("RadioShiftTolerance", m_shiftTol);
    log += ParameterKey("RadioGainMinTolerance", m_rgainMinTol);
    log += ParameterKey("RadioGainMaxTolerance", m_rgainMaxTol);
    log += ValidateKey("DefaultRadioGain", m_defGain);
    log += ValidateKey("DefaultRadioShift", m_defShift);
    return log;
  }


  PvlGroup Gruen::StatsLog() const {
    PvlGroup log("GruenStatistics");
    log += PvlKeyword("TotalIterations", toString(m_totalIterations));
    const struct {
      const char *prefix;
      const Statistics *stats;
    } accumulators[] = {{"Iteration", &m_statsIterations},
                        {"Eigen", &m_eigenStat},
                        {"RadioShift", &m_shiftStat},
                        {"RadioGain", &m_gainStat}};
    // The prefix is joined to each statistic's name, giving keywords such as RadioShiftMinimum.
    for (const auto &entry : accumulators) {
      const QString prefix = entry.prefix;
      log += ValidateKey(prefix + "Minimum", entry.stats->Minimum());
      log += ValidateKey(prefix + "Average", entry.stats->Average());
      log += ValidateKey(prefix + "Maximum", entry.stats->Maximum());
      log += ValidateKey(prefix + "StandardDeviation", entry.stats->StandardDeviation());
    }
    return log;
  }


  Pvl Gruen::AlgorithmStatistics(Pvl &pvl) {
    PvlGroup failures("GruenFailures");
    failures += PvlKeyword("Name", AlgorithmName());
    failures += PvlKeyword("Mode", "Adaptive");
    for (int i = 0; i < m_errors.size(); i++) {
      const ErrorCounter &entry = m_errors.getNth(i);
      failures += PvlKeyword(entry.name, toString(entry.count));
    }
    if (m_unclassified > 0) {
      failures += PvlKeyword("UnclassifiedErrors", toString(m_unclassified));
    }
    pvl.addGroup(failures);
    pvl.addGroup(StatsLog());
    pvl.addGroup(ParameterLog());
    return pvl;
  }


  // The unnamed arguments are not used: the search starts at bestSample and bestLine and may move
  // freely from there. The result is a status for the base class, while the detailed code stays in
  // the match point.
  int Gruen::Registration(Chip &searchChip, Chip &patternChip, Chip &fitChip, int, int, int,
                          int, int bestSample, int bestLine) {
    m_callCount++;
    // The pattern is taken and cleared before anything can fail, so a registration that ends early
    // uses it up as well.
    const QString chipPattern = m_filePattern;
    m_filePattern = "";

    patternChip.SetChipPosition(patternChip.TackSample(), patternChip.TackLine());
    searchChip.SetChipPosition(searchChip.TackSample(), searchChip.TackLine());

    MatchPoint point;
    point.pair = PointPair(Coordinate(patternChip.CubeLine(), patternChip.CubeSample()),
                           Coordinate(searchChip.CubeLine(), searchChip.CubeSample()));

    fitChip = searchChip;
    // The fit chip must have the pattern's size, because algorithm addresses both value arrays
    // with one index.
    fitChip.SetSize(patternChip.Samples(), patternChip.Lines());

    const AffineTolerances tolerances = getAffineTolerance();
    const double ns = fitChip.Samples();
    const double nl = fitChip.Lines();
    // Linear terms are limited by the displacement they cause at the chip's edge, hence the
    // division by half the size. With 15 samples and a scale tolerance of 0.3 the limit is 0.3 /
    // 7, about 0.043. The order has to match that of changes below.
    const double tolerance[6] = {tolerances.scale / ((ns - 1.0) * 0.5),
                                 tolerances.shear / ((nl - 1.0) * 0.5),
                                 tolerances.translation,
                                 tolerances.shear / ((ns - 1.0) * 0.5),
                                 tolerances.scale / ((nl - 1.0) * 0.5),
                                 tolerances.translation};

    // The seed is copied and reset before the loop, so whichever way this call ends, the next one
    // does not inherit it.
    AffineRadio running(m_affine);
    m_affine = AffineRadio();
    // The coarse match enters as a translation: a best sample of 18 with the tack at 15 starts the
    // warp 3 samples to the right.
    running.translate(bestSample - searchChip.TackSample(), bestLine - searchChip.TackLine());

    AffineRadio increment;
    GMatrix inverse(8, 8, 0.0);
    BigInt points = 0;
    double squareSum = 0.0;

    // Each iteration resamples the values only; the fit chip takes the
    // transform of the last resampling once, whichever way the registration
    // ends, so it ends as a full extraction per iteration would leave it.
    std::optional<Affine> extracted;
    // Without any resampling, extracted is empty and the fit chip keeps the transform copied from
    // the search chip.
    auto finish = [&](int status) {
      if (extracted) searchChip.SetExtractTransform(fitChip, *extracted);
      return status;
    };

    m_nIters = 0;
    while (true) {
      // Built in place: a default transform first would allocate its own.
      std::optional<Affine> affine;
      // The transform is built before resampling, so a matrix it refuses ends the call with the
      // values and transform of the previous iteration still matching.
      try {
        affine.emplace(running.matrix);
      }
      catch (IException &) {
        point.status = logError(4, "Affine invalid/not invertable");
        return finish(Status(point));
      }

      // The two rows map an offset from the fit chip's tack to one in the search chip; the third
      // row is not needed for an affine warp.
      const double forward[2][3] = {
          {running.matrix[0][0], running.matrix[0][1], running.matrix[0][2]},
          {running.matrix[1][0], running.matrix[1][1], running.matrix[1][2]}};
      searchChip.ExtractValues(fitChip, forward);
      extracted = std::move(affine);

      if (!chipPattern.isEmpty()) {
        // ExtractValues leaves the transform alone, so a chip to be written needs it set now
        // rather than at the end.
        searchChip.SetExtractTransform(fitChip, *extracted);
        // The counters are padded with zeros so that names sort in order: pattern sub, call 12 and
        // iteration 3 give subC000012I003.cub. The first iteration is numbered 000.
        const QString name = chipPattern + "C" + QString("%1").arg(m_callCount, 6, 10, QChar('0')) +
                             "I" + QString("%1").arg(m_nIters, 3, 10, QChar('0')) + ".cub";
        fitChip.Write(name);
      }

      // points, squareSum and inverse are overwritten each time, so after convergence they
      // describe the last solution, which errorAnalysis needs.
      const int code = algorithm(patternChip, fitChip, running.radiometric, points, squareSum,
                                 inverse, increment);
      if (code != 0) {
        point.status = code;
        return finish(Status(point));
      }

      m_nIters++;
      point.iterations = m_nIters;
      // This comes before the convergence test: with a maximum of 30, a 31st solution ends the
      // call even if its corrections are small.
      if (m_nIters > m_maxIters) {
        point.status = logError(5, "Maximum Iterations exceeded");
        return finish(Status(point));
      }

      // The first solution never counts as converged, so at least one correction has been applied
      // and resampled before a match is accepted.
      if (m_nIters > 1) {
        const GMatrix &m = increment.matrix;
        const double changes[6] = {m[0][0] - 1.0, m[0][1], m[0][2],
                                   m[1][0],       m[1][1] - 1.0, m[1][2]};
        bool converged = true;
        for (int i = 0; i < 6; i++) {
          // Written as a negated less-than so that a change that is not a number counts as not
          // converged.
          if (!(std::fabs(changes[i]) < tolerance[i])) {
            converged = false;
            break;
          }
        }
        if (converged) {
          // The chip update re-tacks the search chip: the fit chip takes
          // its transform from the search chip as it was resampled.
          searchChip.SetExtractTransform(fitChip, *extracted);
          // Emptied so that finish does not set the transform again from the search chip, which
          // getChipUpdate re-tacks below.
          extracted.reset();
          // The converged increment is not added, so the reported transform is the one that
          // produced the values in the fit chip.
          point.transform = running;
          point.analysis = errorAnalysis(points, squareSum, inverse);
          point.status = point.analysis.status;
          if (point.status == 0) {
            // The search chip is re-tacked before the constraints are judged, so a match they
            // reject has moved its cube tack point too.
            const Coordinate update = getChipUpdate(searchChip, point);
            m_chipLine = update.y;
            m_chipSample = update.x;
            m_bestFit = point.getEigen();
            point.status = CheckConstraints(point);
          }
          m_point = point;
          return finish(Status(point));
        }
      }

      running.addIncrement(increment);
    }
  }


  // Scores one solution at the given position, without iterating or resampling and with the
  // default shift and gain. Any failure gives Null, and is still counted in the error list. Both
  // chips need the same size.
  double Gruen::MatchAlgorithm(Chip &pattern, Chip &subsearch) {
    BigInt points = 0;
    double squareSum = 0.0;
    GMatrix inverse(8, 8, 0.0);
    AffineRadio increment;
    const int code = algorithm(pattern, subsearch, Radiometric(m_defShift, m_defGain), points,
                               squareSum, inverse, increment);
    if (code != 0) return Null;
    const FitAnalysis analysis = errorAnalysis(points, squareSum, inverse);
    if (analysis.status != 0) return Null;
    return analysis.magnitude();
  }


  int Gruen::algorithm(Chip &pattern, Chip &subsearch, const Radiometric &radiometry,
                       BigInt &points, double &squareSum, GMatrix &inverse,
                       AffineRadio &increment) {
    // Counts every solution attempted, including those that fail and those made through
    // MatchAlgorithm.
    m_totalIterations++;
    squareSum = 0.0;

    for (int r = 0; r < 8; r++) {
      m_rhs[r] = 0.0;
      for (int c = 0; c < 8; c++) m_normal[r][c] = 0.0;
    }

    const int samples = pattern.Samples();
    const int lines = pattern.Lines();
    const double pMin = pattern.GetValidMinimum();
    const double pMax = pattern.GetValidMaximum();
    const double sMin = subsearch.GetValidMinimum();
    const double sMax = subsearch.GetValidMaximum();
    const double *p = pattern.Values();
    const double *s = subsearch.Values();
    const double tackSample = pattern.TackSample();
    const double tackLine = pattern.TackLine();
    auto valid = [sMin, sMax](double value) { return value >= sMin && value <= sMax; };

    BigInt used = 0;
    // The border rows and columns are left out because each pixel needs its four neighbours for
    // the gradients.
    for (int j = 2; j <= lines - 1; j++) {
      const std::size_t row = std::size_t(j - 1) * samples;
      for (int k = 2; k <= samples - 1; k++) {
        const std::size_t at = row + (k - 1);
        const double pv = p[at];
        // The negated range test also drops values that are not numbers, which would otherwise
        // spoil every sum.
        if (!(pv >= pMin && pv <= pMax)) continue;
        const double sv = s[at];
        const double left = s[at - 1];
        const double right = s[at + 1];
        const double up = s[at - samples];
        const double down = s[at + samples];
        if (!(valid(sv) && valid(left) && valid(right) && valid(up) && valid(down))) continue;

        // Offsets are taken from the tack pixel, the origin of the transform, so the translation
        // terms are solved independently of where the chip's corner lies.
        const double x = k - tackSample;
        const double y = j - tackLine;
        const double gx = right - left;
        const double gy = down - up;
        const double design[8] = {gx, gx * x, gx * y, gy, gy * x, gy * y, 1.0, sv};
        // The solved gain is a departure from 1, so zero means unchanged brightness scale. With
        // gain 0.1 and shift 5 a value of 100 predicts 115, and a pattern value of 118 leaves a
        // residual of 3.
        const double residual = pv - ((1.0 + radiometry.gain) * sv + radiometry.shift);
        squareSum += residual * residual;
        for (int r = 0; r < 8; r++) {
          // Only sums of products are kept, so memory does not grow with the chip; the eight
          // parameters need just this matrix and m_rhs.
          for (int c = 0; c < 8; c++) m_normal[r][c] += design[r] * design[c];
          m_rhs[r] += design[r] * residual;
        }
        used++;
      }
    }

    points = used;
    // Only interior pixels can contribute: a chip of 15 by 15 has 13 * 13 = 169 candidates.
    const BigInt total = BigInt(lines - 2) * BigInt(samples - 2);
    if (!ValidPoints(total, points)) {
      return logError(1, "Minimum points (" + toString(MinValidPoints(total)) +
                             ") criteria not met (" + toString(points) + ")");
    }

    double solvedInverse[8][8];
    try {
      // The factor overwrites the lower triangle of m_normal, while m_rhs stays as summed for the
      // product below. A search chip of constant value has zero gradients, so the first diagonal
      // is 0 and the factorisation throws.
      choleskyFactor(&m_normal[0][0], 8, m_diagonal, 8);
      double unit[8];
      for (int i = 0; i < 8; i++) {
        // Solving for each unit vector gives one column of the inverse; stored as a row it is the
        // same, as the inverse of a symmetric matrix is symmetric.
        for (int k = 0; k < 8; k++) unit[k] = (i == k) ? 1.0 : 0.0;
        choleskySolve(&m_normal[0][0], 8, m_diagonal, unit, solvedInverse[i], 8);
      }
    }
    catch (IException &e) {
      return logError(2, "Cholesky Failed:: " + e.toString());
    }

    if (inverse.dim1() != 8 || inverse.dim2() != 8) inverse = GMatrix(8, 8, 0.0);
    for (int r = 0; r < 8; r++) {
      for (int c = 0; c < 8; c++) inverse[r][c] = solvedInverse[r][c];
    }

    double alpha[8];
    for (int r = 0; r < 8; r++) {
      double sum = 0.0;
      for (int c = 0; c < 8; c++) sum += solvedInverse[r][c] * m_rhs[c];
      alpha[r] = sum;
    }
    increment.setIncrement(alpha);
    return 0;
  }


  FitAnalysis Gruen::errorAnalysis(const BigInt &points, const double &squareSum,
                                   const GMatrix &inverse) {
    FitAnalysis analysis;
    analysis.points = points;
    try {
      // The eight fitted parameters use up eight degrees of freedom: 169 points leave a divisor of
      // 161.
      const int divisor = int(points - 8);
      analysis.variance = squareSum / divisor;
      // Fewer points than the eight parameters are solved only through
      // rounding, and their variance of zero or below would pass for the
      // best of fits.
      if (points < 8) {
        throw IException(IException::ProgrammerError,
                         "Fewer points than parameters leave no variance", TAVI_FILEINFO);
      }
      GMatrix covariance(2, 2, 0.0);
      // Parameters 0 and 3 are the sample and line translations, so these four elements form the
      // covariance of the shift alone.
      covariance[0][0] = analysis.variance * inverse[0][0];
      covariance[0][1] = analysis.variance * inverse[0][3];
      covariance[1][0] = analysis.variance * inverse[3][0];
      covariance[1][1] = analysis.variance * inverse[3][3];

      GVector evals(2);
      GMatrix evecs(2, 2);
      Jacobi(covariance, evals, evecs, 50);
      // After sorting, the first eigenvalue is the larger, the variance along the least certain
      // direction of the shift.
      EigenSort(evals, evecs);
      // Without degrees of freedom the variance is infinite, and the
      // rotations can end with eigenvalues that are no numbers, which every
      // later tolerance test would pass.
      if (!std::isfinite(evals[0]) || !std::isfinite(evals[1])) {
        throw IException(IException::ProgrammerError,
                         "Eigenvalues of the shift covariance are not finite", TAVI_FILEINFO);
      }

      analysis.eigenvalues[0] = evals[0];
      analysis.eigenvalues[1] = evals[1];
      analysis.shiftVariances[0] = covariance[0][0];
      analysis.shiftVariances[1] = covariance[1][1];
      analysis.status = 0;
    }
    catch (IException &e) {
      // Both the throws above and a Jacobi that runs out of iterations end here, as status 3 and
      // one logged error.
      analysis.status = logError(3, "Eigen Solution Failed:: " + e.toString());
    }
    return analysis;
  }


  int Gruen::CheckConstraints(MatchPoint &point) {
    if (point.status != 0) return point.status;

    if (point.iterations > m_maxIters) {
      return logError(5, "Maximum Iterations exceeded");
    }
    // Each accumulator is fed once its own test has passed, so the order matters: a match rejected
    // for its eigenvalue is in the iteration statistics but not in those for shift or gain.
    m_statsIterations.AddData(double(point.iterations));

    const double eigen = point.getEigen();
    if (eigen > Tolerance()) {
      return logError(8, "Maximum Eigenvalue exceeded");
    }
    m_eigenStat.AddData(eigen);

    const double shift = point.transform.radiometric.shift;
    if (shift > m_shiftTol) {
      return logError(6, "Radiometric shift exceeds tolerance");
    }
    m_shiftStat.AddData(shift);

    const double gain = point.transform.radiometric.gain;
    // The limits apply to the full factor, not to the departure from 1: with limits of 0.8 and
    // 1.2, a gain of 0.25 makes 1.25 and fails.
    if (1.0 + gain > m_rgainMaxTol || 1.0 + gain < m_rgainMinTol) {
      return logError(7, "Radiometric gain exceeds tolerances");
    }
    m_gainStat.AddData(gain);

    if (point.getAffineDistance() > m_affineTol) {
      return logError(9, "Affine distance exceeded");
    }
    return 0;
  }


  Coordinate Gruen::getChipUpdate(Chip &chip, MatchPoint &point) const {
    chip.SetChipPosition(chip.TackSample(), chip.TackLine());
    const double sample = chip.CubeSample() + point.transform.matrix[0][2];
    const double line = chip.CubeLine() + point.transform.matrix[1][2];
    // The chip position is saved before the re-tack. Coordinate takes the line first, and the
    // caller reads it back as y and the sample as x.
    const Coordinate update(chip.ChipLine(), chip.ChipSample());
    // Only the translation moves the tack point; the linear terms leave the tack pixel, at offset
    // zero, where it is.
    chip.TackCube(sample, line);
    return update;
  }


  int Gruen::Status(const MatchPoint &point) const {
    return point.status == 0 ? SuccessSubPixel : AdaptiveAlgorithmError;
  }


  BigInt Gruen::MinValidPoints(BigInt total) const {
    // The conversion drops the fraction: 50 percent of 169 is 84.5 and gives 84.
    return BigInt(PatternValidPercent() / 100.0 * double(total));
  }


  bool Gruen::ValidPoints(BigInt total, BigInt found) const {
    // The comparison is strict, so with a minimum of 84 it takes 85 points, and no points at all
    // do not pass even at 0 percent.
    return MinValidPoints(total) < found;
  }


  GMatrix Gruen::Choldc(const GMatrix &a, GVector &p) const {
    const int n = a.dim1();
    GMatrix factor(n, n);
    for (int i = 0; i < n; i++) {
      for (int j = 0; j < n; j++) factor[i][j] = a[i][j];
    }
    if (p.dim1() != n) p = GVector(n, 0.0);
    // An empty matrix has no first element to point to, hence the guard.
    if (n > 0) choleskyFactor(&factor[0][0], n, &p[0], n);
    return factor;
  }


  // Each row of b is one right-hand side, and the matching row of the result its solution. x gives
  // the shape and starting values and is not changed; rows beyond those of a keep its values.
  GMatrix Gruen::Cholsl(const GMatrix &a, const GVector &p, const GMatrix &b,
                        const GMatrix &x) const {
    if (b.dim1() != x.dim1() || b.dim2() != x.dim2() || p.dim1() != b.dim2()) {
      throw IException(IException::ProgrammerError,
                       "Cholsl needs a right-hand side and a result of equal dimensions and "
                       "a diagonal as long as their rows",
                       TAVI_FILEINFO);
    }
    const int n = p.dim1();
    GMatrix result = x.copy();
    if (n == 0) return result;
    GMatrix factor = a.copy();
    std::vector<double> y(n);
    for (int i = 0; i < a.dim1() && i < result.dim1(); i++) {
      choleskySolve(&factor[0][0], factor.dim2(), &p[0], b[i], y.data(), n);
      for (int k = 0; k < n; k++) result[i][k] = y[k];
    }
    return result;
  }


  // Finds eigenvalues by rotating off-diagonal elements to zero; column i of evecs belongs to
  // evals[i]. For (2 1; 1 2) one rotation gives 1 and 3. The returned counter, which limit bounds,
  // adds up rotations and sweeps, so this case returns 2.
  int Gruen::Jacobi(const GMatrix &ain, GVector &evals, GMatrix &evecs, const int &limit) const {
    GMatrix a = ain.copy();
    const int n = a.dim1();
    GMatrix v = Identity(n);
    GVector d(n), b(n), z(n, 0.0);
    for (int ip = 0; ip < n; ip++) {
      d[ip] = b[ip] = a[ip][ip];
    }

    int counter = 0;
    while (counter < limit) {
      double sm = 0.0;
      for (int ip = 0; ip < n - 1; ip++) {
        for (int iq = ip + 1; iq < n; iq++) sm += std::fabs(a[ip][iq]);
      }
      if (sm == 0.0) {
        evals = d;
        evecs = v;
        return counter;
      }

      // Early on only the larger elements are rotated: for n = 2 and a sum of 1 the threshold is
      // 0.2 / 4 = 0.05. Later every nonzero element qualifies.
      const double threshold = (counter < 3) ? 0.2 * sm / double(n * n) : 0.0;
      for (int ip = 0; ip < n - 1; ip++) {
        for (int iq = ip + 1; iq < n; iq++) {
          double g = 100.0 * std::fabs(a[ip][iq]);
          // Once a hundred times the element no longer changes either diagonal in double
          // precision, it is set to zero without a rotation.
          if (counter >= 4 && std::fabs(d[ip]) + g == std::fabs(d[ip]) &&
              std::fabs(d[iq]) + g == std::fabs(d[iq])) {
            a[ip][iq] = 0.0;
          }
          else if (std::fabs(a[ip][iq]) > threshold) {
            double h = d[iq] - d[ip];
            double t;
            if (std::fabs(h) + g == std::fabs(h)) {
              // For a relatively tiny element this limit form replaces theta, whose square could
              // overflow.
              t = a[ip][iq] / h;
            }
            else {
              const double theta = 0.5 * h / a[ip][iq];
              t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
              if (theta < 0.0) t = -t;
            }
            const double c = 1.0 / std::sqrt(1.0 + t * t);
            const double s = t * c;
            const double tau = s / (1.0 + c);
            h = t * a[ip][iq];
            z[ip] -= h;
            z[iq] += h;
            d[ip] -= h;
            d[iq] += h;
            a[ip][iq] = 0.0;
            auto rotate = [s, tau](double &first, double &second) {
              const double gg = first;
              const double hh = second;
              first = gg - s * (hh + gg * tau);
              second = hh + s * (gg - hh * tau);
            };
            // Only the part above the diagonal is kept up to date, so the loops switch index order
            // to stay within it. The eigenvectors in v are rotated over all rows.
            for (int j = 0; j < ip; j++) rotate(a[j][ip], a[j][iq]);
            for (int j = ip + 1; j < iq; j++) rotate(a[ip][j], a[j][iq]);
            for (int j = iq + 1; j < n; j++) rotate(a[ip][j], a[iq][j]);
            for (int j = 0; j < n; j++) rotate(v[j][ip], v[j][iq]);
            counter++;
          }
        }
      }
      for (int ip = 0; ip < n; ip++) {
        // The changes of a sweep are summed in z and added to b once, which limits the rounding
        // that builds up in d.
        b[ip] += z[ip];
        d[ip] = b[ip];
        z[ip] = 0.0;
      }
      counter++;
    }

    // The unfinished values are handed over before the throw, so a caller that catches it finds
    // them in its arguments.
    evals = d;
    evecs = v;
    throw IException(IException::ProgrammerError, "Too many iterations in Jacobi",
                     TAVI_FILEINFO);
  }


  void Gruen::EigenSort(GVector &evals, GMatrix &evecs) const {
    const int n = evals.dim1();
    if (evecs.dim1() != n) {
      throw IException(IException::ProgrammerError,
                       "EigenSort needs as many eigenvalues as eigenvector rows", TAVI_FILEINFO);
    }
    // Selection sort into descending order: 1 and 3 become 3 and 1. The columns of evecs move
    // along, so each vector stays with its eigenvalue. Among equal values the last is taken.
    for (int i = 0; i < n - 1; i++) {
      int k = i;
      double p = evals[i];
      for (int j = i + 1; j < n; j++) {
        if (evals[j] >= p) {
          k = j;
          p = evals[j];
        }
      }
      if (k != i) {
        evals[k] = evals[i];
        evals[i] = p;
        for (int j = 0; j < evecs.dim1(); j++) {
          const double swap = evecs[j][i];
          evecs[j][i] = evecs[j][k];
          evecs[j][k] = swap;
        }
      }
    }
  }


  GMatrix Gruen::Identity(const int &n) const {
    GMatrix identity(n, n, 0.0);
    for (int i = 0; i < n; i++) identity[i][i] = 1.0;
    return identity;
  }
}


//! The registration factory's routine for the adaptive least-squares matcher.
extern "C" Tavi::AutoReg *GruenPlugin(Tavi::Pvl &templatePvl) {
  // The matcher is created with new and handed out as a bare pointer, so the caller has to delete
  // it.
  return new Tavi::Gruen(templatePvl);
}
