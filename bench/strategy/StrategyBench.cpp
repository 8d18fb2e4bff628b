/*
 * Times the selection of the footprints that meet a query square, by a direct test of each
 * footprint and through a GEOS STR tree, each done once by Strategy and once by bare GEOS calls.
 * The four benchmarks share one grid, built when the first of them asks for it and before its
 * timed loop. Each reports the number found, so that a difference in speed can be read beside the
 * result.
 */
#include <geos_c.h>

#include <sstream>
#include <vector>

#include "../BenchmarkMain.h"
#include "GisGeometry.h"
#include "GisTopology.h"
#include "Pvl.h"
#include "PvlObject.h"
#include "Resource.h"
#include "Strategy.h"

using namespace Tavi;

namespace {
  // 316 x 317 footprints of 0.8 x 0.8 on a unit grid, and a query square
  // of 31.6 on a side that meets about 1 % of them (about 1,000).
  const int Columns = 316;
  const int Rows = 317;

  QString box(double x0, double y0, double x1, double y1) {
    // The ring repeats its first corner at the end, as WKT requires of a polygon.
    return QString("POLYGON((%1 %2, %3 %2, %3 %4, %1 %4, %1 %2))").arg(x0).arg(y0).arg(x1).arg(y1);
  }

  struct Grid {
    // The query meets columns 100 to 131 and the same rows, 32 x 32 = 1024 footprints of 100172:
    // number 99 ends at 99.8, short of 100.1, and 132 starts beyond 131.7.
    Grid() : query(box(100.1, 100.1, 131.7, 131.7), GisGeometry::WKT) {
      for (int row = 0; row < Rows; row++) {
        for (int col = 0; col < Columns; col++) {
          SharedResource r(new Resource(QString("R%1_%2").arg(row).arg(col)));
          r->add(new GisGeometry(box(col, row, col + 0.8, row + 0.8), GisGeometry::WKT));
          resources.append(r);
        }
      }
    }
    ResourceList resources;
    GisGeometry query;
  };

  Grid &grid() {
    static Grid g;
    return g;
  }

  PvlObject definition(const char *method) {
    Pvl pvl;
    std::istringstream in(std::string("Object = Strategy\n Name = Bench\n Type = Select\n"
                                      " GisMethod = ") + method + "\nEnd_Object\nEnd\n");
    in >> pvl;
    // The object is returned by value, as the Pvl it is found in ends here.
    return pvl.findObject("Strategy");
  }

  void tavi(benchmark::State &state, const char *method) {
    Grid &g = grid();
    Strategy strategy(definition(method), ResourceList());
    int found = 0;
    for (auto _ : state) {
      // Making every resource active again is the benchmark's reset, not
      // part of the selection.
      state.PauseTiming();
      Strategy::activateList(g.resources);
      state.ResumeTiming();
      found = strategy.applyToIntersectedGeometry(g.resources, g.query, ResourceList());
      benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
    state.SetItemsProcessed(state.iterations() * g.resources.size());
  }

  void bareDirect(benchmark::State &state) {
    Grid &g = grid();
    std::vector<const GEOSGeometry *> geoms;
    for (const SharedResource &r : g.resources) geoms.push_back(r->geometry()->geometry());
    const GEOSPreparedGeometry *prepared = g.query.preparedGeometry();
    GEOSContextHandle_t context = GisTopology::instance()->context();
    int found = 0;
    for (auto _ : state) {
      std::vector<const GEOSGeometry *> hits;
      for (const GEOSGeometry *geom : geoms) {
        // GEOS answers 1 for true, 0 for false and 2 for an error, so a plain truth test would
        // count errors as hits.
        if (GEOSPreparedIntersects_r(context, prepared, geom) == 1) hits.push_back(geom);
      }
      found = int(hits.size());
      benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
    state.SetItemsProcessed(state.iterations() * geoms.size());
  }

  void collect(void *item, void *userdata) {
    static_cast<std::vector<void *> *>(userdata)->push_back(item);
  }

  // Building, querying and destroying the tree are all timed. The query compares bounding boxes
  // only, with no exact test after it; as footprints and query are upright rectangles, each equals
  // its box and the count is still exact.
  void bareTree(benchmark::State &state) {
    Grid &g = grid();
    std::vector<const GEOSGeometry *> geoms;
    for (const SharedResource &r : g.resources) geoms.push_back(r->geometry()->geometry());
    GEOSContextHandle_t context = GisTopology::instance()->context();
    int found = 0;
    for (auto _ : state) {
      GEOSSTRtree *tree = GEOSSTRtree_create_r(context, geoms.size());
      for (const GEOSGeometry *geom : geoms) {
        // The tree stores the pointer as its item and does not own it; the cast only fits the void
        // * parameter, and collect() hands the item back unchanged.
        GEOSSTRtree_insert_r(context, tree, geom, const_cast<GEOSGeometry *>(geom));
      }
      std::vector<void *> hits;
      GEOSSTRtree_query_r(context, tree, g.query.geometry(), collect, &hits);
      GEOSSTRtree_destroy_r(context, tree);
      found = int(hits.size());
      benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
    state.SetItemsProcessed(state.iterations() * geoms.size());
  }

  void registerAll() {
    // Sets up the topology instance before any benchmark builds the grid's geometries or asks for
    // the context.
    GisTopology::instance();
    benchmark::RegisterBenchmark("Select/direct/tavi", tavi, "direct")->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Select/direct/bareGEOS", bareDirect)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Select/strtree/tavi", tavi, "strtree")->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Select/strtree/bareGEOS", bareTree)->Unit(benchmark::kMillisecond);
  }
}

int main(int argc, char **argv) {
  return Bench::runBenchmarks(argc, argv, registerAll);
}
