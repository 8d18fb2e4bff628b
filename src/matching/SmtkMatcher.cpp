/*
 * Matches points between a left and a right cube, using the cameras to predict positions and a
 * Gruen algorithm to refine them. Both cubes and a Gruen definition have to be set before
 * Register. Create makes seed points, Register refines a point, Clone predicts a neighbour from a
 * point's affine transform, and the two Find methods choose the next point from a stack by its
 * goodness of fit. Registrations share the Gruen object's chips and the cameras' current position,
 * so they have to run one after another. Points that fail on the way are tallied in m_offImage and
 * m_spiceErr.
 */
#include "SmtkMatcher.h"

#include <cmath>
#include <iostream>
#include <limits>

#include "Camera.h"
#include "Chip.h"
#include "Cube.h"
#include "GSLUtility.h"
#include "IException.h"
#include "Pvl.h"
#include "SpecialPixel.h"

namespace Tavi {
  SmtkMatcher::SmtkMatcher()
      : m_lhCube(nullptr), m_rhCube(nullptr), m_gruen(), m_offImage(0), m_spiceErr(0),
        m_rngType(nullptr), m_rng(nullptr) {
    randomNumberSetup();
  }


  // Once the delegated constructor has finished, the destructor runs even if the definition is
  // refused here, so the random generator is still freed.
  SmtkMatcher::SmtkMatcher(const QString &regdef) : SmtkMatcher() {
    setGruenDef(regdef);
  }


  SmtkMatcher::SmtkMatcher(const QString &regdef, Cube *lhImage, Cube *rhImage)
      : SmtkMatcher() {
    setImages(lhImage, rhImage);
    setGruenDef(regdef);
  }


  SmtkMatcher::~SmtkMatcher() {
    if (m_rng) gsl_rng_free(m_rng);
  }


  // The cubes are only pointed to: the destructor does not delete them, and they have to outlive
  // their use here.
  void SmtkMatcher::setImages(Cube *lhImage, Cube *rhImage) {
    m_lhCube = lhImage;
    m_rhCube = rhImage;
  }


  void SmtkMatcher::setGruenDef(const QString &regdef) {
    Pvl definition(regdef);
    // Made before the old one goes, so that a refused definition keeps it.
    std::unique_ptr<Gruen> gruen(new Gruen(definition));
    m_gruen = std::move(gruen);
  }


  // The check asks for the cubes as well as the algorithm, so setImages has to come before this
  // call too.
  void SmtkMatcher::setWriteSubsearchChipPattern(const QString &fileptrn) {
    validate(true);
    m_gruen->WriteSubsearchChips(fileptrn);
  }


  bool SmtkMatcher::isValid(const Coordinate &pnt) {
    validate(true);
    // The point goes from the left image to the ground and from there into the right image;
    // failing either step makes it invalid.
    const Coordinate ground = getLatLon(lhCamera(), pnt);
    if (!ground.isValid()) return false;
    return getLineSample(rhCamera(), ground).isValid();
  }


  bool SmtkMatcher::isValid(const SmtkPoint &spnt) {
    // The tests do not stop at the first failure, so one call reports everything that is wrong
    // with the point.
    bool valid = true;
    if (!spnt.valid) {
      std::cout << "Point status is invalid!\n";
      valid = false;
    }
    const Coordinate &left = spnt.match.pair.left;
    if (!inCube(lhCamera(), left)) {
      std::cout << "Left point (" << left.y << "," << left.x << ") is invalid!\n";
      valid = false;
    }
    const Coordinate &right = spnt.registeredPoint.image;
    if (!inCube(rhCamera(), right)) {
      std::cout << "Right point (" << right.y << "," << right.x << ") is invalid!\n";
      valid = false;
    }
    return valid;
  }


  SmtkQStackIter SmtkMatcher::FindSmallestEV(SmtkQStack &stack) {
    SmtkQStackIter best = stack.end();
    double smallest = 0.0;
    for (SmtkQStackIter current = stack.begin(); current != stack.end(); ++current) {
      const double eigen = current.value().GoodnessOfFit();
      // The first entry is taken whatever its value, and later ones only when strictly smaller, so
      // the earlier of two equals wins. An empty stack gives end().
      if (best == stack.end() || eigen < smallest) {
        best = current;
        smallest = eigen;
      }
    }
    return best;
  }


