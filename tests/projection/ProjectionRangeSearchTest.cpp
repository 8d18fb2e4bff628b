#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

#include "MappingLabels.h"
#include "ProjectionRangeSearch.h"
#include "Pvl.h"
#include "SpecialPixel.h"
#include "TProjection.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! x and y of a ground point; false where the projection has no point.
  using Formula = std::function<bool(double lat, double lon, double &x, double &y)>;

  /**
   * A projection given by a formula, searched by the range search, counting
   * its SetGround calls. It refuses to go on past a limit, so that a search
   * that never ends fails the test quickly instead of hanging it.
   */
  class FormulaProjection : public TProjection {
    public:
      FormulaProjection(Pvl &label, Formula formula)
          : TProjection(label), m_formula(std::move(formula)) {
      }

      QString Name() const override {
        return "Formula";
      }

      QString Version() const override {
        return "0";
      }

      bool SetGround(double lat, double lon) override {
        if (++calls > CallLimit) {
          throw std::runtime_error("the range search does not end");
        }
        double x = 0.0;
        double y = 0.0;
        m_good = m_formula(lat, lon, x, y);
        if (m_good) {
          SetComputedXY(x, y);
        }
        return m_good;
      }

      bool XYRange(double &minX, double &maxX, double &minY, double &maxY) override {
        return xyRangeOblique(minX, maxX, minY, maxY);
      }

      static constexpr long CallLimit = 1000000;
      long calls = 0;

    private:
      Formula m_formula;
  };

  const double Degree = M_PI / 180.0;

  // y bulges northwards in the middle of the range, so the largest y lies
  // inside the northern edge, not at a corner.
  bool bulge(double lat, double lon, double &x, double &y) {
    x = lon;
    y = lat + 10.0 * std::cos((lon - 130.0) * Degree);
    return std::fabs(lat) <= 90.0;
  }

  bool plain(double lat, double lon, double &x, double &y) {
    x = lon;
    y = lat;
    return std::fabs(lat) <= 90.0;
  }

  class ProjectionRangeSearchTest : public ::testing::Test {
    protected:
      //! Ground range 10 to 50 north, 100 to 160 east unless changed.
      FormulaProjection &projection(Formula formula, const KeywordChanges &changes = {}) {
        m_label = labelOf(triaxialMapping("Formula", changes));
        m_projection = std::make_unique<FormulaProjection>(m_label, std::move(formula));
        return *m_projection;
      }

      struct Range {
        bool found;
        double minX, maxX, minY, maxY;
      };

      static Range rangeOf(FormulaProjection &projection) {
        Range range = {false, 0.0, 0.0, 0.0, 0.0};
        range.found = projection.XYRange(range.minX, range.maxX, range.minY, range.maxY);
        return range;
      }

    private:
      Pvl m_label;
      std::unique_ptr<FormulaProjection> m_projection;
  };
}

TEST_F(ProjectionRangeSearchTest, FindsExtremesAtCornersAndInsideEdges) {
  const Range plainRange = rangeOf(projection(plain));
  ASSERT_TRUE(plainRange.found);
  EXPECT_DOUBLE_EQ(100.0, plainRange.minX);
  EXPECT_DOUBLE_EQ(160.0, plainRange.maxX);
  EXPECT_DOUBLE_EQ(10.0, plainRange.minY);
  EXPECT_DOUBLE_EQ(50.0, plainRange.maxY);

  // The corners give y from 18.66 to 58.66; the true top is 60 at 130 east.
  const Range bulged = rangeOf(projection(bulge, {{"PixelResolution", "0.0001"}}));
  ASSERT_TRUE(bulged.found);
  EXPECT_DOUBLE_EQ(100.0, bulged.minX);
  EXPECT_DOUBLE_EQ(160.0, bulged.maxX);
  EXPECT_NEAR(10.0 + 10.0 * std::cos(30.0 * Degree), bulged.minY, 1e-4);
  EXPECT_NEAR(60.0, bulged.maxY, 1e-4);
}

