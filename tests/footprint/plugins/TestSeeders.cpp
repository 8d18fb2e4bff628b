// The test seeders of the footprint tests: a grid seeder with one keyword
// of its own (Spacing), and a routine that makes nothing.

#include <cmath>
#include <memory>
#include <vector>

#include <geos/geom/Coordinate.h>
#include <geos/geom/Envelope.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Point.h>

#include "IException.h"
#include "IString.h"
#include "PolygonSeeder.h"
#include "PolygonTools.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace {
  using namespace Tavi;

  //! Points at the centres of a square grid of cells of Spacing, where they fall inside.
  class TestGridSeeder : public PolygonSeeder {
    public:
      // The initialiser sets the default spacing before Parse runs, because Parse overwrites
      // m_spacing only when the group has the keyword.
      explicit TestGridSeeder(Pvl &pvl) : PolygonSeeder(pvl), m_spacing(1.0) {
        Parse(pvl);
      }

      std::vector<std::unique_ptr<geos::geom::Point>> Seed(
          const geos::geom::MultiPolygon *multiPolygon) override {
        std::vector<std::unique_ptr<geos::geom::Point>> points;
        const geos::geom::Envelope &box = *multiPolygon->getEnvelopeInternal();
        if (!StandardTests(multiPolygon, &box).isEmpty()) {
          return points;
        }
        const geos::geom::GeometryFactory &factory = PolygonTools::globalFactory();
        // Points lie half a cell in from the box's lower left corner: a box from 0 to 3 with
        // spacing 1 gives 0.5, 1.5 and 2.5. A box no wider or no taller than half the spacing
        // gives no points at all.
        for (double y = box.getMinY() + m_spacing / 2; y < box.getMaxY(); y += m_spacing) {
          for (double x = box.getMinX() + m_spacing / 2; x < box.getMaxX(); x += m_spacing) {
            std::unique_ptr<geos::geom::Point> point(factory.createPoint(geos::geom::Coordinate(x, y)));
            // A point lying exactly on a boundary is not contained, so it is dropped along with
            // those outside or in holes.
            if (multiPolygon->contains(point.get())) {
              points.push_back(std::move(point));
            }
          }
        }
        return points;
      }

      PvlGroup PluginParameters(QString groupName) override {
        PvlGroup parameters = PolygonSeeder::PluginParameters(groupName);
        parameters.addKeyword(PvlKeyword("Spacing", toString(m_spacing, 14)));
        return parameters;
      }

    protected:
      void Parse(Pvl &pvl) override {
        try {
          const PvlGroup &algorithm = pvl.findGroup("PolygonSeederAlgorithm", Pvl::Traverse);
          if (algorithm.hasKeyword("Spacing")) {
            m_spacing = toDouble(algorithm["Spacing"][0]);
          }
          // This class recognises Spacing, so the keyword is struck from the group held by
          // invalidInput() as well as read.
          PvlGroup &invalid = invalidInput()->findGroup("PolygonSeederAlgorithm", Pvl::Traverse);
          if (invalid.hasKeyword("Spacing")) {
            invalid.deleteKeyword("Spacing");
          }
        }
        catch (IException &) {
          throw IException(IException::UserError,
                           "Improper format for PolygonSeeder PVL [" + pvl.fileName() +
                               "]. Location [Spacing]",
                           TAVI_FILEINFO);
        }
        // Written as a negation so that NaN is refused along with zero and negatives; with a step
        // of zero the loops in Seed would not advance. It stands after the try block, so its
        // message is not replaced by the one about the format.
        if (!(m_spacing > 0.0)) {
          throw IException(IException::UserError, "Spacing must be greater than zero",
                           TAVI_FILEINFO);
        }
      }

    private:
      double m_spacing;
  };
}

// C linkage keeps the name unmangled, so the routine can be looked up by its plain name. The
// caller takes ownership of the new seeder.
extern "C" Tavi::PolygonSeeder *TestGridSeederPlugin(Tavi::Pvl &pvl) {
  return new TestGridSeeder(pvl);
}

extern "C" Tavi::PolygonSeeder *NothingSeederPlugin(Tavi::Pvl &) {
  return nullptr;
}
