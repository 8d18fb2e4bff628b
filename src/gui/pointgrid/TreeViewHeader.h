#ifndef TreeViewHeader_h
#define TreeViewHeader_h

#include <QString>
#include <QWidget>

namespace Tavi {
  namespace ZeruRir {
    class TreeViewContent;

    /**
     * The title strip of a tree view: the title with the filtered counts
     * ("(visible / total)", grouped by the locale), translucent bands for a
     * running rebuild and filter pass, and a lighter look while its view is
     * the active one. A click activates the view.
     */
    class TreeViewHeader : public QWidget {
        Q_OBJECT

      public:
        TreeViewHeader(TreeViewContent *someContent, QWidget *parent);
        ~TreeViewHeader() override;

        void setText(QString text);
        QString getText() const;
        QSize minimumSizeHint() const override;

      public slots:
        void setActive(bool newActiveState);
        void handleFilterCountsChanged(int visibleTopLevelItemCount, int topLevelItemCount);
        void updateFilterProgress(int newProgress);
        void updateFilterProgressRange(int min, int max);
        void updateRebuildProgress(int newProgress);
        void updateRebuildProgressRange(int min, int max);

      signals:
        void activated();

      protected:
        void mouseReleaseEvent(QMouseEvent *event) override;
        void paintEvent(QPaintEvent *event) override;

      private:
        TreeViewHeader(const TreeViewHeader &) = delete;
        TreeViewHeader &operator=(const TreeViewHeader &) = delete;

        void paintProgress(QPainter *painter, const QColor &color, int min, int max, int value);

        QString *m_headerText;
        int m_filterProgress;
        int m_filterProgressMin;
        int m_filterProgressMax;
        int m_rebuildProgress;
        int m_rebuildProgressMin;
        int m_rebuildProgressMax;
        bool m_active;
        int m_visibleTopLevelItemCount;
        int m_topLevelItemCount;
    };
  }
}

#endif
