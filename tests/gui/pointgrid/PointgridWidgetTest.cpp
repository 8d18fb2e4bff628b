#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>

#include "AbstractFilter.h"
#include "AbstractFilterSelector.h"
#include "AbstractTreeItem.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "EditorNetworks.h"
#include "EditorWindows.h"
#include "FilterFixtures.h"
#include "FilterGroup.h"
#include "FilterWidget.h"
#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "IException.h"
#include "ImagePointTreeModel.h"
#include "MeasureTableModel.h"
#include "ModalAnswerer.h"
#include "PointMeasureTreeModel.h"
#include "PointTableModel.h"
#include "PointgridSortConfigDialog.h"
#include "PointgridWidget.h"
#include "RootItem.h"
#include "TableColumn.h"
#include "TableColumnList.h"
#include "TableModelFixtures.h"
#include "TableView.h"
#include "TableViewContent.h"
#include "TemporaryFolder.h"
#include "TreeModelFixtures.h"
#include "TreeView.h"

using namespace Tavi;
using namespace Tavi::Testing;
using namespace Tavi::ZeruRir;

namespace {
  QStringList plain(const QStringList &buttons) {
    QStringList texts;
    for (QString text : buttons) texts << text.remove('&');
    return texts;
  }

  QStringList idsOf(const ControlNet &network) {
    QStringList ids;
    for (int i = 0; i < network.GetNumPoints(); i++) ids << network.GetPoint(i)->GetId();
    return ids;
  }

  QStringList serialsOf(const ControlPoint *point) {
    QStringList serials;
    for (int i = 0; i < point->GetNumMeasures(); i++) {
      serials << point->GetMeasure(i)->GetCubeSerialNumber();
    }
    return serials;
  }

  /**
   * The editor on a network the test makes, with its settings file in a
   * temporary folder.
   */
  class Editor : public ::testing::Test {
    protected:
      void SetUp() override {
        useEnglishNumbers();
        m_settings = m_folder.filePath("editor.config");
      }

      void TearDown() override {
        m_editor.reset();
        settlePool();
      }

      PointgridWidget &open(int points, const QStringList &serials = {"S1"}) {
        if (!m_network) m_network = editorNetwork(points, serials);
        m_editor.reset(new PointgridWidget(m_network.get(), m_settings));
        settlePool();
        return *m_editor;
      }

      //! The editor goes and writes its settings.
      void close() {
        m_editor.reset();
        settlePool();
      }

      QAction *action(const QString &text) {
        for (QAction *action : m_editor->menuActions().keys()) {
          if (action->text() == text) return action;
        }
        return nullptr;
      }

      TableView *table(const QString &name) {
        return m_editor->findChild<TableView *>(name);
      }

      QAction *columnAction(const QString &tableName, const QString &title) {
        for (QAction *action : table(tableName)->getHorizontalHeader()->actions()) {
          if (action->text() == title) return action;
        }
        return nullptr;
      }

      QString boxTitle(const QString &start) {
        for (QGroupBox *box : m_editor->findChildren<QGroupBox *>()) {
          if (box->title().startsWith(start)) return box->title();
        }
        return QString();
      }

      FilterWidget *pointFilter() {
        return m_editor->pointFilterWidget()->findChild<FilterWidget *>();
      }

      //! The first filter of the point filter's first group, set to the kind.
      AbstractFilter *pointFilterOf(const QString &kind) {
        FilterGroup *group = pointFilter()->findChildren<FilterGroup *>().first();
        return chooseKind(*group->findChildren<AbstractFilterSelector *>().first(), kind);
      }

      AbstractTreeModel *pointModel() { return m_editor->pointTreeView()->getModel(); }

