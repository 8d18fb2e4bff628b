#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QVector>

#include "ControlGraph.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "ErrorExpectations.h"
#include "GroupedStatistics.h"
#include "IException.h"
#include "QtPrinting.h"
#include "Statistics.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! Measures with sample residuals 1, 2, 3, ... (line residuals ten times that) in the images.
  ControlPoint *point(const QString &id, const QStringList &serials, bool ignored = false,
                      const QStringList &ignoredSerials = {}) {
    ControlPoint *p = new ControlPoint(id);
    for (int i = 0; i < serials.size(); i++) {
      ControlMeasure *m = new ControlMeasure;
      m->SetCubeSerialNumber(serials[i]);
      m->SetResidual(i + 1, 10 * (i + 1));
      m->SetIgnored(ignoredSerials.contains(serials[i]));
      p->Add(m);
    }
    p->SetIgnored(ignored);
    return p;
  }

  QVector<QString> sorted(QVector<QString> serials) {
    std::sort(serials.begin(), serials.end());
    return serials;
  }

  // The exception keeps its messages without their leading and trailing line feeds.
  const char *Connected = "GetCubesOnIsland called on connected graph with no islands!!!";
}

TEST(ControlGraphs, AConnectedNetworkHasNoIslands) {
  ControlNet net;
  net.AddPoint(point("P", {"A", "B"}));
  net.AddPoint(point("Q", {"B", "C"}, false, {"C"}));
  net.AddPoint(point("R", {"C", "D"}));
  ControlGraph graph(&net);
  EXPECT_TRUE(graph.IsConnected());
  EXPECT_EQ(0, graph.GetIslandCount());
  EXPECT_EQ(QVector<QString>({"A", "B", "C", "D"}), sorted(graph.GetCubeList()));
  expectError([&]() { graph.GetCubesOnIsland(0); }, IException::ProgrammerError, Connected);

  ControlNet empty;
  empty.AddPoint(point("Ignored", {"A", "B"}, true));
  ControlGraph nothing(&empty);
  EXPECT_TRUE(nothing.IsConnected());
  EXPECT_EQ(0, nothing.GetIslandCount());
  EXPECT_TRUE(nothing.GetCubeList().isEmpty());
}

TEST(ControlGraphs, IslandsAreNumberedByTheirFirstImage) {
  ControlNet net;
  net.AddPoint(point("P", {"C", "D"}));
  net.AddPoint(point("Q", {"A", "B"}));
  net.AddPoint(point("Ignored", {"B", "D"}, true));
  net.AddPoint(point("R", {"E", "D"}));
  ControlGraph graph(&net);
  EXPECT_FALSE(graph.IsConnected());
  ASSERT_EQ(2, graph.GetIslandCount());
  EXPECT_EQ(QVector<QString>({"C", "D", "E"}), graph.GetCubesOnIsland(0));
  EXPECT_EQ(QVector<QString>({"A", "B"}), graph.GetCubesOnIsland(1));
  for (int island : {2, -1}) {
    expectError([&]() { graph.GetCubesOnIsland(island); }, IException::ProgrammerError,
                "A list of cubes was requested from island " + QString::number(island) +
                    "\nbut that island does not exist!!!\n\nThere are 2 islands numbered from 0 "
                    "to 1");
  }

  // A copy is its own, and does not follow the network.
  ControlGraph copy(graph);
  net.DeletePoint("R");
  EXPECT_EQ(QVector<QString>({"C", "D", "E"}), copy.GetCubesOnIsland(0));
  copy = ControlGraph(&net);
  EXPECT_EQ(QVector<QString>({"C", "D"}), copy.GetCubesOnIsland(0));
  EXPECT_EQ(QVector<QString>({"C", "D", "E"}), graph.GetCubesOnIsland(0));
}

// An image that only single-measure points lie in is joined to nothing: an
// island of its own, whether it is met before or after the others.
TEST(ControlGraphs, AnImageOfSingleMeasurePointsIsAnIslandOfItsOwn) {
  ControlNet first;
  first.AddPoint(point("Alone", {"Z"}));
  first.AddPoint(point("P", {"A", "B"}));
  ControlGraph leading(&first);
  ASSERT_EQ(2, leading.GetIslandCount());
  EXPECT_EQ(QVector<QString>({"Z"}), leading.GetCubesOnIsland(0));
  EXPECT_EQ(QVector<QString>({"A", "B"}), leading.GetCubesOnIsland(1));
  EXPECT_TRUE(leading.GetMeasureStats("Z").GetStatisticTypes().isEmpty());

  ControlNet last;
  last.AddPoint(point("P", {"A", "B"}));
  last.AddPoint(point("Alone", {"Z"}));
  last.AddPoint(point("Q", {"B", "C"}));
  ControlGraph trailing(&last);
  ASSERT_EQ(2, trailing.GetIslandCount());
  EXPECT_EQ(QVector<QString>({"A", "B", "C"}), trailing.GetCubesOnIsland(0));
  EXPECT_EQ(QVector<QString>({"Z"}), trailing.GetCubesOnIsland(1));

  ControlNet lone;
  lone.AddPoint(point("Alone", {"Z"}));
  EXPECT_TRUE(ControlGraph(&lone).IsConnected());
}

// Statistics count the measures of an image from the point that first
// joined it to another image on; an ignored measure of a point that is not
// ignored counts, and joins.
TEST(ControlGraphs, MeasureStatisticsPerImage) {
  ControlNet net;
  net.AddPoint(point("Before", {"A"}));
  net.AddPoint(point("P", {"B", "A"}));
  net.AddPoint(point("Q", {"A", "C"}, false, {"A"}));
  net.AddPoint(point("After", {"A"}));
  net.AddPoint(point("Ignored", {"A", "C"}, true));
  ControlGraph graph(&net);
  EXPECT_TRUE(graph.IsConnected());

  const GroupedStatistics &a = graph.GetMeasureStats("A");
  // P's second measure (residual 2), Q's first (1, ignored), After's (1).
  const Statistics &samples = a.GetStatistics("SampleResidual");
  EXPECT_EQ(3, samples.ValidPixels());
  EXPECT_DOUBLE_EQ(4.0, samples.Sum());
  EXPECT_DOUBLE_EQ(40.0, a.GetStatistics("LineResidual").Sum());
  EXPECT_DOUBLE_EQ(1.0, a.GetStatistics("Ignore").Sum());
  EXPECT_EQ(ControlMeasure::GetMeasureDataNames().size(), a.GetStatisticTypes().size());
  EXPECT_EQ(1, graph.GetMeasureStats("C").GetStatistics("SampleResidual").ValidPixels());

  expectError([&]() { graph.GetMeasureStats("X"); }, IException::ProgrammerError,
              "Cube Serial Number [X] not found in the control graph");
}