  SmtkQStackIter SmtkMatcher::FindExpDistEV(SmtkQStack &stack, const double &seedsample,
                                            const double &minEV, const double &maxEV) {
    if (stack.isEmpty()) return stack.end();
    // A rate that is not a number, or infinite, draws no distance at all.
    if (!std::isfinite(seedsample)) return stack.begin();

    const double u = gsl_rng_uniform(m_rng);
    double t = u;
    // The exponential's limit at a rate of 0 is the uniform draw itself.
    if (seedsample != 0.0) {
      // Inverts the distribution of an exponential cut off at 1, so positive rates favour values
      // near minEV. With rate 2 and u = 0.5, 1 - 0.8647 * 0.5 = 0.5677 and t = 0.5662 / 2 = 0.283;
      // between 0 and 10 the target is then 2.83.
      t = -std::log(1.0 - (1.0 - std::exp(-seedsample)) * u) / seedsample;
    }
    // The negated test also turns a t that is not a number into 0. A large negative rate can cause
    // one: the exponential overflows to infinity, and a draw of 0 multiplies it.
    if (!(t >= 0.0)) t = 0.0;
    // Keeps t below 1 when rounding or an overflow takes it there.
    if (t >= 1.0) t = std::nextafter(1.0, 0.0);
    const double target = minEV + t * (maxEV - minEV);

    SmtkQStackIter best = stack.end();
    double nearest = std::numeric_limits<double>::max();
    for (SmtkQStackIter current = stack.begin(); current != stack.end(); ++current) {
      const double distance = std::fabs(current.value().GoodnessOfFit() - target);
      if (distance < nearest) {
        nearest = distance;
        best = current;
      }
    }
    // No distance was below the starting maximum, as when the target is not a number; the stack is
    // not empty, so its first entry stands in.
    return best == stack.end() ? stack.begin() : best;
  }


  SmtkPoint SmtkMatcher::Create(const Coordinate &left, const Coordinate &right) {
    SmtkPoint point;
    point.match.pair = PointPair(left, right);
    point.registeredPoint = PointGeometry(right);

    const Coordinate leftGround = getLatLon(lhCamera(), left);
    point.ground = PointPair(leftGround);
    if (!leftGround.isValid()) {
      // The point goes back without the seed values set below, and the left side is counted before
      // the right one is tried.
      m_offImage++;
      return point;
    }

    const Coordinate rightGround = getLatLon(rhCamera(), right);
    point.registeredPoint = PointGeometry(right, rightGround);
    point.ground = PointPair(leftGround, rightGround);
    if (!rightGround.isValid()) {
      m_offImage++;
      return point;
    }

    // A seed is a perfect fit in the selections.
    FitAnalysis perfect;
    perfect.points = 0;
    perfect.variance = 0.0;
    perfect.eigenvalues[0] = perfect.eigenvalues[1] = 0.0;
    perfect.shiftVariances[0] = perfect.shiftVariances[1] = 0.0;
    perfect.status = 0;
    point.match.analysis = perfect;
    // The seed still has to be matched: registered stays false, so that Register does not return
    // it unchanged.
    point.match.status = -1;
    point.registered = false;
    point.valid = true;
    return point;
  }


  SmtkPoint SmtkMatcher::Clone(const SmtkPoint &point, const Coordinate &left) {
    Coordinate offset;
    if (left.isValid() && point.match.pair.left.isValid()) {
      // Coordinates are built as y, then x, that is line before sample; swapping them here would
      // turn the offset.
      offset = Coordinate(left.y - point.match.pair.left.y, left.x - point.match.pair.left.x);
    }

    Coordinate predicted;
    const Coordinate &registered = point.registeredPoint.image;
    if (registered.isValid() && offset.isValid()) {
      const GMatrix &m = point.match.transform.matrix;
      // Row 1 of the matrix gives the line and row 0 the sample, with the shift in the third
      // column. If m[0][0] is 1.1 and the rest of row 0 is zero, moving 10 samples on the left
      // moves the prediction 11 samples on the right.
      const double lineOffset = m[1][0] * offset.x + m[1][1] * offset.y + m[1][2];
      const double sampleOffset = m[0][0] * offset.x + m[0][1] * offset.y + m[0][2];
      // An offset that is a special pixel value is no position, so the prediction stays undefined
      // and the clone is not valid.
      if (!IsSpecial(lineOffset) && !IsSpecial(sampleOffset)) {
        predicted = Coordinate(registered.y + lineOffset, registered.x + sampleOffset);
      }
    }

    SmtkPoint clone;
    clone.match = point.match;
    clone.match.pair = PointPair(left, predicted);
    clone.registeredPoint = PointGeometry(predicted);
    clone.ground = PointPair();
    clone.registered = false;
    // An undefined coordinate is not in a cube either, so a missing left point or prediction is
    // covered here. The ground is left empty for Register to work out.
    clone.valid = inCube(lhCamera(), left) && inCube(rhCamera(), predicted);
    return clone;
  }


