/*
 * Holds the rotation from J2000 to a frame as a product of two matrices: a constant one for the
 * fixed offsets next to the own frame, and a time-based one that SetEphemerisTime brings to the
 * requested time from the current source. The toolkit or nadir geometry is sampled by LoadCache
 * into parallel lists of times, quaternions, matrices and angular velocities. SetPolynomial fits
 * the Euler angles of that cache, and ReloadCache samples the polynomials back into a cache.
 * Tables carry either form, with the frame chains and the constant matrix in their label. The
 * frame chain is traced when a source first needs it, and m_changes counts the events that may
 * have altered either matrix.
 */
#include "SpiceRotation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <QFile>

#include "CacheTable.h"
#include "CacheTimes.h"
#include "IException.h"
#include "IString.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"
#include "TimePolynomial.h"

namespace Tavi {
  namespace {
    // FrameTrace walks until it meets this code, so it marks the end of a complete chain.
    const int J2000Code = 1;
    // Stands for "no time evaluated yet". Storing it in m_currentTime makes the equality test in
    // SetEphemerisTime fail for a real time, which forces a fresh evaluation.
    const double NeverSet = -DBL_MAX;

    //! About a millionth of a degree: what linear interpolation between the kept records must reproduce.
    const double DownsamplingTolerance = 1.7453e-8;

    //! Frame chains longer than this are definitions that lead back to themselves.
    const int MaximumFrameLinks = 32;

    // Sizes of the character buffers handed to kdata_c, terminating null included.
    const int FileNameLength = 128;
    const int KernelTypeLength = 32;

    // Toolkit frame classes.
    const int InertialClass = 1;
    // FrameTrace links frames of this class straight to J2000, as it does inertial ones.
    const int BodyFixedClass = 2;
    // The next frame of this class depends on the pointing found at the traced time, so a chain
    // through it needs a time with coverage.
    const int CkClass = 3;
    // The class whose links count as constant, provided they come first in the chain, before a
    // frame that moves.
    const int FixedOffsetClass = 4;
    const int DynamicClass = 5;

    // Segments of this type hold discrete records that are interpolated between, so their record
    // times can serve as cache times.
    const int CkInterpolatedType = 3;
    // A segment of this type ends the search in cacheTimesFromKernel, which then reports the
    // observation as not covered.
    const int CkUnsupportedType = 5;

    // The shape in which the toolkit's C routines take a 3x3 matrix; the matrices here are flat
    // vectors of nine values, row by row.
    typedef double Rows[3];

    // The view borrows the vector's storage: the vector must already hold nine values and must not
    // be resized or destroyed while the view is in use.
    Rows *rows(std::vector<double> &matrix) {
      return reinterpret_cast<Rows *>(matrix.data());
    }

    const Rows *rows(const std::vector<double> &matrix) {
      return reinterpret_cast<const Rows *>(matrix.data());
    }

    //! A matrix the toolkit's translated routines filled column by column, as rows.
    std::vector<double> transposedColumns(const double *columns) {
      // Reading the columns as if they were rows gives the transposed matrix, and transposing that
      // restores the right one. The element of row 0, column 1 lies at columns[3] and ends up at
      // matrix[1].
      std::vector<double> matrix(9);
      xpose_c(reinterpret_cast<const Rows *>(columns), rows(matrix));
      return matrix;
    }

    std::vector<double> identityMatrix() {
      std::vector<double> matrix(9);
      ident_c(rows(matrix));
      return matrix;
    }

    // The quaternion has its scalar part first, the order in which the table's J2000Q0 to J2000Q3
    // fields store it.
    std::vector<double> quaternionOf(const std::vector<double> &matrix) {
      std::vector<double> q(4);
      m2q_c(rows(matrix), q.data());
      return q;
    }

    std::vector<double> matrixOf(const double *quaternion) {
      std::vector<double> matrix(9);
      q2m_c(quaternion, rows(matrix));
      return matrix;
    }

    //! One turn the nearer way into [-pi, pi]; the comparisons are strict.
    double wrappedIntoHalfTurn(double angle) {
      // An angle of -3.5 becomes about 2.783, and exactly -pi or pi stays as it is. Just one turn
      // is applied, so 10 becomes about 3.717, still outside: callers must pass angles less than
      // three half turns from zero.
      if (angle < -pi_c()) {
        return angle + twopi_c();
      }
      if (angle > pi_c()) {
        return angle - twopi_c();
      }
      return angle;
    }

    QStringList integerTexts(const std::vector<int> &values) {
      QStringList texts;
      for (int value : values) {
        texts << toString(value);
      }
      return texts;
    }

    // Keeps the order of the label's values, which matters: the first constant frame is the own
    // frame, and the first time-dependent frame is where the constant part begins.
    std::vector<int> integersOf(PvlKeyword &keyword) {
      std::vector<int> values;
      for (int i = 0; i < keyword.size(); i++) {
        values.push_back(toInt(keyword[i]));
      }
      return values;
    }
  }


  // Stores just the own frame. The rest of the chain stays untraced, with m_timeFrames empty,
  // until an evaluation or LoadCache calls InitConstantRotation, so kernels are not needed at this
  // point.
  SpiceRotation::SpiceRotation(int frameCode) {
    init();
    m_constantFrames.push_back(frameCode);
  }


  // Nadir pointing needs no pointing kernel, but it does need the instrument's focal plane
  // keyword. init() has to run first, because the source, target and velocity axis set here
  // replace its defaults.
  SpiceRotation::SpiceRotation(int frameCode, int targetCode) {
    init();
    m_constantFrames.push_back(frameCode);
    m_source = Nadir;
    m_targetCode = targetCode;

    // The focal plane's x transformation says which detector axis the
    // spacecraft's motion runs along.
    const QString key = "INS" + toString(frameCode) + "_TRANSX";
    NaifStatus::CheckErrors();
    double transX[2] = {0.0, 0.0};
    SpiceInt count = 0;
    SpiceBoolean found = SPICEFALSE;
    // Start index 1 skips the keyword's first value and reads up to two after it. For frame code
    // -12345 the keyword is INS-12345_TRANSX. A value that is not delivered stays 0.0.
    gdpool_c(key.toLatin1().constData(), 1, 2, &count, transX, &found);
    NaifStatus::CheckErrors();
    if (!found) {
      throw IException(IException::IoError, "Cannot find [" + key + "] in text kernels", TAVI_FILEINFO);
    }
    // The comparison is signed: values 0.0 and 0.012 give axis 1, while 0.0 and -0.012, or two
    // equal values, give axis 2. Neither is the position axis 3, so the two axes handed to
    // twovec_c differ.
    m_velocityAxis = transX[1] > transX[0] ? 1 : 2;
  }


  SpiceRotation::SpiceRotation(const SpiceRotation &rotToCopy) = default;


  SpiceRotation::~SpiceRotation() = default;


  // The state both constructors start from. The time scale begins at 1 because scaledTime divides
  // by it, and the current time at NeverSet so that the first SetEphemerisTime evaluates.
  void SpiceRotation::init() {
    m_degree = 2;
    // The default angles turn about axes 3, 1 and 3, with angle 1 applied first to a J2000 vector.
    m_axis1 = 3;
    m_axis2 = 1;
    m_axis3 = 3;
    m_timeBias = 0.0;
    m_currentTime = NeverSet;
    m_source = Spice;
    m_positionAxis = 3;
    m_velocityAxis = 1;
    m_targetCode = 0;
    m_baseTime = 0.0;
    m_timeScale = 1.0;
    m_degreeApplied = false;
    m_noOverride = true;
    m_overrideBaseTime = 0.0;
    m_overrideTimeScale = 1.0;
    // Moves from NotWanted to Wanted when thinning is asked for, and to Done once the cache times
    // came from the kernel or the cache was thinned, which keeps it from being thinned twice.
    m_minimizeCache = NotWanted;
    m_fullCacheStartTime = 0.0;
    m_fullCacheEndTime = 0.0;
    m_fullCacheSize = 0;
    m_timeBasedMatrix.assign(9, 0.0);
    m_angularVelocity.assign(3, 0.0);
    m_hasAngularVelocity = false;
  }


  // Changes the first link and nothing else. The chain is traced while m_timeFrames is empty, so
  // the code belongs in place before the first evaluation.
  void SpiceRotation::SetFrame(int frameCode) {
    m_constantFrames[0] = frameCode;
  }


