// Speed of the traversals of a network's image graph.
//
// Networks of 10^4 to 10^5 images, each image joined to the next by a point
// of two measures (a chain), or laid out on a square grid with a point to
// the image on the right and one to the image below (a grid), are built
// outside the clock. Timed: the islands through the network's own graph
// (GetNodeConnections), the islands of a ControlGraph (its construction),
// and the minimum spanning tree of the one island with measures ordered by
// residual; beside them, the islands of the same images as a plain
// breadth-first search over std::vector adjacency lists. Doubling the
// images must at most multiply each time by 2.2. Times are the least of
// three runs.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include <QString>

#include "ControlCubeGraphNode.h"
#include "ControlGraph.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"

using namespace Tavi;

namespace {
  using Clock = std::chrono::steady_clock;

  QString serialOf(int image) {
    return QString("TESTSAT/FRAMER/%1").arg(image, 6, 10, QChar('0'));
  }

  double leastSeconds(const std::function<void()> &run) {
    double least = 1e300;
    for (int i = 0; i < 3; i++) {
      const Clock::time_point start = Clock::now();
      run();
      least = std::min(least, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return least;
  }

  bool byResidual(const ControlMeasure *a, const ControlMeasure *b) {
    return a->GetResidualMagnitude() < b->GetResidualMagnitude();
  }

  struct Figures {
    double nodeIslands, graphIslands, tree, plain;
  };

  //! The pairs of images joined by a point, for a chain or a grid of that many images.
  std::vector<std::pair<int, int>> joins(int images, bool grid) {
    std::vector<std::pair<int, int>> pairs;
    if (!grid) {
      for (int i = 0; i + 1 < images; i++) pairs.push_back({i, i + 1});
      return pairs;
    }
    const int side = static_cast<int>(std::lround(std::sqrt(images)));
    for (int i = 0; i < images; i++) {
      if ((i + 1) % side != 0 && i + 1 < images) pairs.push_back({i, i + 1});
      if (i + side < images) pairs.push_back({i, i + side});
    }
    return pairs;
  }

  Figures measure(int images, bool grid) {
    const std::vector<std::pair<int, int>> pairs = joins(images, grid);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> residual(0.0, 2.0);
    ControlNet net;
    for (std::size_t p = 0; p < pairs.size(); p++) {
      ControlPoint *point = new ControlPoint(QString("P%1").arg(p));
      for (int image : {pairs[p].first, pairs[p].second}) {
        ControlMeasure *m = new ControlMeasure;
        m->SetCubeSerialNumber(serialOf(image));
        m->SetResidual(residual(random), residual(random));
        point->Add(m);
      }
      net.AddPoint(point);
    }

    Figures figures;
    int islands = 0;
    figures.nodeIslands = leastSeconds([&]() { islands = net.GetNodeConnections().size(); });
    bool connected = false;
    figures.graphIslands = leastSeconds([&]() { connected = ControlGraph(&net).IsConnected(); });
    QList<ControlCubeGraphNode *> island = net.GetCubeGraphNodes();
    int edges = 0;
    figures.tree = leastSeconds([&]() { edges = net.MinimumSpanningTree(island, byResidual).size(); });

    std::vector<std::vector<int>> adjacency(images);
    for (const auto &[a, b] : pairs) {
      adjacency[a].push_back(b);
      adjacency[b].push_back(a);
    }
    int plainIslands = 0;
    figures.plain = leastSeconds([&]() {
      std::vector<char> seen(images, 0);
      std::vector<int> queue;
      plainIslands = 0;
      for (int start = 0; start < images; start++) {
        if (seen[start]) continue;
        plainIslands++;
        queue.assign(1, start);
        seen[start] = 1;
        for (std::size_t q = 0; q < queue.size(); q++) {
          for (int next : adjacency[queue[q]]) {
            if (!seen[next]) {
              seen[next] = 1;
              queue.push_back(next);
            }
          }
        }
      }
    });

    std::printf("%-5s %7d images %7zu points: islands %8.1f ms (%d), control graph %8.1f ms (%s), "
                "spanning tree %8.1f ms (%d measures), plain BFS %6.2f ms (%d)\n",
                grid ? "grid" : "chain", images, pairs.size(), 1e3 * figures.nodeIslands, islands,
                1e3 * figures.graphIslands, connected ? "connected" : "islands",
                1e3 * figures.tree, edges, 1e3 * figures.plain, plainIslands);
    return figures;
  }
}

int main() {
  for (bool grid : {false, true}) {
    const int sizes[] = {10000, 20000, 50000, 100000};
    Figures figures[4];
    for (int i = 0; i < 4; i++) figures[i] = measure(sizes[i], grid);
    for (int i : {0, 2}) {
      std::printf("%-5s %d -> %d images: islands x%.2f, control graph x%.2f, spanning tree x%.2f, "
                  "plain BFS x%.2f (limit 2.2)\n",
                  grid ? "grid" : "chain", sizes[i], sizes[i + 1],
                  figures[i + 1].nodeIslands / figures[i].nodeIslands,
                  figures[i + 1].graphIslands / figures[i].graphIslands,
                  figures[i + 1].tree / figures[i].tree, figures[i + 1].plain / figures[i].plain);
    }
  }
  return 0;
}