  SmtkPoint SmtkMatcher::Register(const Coordinate &lpnt, const AffineRadio &affrad) {
    return Register(PointGeometry(lpnt), PointGeometry(), affrad);
  }


  SmtkPoint SmtkMatcher::Register(const PointPair &pnts, const AffineRadio &affrad) {
    return Register(PointGeometry(pnts.left), PointGeometry(pnts.right), affrad);
  }


  SmtkPoint SmtkMatcher::Register(const SmtkPoint &spnt, const AffineRadio &affrad) {
    // A registered point is returned as it is, with affrad unused. Otherwise only the image
    // positions are passed on, and their ground is computed again.
    if (spnt.registered) return spnt;
    return Register(PointGeometry(spnt.match.pair.left), PointGeometry(spnt.registeredPoint.image),
                    affrad);
  }


  SmtkPoint SmtkMatcher::Register(const PointGeometry &lpg, const PointGeometry &rpg,
                                  const AffineRadio &affrad) {
    validate(true);
    if (!lpg.image.isValid()) {
      throw IException(IException::ProgrammerError, "Left point is not defined which is required",
                       TAVI_FILEINFO);
    }

    PointGeometry left(lpg);
    if (!left.ground.isValid()) left.ground = getLatLon(lhCamera(), left.image);
    if (!left.ground.isValid()) {
      m_offImage++;
      SmtkPoint point;
      point.match.pair = PointPair(left.image);
      point.ground = PointPair(left.ground);
      return point;
    }

    PointGeometry right(rpg);
    // Without a right position the search starts where the right camera sees the right ground
    // point, or failing that the left one. A given right position is kept and only its ground is
    // filled in.
    if (!right.image.isValid()) {
      if (right.ground.isValid()) {
        right.image = getLineSample(rhCamera(), right.ground);
      }
      else {
        right.image = getLineSample(rhCamera(), left.ground);
        right.ground = left.ground;
      }
    }
    else if (!right.ground.isValid()) {
      right.ground = getLatLon(rhCamera(), right.image);
    }

    auto failed = [&left, &right]() {
      SmtkPoint point;
      point.match.pair = PointPair(left.image, right.image);
      point.registeredPoint = right;
      point.ground = PointPair(left.ground, right.ground);
      return point;
    };
    // The left point is good at this stage, so the failure lies in the predicted right position
    // and is counted apart from points off the image.
    if (!right.image.isValid() || !right.ground.isValid()) {
      m_spiceErr++;
      return failed();
    }

    try {
      // The pattern is loaded before the search chip, because the search chip's Load takes the
      // pattern and the left cube as arguments.
      Chip *pattern = m_gruen->PatternChip();
      pattern->TackCube(left.image.x, left.image.y);
      pattern->Load(*m_lhCube, 0.0, 1.0, 1);
      Chip *search = m_gruen->SearchChip();
      search->TackCube(right.image.x, right.image.y);
      search->Load(*m_rhCube, *pattern, *m_lhCube, 1.0, 1);
    }
    catch (IException &) {
      m_offImage++;
      return failed();
    }

    // The starting affine and radiometric values have to be set before makeRegisteredPoint runs
    // the match.
    m_gruen->setAffineRadio(affrad);
    return makeRegisteredPoint(left, right, m_gruen.get());
  }


