/*
 * Checks the image graph that a ControlNet keeps beside its points: a node for each image with
 * measures and, between two nodes, the list of points that join them. The simple tests state the
 * joins by hand. The random tests drive networks through changes and compare them with a second
 * network or with a reference: Graph, recomputed from the points and blind to order, or HookGraph,
 * a step by step model that also predicts order. Joins of points added whole may be made later, so
 * the last tests vary when, how and from how many threads the graph is first read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <set>
#include <thread>
#include <vector>
#include <map>

#include <QSet>
#include <QString>

#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "PointerHashMap.h"
#include "QtPrinting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The ignore flag is set while the measure belongs to no point yet. Callers pass the result on
  // to ControlPoint::Add and do not delete it.
  ControlMeasure *measure(const QString &serial, double sample = 1.0, double line = 1.0,
                          bool ignored = false) {
    ControlMeasure *m = new ControlMeasure;
    m->SetCubeSerialNumber(serial);
    m->SetCoordinate(sample, line);
    m->SetIgnored(ignored);
    return m;
  }

  // The measures go in before any network sees the point, so AddPoint meets it whole.
  ControlPoint *point(const QString &id, const QStringList &serials) {
    ControlPoint *p = new ControlPoint(id);
    for (const QString &serial : serials) p->Add(measure(serial));
    return p;
  }

  // Keeps the order of the list, because the order of joining points is itself under test.
  QStringList idsOf(const QList<ControlPoint *> &points) {
    QStringList ids;
    for (const ControlPoint *p : points) ids.append(p->GetId());
    return ids;
  }

  QStringList sorted(QStringList list) {
    std::sort(list.begin(), list.end());
    return list;
  }

  // Sorted because a node's neighbours come out in the order of a table keyed by node addresses,
  // which can change from run to run.
  QStringList adjacentSerials(ControlNet &net, const QString &serial) {
    QStringList serials;
    for (ControlCubeGraphNode *node : net.getGraphNode(serial)->getAdjacentNodes()) {
      serials.append(node->getSerialNumber());
    }
    return sorted(serials);
  }

  // Reads the list kept on a's side. The one on b's side is separate, which is why some tests ask
  // in both directions.
  QStringList joining(ControlNet &net, const QString &a, const QString &b) {
    return idsOf(net.getGraphNode(a)->getConnectingPoints(net.getGraphNode(b)));
  }

  /**
   * The graph as it follows from the network's points alone: the measures
   * of every image (by point id) and, for every ordered pair of images, the
   * set of points that join them.
   */
  struct Graph {
    // Images and points are held by serial number and id, not by pointer, so the graphs of two
    // different networks can be compared.
    std::map<QString, std::set<QString>> measures;
    std::map<std::pair<QString, QString>, std::set<QString>> joins;

    bool operator==(const Graph &other) const {
      return measures == other.measures && joins == other.joins;
    }
  };

  Graph rebuilt(ControlNet &net) {
    Graph graph;
    for (ControlPoint *p : net.GetPoints()) {
      for (ControlMeasure *m : p->getMeasures()) {
        graph.measures[m->GetCubeSerialNumber()].insert(p->GetId());
      }
      // Placed after the first loop: an ignored point still counts among the measures of its
      // images but joins none of them.
      if (p->IsIgnored()) continue;
      for (ControlMeasure *a : p->getMeasures(true)) {
        for (ControlMeasure *b : p->getMeasures(true)) {
          // Both orders of a pair are visited, so three images give 3 * 2 = 6 entries; the
          // condition leaves out a measure paired with itself.
          if (a->GetCubeSerialNumber() != b->GetCubeSerialNumber()) {
            graph.joins[{a->GetCubeSerialNumber(), b->GetCubeSerialNumber()}].insert(p->GetId());
          }
        }
      }
    }
    return graph;
  }

  //! The graph the network keeps, read through its nodes; checks each node's own invariants.
  Graph kept(ControlNet &net) {
    // The EXPECT checks are non-fatal and so can stand in a function that returns a value, where
    // ASSERT would not compile.
    Graph graph;
    for (ControlCubeGraphNode *node : net.GetCubeGraphNodes()) {
      EXPECT_GT(node->getMeasureCount(), 0) << node->getSerialNumber().toStdString();
      for (ControlMeasure *m : node->getMeasures()) {
        EXPECT_EQ(node, m->ControlSN());
        EXPECT_EQ(node->getSerialNumber(), m->GetCubeSerialNumber());
        graph.measures[node->getSerialNumber()].insert(m->Parent()->GetId());
      }
      for (ControlCubeGraphNode *other : node->getAdjacentNodes()) {
        const QList<ControlPoint *> points = node->getConnectingPoints(other);
        EXPECT_FALSE(points.isEmpty());
        EXPECT_NE(node, other);
        // The sets in Graph would swallow a point listed twice for one pair, so duplicates have to
        // be caught on the list.
        EXPECT_EQ(points.size(), QSet<ControlPoint *>(points.begin(), points.end()).size());
        for (ControlPoint *p : points) {
          graph.joins[{node->getSerialNumber(), other->getSerialNumber()}].insert(p->GetId());
        }
      }
    }
    return graph;
  }
}

