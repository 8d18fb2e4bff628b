#ifndef PolygonSeederFactory_h
#define PolygonSeederFactory_h

namespace Tavi {
  class PolygonSeeder;
  class Pvl;

  /**
   * Makes the polygon seeder a definition names (the "Name" of its group
   * "PolygonSeederAlgorithm", found in nested objects too). The seeders
   * live in plug-in libraries listed in "PolygonSeeder.plugin", one group
   * per name with its Library and Routine; the routine has the form
   * extern "C" PolygonSeeder *routine(Pvl &) and returns a new seeder. The
   * registry is read afresh on every creation, from the installation's lib/
   * (the current folder first when the preferences allow it).
   */
  class PolygonSeederFactory {
    public:
      //! The caller owns the seeder.
      static PolygonSeeder *Create(Pvl &pvl);
  };
}

#endif
