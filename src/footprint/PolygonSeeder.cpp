/*
 * Loads the common seeder settings from a definition and measures polygons against them. The
 * constructor copies the definition before parsing, because Parse reads from the caller's one and
 * strikes what it understood from the copy. StandardTests later compares against the stored
 * minimums, and PluginParameters turns the settings back into keywords.
 */
#include "PolygonSeeder.h"

#include <algorithm>

#include <geos/geom/Envelope.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Point.h>

#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {
  PolygonSeeder::PolygonSeeder(Pvl &pvl)
      : p_invalidInput(new Pvl(pvl)), p_algorithmName("Unknown"), p_minimumThickness(0.0),
        p_minimumArea(0.0) {
    // The base's own parse, not a derived one: derived seeders parse in their constructors.
    PolygonSeeder::Parse(pvl);
  }

  PolygonSeeder::PolygonSeeder(const PolygonSeeder &other)
      : p_invalidInput(), p_algorithmName(other.p_algorithmName),
        p_minimumThickness(other.p_minimumThickness), p_minimumArea(other.p_minimumArea) {
  }

  PolygonSeeder &PolygonSeeder::operator=(const PolygonSeeder &other) {
    p_algorithmName = other.p_algorithmName;
    p_minimumThickness = other.p_minimumThickness;
    p_minimumArea = other.p_minimumArea;
    return *this;
  }

  PolygonSeeder::~PolygonSeeder() {
  }

  // Works on p_invalidInput without a null check, so it must run on a seeder built from a
  // definition, not on a copy-constructed one. Before each step, location is set to what is being
  // read, so that the error can say where reading stopped.
  void PolygonSeeder::Parse(Pvl &pvl) {
    QString location = "";
    try {
      location = "Algorithm";
      PvlGroup &algorithm = pvl.findGroup("PolygonSeederAlgorithm", Pvl::Traverse);
      PvlGroup &invalid = p_invalidInput->findGroup("PolygonSeederAlgorithm", Pvl::Traverse);

      location = "Name";
      // Name is read without asking whether it is there; the two minimums are optional and fall
      // back to 0, which refuses nothing.
      p_algorithmName = algorithm["Name"][0];
      if (invalid.hasKeyword("Name")) {
        invalid.deleteKeyword("Name");
      }

      location = "MinimumThickness";
      p_minimumThickness = 0.0;
      if (algorithm.hasKeyword("MinimumThickness")) {
        // A minimum of NaN would refuse no polygon, as no comparison with it holds.
        p_minimumThickness = toDefinedDouble(algorithm["MinimumThickness"][0]);
      }
      if (invalid.hasKeyword("MinimumThickness")) {
        invalid.deleteKeyword("MinimumThickness");
      }

      location = "MinimumArea";
      p_minimumArea = 0.0;
      if (algorithm.hasKeyword("MinimumArea")) {
        p_minimumArea = toDefinedDouble(algorithm["MinimumArea"][0]);
      }
      if (invalid.hasKeyword("MinimumArea")) {
        invalid.deleteKeyword("MinimumArea");
      }
    }
    catch (IException &) {
      throw IException(IException::UserError,
                       "Improper format for PolygonSeeder PVL [" + pvl.fileName() +
                           "]. Location [" + location + "]",
                       TAVI_FILEINFO);
    }
  }

  QString PolygonSeeder::StandardTests(const geos::geom::MultiPolygon *multiPolygon,
                                       const geos::geom::Envelope *polyBoundBox) {
    const double area = multiPolygon->getArea();
    if (area < p_minimumArea) {
      return "Polygon did not meet the minimum area of [" + toString(p_minimumArea, 14) + "]";
    }
    const double side = std::max(polyBoundBox->getHeight(), polyBoundBox->getWidth());
    // A 10 by 2 rectangle has area 20 and longer side 10, so its thickness is 20 / 100 = 0.2,
    // while a square reaches 1. A minimum of 0.3 refuses the rectangle; one of exactly 0.2 would
    // let it pass.
    const double thickness = area / (side * side);
    if (p_minimumThickness > thickness) {
      return "Polygon did not meet the minimum thickness ratio of [" +
             toString(p_minimumThickness, 14) + "]";
    }
    return "";
  }

  // Parse looks for a group called PolygonSeederAlgorithm, so the result can be parsed again only
  // when groupName is that name.
  PvlGroup PolygonSeeder::PluginParameters(QString groupName) {
    PvlGroup parameters(groupName);
    parameters.addKeyword(PvlKeyword("Name", p_algorithmName));
    parameters.addKeyword(PvlKeyword("MinimumThickness", toString(p_minimumThickness, 14)));
    parameters.addKeyword(PvlKeyword("MinimumArea", toString(p_minimumArea, 14)));
    return parameters;
  }

  QString PolygonSeeder::Algorithm() const {
    return p_algorithmName;
  }

  double PolygonSeeder::MinimumThickness() const {
    return p_minimumThickness;
  }

  double PolygonSeeder::MinimumArea() const {
    return p_minimumArea;
  }

  Pvl PolygonSeeder::InvalidInput() {
    return p_invalidInput ? *p_invalidInput : Pvl();
  }

  // The seeder keeps ownership: the pointer is valid only while the seeder lives.
  Pvl *PolygonSeeder::invalidInput() {
    return p_invalidInput.get();
  }
}
