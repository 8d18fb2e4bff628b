/*
 * Holds a ControlNet's traversals against plain constructions of the same results: seeded shuffle,
 * random breadth-first walk, islands, minimum spanning tree and bandwidth. The references ask the
 * network for its nodes, neighbours and measures, but work out the results themselves. The walk
 * depends on random numbers, so referenceBfs must draw the same ones in the same sequence as the
 * network; one draw too many or too few would shift everything after it. Small graphs with literal
 * answers pin down the rules, and random networks from fixed seeds then compare both sides on a
 * larger scale.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include <QList>
#include <QQueue>
#include <QSet>
#include <QString>
#include <QStringList>

#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "QtPrinting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using Nodes = QList<ControlCubeGraphNode *>;

  /**
   * The seeded shuffle worked out on its own: the numbers of the C
   * library's rand_r from a seed, each scaled by 2^-31.
   */
  class ReferenceShuffle {
    public:
      // The seed is the generator's whole state. Each draw updates it, so successive shuffles by
      // one object continue a single sequence.
      explicit ReferenceShuffle(unsigned seed) : m_seed(seed) {}

      template <typename List>
      void shuffle(List &list) {
        // Walks from the end and swaps each place with one at or before it. Lists of none or one
        // element never enter the loop and so draw nothing.
        for (int i = list.size() - 1; i > 0; i--) {
          // The scaled number is below 1, so j lies between 0 and i. A draw of 2^30 scales to 0.5;
          // with i = 4 that gives 2.5, cut to j = 2.
          const int j = static_cast<int>(rand_r(&m_seed) * (1.0 / 2147483648.0) * (i + 1));
          std::swap(list[i], list[j]);
        }
      }

    private:
      unsigned m_seed;
  };

  //! The walk as it is described, in the island set's own order.
  Nodes referenceBfs(Nodes list) {
    // Each walk seeds anew, so its outcome depends on the list alone and not on earlier walks.
    ReferenceShuffle random(42);
    random.shuffle(list);
    QQueue<ControlCubeGraphNode *> queue;
    // The first node after the shuffle is the start, so the list must not be empty.
    queue.enqueue(list.first());
    QSet<ControlCubeGraphNode *> island;
    while (!queue.isEmpty()) {
      ControlCubeGraphNode *node = queue.dequeue();
      // Neighbours are queued without a check, so a node can come up several times. It has to be
      // skipped before its neighbours are shuffled, because a repeated visit must not draw
      // numbers.
      if (island.contains(node)) continue;
      island.insert(node);
      Nodes neighbours = node->getAdjacentNodes();
      // Neighbours already visited are shuffled too, since the list's length decides how many
      // numbers are drawn.
      random.shuffle(neighbours);
      for (ControlCubeGraphNode *neighbour : neighbours) queue.enqueue(neighbour);
    }
    // The set decides this order, not the sequence of visits. It can depend on how the set was
    // filled, so the insertions above follow the walk exactly.
    return Nodes(island.begin(), island.end());
  }

  //! The islands as the traversal is described, nodes removed one by one.
  QList<QSet<QString>> referenceIslands(ControlNet &net) {
    Nodes remaining = net.GetCubeGraphNodes();
    QList<QSet<QString>> islands;
    while (!remaining.isEmpty()) {
      QSet<QString> serials;
      for (ControlCubeGraphNode *node : referenceBfs(remaining)) {
        // Taking nodes out one at a time keeps the others in sequence. That sequence is what the
        // next walk shuffles, and so it decides where the next island starts.
        remaining.removeOne(node);
        serials.insert(node->getSerialNumber());
      }
      islands.append(serials);
    }
    return islands;
  }

  QList<QSet<QString>> serialSets(const QList<QList<QString>> &islands) {
    QList<QSet<QString>> sets;
    for (const QList<QString> &island : islands) {
      sets.append(QSet<QString>(island.begin(), island.end()));
      // A serial listed twice in one island would vanish in the set; comparing the sizes brings it
      // to light.
      EXPECT_EQ(island.size(), sets.last().size());
    }
    return sets;
  }

  /**
   * Kruskal's construction as described: plain parent links, one vertex
   * table. Measures that compare equal are taken in the order of their
   * addresses, as the network takes them.
   */
  QSet<ControlMeasure *> referenceTree(const Nodes &island,
                                       bool lessThan(const ControlMeasure *, const ControlMeasure *)) {
    struct Vertex {
      Vertex *parent = nullptr;
    };
    // Images and points are both vertices, so the key is a plain address. A std::map doesn't move
    // its elements, which keeps the parent links valid while more vertices are added.
    std::map<const void *, Vertex> vertices;
    std::vector<std::pair<ControlMeasure *, ControlCubeGraphNode *>> edges;
    std::map<ControlPoint *, int> treeEdges;
    for (ControlCubeGraphNode *node : island) {
      // The bare subscript creates the vertex, so an image without measures is counted as well.
      vertices[node];
      for (ControlMeasure *m : node->getMeasures()) {
        edges.push_back({m, node});
        treeEdges[m->Parent()] = 0;
      }
    }
    std::sort(edges.begin(), edges.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    // Being stable, this sort leaves equal measures in the order of their addresses from the sort
    // before. Without that, ties could select a different tree.
    std::stable_sort(edges.begin(), edges.end(),
                     [lessThan](const auto &a, const auto &b) { return lessThan(a.first, b.first); });
    for (const auto &entry : treeEdges) vertices[entry.first];

    auto root = [](Vertex *v) {
      while (v->parent) v = v->parent;
      return v;
    };
    // Counts the separate trees in the forest. It starts with all images and points, drops by one
    // with each join, and at 1 everything is connected. Three images and two points give 5, so
    // four measures are needed.
    int n = static_cast<int>(vertices.size());
    QSet<ControlMeasure *> tree;
    for (const auto &[m, node] : edges) {
      if (n <= 1) break;
      Vertex *pointRoot = root(&vertices[m->Parent()]);
      Vertex *imageRoot = root(&vertices[node]);
      // If both ends already share a root, the measure would close a cycle and is left out.
      if (pointRoot != imageRoot) {
        pointRoot->parent = imageRoot;
        tree.insert(m);
        treeEdges[m->Parent()]++;
        n--;
      }
    }
    // A point with a single tree edge links no two images, so its measure goes. The counts are
    // complete by now and aren't lowered here, so the order of removal doesn't matter.
    for (auto m = tree.begin(); m != tree.end();) {
      m = treeEdges[(*m)->Parent()] <= 1 ? tree.erase(m) : std::next(m);
    }
    return tree;
  }

  //! The bandwidth as described: every pair of positions.
  QPair<int, int> referenceBandwidth(ControlNet &net, const QList<QString> &serials) {
    QVector<int> widths(serials.size(), 0);
    for (int i = 0; i < serials.size(); i++) {
      for (int j = 0; j < serials.size(); j++) {
        // Each position keeps the distance to its farthest connected partner, so both ends of a
        // wide connection record it.
        if (i != j && net.getGraphNode(serials[i])->isConnected(net.getGraphNode(serials[j]))) {
          widths[i] = std::max(widths[i], std::abs(i - j));
        }
      }
    }
    // The second number tells how many positions reach the width. If only the first and last of
    // three are connected, the widths are 2, 0, 2 and the result is (2, 2). An empty order gives
    // (0, 0), as max_element has nothing to point at.
    const int width = widths.isEmpty() ? 0 : *std::max_element(widths.begin(), widths.end());
    return qMakePair(width, static_cast<int>(std::count(widths.begin(), widths.end(), width)));
  }

  //! A total order, so that the spanning trees of both constructions are one.
  bool byPointAndImage(const ControlMeasure *a, const ControlMeasure *b) {
    if (a->GetPointId() != b->GetPointId()) return a->GetPointId() < b->GetPointId();
    return a->GetCubeSerialNumber() < b->GetCubeSerialNumber();
  }

  bool byResidual(const ControlMeasure *a, const ControlMeasure *b) {
    return a->GetResidualMagnitude() < b->GetResidualMagnitude();
  }

  //! Few values, so that many measures compare equal.
  bool bySampleResidual(const ControlMeasure *a, const ControlMeasure *b) {
    return a->GetSampleResidual() < b->GetSampleResidual();
  }

  // Ignored flags, for the point or for single measures, are set before the caller adds the point
  // to a network, so the network meets it in its final state.
  ControlPoint *point(const QString &id, const QStringList &serials, bool ignored = false,
                      const QStringList &ignoredSerials = {}) {
    ControlPoint *p = new ControlPoint(id);
    for (const QString &serial : serials) {
      ControlMeasure *m = new ControlMeasure;
      m->SetCubeSerialNumber(serial);
      m->SetIgnored(ignoredSerials.contains(serial));
      p->Add(m);
    }
    p->SetIgnored(ignored);
    return p;
  }

  QStringList serialsOf(const QSet<ControlMeasure *> &measures) {
    QStringList texts;
    for (const ControlMeasure *m : measures) texts << m->GetPointId() + "@" + m->GetCubeSerialNumber();
    // A QSet has no dependable order; sorting makes the texts comparable with a literal list.
    texts.sort();
    return texts;
  }

  Nodes nodesOf(ControlNet &net, const QStringList &serials) {
    Nodes nodes;
    for (const QString &serial : serials) nodes << net.getGraphNode(serial);
    return nodes;
  }
}