TEST(ControlNetGraph, APointJoinsEveryPairOfItsImages) {
  ControlNet net;
  net.AddPoint(point("P1", {"A", "B", "C"}));
  EXPECT_EQ(QStringList({"B", "C"}), adjacentSerials(net, "A"));
  EXPECT_EQ(QStringList({"P1"}), joining(net, "A", "B"));
  EXPECT_EQ(QStringList({"P1"}), joining(net, "C", "A"));
  // Edges are counted from both ends: three pairs of images make six.
  EXPECT_EQ(6, net.getEdgeCount());
  EXPECT_TRUE(net.getGraphNode("A")->isConnected(net.getGraphNode("C")));
  EXPECT_TRUE(net.getGraphNode("A")->contains(net.GetPoint("P1")));
  EXPECT_EQ(sorted({"A", "B", "C"}), sorted(net.GetCubeSerials()));
}

TEST(ControlNetGraph, ImagesStayJoinedWhileAnyUsablePointJoinsThem) {
  ControlNet net;
  net.AddPoint(point("P1", {"A", "B"}));
  net.AddPoint(point("P2", {"A", "B"}));
  EXPECT_EQ(QStringList({"P1", "P2"}), joining(net, "A", "B"));
  EXPECT_EQ(QStringList({"P1", "P2"}), joining(net, "B", "A"));
  net.GetPoint("P1")->SetIgnored(true);
  EXPECT_EQ(QStringList({"P2"}), joining(net, "A", "B"));
  net.GetPoint("P2")->SetIgnored(true);
  EXPECT_TRUE(adjacentSerials(net, "A").isEmpty());
  EXPECT_EQ(0, net.getEdgeCount());
  EXPECT_EQ(2, net.getGraphNode("A")->getMeasureCount());
  // Ignoring a point does not mark its measures, so A still has as many valid measures as
  // measures, 2 - 2 = 0, though they join nothing.
  EXPECT_EQ(0, net.getGraphNode("A")->getValidMeasures().size() -
                   net.getGraphNode("A")->getMeasures().size());
  net.GetPoint("P2")->SetIgnored(false);
  net.GetPoint("P1")->SetIgnored(false);
  // P2 was made usable first and is therefore appended first; the original order does not come
  // back.
  EXPECT_EQ(QStringList({"P2", "P1"}), joining(net, "A", "B"));
}

TEST(ControlNetGraph, IgnoringAMeasureDropsItsImagesJoinsThroughItsPointOnly) {
  ControlNet net;
  net.AddPoint(point("P1", {"A", "B", "C"}));
  net.AddPoint(point("P2", {"A", "C"}));
  ControlMeasure *a1 = net.GetPoint("P1")->GetMeasure("A");
  a1->SetIgnored(true);
  // P1 and P2 both joined A and C. Ignoring A's measure takes P1 off that list and cuts A from B,
  // while B and C stay joined through P1's other two measures.
  EXPECT_EQ(QStringList({"P2"}), joining(net, "A", "C"));
  EXPECT_EQ(QStringList({"C"}), adjacentSerials(net, "A"));
  EXPECT_EQ(QStringList({"P1"}), joining(net, "B", "C"));
  EXPECT_EQ(1, net.getGraphNode("A")->getValidMeasures().size());
  a1->SetIgnored(false);
  EXPECT_EQ(QStringList({"B", "C"}), adjacentSerials(net, "A"));

  net.GetPoint("P1")->SetIgnored(true);
  // With the point itself ignored, flipping the measure must not bring joins back. A keeps C
  // through P2; a join to B would mean the point's flag was overlooked.
  a1->SetIgnored(true);
  a1->SetIgnored(false);
  EXPECT_EQ(QStringList({"C"}), adjacentSerials(net, "A"));
}

TEST(ControlNetGraph, AnImageLeavesTheGraphWithItsLastMeasure) {
  ControlNet net;
  net.AddPoint(point("P1", {"A", "B"}));
  net.AddPoint(point("P2", {"B", "C"}));
  net.GetPoint("P1")->Delete("A");
  EXPECT_EQ(sorted({"B", "C"}), sorted(net.GetCubeSerials()));
  expectError([&] { net.getGraphNode("A"); }, IException::ProgrammerError,
              "Serial Number [A] does not exist in the network.");
  EXPECT_EQ(QStringList({"C"}), adjacentSerials(net, "B"));
  net.DeletePoint("P2");
  // B stays although nothing joins it, because P1 still has a measure there. C went with P2, which
  // held its last measure.
  EXPECT_EQ(QStringList({"B"}), net.GetCubeSerials());
  EXPECT_EQ(0, net.getEdgeCount());
}