      /*
       * Unlocks the one point of a network through its "Edit Lock" cell and
       * confirms the question, with a rebuild started first or asked for
       * under the box. The box turns the event loop, where the rebuild would
       * finish, and the row must outlive it.
       */
      void confirmAnUnlockWithARebuild(bool askedForUnderTheBox) {
        m_network = editorNetwork(1, {"S1"});
        m_network->GetPoint(0)->SetEditLock(true);
        open(1);
        TableViewContent *content =
            table("m_pointTableView")->findChild<TableViewContent *>();
        TableDriver driver(content, m_editor->pointTableModel()->getColumns());
        m_editor->resize(900, 700);
        m_editor->show();
        QCoreApplication::processEvents();
        const QPointer<AbstractTreeItem> row =
            m_editor->pointTableModel()->getItems(0, 1).first();
        driver.click(0, "Edit Lock");
        driver.type("n");
        if (!askedForUnderTheBox) {
          pointModel()->rebuildItems();
        }
        {
          ModalAnswerer answerer;
          answerer.answer("Yes", [&](QDialog *) {
            if (askedForUnderTheBox) {
              pointModel()->rebuildItems();
            }
            settlePool();
            ASSERT_TRUE(row);
          });
          driver.key(Qt::Key_Return);
          ASSERT_EQ(size_t(1), answerer.seen().size());
          EXPECT_EQ("Change cell?", answerer.seen()[0].title);
        }
        EXPECT_FALSE(m_network->GetPoint(0)->IsEditLocked());
        settlePool();
        EXPECT_EQ(1, pointModel()->getRootItem()->childCount());
        EXPECT_FALSE(pointModel()->isFrozen());
      }

      //! The editor opened on its settings and shown as its window shows it.
      QSplitter &openShown() {
        open(2);
        m_editor->resize(800, 600);
        m_editor->show();
        settlePool();
        QApplication::processEvents();
        return *m_editor->findChild<QSplitter *>();
      }

      void storeSplitterState(const QByteArray &state) {
        QSettings settings(m_settings, QSettings::NativeFormat);
        settings.setValue("mainSplitter", state);
      }

      //! Writes the stored splitter line as the given text, as a damaged file would hold it.
      void storeSplitterLine(const QByteArray &line) {
        QFile file(m_settings);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        const int start = text.indexOf("mainSplitter=");
        ASSERT_GE(start, 0);
        text.replace(start, text.indexOf('\n', start) - start, line);
        m_folder.writeFile("editor.config", text);
      }

      TemporaryFolder m_folder;
      QString m_settings;
      std::unique_ptr<ControlNet> m_network;
      std::unique_ptr<PointgridWidget> m_editor;
  };
}

// No settings file: every column shown, both tables sortable with their
// limits; the file written afterwards holds the version and every option.
TEST_F(Editor, OpensWithDefaultsAndWritesItsSettings) {
  open(3);
  for (const QString name : {"m_pointTableView", "m_measureTableView"}) {
    QList<QAction *> actions = table(name)->getHorizontalHeader()->actions();
    EXPECT_EQ(name == "m_pointTableView" ? 24 : 23, actions.size());
    for (QAction *column : actions) EXPECT_TRUE(column->isChecked()) << column->text().toStdString();
  }
  EXPECT_TRUE(m_editor->pointTableSortingEnabled());
  EXPECT_EQ(100000, m_editor->pointTableSortLimit());
  EXPECT_TRUE(m_editor->measureTableSortingEnabled());
  EXPECT_EQ(500000, m_editor->measureTableSortLimit());
  close();

  QSettings stored(m_settings, QSettings::NativeFormat);
  EXPECT_EQ("0.1", stored.value("version").toString());
  EXPECT_TRUE(stored.value("m_pointTableView_Point_ID").toBool());
  EXPECT_TRUE(stored.value("m_measureTableView_Image_ID").toBool());
  EXPECT_EQ(100000, stored.value("pointTableSortLimit").toInt());
  EXPECT_EQ(500000, stored.value("measureTableSortLimit").toInt());
  EXPECT_TRUE(stored.contains("mainSplitter"));
}

