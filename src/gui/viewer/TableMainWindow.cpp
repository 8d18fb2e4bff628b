/*
 * Keeps a table whose columns are shown and hidden in groups through a checkable list in a dock,
 * and saves and loads it as comma-separated text. The n-th list entry, m_startColumns[n] and
 * m_endColumns[n] describe one group. A changed check mark reaches the table through itemChanged
 * and syncColumns, and the marks are kept in the settings file between sessions. Saving writes the
 * columns in view; loading checks the entries that the file's header names and fills cells by
 * matching headings.
 */
#include "TableMainWindow.h"

#include <algorithm>

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFile>
#include <QFontMetrics>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextStream>

#include "FrontWindow.h"
#include "GuiServices.h"
#include "SettingsFile.h"
#include "WholeFileSave.h"

namespace Tavi {
  namespace {
    //! The fields of a loaded header that also check a column entry of another text.
    bool pairedField(const QString &itemText, const QString &field) {
      // "Sample" and "Line" stand under both "Pixel Range" and "Sample:Line". For each field
      // loadTable stops at the first list entry that matches, so the order of the list decides
      // which of the two gets checked.
      static const QList<QPair<QString, QStringList>> pairs = {
          {"Ground Range", {"Start Latitude", "Start Longitude", "End Latitude", "End Longitude"}},
          {"Pixel Range",
           {"Start Sample", "Start Line", "End Sample", "End Line", "Sample", "Line"}},
          {"Sample:Line", {"Sample", "Line"}},
          {"Planetocentric Lat", {"Planetocentric Latitude"}},
          {"Planetographic Lat", {"Planetographic Latitude"}},
          {"Projected X:Projected Y", {"Projected X", "Projected Y"}},
          {"Radius", {"Local Radius"}},
          {"XYZ", {"Point X", "Point Y", "Point Z"}},
          {"Ra:Dec", {"Right Ascension", "Declination"}},
          {"Spacecraft Position", {"Spacecraft X", "Spacecraft Y", "Spacecraft Z"}},
          {"Ephemeris Time", {"Ephemeris Time"}},
          {"Local Solar Time", {"Local Solar Time"}},
          {"Segments Sum", {"Segments Sum km"}}};
      for (const auto &pair : pairs) {
        if (pair.first == itemText && pair.second.contains(field)) return true;
      }
      return false;
    }
  }


  // The table, dock and save action are null until createTable has made them, so it has to run
  // before anything that touches them.
  TableMainWindow::TableMainWindow(QString title, QWidget *parent)
      : MainWindow(title, parent), m_title(title), m_dock(nullptr), m_saveAction(nullptr),
        m_table(nullptr), m_currentIndex(0), m_currentRow(0), m_trackItems(false) {
    createTable();
    setObjectName(title);
    readSettings(QSize(500, 300));
  }


  TableMainWindow::~TableMainWindow() {
  }


  void TableMainWindow::createTable() {
    setWindowFlags(Qt::Dialog);
    statusBar()->setSizeGripEnabled(true);

    m_table = new QTableWidget(this);
    m_table->setAlternatingRowColors(true);
    setCentralWidget(m_table);

    m_dock = new QDockWidget("Columns", this);
    // QMainWindow tells docks apart by object name when it saves and restores its state, so under
    // another name a stored state would no longer match this dock.
    m_dock->setObjectName("dock");
    m_dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_dock->setMinimumWidth(190);
    m_columnList = new QListWidget(m_dock);
    m_dock->setWidget(m_columnList);
    addDockWidget(Qt::LeftDockWidgetArea, m_dock, Qt::Vertical);
    // itemChanged fires for other changes than a click too, such as the setFlags and setCheckState
    // calls in addToTable and loadTable, so syncColumns has to cope with being called halfway
    // through those.
    connect(m_columnList, &QListWidget::itemChanged, this, &TableMainWindow::syncColumns);

    QMenu *fileMenu = menuBar()->addMenu("&File");
    m_saveAction = fileMenu->addAction("Save...");
    m_saveAction->setShortcut(Qt::CTRL + Qt::Key_S);
    // Save needs a file name: saveAsTable and loadTable enable it once one is chosen, and
    // cannotOpen disables it again.
    m_saveAction->setEnabled(false);
    connect(m_saveAction, &QAction::triggered, this, &TableMainWindow::saveTable);
    connect(fileMenu->addAction("Save As..."), &QAction::triggered, this,
            &TableMainWindow::saveAsTable);
    connect(fileMenu->addAction("Load..."), &QAction::triggered, this,
            &TableMainWindow::loadTable);
    QAction *deleteAction = fileMenu->addAction("Delete Selected Row(s)");
    deleteAction->setShortcut(Qt::Key_Delete);
    connect(deleteAction, &QAction::triggered, this, &TableMainWindow::deleteRows);
    connect(fileMenu->addAction("Clear table"), &QAction::triggered, this,
            &TableMainWindow::clearTable);
    connect(fileMenu->addAction("Close"), &QAction::triggered, this, &QWidget::hide);

    QMenu *viewMenu = menuBar()->addMenu("&View");
    connect(viewMenu->addAction("Columns"), &QAction::triggered, m_dock, &QWidget::show);

    installEventFilter(this);
  }