  bool SmtkMatcher::validate(const bool &throwError) const {
    const bool ready = m_lhCube && m_rhCube && m_gruen;
    if (!ready && throwError) {
      throw IException(IException::ProgrammerError, "Images/match algorithm not initialized!",
                       TAVI_FILEINFO);
    }
    return ready;
  }


  // Create, Clone and the point test do not validate the matcher, yet they
  // need both cubes: a matcher without them refuses as validate does.
  Camera &SmtkMatcher::lhCamera() {
    requireCubes();
    return *m_lhCube->camera();
  }


  Camera &SmtkMatcher::rhCamera() {
    requireCubes();
    return *m_rhCube->camera();
  }


  void SmtkMatcher::requireCubes() const {
    if (!m_lhCube || !m_rhCube) {
      throw IException(IException::ProgrammerError, "Images/match algorithm not initialized!",
                       TAVI_FILEINFO);
    }
  }


  bool SmtkMatcher::inCube(const Camera &camera, const Coordinate &point) const {
    if (!point.isValid()) return false;
    // Pixel centres lie on whole numbers, so the image reaches half a pixel beyond the first and
    // last: 100 samples cover 0.5 to 100.5, both ends included.
    return point.x >= 0.5 && point.y >= 0.5 && point.x <= camera.Samples() + 0.5 &&
           point.y <= camera.Lines() + 0.5;
  }


  Coordinate SmtkMatcher::getLineSample(Camera &camera, const Coordinate &geom) {
    if (!geom.isValid()) return Coordinate();
    if (!camera.SetUniversalGround(geom.y, geom.x)) return Coordinate();
    // A ground point can project to a place beside the image, so a successful SetUniversalGround
    // alone is not enough. Line and Sample then read the position just set in the camera.
    if (!camera.InCube()) return Coordinate();
    return Coordinate(camera.Line(), camera.Sample());
  }


  Coordinate SmtkMatcher::getLatLon(Camera &camera, const Coordinate &pnt) {
    // Testing the bounds first keeps the camera from being set to a point outside its image.
    if (!pnt.isValid() || !inCube(camera, pnt)) return Coordinate();
    if (!camera.SetImage(pnt.x, pnt.y)) return Coordinate();
    return Coordinate(camera.UniversalLatitude(), camera.UniversalLongitude());
  }


  SmtkPoint SmtkMatcher::makeRegisteredPoint(const PointGeometry &left,
                                             const PointGeometry &right, Gruen *gruen) {
    SmtkPoint point;
    // Any other outcome returns the starting positions, without a transform from this match.
    if (gruen->Register() != AutoReg::SuccessSubPixel) {
      point.match.pair = PointPair(left.image, right.image);
      point.registeredPoint = right;
      point.ground = PointPair(left.ground, right.ground);
      return point;
    }

    point.match = gruen->getLastMatch();
    const Coordinate registered(gruen->CubeLine(), gruen->CubeSample());
    point.registeredPoint = PointGeometry(registered, getLatLon(rhCamera(), registered));
    point.ground = PointPair(left.ground, right.ground);
    // The match can end in sub-pixel success and still carry a status other than 0. Such a point
    // keeps its position but is neither registered nor valid.
    point.registered = (point.match.status == 0);

    if (!point.registeredPoint.isValid()) {
      m_offImage++;
      point.valid = false;
    }
    else {
      const double dLine = registered.y - right.image.y;
      const double dSample = registered.x - right.image.x;
      // Limits how far the match may move from the position it started at. A move of 3 lines and 4
      // samples is 5 pixels, so with a constraint of 4 the point is counted in m_spiceErr and
      // marked invalid, though registered may stay true.
      if (std::sqrt(dLine * dLine + dSample * dSample) > gruen->getSpiceConstraint()) {
        m_spiceErr++;
        point.valid = false;
      }
      else {
        point.valid = point.registered;
      }
    }
    return point;
  }


  void SmtkMatcher::randomNumberSetup() {
    GSL::GSLUtility::getInstance();
    // Reads GSL_RNG_TYPE and GSL_RNG_SEED from the environment and has to come before
    // gsl_rng_default is used. The generator starts from GSL's default seed, so FindExpDistEV
    // repeats its draws from run to run while these settings stay the same.
    gsl_rng_env_setup();
    m_rngType = gsl_rng_default;
    m_rng = gsl_rng_alloc(m_rngType);
  }
}