// Options and column choices come back; a column action shows and hides
// its column at once.
TEST_F(Editor, OptionsAndColumnsSurviveReopening) {
  open(3);
  QAction *chooser = columnAction("m_pointTableView", "Chooser Name");
  TableColumnList *columns = m_editor->pointTableModel()->getColumns();
  chooser->setChecked(false);
  EXPECT_FALSE((*columns)["Chooser Name"]->isVisible());
  chooser->setChecked(true);
  EXPECT_TRUE((*columns)["Chooser Name"]->isVisible());
  chooser->setChecked(false);
  columnAction("m_measureTableView", "Residual Sample")->setChecked(false);
  m_editor->setPointTableSortLimit(50);
  m_editor->setMeasureTableSortingEnabled(false);
  close();

  open(3);
  EXPECT_FALSE(columnAction("m_pointTableView", "Chooser Name")->isChecked());
  EXPECT_FALSE((*m_editor->pointTableModel()->getColumns())["Chooser Name"]->isVisible());
  EXPECT_FALSE(columnAction("m_measureTableView", "Residual Sample")->isChecked());
  EXPECT_TRUE(columnAction("m_pointTableView", "Point ID")->isChecked());
  EXPECT_EQ(50, m_editor->pointTableSortLimit());
  EXPECT_FALSE(m_editor->measureTableSortingEnabled());
  EXPECT_TRUE(m_editor->pointTableSortingEnabled());
}

// The editor closed while the sorts that its options started still wait for
// the pool goes cleanly, and what it stored comes back.
TEST_F(Editor, ClosingWhileTheTablesSortsWaitGoesCleanly) {
  open(3);
  {
    PoolBlocker blocker;
    m_editor->setPointTableSortLimit(50);
    m_editor->setMeasureTableSortLimit(60);
    m_editor.reset();
  }
  settlePool();
  open(3);
  EXPECT_EQ(50, m_editor->pointTableSortLimit());
  EXPECT_EQ(60, m_editor->measureTableSortLimit());
}

// The trees' items listen to the network until they are freed. While the
// network is the caller's, who may delete it next, the close frees them
// before it returns (with the pool held, on the GUI thread itself); a
// network handed over goes with them, and the close returns before any of
// them is freed: they and then the network go on the pool afterwards.
TEST_F(Editor, ClosingLeavesTheTreesToThePoolWhenTheNetworkGoesWithThem) {
  for (const bool handedOver : {false, true}) {
    SCOPED_TRACE(handedOver ? "network handed over" : "network kept by the caller");
    open(3, {"S1", "S2"});
    QList<QPointer<AbstractTreeItem>> topItems;
    for (TreeView *view : {m_editor->pointTreeView(), m_editor->serialTreeView(),
                           m_editor->connectionTreeView()}) {
      topItems << view->getModel()->getRootItem()->childAt(0);
    }
    const QPointer<ControlNet> network = m_network.get();
    {
      PoolBlocker blocker;
      if (handedOver) m_editor->adoptNetwork(std::move(m_network));
      m_editor.reset();
      for (const QPointer<AbstractTreeItem> &item : topItems) EXPECT_EQ(handedOver, !item.isNull());
      EXPECT_TRUE(network);
    }
    settlePool();
    for (const QPointer<AbstractTreeItem> &item : topItems) EXPECT_TRUE(item.isNull());
    EXPECT_EQ(handedOver, network.isNull());
  }
}

// Only the network the editor shows can go with it.
TEST_F(Editor, AnotherNetworkIsNotTakenOver) {
  open(1);
  try {
    m_editor->adoptNetwork(editorNetwork(1, {"S1"}));
    ADD_FAILURE() << "another network was taken over";
  }
  catch (IException &e) {
    EXPECT_EQ("**PROGRAMMER ERROR** The network handed over is not the one the editor shows.",
              e.toString(false).toStdString());
  }
}

// A stored version the editor does not know gives the defaults (once, no
// upgrade loop), as does a value of the wrong kind for its key alone.
TEST_F(Editor, DamagedOrForeignSettingsGiveTheDefaults) {
  const struct {
    const char *file;
    int pointLimit;
    bool pointSorting;
    bool chooserShown;
  } cases[] = {
      {"version=7.3\npointTableSortLimit=5\nm_pointTableView_Chooser_Name=false\n", 100000, true,
       true},
      {"version=0.1\npointTableSortLimit=abc\nm_pointTableView_Chooser_Name=false\n", 100000, true,
       false},
      {"version=0.1\npointTableSortLimit=-4\npointTableSortingEnabled=maybe\n", 100000, true, true},
      {"pointTableSortLimit=7\npointTableSortingEnabled=false\n", 7, false, true},
  };
  for (const auto &each : cases) {
    SCOPED_TRACE(each.file);
    m_folder.writeFile("editor.config", QByteArray("[General]\n") + each.file);
    open(2);
    EXPECT_EQ(each.pointLimit, m_editor->pointTableSortLimit());
    EXPECT_EQ(each.pointSorting, m_editor->pointTableSortingEnabled());
    EXPECT_EQ(each.chooserShown, columnAction("m_pointTableView", "Chooser Name")->isChecked());
    close();
    EXPECT_EQ("0.1", QSettings(m_settings, QSettings::NativeFormat).value("version").toString());
  }
}