  QTableWidget *TableMainWindow::table() const {
    return m_table;
  }


  QListWidget *TableMainWindow::listWidget() const {
    return m_columnList;
  }


  int TableMainWindow::currentRow() const {
    return m_currentRow;
  }


  int TableMainWindow::currentIndex() const {
    return m_currentIndex;
  }


  // The items still belong to the list widget; clear and deleteColumn delete them, so the pointers
  // must not be kept across those calls.
  QList<QListWidgetItem *> TableMainWindow::itemList() const {
    QList<QListWidgetItem *> items;
    if (!m_columnList) return items;
    for (int i = 0; i < m_columnList->count(); i++) items.append(m_columnList->item(i));
    return items;
  }


  const QList<int> &TableMainWindow::startColumns() const {
    return m_startColumns;
  }


  const QList<int> &TableMainWindow::endColumns() const {
    return m_endColumns;
  }


  // Adds one column for each part of the heading between colons. Appended to a table of 4 columns,
  // "Sample:Line" makes columns 4 and 5, and the group is recorded as 4 to 5. The first empty part
  // ends the heading.
  void TableMainWindow::addToTable(bool setOn, const QString &heading, const QString &menuText,
                                   int insertAt, Qt::Orientation orientation, QString toolTip) {
    const int start = m_table->columnCount();
    for (int i = 0;; i++) {
      const QString part = heading.section(':', i, i);
      if (part.isEmpty()) break;
      const int index = insertAt < 0 ? start + i : insertAt;
      m_table->insertColumn(index);
      QTableWidgetItem *header = new QTableWidgetItem(part);
      if (orientation == Qt::Horizontal) {
        m_table->setHorizontalHeaderItem(index, header);
      }
      else {
        m_table->setVerticalHeaderItem(index, header);
      }
      const QFont font = header->data(Qt::FontRole).isValid() ? header->font() : QFont();
      m_table->setColumnWidth(index, QFontMetrics(font).horizontalAdvance(part) + 20);
    }
    const int end = m_table->columnCount() - 1;

    // Columns without a menu text get neither a list entry nor a group, so syncGroups leaves them
    // alone and the list stays in step with the start and end columns.
    if (menuText.isEmpty()) return;
    QListWidgetItem *item = new QListWidgetItem(menuText);
    item->setToolTip(toolTip.isEmpty() ? heading : toolTip);
    m_columnList->insertItem(insertAt < 0 ? end : insertAt, item);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    // Setting the check state emits itemChanged while this group is not yet recorded, so that sync
    // passes it by; the state read here takes effect with the next sync after the two appends.
    readItemSettings(heading, item, setOn);
    m_startColumns.append(start);
    m_endColumns.append(end);
  }


  // The key is built from the entry's text, so entries of equal text share one stored state, and a
  // renamed entry starts from its default. Any stored value other than Qt::Checked, a partial
  // check or unreadable number included, counts as unchecked.
  void TableMainWindow::readItemSettings(QString, QListWidgetItem *item, bool defaultOn) {
    QSettings settings(SettingsFile::checked(settingsFileName()), QSettings::NativeFormat);
    const int state =
        settings.value("item-" + item->text(), defaultOn ? int(Qt::Checked) : int(Qt::Unchecked))
            .toInt();
    item->setCheckState(state == int(Qt::Checked) ? Qt::Checked : Qt::Unchecked);
  }


  void TableMainWindow::setStatusMessage(QString message) {
    statusBar()->showMessage(message);
  }


