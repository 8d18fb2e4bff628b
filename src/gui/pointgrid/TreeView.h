#ifndef TreeView_h
#define TreeView_h

#include <QFont>
#include <QString>
#include <QWidget>

namespace Tavi {
  namespace ZeruRir {
    class AbstractTreeModel;
    class TreeViewContent;
    class TreeViewHeader;

    /**
     * A network editor tree on screen: a header strip with the title, the
     * counts and the model's progress over the rows of the model, which the
     * content fetches a screenful at a time and paints itself. GUI thread
     * only.
     */
    class TreeView : public QWidget {
        Q_OBJECT

      public:
        explicit TreeView(QWidget *parent = nullptr);
        ~TreeView() override;

        QFont getContentFont() const;
        //! The content's first: a null model is refused before anything is connected.
        void setModel(AbstractTreeModel *someModel);
        AbstractTreeModel *getModel() const;
        bool isActive() const;
        QString getTitle() const;
        void setTitle(QString newTitle);

      public slots:
        void activate();
        void deactivate();
        void handleModelSelectionChanged();

      signals:
        void activated();
        void selectionChanged();

      private:
        TreeViewHeader *m_header;
        TreeViewContent *m_content;
        bool m_active;
    };
  }
}

#endif