// A stored value claiming a list of 2^31 - 1 entries ended the program on a
// failed allocation as Qt decoded the file. The editor opens with that
// key's default, keeps the file's other settings, and goes on working.
TEST_F(Editor, AVariantClaimingAHugeListGivesThatKeysDefault) {
  const QString finding = QString(TAVI_SOURCE_DIR) +
      "/tests/fuzz/corpus/EditorSettingsFuzzer/variant-list-claiming-a-huge-count.config";
  QFile stored(finding);
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
  const QByteArray damaged = stored.readAll();
  ASSERT_TRUE(damaged.contains("pointTableSortingEnabled=@Variant("));
  m_folder.writeFile("editor.config", damaged);

  openShown();
  EXPECT_TRUE(m_editor->pointTableSortingEnabled());
  EXPECT_EQ(100000, m_editor->pointTableSortLimit());
  EXPECT_EQ(142, QSettings(m_settings, QSettings::NativeFormat)
                     .value("m_measureTableView_A_Priori_Line_width")
                     .toInt());
  m_editor->setPointTableSortingEnabled(false);
  QAction *freeze = action("&Freeze Tables");
  ASSERT_NE(nullptr, freeze);
  freeze->setChecked(true);
  EXPECT_TRUE(pointModel()->isFrozen());
  GuiScreenshot::save(m_editor.get(), "editorOverADamagedValue");
  close();

  QSettings settings(m_settings, QSettings::NativeFormat);
  EXPECT_EQ(false, settings.value("pointTableSortingEnabled", true).toBool());
  EXPECT_EQ("0.1", settings.value("version").toString());
}

// 1200 points of which 50 are ignored, and a filter that leaves those out:
// frozen, nothing changes; thawed, the titles show "???" while the pass
// waits and the counts afterwards.
TEST_F(Editor, TableTitlesCountTheFilteredRows) {
  m_network = editorNetwork(1200, {"S1"});
  for (int i = 0; i < 50; i++) m_network->GetPoint(i * 24)->SetIgnored(true);
  open(1200);
  EXPECT_EQ("Control Point Table (1200 / 1200)", boxTitle("Control Point Table"));
  EXPECT_EQ("Control Measure Table (1200 / 1200)", boxTitle("Control Measure Table"));

  QAction *freeze = action("&Freeze Tables");
  ASSERT_NE(nullptr, freeze);
  freeze->setChecked(true);
  EXPECT_TRUE(pointModel()->isFrozen());
  EXPECT_TRUE(m_editor->serialTreeView()->getModel()->isFrozen());
  EXPECT_TRUE(m_editor->connectionTreeView()->getModel()->isFrozen());
  apply(pointFilterOf("Ignored Points"), {click("Exclusive")});
  settlePool();
  EXPECT_EQ("Control Point Table (1200 / 1200)", boxTitle("Control Point Table"));

  {
    PoolBlocker blocker;
    freeze->setChecked(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(pointModel()->isFrozen());
    EXPECT_EQ("Control Point Table (??? / 1200)", boxTitle("Control Point Table"));
    EXPECT_EQ("Control Measure Table (??? / 1200)", boxTitle("Control Measure Table"));
  }
  settlePool();
  EXPECT_EQ("Control Point Table (1150 / 1200)", boxTitle("Control Point Table"));
  EXPECT_EQ("Control Measure Table (1150 / 1200)", boxTitle("Control Measure Table"));
}

// The copy holds what passes the point filter. Measures hidden before a
// point's first shown one stay in it (the copy is matched from the end);
// locks do not keep anything in it; the network itself is left alone.
TEST_F(Editor, TheFilteredNetworkHoldsWhatPassesThePointFilter) {
  {
    PoolBlocker blocker;
    m_network = editorNetwork(3, {"S1", "S2", "S3"});
    m_editor.reset(new PointgridWidget(m_network.get(), m_settings));
    std::unique_ptr<ControlNet> early(m_editor->filteredNetwork());
    EXPECT_EQ(0, early->GetNumPoints());
  }
  settlePool();
  std::unique_ptr<ControlNet> whole(m_editor->filteredNetwork());
  EXPECT_EQ(QStringList({"P1", "P2", "P3"}), idsOf(*whole));
  EXPECT_EQ(QStringList({"S1", "S2", "S3"}), serialsOf(whole->GetPoint(2)));

  ControlPoint *only = new ControlPoint("P4");
  only->Add(editorMeasure("S1", 1.0, 1.0));
  only->Add(editorMeasure("S3", 2.0, 2.0));
  m_network->AddPoint(only);
  m_network->GetPoint(0)->GetMeasure(2)->SetEditLock(true);
  m_network->GetPoint(3)->SetEditLock(true);
  m_editor.reset();
  open(0);
  apply(pointFilterOf("Image ID"), {type("S2")});
  settlePool();

  std::unique_ptr<ControlNet> copy(m_editor->filteredNetwork());
  EXPECT_EQ(QStringList({"P1", "P2", "P3"}), idsOf(*copy));
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(QStringList({"S1", "S2"}), serialsOf(copy->GetPoint(i)));
  }
  EXPECT_EQ(4, m_network->GetNumPoints());
  EXPECT_EQ(3, m_network->GetPoint(0)->GetNumMeasures());
  EXPECT_TRUE(m_network->GetPoint(0)->GetMeasure(2)->IsEditLocked());

  apply(pointFilterOf("Image ID"), {type("S9")});
  settlePool();
  std::unique_ptr<ControlNet> none(m_editor->filteredNetwork());
  EXPECT_EQ(0, none->GetNumPoints());
}

