/*
 * Builds the rotation from an inertial frame to a body's own axes out of the pole and prime
 * meridian constants in the kernel pool. The constructor copies and checks everything it needs, so
 * later pool changes do not reach an existing model. For an epoch, orientation first evaluates the
 * system's phase angles, then uses them in the periodic terms of right ascension, declination and
 * meridian angle, and finally combines these three in a product of rotations. Angles stay in
 * degrees, with rates in degrees per second, until the matrices are formed.
 */
#include "BodyRotationModel.h"

#include <cmath>
#include <string>

#include "InertialFrames.h"
#include "KernelPool.h"
#include "TextTools.h"
#include "ToolkitError.h"

namespace TaviNaif {

namespace {

const double SecondsPerDay = 86400.0;
// The pole and the phase angles run in Julian centuries, the prime meridian in days; both units
// are also needed in seconds to turn rates into per-second values.
const double SecondsPerCentury = 36525.0 * SecondsPerDay;
const double RadiansPerDegree = M_PI / 180.0;

// The body's system, which holds the nutation and precession angles, the
// model's frame and epoch: a planet's or satellite's barycentre, else the body.
int systemOf(int body) {
  // 301 and 399 both belong to system 3, and 999 to system 9.
  if (body >= 100 && body <= 999) {
    return body / 100;
  }
  // Five-digit codes carry the planet in the first digit: 55060 gives 5. Other codes, such as 10
  // or 2000004, stand for themselves.
  if (body >= 10000 && body <= 99999) {
    return body / 10000;
  }
  return body;
}

// A variable that is absent or holds text yields an empty list, which callers treat as "not
// given".
std::vector<double> numbers(const KernelPool &pool, const std::string &name) {
  const KernelPool::Variable *variable = pool.find(name);
  return variable != nullptr && variable->numeric ? variable->numbers : std::vector<double>();
}

std::vector<double> required(const KernelPool &pool, int body, const char *item) {
  std::string name = "BODY" + std::to_string(body) + "_" + item;
  std::vector<double> values = numbers(pool, name);
  if (values.empty()) {
    throw ToolkitError("SPICE(FRAMEDATANOTFOUND)", "The orientation of body " + std::to_string(body) +
                                                       " cannot be computed: the kernel variable " + name +
                                                       " is not in the pool.");
  }
  return values;
}

// Polynomials may be given with fewer than three coefficients; the absent ones count as zero.
double coefficient(const std::vector<double> &values, size_t k) {
  return k < values.size() ? values[k] : 0.0;
}

}

BodyRotationModel::BodyRotationModel(const KernelPool &pool, int body)
    : m_inertialFrame(InertialFrames::J2000), m_epoch(0.0), m_phaseDegree(1) {
  int system = systemOf(body);
  std::string prefix = "BODY" + std::to_string(system) + "_";
  std::vector<double> frame = numbers(pool, prefix + "CONSTANTS_REF_FRAME");
  if (!frame.empty()) {
    m_inertialFrame = static_cast<int>(std::lround(frame[0]));
  }
  std::vector<double> epoch = numbers(pool, prefix + "CONSTANTS_JED_EPOCH");
  if (!epoch.empty()) {
    // Turns the Julian date into seconds past J2000, the scale of et: 2433282.5 lies 18262.5 days
    // earlier and gives -1577880000.
    m_epoch = (epoch[0] - 2451545.0) * SecondsPerDay;
  }
  std::vector<double> degree = numbers(pool, prefix + "MAX_PHASE_DEGREE");
  if (!degree.empty()) {
    // Each angle takes degree + 1 coefficients: a degree of -1 would divide
    // the angle list by no coefficients at all.
    if (!(degree[0] >= 1.0 && degree[0] <= 3.0)) {
      throw ToolkitError("SPICE(DEGREEOUTOFRANGE)",
                         "The nutation and precession angles of the system " + std::to_string(system) +
                             " are given of the degree " + TextTools::formatDouble(degree[0]) + " in " + prefix +
                             "MAX_PHASE_DEGREE; the degree must be 1, 2 or 3.");
    }
    m_phaseDegree = static_cast<int>(std::lround(degree[0]));
  }
  // The three polynomials must exist for the body itself, while the periodic terms below are
  // optional and the phase angles come from its system.
  m_ra = required(pool, body, "POLE_RA");
  m_dec = required(pool, body, "POLE_DEC");
  m_pm = required(pool, body, "PM");
  std::string own = "BODY" + std::to_string(body) + "_";
  m_raTerms = numbers(pool, own + "NUT_PREC_RA");
  m_decTerms = numbers(pool, own + "NUT_PREC_DEC");
  m_pmTerms = numbers(pool, own + "NUT_PREC_PM");
  m_phaseAngles = numbers(pool, prefix + "NUT_PREC_ANGLES");
  // The list is flat, degree + 1 coefficients to an angle: 26 numbers of degree 1 make 13 angles.
  // The division drops an incomplete last group.
  size_t angles = m_phaseAngles.size() / static_cast<size_t>(m_phaseDegree + 1);
  for (const std::vector<double> *terms : {&m_raTerms, &m_decTerms, &m_pmTerms}) {
    // The sum in series reads one phase for each term without checking, so this test is what keeps
    // it within the list.
    if (terms->size() > angles) {
      throw ToolkitError("SPICE(INSUFFICIENTANGLES)",
                         "Body " + std::to_string(body) + " has " + std::to_string(terms->size()) +
                             " nutation and precession terms, but its system " + std::to_string(system) +
                             " defines only " + std::to_string(angles) + " angles in " + prefix + "NUT_PREC_ANGLES.");
    }
  }
  if (!InertialFrames::isInertial(m_inertialFrame)) {
    throw ToolkitError("SPICE(INVALIDFRAMEDEF)", "The orientation of body " + std::to_string(body) +
                                                     " is given in the frame " + std::to_string(m_inertialFrame) +
                                                     ", which is not a built-in inertial frame.");
  }
}

// The value (degrees) and rate (degrees per second) of a polynomial in the
// time unit plus the sine (or cosine) terms of the system's angles.
BodyRotationModel::Angle BodyRotationModel::series(const std::vector<double> &polynomial,
                                                   const std::vector<double> &terms, double time, double timeUnit,
                                                   const std::vector<Angle> &phases, bool cosine) const {
  Angle result = {0.0, 0.0};
  double power = 1.0;
  for (size_t k = 0; k < polynomial.size(); ++k) {
    result.value += polynomial[k] * power;
    if (k + 1 < polynomial.size()) {
      // While power is time^k this adds the derivative of the next term. For {10, 2, 3} at time 2
      // the value is 10 + 4 + 12 = 26 and the rate 2 + 12 = 14 per time unit, which the division
      // turns into a rate per second.
      result.rate += (k + 1) * polynomial[k + 1] * power / timeUnit;
    }
    power *= time;
  }
  for (size_t i = 0; i < terms.size(); ++i) {
    double angle = phases[i].value * RadiansPerDegree;
    // The phase rate must be in radians for the chain rule; the amplitude in terms[i] stays in
    // degrees, and so does the result.
    double rate = phases[i].rate * RadiansPerDegree;
    if (cosine) {
      result.value += terms[i] * std::cos(angle);
      result.rate -= terms[i] * std::sin(angle) * rate;
    }
    else {
      result.value += terms[i] * std::sin(angle);
      result.rate += terms[i] * std::cos(angle) * rate;
    }
  }
  return result;
}

StateTransform BodyRotationModel::orientation(double et, bool withDerivative) const {
  // Time counts from the model's own epoch, which need not be J2000.
  double days = (et - m_epoch) / SecondsPerDay;
  double centuries = days / 36525.0;
  size_t perAngle = static_cast<size_t>(m_phaseDegree + 1);
  std::vector<Angle> phases(m_phaseAngles.size() / perAngle);
  for (size_t i = 0; i < phases.size(); ++i) {
    std::vector<double> polynomial(m_phaseAngles.begin() + static_cast<long>(i * perAngle),
                                   m_phaseAngles.begin() + static_cast<long>((i + 1) * perAngle));
    // A phase angle is a bare polynomial, so no terms or phases are passed. All phases must be
    // ready before the three angles below use them.
    phases[i] = series(polynomial, {}, centuries, SecondsPerCentury, {}, false);
  }
  Angle ra = series({coefficient(m_ra, 0), coefficient(m_ra, 1), coefficient(m_ra, 2)}, m_raTerms, centuries,
                    SecondsPerCentury, phases, false);
  // Declination takes the cosines of the phase angles, right ascension and the prime meridian
  // their sines.
  Angle dec = series({coefficient(m_dec, 0), coefficient(m_dec, 1), coefficient(m_dec, 2)}, m_decTerms, centuries,
                     SecondsPerCentury, phases, true);
  Angle pm = series({coefficient(m_pm, 0), coefficient(m_pm, 1), coefficient(m_pm, 2)}, m_pmTerms, days,
                    SecondsPerDay, phases, false);
  // The meridian angle grows by whole turns, to millions of degrees over decades for a fast
  // rotator. Removing them while still in degrees avoids multiplying a huge angle by a rounded pi;
  // the rate is unaffected.
  double w = std::fmod(pm.value, 360.0) * RadiansPerDegree;
  double tilt = M_PI / 2.0 - dec.value * RadiansPerDegree;
  double node = M_PI / 2.0 + ra.value * RadiansPerDegree;
  Matrix3 spin = Matrix3::frameRotation(w, 3), pole = Matrix3::frameRotation(tilt, 1);
  Matrix3 equator = Matrix3::frameRotation(node, 3);
  // The rightmost rotation acts first: about the z axis by 90 degrees plus right ascension, about
  // the new x axis by 90 degrees minus declination, then about the pole by the meridian angle. The
  // result starts from m_inertialFrame, which may differ from J2000.
  StateTransform result = StateTransform::constant(spin * pole * equator);
  if (withDerivative) {
    // The product rule, one summand for each angle that varies. The declination rate has a minus
    // sign because the tilt shrinks as the declination grows.
    result.derivative = (Matrix3::frameRotationDerivative(w, 3) * pole * equator).scaled(pm.rate * RadiansPerDegree) +
                        (spin * Matrix3::frameRotationDerivative(tilt, 1) * equator).scaled(-dec.rate * RadiansPerDegree) +
                        (spin * pole * Matrix3::frameRotationDerivative(node, 3)).scaled(ra.rate * RadiansPerDegree);
  }
  return result;
}

}
