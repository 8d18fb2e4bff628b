/*
 * Computes a target's state as an observer sees it, working in J2000 up to the last step. Without
 * light time the barycentric difference is only rotated into the output frame. Otherwise the light
 * time equation is solved first, the result is then turned for stellar aberration if asked, and
 * the frame change comes last because its epoch depends on the light time found. Position and
 * velocity are handled together, so each step that alters the position also differentiates that
 * change.
 */
#include "ApparentState.h"

#include <cmath>
#include <cstring>

#include "InertialFrames.h"
#include "ToolkitError.h"
#include "ToolkitState.h"

namespace TaviNaif {

namespace {

const double SpeedOfLight = 299792.458;
const int ConvergedIterations = 5;

double dot(const double a[3], const double b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double norm(const double a[3]) {
  return std::sqrt(dot(a, a));
}

}

// The ephemeris is built on m_frames, so m_frames must stay declared before m_ephemeris in the
// class.
ApparentState::ApparentState(ToolkitState &state) : m_state(state), m_frames(state), m_ephemeris(state, m_frames) {}

void ApparentState::compute(int target, double et, int frame, const AberrationCorrection &correction, int observer,
                            bool withVelocity, double result[6], double &lightTime) {
  const FrameCatalog::Frame &output = m_frames.frame(frame);
  if (correction.lightTime == AberrationCorrection::LightTime::None) {
    m_ephemeris.relative(target, et, observer, withVelocity, result);
    if (frame != InertialFrames::J2000) {
      // With no light time correction the frame is taken at et itself. The rotation works in place
      // and keeps the length, so the light time below can be taken from the rotated position.
      m_frames.transform(InertialFrames::J2000, frame, et, withVelocity).apply(result, result);
    }
    lightTime = norm(result) / SpeedOfLight;
    return;
  }
  // A zero distance would make the light time rate 0 / 0, which lightTimeCorrected reports as an
  // error, so this case is answered here.
  if (target == observer) {
    std::memset(result, 0, 6 * sizeof(double));
    lightTime = 0.0;
    return;
  }
  double observerState[6];
  m_ephemeris.barycentric(observer, et, withVelocity, observerState);
  Corrected corrected = lightTimeCorrected(target, et, observerState, correction, withVelocity);
  std::memcpy(result, corrected.state, sizeof(corrected.state));
  if (correction.stellar) {
    correctForStellarAberration(result, et, observer, observerState, correction, withVelocity);
  }
  // The uncorrected light time result goes along with the state, since the frame epoch needs its
  // light time and rate when the target is the frame's centre.
  toFrame(result, output.id, et, target, observer, observerState, corrected, correction, withVelocity);
  lightTime = corrected.lightTime;
}

// lt = |T(t + s lt) - O(t)| / c, once or until it settles; the velocity is
// the exact derivative of that implicit equation.
ApparentState::Corrected ApparentState::lightTimeCorrected(int target, double et, const double observer[6],
                                                           const AberrationCorrection &correction,
                                                           bool withVelocity) {
  double s = correction.direction();
  double targetState[6];
  m_ephemeris.barycentric(target, et, withVelocity, targetState);
  double r[3];
  for (int i = 0; i < 3; ++i) {
    r[i] = targetState[i] - observer[i];
  }
  // The first guess uses the target's position at et: 384400 km gives about 1.282 s, so for
  // reception the first pass looks at et - 1.282.
  double lightTime = norm(r) / SpeedOfLight;
  int iterations = correction.lightTime == AberrationCorrection::LightTime::Converged ? ConvergedIterations : 1;
  for (int n = 0; n < iterations; ++n) {
    double tau = et + s * lightTime;
    m_ephemeris.barycentric(target, tau, withVelocity, targetState);
    for (int i = 0; i < 3; ++i) {
      r[i] = targetState[i] - observer[i];
    }
    double next = norm(r) / SpeedOfLight;
    // The tolerance grows with the epoch because tau cannot resolve less: near 1e9 s it is 1e-8 s,
    // while neighbouring doubles lie about 1.2e-7 s apart.
    bool settled = std::fabs(next - lightTime) <= 1e-17 * std::max(1.0, std::fabs(tau));
    lightTime = next;
    if (settled) {
      break;
    }
  }
  Corrected corrected;
  std::memcpy(corrected.state, r, sizeof(r));
  corrected.lightTime = lightTime;
  corrected.lightTimeRate = 0.0;
  std::memset(corrected.state + 3, 0, 3 * sizeof(double));
  if (!withVelocity) {
    return corrected;
  }
  // The target's velocity is the one at the last tau, the same epoch as r; the observer's stays at
  // et.
  const double *targetVelocity = targetState + 3;
  double relativeVelocity[3];
  for (int i = 0; i < 3; ++i) {
    relativeVelocity[i] = targetVelocity[i] - observer[i + 3];
  }
  double distance = norm(r);
  // Differentiating c lt = |r| gives lt' (c |r| - s r.vT) = r.(vT - vO). For a target receding at
  // 0.1 c from an observer at rest, reception gives lt' = 0.1 / 1.1, about 0.0909.
  double denominator = SpeedOfLight * distance - s * dot(r, targetVelocity);
  // The negated comparison also catches a zero distance and a NaN, which a plain "less than" test
  // would let through.
  if (!(std::fabs(denominator) > 1e-12 * SpeedOfLight * distance)) {
    throw ToolkitError("SPICE(DIVIDEBYZERO)", "The target " + std::to_string(target) +
                                                  " moves along the line of sight at the speed of light; its light "
                                                  "time has no rate.");
  }
  corrected.lightTimeRate = dot(r, relativeVelocity) / denominator;
  for (int i = 0; i < 3; ++i) {
    // The target is sampled at t + s lt, a time that itself runs at the rate 1 + s lt', so its
    // velocity is scaled by that and the observer's is not.
    corrected.state[i + 3] = (1.0 + s * corrected.lightTimeRate) * targetVelocity[i] - observer[i + 3];
  }
  return corrected;
}

// The position turns towards the observer's velocity (away from it for
// transmission): r' = |r| (cos phi u + beta_perp). Its velocity follows by
// differentiating that, with the observer's acceleration taken from its
// velocities a second either side.
void ApparentState::correctForStellarAberration(double state[6], double et, int observer,
                                                const double observerState[6],
                                                const AberrationCorrection &correction, bool withVelocity) {
  double sign = correction.transmission ? -1.0 : 1.0;
  double beta[3];
  for (int i = 0; i < 3; ++i) {
    beta[i] = sign * observerState[i + 3] / SpeedOfLight;
  }
  // Below this limit the perpendicular part of beta is shorter than 1 too, which keeps the square
  // root real and the later division by the cosine finite.
  if (norm(beta) >= 1.0) {
    throw ToolkitError("SPICE(VALUEOUTOFRANGE)", "The observer " + std::to_string(observer) +
                                                     " moves at the speed of light or faster.");
  }
  double rho = norm(state);
  if (rho == 0.0) {
    return;
  }
  double u[3], perpendicular[3];
  for (int i = 0; i < 3; ++i) {
    u[i] = state[i] / rho;
  }
  double along = dot(u, beta);
  for (int i = 0; i < 3; ++i) {
    // Only the part of beta across the line of sight turns the direction: 30 km/s at right angles
    // gives about 1e-4 radians, or 20.6 arcseconds. The cosine makes up the rest of a unit vector,
    // so the distance is unchanged.
    perpendicular[i] = beta[i] - along * u[i];
  }
  double cosine = std::sqrt(1.0 - dot(perpendicular, perpendicular));
  double position[3];
  for (int i = 0; i < 3; ++i) {
    position[i] = rho * (cosine * u[i] + perpendicular[i]);
  }
  if (withVelocity) {
    double before[6], after[6];
    // A request with velocity therefore also asks the ephemeris for the observer at et - 1 and et
    // + 1.
    m_ephemeris.barycentric(observer, et - 1.0, true, before);
    m_ephemeris.barycentric(observer, et + 1.0, true, after);
    // This points into the state that is overwritten below, so the rates taken from it must be
    // complete before the writing loop starts.
    const double *velocity = state + 3;
    double rhoRate = dot(u, velocity);
    double uRate[3], betaRate[3], perpendicularRate[3];
    for (int i = 0; i < 3; ++i) {
      uRate[i] = (velocity[i] - rhoRate * u[i]) / rho;
      betaRate[i] = sign * (after[i + 3] - before[i + 3]) / 2.0 / SpeedOfLight;
    }
    double alongRate = dot(uRate, beta) + dot(u, betaRate);
    for (int i = 0; i < 3; ++i) {
      perpendicularRate[i] = betaRate[i] - alongRate * u[i] - along * uRate[i];
    }
    double cosineRate = -dot(perpendicular, perpendicularRate) / cosine;
    for (int i = 0; i < 3; ++i) {
      state[i + 3] = rhoRate * (cosine * u[i] + perpendicular[i]) +
                     rho * (cosineRate * u[i] + cosine * uRate[i] + perpendicularRate[i]);
    }
  }
  std::memcpy(state, position, sizeof(position));
}

// A non-inertial frame is taken when light leaves (or reaches) its centre:
// at t + s lt_c, its rate scaled by the rate of that time.
void ApparentState::toFrame(double state[6], int frame, double et, int target, int observer,
                            const double observerState[6], const Corrected &corrected,
                            const AberrationCorrection &correction, bool withVelocity) {
  if (frame == InertialFrames::J2000) {
    return;
  }
  const FrameCatalog::Frame &output = m_frames.frame(frame);
  if (output.frameClass == FrameCatalog::Inertial) {
    // An inertial frame does not turn against J2000, so neither the light time nor a derivative
    // matters.
    m_frames.transform(InertialFrames::J2000, frame, et, false).apply(state, state);
    return;
  }
  // These zeros stand when the observer is the frame's centre: the frame is then taken at et.
  double centreLightTime = 0.0, centreRate = 0.0;
  if (output.centre == target) {
    centreLightTime = corrected.lightTime;
    centreRate = corrected.lightTimeRate;
  }
  else if (output.centre != observer) {
    AberrationCorrection plain = correction;
    plain.stellar = false;
    // A centre that is neither target nor observer needs its own solution of the light time
    // equation, seen from the same observer state.
    Corrected centre = lightTimeCorrected(output.centre, et, observerState, plain, withVelocity);
    centreLightTime = centre.lightTime;
    centreRate = centre.lightTimeRate;
  }
  double s = correction.direction();
  StateTransform transform = m_frames.transform(InertialFrames::J2000, frame, et + s * centreLightTime, withVelocity);
  // By the chain rule the matrix at et + s lt_c changes 1 + s lt_c' times as fast: for reception
  // and a light time growing by 1e-4 s per second, the factor is 0.9999. This must precede apply,
  // which uses the derivative for the velocity.
  transform.derivative = transform.derivative.scaled(1.0 + s * centreRate);
  transform.apply(state, state);
}

}