  // The check states live in the list entries, so they are written out before the list is emptied.
  // The start and end columns go as well, since they would otherwise point at columns that are
  // gone.
  void TableMainWindow::clear() {
    writeSettings();
    m_table->clear();
    m_table->setRowCount(0);
    m_table->setColumnCount(0);
    if (m_columnList) m_columnList->clear();
    m_startColumns.clear();
    m_endColumns.clear();
  }


  void TableMainWindow::showTable() {
    syncColumns();
    if (!m_table) createTable();
    FrontWindow::show(this);
    // The check states read while the window was hidden take effect now.
    syncColumns();
  }


  void TableMainWindow::syncColumns() {
    syncGroups([this](int column, bool hidden) { m_table->setColumnHidden(column, hidden); });
  }


  void TableMainWindow::syncRows() {
    syncGroups([this](int row, bool hidden) { m_table->setRowHidden(row, hidden); });
  }


  // Does nothing while the window is hidden, which is why showTable syncs again after showing it.
  // With groups 0 to 1 and 2 to 2, unchecking the first entry hides indexes 0 and 1. The loop is
  // bounded by both lists because an entry joins m_columnList before addToTable records its
  // columns.
  void TableMainWindow::syncGroups(const std::function<void(int index, bool hidden)> &hide) {
    if (isHidden()) return;
    const QList<QListWidgetItem *> items = itemList();
    for (int n = 0; n < items.size() && n < m_startColumns.size(); n++) {
      const bool on = items[n]->checkState() == Qt::Checked;
      for (int index = m_startColumns[n]; index <= m_endColumns[n]; index++) hide(index, !on);
    }
  }


  // Leaves an item with empty text in every cell of the row. That matters elsewhere: deleteRows
  // counts a cell without an item as filled, and saveTable ends a row at one.
  void TableMainWindow::fillRow(int row) {
    for (int column = 0; column < m_table->columnCount(); column++) {
      if (QTableWidgetItem *item = m_table->item(row, column)) {
        item->setText("");
      }
      else {
        m_table->setItem(row, column, new QTableWidgetItem(""));
      }
    }
  }


  // Blanks the rows but keeps them in the table. With m_currentRow back at 0, loadTable writes
  // over them before it inserts new ones.
  void TableMainWindow::clearTable() {
    if (m_table->rowCount() == 0) return;
    for (int row = 0; row < m_table->rowCount(); row++) fillRow(row);
    m_table->scrollToItem(m_table->item(0, 0), QAbstractItemView::PositionAtTop);
    m_currentRow = 0;
    m_currentIndex = 0;
  }


  void TableMainWindow::clearRow(int row) {
    if (!isVisible() || row < 0 || row >= m_table->rowCount()) return;
    fillRow(row);
  }


  void TableMainWindow::deleteRows() {
    // The selection lists one index per cell, so the set reduces it to one number per row.
    QSet<int> chosen;
    for (const QModelIndex &index : m_table->selectionModel()->selectedIndexes()) {
      chosen.insert(index.row());
    }
    QList<int> rows = chosen.values();
    std::sort(rows.begin(), rows.end());
    // Rows go from the bottom up so that the remaining numbers stay right: of rows 1 and 3,
    // removing 1 first would turn 3 into 2.
    for (int i = rows.size() - 1; i >= 0; i--) m_table->removeRow(rows[i]);

    // Counts the rows that hold some text or lack an item. The count is the next free row as long
    // as the filled rows stand above the blank ones.
    int filled = 0;
    for (int row = 0; row < m_table->rowCount(); row++) {
      for (int column = 0; column < m_table->columnCount(); column++) {
        QTableWidgetItem *item = m_table->item(row, column);
        if (!item || !item->text().isEmpty()) {
          filled++;
          break;
        }
      }
    }
    m_currentRow = filled;
  }


  // Groups right of the column move left by one, and the group holding it shrinks. With groups 0
  // to 1, 2 to 4 and 5 to 5, deleting column 3 leaves 0 to 1, 2 to 3 and 4 to 4. Deleting column 5
  // instead brings the last group's end to 4, below its start, so the group goes along with its
  // list entry.
  void TableMainWindow::deleteColumn(int column) {
    if (column < 0 || column >= m_table->columnCount()) return;
    m_table->removeColumn(column);
    // The n-th list entry stands for the n-th group, so both go together.
    for (int n = m_startColumns.size() - 1; n >= 0; n--) {
      if (m_startColumns[n] > column) {
        m_startColumns[n]--;
        m_endColumns[n]--;
      }
      else if (m_endColumns[n] >= column && --m_endColumns[n] < m_startColumns[n]) {
        // takeItem hands the entry over to the caller, so it has to be deleted here. Walking n
        // downwards keeps the removals from shifting groups still to be visited.
        if (m_columnList) delete m_columnList->takeItem(n);
        m_startColumns.removeAt(n);
        m_endColumns.removeAt(n);
      }
    }
  }