// A traversal seeds the shuffles with 42; after that every shuffle of n
// elements draws the next n - 1 numbers.
TEST(NetworkTraversals, ShufflesDrawTheSeededNumbersOfRandR) {
  ControlNet net;
  net.AddPoint(point("P", {"A"}));
  std::vector<std::unique_ptr<ControlCubeGraphNode>> owned;
  Nodes nodes;
  // These nodes belong to no network. The unique_ptrs own them, and nodes holds plain pointers to
  // shuffle.
  for (int i = 0; i < 50; i++) {
    owned.push_back(std::make_unique<ControlCubeGraphNode>(QString::number(i)));
    nodes << owned.back().get();
  }

  // An isolated node: the traversal draws nothing after seeding.
  net.RandomBFS(nodesOf(net, {"A"}));
  ReferenceShuffle reference(42);
  // The sizes draw 0, 0, 2, 1, 49, 0 and 6 numbers. Both sides run on without a new seed, so a
  // stray draw at a size of 0 or 1 would show in the next longer shuffle.
  for (int size : {0, 1, 3, 2, 50, 1, 7}) {
    SCOPED_TRACE(size);
    Nodes shuffled = nodes.mid(0, size);
    Nodes expected = shuffled;
    reference.shuffle(expected);
    net.Shuffle(shuffled);
    EXPECT_EQ(expected, shuffled);
  }

  // The order that fixes which node a traversal of five starts from.
  net.RandomBFS(nodesOf(net, {"A"}));
  // The traversal has just seeded again, so this shuffle uses the first four numbers, as a walk
  // over five nodes would.
  Nodes five = nodes.mid(0, 5);
  net.Shuffle(five);
  EXPECT_EQ(Nodes({nodes[3], nodes[0], nodes[2], nodes[4], nodes[1]}), five);
}

