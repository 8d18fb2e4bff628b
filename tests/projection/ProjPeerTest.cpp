// The forward and inverse formulas beside an independent implementation of
// the same projections, PROJ, on a grid of points.

#include <gtest/gtest.h>

#include <proj.h>

#include <QString>

#include <cmath>
#include <memory>

#include "MappingLabels.h"
#include "ProjectionPlugins.h"
#include "QtPrinting.h"
#include "TProjection.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const double A = 3396190.0;
  const double B = 3376200.0;
  const double Radians = M_PI / 180.0;
  const double Metre = 1e-6;

  //! One PROJ projection, released with the object.
  class Peer {
    public:
      explicit Peer(const char *definition)
          : m_context(proj_context_create()), m_projection(proj_create(m_context, definition)) {
        if (!m_projection) {
          throw std::runtime_error(std::string("PROJ refuses ") + definition);
        }
      }

      ~Peer() {
        proj_destroy(m_projection);
        proj_context_destroy(m_context);
      }

      PJ_XY forward(double lat, double lon) const {
        return proj_trans(m_projection, PJ_FWD, proj_coord(lon * Radians, lat * Radians, 0, 0)).xy;
      }

      //! Latitude and longitude in degrees.
      PJ_LP inverse(double x, double y) const {
        PJ_LP lp = proj_trans(m_projection, PJ_INV, proj_coord(x, y, 0, 0)).lp;
        lp.lam /= Radians;
        lp.phi /= Radians;
        return lp;
      }

    private:
      PJ_CONTEXT *m_context;
      PJ *m_projection;
  };

  class ProjPeer : public ::testing::Test {
    protected:
      void SetUp() override {
        installProjectionPlugins();
      }

      //! The grid: every 7.5 degrees short of the poles, and up to 175 degrees each side of 130.
      template <typename Visit>
      static void onGrid(Visit visit) {
        for (double lat = -89.0; lat <= 89.0; lat += 7.5) {
          for (double lon = -45.0; lon <= 305.0; lon += 12.5) {
            visit(lat, lon);
          }
        }
      }

      //! Metres between two ground points of a latitude, on the equatorial sphere.
      static double metresApart(double lat, double lon, const PJ_LP &other) {
        const double north = (other.phi - lat) * Radians * A;
        const double east = std::remainder(other.lam - lon, 360.0) * Radians * A *
                            std::cos(lat * Radians);
        return std::hypot(north, east);
      }

      //! How close the two must come: x and y, and the inverse's ground point, in metres.
      struct Tolerance {
        double x;
        double y;
        double ground;
      };

      /**
       * Forward on the grid to the peer's x and y, and the inverse of the
       * peer's x and y to the same ground point as the peer's inverse gives.
       */
      static void expectAgreement(TProjection &projection, const Peer &peer, const char *what,
                                  const Tolerance &tolerance = {Metre, Metre, Metre}) {
        onGrid([&](double lat, double lon) {
          const PJ_XY expected = peer.forward(lat, lon);
          ASSERT_TRUE(projection.SetGround(lat, lon));
          EXPECT_NEAR(expected.x, projection.XCoord(), tolerance.x)
              << what << " " << lat << " " << lon;
          EXPECT_NEAR(expected.y, projection.YCoord(), tolerance.y)
              << what << " " << lat << " " << lon;

          const PJ_LP ground = peer.inverse(expected.x, expected.y);
          ASSERT_TRUE(projection.SetCoordinate(expected.x, expected.y));
          EXPECT_LT(metresApart(projection.Latitude(), projection.Longitude(), ground),
                    tolerance.ground)
              << what << " " << lat << " " << lon;
        });
      }

      static std::unique_ptr<TProjection> ours(const char *name, const KeywordChanges &changes) {
        PvlGroup mapping = triaxialMapping(name, {{"CenterLongitude", "130.0"},
                                                  {"CenterLatitude", "30.0"},
                                                  {"LatitudeType", "Planetographic"}});
        change(mapping, changes);
        return createAs<TProjection>(mapping);
      }
  };
}