  void TableMainWindow::setCurrentRow(int row) {
    m_currentRow = row;
  }


  void TableMainWindow::setCurrentIndex(int currentIndex) {
    m_currentIndex = currentIndex;
  }


  void TableMainWindow::setTrackListItems(bool track) {
    m_trackItems = track;
  }


  bool TableMainWindow::trackListItems() {
    return m_trackItems;
  }


  // Forgets the file name as well as reporting the failure, so saveTable returns at once until
  // another name is chosen.
  void TableMainWindow::cannotOpen(const QString &reason) {
    QMessageBox::critical(parentWidget(), "Error",
                          "Cannot open file, please check permissions: " + reason, QMessageBox::Ok);
    m_file.setFileName(QString());
    m_saveAction->setEnabled(false);
  }


  void TableMainWindow::saveAsTable() {
    // The chooser adds the suffix itself, so that its question before
    // overwriting is asked about the name that is written.
    QString name = GuiServices::getSaveFileNameWithSuffix(
        parentWidget(), "Choose filename to save under", ".", "Text Files (*.txt)", "txt");
    if (name.isEmpty()) return;
    if (!name.endsWith(".txt")) name += ".txt";
    m_file.setFileName(name);
    m_saveAction->setEnabled(true);
    saveTable();
  }


  // Uses m_file only for its name; the text is built in memory and written by WholeFileSave.
  // Hidden columns are skipped in the header and in the rows alike, which keeps values under their
  // headings.
  void TableMainWindow::saveTable() {
    if (m_file.fileName().isEmpty()) return;
    QByteArray bytes;
    QTextStream stream(&bytes, QIODevice::WriteOnly);

    QStringList headers;
    for (int column = 0; column < m_table->columnCount(); column++) {
      if (m_table->isColumnHidden(column)) continue;
      QTableWidgetItem *header = m_table->horizontalHeaderItem(column);
      QString text = header ? header->text() : QString();
      // A line break would split the header, which loadTable reads as one line. A heading
      // "Local\nTime" is saved as "Local Time" and still matches on loading, where spaces and line
      // breaks are dropped from the table's headings.
      text.replace('\n', ' ');
      headers.append("\"" + text + "\"");
    }
    stream << headers.join(",") << "\n";

    for (int row = 0; row < m_table->rowCount(); row++) {
      QStringList values;
      for (int column = 0; column < m_table->columnCount(); column++) {
        if (m_table->isColumnHidden(column)) continue;
        QTableWidgetItem *item = m_table->item(row, column);
        // Leaving out just this value would move the later ones a field to the left, so the row
        // ends here.
        if (!item) break;
        values.append(item->text());
      }
      const QString line = values.join(",");
      // A row of blank cells, such as ",,", is not written, while "4,,7" is written with its gap.
      if (!line.split(",", Qt::SkipEmptyParts).isEmpty()) stream << line << "\n";
    }
    // The stream buffers its text, so without this the end of the table could be absent from
    // bytes.
    stream.flush();
    // The table goes into a new file beside the old one and takes its
    // place only once whole: a save that the disk cuts short leaves the
    // table saved before as it was, and the title names a file only when
    // the table is in it.
    const WholeFileSave save(m_file.fileName(), bytes);
    if (!save.opened()) {
      cannotOpen(save.reason());
      return;
    }
    // Unlike a failed open, a failed write keeps the file name, so Save can be tried again.
    if (!save.saved()) {
      QMessageBox::critical(parentWidget(), "Error",
                            "Cannot write the table to [" + m_file.fileName() + "]: " +
                                save.reason(),
                            QMessageBox::Ok);
      return;
    }
    setWindowTitle(m_title + " : " + m_file.fileName());
  }


