#ifndef TableColumn_h
#define TableColumn_h

#include <QObject>
#include <QString>

namespace Tavi {
  namespace ZeruRir {
    /**
     * One column of the network editor's point or measure table. Its title is
     * both the heading the user sees and the key under which a row's item
     * gives and takes its value, so titles compare exactly. It also keeps the
     * column's visibility, width, read-only flag, whether editing it changes
     * the network's structure, and its sort direction. The setters of the
     * three shown states always signal, also when the value stays, so that
     * views and the sorting model can rely on one notification per call.
     */
    class TableColumn : public QObject {
        Q_OBJECT

      public:
        TableColumn(QString title, bool readOnly, bool affectsNetworkStructure);
        ~TableColumn() override;

        QString getTitle() const;
        void setTitle(QString title);

        bool isVisible() const;
        void setVisible(bool visible);

        int getWidth() const;
        void setWidth(int width);

        bool isReadOnly() const;
        bool hasNetworkStructureEffect() const;

        bool sortAscending() const;
        void setSortAscending(bool ascending);

      signals:
        void sortOutDated();
        void widthChanged();
        void visibilityChanged();

      private:
        TableColumn(const TableColumn &) = delete;
        TableColumn &operator=(const TableColumn &) = delete;

        QString *m_title;
        bool m_visible;
        bool m_readOnly;
        int m_width;
        bool m_affectsNetworkStructure;
        bool m_sortAscending;
    };
  }
}

#endif
