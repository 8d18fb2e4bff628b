// Projections that exist only for the tests of the bases and the factory:
// one that keeps every default of the triaxial base, its ring-plane twin,
// one whose constructor raises, a routine that makes nothing, one whose
// x/y range is whatever its Mapping group says, and one that refuses part
// of the ground.

#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "RingPlaneProjection.h"
#include "TProjection.h"

namespace Tavi {
  namespace {
    class DefaultsProjection : public TProjection {
      public:
        explicit DefaultsProjection(Pvl &label) : TProjection(label) {
        }

        QString Name() const override {
          return "Defaults";
        }

        QString Version() const override {
          return "0";
        }
    };

    class RingDefaultsProjection : public RingPlaneProjection {
      public:
        explicit RingDefaultsProjection(Pvl &label) : RingPlaneProjection(label) {
        }

        QString Name() const override {
          return "RingDefaults";
        }

        QString Version() const override {
          return "0";
        }
    };

    /**
     * The x/y range comes from the keywords TestMinimumX, TestMaximumX,
     * TestMinimumY and TestMaximumY, so that the sizing of new cubes can be
     * tested on exact ranges; a range that is empty on either axis fails.
     */
    class GivenRangeProjection : public DefaultsProjection {
      public:
        explicit GivenRangeProjection(Pvl &label) : DefaultsProjection(label) {
        }

        QString Name() const override {
          return "GivenRange";
        }

        bool XYRange(double &minX, double &maxX, double &minY, double &maxY) override {
          minX = toDouble(m_mappingGrp["TestMinimumX"][0]);
          maxX = toDouble(m_mappingGrp["TestMaximumX"][0]);
          minY = toDouble(m_mappingGrp["TestMinimumY"][0]);
          maxY = toDouble(m_mappingGrp["TestMaximumY"][0]);
          return minX < maxX && minY < maxY;
        }
    };

    /**
     * Accepts only the ground inside the box of TestMinimumLatitude,
     * TestMaximumLatitude, TestMinimumLongitude and TestMaximumLongitude
     * (edges included), so that what a camera sees outside it is found but
     * refused.
     */
    class ClippedProjection : public DefaultsProjection {
      public:
        explicit ClippedProjection(Pvl &label)
            : DefaultsProjection(label),
              m_minimumLatitude(limit("TestMinimumLatitude")),
              m_maximumLatitude(limit("TestMaximumLatitude")),
              m_minimumLongitude(limit("TestMinimumLongitude")),
              m_maximumLongitude(limit("TestMaximumLongitude")) {
        }

        QString Name() const override {
          return "Clipped";
        }

        bool SetGround(double lat, double lon) override {
          if (lat < m_minimumLatitude || lat > m_maximumLatitude || lon < m_minimumLongitude ||
              lon > m_maximumLongitude) {
            m_good = false;
            return false;
          }
          return DefaultsProjection::SetGround(lat, lon);
        }

      private:
        double limit(const char *name) const {
          return toDouble(m_mappingGrp[name][0]);
        }

        double m_minimumLatitude;
        double m_maximumLatitude;
        double m_minimumLongitude;
        double m_maximumLongitude;
    };

    class RaisingProjection : public DefaultsProjection {
      public:
        explicit RaisingProjection(Pvl &label) : DefaultsProjection(label) {
          throw IException(IException::UserError, "This projection refuses every label",
                           TAVI_FILEINFO);
        }
    };
  }
}

extern "C" Tavi::Projection *DefaultsPlugin(Tavi::Pvl &label, bool) {
  return new Tavi::DefaultsProjection(label);
}

extern "C" Tavi::Projection *RingDefaultsPlugin(Tavi::Pvl &label, bool) {
  return new Tavi::RingDefaultsProjection(label);
}

extern "C" Tavi::Projection *RaisingPlugin(Tavi::Pvl &label, bool) {
  return new Tavi::RaisingProjection(label);
}

extern "C" Tavi::Projection *GivenRangePlugin(Tavi::Pvl &label, bool) {
  return new Tavi::GivenRangeProjection(label);
}

extern "C" Tavi::Projection *ClippedPlugin(Tavi::Pvl &label, bool) {
  return new Tavi::ClippedProjection(label);
}

extern "C" Tavi::Projection *NothingPlugin(Tavi::Pvl &, bool) {
  return nullptr;
}