TEST(ControlNetGraph, MeasuresByImageAndTheirDeletion) {
  ControlNet net;
  net.AddPoint(point("P1", {"A", "B"}));
  net.AddPoint(point("P2", {"A", "C"}));
  net.AddPoint(point("P3", {"A"}));
  net.GetPoint("P3")->GetMeasure("A")->SetIgnored(true);
  EXPECT_EQ(3, net.GetMeasuresInCube("A").size());
  // The edit lock shields this measure: of A's three, those of P1 and P3 are deleted and this one
  // remains, which keeps A joined to C. Being ignored does not protect P3's.
  net.GetPoint("P2")->GetMeasure("A")->SetEditLock(true);
  net.DeleteMeasuresWithId("A");
  EXPECT_EQ(1, net.GetMeasuresInCube("A").size());
  EXPECT_EQ(0, net.GetPoint("P3")->GetNumMeasures());
  EXPECT_EQ(QStringList({"C"}), adjacentSerials(net, "A"));
  for (const char *serial : {"Z"}) {
    expectError([&] { net.ValidateSerialNumber(serial); }, IException::ProgrammerError,
                "Cube Serial Number [Z] not found in the network");
    expectError([&] { net.GetMeasuresInCube(serial); }, IException::ProgrammerError,
                "Cube Serial Number [Z] not found in the network");
    expectError([&] { net.DeleteMeasuresWithId(serial); }, IException::ProgrammerError,
                "Cube Serial Number [Z] not found in the network");
  }
  EXPECT_NO_THROW(net.ValidateSerialNumber("A"));
}

TEST(ControlNetGraph, FindClosestTakesTheNearestMeasureOfTheImage) {
  ControlNet net;
  ControlPoint *p1 = new ControlPoint("P1");
  p1->Add(measure("A", 10.0, 10.0));
  net.AddPoint(p1);
  ControlPoint *p2 = new ControlPoint("P2");
  p2->Add(measure("A", 20.0, 10.0, true));
  net.AddPoint(p2);
  // From (12, 11) P1 is about 2.2 pixels away and P2 about 8.1. The next query picks P2, whose
  // measure is ignored, so ignored measures take part in the search.
  EXPECT_EQ(p1, net.FindClosest("A", 12.0, 11.0));
  EXPECT_EQ(p2, net.FindClosest("A", 19.0, 9.0));

  // Equidistant: the first measure met in the node's own order.
  ControlCubeGraphNode *node = net.getGraphNode("A");
  // At (15, 10) both points are 5 pixels off. The winner depends on the node's table order, so the
  // test asks the node for its first measure and does not name a point.
  EXPECT_EQ(node->getMeasures().first()->Parent(), net.FindClosest("A", 15.0, 10.0));

  expectError([&] { net.FindClosest("Z", 1.0, 1.0); }, IException::ProgrammerError,
              "serialNumber [Z] not found in ControlNet");
  ControlNet far;
  ControlPoint *distant = new ControlPoint("P3");
  distant->Add(measure("A", 0.0, 0.0));
  far.AddPoint(distant);
  // The search limit is exclusive: a measure exactly 99999999.0 pixels away is not found, and one
  // pixel nearer it is.
  expectError([&] { far.FindClosest("A", 99999999.0, 0.0); }, IException::ProgrammerError,
              "No point found within 99999999.0pixels of sample/line [99999999.0, 0.0]");
  EXPECT_EQ(distant, far.FindClosest("A", 99999998.0, 0.0));
}

TEST(ControlNetGraph, TheTextDumpsAreSorted) {
  ControlNet net;
  EXPECT_EQ("", net.CubeGraphToString());
  net.AddPoint(point("P2", {"C", "B"}));
  net.AddPoint(point("P1", {"C", "A", "B"}));
  net.AddPoint(point("P3", {"D"}));
  // Image names are sorted, but the points behind them stay in join order, P2 before P1 because it
  // was added first.
  EXPECT_EQ("    A :  P1\n    B :  P2, P1", net.getGraphNode("C")->connectionsToString());
  EXPECT_EQ("", net.getGraphNode("D")->connectionsToString());
  // The blank line after D comes from its empty connection text followed by the line feed that
  // closes a node's block.
  EXPECT_EQ("  A\n    B :  P1\n    C :  P1\n"
            "  B\n    A :  P1\n    C :  P2, P1\n"
            "  C\n    A :  P1\n    B :  P2, P1\n"
            "  D\n\n",
            net.CubeGraphToString());
}