// locked rows x answers -> the boxes shown and the points left; the trees
// are rebuilt whatever was answered.
TEST_F(Editor, DeletingRowsReportsEachFailure) {
  const QStringList choices = {"Yes", "Yes to All", "No"};
  const struct {
    QList<int> locked;
    QStringList answers;
    QList<QStringList> failureButtons;
    QStringList left;
  } cases[] = {
      {{1}, {"No"}, {choices}, {"P2", "P3"}},
      {{1}, {"Yes"}, {choices}, {"P2"}},
      {{2}, {"OK"}, {{"OK"}}, {"P3"}},
      {{0, 1}, {"Yes to All"}, {choices}, {"P1", "P2"}},
      {{0, 1}, {"Yes", "Yes"}, {choices, choices}, {"P1", "P2"}},
      {{}, {}, {}, {}},
  };
  for (const auto &each : cases) {
    SCOPED_TRACE(each.answers.join(", ").toStdString());
    m_network = editorNetwork(3, {"S1", "S2"});
    for (int i : each.locked) m_network->GetPoint(i)->SetEditLock(true);
    open(3);
    QSignalSpy modified(m_editor.get(), &PointgridWidget::cnetModified);
    m_editor->pointTableModel()->setGlobalSelection(true);
    {
      ModalAnswerer answerer;
      answerer.answer("Yes");
      for (const QString &answer : each.answers) answerer.answer(answer);
      table("m_pointTableView")->findChild<TableViewContent *>()->deleteSelectedRows();
      ASSERT_EQ(size_t(1 + each.failureButtons.size()), answerer.seen().size());
      for (int i = 0; i < each.failureButtons.size(); i++) {
        const ModalAnswerer::Seen &box = answerer.seen()[i + 1];
        EXPECT_EQ("Failed to delete row", box.title);
        EXPECT_EQ(each.failureButtons[i], plain(box.buttons));
        EXPECT_TRUE(box.text.contains("is edit locked and cannot be deleted"));
        EXPECT_EQ(box.buttons.size() > 1, box.text.endsWith("\n\nOkay to continue?"));
      }
      EXPECT_TRUE(answerer.unanswered().isEmpty());
    }
    EXPECT_EQ(each.left, idsOf(*m_network));
    EXPECT_EQ(1, modified.count());
    settlePool();
    EXPECT_EQ(each.left.size(), pointModel()->getRootItem()->childCount());
    EXPECT_EQ(each.left.isEmpty() ? 0 : 2,
              m_editor->serialTreeView()->getModel()->getRootItem()->childCount());
    close();
  }
}

