#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <QtConcurrent>

#include "CnetDisplayProperties.h"
#include "EditorNetworks.h"

using namespace Tavi;
using namespace Tavi::Testing;

// Tree workers and filter passes may be the first to ask for the display
// properties. Their timer and watcher still belong to the GUI thread, whose
// event loop brings a composition's end. Alone in its file: the first use
// is once per process.
TEST(DisplayPropertiesFirstUse, AWorkerThatAsksFirstLeavesThemToTheGuiThread) {
  CnetDisplayProperties *fromWorker =
      QtConcurrent::run([]() { return CnetDisplayProperties::getInstance(); }).result();
  ASSERT_NE(nullptr, fromWorker);
  EXPECT_EQ(fromWorker, CnetDisplayProperties::getInstance());
  EXPECT_EQ(QCoreApplication::instance()->thread(), fromWorker->thread());

  FramerLabelCubes cubes;
  const QString cube = cubes.write("a.cub", "2020-01-01T00:00:01");
  QSignalSpy finished(fromWorker, &CnetDisplayProperties::compositionFinished);
  QSignalSpy progress(fromWorker, &CnetDisplayProperties::composeProgressChanged);
  fromWorker->setCubeList(cubes.list("cubes.lis", {cube}));
  ASSERT_TRUE(finished.wait(10000));
  EXPECT_EQ(1, finished.count());
  EXPECT_EQ(QList<QVariant>({0}), progress.last());
  EXPECT_EQ("a.cub", fromWorker->getImageName(FramerLabelCubes::serialOf("2020-01-01T00:00:01")));
}