TEST(NetworkTraversals, IslandsOfHandWorkedGraphs) {
  const struct {
    const char *name;
    std::function<void(ControlNet &)> build;
    QList<QSet<QString>> islands;
  } cases[] = {
      {"chain", [](ControlNet &net) {
         net.AddPoint(point("P", {"A", "B"}));
         net.AddPoint(point("Q", {"B", "C"}));
       }, {{"A", "B", "C"}}},
      {"triangle", [](ControlNet &net) { net.AddPoint(point("P", {"A", "B", "C"})); },
       {{"A", "B", "C"}}},
      {"two islands", [](ControlNet &net) {
         net.AddPoint(point("P", {"A", "B"}));
         net.AddPoint(point("Q", {"C", "D"}));
       }, {{"A", "B"}, {"C", "D"}}},
      {"ignored point", [](ControlNet &net) {
         // An ignored point connects nothing, but its images keep their nodes, which leaves A as
         // an island of its own.
         net.AddPoint(point("P", {"A", "B"}, true));
         net.AddPoint(point("Q", {"B", "C"}));
       }, {{"A"}, {"B", "C"}}},
      {"ignored measure", [](ControlNet &net) {
         // An ignored measure likewise leaves its image in the graph without a connection, so C
         // stands alone.
         net.AddPoint(point("P", {"A", "B", "C"}, false, {"C"}));
       }, {{"A", "B"}, {"C"}}},
      {"no images", [](ControlNet &) {}, {}},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(row.name);
    ControlNet net;
    row.build(net);
    const QList<QList<QString>> serialIslands = net.GetSerialConnections();
    const QList<QSet<QString>> islands = serialSets(serialIslands);
    // This comparison includes the order of the islands, which follows from the seeded walk. The
    // literal answers in the table don't know that order, so they are compared after sorting by
    // smallest serial.
    EXPECT_EQ(referenceIslands(net), islands);
    QList<QSet<QString>> sorted = islands;
    std::sort(sorted.begin(), sorted.end(), [](const QSet<QString> &a, const QSet<QString> &b) {
      return *std::min_element(a.begin(), a.end()) < *std::min_element(b.begin(), b.end());
    });
    EXPECT_EQ(row.islands, sorted);

    const QList<Nodes> nodeIslands = net.GetNodeConnections();
    ASSERT_EQ(serialIslands.size(), nodeIslands.size());
    for (int i = 0; i < nodeIslands.size(); i++) {
      QList<QString> serials;
      for (const ControlCubeGraphNode *node : nodeIslands[i]) serials << node->getSerialNumber();
      // Both calls must give the same islands with their images in the same sequence, not merely
      // the same sets.
      EXPECT_EQ(serialIslands[i], serials);
    }
  }
}

