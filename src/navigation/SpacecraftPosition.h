#ifndef SpacecraftPosition_h
#define SpacecraftPosition_h

#include "Distance.h"
#include "LightTimeCorrectionState.h"
#include "SpicePosition.h"

namespace Tavi {
  /**
   * The instrument's position: a SpicePosition asked of the toolkit with the
   * light-time settings of the instrument kernel. With light time to the
   * surface, the target is placed where it was when light left the body's
   * surface (one body radius nearer than its centre) instead of its centre.
   */
  class SpacecraftPosition : public SpicePosition {
    public:
      SpacecraftPosition(int targetCode, int observerCode, const LightTimeCorrectionState &ltState,
                         const Distance &radius);
      ~SpacecraftPosition() override;

      const LightTimeCorrectionState &getLightTimeState() const;

      void SetAberrationCorrection(const QString &correction) override;
      QString GetAberrationCorrection() const override;

      //! The light time across the body radius, in seconds.
      double getRadiusLightTime() const;
      static double getDistanceLightTime(const Distance &distance);

    protected:
      void SetEphemerisTimeSpice() override;

    private:
      LightTimeCorrectionState m_lightTimeState;
      Distance m_radius;
  };
}

#endif