// Rows deleted while a rebuild runs: the failure box turns the event loop,
// where the rebuild finishes, and the rows still to go must outlive it.
TEST_F(Editor, DeletingRowsWhileARebuildRuns) {
  m_network = editorNetwork(3, {"S1", "S2"});
  m_network->GetPoint(0)->SetEditLock(true);
  open(3);
  m_editor->pointTableModel()->setGlobalSelection(true);
  const QList<AbstractTreeItem *> doomed = m_editor->pointTableModel()->getSelectedItems();
  ASSERT_EQ(3, doomed.size());
  const QPointer<AbstractTreeItem> later = doomed.last();
  pointModel()->rebuildItems();
  {
    ModalAnswerer answerer;
    answerer.answer("Yes", [&](QDialog *) {
      settlePool();
      ASSERT_TRUE(later);
    });
    QMetaObject::invokeMethod(m_editor.get(), "rebuildModels",
                              Q_ARG(QList<ZeruRir::AbstractTreeItem *>, doomed));
    ASSERT_EQ(size_t(1), answerer.seen().size());
  }
  EXPECT_EQ(QStringList{"P1"}, idsOf(*m_network));
  settlePool();
  EXPECT_EQ(1, pointModel()->getRootItem()->childCount());
  EXPECT_FALSE(pointModel()->isFrozen());
}

TEST_F(Editor, ConfirmedEditWhileARebuildRuns) {
  confirmAnUnlockWithARebuild(false);
}

// A finished cube list asks for a rebuild; under the box it must wait for
// the write.
TEST_F(Editor, ConfirmedEditWhenARebuildIsAskedForUnderTheQuestion) {
  confirmAnUnlockWithARebuild(true);
}

// Copying a measure's cell to the whole column leaves the measures of an
// edit-locked point, whose cells are greyed, as they are.
TEST_F(Editor, CopyToAllCellsLeavesTheMeasuresOfALockedPoint) {
  m_network = editorNetwork(2, {"S1", "S2"});
  m_network->GetPoint(1)->SetEditLock(true);
  open(2);
  m_editor->resize(900, 700);
  m_editor->show();
  QCoreApplication::processEvents();
  TableViewContent *content = table("m_measureTableView")->findChild<TableViewContent *>();
  TableDriver driver(content, m_editor->measureTableModel()->getColumns());
  const QList<AbstractTreeItem *> rows = m_editor->measureTableModel()->getItems(0, 4);
  ASSERT_EQ(4, rows.size());
  int source = -1;
  for (int i = 0; i < rows.size(); i++) {
    if (rows[i]->getPointer() == m_network->GetPoint(0)->GetMeasure(1)) source = i;
  }
  ASSERT_GE(source, 0);
  m_network->GetPoint(0)->GetMeasure(1)->SetIgnored(true);
  driver.click(source, "Ignored");
  content->copyAll();
  settlePool();
  // The copy rebuilt the trees: the tables show the new tree's rows.
  GuiScreenshot::save(m_editor.get(), "editorAfterCopyToAllCells");
  EXPECT_TRUE(m_network->GetPoint(0)->GetMeasure(0)->IsIgnored());
  EXPECT_FALSE(m_network->GetPoint(1)->GetMeasure(1)->IsIgnored());
}