  int SpiceRotation::Frame() const {
    return m_constantFrames[0];
  }


  // The Spice source adds the bias to each query, and LoadTimeCache adds it to the observation's
  // limits when searching the kernel. Cached times are kept without it. Nothing is evaluated here,
  // so the bias shows from the next evaluation on.
  void SpiceRotation::SetTimeBias(double timeBias) {
    m_timeBias = timeBias;
  }


  double SpiceRotation::EphemerisTime() const {
    return m_currentTime;
  }


  SpiceRotation::Source SpiceRotation::GetSource() const {
    return m_source;
  }


  // Switches the source without evaluating: the matrix keeps the old source's value until another
  // time is set.
  void SpiceRotation::SetSource(Source source) {
    m_source = source;
  }


  void SpiceRotation::SetEphemerisTime(double et) {
    // The comparison is exact, so repeating a time costs nothing. Code that changes the source or
    // the data while the time stays the same therefore has to go through reevaluate() or reset
    // m_currentTime.
    if (et == m_currentTime) {
      return;
    }
    m_currentTime = et;
    // Counted for each new time, whichever source answers, so that values derived from the
    // matrices can be recognised as stale.
    ++m_changes;
    switch (m_source) {
      case Memcache:
        SetEphemerisTimeMemcache();
        break;
      case PolyFunction:
        SetEphemerisTimePolyFunction();
        break;
      case PolyFunctionOverSpice:
        SetEphemerisTimePolyFunctionOverSpice();
        break;
      case Spice:
        SetEphemerisTimeSpice();
        break;
      // Nadir arrives here, as would a source without a case of its own.
      default:
        SetEphemerisTimeNadir();
        break;
    }
  }


  //! Computes the state again at the current time, for a change of source or data.
  void SpiceRotation::reevaluate() {
    // If no time has been set yet, et is NeverSet itself; SetEphemerisTime then finds the two
    // equal and returns without asking a source.
    double et = m_currentTime;
    m_currentTime = NeverSet;
    SetEphemerisTime(et);
  }


  // ---- Matrices and vectors -------------------------------------------

  std::vector<double> SpiceRotation::Matrix() {
    std::vector<double> matrix(9);
    // The time-based matrix stands on the right, so it acts first: it takes a J2000 vector into
    // the first moving frame, and the constant matrix takes it on into the own frame.
    mxm_c(rows(m_constantMatrix), rows(m_timeBasedMatrix), rows(matrix));
    return matrix;
  }


  std::vector<double> SpiceRotation::ConstantRotation() {
    return quaternionOf(m_constantMatrix);
  }


  std::vector<double> SpiceRotation::TimeBasedRotation() {
    return quaternionOf(m_timeBasedMatrix);
  }


  // Hands out a writable reference, so each call counts as a change even if the caller just reads.
  // Writing later through a reference kept from an earlier call is not counted.
  std::vector<double> &SpiceRotation::ConstantMatrix() {
    ++m_changes;
    return m_constantMatrix;
  }


  // Counted like ConstantMatrix. What is written through the reference lasts until the next
  // evaluation replaces it.
  std::vector<double> &SpiceRotation::TimeBasedMatrix() {
    ++m_changes;
    return m_timeBasedMatrix;
  }


  void SpiceRotation::SetConstantMatrix(std::vector<double> constantMatrix) {
    m_constantMatrix = constantMatrix;
    ++m_changes;
  }


  // The matrix stays in force while the same time is requested, since SetEphemerisTime then
  // returns at once; the next evaluation overwrites it.
  void SpiceRotation::SetTimeBasedMatrix(std::vector<double> timeBasedMatrix) {
    m_timeBasedMatrix = timeBasedMatrix;
    ++m_changes;
  }


  std::vector<int> SpiceRotation::ConstantFrameChain() const {
    return m_constantFrames;
  }


  std::vector<int> SpiceRotation::TimeFrameChain() const {
    return m_timeFrames;
  }


  std::vector<double> SpiceRotation::AngularVelocity() const {
    return m_angularVelocity;
  }


  bool SpiceRotation::HasAngularVelocity() const {
    return m_hasAngularVelocity;
  }


  // Takes a J2000 vector into the own frame at the current time: three values as a position, six
  // as a position and velocity. Another size gives three zeros, whereas J2000Vector answers it
  // with an empty vector.
  std::vector<double> SpiceRotation::ReferenceVector(const std::vector<double> &jVec) {
    if (jVec.size() == 3) {
      std::vector<double> matrix = Matrix();
      std::vector<double> rVec(3);
      mxv_c(rows(matrix), jVec.data(), rVec.data());
      return rVec;
    }
    if (jVec.size() == 6) {
      // Velocities need the 6x6 transformation, because the turning of the frame adds a part that
      // depends on the position. With a zero angular velocity the velocity is merely rotated.
      std::vector<double> state = StateTJ();
      std::vector<double> rVec(6);
      mxvg_c(state.data(), jVec.data(), 6, 6, rVec.data());
      return rVec;
    }
    return std::vector<double>(3, 0.0);
  }


  std::vector<double> SpiceRotation::J2000Vector(const std::vector<double> &rVec) {
    if (rVec.size() == 3) {
      std::vector<double> matrix = Matrix();
      std::vector<double> jVec(3);
      // The inverse of a rotation is its transpose, so multiplying by the transposed matrix undoes
      // ReferenceVector.
      mtxv_c(rows(matrix), rVec.data(), jVec.data());
      return jVec;
    }
    if (rVec.size() == 6) {
      std::vector<double> state = StateTJ();
      double columns[36], inverseColumns[36], inverse[36];
      // A state transformation is not inverted by transposing it as a whole, because of its lower
      // left block. invstm_ does it block by block and works on matrices stored by columns, hence
      // the transposition before and after.
      xposeg_c(state.data(), 6, 6, columns);
      invstm_(columns, inverseColumns);
      xposeg_c(inverseColumns, 6, 6, inverse);
      std::vector<double> jVec(6);
      mxvg_c(inverse, rVec.data(), 6, 6, jVec.data());
      return jVec;
    }
    return std::vector<double>();
  }