TEST(ControlNetGraph, NodesCopyTheirMeasuresAndOnlyAssignmentCopiesTheJoins) {
  ControlNet net;
  net.AddPoint(point("P1", {"A", "B"}));
  ControlCubeGraphNode *a = net.getGraphNode("A");
  // The copy has the measures but no neighbours. The assignment below takes over both, and the
  // serial number as well, replacing X.
  ControlCubeGraphNode copy(*a);
  EXPECT_EQ("A", copy.getSerialNumber());
  EXPECT_EQ(1, copy.getMeasureCount());
  EXPECT_TRUE(copy.getAdjacentNodes().isEmpty());
  ControlCubeGraphNode assigned("X");
  assigned = *a;
  EXPECT_EQ("A", assigned.getSerialNumber());
  // Joins are keyed by node, so the network's own node for B finds its list in the assigned object
  // too.
  EXPECT_EQ(QStringList({"P1"}), idsOf(assigned.getConnectingPoints(net.getGraphNode("B"))));
  EXPECT_EQ(net.GetPoint("P1")->GetMeasure("A"), assigned[net.GetPoint("P1")]);

  ControlPoint stranger("Q");
  expectError([&] { a->getMeasure(&stranger); }, IException::ProgrammerError,
              "point [Q] not found in the ControlCubeGraphNode");
  ControlMeasure *wrong = measure("B");
  stranger.Add(wrong);
  expectError([&] { assigned.addMeasure(wrong); }, IException::UserError,
              "Attempted to add Control Measure with Cube Serial Number [B] does not match "
              "Serial Number [A]");
  // A refused measure is not tied to the node, so its node pointer is still null.
  EXPECT_EQ(nullptr, wrong->ControlSN());
}

TEST(ControlNetGraph, TheHooksRefuseMeasuresTheyCannotPlace) {
  ControlNet net;
  net.AddPoint(point("P1", {"A", "B"}));
  const QString nullMeasure = "NULL measure passed to ControlNet::AddControlCubeGraphNode!";
  const QString noParent =
      "Control measure with NULL parent passed to ControlNet::AddControlCubeGraphNode!";
  expectError([&] { net.measureAdded(nullptr); }, IException::ProgrammerError, nullMeasure);
  expectError([&] { net.measureIgnored(nullptr); }, IException::ProgrammerError, nullMeasure);
  expectError([&] { net.measureUnIgnored(nullptr); }, IException::ProgrammerError, nullMeasure);
  // An orphan has a serial number but no parent point, so it gets past the null check and stops at
  // the next one.
  ControlMeasure orphan;
  orphan.SetCubeSerialNumber("A");
  expectError([&] { net.measureAdded(&orphan); }, IException::ProgrammerError, noParent);
  expectError([&] { net.measureIgnored(&orphan); }, IException::ProgrammerError, noParent);
  expectError([&] { net.measureUnIgnored(&orphan); }, IException::ProgrammerError, noParent);

  ControlPoint outsider("Q");
  ControlMeasure *outside = measure("C");
  outsider.Add(outside);
  expectError([&] { net.measureAdded(outside); }, IException::ProgrammerError,
              "ControlNet does not contain the point [Q]");
  expectError([&] { net.measureUnIgnored(outside); }, IException::ProgrammerError,
              "ControlNet does not contain the point [Q]");
  // Adding and un-ignoring stop at the point the network lacks, while ignoring stops at the
  // image's node and names C.
  expectError([&] { net.measureIgnored(outside); }, IException::ProgrammerError,
              "Node does not exist for [C]");
  // Sharing an id with a point of the network is enough to pass the containment check. The
  // un-ignore hook then reaches the point's other measure and stops at D, which has no node.
  ControlPoint namesake("P1");
  ControlMeasure *unknownImage = measure("A");
  namesake.Add(unknownImage);
  namesake.Add(measure("D"));
  expectError([&] { net.measureUnIgnored(unknownImage); }, IException::ProgrammerError,
              "Node does not exist for [D]");
  EXPECT_EQ(sorted({"A", "B"}), sorted(net.GetCubeSerials()));
}