  void TableMainWindow::loadTable() {
    const QString name = GuiServices::getOpenFileName(parentWidget(), "Select file to load", ".",
                                                      "Text Files (*.txt)");
    if (name.isEmpty()) return;
    m_file.setFileName(name);
    m_saveAction->setEnabled(true);
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Text)) {
      cannotOpen("Opening [" + name + "] failed: " + m_file.errorString());
      return;
    }

    // Clearing waits until the file is open, so a failed open leaves the table's contents alone.
    // All entries are then unchecked, and the header below checks those it names.
    clearTable();
    const QList<QListWidgetItem *> items = itemList();
    for (QListWidgetItem *item : items) item->setCheckState(Qt::Unchecked);

    QTextStream stream(&m_file);
    QString header = stream.readLine();
    header.remove("Positive ");
    header.remove('"');
    header.remove('\n');
    // Empty fields are kept, here and in the rows, so that a field's place in the line stays its
    // index in columnMap.
    const QStringList fields = header.split(",", Qt::KeepEmptyParts);

    // Holds the table column for each field of the file, or -1 for none. With table headings A, B,
    // C and a file header C, X, A it becomes 2, -1, 0, and the line "7,8,9" puts 7 in column 2 and
    // 9 in column 0 and drops 8.
    QList<int> columnMap;
    for (const QString &field : fields) {
      for (QListWidgetItem *item : items) {
        if (item->text() == field || pairedField(item->text(), field)) {
          item->setCheckState(Qt::Checked);
          break;
        }
      }

      QString wanted = field;
      wanted.remove(' ');
      int found = -1;
      // Looks through hidden columns too, and takes the first of several with the same heading.
      for (int column = 0; column < m_table->columnCount(); column++) {
        QTableWidgetItem *headerItem = m_table->horizontalHeaderItem(column);
        QString text = headerItem ? headerItem->text() : QString();
        text.remove("Positive");
        text.remove('\n');
        text.remove(' ');
        if (text == wanted) {
          found = column;
          break;
        }
      }
      columnMap.append(found);
    }

    while (!stream.atEnd()) {
      QString line = stream.readLine();
      // Rows left blank by clearTable are used up first. Starting at row 0 with 3 of them, a file
      // of 5 lines fills rows 0 to 2 and inserts rows 3 and 4, each with an empty item in every
      // column.
      if (m_table->rowCount() < m_currentRow + 1) {
        m_table->insertRow(m_currentRow);
        for (int column = 0; column < m_table->columnCount(); column++) {
          m_table->setItem(m_currentRow, column, new QTableWidgetItem(""));
        }
        m_table->scrollToItem(m_table->item(m_currentRow, 0));
      }
      line.remove('\n');
      const QStringList values = line.split(",", Qt::KeepEmptyParts);
      // Values beyond the header's fields have no column to go to.
      for (int j = 0; j < values.size() && j < columnMap.size(); j++) {
        if (columnMap[j] < 0) continue;
        m_table->setItem(m_currentRow, columnMap[j], new QTableWidgetItem(values[j]));
      }
      m_currentRow++;
      m_currentIndex++;
    }

    // Closing keeps the name in m_file, so Save then writes to the file just loaded. The signal
    // comes last, when the table is filled and the title set.
    m_file.close();
    setWindowTitle(m_title + " : " + m_file.fileName());
    emit fileLoaded();
  }


  // Writes the entries now in the list, under the keys readItemSettings reads; keys of other
  // entries stay in the file.
  void TableMainWindow::writeSettings() {
    if (!m_columnList) return;
    QSettings settings(SettingsFile::checked(settingsFileName()), QSettings::NativeFormat);
    for (QListWidgetItem *item : itemList()) {
      settings.setValue("item-" + item->text(), int(item->checkState()));
    }
  }


  // The window filters its own events, so this runs ahead of closeEvent and stores the check
  // states before MainWindow handles the close. closeEvent stores them once more afterwards.
  bool TableMainWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == this && event->type() == QEvent::Close) {
      writeSettings();
    }
    return MainWindow::eventFilter(watched, event);
  }


  void TableMainWindow::closeEvent(QCloseEvent *event) {
    MainWindow::closeEvent(event);
    writeSettings();
    // Accepting after the base class has run lets the window close whatever that handler decided.
    event->accept();
  }


  // Takes the place of the inherited handler without calling it, so hiding the window triggers no
  // work here.
  void TableMainWindow::hideEvent(QHideEvent *) {
  }
}
