#ifndef TableMainWindow_h
#define TableMainWindow_h

#include <functional>

#include <QFile>
#include <QList>
#include <QPointer>
#include <QString>

#include "MainWindow.h"

class QAction;
class QDockWidget;
class QListWidget;
class QListWidgetItem;
class QTableWidget;

namespace Tavi {
  /**
   * The window in which viewer tools collect records: one row per record,
   * one column per recorded quantity. The owning tool defines its columns in
   * groups; each group has one checkable entry in the "Columns" list beside
   * the table, and the entries' check states choose the visible columns and
   * are kept in the window's settings file as "item-<text>". Rows can be
   * deleted, the table cleared, saved as comma-separated text and loaded back.
   * Tools write their records straight into `table()` at `currentRow()`.
   *
   * The window owns its widgets through Qt parenthood; the column list is
   * held guarded. GUI thread only.
   */
  class TableMainWindow : public MainWindow {
      Q_OBJECT

    public:
      TableMainWindow(QString title, QWidget *parent = nullptr);
      ~TableMainWindow() override;

      QTableWidget *table() const;
      QListWidget *listWidget() const;
      int currentRow() const;
      int currentIndex() const;
      //! Every entry of the column list, in list order.
      QList<QListWidgetItem *> itemList() const;

      void addToTable(bool setOn, const QString &heading, const QString &menuText = "",
                      int insertAt = -1, Qt::Orientation orientation = Qt::Horizontal,
                      QString toolTip = "");
      void readItemSettings(QString heading, QListWidgetItem *item, bool defaultOn);
      void setStatusMessage(QString message);
      void clear();

      //! The first and the last table column of each column-list entry, in list order.
      const QList<int> &startColumns() const;
      const QList<int> &endColumns() const;

      using MainWindow::writeSettings;

    public slots:
      void showTable();
      void syncColumns();
      void syncRows();
      void saveAsTable();
      void saveTable();
      void clearTable();
      void deleteRows();
      /**
       * Removes the column, its header and its cells, and keeps every other
       * cell under its header. The column's group loses it, and a group left
       * without columns loses its list entry; the groups after it move one
       * column left. A column the table does not have is ignored.
       */
      void deleteColumn(int column);
      void clearRow(int row);
      void setCurrentRow(int row);
      void setCurrentIndex(int currentIndex);
      void setTrackListItems(bool track = false);
      bool trackListItems();
      void loadTable();
      //! Stores every column entry's check state; the geometry stays MainWindow's.
      void writeSettings();

    signals:
      void fileLoaded();

    protected:
      bool eventFilter(QObject *watched, QEvent *event) override;
      void closeEvent(QCloseEvent *event) override;
      void hideEvent(QHideEvent *event) override;

    private:
      void createTable();
      //! Shows or hides the columns (or rows) of each group as its list entry is checked.
      void syncGroups(const std::function<void(int index, bool hidden)> &hide);
      //! Gives every cell of the row an item, so that tools that filled only some can clear it.
      void fillRow(int row);
      //! Says why the file could not be opened, and forgets it.
      void cannotOpen(const QString &reason);

      QString m_title;
      QDockWidget *m_dock;
      QAction *m_saveAction;
      QFile m_file;
      QTableWidget *m_table;
      QPointer<QListWidget> m_columnList;
      int m_currentIndex;
      int m_currentRow;
      QList<int> m_startColumns;
      QList<int> m_endColumns;
      bool m_trackItems;
  };
}

#endif