TEST_F(ProjectionRangeSearchTest, WithoutAGroundRangeNothingIsEvaluated) {
  FormulaProjection &noRange = projection(plain, {{"MinimumLatitude", QString()}});
  EXPECT_FALSE(rangeOf(noRange).found);
  EXPECT_EQ(0, noRange.calls);

  double minX = Null;
  double maxX = 1.0;
  double minY = 0.0;
  double maxY = 1.0;
  FormulaProjection &ranged = projection(plain);
  EXPECT_FALSE(ranged.XYRange(minX, maxX, minY, maxY));
  EXPECT_EQ(0, ranged.calls);
}

TEST_F(ProjectionRangeSearchTest, AParallelAtThePoleIsOnePoint) {
  FormulaProjection &polar = projection(plain, {{"MaximumLatitude", "90.0"}});
  ProjectionRangeSearch search(polar);
  double low = 100.0;
  double high = 160.0;
  double lowX = 0.0, lowY = 0.0, highX = 0.0, highY = 0.0;
  search.findExtreme(low, high, lowX, lowY, highX, highY, 90.0, true, false, true);
  EXPECT_EQ(1, polar.calls);
  EXPECT_DOUBLE_EQ(100.0, lowX);
  EXPECT_DOUBLE_EQ(100.0, highX);
  EXPECT_DOUBLE_EQ(90.0, lowY);
  EXPECT_EQ(100.0, low);
  EXPECT_EQ(160.0, high);
}

TEST_F(ProjectionRangeSearchTest, ALineValidNowhereIsRecordedAndSearchedAcross) {
  // West of 105 east the projection has no points.
  auto eastOnly = [](double lat, double lon, double &x, double &y) {
    return lon >= 105.0 && plain(lat, lon, x, y);
  };
  FormulaProjection &partial = projection(eastOnly);
  ProjectionRangeSearch search(partial);
  double extreme = 123.0;
  search.doSearch(10.0, 50.0, extreme, 100.0, true, true, true);
  EXPECT_EQ(Null, extreme);
  ASSERT_EQ(1u, search.specialLatitudeCases().size());
  EXPECT_EQ(10.0, search.specialLatitudeCases()[0]);
  EXPECT_TRUE(search.specialLongitudeCases().empty());

  // The line without points takes no part in the range; the parallels give
  // it, from their first valid sample (106 east), not from the stale point
  // left by the invalid western end.
  const Range range = rangeOf(partial);
  ASSERT_TRUE(range.found);
  EXPECT_DOUBLE_EQ(106.0, range.minX);
  EXPECT_DOUBLE_EQ(160.0, range.maxX);
  EXPECT_DOUBLE_EQ(10.0, range.minY);
  EXPECT_DOUBLE_EQ(50.0, range.maxY);
}

// A projection valid nowhere, or valid nowhere along a meridian that reaches
// the pole, once made the search for a first valid point step onto the pole
// again and again; and values that never settle run every search to its end.
TEST_F(ProjectionRangeSearchTest, TheWorstCasesEndInBoundedTime) {
  struct Case {
    const char *name;
    Formula formula;
    bool found;
  };
  const Case cases[] = {
      {"valid nowhere", [](double, double, double &, double &) { return false; }, false},
      {"valid nowhere east of 150",
       [](double lat, double lon, double &x, double &y) {
         return lon <= 150.0 && plain(lat, lon, x, y);
       },
       true},
      {"never settling",
       [](double lat, double lon, double &x, double &y) {
         x = 1e6 * std::sin(1e7 * lat) + lon;
         y = 1e6 * std::cos(1e7 * lon) + lat;
         return true;
       },
       true},
      {"not a number",
       [](double, double, double &x, double &y) {
         x = std::nan("");
         y = std::nan("");
         return true;
       },
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FormulaProjection &worst =
        projection(c.formula, {{"MaximumLatitude", "90.0"}, {"PixelResolution", "1e-9"}});
    Range range = {};
    ASSERT_NO_THROW(range = rangeOf(worst));
    EXPECT_EQ(c.found, range.found);
    // 16 edge searches, 4 more per line recorded, 15 sweeps of at most 15 points each.
    EXPECT_LE(worst.calls, (16 + 4 * 8 + 4 * (8 + 4 * 8)) * 15 * 15);
  }
}