// An edit stored and a row deleted while a filter pass runs: the pass is
// stopped before the network changes, and the next pass sees the change.
TEST_F(Editor, EditsAndDeletionsWhileAFilterPassRuns) {
  open(20000);
  QSignalSpy modified(m_editor.get(), &PointgridWidget::cnetModified);
  TableViewContent *content = table("m_pointTableView")->findChild<TableViewContent *>();
  TableDriver driver(content, m_editor->pointTableModel()->getColumns());
  m_editor->resize(900, 700);
  m_editor->show();
  QCoreApplication::processEvents();

  // The top row of the table sorted by id (the first column's flag gives
  // the largest id first).
  ControlPoint *top = static_cast<ControlPoint *>(
      m_editor->pointTableModel()->getItems(0, 1).first()->getPointer());
  EXPECT_EQ("P9999", top->GetId());
  driver.click(0, "Chooser Name");
  driver.type("kept");
  AbstractFilter *chooser = pointFilterOf("Chooser Name");
  apply(chooser, {type("kept")});
  EXPECT_TRUE(pointModel()->isFiltering());
  driver.key(Qt::Key_Return);
  EXPECT_EQ("kept", top->GetChooserName());
  EXPECT_EQ(1, modified.count());
  settlePool();
  EXPECT_EQ("Control Point Table (1 / 20000)", boxTitle("Control Point Table"));

  // The rows a table asks to delete, handed over while a pass runs.
  apply(chooser, {type("")});
  settlePool();
  m_network->GetPoint(1)->SetChooserName("gone");
  pointModel()->getRootItem()->childAt(1)->setSelected(true);
  const QList<AbstractTreeItem *> doomed = m_editor->pointTableModel()->getSelectedItems();
  ASSERT_EQ(1, doomed.size());
  apply(chooser, {type("gon")});
  EXPECT_TRUE(pointModel()->isFiltering());
  QMetaObject::invokeMethod(m_editor.get(), "rebuildModels",
                            Q_ARG(QList<ZeruRir::AbstractTreeItem *>, doomed));
  settlePool();
  EXPECT_EQ(19999, m_network->GetNumPoints());
  EXPECT_EQ("Control Point Table (0 / 19999)", boxTitle("Control Point Table"));
}

// The sorting options dialog: the warning names the rows and the limit,
// Apply takes the new options, Cancel none, and an unticked box greys its
// limit out.
TEST_F(Editor, SortingOptionsDialog) {
  open(150);
  m_editor->setPointTableSortLimit(100);
  m_editor->configSorting();
  PointgridSortConfigDialog *dialog = m_editor->findChild<PointgridSortConfigDialog *>();
  ASSERT_NE(nullptr, dialog);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
  QList<QCheckBox *> boxes = dialog->findChildren<QCheckBox *>();
  QList<QSpinBox *> limits = dialog->findChildren<QSpinBox *>();
  QList<QLabel *> labels = dialog->findChildren<QLabel *>();
  ASSERT_EQ(2, boxes.size());
  ASSERT_EQ(2, limits.size());
  QLabel *pointWarning = nullptr;
  QLabel *measureWarning = nullptr;
  for (QLabel *label : labels) {
    if (label->wordWrap()) (pointWarning ? measureWarning : pointWarning) = label;
  }
  ASSERT_NE(nullptr, measureWarning);
  EXPECT_TRUE(pointWarning->isVisible());
  EXPECT_EQ("<font color='red'>Sorting is currently disabled because the number of visible "
            "rows (150) exceeds the applied table size limit option (100).</font>",
            pointWarning->text());
  EXPECT_FALSE(measureWarning->isVisible());
  GuiScreenshot::save(dialog, "sortOptions");

  limits[0]->setValue(1);
  EXPECT_EQ(2, limits[0]->value());
  limits[0]->setValue(200);
  ModalAnswerer::button(dialog, "&Apply")->click();
  EXPECT_EQ(200, m_editor->pointTableSortLimit());
  EXPECT_FALSE(pointWarning->isVisible());

  limits[0]->setValue(100);
  boxes[0]->setChecked(false);
  EXPECT_FALSE(limits[0]->isEnabled());
  EXPECT_TRUE(limits[1]->isEnabled());
  ModalAnswerer::button(dialog, "&Cancel")->click();
  EXPECT_TRUE(m_editor->pointTableSortingEnabled());
  EXPECT_EQ(200, m_editor->pointTableSortLimit());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(nullptr, m_editor->findChild<PointgridSortConfigDialog *>());

  // Sorting off: no warning whatever the counts; Ok applies and closes.
  m_editor->setPointTableSortLimit(100);
  m_editor->setPointTableSortingEnabled(false);
  PointgridSortConfigDialog second(m_editor.get());
  QLabel *quiet = nullptr;
  for (QLabel *label : second.findChildren<QLabel *>()) {
    if (label->wordWrap() && !quiet) quiet = label;
  }
  second.show();
  EXPECT_FALSE(quiet->isVisible());
  second.findChildren<QCheckBox *>()[0]->setChecked(true);
  ModalAnswerer::button(&second, "&Ok")->click();
  EXPECT_TRUE(m_editor->pointTableSortingEnabled());
  EXPECT_FALSE(second.isVisible());
}