TEST(NetworkTraversals, RandomBfsStartsAtTheNodeTheSeededShuffleChooses) {
  ControlNet net;
  net.AddPoint(point("P", {"A", "B"}));
  net.AddPoint(point("Q", {"C", "D"}));
  net.AddPoint(point("R", {"E"}));
  const Nodes isolated = nodesOf(net, {"E"});
  EXPECT_EQ(isolated, net.RandomBFS(isolated));

  const Nodes all = nodesOf(net, {"A", "B", "C", "D", "E"});
  Nodes order = all;
  ReferenceShuffle(42).shuffle(order);
  // Names the island of each node in all, by position. A seeded shuffle of five puts index 3
  // first, so the walk starts at D and has to find "CD".
  const QStringList islandOf = {"AB", "AB", "CD", "CD", "E"};
  QString expected = islandOf[all.indexOf(order.first())];
  QString found;
  for (const ControlCubeGraphNode *node : net.RandomBFS(all)) found += node->getSerialNumber();
  std::sort(found.begin(), found.end());
  EXPECT_EQ(expected, found);
  // Equal answers from two calls show that no random state carries over between them.
  EXPECT_EQ(net.RandomBFS(all), net.RandomBFS(all));
  EXPECT_TRUE(net.RandomBFS(Nodes()).isEmpty());
}

// The walk against its description over random networks of several
// islands, started from every node list the islands give: the same nodes
// in the same order.
TEST(NetworkTraversals, RandomBfsGivesTheDescribedWalkInItsOrder) {
  for (unsigned seed = 1; seed <= 15; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    ControlNet net;
    for (int p = 0; p < 60; ++p) {
      const int first = std::uniform_int_distribution<int>(0, 39)(random);
      // The second image lies one to four places further on a ring of 40, so it differs from the
      // first: 39 + 4 = 43 wraps to 3. Such short links tend to leave several islands.
      const int second = (first + 1 + std::uniform_int_distribution<int>(0, 3)(random)) % 40;
      net.AddPoint(point(QString("P%1").arg(p),
                         {QString("I%1").arg(first), QString("I%1").arg(second)},
                         std::uniform_int_distribution<int>(0, 9)(random) == 0));
    }
    Nodes remaining = net.GetCubeGraphNodes();
    ASSERT_EQ(referenceBfs(remaining), net.RandomBFS(remaining));
    for (const Nodes &island : net.GetNodeConnections()) {
      ASSERT_EQ(referenceBfs(island), net.RandomBFS(island));
    }
  }
}

