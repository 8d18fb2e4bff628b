#ifndef TableView_h
#define TableView_h

#include <QList>
#include <QString>
#include <QWidget>

#include "AbstractTableModel.h"

class QLabel;

namespace Tavi {
  namespace ZeruRir {
    class AbstractTreeItem;
    class TableColumnList;
    class TableViewContent;
    class TableViewHeader;

    /**
     * A whole network editor table: the header, the scrolling content and a
     * warning line. It owns its table model, puts the row-number column in
     * front of the model's columns, restores each column's width and
     * direction and the sorting order from the settings file and saves them
     * when it goes, under keys made of its object name and the column
     * titles with every blank an underscore. GUI thread only.
     */
    class TableView : public QWidget {
        Q_OBJECT

      public:
        TableView(AbstractTableModel *someModel, QString pathForSettings, QString objName);
        ~TableView() override;

        QWidget *getHorizontalHeader();
        AbstractTableModel *getModel();
        //! Every column of that title, hidden ones included.
        void setColumnVisible(QString column, bool visible);

      public slots:
        void displayWarning(AbstractTableModel::Warning warning);
        void handleModelSelectionChanged();
        void handleModelSelectionChanged(QList<AbstractTreeItem *> newlySelectedItems);

      signals:
        void modelDataChanged();
        void rebuildModels(QList<ZeruRir::AbstractTreeItem *>);
        void selectionChanged();
        void tableSelectionChanged(QList<AbstractTreeItem *>);
        void filterCountsChanged(int visibleRows, int totalRows);

      private:
        TableView(const TableView &) = delete;
        TableView &operator=(const TableView &) = delete;

        QString settingsKey(const QString &title, const QString &what) const;
        void readSettings();
        void writeSettings();

        TableViewHeader *m_header;
        TableViewContent *m_content;
        TableColumnList *m_columns;
        AbstractTableModel *m_model;
        QString *m_settingsPath;
        QLabel *m_warningLabel;
    };
  }
}

#endif