// The whole editor as a host places it: the trees and filter areas beside
// the two tables.
TEST_F(Editor, ScreenshotOfTheEditor) {
  m_network = editorNetwork(300, {"S1", "S2", "S3"});
  m_network->GetPoint(1)->SetEditLock(true);
  QSplitter host;
  open(300);
  QSplitter *side = new QSplitter(Qt::Vertical);
  side->addWidget(m_editor->pointTreeView());
  side->addWidget(m_editor->serialTreeView());
  side->addWidget(m_editor->pointFilterWidget());
  host.addWidget(side);
  host.addWidget(m_editor.get());
  host.resize(1400, 800);
  host.show();
  m_editor->pointTableModel()->getDataModel()->getRootItem()->childAt(2)->setSelected(true);
  QCoreApplication::processEvents();
  settlePool();
  GuiScreenshot::save(&host, "editor");
  // The editor deletes its trees and filter areas; the host keeps none.
  m_editor->setParent(nullptr);
  m_editor.reset();
}

// A damaged stored layout (here a splitter handle of 520 million pixels and
// no orientation) changes only the tables' sizes: the editor keeps its own
// vertical splitter and paints, instead of growing larger than anything can
// draw (Qt's style then drew a frame from a null picture and crashed).
TEST_F(Editor, ADamagedLayoutChangesOnlyTheTablesSizes) {
  open(2);
  close();
  storeSplitterLine(
      "mainSplitter=@ByteArray(\\0\\0\\0\\xff\\0\\0\\0\\x1\\0\\0\\0\\x2\\0\\w_A0\\x1\\x1f"
      "\\0\\0\\x1\\x1f\\x1\\xff\\xff\\xff\\xff\\x1\\0\\0\\0\\x2\\0)");

  open(2);
  m_editor->resize(800, 600);
  m_editor->show();
  settlePool();
  QSplitter *splitter = m_editor->findChild<QSplitter *>();
  ASSERT_NE(nullptr, splitter);
  EXPECT_EQ(Qt::Vertical, splitter->orientation());
  EXPECT_LT(splitter->handleWidth(), 100);
  for (int size : splitter->sizes()) {
    EXPECT_GE(size, 0);
    EXPECT_LE(size, 600);
  }
  for (QGroupBox *box : m_editor->findChildren<QGroupBox *>()) {
    EXPECT_LE(box->height(), 600) << box->title().toStdString();
  }
  GuiScreenshot::save(m_editor.get(), "editorDamagedLayout");
}

// A stored layout is read only when it holds every field it claims. The
// fuzzed file's list of sizes claims 1,462,763,520 entries: Qt asked for
// gigabytes to hold them and ended the program; that layout opens the editor
// at its defaults. A sound layout opens it exactly as it was left, and the
// same cut at any length either so or at the defaults, never half-read.
TEST_F(Editor, ALayoutHoldingLessThanItClaimsGivesTheDefaults) {
  const QList<int> defaults = openShown().sizes();
  openShown().setSizes({150, 420});
  const QList<int> left = m_editor->findChild<QSplitter *>()->sizes();
  ASSERT_NE(defaults, left);
  close();
  const QByteArray state =
      QSettings(m_settings, QSettings::NativeFormat).value("mainSplitter").toByteArray();
  EXPECT_EQ(left, openShown().sizes());
  close();

  for (int length = 0; length < state.size(); length++) {
    SCOPED_TRACE(length);
    storeSplitterState(state.left(length));
    const QList<int> sizes = openShown().sizes();
    EXPECT_TRUE(sizes == defaults || sizes == left) << ::testing::PrintToString(sizes);
    close();
  }

  storeSplitterLine(
      "mainSplitter=@ByteArray(\\0\\0\\0\\xff\\0\\0\\0\\x1W0\\0\\0\\x2\\0\\0"
      "\\x1\\x1f\\0\\0\\x1\\x1f\\x1\\xff\\xff\\xff\\xff\\x1\\0\\0\\0\\x2\\0)");
  QSplitter &splitter = openShown();
  EXPECT_EQ(defaults, splitter.sizes());
  EXPECT_EQ(Qt::Vertical, splitter.orientation());
}