TEST(NetworkTraversals, SpanningTreesOfHandWorkedIslands) {
  ControlNet triangle;
  triangle.AddPoint(point("P", {"A", "B", "C"}));
  triangle.AddPoint(point("Single", {"A"}));
  Nodes island = nodesOf(triangle, {"A", "B", "C"});
  EXPECT_EQ(QStringList({"P@A", "P@B", "P@C"}),
            serialsOf(triangle.MinimumSpanningTree(island, byPointAndImage)));
  // P's measures are the only links between the three images, so the tree needs all of them,
  // whatever the comparison says.
  EXPECT_EQ(QStringList({"P@A", "P@B", "P@C"}),
            serialsOf(triangle.MinimumSpanningTree(island, byResidual)));
  // One image alone: every point reaches it once, and is pruned.
  Nodes one = nodesOf(triangle, {"A"});
  EXPECT_TRUE(triangle.MinimumSpanningTree(one, byPointAndImage).isEmpty());
  Nodes none;
  EXPECT_TRUE(triangle.MinimumSpanningTree(none, byPointAndImage).isEmpty());

  ControlNet chain;
  chain.AddPoint(point("P", {"A", "B"}));
  chain.AddPoint(point("Q", {"B", "C"}));
  chain.AddPoint(point("R", {"A", "B", "D"}));
  chain.AddPoint(point("S", {"D", "E"}));
  Nodes abc = nodesOf(chain, {"A", "B", "C"});
  // R reaches D outside the list, so only its measures on A and B are edges. Three images and
  // three points need five joins: the four listed here and R@A. That one is R's only tree edge, so
  // it is pruned.
  EXPECT_EQ(QStringList({"P@A", "P@B", "Q@B", "Q@C"}),
            serialsOf(chain.MinimumSpanningTree(abc, byPointAndImage)));
  // The list is passed as a modifiable argument, yet must come back unchanged.
  EXPECT_EQ(nodesOf(chain, {"A", "B", "C"}), abc);

  // Two images of different islands have no tree.
  ControlNet apart;
  apart.AddPoint(point("P", {"A", "B"}));
  apart.AddPoint(point("Q", {"C", "D"}));
  // P and Q each reach one of these two images, so both of their edges are pruned and e = 0
  // remains for n = 2.
  Nodes split = nodesOf(apart, {"A", "C"});
  expectError([&]() { apart.MinimumSpanningTree(split, byPointAndImage); },
              IException::ProgrammerError,
              "An island of n = [2] > 1 nodes must have a minimum spanning tree of e edges such "
              "that  n <= e <= 2n, but e = [0]");
}

TEST(NetworkTraversals, BandwidthOfImagesInAnOrder) {
  ControlNet net;
  net.AddPoint(point("P", {"A", "C"}));
  net.AddPoint(point("Q", {"B"}));
  // A and C are connected and two places apart, so positions 0 and 2 both reach the width of 2.
  EXPECT_EQ(qMakePair(2, 2), net.CalcBWAndCE({"A", "B", "C"}));
  EXPECT_EQ(qMakePair(1, 2), net.CalcBWAndCE({"B", "A", "C"}));
  // C is not in this order, so nothing is connected and both positions share the width of 0.
  EXPECT_EQ(qMakePair(0, 2), net.CalcBWAndCE({"B", "A"}));
  EXPECT_EQ(qMakePair(0, 0), net.CalcBWAndCE({}));
  expectError([&]() { net.CalcBWAndCE({"A", "X"}); }, IException::ProgrammerError,
              "Serial Number [X] does not exist in the network.");
}

