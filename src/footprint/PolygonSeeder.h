#ifndef PolygonSeeder_h
#define PolygonSeeder_h

#include <memory>
#include <vector>

#include <QString>

namespace geos {
  namespace geom {
    class Envelope;
    class MultiPolygon;
    class Point;
  }
}

namespace Tavi {
  class Pvl;
  class PvlGroup;

  /**
   * The base of the seeders that place candidate control points inside a
   * polygon, such as the overlap of images. It reads the common part of a
   * definition, the PVL group "PolygonSeederAlgorithm" (Name,
   * MinimumThickness, MinimumArea), applies the standard area and thickness
   * tests and reports the parameters. The seeders themselves live in plug-in
   * libraries that PolygonSeederFactory finds by name.
   *
   * The invalid input is a copy of the definition from which every keyword
   * a seeder understood is removed, so that what is left can be reported:
   * a concrete seeder removes its own keywords the same way (invalidInput).
   * Copies take the name and the minimums only: an assigned-to seeder keeps
   * its own invalid input and a copy-constructed one holds none.
   */
  class PolygonSeeder {
    public:
      explicit PolygonSeeder(Pvl &pvl);
      PolygonSeeder(const PolygonSeeder &other);
      PolygonSeeder &operator=(const PolygonSeeder &other);
      virtual ~PolygonSeeder();

      /**
       * The points a seeder places inside the polygon, in the polygon's own
       * coordinates, made with the footprint toolbox's factory; none when
       * the polygon fails the seeder's tests.
       */
      virtual std::vector<std::unique_ptr<geos::geom::Point>> Seed(
          const geos::geom::MultiPolygon *multiPolygon) = 0;

      //! The seeder's parameters as a group of that name; seeders add their own.
      virtual PvlGroup PluginParameters(QString groupName);

      /**
       * Empty when the polygon passes the minimum area and then the minimum
       * thickness (area over the square of the envelope's longer side), else
       * why it does not.
       */
      QString StandardTests(const geos::geom::MultiPolygon *multiPolygon,
                            const geos::geom::Envelope *polyBoundBox);

      QString Algorithm() const;
      double MinimumThickness() const;
      double MinimumArea() const;
      //! What the seeders did not understand; empty for a copy-constructed seeder.
      Pvl InvalidInput();

    protected:
      virtual void Parse(Pvl &pvl);
      //! The invalid input, for a seeder to remove its own keywords from; null when there is none.
      Pvl *invalidInput();

    private:
      std::unique_ptr<Pvl> p_invalidInput;
      QString p_algorithmName;
      double p_minimumThickness;
      double p_minimumArea;
  };
}

#endif