TEST_F(ProjPeer, OnTheSphere) {
  const KeywordChanges sphere = {{"PolarRadius", "3396190.0"}};
  expectAgreement(*ours("Equirectangular", sphere),
                  Peer("+proj=eqc +R=3396190 +lat_ts=30 +lon_0=130"), "Equirectangular");
  expectAgreement(*ours("Sinusoidal", sphere), Peer("+proj=sinu +R=3396190 +lon_0=130"),
                  "Sinusoidal");
}

TEST_F(ProjPeer, SinusoidalOnTheEllipsoid) {
  // The peer takes geodetic latitudes, which are planetographic ones. Its
  // meridian arc is a shorter series, off the exact arc by up to 3.3e-5 m on
  // Mars on this grid, where this library's is within a nanometre of it (see
  // MeridianArcs below): x agrees to a micrometre, y and the inverse to the
  // peer's own error (which the inverse's longitude grows near the poles,
  // where parallels are short).
  const Peer peer("+proj=sinu +a=3396190 +b=3376200 +lon_0=130");
  const Tolerance peerArc = {Metre, 5e-5, 2e-4};
  expectAgreement(*ours("Sinusoidal", {}), peer, "Sinusoidal", peerArc);

  // A planetocentric projection puts the same ground point at the same place.
  std::unique_ptr<TProjection> centric = ours("Sinusoidal", {{"LatitudeType", "Planetocentric"}});
  onGrid([&](double lat, double lon) {
    const PJ_XY expected = peer.forward(lat, lon);
    ASSERT_TRUE(centric->SetGround(TProjection::ToPlanetocentric(lat, A, B), lon));
    EXPECT_NEAR(expected.x, centric->XCoord(), peerArc.x) << lat << " " << lon;
    EXPECT_NEAR(expected.y, centric->YCoord(), peerArc.y) << lat << " " << lon;
  });
}

TEST_F(ProjPeer, EquirectangularOnTheEllipsoid) {
  // The peer's equidistant cylindrical is spherical only; its ellipsoidal
  // sinusoidal has the same meridian arc for y, and for x the same length of
  // the standard parallel.
  const Peer peer("+proj=sinu +a=3396190 +b=3376200 +lon_0=130");
  std::unique_ptr<TProjection> projection = ours("Equirectangular", {});
  onGrid([&](double lat, double lon) {
    ASSERT_TRUE(projection->SetGround(lat, lon));
    EXPECT_NEAR(peer.forward(30.0, lon).x, projection->XCoord(), Metre) << lat << " " << lon;
    EXPECT_NEAR(peer.forward(lat, 130.0).y, projection->YCoord(), 5e-5) << lat << " " << lon;
  });
}

TEST_F(ProjPeer, MeridianArcs) {
  // Arcs from the equator, integrated to 22 digits beside this test (40-digit
  // quadrature of a (1 - e^2) / (1 - e^2 sin^2)^(3/2)), for Mars and for
  // Earth's ellipsoid.
  struct Case {
    double equatorial;
    double polar;
    double lat;
    double arc;
  };
  const Case cases[] = {
    {A, B, 10.0, 585893.7980220813953614},
    {A, B, 45.0, 2644524.706465808854484},
    {A, B, 60.0, 3533015.011227274847371},
    {A, B, 80.0, 4722884.882452943546025},
    {A, B, 89.0, 5259408.70655933211945},
    {6378137.0, 6356752.314245, 45.0, 4984944.377977538458883},
    {6378137.0, 6356752.314245, 80.0, 8885139.871936701679672},
  };
  for (const Case &c : cases) {
    for (const char *name : {"Equirectangular", "Sinusoidal"}) {
      std::unique_ptr<TProjection> projection =
          ours(name, {{"EquatorialRadius", QString::number(c.equatorial, 'g', 17)},
                      {"PolarRadius", QString::number(c.polar, 'g', 17)}});
      for (double sign : {1.0, -1.0}) {
        ASSERT_TRUE(projection->SetGround(sign * c.lat, 130.0));
        EXPECT_NEAR(sign * c.arc, projection->YCoord(), 1e-8) << name << " " << c.lat;
        ASSERT_TRUE(projection->SetCoordinate(0.0, sign * c.arc));
        EXPECT_NEAR(sign * c.lat, projection->Latitude(), 1e-13) << name << " " << c.lat;
      }
    }
  }
}