TEST(NetworkTraversals, SortedMeasuresWithinBounds) {
  ControlNet net;
  // The magnitudes are 0, 1, 0.5, 0.5 and 2. P takes the first three rows, Q the other two.
  const double residuals[][2] = {{0.0, 0.0}, {0.6, 0.8}, {0.3, 0.4}, {0.5, 0.0}, {2.0, 0.0}};
  ControlPoint *p = point("P", {"A", "B", "C"});
  ControlPoint *q = point("Q", {"A", "D"}, false, {"D"});
  ControlPoint *ignored = point("Ignored", {"B"}, true);
  for (int i = 0; i < 3; i++) p->GetMeasure(i)->SetResidual(residuals[i][0], residuals[i][1]);
  for (int i = 0; i < 2; i++) q->GetMeasure(i)->SetResidual(residuals[3 + i][0], residuals[3 + i][1]);
  // A magnitude of 0.1 lies within the bounds, so this measure can be missing from the result only
  // because its point is ignored.
  ignored->GetMeasure(0)->SetResidual(0.1, 0.0);
  net.AddPoint(p);
  net.AddPoint(q);
  net.AddPoint(ignored);

  QStringList found;
  for (const ControlMeasure *m : net.sortedMeasureList(&ControlMeasure::GetResidualMagnitude, 0, 1)) {
    found << m->GetPointId() + "@" + m->GetCubeSerialNumber();
  }
  // The lower bound is exclusive and the upper one inclusive: P@A with 0 is left out and P@B with
  // 1 is kept. The two measures of 0.5 come first.
  EXPECT_EQ(QStringList({"P@C", "Q@A", "P@B"}), found);
}

// Random networks, their islands, trees and bandwidths beside the plain
// constructions; the larger ones have islands of hundreds of measures, and
// residuals of three values leave many measures equal.
TEST(NetworkTraversals, RandomNetworksMatchThePlainTraversals) {
  std::mt19937 random(7);
  for (int round = 0; round < 48; round++) {
    SCOPED_TRACE(round);
    ControlNet net;
    // The first 40 rounds use 2 to 26 images, the last eight 100 to 450, with twice as many points
    // as images.
    const int images = round < 40 ? 2 + round % 25 : 100 + 50 * (round - 40);
    std::uniform_int_distribution<int> image(0, images - 1);
    std::uniform_int_distribution<int> size(1, 4);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> residual(0, 2);
    for (int p = 0; p < images * (round < 40 ? 1 : 2); p++) {
      QStringList serials;
      const int measures = size(random);
      for (int m = 0; m < measures; m++) {
        const QString serial = QString("I%1").arg(image(random));
        // An image drawn twice is used once, so a point can end up with fewer measures than the
        // size drawn.
        if (!serials.contains(serial)) serials << serial;
      }
      QStringList ignoredSerials;
      if (percent(random) < 15) ignoredSerials << serials.first();
      ControlPoint *added = point(QString("P%1").arg(p), serials, percent(random) < 10, ignoredSerials);
      for (int m = 0; m < added->GetNumMeasures(); m++) {
        added->GetMeasure(m)->SetResidual(residual(random), 0.0);
      }
      net.AddPoint(added);
    }

    const QList<QList<ControlCubeGraphNode *>> islands = net.GetNodeConnections();
    EXPECT_EQ(referenceIslands(net), serialSets(net.GetSerialConnections()));
    // The island is copied because MinimumSpanningTree takes a modifiable list.
    for (QList<ControlCubeGraphNode *> island : islands) {
      EXPECT_EQ(referenceTree(island, byPointAndImage),
                net.MinimumSpanningTree(island, byPointAndImage));
      // With three possible residuals most choices are ties, so this passes only if both sides
      // break them by address.
      EXPECT_EQ(referenceTree(island, bySampleResidual),
                net.MinimumSpanningTree(island, bySampleResidual));
    }

    QList<QString> order = net.GetCubeSerials();
    std::shuffle(order.begin(), order.end(), random);
    EXPECT_EQ(referenceBandwidth(net, order), net.CalcBWAndCE(order));
    // The first serials now stand at two positions each, so both sides must treat a repeated image
    // alike. With two images, mid returns just those two.
    order.append(order.mid(0, 3));
    EXPECT_EQ(referenceBandwidth(net, order), net.CalcBWAndCE(order));
  }
}