  /**
   * The 6x6 state transformation from J2000 to the own frame, row by row:
   * the constant matrix times the time-based part [[R, 0], [dR, R]].
   */
  std::vector<double> SpiceRotation::StateTJ() {
    double timeBased[6][6];
    // Builds the time-based 6x6 matrix from the rotation and the angular velocity, so both must
    // belong to the current time.
    rav2xf_c(rows(m_timeBasedMatrix), m_angularVelocity.data(), timeBased);
    std::vector<double> state(36, 0.0);
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) {
        double upper = 0.0, lower = 0.0;
        for (int k = 0; k < 3; k++) {
          // The constant matrix does not vary with time, so it simply multiplies each 3x3 block
          // from the left and adds no derivative term of its own.
          upper += m_constantMatrix[static_cast<size_t>(3 * i + k)] * timeBased[k][j];
          lower += m_constantMatrix[static_cast<size_t>(3 * i + k)] * timeBased[k + 3][j];
        }
        // The rotation block fills the upper left and the lower right, the derivative block the
        // lower left, and the upper right keeps its zeros. For i = 1, j = 2 the indices are 8, 29
        // and 26.
        state[static_cast<size_t>(6 * i + j)] = upper;
        state[static_cast<size_t>(6 * (i + 3) + j)] = lower;
        state[static_cast<size_t>(6 * (i + 3) + j + 3)] = upper;
      }
    }
    return state;
  }


  // Brings angle within half a turn of compareAngle by adding or taking away at most one turn.
  // With compareAngle 3.0 and angle -3.0 the difference is 6.0, so the result is about 3.283.
  double SpiceRotation::WrapAngle(double compareAngle, double angle) {
    const double difference = compareAngle - angle;
    if (difference < -pi_c()) {
      return angle - twopi_c();
    }
    if (difference > pi_c()) {
      return angle + twopi_c();
    }
    return angle;
  }


  // ---- Frame chains and the toolkit sources ----------------------------

  /**
   * Walks the frame chain from the own frame to J2000 and splits it: the
   * own frame and the frames it reaches through fixed offsets are constant,
   * the rest (from the first frame that moves) is asked of the toolkit.
   */
  void SpiceRotation::FrameTrace(double et) {
    NaifStatus::CheckErrors();
    // classes[i] describes the link that starts at codes[i]. After a complete walk codes is one
    // longer than classes; after an early end for nadir pointing both have the same length.
    std::vector<int> codes = {m_constantFrames[0]};
    std::vector<int> classes;
    while (codes.back() != J2000Code) {
      // Tested before each further link, so a chain that reaches J2000 with exactly this many
      // links is still accepted.
      if (static_cast<int>(classes.size()) == MaximumFrameLinks) {
        throw IException(IException::ProgrammerError,
                         "The frame chain of " + toString(codes.front()) + " leads through more than " +
                             toString(MaximumFrameLinks) + " frames; its definitions form a loop",
                         TAVI_FILEINFO);
      }
      SpiceInt code = codes.back();
      SpiceInt centre = 0, frameClass = 0, classId = 0;
      SpiceBoolean found = SPICEFALSE;
      frinfo_c(code, &centre, &frameClass, &classId, &found);
      NaifStatus::CheckErrors();
      if (!found) {
        // Nadir pointing is computed from positions, so a frame the kernels do not know may end
        // the chain. Class 0 differs from a fixed offset and therefore stops the count of constant
        // links at this frame.
        if (m_source == Nadir) {
          classes.push_back(0);
          break;
        }
        throw IException(IException::ProgrammerError,
                         "The frame" + toString(code) + " is not supported by Naif", TAVI_FILEINFO);
      }

      // Filled because the routines below return a rotation along with the next frame; the walk
      // uses the frame code alone.
      double columns[9];
      SpiceInt next = 0;
      if (frameClass == InertialClass || frameClass == BodyFixedClass) {
        next = J2000Code;
      }
      else if (frameClass == CkClass) {
        // Looks for pointing at et itself, so the trace fails at a time the kernels do not cover,
        // except for nadir pointing, which ends its chain here.
        ckfrot_(&classId, &et, columns, &next, &found);
        NaifStatus::CheckErrors();
        if (!found) {
          if (m_source == Nadir) {
            classes.push_back(0);
            break;
          }
          throw IException(IException::ProgrammerError,
                           "The ck rotation from frame " + toString(code) + " can not be found" +
                               " due to no pointing available at requested time or a problem with the frame",
                           TAVI_FILEINFO);
        }
      }
      else if (frameClass == FixedOffsetClass) {
        tkfram_(&classId, columns, &next, &found);
        NaifStatus::CheckErrors();
        if (!found) {
          throw IException(IException::ProgrammerError,
                           "The tk rotation from frame " + toString(code) + " can not be found", TAVI_FILEINFO);
        }
      }
      else if (frameClass == DynamicClass) {
        // This routine has no found flag: a failure shows in the toolkit's error status, which the
        // next line tests.
        zzdynrot_(&classId, &centre, &et, columns, &next);
        NaifStatus::CheckErrors();
      }
      else {
        throw IException(IException::ProgrammerError,
                         "The frame " + toString(code) + " has a type " + toString(frameClass) +
                             " not supported by your version of Naif Spicelib." + "You need to update.",
                         TAVI_FILEINFO);
      }
      codes.push_back(next);
      classes.push_back(frameClass);
    }

    // The own frame is J2000. Both lists receive it, so that InitConstantRotation and the Spice
    // source have the ends they index, and both rotations come out as identity.
    if (codes.size() == 1 && m_source != Nadir) {
      m_constantFrames.push_back(codes[0]);
      m_timeFrames.push_back(codes[0]);
      return;
    }

    // Counts the fixed links at the start of the chain. Codes {-12345, -12000, 1} with classes {4,
    // 3} give one, so the constant frames are {-12345, -12000} and the time frames {-12000, 1}. A
    // fixed offset beyond a moving frame stays in the time-based part.
    size_t fixedLinks = 0;
    while (fixedLinks < classes.size() && classes[fixedLinks] == FixedOffsetClass) {
      fixedLinks++;
    }
    // The extra one includes the frame where the two parts meet: it closes the constant list and
    // opens the time list, so the two matrices join without a gap.
    m_constantFrames.assign(codes.begin(), codes.begin() + static_cast<long>(fixedLinks) + 1);
    if (m_source == Nadir) {
      // The nadir matrix leads directly from J2000 to this frame, so frames in between are not
      // listed.
      m_timeFrames.push_back(codes[fixedLinks]);
      m_timeFrames.push_back(J2000Code);
    }
    else {
      m_timeFrames.insert(m_timeFrames.end(), codes.begin() + static_cast<long>(fixedLinks), codes.end());
    }
  }


  // Must run before m_timeFrames[0] is used, and callers guard it with m_timeFrames.empty(), since
  // FrameTrace appends to that list. Without fixed links both ends are the same frame and the
  // matrix is identity.
  void SpiceRotation::InitConstantRotation(double et) {
    FrameTrace(et);
    double columns[9];
    SpiceInt from = m_timeFrames[0];
    SpiceInt to = m_constantFrames[0];
    refchg_(&from, &to, &et, columns);
    NaifStatus::CheckErrors();
    m_constantMatrix = transposedColumns(columns);
    ++m_changes;
  }


  void SpiceRotation::SetEphemerisTimeSpice() {
    NaifStatus::CheckErrors();
    // The bias applies to the pointing query alone; m_currentTime stays in the observation's own
    // time.
    double t = m_currentTime + m_timeBias;
    if (m_timeFrames.empty()) {
      InitConstantRotation(m_currentTime);
    }
    SpiceInt j2000 = J2000Code;
    SpiceInt first = m_timeFrames[0];
    double stateColumns[36];
    // Asks for the full state transformation first, since it yields the angular velocity along
    // with the rotation.
    frmchg_(&j2000, &first, &t, stateColumns);
    // A failure is expected for pointing without angular velocity. The error is noted and cleared
    // here, because the toolkit's routines would otherwise refuse the second attempt below.
    const bool failed = failed_c();
    reset_c();
    if (!failed) {
      double state[6][6], rotation[3][3];
      xpose6_c(reinterpret_cast<const double(*)[6]>(stateColumns), state);
      // Splits the state transformation into the rotation and the angular velocity, the two values
      // that StateTJ joins again.
      xf2rav_c(state, rotation, m_angularVelocity.data());
      m_timeBasedMatrix.assign(&rotation[0][0], &rotation[0][0] + 9);
      m_hasAngularVelocity = true;
      NaifStatus::CheckErrors();
      return;
    }

    // Pointing without angular velocity gives no state transformation, but a rotation.
    double columns[9];
    refchg_(&j2000, &first, &t, columns);
    if (failed_c()) {
      // The short message has to be fetched before reset_c, which erases it. It separates a frame
      // the toolkit does not know from a time without pointing.
      char shortMessage[64] = {0};
      getmsg_c("SHORT", sizeof(shortMessage), shortMessage);
      reset_c();
      if (eqstr_c(shortMessage, "SPICE(UNKNOWNFRAME)")) {
        throw IException(IException::IoError,
                         toString(Frame()) + " is an unrecognized " +
                             "reference frame code.  Has the mission frames kernel been loaded?",
                         TAVI_FILEINFO);
      }
      throw IException(IException::IoError,
                       "No pointing available at requested time [" + toString(t, 14) + "] for frame code [" +
                           toString(Frame()) + "]",
                       TAVI_FILEINFO);
    }
    m_timeBasedMatrix = transposedColumns(columns);
    NaifStatus::CheckErrors();
  }


  /**
   * The position axis points from the spacecraft at the body's centre, the
   * velocity axis lies in the plane of position and velocity.
   */
  void SpiceRotation::SetEphemerisTimeNadir() {
    NaifStatus::CheckErrors();
    if (m_timeFrames.empty()) {
      InitConstantRotation(m_currentTime);
    }
    double state[6], lightTime = 0.0;
    // Integer division makes the spacecraft code from the frame code: -12345 gives -12. The
    // spacecraft is the target of this query and the body the observer, so the state runs from the
    // body to the spacecraft.
    spkez_c(Frame() / 1000, m_currentTime, "J2000", "LT+S", m_targetCode, state, &lightTime);
    NaifStatus::CheckErrors();
    double position[3], velocity[3];
    // Negated to point from the spacecraft to the body. The velocity is taken over unchanged and
    // remains that of the spacecraft relative to the body.
    vminus_c(state, position);
    vpack_c(state[3], state[4], state[5], velocity);
    // The position fixes its axis exactly, while the velocity merely chooses the half-plane of the
    // second axis. Position and velocity must therefore not be parallel; the toolkit reports an
    // error if they are.
    twovec_c(position, m_positionAxis, velocity, m_velocityAxis, rows(m_timeBasedMatrix));
    NaifStatus::CheckErrors();
  }


  // ---- The cache --------------------------------------------------------

  void SpiceRotation::LoadCache(double startTime, double endTime, int size) {
    // A single record is accepted for a single instant alone: equal times may have size 1, whereas
    // a span of time needs at least two records to interpolate between.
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
    if (m_source == Memcache) {
      throw IException(IException::ProgrammerError, "A SpiceRotation cache has already been created",
                       TAVI_FILEINFO);
    }
    // These three describe the sampling that was asked for and stay as they are when the cache is
    // thinned. Centre angles, the full list of times, reloading and the table label all depend on
    // them.
    m_fullCacheStartTime = startTime;
    m_fullCacheEndTime = endTime;
    m_fullCacheSize = size;
    if (m_timeFrames.empty()) {
      InitConstantRotation(startTime);
    }
    // Has to come before the source becomes Memcache: with that source and thinning wanted,
    // LoadTimeCache would thin a cache that does not exist yet.
    LoadTimeCache();
    for (double t : m_cacheTime) {
      // The source is still the toolkit or nadir here, so each sample is computed afresh and then
      // stored.
      SetEphemerisTime(t);
      appendCacheMatrix(m_timeBasedMatrix);
      if (m_hasAngularVelocity) {
        m_cacheAngularVelocity.push_back(m_angularVelocity);
      }
    }
    m_source = Memcache;
    // With Memcache as the source this second call takes the thinning branch. Caches of five
    // records or fewer are kept whole, and times taken from the kernel have already set the status
    // to Done.
    if (m_minimizeCache == Wanted && m_cacheTime.size() > 5) {
      LoadTimeCache();
    }
  }


  void SpiceRotation::LoadCache(double time) {
    LoadCache(time, time, 1);
  }


  /**
   * The times the cache is sampled at: the pointing kernel's own record
   * times when exactly one is loaded and thinning is wanted, else evenly
   * spaced times; on a loaded cache that is to be thinned, the thinning.
   */
  void SpiceRotation::LoadTimeCache() {
    NaifStatus::CheckErrors();
    // The kernel is searched in biased time, as it is queried; cacheTimesFromKernel takes the bias
    // off again before it stores a time.
    const double observationStart = m_fullCacheStartTime + m_timeBias;
    const double observationEnd = m_fullCacheEndTime + m_timeBias;
    SpiceInt pointingKernels = 0;
    ktotal_c("ck", &pointingKernels);
    NaifStatus::CheckErrors();

    // Comes before the other cases because those append times, while this one replaces an existing
    // cache.
    if (m_source == Memcache && m_minimizeCache == Wanted) {
      downsampleCache();
      return;
    }
    // With several kernels, or when the one kernel does not cover the observation to its end,
    // control goes on to the even spacing below and the status remains Wanted.
    if (pointingKernels == 1 && m_minimizeCache == Wanted) {
      if (cacheTimesFromKernel(observationStart, observationEnd)) {
        NaifStatus::CheckErrors();
        return;
      }
    }
    else if (pointingKernels == 0 && m_source != Nadir && m_minimizeCache == Wanted) {
      throw IException(IException::UserError,
                       "No camera kernels loaded...Unable to determine time cache to downsize", TAVI_FILEINFO);
    }

    std::vector<double> times = CacheTimes::evenlySpaced(m_fullCacheStartTime, m_fullCacheEndTime, m_fullCacheSize);
    // Appends rather than replaces, so whoever samples again has to clear m_cacheTime first, as
    // ReloadCache does.
    m_cacheTime.insert(m_cacheTime.end(), times.begin(), times.end());
    if (m_source == Nadir) {
      // Keeps LoadCache from thinning a nadir cache after it is filled.
      m_minimizeCache = NotWanted;
    }
    NaifStatus::CheckErrors();
  }


  /**
   * Appends the record times of the spacecraft bus's interpolated segments
   * of the one loaded pointing kernel that cover the observation, from the
   * record before its start to the first record at or after its end.
   * Returns whether the observation was covered to its end.
   */
  bool SpiceRotation::cacheTimesFromKernel(double observationStart, double observationEnd) {
    m_kernelCoverageShortfall.clear();
    char file[FileNameLength] = {0}, type[KernelTypeLength] = {0}, source[FileNameLength] = {0};
    SpiceInt handle = 0;
    SpiceBoolean found = SPICEFALSE;
    kdata_c(0, "ck", FileNameLength, KernelTypeLength, FileNameLength, file, type, source, &handle, &found);
    dafbfs_c(handle);
    daffna_c(&found);
    NaifStatus::CheckErrors();

    const int spacecraftCode = Frame() / 1000;
    // The pointing is looked up under the spacecraft's bus and not the instrument: frame -12345
    // gives spacecraft -12 and bus -12000.
    const int busCode = spacecraftCode * 1000;
    while (found) {
      // A segment's summary packs two doubles and six integers into five doubles, and dafus_c
      // takes them apart. The integers used below are the instrument, the data type, the angular
      // velocity flag and the first and last address.
      double summary[5], clocks[2];
      SpiceInt integers[6];
      dafgs_c(summary);
      dafus_c(summary, 2, 6, clocks, integers);
      NaifStatus::CheckErrors();
      if (integers[2] == CkUnsupportedType) {
        break;
      }
      if (integers[0] == busCode && integers[2] == CkInterpolatedType) {
        double segmentStart = 0.0, segmentStop = 0.0;
        sct2e_c(spacecraftCode, clocks[0], &segmentStart);
        sct2e_c(spacecraftCode, clocks[1], &segmentStop);
        NaifStatus::CheckErrors();
        // The segment must contain the start of what is still uncovered. observationStart moves on
        // below when a segment ends too early, so segments are joined in the order in which the
        // file holds them.
        if (segmentStart <= observationStart && observationStart <= segmentStop) {
          const bool endsLater = observationEnd > segmentStop;
          double counts[2] = {0.0, 0.0};
          // The last two values of such a segment are counts, the second of them the number of
          // pointing records.
          dafgda_c(handle, integers[5] - 1, integers[5], counts);
          NaifStatus::CheckErrors();
          const int records = static_cast<int>(counts[1]);
          std::vector<double> ticks(static_cast<size_t>(std::max(records, 0)));
          if (records > 0) {
            // The clock times follow the records, each of which has four quaternion values and, if
            // the flag is 1, three of angular velocity. Start address 1025, flag 1 and 100 records
            // put the first time at 1025 + 7 * 100 = 1725.
            const int firstTick = integers[4] + (4 + 3 * integers[3]) * records;
            dafgda_c(handle, firstTick, firstTick + records - 1, ticks.data());
          }
          NaifStatus::CheckErrors();
          if (records > 0) {
            auto recordTime = [&](int r) {
              double et = 0.0;
              sct2e_c(spacecraftCode, ticks[static_cast<size_t>(r)], &et);
              return et;
            };
            int r = 0;
            // Finds the first record at or after the start, then goes back one so that the start
            // is enclosed. With records at 10, 20, 30, 40 and an observation from 25 to 32, r
            // reaches 30 and returns to 20; the times kept are 20, 30 and 40.
            while (r < records - 1 && observationStart > recordTime(r)) {
              r++;
            }
            if (r > 0) {
              r--;
            }
            while (r < records - 1 && recordTime(r) < observationEnd) {
              m_cacheTime.push_back(recordTime(r) - m_timeBias);
              r++;
            }
            // The loop stops on the first record at or after the end, or on the segment's last
            // one; that record is still needed as the right end of the final interval.
            m_cacheTime.push_back(recordTime(r) - m_timeBias);
            NaifStatus::CheckErrors();
          }
          if (!endsLater) {
            m_minimizeCache = Done;
            return true;
          }
          // Kept for downsampleCache, which names it as the cause if the cache then has an
          // unexpected size.
          m_kernelCoverageShortfall = "The pointing kernel [" + QFile::decodeName(file) +
                                      "] holds the spacecraft's pointing only up to [" +
                                      toString(segmentStop, 14) + "], before the end of the observation at [" +
                                      toString(observationEnd, 14) + "]";
          // A later segment continues the coverage if it contains this moment.
          observationStart = segmentStop;
        }
      }
      dafcs_c(handle);
      daffna_c(&found);
      NaifStatus::CheckErrors();
    }
    return false;
  }


  //! Thins the loaded cache to the records linear interpolation needs, through the toolkit's down-sampler.
  void SpiceRotation::downsampleCache() {
    // Times gathered from a kernel that ends too early remain in m_cacheTime when the evenly
    // spaced ones are appended. With 12 such times and a full size of 1000 the cache has 1012
    // records, and the sizes differ here.
    if (m_fullCacheSize != static_cast<int>(m_cache.size())) {
      const QString message = "Full cache size does NOT match cache size in LoadTimeCache -- should never happen";
      if (m_kernelCoverageShortfall.isEmpty()) {
        throw IException(IException::ProgrammerError, message, TAVI_FILEINFO);
      }
      IException shortfall(IException::UserError, m_kernelCoverageShortfall, TAVI_FILEINFO);
      throw IException(shortfall, IException::ProgrammerError, message, TAVI_FILEINFO);
    }
    int records = m_fullCacheSize;
    const size_t count = static_cast<size_t>(records);
    std::vector<double> times = m_cacheTime;
    // The down-sampler takes flat arrays, four and three values per record. Without angular
    // velocities it is given zeros.
    std::vector<double> quaternions(4 * count), angularVelocities(3 * count, 0.0);
    for (size_t i = 0; i < count; i++) {
      std::copy(m_cacheQuaternion[i].begin(), m_cacheQuaternion[i].end(), &quaternions[4 * i]);
      if (m_hasAngularVelocity) {
        vequ_c(m_cacheAngularVelocity[i].data(), &angularVelocities[3 * i]);
      }
    }
    double intervalStart = times[0];
    std::vector<double> workDoubles(count);
    std::vector<int> workIntegers(count);
    // Works in place: records comes back as the number kept, and the kept times, quaternions and
    // angular velocities stand at the front of their arrays. The whole cache is passed as one
    // interpolation interval.
    ck3sdn(DownsamplingTolerance, true, &records, times.data(), quaternions.data(), angularVelocities.data(), 1,
           &intervalStart, workDoubles.data(), workIntegers.data());
    NaifStatus::CheckErrors();

    m_cacheTime.clear();
    clearCacheEntries();
    m_cacheAngularVelocity.clear();
    for (size_t i = 0; i < static_cast<size_t>(records); i++) {
      m_cacheTime.push_back(times[i]);
      appendCacheEntry(&quaternions[4 * i]);
      // Stored even when they are the zeros from above; m_hasAngularVelocity decides whether
      // readers use them.
      m_cacheAngularVelocity.push_back(
          std::vector<double>(angularVelocities.begin() + static_cast<long>(3 * i),
                              angularVelocities.begin() + static_cast<long>(3 * i + 3)));
    }
    m_minimizeCache = Done;
  }


  /**
   * A cached rotation is kept as the quaternion the table stores and the
   * matrix made from it, so that a cache read back from its table
   * interpolates the very matrices the cache that wrote it did.
   */
  void SpiceRotation::appendCacheEntry(const double *quaternion) {
    m_cacheQuaternion.emplace_back(quaternion, quaternion + 4);
    m_cache.push_back(matrixOf(quaternion));
  }


  void SpiceRotation::appendCacheMatrix(const std::vector<double> &matrix) {
    appendCacheEntry(quaternionOf(matrix).data());
  }


  // Matrices and quaternions share their index, so they are emptied together. Times and angular
  // velocities run parallel to them too, but the caller has to clear those.
  void SpiceRotation::clearCacheEntries() {
    m_cache.clear();
    m_cacheQuaternion.clear();
  }


  /**
   * Turns the matrix at the left end of the interval towards the one at its
   * right end about their common axis, in proportion to the time.
   */
  void SpiceRotation::SetEphemerisTimeMemcache() {
    if (m_cache.size() == 1) {
      // A single record holds for whatever time is asked, since there is no interval to turn
      // through.
      m_timeBasedMatrix = m_cache[0];
      if (m_hasAngularVelocity) {
        m_angularVelocity = m_cacheAngularVelocity[0];
      }
      return;
    }
    const int start = CacheTimes::intervalStart(m_cacheTime, m_currentTime);
    const size_t left = static_cast<size_t>(start);
    const std::vector<double> &first = m_cache[left];
    const std::vector<double> &second = m_cache[left + 1];
    double difference[3][3], axis[3], angle = 0.0, turn[3][3];
    // The transpose of the second times the first, so the turn found here leads back from the
    // right end to the left.
    mtxm_c(rows(second), rows(first), difference);
    raxisa_c(difference, axis, &angle);
    const double f = CacheTimes::intervalFraction(m_cacheTime, start, m_currentTime);
    axisar_c(axis, f * angle, turn);
    // Multiplying by the transposed turn reverses it. At f = 0 the turn is identity and the first
    // matrix results; at f = 1 the product reduces to the second. With 8 degrees between the
    // records, f = 0.25 turns by 2 degrees.
    mxmt_c(rows(first), turn, rows(m_timeBasedMatrix));
    if (m_hasAngularVelocity) {
      const std::vector<double> &av1 = m_cacheAngularVelocity[left];
      const std::vector<double> &av2 = m_cacheAngularVelocity[left + 1];
      for (size_t i = 0; i < 3; i++) {
        // Angular velocities are weighted component by component, not derived from the turn
        // between the records.
        m_angularVelocity[i] = (1.0 - f) * av1[i] + f * av2[i];
      }
    }
  }


  // Rebuilds the evenly spaced times from the three stored parameters, so the result is the same
  // whether or not the cache was thinned.
  std::vector<double> SpiceRotation::GetFullCacheTime() {
    if (m_fullCacheSize <= 0) {
      throw IException(IException::UserError, "Time cache not available -- rerun attachnav", TAVI_FILEINFO);
    }
    return CacheTimes::evenlySpaced(m_fullCacheStartTime, m_fullCacheEndTime, m_fullCacheSize);
  }


  void SpiceRotation::SetFullCacheParameters(double startTime, double endTime, int cacheSize) {
    m_fullCacheStartTime = startTime;
    m_fullCacheEndTime = endTime;
    m_fullCacheSize = cacheSize;
  }


  // Sets a wish and does nothing else; it takes effect the next time LoadTimeCache runs.
  void SpiceRotation::MinimizeCache(DownsizeStatus status) {
    m_minimizeCache = status;
  }


  bool SpiceRotation::IsCached() const {
    return !m_cache.empty();
  }


  void SpiceRotation::ReloadCache() {
    if (m_source != PolyFunction && m_source != PolyFunctionOverSpice) {
      throw IException(IException::ProgrammerError, "The SpiceRotation has not yet been fit to a function",
                       TAVI_FILEINFO);
    }
    if (m_fullCacheSize < 1) {
      throw IException(IException::ProgrammerError,
                       "The SpiceRotation has no cache size to be sampled again at", TAVI_FILEINFO);
    }
    const double keptTime = m_currentTime;
    // Makes the first sample count as a new time even if it equals the one currently held.
    m_currentTime = NeverSet;
    if (m_source == PolyFunction) {
      m_cacheTime.clear();
      clearCacheEntries();
      // A constant polynomial has no rate and takes its angular velocity from the first cached
      // one, so at degree 0 the list must survive.
      if (m_degree > 0 && m_cacheAngularVelocity.size() > 1) {
        m_cacheAngularVelocity.clear();
      }
      // With thinning off, LoadTimeCache is certain to reach the even spacing and to give
      // m_fullCacheSize times.
      m_minimizeCache = NotWanted;
      LoadTimeCache();
      if (m_fullCacheSize < 2) {
        SetEphemerisTime(m_cacheTime[0]);
        appendCacheMatrix(m_timeBasedMatrix);
      }
      else {
        for (double t : m_cacheTime) {
          SetEphemerisTime(t);
          appendCacheMatrix(m_timeBasedMatrix);
          m_cacheAngularVelocity.push_back(m_angularVelocity);
        }
      }
    }
    else {
      // The corrections are added to the old cache, which the copy keeps.
      SpiceRotation corrected(*this);
      m_cacheTime.clear();
      clearCacheEntries();
      m_cacheAngularVelocity.clear();
      m_minimizeCache = NotWanted;
      LoadTimeCache();
      for (size_t i = 0; i < static_cast<size_t>(m_fullCacheSize); i++) {
        corrected.SetEphemerisTime(m_cacheTime[i]);
        appendCacheMatrix(corrected.TimeBasedMatrix());
        if (m_hasAngularVelocity) {
          m_cacheAngularVelocity.push_back(corrected.AngularVelocity());
        }
      }
    }
    // Switched after the sampling, which still needs the polynomial; the time held before is then
    // restored from the new cache.
    m_source = Memcache;
    SetEphemerisTime(keptTime);
  }


  // ---- The rotation table -------------------------------------------------

  Table SpiceRotation::Cache(const QString &tableName) {
    if (m_source == PolyFunctionOverSpice) {
      // Called for its effect, not its table: it samples the corrected pointing into the cache and
      // makes Memcache the source, which the thinning and the next test rely on. Writing the table
      // thus ends the polynomial state.
      LineCache(tableName);
      m_minimizeCache = Wanted;
      LoadTimeCache();
    }
    if (m_source == Memcache) {
      return quaternionTable(tableName);
    }
    if (m_source == PolyFunction) {
      // A constant polynomial for a single line is written as one quaternion record, which can
      // carry the angular velocity; the polynomial table has no fields for it.
      if (m_degree != 0 || m_fullCacheSize != 1) {
        return polynomialTable(tableName);
      }
      return LineCache(tableName);
    }
    throw IException(IException::ProgrammerError,
                     "To create table source of data must be either Memcache or PolyFunction", TAVI_FILEINFO);
  }


  Table SpiceRotation::quaternionTable(const QString &tableName) {
    // Five fields without angular velocity, eight with it. LoadCache tells the layouts apart by
    // this count alone, so a field cannot be added without changing it there.
    QStringList fields = {"J2000Q0", "J2000Q1", "J2000Q2", "J2000Q3"};
    if (m_hasAngularVelocity) {
      fields << "AV1" << "AV2" << "AV3";
    }
    fields << "ET";
    TableRecord record = CacheTable::doubleRecord(fields);
    Table table(tableName, record);
    for (size_t i = 0; i < m_cache.size(); i++) {
      int field = 0;
      for (double value : m_cacheQuaternion[i]) {
        record[field++] = value;
      }
      if (m_hasAngularVelocity) {
        for (double value : m_cacheAngularVelocity[i]) {
          record[field++] = value;
        }
      }
      record[field] = m_cacheTime[i];
      table += record;
    }
    CacheLabel(table);
    return table;
  }


  Table SpiceRotation::polynomialTable(const QString &tableName) {
    TableRecord record = CacheTable::doubleRecord({"J2000Ang1", "J2000Ang2", "J2000Ang3"});
    Table table(tableName, record);
    // One record per coefficient, the constant term first, then a closing record. A degree of 2
    // makes four records.
    for (size_t k = 0; k <= static_cast<size_t>(m_degree); k++) {
      for (int angle = 0; angle < 3; angle++) {
        record[angle] = m_coefficients[angle][k];
      }
      table += record;
    }
    // The closing record holds base time, scale and degree. The reader finds it by its place, so
    // it must come last.
    record[0] = m_baseTime;
    record[1] = m_timeScale;
    record[2] = static_cast<double>(m_degree);
    table += record;
    CacheLabel(table);
    return table;
  }


  Table SpiceRotation::LineCache(const QString &tableName) {
    if (m_source == PolyFunction || m_source == PolyFunctionOverSpice) {
      // Changes the object as well as the result: from here on the source is the cache. This also
      // ends the mutual calls with Cache, which then goes straight to the quaternion table.
      ReloadCache();
    }
    if (m_source != Memcache) {
      throw IException(IException::ProgrammerError,
                       "Only cached rotations can be  returned as a line cache of quaternions and time",
                       TAVI_FILEINFO);
    }
    return Cache(tableName);
  }


  void SpiceRotation::CacheLabel(Table &table) {
    // A chain of one frame is left out, and the reader then assumes the own frame and J2000.
    if (m_timeFrames.size() >= 2) {
      CacheTable::appendKeyword(table, "TimeDependentFrames", integerTexts(m_timeFrames));
    }
    // Without fixed links the constant matrix is identity and is not written; the reader puts
    // identity in its place. Frames and matrix are written together, because the reader looks for
    // both once it finds the matrix.
    if (m_constantFrames.size() >= 2) {
      CacheTable::appendKeyword(table, "ConstantFrames", integerTexts(m_constantFrames));
      QStringList values;
      for (double value : m_constantMatrix) {
        values << toString(value, 14);
      }
      CacheTable::appendKeyword(table, "ConstantRotation", values);
    }
    // Zero counts as not set in these three values. A keyword that is left out leaves the reader's
    // own value unchanged.
    if (m_fullCacheStartTime != 0.0) {
      CacheTable::appendKeyword(table, "CkTableStartTime", {toString(m_fullCacheStartTime, 14)});
    }
    if (m_fullCacheEndTime != 0.0) {
      CacheTable::appendKeyword(table, "CkTableEndTime", {toString(m_fullCacheEndTime, 14)});
    }
    if (m_fullCacheSize != 0) {
      CacheTable::appendKeyword(table, "CkTableOriginalSize", {toString(m_fullCacheSize)});
    }
  }


  void SpiceRotation::LoadCache(Table &table) {
    ++m_changes;
    m_timeFrames.clear();
    m_constantMatrix.clear();
    clearCacheEntries();
    m_cacheTime.clear();
    m_cacheAngularVelocity.clear();
    m_hasAngularVelocity = false;

    PvlObject &label = table.Label();
    if (label.hasKeyword("TimeDependentFrames")) {
      m_timeFrames = integersOf(label.findKeyword("TimeDependentFrames"));
    }
    else {
      m_timeFrames = {Frame(), J2000Code};
    }
    if (label.hasKeyword("ConstantRotation")) {
      m_constantFrames = integersOf(label.findKeyword("ConstantFrames"));
      PvlKeyword &rotation = label.findKeyword("ConstantRotation");
      // Every use reads the matrix as nine values: a shorter list from a
      // damaged label would be read past its end.
      if (rotation.size() != 9) {
        throw IException(IException::IoError,
                         "The ConstantRotation keyword of the table [" + table.Name() + "] holds [" +
                             toString(rotation.size()) + "] values, not the nine of a rotation matrix",
                         TAVI_FILEINFO);
      }
      for (int i = 0; i < rotation.size(); i++) {
        m_constantMatrix.push_back(toDouble(rotation[i]));
      }
    }
    else {
      m_constantMatrix = identityMatrix();
    }
    if (label.hasKeyword("CkTableStartTime")) {
      m_fullCacheStartTime = toDouble(label.findKeyword("CkTableStartTime")[0]);
    }
    if (label.hasKeyword("CkTableEndTime")) {
      m_fullCacheEndTime = toDouble(label.findKeyword("CkTableEndTime")[0]);
    }
    if (label.hasKeyword("CkTableOriginalSize")) {
      // Read as a real number and truncated, so a size written with a decimal point is accepted.
      m_fullCacheSize = static_cast<int>(toDouble(label.findKeyword("CkTableOriginalSize")[0]));
    }

    // The number of fields is what identifies the layout: five for quaternions and time, eight
    // with angular velocity, three for polynomial coefficients.
    switch (table.RecordFields()) {
      case 5:
        loadQuaternionTable(table, false);
        break;
      case 8:
        loadQuaternionTable(table, true);
        break;
      case 3:
        loadPolynomialTable(table);
        break;
      default:
        throw IException(IException::ProgrammerError,
                         "Expecting either three, five, or eight fields in the SpiceRotation table",
                         TAVI_FILEINFO);
    }
  }


  void SpiceRotation::loadQuaternionTable(Table &table, bool withAngularVelocity) {
    CacheTable::requireRecords(table, 1);
    for (int r = 0; r < table.Records(); r++) {
      TableRecord &record = table[r];
      const double quaternion[4] = {record[0], record[1], record[2], record[3]};
      appendCacheEntry(quaternion);
      if (withAngularVelocity) {
        m_cacheAngularVelocity.push_back({double(record[4]), double(record[5]), double(record[6])});
      }
      // The time is the last field of both layouts, index 4 or 7.
      m_cacheTime.push_back(double(record[record.Fields() - 1]));
    }
    m_hasAngularVelocity = withAngularVelocity;
    m_source = Memcache;
  }


  void SpiceRotation::loadPolynomialTable(Table &table) {
    // At least one coefficient record and the closing record.
    CacheTable::requireRecords(table, 2);
    std::vector<double> coefficients[3];
    for (int r = 0; r < table.Records() - 1; r++) {
      TableRecord &record = table[r];
      for (int angle = 0; angle < 3; angle++) {
        coefficients[angle].push_back(double(record[angle]));
      }
    }
    TableRecord &last = table[table.Records() - 1];
    const double baseTime = last[0];
    const double timeScale = last[1];
    const double degree = last[2];
    // Degree and time base come first: SetPolynomial checks the coefficients against the degree
    // and calls ComputeBaseTime, which without the override would look for the origin in a cache
    // that is empty here.
    SetPolynomialDegree(static_cast<int>(degree));
    SetOverrideBaseTime(baseTime, timeScale);
    SetPolynomial(coefficients[0], coefficients[1], coefficients[2], PolyFunction);
    m_source = PolyFunction;
    m_hasAngularVelocity = m_degree > 0;
  }


  // ---- Angles and polynomials -------------------------------------------

  void SpiceRotation::SetAxes(int axis1, int axis2, int axis3) {
    // The three axes are checked before one is stored, so a bad value leaves the old set intact.
    // Coefficients fitted earlier are not converted to new axes.
    for (int axis : {axis1, axis2, axis3}) {
      if (axis < 1 || axis > 3) {
        throw IException(IException::ProgrammerError, "A rotation axis is outside the valid range of 1 to 3",
                         TAVI_FILEINFO);
      }
    }
    m_axis1 = axis1;
    m_axis2 = axis2;
    m_axis3 = axis3;
  }


  std::vector<double> SpiceRotation::Angles(int axis3, int axis2, int axis1) {
    double angle1 = 0.0, angle2 = 0.0, angle3 = 0.0;
    // Takes the time-based matrix apart, without the constant one. The toolkit lists the angles
    // from the left of the product; they are returned with angle 1, the first to act on a vector,
    // in front.
    m2eul_c(rows(m_timeBasedMatrix), axis3, axis2, axis1, &angle3, &angle2, &angle1);
    NaifStatus::CheckErrors();
    return {angle1, angle2, angle3};
  }


  std::vector<double> SpiceRotation::GetCenterAngles() {
    // Moves the current time to the middle of the observation and leaves it there.
    SetEphemerisTime((m_fullCacheStartTime + m_fullCacheEndTime) / 2.0);
    return Angles(m_axis3, m_axis2, m_axis1);
  }


  double SpiceRotation::scaledTime() const {
    // With base time 100 and scale 5, time 95 becomes -1 and time 105 becomes 1. The coefficients
    // are valid just for the base and scale they were fitted with.
    return (m_currentTime - m_baseTime) / m_timeScale;
  }


  void SpiceRotation::ComputeBaseTime() {
    if (m_noOverride) {
      CacheTimes::middleAndHalfSpan(m_cacheTime, m_baseTime, m_timeScale);
      return;
    }
    m_baseTime = m_overrideBaseTime;
    // A zero unit would turn every normalised time into a division by zero.
    m_timeScale = m_overrideTimeScale == 0.0 ? 1.0 : m_overrideTimeScale;
  }


  void SpiceRotation::SetOverrideBaseTime(double baseTime, double timeScale) {
    m_overrideBaseTime = baseTime;
    m_overrideTimeScale = timeScale;
    // Takes effect at the next ComputeBaseTime and stays in force afterwards, since no method but
    // init() sets the flag back.
    m_noOverride = false;
  }


  double SpiceRotation::GetBaseTime() const {
    return m_baseTime;
  }


  double SpiceRotation::GetTimeScale() const {
    return m_timeScale;
  }


  int SpiceRotation::GetPolynomialDegree() const {
    return m_degree;
  }


  void SpiceRotation::SetPolynomial(const std::vector<double> &abcAng1, const std::vector<double> &abcAng2,
                                    const std::vector<double> &abcAng3, Source type) {
    // The checks precede the first assignment, so coefficients they reject leave the old
    // polynomial in place. m_degree must already be the new degree.
    TimePolynomial::checkCoefficients(m_degree, abcAng1);
    TimePolynomial::checkCoefficients(m_degree, abcAng2);
    TimePolynomial::checkCoefficients(m_degree, abcAng3);
    ComputeBaseTime();
    m_coefficients[0] = abcAng1;
    m_coefficients[1] = abcAng2;
    m_coefficients[2] = abcAng3;
    m_degreeApplied = true;
    m_source = type;
    // The time is unchanged, so SetEphemerisTime alone would return and leave the matrix of the
    // old source.
    reevaluate();
  }


  /**
   * The angles of the cached matrices, fitted per angle. Angles 1 and 3 are
   * brought within half a turn of their first value, so that a track that
   * crosses the -pi/pi seam is fitted as the smooth curve it is.
   */
  std::vector<std::vector<double>> SpiceRotation::fittedCoefficients() {
    const std::vector<double> times = m_cacheTime;
    std::vector<double> x;
    std::vector<double> values[3];
    for (double t : times) {
      // The same scaling as scaledTime, so ComputeBaseTime has to run before the fit.
      x.push_back((t - m_baseTime) / m_timeScale);
      // Evaluates the current source, which must still be the cache, and leaves the last cached
      // time as the current one.
      SetEphemerisTime(t);
      std::vector<double> angles = Angles(m_axis3, m_axis2, m_axis1);
      if (!values[0].empty()) {
        // With a first angle of 3.1, a later -3.1 becomes about 3.183, a small step instead of a
        // jump of almost a full turn.
        angles[0] = WrapAngle(values[0].front(), angles[0]);
        angles[2] = WrapAngle(values[2].front(), angles[2]);
      }
      for (size_t k = 0; k < 3; k++) {
        values[k].push_back(angles[k]);
      }
    }
    std::vector<std::vector<double>> coefficients;
    for (const std::vector<double> &angleValues : values) {
      coefficients.push_back(TimePolynomial::fit(m_degree, x, angleValues));
    }
    return coefficients;
  }


  void SpiceRotation::SetPolynomial(Source type) {
    // Already fitted: fitting again would evaluate the polynomial itself instead of the cached
    // pointing.
    if (m_source == PolyFunction) {
      return;
    }
    m_degree = TimePolynomial::degreeFor(static_cast<double>(m_cache.size()), m_degree);
    if (type == PolyFunctionOverSpice) {
      // The corrections start at zero, one coefficient more than the degree for each angle, so at
      // first the pointing equals the cached one.
      std::vector<double> zeros(static_cast<size_t>(m_degree) + 1, 0.0);
      SetPolynomial(zeros, zeros, zeros, PolyFunctionOverSpice);
      return;
    }
    ComputeBaseTime();
    std::vector<std::vector<double>> coefficients = fittedCoefficients();
    SetPolynomial(coefficients[0], coefficients[1], coefficients[2], PolyFunction);
  }


  void SpiceRotation::GetPolynomial(std::vector<double> &abcAng1, std::vector<double> &abcAng2,
                                    std::vector<double> &abcAng3) const {
    abcAng1 = m_coefficients[0];
    abcAng2 = m_coefficients[1];
    abcAng3 = m_coefficients[2];
  }


  void SpiceRotation::SetPolynomialDegree(int degree) {
    const int newDegree = TimePolynomial::degreeFor(m_fullCacheSize, degree);
    // Before coefficients exist the degree is merely noted for the coming fit.
    if (!m_degreeApplied) {
      m_degree = newDegree;
      return;
    }
    if (newDegree == m_degree) {
      return;
    }
    std::vector<double> coefficients[3] = {m_coefficients[0], m_coefficients[1], m_coefficients[2]};
    for (std::vector<double> &angle : coefficients) {
      // Raising the degree appends zeros and leaves the curve as it was; lowering it drops the
      // highest coefficients without a new fit. Going from 1 to 2 turns {a, b} into {a, b, 0}.
      angle.resize(static_cast<size_t>(newDegree) + 1, 0.0);
    }
    m_degree = newDegree;
    SetPolynomial(coefficients[0], coefficients[1], coefficients[2], m_source);
  }


  std::vector<double> SpiceRotation::EvaluatePolyFunction() {
    const double x = scaledTime();
    std::vector<double> angles(3);
    for (size_t k = 0; k < 3; k++) {
      angles[k] = TimePolynomial::value(m_coefficients[k], x);
    }
    angles[0] = wrappedIntoHalfTurn(angles[0]);
    return angles;
  }


  void SpiceRotation::setFromAngles(const std::vector<double> &angles) {
    // The inverse of Angles: the angles go in with the third first, because the toolkit expects
    // them in the order of the product from the left.
    eul2m_c(angles[2], angles[1], angles[0], m_axis3, m_axis2, m_axis1, rows(m_timeBasedMatrix));
  }


  void SpiceRotation::SetEphemerisTimePolyFunction() {
    // The matrix has to be set before ComputeAv, which reads the angles and the rotation back from
    // it.
    setFromAngles(EvaluatePolyFunction());
    if (!m_hasAngularVelocity) {
      return;
    }
    if (m_degree > 0) {
      ComputeAv();
    }
    else if (!m_cacheAngularVelocity.empty()) {
      // A polynomial of degree 0 has no rate, so the first cached angular velocity stands for the
      // whole observation.
      m_angularVelocity = m_cacheAngularVelocity[0];
    }
  }


  void SpiceRotation::SetEphemerisTimePolyFunctionOverSpice() {
    // The polynomial is added to the cached pointing, so the cache must still be loaded.
    SetEphemerisTimeMemcache();
    std::vector<double> angles = Angles(m_axis3, m_axis2, m_axis1);
    // Saved because SetEphemerisTimePolyFunction overwrites the matrix and may overwrite the
    // angular velocity with those of the corrections alone.
    const std::vector<double> cachedAngularVelocity = m_angularVelocity;
    SetEphemerisTimePolyFunction();
    const std::vector<double> corrections = EvaluatePolyFunction();
    for (size_t k = 0; k < 3; k++) {
      angles[k] += corrections[k];
      m_angularVelocity[k] += cachedAngularVelocity[k];
    }
    // The sum can leave the half-turn range: 3.1 plus a correction of 0.1 becomes about -3.083.
    // The matrix is the same either way.
    angles[0] = wrappedIntoHalfTurn(angles[0]);
    angles[2] = wrappedIntoHalfTurn(angles[2]);
    setFromAngles(angles);
  }


  double SpiceRotation::DPolynomial(int coeffIndex) {
    if (coeffIndex == 0) {
      return 1.0;
    }
    if (coeffIndex > 0 && coeffIndex <= m_degree) {
      // The derivative of the polynomial with respect to coefficient k is the k-th power of the
      // scaled time: 0.25 for index 2 at 0.5. Negative indices and those above the degree throw.
      return std::pow(scaledTime(), coeffIndex);
    }
    throw IException(IException::ProgrammerError,
                     "Coeff index, " + toString(coeffIndex) + " exceeds degree of polynomial", TAVI_FILEINFO);
  }


  /**
   * The rotation chain R(a3, axis 3) R(a2, axis 2) R(a1, axis 1), nine
   * values row by row, with the rotation of one angle replaced by its
   * derivative with respect to that angle, times a factor.
   */
  std::vector<double> SpiceRotation::chainWithDerivative(const std::vector<double> &angles, int derived,
                                                         double factor) const {
    const int axes[3] = {m_axis1, m_axis2, m_axis3};
    double chain[3][3][3];
    for (int i = 0; i < 3; i++) {
      double angle = angles[static_cast<size_t>(i)];
      SpiceInt axis = axes[i];
      // The product depends on each angle through a single factor, so replacing that factor by its
      // derivative gives the derivative of the whole product.
      if (i != derived) {
        rotate_c(angle, axis, chain[i]);
        continue;
      }
      double columns[9];
      drotat_(&angle, &axis, columns);
      std::vector<double> derivative = transposedColumns(columns);
      for (int j = 0; j < 9; j++) {
        // The factor completes the chain rule: partialMatrix passes the derivative of the angle by
        // a coefficient, DCJdt the rate of the angle in time.
        chain[i][j / 3][j % 3] = derivative[static_cast<size_t>(j)] * factor;
      }
    }
    double outer[3][3];
    std::vector<double> product(9);
    // Multiplied from the left as third, second, first, the order in which Angles and
    // setFromAngles read the matrix.
    mxm_c(chain[2], chain[1], outer);
    mxm_c(outer, chain[0], rows(product));
    return product;
  }


  std::vector<double> SpiceRotation::ToReferencePartial(std::vector<double> &lookJ, PartialType partialVar,
                                                        int coeffIndex) {
    std::vector<double> result(3);
    // Gives the change of the look vector in the own frame per unit of one coefficient, at the
    // current time.
    applyPartialMatrix(partialMatrix(partialVar, coeffIndex), lookJ.data(), result.data());
    return result;
  }


  std::vector<double> SpiceRotation::partialMatrix(PartialType partialVar, int coeffIndex) {
    const std::vector<double> angles = Angles(m_axis3, m_axis2, m_axis1);
    // partialVar serves directly as the index of the angle, so its values must run parallel to the
    // coefficient arrays. With corrections over a cache the angles are the summed ones, and the
    // derivative by a correction equals that by the sum.
    return chainWithDerivative(angles, partialVar, DPolynomial(coeffIndex));
  }


  void SpiceRotation::applyPartialMatrix(const std::vector<double> &partial, const double lookJ[3],
                                         double result[3]) const {
    double inFrame[3];
    mxv_c(rows(partial), lookJ, inFrame);
    // The constant matrix does not depend on the angles, so it is applied after the derivative,
    // unchanged.
    mxv_c(rows(m_constantMatrix), inFrame, result);
  }


  void SpiceRotation::DCJdt(std::vector<double> &dCJ) {
    const std::vector<double> angles = Angles(m_axis3, m_axis2, m_axis1);
    const double x = scaledTime();
    dCJ.assign(9, 0.0);
    for (int k = 0; k < 3; k++) {
      // The polynomial's derivative is per unit of scaled time; dividing by the scale makes it per
      // second. A rate of 0.02 radians per unit with a scale of 5 is 0.004 radians per second.
      const double rate = TimePolynomial::derivative(m_coefficients[k], x) / m_timeScale;
      const std::vector<double> term = chainWithDerivative(angles, k, rate);
      for (size_t j = 0; j < 9; j++) {
        // The product rule: the sum of three chains, each with one rotation differentiated.
        dCJ[j] += term[j];
      }
    }
  }


  void SpiceRotation::ComputeAv() {
    if (m_source != PolyFunction && m_source != PolyFunctionOverSpice) {
      throw IException(IException::ProgrammerError,
                       "The SpiceRotation pointing angles must be fit to polynomials in order to compute "
                       "angular velocity",
                       TAVI_FILEINFO);
    }
    std::vector<double> dCJ;
    DCJdt(dCJ);
    double w[3][3];
    // The transposed rate of the matrix times the matrix itself is the cross-product matrix of the
    // angular velocity, whose components stand at (2,1), (0,2) and (1,0). Both factors must belong
    // to the same time.
    mtxm_c(rows(dCJ), rows(m_timeBasedMatrix), w);
    m_angularVelocity = {w[2][1], w[0][2], w[1][0]};
  }


  /**
   * The time-based matrix carried on at its angular velocity. The angular
   * velocity is that of the frame in J2000 (the rate of the matrix is
   * -M [av]x), so the frame turns by -|av| dt about it, on the right.
   */
  std::vector<double> SpiceRotation::Extrapolate(double timeEt) {
    if (!m_hasAngularVelocity) {
      return m_timeBasedMatrix;
    }
    const double rate = vnorm_c(m_angularVelocity.data());
    // Without a rate there is no axis to turn about.
    if (rate == 0.0) {
      return m_timeBasedMatrix;
    }
    // Measured from the current time, and negative for an earlier one: 0.001 radians per second
    // over 10 seconds gives 0.01 radians. The object's own time and matrix stay as they are.
    const double angle = rate * (timeEt - m_currentTime);
    double turn[3][3];
    axisar_c(m_angularVelocity.data(), -angle, turn);
    std::vector<double> matrix(9);
    mxm_c(rows(m_timeBasedMatrix), turn, rows(matrix));
    return matrix;
  }
}
