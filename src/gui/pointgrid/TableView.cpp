/*
 * Joins a header, a scrolling content area and a warning line over one table model, and carries
 * column widths, sort directions and the sorting order from run to run through a settings file.
 * The constructor adds an untitled column and restores the settings before it builds header and
 * content, which are handed the same model. From then on the class mostly relays: signals of the
 * content and the model leave under its own name, and header and content tell each other of
 * resized columns and scrolling. The destructor saves the settings before it deletes the model.
 */
#include "TableView.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QSettings>
#include <QVBoxLayout>

#include "EditorSettings.h"
#include "IException.h"
#include "SettingsFile.h"
#include "TableColumn.h"
#include "TableColumnList.h"
#include "TableViewContent.h"
#include "TableViewHeader.h"

namespace Tavi {
  namespace ZeruRir {
    TableView::TableView(AbstractTableModel *someModel, QString pathForSettings,
                         QString objName)
        : QWidget(nullptr), m_header(nullptr), m_content(nullptr), m_columns(nullptr),
          m_model(someModel), m_settingsPath(new QString(pathForSettings)),
          m_warningLabel(nullptr) {
      // The settings keys are built from objectName(), so the name has to be set before
      // readSettings() runs.
      setObjectName(objName);
      m_warningLabel = new QLabel;

      connect(m_model, &AbstractTableModel::filterCountsChanged, this,
              &TableView::filterCountsChanged);
      connect(m_model, &AbstractTableModel::userWarning, this, &TableView::displayWarning);

      m_columns = m_model->getColumns();
      // The untitled column becomes index 0. The content knows it by its empty title: it paints
      // row numbers there, and a click on it selects rows instead of cells.
      m_columns->prepend(new TableColumn("", true, false));
      readSettings();

      m_header = new TableViewHeader(m_model);
      m_content = new TableViewContent(m_model);
      // Slots run in the order they were connected, so the content has refreshed by the time
      // selectionChanged() goes out.
      connect(m_header, &TableViewHeader::requestedGlobalSelection, this,
              qOverload<>(&TableView::handleModelSelectionChanged));
      connect(m_header, &TableViewHeader::requestedGlobalSelection, this,
              &TableView::selectionChanged);
      connect(m_content, qOverload<>(&TableViewContent::tableSelectionChanged), this,
              &TableView::selectionChanged);
      connect(m_content, &TableViewContent::rebuildModels, this, &TableView::rebuildModels);
      connect(m_content, &TableViewContent::horizontalScrollBarValueChanged, m_header,
              &TableViewHeader::updateHeaderOffset);
      connect(m_content, &TableViewContent::modelDataChanged, this, &TableView::modelDataChanged);
      connect(m_content,
              qOverload<QList<AbstractTreeItem *>>(&TableViewContent::tableSelectionChanged), this,
              &TableView::tableSelectionChanged);
      connect(m_header, &TableViewHeader::columnResized, m_content,
              &TableViewContent::updateHorizontalScrollBar);

      QVBoxLayout *layout = new QVBoxLayout;
      layout->addWidget(m_header);
      layout->addWidget(m_content);
      layout->addWidget(m_warningLabel);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->setSpacing(0);
      // The layout makes this widget the parent of all three. The warning label is freed that way;
      // the destructor deletes the other two itself.
      setLayout(layout);
    }


    // The order matters: writeSettings() reads the columns, and content and header point to the
    // model, so the model goes after all of them.
    TableView::~TableView() {
      writeSettings();
      delete m_content;
      m_content = nullptr;
      delete m_header;
      m_header = nullptr;
      delete m_model;
      m_model = nullptr;
      delete m_settingsPath;
      m_settingsPath = nullptr;
    }


    QWidget *TableView::getHorizontalHeader() {
      return m_header;
    }


    AbstractTableModel *TableView::getModel() {
      return m_content->getModel();
    }


    // A title that fits no column changes nothing; an empty one would match the row-number column.
    void TableView::setColumnVisible(QString column, bool visible) {
      for (int i = 0; i < m_columns->size(); i++) {
        if ((*m_columns)[i]->getTitle() == column) {
          (*m_columns)[i]->setVisible(visible);
        }
      }
    }


    void TableView::displayWarning(AbstractTableModel::Warning warning) {
      switch (warning) {
        case AbstractTableModel::SortingDisabled:
          m_warningLabel->setText(tr("<font color='red'>Sorting disabled</font>"));
          m_warningLabel->setVisible(true);
          break;
        case AbstractTableModel::SortingTableSizeLimitReached:
          // The L in %L1 and %L2 asks for the default locale's digit grouping, so 12000 rows read
          // 12,000 in an English one.
          m_warningLabel->setText(tr("<font color='red'>Sorting disabled - table row count "
                                     "(%L1) > table size limit (%L2)</font>")
                                      .arg(m_content->getModel()->getVisibleRowCount())
                                      .arg(m_content->getModel()->sortLimit()));
          m_warningLabel->setVisible(true);
          break;
        case AbstractTableModel::None:
          m_warningLabel->setText("");
          m_warningLabel->setVisible(false);
          break;
      }
    }


    void TableView::handleModelSelectionChanged() {
      m_content->refresh();
    }


    // The refresh comes first, so that the scroll range and the rows are up to date when
    // scrollTo() looks for the last item of the list.
    void TableView::handleModelSelectionChanged(QList<AbstractTreeItem *> newlySelectedItems) {
      m_content->refresh();
      m_content->scrollTo(newlySelectedItems);
    }


    // Object name "points", title "Point ID" and "width" give "points Point ID width" as input to
    // EditorSettings::key(); an empty last part adds no trailing blank.
    QString TableView::settingsKey(const QString &title, const QString &what) const {
      return EditorSettings::key(objectName() + " " + title + (what.isEmpty() ? "" : " " + what));
    }


    // A stored order that names columns no more is taken as far as it goes;
    // values that are no number or no flag give the defaults.
    void TableView::readSettings() {
      QSettings settings(SettingsFile::checked(*m_settingsPath), QSettings::NativeFormat);
      const QFontMetrics metrics(font());
      for (int i = 0; i < m_columns->size(); i++) {
        TableColumn *column = (*m_columns)[i];
        const QString title = column->getTitle();
        const int defaultWidth = metrics.horizontalAdvance(title) + 40;
        // The untitled column has nothing stored, as writeSettings() skips it too. Its title is 0
        // pixels wide, so it is given 0 + 40 = 40.
        if (title.isEmpty()) {
          column->setWidth(defaultWidth);
          continue;
        }
        column->setWidth(
            EditorSettings::positiveInt(settings, settingsKey(title, "width"), defaultWidth));
        column->setSortAscending(
            EditorSettings::flag(settings, settingsKey(title, "ascending"), true));
      }
      try {
        m_columns->setSortingOrder(
            settings.value(settingsKey("sorting order", ""), QStringList()).toStringList());
      }
      catch (IException &) {
      }
    }


    void TableView::writeSettings() {
      if (m_settingsPath->isEmpty() || objectName().isEmpty()) {
        return;
      }
      QSettings settings(SettingsFile::checked(*m_settingsPath), QSettings::NativeFormat);
      for (int i = 0; i < m_columns->size(); i++) {
        TableColumn *column = (*m_columns)[i];
        const QString title = column->getTitle();
        if (title.isEmpty()) {
          continue;
        }
        settings.setValue(settingsKey(title, "width"), column->getWidth());
        settings.setValue(settingsKey(title, "ascending"), column->sortAscending());
      }
      settings.setValue(settingsKey("sorting order", ""), m_columns->getSortingOrderAsStrings());
    }
  }
}
