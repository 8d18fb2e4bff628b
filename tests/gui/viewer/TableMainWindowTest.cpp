/*
 * Drives a TableMainWindow as a measuring tool and its user would: column groups are added, cells
 * filled, entries checked and menu actions triggered, then the table, the group bounds, the
 * settings and the written files are inspected. Many tests share one six-column layout, with
 * column 0 in no group and groups at columns 1 to 2, 3 and 4 to 5. File choosers and message boxes
 * get their answers from helper objects, which must be set up before the call that opens the
 * dialog. Window titles come from the test's name because the settings file is found by title.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFontMetrics>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "FileSizeLimit.h"
#include "GuiScreenshot.h"
#include "GuiServiceRecorder.h"
#include "ModalAnswerer.h"
#include "SmallFileSystem.h"
#include "TableMainWindow.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! A window titled after the test, so that no two cases share a settings file.
  QString uniqueTitle() {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QString("Table %1 %2").arg(info->test_suite_name(), info->name());
  }

  // Finds an entry by the exact texts of its menu and itself, mnemonic ampersand included, so
  // "&File" matches and "File" does not. Gives null when nothing matches; callers use the result
  // unchecked, so a renamed entry ends the test in a crash and not in a failed expectation.
  QAction *action(QMainWindow &window, const QString &menu, const QString &text) {
    for (QAction *top : window.menuBar()->actions()) {
      if (top->text() != menu) continue;
      for (QAction *entry : top->menu()->actions()) {
        if (entry->text() == text) return entry;
      }
    }
    return nullptr;
  }

  // Needs a header item in each column, since the item is used without a null check.
  QStringList headers(QTableWidget *table) {
    QStringList list;
    for (int c = 0; c < table->columnCount(); c++) list << table->horizontalHeaderItem(c)->text();
    return list;
  }

  QStringList row(QTableWidget *table, int r) {
    QStringList list;
    for (int c = 0; c < table->columnCount(); c++) {
      list << (table->item(r, c) ? table->item(r, c)->text() : QString("<none>"));
    }
    return list;
  }

  //! A measuring tool's window: ungrouped Id, Sample:Line, "Positive\nEast Longitude" and Ground Range.
  struct Recording {
    TableMainWindow window{uniqueTitle()};
    Recording() {
      // Without a third argument the column gets no list entry, so Id belongs to no group and the
      // entries start with Sample:Line at index 0.
      window.addToTable(true, "Id");
      window.addToTable(true, "Sample:Line", "Sample:Line");
      window.addToTable(true, "Positive\nEast Longitude", "East Longitude");
      // The first argument is the entry's initial check state: Ground Range starts unchecked, and
      // its columns 4 and 5 are hidden once the table is shown.
      window.addToTable(false, "Start Latitude:End Latitude", "Ground Range");
    }
    // Grows the table just enough to hold row r and sets only as many cells as there are values.
    // Cells further right keep what they had, or stay without an item, which several tests rely
    // on. The table owns each new item and deletes the one it replaces.
    void put(int r, const QStringList &values) {
      QTableWidget *table = window.table();
      if (table->rowCount() <= r) table->setRowCount(r + 1);
      for (int c = 0; c < values.size(); c++) table->setItem(r, c, new QTableWidgetItem(values[c]));
    }
  };
}

TEST(TableMainWindow, IsBuiltWithItsDockMenusAndSize) {
  TableMainWindow window(uniqueTitle());
  EXPECT_EQ(window.objectName(), uniqueTitle());
  EXPECT_TRUE(window.windowFlags() & Qt::Dialog);
  EXPECT_EQ(window.size(), QSize(500, 300));
  QDockWidget *dock = window.findChild<QDockWidget *>("dock");
  ASSERT_NE(dock, nullptr);
  EXPECT_EQ(dock->windowTitle(), "Columns");
  EXPECT_EQ(window.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
  EXPECT_EQ(dock->minimumWidth(), 190);
  EXPECT_EQ(dock->widget(), window.listWidget());
  EXPECT_TRUE(window.table()->alternatingRowColors());

  QStringList file;
  for (QAction *entry : window.menuBar()->actions()[0]->menu()->actions()) file << entry->text();
  EXPECT_EQ(file, QStringList({"Save...", "Save As...", "Load...", "Delete Selected Row(s)",
                               "Clear table", "Close"}));
  EXPECT_EQ(window.menuBar()->actions()[1]->text(), "&View");
  QAction *save = action(window, "&File", "Save...");
  EXPECT_EQ(save->shortcut(), QKeySequence("Ctrl+S"));
  // Save has no file to write to until one has been chosen through Save As, so it starts disabled.
  EXPECT_FALSE(save->isEnabled());
  EXPECT_EQ(action(window, "&File", "Delete Selected Row(s)")->shortcut(), QKeySequence::Delete);

  // The menu entries act when triggered.
  window.show();
  // The dock is hidden first so that the View entry has something to bring back. The window has to
  // be shown before that, because isVisible() is false for a child of a hidden window.
  dock->hide();
  action(window, "&View", "Columns")->trigger();
  EXPECT_TRUE(dock->isVisible());
  action(window, "&File", "Close")->trigger();
  EXPECT_TRUE(window.isHidden());
}

TEST(TableMainWindow, AddsColumnGroupsWithOneEntryEach) {
  TableMainWindow window(uniqueTitle());
  window.addToTable(true, "Start Latitude:Start Longitude:End Latitude:End Longitude",
                    "Ground Range", -1, Qt::Horizontal, "");
  window.addToTable(false, "Id");
  window.addToTable(false, "Sample:Line", "Pixel", -1, Qt::Horizontal, "Where");
  // Parts after an empty one are not taken.
  window.addToTable(true, "Radius::Ignored", "Radius");

  QTableWidget *table = window.table();
  EXPECT_EQ(headers(table), QStringList({"Start Latitude", "Start Longitude", "End Latitude",
                                         "End Longitude", "Id", "Sample", "Line", "Radius"}));
  // Four calls give three entries: Id was added without an entry text.
  ASSERT_EQ(window.itemList().size(), 3);
  QListWidgetItem *ground = window.itemList()[0];
  EXPECT_EQ(ground->text(), "Ground Range");
  // The tooltip was passed as an empty string, and the heading list stands in for it; the next
  // entry shows that a given tooltip is kept.
  EXPECT_EQ(ground->toolTip(), "Start Latitude:Start Longitude:End Latitude:End Longitude");
  EXPECT_EQ(ground->checkState(), Qt::Checked);
  EXPECT_EQ(ground->flags(), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
  EXPECT_EQ(window.itemList()[1]->toolTip(), "Where");
  EXPECT_EQ(window.itemList()[1]->checkState(), Qt::Unchecked);
  // Both lists run parallel to the entries and their bounds are inclusive. Ground Range covers
  // columns 0 to 3, Id at column 4 is skipped, Pixel covers 5 to 6, and Radius, a group of one
  // column, starts and ends at 7.
  EXPECT_EQ(window.startColumns(), QList<int>({0, 5, 7}));
  EXPECT_EQ(window.endColumns(), QList<int>({3, 6, 7}));
  // The width is that of the heading in the default font plus 20 pixels, so it is computed here
  // and not written as a number that would depend on the installed fonts.
  EXPECT_EQ(table->columnWidth(1), QFontMetrics(QFont()).horizontalAdvance("Start Longitude") + 20);

  // Inserting at a place pushes the earlier parts right; the group still runs from s to e.
  TableMainWindow inserted(uniqueTitle() + " inserted");
  inserted.addToTable(true, "A");
  inserted.addToTable(true, "B:C", "BC", 0);
  // Each part is inserted at the same index 0, so the parts end up reversed: A, then B A, then C B
  // A.
  EXPECT_EQ(headers(inserted.table()), QStringList({"C", "B", "A"}));
  EXPECT_EQ(inserted.startColumns(), QList<int>({1}));
  EXPECT_EQ(inserted.endColumns(), QList<int>({2}));
}

TEST(TableMainWindow, EntriesHideTheirWholeGroupOnceShown) {
  Recording recording;
  TableMainWindow &window = recording.window;
  QTableWidget *table = window.table();
  // Hidden, nothing is synced; showing applies the states read from the settings.
  EXPECT_FALSE(table->isColumnHidden(4));
  // From here on the check states take effect. Only Ground Range was added unchecked, so columns 4
  // and 5 disappear and the others stay.
  window.showTable();
  EXPECT_TRUE(table->isColumnHidden(4));
  EXPECT_TRUE(table->isColumnHidden(5));
  EXPECT_FALSE(table->isColumnHidden(0));

  // Entry 0 is Sample:Line, columns 1 and 2; both must follow the one check box.
  window.itemList()[0]->setCheckState(Qt::Unchecked);
  EXPECT_TRUE(table->isColumnHidden(1));
  EXPECT_TRUE(table->isColumnHidden(2));
  // Ungrouped columns are never hidden.
  EXPECT_FALSE(table->isColumnHidden(0));
  window.itemList()[0]->setCheckState(Qt::Checked);
  window.itemList()[2]->setCheckState(Qt::Checked);
  EXPECT_FALSE(table->isColumnHidden(1));
  EXPECT_FALSE(table->isColumnHidden(5));

  // Leaves the longitude in column 3 hidden, so the screenshot shows a gap between Line and Start
  // Latitude.
  window.itemList()[1]->setCheckState(Qt::Unchecked);
  recording.put(0, {"1", "10.5", "20", "133", "-4", "5"});
  recording.put(1, {"2", "11", "22", "134", "-4", "6"});
  window.setStatusMessage("Click, Drag, and Release to Measure a Line");
  GuiScreenshot::save(&window, "hidden-longitude");
}

// Shown again, a minimised table comes back and takes the keyboard.
TEST(TableMainWindow, AMinimisedTableComesBackWhenShownAgain) {
  Recording recording;
  TableMainWindow &window = recording.window;
  window.showTable();
  window.setWindowState(Qt::WindowMinimized);
  // The window is already visible here, only minimised, so showing it is not enough: the minimised
  // state has to be cleared as well.
  window.showTable();
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.isMinimized());
  // Activation is granted by the window system some time after the request, so the test waits for
  // it and does not ask once.
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  GuiScreenshot::save(&window, "restored");
}

// A deleted column takes its header and cells with it and, once its group
// has no other column, the group's list entry; every other cell stays under
// its header, and the entries go on showing and hiding their groups as they
// now stand. A column that is not there deletes nothing.
TEST(TableMainWindow, DeletingAColumnKeepsEveryOtherCell) {
  Recording recording;
  TableMainWindow &window = recording.window;
  QTableWidget *table = window.table();
  recording.put(0, {"1", "10.5", "20", "133", "-4", "5"});
  recording.put(1, {"2", "11", "22", "134", "-4", "6"});
  window.showTable();
  // Reads the list afresh at each call, since deleting the last column of a group also removes its
  // entry.
  auto entries = [&window] {
    QStringList texts;
    for (QListWidgetItem *item : window.itemList()) texts << item->text();
    return texts;
  };

  // The steps build on each other: each one acts on the table the step before left, so they cannot
  // be reordered. Column 2 is deleted twice because the longitude moves from 3 to 2 once Line is
  // gone. The bounds begin as {1, 3, 4} and {2, 3, 5}; without column 2 the first group shrinks to
  // 1 to 1 and the later ones move left by one, giving {1, 2, 3} and {1, 2, 4}.
  const struct {
    const char *what;
    int column;
    QStringList headers;
    QStringList first;
    QStringList entries;
    QList<int> starts;
    QList<int> ends;
  } steps[] = {
      {"Line, one of its group's two", 2,
       {"Id", "Sample", "Positive\nEast Longitude", "Start Latitude", "End Latitude"},
       {"1", "10.5", "133", "-4", "5"},
       {"Sample:Line", "East Longitude", "Ground Range"}, {1, 2, 3}, {1, 2, 4}},
      {"the longitude, its group's only one", 2,
       {"Id", "Sample", "Start Latitude", "End Latitude"}, {"1", "10.5", "-4", "5"},
       {"Sample:Line", "Ground Range"}, {1, 2}, {1, 3}},
      {"Id, of no group", 0, {"Sample", "Start Latitude", "End Latitude"}, {"10.5", "-4", "5"},
       {"Sample:Line", "Ground Range"}, {0, 1}, {0, 2}},
      {"past the last column", 3, {"Sample", "Start Latitude", "End Latitude"},
       {"10.5", "-4", "5"}, {"Sample:Line", "Ground Range"}, {0, 1}, {0, 2}},
      {"before the first", -1, {"Sample", "Start Latitude", "End Latitude"}, {"10.5", "-4", "5"},
       {"Sample:Line", "Ground Range"}, {0, 1}, {0, 2}},
  };
  for (const auto &step : steps) {
    SCOPED_TRACE(step.what);
    // In the fourth step three columns are left, 0 to 2, so 3 is the first index past the end;
    // together with -1 it checks both edges of the valid range.
    window.deleteColumn(step.column);
    EXPECT_EQ(headers(table), step.headers);
    EXPECT_EQ(row(table, 0), step.first);
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(entries(), step.entries);
    EXPECT_EQ(window.startColumns(), step.starts);
    EXPECT_EQ(window.endColumns(), step.ends);
  }
  // The second row began as 2, 11, 22, 134, -4, 6 and has lost 22, 134 and 2 in that order. It
  // shows that cells moved with their columns in more than the first row.
  EXPECT_EQ(row(table, 1), QStringList({"11", "-4", "6"}));
  EXPECT_TRUE(window.isVisible());

  // Ground Range, unchecked, keeps its two columns hidden; the entries act on their columns.
  EXPECT_FALSE(table->isColumnHidden(0));
  EXPECT_TRUE(table->isColumnHidden(1));
  EXPECT_TRUE(table->isColumnHidden(2));
  // Ground Range is entry 1 by now, because the East Longitude entry went with its column.
  // Checking it must show columns 1 and 2, where the group stands now, and not its former 4 and 5.
  window.itemList()[1]->setCheckState(Qt::Checked);
  window.itemList()[0]->setCheckState(Qt::Unchecked);
  EXPECT_TRUE(table->isColumnHidden(0));
  EXPECT_FALSE(table->isColumnHidden(1));
  EXPECT_FALSE(table->isColumnHidden(2));
  GuiScreenshot::save(&window, "deleted-columns");
}

TEST(TableMainWindow, KeepsCheckStatesInItsSettings) {
  // Kept in a variable because both windows and the two QSettings below must use the same title to
  // reach the same settings file.
  const QString title = uniqueTitle();
  {
    // The inner block closes and destroys this window before the settings are read and a second
    // window is built on them.
    TableMainWindow window(title);
    window.addToTable(true, "Sample:Line", "Sample:Line");
    window.addToTable(false, "Radius", "Radius");
    window.show();
    window.itemList()[0]->setCheckState(Qt::Unchecked);
    window.itemList()[1]->setCheckState(Qt::Checked);
    window.close();
  }
  QSettings settings(MainWindow::settingsFileName(title), QSettings::NativeFormat);
  // The states are stored as Qt's own numbers: 0 is Qt::Unchecked and 2 is Qt::Checked, while 1
  // would be Qt::PartiallyChecked.
  EXPECT_EQ(settings.value("item-Sample:Line").toInt(), 0);
  EXPECT_EQ(settings.value("item-Radius").toInt(), 2);
  EXPECT_TRUE(settings.contains("geometry"));

  TableMainWindow again(title);
  // The entries are added with the same initial states as before, which are the opposite of the
  // saved ones. The expectations below therefore hold only if the saved state wins over the
  // argument.
  again.addToTable(true, "Sample:Line", "Sample:Line");
  again.addToTable(false, "Radius", "Radius");
  EXPECT_EQ(again.itemList()[0]->checkState(), Qt::Unchecked);
  EXPECT_EQ(again.itemList()[1]->checkState(), Qt::Checked);

  // clear() keeps the states and forgets the groups.
  again.itemList()[1]->setCheckState(Qt::Unchecked);
  again.clear();
  EXPECT_EQ(again.table()->columnCount(), 0);
  EXPECT_TRUE(again.itemList().isEmpty());
  EXPECT_TRUE(again.startColumns().isEmpty());
  // The window is still open here, so the new state must have been stored without waiting for
  // close().
  QSettings after(MainWindow::settingsFileName(title), QSettings::NativeFormat);
  EXPECT_EQ(after.value("item-Radius").toInt(), 0);
}

TEST(TableMainWindow, SavesTheVisibleColumnsAsCommaSeparatedText) {
  TemporaryFolder folder;
  Recording recording;
  TableMainWindow &window = recording.window;
  window.showTable();
  // Hides columns 1 and 2, and the next line shows 4 and 5, so the visible columns are 0, 3, 4 and
  // 5. This is why neither Sample nor Line appears in the expected text.
  window.itemList()[0]->setCheckState(Qt::Unchecked);
  window.itemList()[2]->setCheckState(Qt::Checked);
  // Empty cells at the end still count as fields: with 10 and 20 hidden this row is written as
  // 1,133,, with both trailing commas.
  recording.put(0, {"1", "10", "20", "133", "", ""});
  recording.put(1, {"", "", "", "", "", ""});
  // Columns 4 and 5 get no item here, unlike the empty texts of row 0, so this line ends after
  // 134.5 without trailing commas.
  recording.put(2, {"3", "11", "22", "134.5"});
  // Adds row 3 without a single item, to go with row 1, whose items are all empty.
  window.table()->setRowCount(4);

  GuiServiceRecorder recorder;
  // The answers are used up in order, one for each chooser: a name without a suffix, one with the
  // suffix in capitals and, on the next line, one that already ends in .txt.
  recorder.choose(folder.filePath("measured")).choose(folder.filePath("other.TXT"));
  recorder.choose(folder.filePath("kept.txt"));
  window.saveAsTable();
  ASSERT_EQ(recorder.choosers().size(), 1u);
  const GuiServiceRecorder::Chooser &chooser = recorder.choosers()[0];
  EXPECT_TRUE(chooser.save);
  EXPECT_EQ(chooser.caption, "Choose filename to save under");
  EXPECT_EQ(chooser.start, ".");
  EXPECT_EQ(chooser.filter, "Text Files (*.txt)");
  EXPECT_EQ(chooser.defaultSuffix, "txt");
  // The empty row and the row of no cells are left out; a missing cell ends its row.
  EXPECT_EQ(contentsOf(folder.filePath("measured.txt")),
            "\"Id\",\"Positive East Longitude\",\"Start Latitude\",\"End Latitude\"\n"
            "1,133,,\n"
            "3,134.5\n");
  // The title shows the name with its added suffix, which is the file really written, not the name
  // as chosen.
  EXPECT_EQ(window.windowTitle(), uniqueTitle() + " : " + folder.filePath("measured.txt"));
  EXPECT_TRUE(action(window, "&File", "Save...")->isEnabled());

  window.saveAsTable();
  // The suffix is compared with regard to case: .TXT does not count as .txt, so a second suffix is
  // added.
  EXPECT_FALSE(contentsOf(folder.filePath("other.TXT.txt")).isEmpty());
  window.saveAsTable();
  EXPECT_FALSE(contentsOf(folder.filePath("kept.txt")).isEmpty());
  EXPECT_FALSE(QFile::exists(folder.filePath("kept.txt.txt")));

  // A cancelled chooser changes nothing.
  window.saveAsTable();
  // The three prepared answers are spent, so this fourth chooser counts as cancelled, and the
  // title still names the third file.
  EXPECT_EQ(window.windowTitle(), uniqueTitle() + " : " + folder.filePath("kept.txt"));
}

TEST(TableMainWindow, LoadsHeadersInAnyOrderThroughTheirNormalForm) {
  TemporaryFolder folder;
  Recording recording;
  TableMainWindow &window = recording.window;
  window.showTable();
  // All three rows are filled with a marker text, so a cell that loading failed to clear would
  // show up as "old".
  recording.put(0, {"old", "old", "old", "old", "old", "old"});
  recording.put(1, {"old", "old", "old", "old", "old", "old"});
  recording.put(2, {"old", "old", "old", "old", "old", "old"});
  window.setCurrentRow(3);
  // The header differs from the table in order, lacks Id and End Latitude, and has one field the
  // table does not know. The first line has two values too many and the second has three too few.
  const QString file = folder.writeFile(
      "loaded.txt",
      "\"Line\",\"Positive East Longitude\",\"Unknown\",\"Sample\",\"Start Latitude\"\n"
      "20,133,x,10,-4,extra,more\n"
      "22,134\n");
  GuiServiceRecorder recorder;
  recorder.choose(file);
  // The spy has to be connected before the load, since it records only signals sent after its
  // construction.
  QSignalSpy loaded(&window, &TableMainWindow::fileLoaded);
  window.loadTable();
  EXPECT_EQ(recorder.choosers()[0].caption, "Select file to load");
  EXPECT_EQ(loaded.count(), 1);

  QTableWidget *table = window.table();
  // The file has two rows but the table keeps its three; the spare one is emptied, not removed.
  EXPECT_EQ(table->rowCount(), 3);
  // Id has no field; Unknown has no column; the values beyond the header are dropped.
  EXPECT_EQ(row(table, 0), QStringList({"", "10", "20", "133", "-4", ""}));
  // The two values go to Line and East Longitude, the first two fields of the header; the fields
  // this line does not reach are left empty.
  EXPECT_EQ(row(table, 1), QStringList({"", "", "22", "134", "", ""}));
  EXPECT_EQ(row(table, 2), QStringList({"", "", "", "", "", ""}));
  // Two rows were loaded, so both positions move from the earlier row 3 to index 2, the first free
  // row.
  EXPECT_EQ(window.currentRow(), 2);
  EXPECT_EQ(window.currentIndex(), 2);
  // Sample:Line by its own text, East Longitude by its text, Ground Range through its pair.
  for (QListWidgetItem *item : window.itemList()) {
    // Ground Range began unchecked, and one of its columns, Start Latitude, is enough to check it
    // although End Latitude is not in the file.
    EXPECT_EQ(item->checkState(), Qt::Checked) << item->text().toStdString();
  }
  EXPECT_EQ(window.windowTitle(), uniqueTitle() + " : " + file);

  // What is saved loads back into the same cells.
  GuiServiceRecorder saver;
  // Two answers are needed: the save takes the bare name and adds the suffix, and the load must be
  // given the full name.
  saver.choose(folder.filePath("again")).choose(folder.filePath("again.txt"));
  // The load has checked all entries, so no column is hidden and all six are written; a hidden one
  // would be missing from the file and come back empty.
  window.saveAsTable();
  const QList<QStringList> before = {row(table, 0), row(table, 1)};
  window.loadTable();
  EXPECT_EQ(row(table, 0), before[0]);
  EXPECT_EQ(row(table, 1), before[1]);
  EXPECT_EQ(table->rowCount(), 3);
}

TEST(TableMainWindow, LoadingChecksEntriesThroughThePairTable) {
  struct Case {
    QString entry;
    QString field;
    bool checked;
  };
  // Each case names a list entry, the one field in the file's header, and whether loading that
  // field leaves the entry checked. The last two are near misses: "radius" differs from the entry
  // only in case, and "Point W" differs from the matching "Point Z" by one letter.
  const Case cases[] = {{"Pixel Range", "End Line", true},
                        {"Pixel Range", "Sample", true},
                        {"Planetocentric Lat", "Planetocentric Latitude", true},
                        {"Radius", "Local Radius", true},
                        {"XYZ", "Point Z", true},
                        {"Ra:Dec", "Declination", true},
                        {"Spacecraft Position", "Spacecraft Y", true},
                        {"Segments Sum", "Segments Sum km", true},
                        {"Radius", "radius", false},
                        {"XYZ", "Point W", false}};
  TemporaryFolder folder;
  for (const Case &c : cases) {
    TableMainWindow window(uniqueTitle());
    // The field is also the column's heading, so it is found in the table in each case. The entry
    // is asked for as checked, so the two false cases show that loading also clears a check.
    window.addToTable(true, c.field, c.entry);
    GuiServiceRecorder recorder;
    recorder.choose(folder.writeFile("pair.txt", "\"" + c.field.toUtf8() + "\"\n1\n"));
    window.loadTable();
    EXPECT_EQ(window.itemList()[0]->checkState() == Qt::Checked, c.checked)
        << c.entry.toStdString() << " / " << c.field.toStdString();
  }
}

TEST(TableMainWindow, DeletesSelectedRowsAndCountsTheFilledOnes) {
  Recording recording;
  TableMainWindow &window = recording.window;
  // Column 0 holds the row's original number, so that after the deletion a row can be recognised
  // wherever it has moved.
  for (int r = 0; r < 8; r++) recording.put(r, {QString::number(r), "1", "2", "3", "4", "5"});
  // The arguments are top, left, bottom and right: this selects three cells of row 2, and the next
  // line one cell of row 5. A single selected cell is enough to delete its whole row.
  window.table()->setRangeSelected(QTableWidgetSelectionRange(2, 1, 2, 3), true);
  window.table()->setRangeSelected(QTableWidgetSelectionRange(5, 0, 5, 0), true);
  window.setCurrentIndex(8);
  window.deleteRows();
  EXPECT_EQ(window.table()->rowCount(), 6);
  // The current row is counted anew from the filled rows, 8 less 2, while the current index keeps
  // the 8 it was given.
  EXPECT_EQ(window.currentRow(), 6);
  EXPECT_EQ(window.currentIndex(), 8);
  // Without rows 2 and 5 the original numbers left are 0, 1, 3, 4, 6, 7, so index 2 holds 3 and
  // index 4 holds 6.
  EXPECT_EQ(window.table()->item(2, 0)->text(), "3");
  EXPECT_EQ(window.table()->item(4, 0)->text(), "6");

  // Emptied rows do not count; a row with a missing cell does.
  for (int c = 0; c < 6; c++) window.table()->item(5, c)->setText("");
  // takeItem() hands the item over to the caller, who must delete it; the table then has no item
  // at that place.
  delete window.table()->takeItem(4, 3);
  for (int c = 0; c < 6; c++) {
    if (window.table()->item(4, c)) window.table()->item(4, c)->setText("");
  }
  window.deleteRows();
  // Of the six rows only row 5 is left out, as all its cells exist and are empty. Row 4 has no
  // text either, but its missing cell makes it count.
  EXPECT_EQ(window.currentRow(), 5);
}

TEST(TableMainWindow, ClearingEmptiesCellsAndFillsThoseAToolLeftOut) {
  Recording recording;
  TableMainWindow &window = recording.window;
  window.setCurrentRow(4);
  window.clearTable();
  // Nothing has been put into the table yet, and clearing it then leaves the current row where it
  // was.
  EXPECT_EQ(window.currentRow(), 4);

  recording.put(0, {"1", "2"});
  // Puts a cell in row 2 and none in row 1, so the table has three rows with items missing in each
  // of them.
  recording.put(2, {"3"});
  window.setCurrentIndex(3);
  action(window, "&File", "Clear table")->trigger();
  EXPECT_EQ(window.currentRow(), 0);
  EXPECT_EQ(window.currentIndex(), 0);
  for (int r = 0; r < 3; r++) EXPECT_EQ(row(window.table(), r), QStringList({"", "", "", "", "", ""}));

  recording.put(1, {"x", "y"});
  // The window has not been shown yet, and clearRow() leaves a hidden window's cells alone; the
  // same call works after show().
  window.clearRow(1);
  EXPECT_EQ(window.table()->item(1, 0)->text(), "x");
  window.show();
  delete window.table()->takeItem(1, 4);
  window.clearRow(1);
  // Row 7 is past the end of the three rows, and the call must neither fail nor add rows.
  window.clearRow(7);
  EXPECT_EQ(row(window.table(), 1), QStringList({"", "", "", "", "", ""}));
}

// A file that a save or a load cannot open is said with the system's reason
// and the file it concerns, and forgotten: the box said only "Cannot open
// file, please check permissions", whatever kept the file from opening.
TEST(TableMainWindow, AFileThatCannotBeOpenedIsSaidAndForgotten) {
  TemporaryFolder folder;
  Recording recording;
  TableMainWindow &window = recording.window;
  // One known cell, checked after each trial, shows that a failed save or load leaves the table's
  // contents alone.
  recording.put(0, {"1"});
  // A device is no file a table can take the place of.
  const QString device = folder.filePath("device.txt");
  // The link lies in a writable folder, so the save is refused because of what the link leads to,
  // as the expected message with /dev/full shows.
  ASSERT_TRUE(QFile::link("/dev/full", device));
  const QString missing = folder.filePath("missing/folder/table.txt");
  const QString absent = folder.filePath("absent.txt");
  struct Case {
    bool saving;
    QString chosen;
    QString reason;
  };
  // The first name is chosen without a suffix but reported with .txt, so the suffix is added
  // before the file is opened.
  std::vector<Case> cases{
      {true, folder.filePath("missing/folder/table"),
       "Creating a new file beside [" + missing + "] failed: No such file or directory"},
      {false, absent, "Opening [" + absent + "] failed: No such file or directory"},
      {true, device,
       "The file [/dev/full] is not a regular file (a FIFO, a device or a folder), which a new "
       "file must not take the place of"},
  };
  // Root writes into a folder of any permissions, but not into a read-only file system.
  const SmallFileSystem readOnly(64);
  // The file system may not be available in read-only form on the machine running the test; this
  // case is then left out and the others still run.
  if (readOnly.setReadOnly(true)) {
    const QString inside = readOnly.filePath("table.txt");
    cases.push_back({true, inside,
                     "Creating a new file beside [" + inside + "] failed: Read-only file system"});
  }
  for (const Case &trial : cases) {
    SCOPED_TRACE(trial.chosen.toStdString());
    GuiServiceRecorder recorder;
    recorder.choose(trial.chosen);
    // The case's position in the vector makes the name unique, from cannot-open-0 upwards. The
    // subtraction needs trial to be a reference into the vector; with a copy it would be
    // meaningless.
    ModalAnswerer answerer("cannot-open-" + QString::number(&trial - cases.data()));
    // The answer has to be prepared beforehand, because the box is modal and the save or load does
    // not return until it is closed.
    answerer.answer("OK");
    if (trial.saving) {
      window.saveAsTable();
    }
    else {
      window.loadTable();
    }
    // An ASSERT, since the lines below read element 0 and must not run without it.
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].title, "Error");
    EXPECT_EQ(answerer.seen()[0].text,
              "Cannot open file, please check permissions: " + trial.reason);
    EXPECT_EQ(answerer.seen()[0].buttons, QStringList({"OK"}));
    EXPECT_FALSE(action(window, "&File", "Save...")->isEnabled());
    EXPECT_EQ(window.table()->item(0, 0)->text(), "1");
    EXPECT_EQ(window.windowTitle(), uniqueTitle());
    // With its name forgotten, Save does nothing.
    window.saveTable();
    // The count is still that of the one box from above: a remembered name would have led to
    // another attempt and another message.
    EXPECT_EQ(answerer.seen().size(), 1u);
  }
}

// A save that the disk cuts short is said, leaves no file of its own
// and keeps the table saved before whole: a new name is not put in the
// title, a name saved before keeps its old table.
TEST(TableMainWindow, ASaveTheDiskCutsShortLeavesTheTableSavedBefore) {
  TemporaryFolder folder;
  Recording recording;
  TableMainWindow &window = recording.window;
  recording.put(0, {"1", "10", "20", "133"});
  const QString kept = folder.filePath("kept.txt");
  const QString fresh = folder.filePath("fresh.txt");
  GuiServiceRecorder recorder;
  recorder.choose(kept).choose(fresh);
  // The first save succeeds and makes kept.txt the remembered file, which saveTable() writes to
  // below without asking.
  window.saveAsTable();
  const QByteArray saved = contentsOf(kept);
  ASSERT_FALSE(saved.isEmpty());
  // The added row makes the next save differ from the first, so the comparison with the old bytes
  // shows that the file was not replaced.
  recording.put(1, {"2", "11", "22", "134"});

  ModalAnswerer answerer;
  answerer.answer("OK").answer("OK");
  {
    // The limit holds only for this block. The header line alone goes beyond it, as
    // "Id","Sample","Line" already takes 20 characters, so both saves fail while writing.
    const FileSizeLimit small(16);
    window.saveTable();
    window.saveAsTable();
  }
  ASSERT_EQ(answerer.seen().size(), 2u);
  // The boxes come in the order of the calls: first the plain save to the remembered kept.txt,
  // then the save under the newly chosen fresh.txt.
  for (int i = 0; i < 2; i++) {
    const QString name = i == 0 ? kept : fresh;
    EXPECT_EQ(answerer.seen()[i].title, "Error");
    EXPECT_TRUE(answerer.seen()[i].text.startsWith("Cannot write the table to [" + name + "]: "))
        << answerer.seen()[i].text.toStdString();
  }
  EXPECT_EQ(contentsOf(kept), saved);
  // The first save's file is the only one listed: fresh.txt was not left behind half written.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"kept.txt"});
  // The title still names kept.txt, although fresh.txt was chosen last; a new name is taken over
  // only after a save that succeeds.
  EXPECT_EQ(window.windowTitle(), uniqueTitle() + " : " + kept);
}