// Random sequences of every change the graph follows; after each step the
// graph the network keeps equals the one its points give.
TEST(ControlNetGraph, RandomChangesKeepTheGraphEqualToOneRebuiltFromThePoints) {
  const QStringList images = {"A", "B", "C", "D", "E", "F"};
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    // The generator's output is fixed by the standard, but the mapping in uniform_int_distribution
    // is not, so a seed can give another sequence with another standard library.
    std::mt19937 random(seed);
    auto chance = [&](int percent) {
      return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    // Needs a size of at least 1, since a range from 0 to -1 is undefined. The steps below guard
    // against it: an empty network gets a new point, and the measure changes require a measure.
    auto pick = [&](int size) { return std::uniform_int_distribution<int>(0, size - 1)(random); };
    ControlNet net;
    int nextId = 0;
    for (int step = 0; step < 300; ++step) {
      const int kind = pick(10);
      if (kind <= 1 || net.GetNumPoints() == 0) {
        ControlPoint *p = new ControlPoint(QString("P%1").arg(nextId++));
        for (const QString &image : images) {
          if (chance(40)) p->Add(measure(image, pick(100), pick(100), chance(25)));
        }
        if (chance(20)) p->SetIgnored(true);
        net.AddPoint(p);
        // Additions skip the comparison at the end of the step, so several whole points can be
        // waiting when the next other change is checked.
        continue;
      }
      ControlPoint *p = net.GetPoint(pick(net.GetNumPoints()));
      if (kind == 2) {
        // Covers the three overloads: by id in half of the cases, by pointer and by index in a
        // quarter each.
        if (chance(50)) {
          net.DeletePoint(p->GetId());
        }
        else if (chance(50)) {
          net.DeletePoint(p);
        }
        else {
          net.DeletePoint(net.GetPointIds().indexOf(p->GetId()));
        }
      }
      else if (kind == 3) {
        p->SetIgnored(!p->IsIgnored());
      }
      else if (kind == 4 && p->GetNumMeasures() > 0) {
        ControlMeasure *m = p->GetMeasure(pick(p->GetNumMeasures()));
        m->SetIgnored(!m->IsIgnored());
      }
      else if (kind == 5) {
        const QString image = images[pick(images.size())];
        if (!p->HasSerialNumber(image)) p->Add(measure(image, 1, 1, chance(25)));
      }
      else if (kind == 6 && p->GetNumMeasures() > 0) {
        p->Delete(pick(p->GetNumMeasures()));
      }
      else if (kind == 7) {
        p->SetEditLock(!p->IsEditLocked());
      }
      else if (kind == 8) {
        const QList<QString> serials = net.GetCubeSerials();
        // Removes measures from many points at once, so it runs in at most about one step in a
        // hundred (kind 8, then 10 percent).
        if (!serials.isEmpty() && chance(10)) net.DeleteMeasuresWithId(serials[pick(serials.size())]);
      }
      else {
        // Also reached by kinds 4 and 6 when the point has no measures. A new id must leave the
        // joins as they are.
        p->SetId(QString("P%1").arg(nextId++));
      }
      ASSERT_TRUE(rebuilt(net) == kept(net)) << "step " << step;
    }
    ControlNet copy(net);
    EXPECT_TRUE(rebuilt(copy) == kept(copy));
    // Compares across networks: the copy's graph must equal the one given by the original's
    // points.
    EXPECT_TRUE(rebuilt(net) == kept(copy));
  }
}

