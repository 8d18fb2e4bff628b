/*
 * Runs a point tree, an image tree and a table on one generated network and keeps interrupting
 * their work on the global thread pool. Twelve rounds change the filter text, rebuild, stop, fetch
 * rows and sort without waiting for a pass to end. Then the filter text and sort order get their
 * last values and both trees settle. The point tree is compared, row by row, with a walk on the
 * test's own thread, and the table with the point tree. The pool is shared by the whole process,
 * so the fixture sets its size per load and puts it back.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QLineEdit>
#include <QThreadPool>

#include "AbstractTreeItem.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "EditorNetworks.h"
#include "FilterFixtures.h"
#include "FilterGroup.h"
#include "FilterWidget.h"
#include "ImagePointTreeModel.h"
#include "PointMeasureTreeModel.h"
#include "PointTableModel.h"
#include "TableColumn.h"
#include "TableColumnList.h"
#include "RootItem.h"
#include "TableModelFixtures.h"
#include "TreeModelFixtures.h"
#include "TreeView.h"

using namespace Tavi;
using namespace Tavi::Testing;
using namespace Tavi::ZeruRir;

namespace {
  struct Load {
    int points;
    int threads;
  };

  //! Points "P0", "P1", ... on images "S<i mod 7>" and "S<(i + 1) mod 7>", every fifth ignored.
  std::unique_ptr<ControlNet> generatedNetwork(int points) {
    std::unique_ptr<ControlNet> network(new ControlNet);
    for (int i = 0; i < points; i++) {
      ControlPoint *point = new ControlPoint(QString("P%1").arg(i));
      // Point 8 lies on S1 and S2, point 6 on S6 and S0. Just seven serial numbers occur, which is
      // the image count expected at the end.
      point->Add(editorMeasure(QString("S%1").arg(i % 7), i % 1000, i % 500));
      point->Add(editorMeasure(QString("S%1").arg((i + 1) % 7), i % 300, i % 700));
      network->AddPoint(point);
      point->SetIgnored(i % 5 == 0);
    }
    return network;
  }

  //! Lets the event loop deliver what the pool reported, a bounded number of times.
  void deliverSome(int rounds) {
    for (int i = 0; i < rounds; i++) QCoreApplication::processEvents();
  }

  class TreeModelStress : public ::testing::TestWithParam<Load> {
    protected:
      void SetUp() override {
        // Kept for TearDown(), as the pool outlives this test.
        m_threads = QThreadPool::globalInstance()->maxThreadCount();
        QThreadPool::globalInstance()->setMaxThreadCount(GetParam().threads);
      }
      void TearDown() override {
        // Tasks still queued must end before the size changes, or they would run into the next
        // test.
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
      }
      int m_threads = 1;
  };
}

// Rebuilds, passes, refilters and cancellations one on another, with a view
// fetching rows meanwhile; at the end the background tree holds exactly the
// points and measures a plain walk of the network with the same filter
// keeps, in the network's order.
TEST_P(TreeModelStress, BackgroundWorkEndsAsThePlainWalk) {
  std::unique_ptr<ControlNet> network = generatedNetwork(GetParam().points);
  TreeView view;
  view.resize(200, 300);
  view.show();
  FilterWidget filter("Points and Measures");
  FilterGroup *group = filter.findChildren<FilterGroup *>().first();
  AbstractFilter *ids =
      chooseKind(*group->findChildren<AbstractFilterSelector *>().first(), "Point ID");
  QLineEdit *fragment = ids->findChild<QLineEdit *>();

  PointMeasureTreeModel model(network.get(), &view);
  ImagePointTreeModel images(network.get(), &view);
  FilterWidget imageFilter("Images and Points");
  PointTableModel table(&model);
  // Above the 200000 points of the largest load.
  table.setSortLimit(1000000);
  table.setSortingEnabled(true);
  TableColumnList *columns = table.getColumns();
  view.setModel(&model);
  model.setFilter(&filter);
  images.setFilter(&imageFilter);

  // The different moduli mix the steps anew from round to round. Round 5 types "2", delivers
  // events twice, rebuilds both trees and types "0"; round 8 rebuilds the images and then stops
  // both models.
  for (int round = 0; round < 12; round++) {
    fragment->setText(QString::number(round % 4 + 1));
    deliverSome(round % 3);
    if (round % 4 == 1) model.rebuildItems();
    if (round % 3 == 2) images.rebuildItems();
    model.applyFilter();
    fragment->setText(QString::number(round % 5));
    deliverSome(2);
    // True in rounds 3 and 8. The point tree gets a new rebuild right after the stop, the image
    // tree does not.
    if (round % 5 == 3) {
      model.stopWorking();
      images.stopWorking();
      model.rebuildItems();
    }
    // The result is dropped: the call just has to cope with whatever state the model is in.
    model.getItems(0, 40);
    columns->raiseToTop(round % 2 ? (*columns)["Chooser Name"] : (*columns)["Point ID"]);
    (*columns)["Point ID"]->setSortAscending(round % 3 == 0);
    table.getItems(0, 40);
  }
  columns->raiseToTop((*columns)["Point ID"]);
  (*columns)["Point ID"]->setSortAscending(true);
  fragment->setText("7");
  ASSERT_TRUE(settle(model, 110000));
  ASSERT_TRUE(settle(images, 110000));
  settlePool();

  const FilterWidget snapshot(filter);
  QList<AbstractTreeItem *> expected;
  const QList<AbstractTreeItem *> shown =
      model.getItems(0, -1, AbstractTreeModel::PointItems | AbstractTreeModel::MeasureItems, true);
  int next = 0;
  for (int i = 0; i < network->GetNumPoints(); i++) {
    const ControlPoint *point = network->GetPoint(i);
    // The text filters point ids, so a point that passes is followed by all its measures and one
    // that fails brings none.
    if (!snapshot.evaluate(point)) continue;
    ASSERT_LT(next, shown.size());
    ASSERT_EQ(point, shown[next++]->getPointer()) << i;
    for (int j = 0; j < point->GetNumMeasures(); j++) {
      ASSERT_EQ(point->GetMeasure(j), shown[next++]->getPointer());
    }
  }
  // A larger list would mean rows the walk did not keep.
  EXPECT_EQ(shown.size(), next);
  EXPECT_EQ(network->GetNumPoints(), model.getTopLevelItemCount());
  EXPECT_EQ(7, images.getTopLevelItemCount());
  // Items are built on the pool but must belong to the GUI thread once installed.
  for (AbstractTreeItem *item : model.getRootItem()->getChildren()) {
    ASSERT_EQ(qApp->thread(), item->thread());
  }

  // The table holds the same points, sorted by the last key, ids downwards.
  const QList<AbstractTreeItem *> rows = table.getItems(0, shown.size());
  ASSERT_EQ(model.getVisibleItemCount(AbstractTreeModel::PointItems, true), rows.size());
  for (int i = 1; i < rows.size(); i++) {
    // Ids compare as text, so P79 ranks above P700.
    ASSERT_GE(rows[i - 1]->getFormattedData("Point ID"), rows[i]->getFormattedData("Point ID"));
  }
}

INSTANTIATE_TEST_SUITE_P(Loads, TreeModelStress,
                         ::testing::Values(Load{50000, 1}, Load{50000, 4}, Load{200000, 4}),
                         [](const ::testing::TestParamInfo<Load> &info) {
                           // Gives names such as Points50000Threads4; GoogleTest accepts no spaces
                           // or punctuation here.
                           return QString("Points%1Threads%2")
                               .arg(info.param.points)
                               .arg(info.param.threads)
                               .toStdString();
                         });
