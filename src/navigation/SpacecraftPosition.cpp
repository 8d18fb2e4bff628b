#include "SpacecraftPosition.h"

#include "NaifToolkit.h"

namespace Tavi {
  namespace {
    const int SolarSystemBarycentre = 0;
  }


  SpacecraftPosition::SpacecraftPosition(int targetCode, int observerCode,
                                         const LightTimeCorrectionState &ltState, const Distance &radius)
      : SpicePosition(targetCode, observerCode, ltState.isObserverTargetSwapped()), m_lightTimeState(ltState),
        m_radius(radius) {
  }


  SpacecraftPosition::~SpacecraftPosition() = default;


  const LightTimeCorrectionState &SpacecraftPosition::getLightTimeState() const {
    return m_lightTimeState;
  }


  void SpacecraftPosition::SetAberrationCorrection(const QString &correction) {
    SpicePosition::SetAberrationCorrection(correction);
    m_lightTimeState.setAberrationCorrection(correction);
  }


  QString SpacecraftPosition::GetAberrationCorrection() const {
    return m_lightTimeState.getAberrationCorrection();
  }


  double SpacecraftPosition::getRadiusLightTime() const {
    return getDistanceLightTime(m_radius);
  }


  double SpacecraftPosition::getDistanceLightTime(const Distance &distance) {
    return distance.kilometers() / clight_c();
  }


  /**
   * With light time to the surface: the corrected query gives the light
   * time to the body's centre, the target's state is taken at the emission
   * time from the surface, and both bodies come from the barycentre without
   * correction. The light time recorded is the one to the surface.
   */
  void SpacecraftPosition::SetEphemerisTimeSpice() {
    if (!m_lightTimeState.isLightTimeCorrected() || !m_lightTimeState.isLightTimeToSurfaceCorrected()) {
      SpicePosition::SetEphemerisTimeSpice();
      return;
    }
    const double et = getAdjustedEphemerisTime();
    double centreState[6], observerState[6], targetState[6], state[6];
    bool hasVelocity = false, ignored = false;
    double lightTime = 0.0, unused = 0.0;
    computeStateVector(et, getTargetCode(), getObserverCode(), "J2000", GetAberrationCorrection(),
                       centreState, hasVelocity, lightTime);
    computeStateVector(et, getObserverCode(), SolarSystemBarycentre, "J2000", "NONE", observerState,
                       ignored, unused);
    const double emission = et - lightTime + getRadiusLightTime();
    computeStateVector(emission, getTargetCode(), SolarSystemBarycentre, "J2000", "NONE", targetState,
                       ignored, unused);
    vsubg_c(targetState, observerState, 6, state);
    setStateVector(state, hasVelocity);
    setLightTime(et - emission);
  }
}