// A point entered whole (AddPoint joins each pair of its measures once)
// against the same point entered empty and given its measures one at a
// time (each through the measure-added hook): the same changes then follow
// in both networks, and every pair of images lists the same points in the
// same order, ignored measures and points among them.
TEST(ControlNetGraph, PointsEnteredWholeJoinInTheOrderOfTheHooks) {
  const QStringList images = {"A", "B", "C", "D", "E"};
  for (unsigned seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    auto chance = [&](int percent) {
      return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    auto pick = [&](int size) { return std::uniform_int_distribution<int>(0, size - 1)(random); };
    ControlNet whole, oneByOne;
    // A failing ASSERT inside the lambda returns from the lambda alone, so the loop over the steps
    // carries on.
    auto expectSameJoins = [&](int step) {
      ASSERT_EQ(sorted(whole.GetCubeSerials()), sorted(oneByOne.GetCubeSerials())) << step;
      for (const QString &a : whole.GetCubeSerials()) {
        for (const QString &b : whole.GetCubeSerials()) {
          if (a == b) continue;
          ASSERT_EQ(joining(whole, a, b), joining(oneByOne, a, b))
              << a.toStdString() << " " << b.toStdString() << " " << step;
        }
      }
    };
    for (int step = 0; step < 200; ++step) {
      if (step < 60 || chance(40)) {
        const QString id = QString("P%1").arg(step);
        QStringList serials;
        QList<bool> ignored;
        for (const QString &image : images) {
          if (chance(50)) {
            serials.append(image);
            // Drawn once and stored, so both points get the same measures with the same flags in
            // the same order.
            ignored.append(chance(20));
          }
        }
        const bool pointIgnored = chance(10);
        ControlPoint *entered = new ControlPoint(id);
        for (int i = 0; i < serials.size(); ++i) entered->Add(measure(serials[i], 1, 1, ignored[i]));
        entered->SetIgnored(pointIgnored);
        whole.AddPoint(entered);
        ControlPoint *grown = new ControlPoint(id);
        // Set on the empty point before it enters, so the hooks meet the flag from the first added
        // measure.
        grown->SetIgnored(pointIgnored);
        oneByOne.AddPoint(grown);
        for (int i = 0; i < serials.size(); ++i) grown->Add(measure(serials[i], 1, 1, ignored[i]));
      }
      else {
        // Both networks gain their points in the same order and lose none, so one index names the
        // same point in each.
        const int index = pick(whole.GetNumPoints());
        ControlPoint *p = whole.GetPoint(index);
        ControlPoint *q = oneByOne.GetPoint(index);
        if (chance(50)) {
          p->SetIgnored(!p->IsIgnored());
          q->SetIgnored(!q->IsIgnored());
        }
        else if (p->GetNumMeasures() > 0) {
          const int m = pick(p->GetNumMeasures());
          p->GetMeasure(m)->SetIgnored(!p->GetMeasure(m)->IsIgnored());
          q->GetMeasure(m)->SetIgnored(!q->GetMeasure(m)->IsIgnored());
        }
      }
      expectSameJoins(step);
    }
  }
}

namespace {
  /**
   * The graph as the measure hooks build it, change by change, in tables
   * of the network's own kind keyed by the network's own nodes: a table's
   * order follows from its keys' addresses and the sequence of insertions
   * and removals, so a graph whose joins were made at another time, or in
   * another order, reads back in another order than this one.
   */
  class HookGraph {
    public:
      //! A point entered whole, after the network took it.
      void pointEntered(ControlPoint *p) {
        // Measures are entered before the ignore check, because ignored points and measures count
        // in their nodes too.
        for (int i = 0; i < p->GetNumMeasures(); ++i) entered(p->GetMeasure(i));
        if (p->IsIgnored()) return;
        for (int i = 0; i < p->GetNumMeasures(); ++i) {
          ControlMeasure *a = p->GetMeasure(i);
          if (a->IsIgnored()) continue;
          // Starting at i + 1 visits each pair once, with a join in each direction. Measures on A,
          // B and C give AB, BA, AC, CA, BC, CB, and this sequence shapes the order of the tables.
          for (int j = i + 1; j < p->GetNumMeasures(); ++j) {
            ControlMeasure *b = p->GetMeasure(j);
            if (b->IsIgnored()) continue;
            join(a->ControlSN(), b->ControlSN(), p);
            join(b->ControlSN(), a->ControlSN(), p);
          }
        }
      }

      //! A measure added to a point of the network, after it was added.
      void measureAdded(ControlMeasure *m) {
        entered(m);
        if (!m->Parent()->IsIgnored() && !m->IsIgnored()) joinThrough(m);
      }

      //! A measure whose ignore flag changed, after the change.
      void measureFlagged(ControlMeasure *m) {
        // Under an ignored point no joins exist, so a change of the measure's flag has nothing to
        // add or remove.
        if (m->Parent()->IsIgnored()) return;
        if (m->IsIgnored()) {
          part(m->ControlSN(), m->Parent());
        }
        else {
          joinThrough(m);
        }
      }

      //! A point whose ignore flag changed, after the change: its measures in serial order.
      void pointFlagged(ControlPoint *p) {
        // Sorts a copy, so the point's own order stays. When a point on A, B and C becomes usable,
        // A makes the joins to B and C, B adds the one to C, and C finds nothing new.
        QList<ControlMeasure *> bySerial = p->getMeasures();
        std::sort(bySerial.begin(), bySerial.end(), [](ControlMeasure *a, ControlMeasure *b) {
          return a->GetCubeSerialNumber() < b->GetCubeSerialNumber();
        });
        for (ControlMeasure *m : bySerial) {
          if (m->IsIgnored()) continue;
          if (p->IsIgnored()) {
            part(m->ControlSN(), p);
          }
          else {
            joinThrough(m);
          }
        }
      }

      //! A measure deleted from a point: its node and flag before, the point after.
      void measureDeleted(ControlCubeGraphNode *node, bool wasUsable, ControlPoint *p) {
        // The measure is gone from the point by now, so its node comes as an argument. The network
        // may have dropped that node, so it serves as a key and is not dereferenced.
        if (wasUsable) part(node, p);
        left(node, p);
      }

      //! A point about to be deleted whole.
      void pointDeleting(ControlPoint *p) {
        // Runs while the point still has its measures and their nodes. A node dropped by left in
        // one pass is passed over by part in the later ones.
        for (int i = 0; i < p->GetNumMeasures(); ++i) {
          ControlMeasure *m = p->GetMeasure(i);
          if (!m->IsIgnored() && !p->IsIgnored()) part(m->ControlSN(), p);
          left(m->ControlSN(), p);
        }
      }

      QList<ControlPoint *> joiningPoints(ControlCubeGraphNode *a, ControlCubeGraphNode *b) const {
        // at throws for a node the model does not know, while a missing join is an ordinary case
        // and gives an empty list.
        const QList<ControlPoint *> *points = m_nodes.at(a).joins.find(b);
        return points ? *points : QList<ControlPoint *>();
      }

      QList<ControlCubeGraphNode *> adjacentNodes(ControlCubeGraphNode *node) const {
        QList<ControlCubeGraphNode *> adjacent;
        m_nodes.at(node).joins.forEach(
            [&](ControlCubeGraphNode *other, const QList<ControlPoint *> &) { adjacent.append(other); });
        return adjacent;
      }

      int edgeCount() const {
        int edges = 0;
        for (const auto &node : m_nodes) edges += node.second.joins.size();
        return edges;
      }

      //! Every node of the network reads back as here, in the same orders.
      void expectSame(ControlNet &net) const {
        const QList<ControlCubeGraphNode *> nodes = net.GetCubeGraphNodes();
        // Equal sizes, together with the lookup of each node below, show that both sides hold the
        // same nodes.
        ASSERT_EQ(m_nodes.size(), size_t(nodes.size()));
        for (ControlCubeGraphNode *node : nodes) {
          ASSERT_TRUE(m_nodes.count(node)) << node->getSerialNumber().toStdString();
          expectSame(node);
        }
      }

      void expectSame(ControlCubeGraphNode *node) const {
        const Node &model = m_nodes.at(node);
        const QList<ControlCubeGraphNode *> adjacent = adjacentNodes(node);
        // Compares the lists element by element, so the right neighbours in a wrong order fail.
        ASSERT_EQ(adjacent, node->getAdjacentNodes()) << node->getSerialNumber().toStdString();
        for (ControlCubeGraphNode *other : adjacent) {
          ASSERT_EQ(*model.joins.find(other), node->getConnectingPoints(other));
          ASSERT_TRUE(node->isConnected(other));
        }
        QList<ControlMeasure *> measures;
        model.measures.forEach([&](ControlPoint *, ControlMeasure *m) { measures.append(m); });
        ASSERT_EQ(measures, node->getMeasures());
      }

    private:
      struct Node {
        PointerHashMap<ControlCubeGraphNode, QList<ControlPoint *>> joins;
        PointerHashMap<ControlPoint, ControlMeasure *> measures;
      };

      // Indexing creates the model's node with its first measure. The network must have tied the
      // measure to its node before this call.
      void entered(ControlMeasure *m) { m_nodes[m->ControlSN()].measures[m->Parent()] = m; }

      // The node goes with its last measure.
      void left(ControlCubeGraphNode *node, ControlPoint *p) {
        auto found = m_nodes.find(node);
        if (found == m_nodes.end()) return;
        found->second.measures.remove(p);
        // An entry left behind could be taken for a later node that happens to get the same
        // address.
        if (found->second.measures.isEmpty()) m_nodes.erase(found);
      }

      void join(ControlCubeGraphNode *a, ControlCubeGraphNode *b, ControlPoint *p) {
        QList<ControlPoint *> &points = m_nodes[a].joins[b];
        // Repeated joinThrough calls offer the same pair again, and a point may stand in a list
        // once.
        if (!points.contains(p)) points.append(p);
      }

      void joinThrough(ControlMeasure *m) {
        ControlPoint *p = m->Parent();
        for (int i = 0; i < p->GetNumMeasures(); ++i) {
          ControlMeasure *other = p->GetMeasure(i);
          // Callers have checked that m and its point are not ignored. Here the other side is
          // checked, and m itself is skipped by its node.
          if (other->IsIgnored() || other->ControlSN() == m->ControlSN()) continue;
          join(m->ControlSN(), other->ControlSN(), p);
          join(other->ControlSN(), m->ControlSN(), p);
        }
      }

      void unjoin(ControlCubeGraphNode *a, ControlCubeGraphNode *b, ControlPoint *p) {
        auto found = m_nodes.find(a);
        if (found == m_nodes.end()) return;
        QList<ControlPoint *> *points = found->second.joins.find(b);
        // An empty list must not stay, since its key would still count as a neighbour and an edge.
        // removeOne is false when the point was not in the list, and then nothing changes.
        if (points && points->removeOne(p) && points->isEmpty()) found->second.joins.remove(b);
      }

      // The joins of the node through the point, with every other node of
      // the point's measures that is still in the graph.
      void part(ControlCubeGraphNode *node, ControlPoint *p) {
        for (int i = 0; i < p->GetNumMeasures(); ++i) {
          ControlCubeGraphNode *other = p->GetMeasure(i)->ControlSN();
          if (other == node || !m_nodes.count(other)) continue;
          unjoin(other, node, p);
          unjoin(node, other, p);
        }
      }

      std::map<ControlCubeGraphNode *, Node> m_nodes;
  };
}

// Points entered whole have their joins made when the graph is next read or
// changed otherwise. Over random changes, with the graph read only now and
// then and in every way it can be read, every node answers as the hooks
// would have built it change by change: the same adjacent nodes and
// measures in the same orders, the same joining points in the same order.
TEST(ControlNetGraph, JoinsMadeLaterReadBackAsTheHooksWouldHaveMadeThem) {
  const QStringList images = {"A", "B", "C", "D", "E", "F", "G", "H"};
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    auto chance = [&](int percent) {
      return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    auto pick = [&](int size) { return std::uniform_int_distribution<int>(0, size - 1)(random); };
    ControlNet net;
    HookGraph hooks;
    int nextId = 0;
    for (int step = 0; step < 400; ++step) {
      // Kinds 0 to 7 add a point, so about 40 percent of the steps can leave joins to be made
      // later. Kinds 14 to 17 read the graph, and 18 and 19 do nothing.
      const int kind = pick(20);
      if (kind < 8 || net.GetNumPoints() == 0) {
        ControlPoint *p = new ControlPoint(QString("P%1").arg(nextId++));
        for (const QString &image : images) {
          if (chance(45)) p->Add(measure(image, pick(100), pick(100), chance(20)));
        }
        if (chance(10)) p->SetIgnored(true);
        net.AddPoint(p);
        hooks.pointEntered(p);
        continue;
      }
      ControlPoint *p = net.GetPoint(pick(net.GetNumPoints()));
      // Null for a point without measures; the kinds that need a measure then do nothing.
      ControlMeasure *m = p->GetNumMeasures() > 0 ? p->GetMeasure(pick(p->GetNumMeasures()))
                                                  : nullptr;
      if (kind == 8) {
        // Comes before the deletion, because the model walks the point's measures and their nodes.
        hooks.pointDeleting(p);
        net.DeletePoint(p->GetId());
      }
      else if (kind == 9) {
        p->SetIgnored(!p->IsIgnored());
        hooks.pointFlagged(p);
      }
      else if (kind == 10 && m) {
        m->SetIgnored(!m->IsIgnored());
        hooks.measureFlagged(m);
      }
      else if (kind == 11) {
        const QString image = images[pick(images.size())];
        if (!p->HasSerialNumber(image)) {
          ControlMeasure *added = measure(image, 1, 1, chance(20));
          p->Add(added);
          hooks.measureAdded(added);
        }
      }
      else if (kind == 12 && m) {
        // Node and flags are taken first, because the measure must not be read once it is deleted.
        ControlCubeGraphNode *node = m->ControlSN();
        const bool usable = !m->IsIgnored() && !p->IsIgnored();
        p->Delete(m);
        hooks.measureDeleted(node, usable, p);
      }
      else if (kind == 13) {
        p->SetId(QString("P%1").arg(nextId++));
      }
      else if (kind == 14 && m) {
        // A node held from before, read on its own, first in one of its ways.
        ControlCubeGraphNode *node = m->ControlSN();
        const QList<ControlMeasure *> others = p->getMeasures();
        // The pick may be the node itself; the model then gives no joining points, and the network
        // must agree.
        ControlCubeGraphNode *other = others[pick(others.size())]->ControlSN();
        // The chosen way can be the first read after additions, and so has to bring the joins up
        // to date itself. The full comparison below comes second, as it would otherwise hide a way
        // that does not.
        const int way = pick(4);
        if (way == 0) {
          EXPECT_EQ(hooks.joiningPoints(node, other), node->getConnectingPoints(other));
        }
        else if (way == 1) {
          EXPECT_EQ(!hooks.joiningPoints(node, other).isEmpty(), node->isConnected(other));
        }
        else if (way == 2) {
          EXPECT_EQ(hooks.adjacentNodes(node), node->getAdjacentNodes());
        }
        else {
          // The text is not compared; the call matters as a first read.
          node->connectionsToString();
        }
        hooks.expectSame(node);
      }
      else if (kind == 15) {
        EXPECT_EQ(hooks.edgeCount(), net.getEdgeCount());
      }
      else if (kind == 16) {
        int nodes = 0;
        // An image belongs to one island, even when nothing joins it, so the sizes must add up to
        // the number of images.
        for (const QList<ControlCubeGraphNode *> &island : net.GetNodeConnections()) {
          nodes += island.size();
        }
        EXPECT_EQ(net.GetCubeSerials().size(), nodes);
      }
      else if (kind == 17) {
        hooks.expectSame(net);
      }
      // A fatal failure in a helper returns from the helper alone, so the test has to notice it
      // here and stop.
      if (HasFatalFailure()) {
        ADD_FAILURE() << "step " << step;
        return;
      }
    }
    hooks.expectSame(net);
    EXPECT_TRUE(rebuilt(net) == kept(net));
  }
}

// Readers arriving together at a graph that still owes its joins: one makes
// them, the others wait, and all read the whole graph.
TEST(ControlNetGraph, ReadersArrivingTogetherFindTheOwedJoinsMadeOnce) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    ControlNet net;
    for (int p = 0; p < 400; ++p) {
      // Puts each point on three different images out of 37. The second lies 1 to 17 places after
      // the first and the third 18 to 35, so they cannot meet: p = 40 gives 3, 3 + 7 = 10 and 3 +
      // 22 = 25.
      const int first = p % 37;
      net.AddPoint(point(QString("P%1").arg(p), {QString("I%1").arg(first),
                                                 QString("I%1").arg((first + 1 + p % 17) % 37),
                                                 QString("I%1").arg((first + 18 + p % 18) % 37)}));
    }
    // Each thread counts down and spins until the four have arrived, so that their first reads
    // fall close together.
    std::atomic<int> waiting{4};
    // Sized before the threads start, and each thread writes its own element, so the counts need
    // no lock.
    std::vector<std::size_t> adjacencyCounts(4, 0);
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
      // r is captured by value, as the loop changes it while earlier threads may be running.
      readers.emplace_back([&, r] {
        waiting.fetch_sub(1);
        while (waiting.load() > 0) {
        }
        for (ControlCubeGraphNode *node : net.GetCubeGraphNodes()) {
          adjacencyCounts[r] += node->getAdjacentNodes().size();
        }
      });
    }
    for (std::thread &reader : readers) reader.join();
    EXPECT_TRUE(kept(net) == rebuilt(net));
    // A reader that saw a half-made graph would have counted fewer neighbours than the others.
    for (std::size_t count : adjacencyCounts) EXPECT_EQ(adjacencyCounts[0], count);
  }
}
