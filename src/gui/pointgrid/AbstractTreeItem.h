#ifndef AbstractTreeItem_h
#define AbstractTreeItem_h

#include <atomic>

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

namespace Tavi {
  class ControlCubeGraphNode;
  class ControlMeasure;
  class ControlPoint;

  namespace ZeruRir {
    /**
     * The virtual base of every row of the network editor's trees and tables.
     * An item wraps one source object of a control network (a point, a
     * measure or an image node) or none, and answers for it in text: its main
     * value, the value of a named column, whether a column may be edited, how
     * a new value is written back, and how the source is deleted. It holds no
     * copy of the source's data, only the tree's links and flags.
     *
     * Concrete items join a data half (which source) and a structure half
     * (parent or leaf) by multiple inheritance over this one virtual base,
     * which is why no item class declares signals or slots but this one, and
     * why items are never cast with qobject_cast: dynamic_cast or
     * getPointerType() tell them apart.
     *
     * Threads: an item is built by one pool thread and moved to the GUI
     * thread at once; from then on only the GUI thread changes its flags and
     * children. The visible links (next visible peer here, the first and
     * last visible child of a parent, the root's last visible filtered item)
     * are written by the filter pass's workers while the GUI thread walks
     * the part already linked, so they are atomics: written with release
     * stores and read with acquire loads, so that whatever a worker did to
     * an item before linking it is complete for a reader that finds it. The
     * visible flag is atomic for the same reason. Items hold no lock.
     */
    class AbstractTreeItem : public QObject {
        Q_OBJECT

      public:
        enum InternalPointerType {
          None = 0,
          Point = 1,
          Measure = 2,
          ImageNode = 3
        };

        explicit AbstractTreeItem(AbstractTreeItem *parent);
        ~AbstractTreeItem() override;

        AbstractTreeItem *parent() const;
        void setParent(AbstractTreeItem *newParent);
        //! The position among the parent's children; -1 without parent.
        int row() const;

        virtual void addChild(AbstractTreeItem *child) = 0;
        virtual QList<AbstractTreeItem *> getChildren() const = 0;
        virtual AbstractTreeItem *childAt(int row) const = 0;
        virtual int childCount() const = 0;
        virtual AbstractTreeItem *getFirstVisibleChild() const = 0;
        virtual AbstractTreeItem *getLastVisibleChild() const = 0;
        virtual int indexOf(AbstractTreeItem *child) const = 0;
        virtual void setFirstVisibleChild(AbstractTreeItem *child) = 0;
        virtual void setLastVisibleChild(AbstractTreeItem *child) = 0;

        //! The item's main value.
        virtual QVariant getData() const = 0;
        virtual QVariant getData(QString columnTitle) const = 0;
        virtual void setData(QString const &columnTitle, QString const &newData) = 0;
        virtual bool isDataEditable(QString columnTitle) const = 0;
        virtual void deleteSource() = 0;
        virtual InternalPointerType getPointerType() const = 0;
        //! The source, to be cast to the kind getPointerType() names; null for none.
        virtual void *getPointer() const = 0;

        virtual QString getFormattedData() const;
        virtual QString getFormattedData(QString columnTitle) const;

        virtual bool hasMeasure(ControlMeasure *measure) const;
        virtual bool hasNode(ControlCubeGraphNode *node) const;
        virtual bool hasPoint(ControlPoint *point) const;

        virtual AbstractTreeItem *getNextVisiblePeer() const;
        virtual void setNextVisiblePeer(AbstractTreeItem *next);

        //! A change is told to the parent (childExpansionChanged), which may count on it.
        virtual void setExpanded(bool newState);
        virtual bool isExpanded() const;
        //! A child's expansion changed; only the root keeps count of it.
        virtual void childExpansionChanged(AbstractTreeItem *child);
        //! A source in this subtree went: the counts kept above it no longer hold.
        virtual void forgetCounts();

        virtual void setSelected(bool newState);
        virtual void setSelectable(bool newSelectable);
        virtual bool isSelected() const;
        virtual bool isSelectable() const;

        virtual void setVisible(bool newState);
        virtual bool isVisible() const;

        virtual int getDataWidth() const;
        //! Steps up to an item without parent: 0 for a root.
        virtual int getDepth() const;

        //! Only the root keeps this link.
        virtual void setLastVisibleFilteredItem(AbstractTreeItem *item);
        virtual AbstractTreeItem *getLastVisibleFilteredItem() const;

        static QString catchNull(QVariant data);
        static double catchNull(QString data);

        //! Sizes the main text from the average character width of the view's font.
        virtual void calcDataWidth(int avgCharWidth);

      public slots:
        virtual void sourceDeleted() = 0;

      protected:
        /**
         * Connects the source's destroyed() to sourceDeleted(). A tree holds
         * millions of such connections; made by method, each costs no slot
         * object of its own beside the connection.
         */
        void watchSource(QObject *source);

      private:
        AbstractTreeItem(const AbstractTreeItem &) = delete;
        AbstractTreeItem &operator=(const AbstractTreeItem &) = delete;

        std::atomic<AbstractTreeItem *> m_nextVisiblePeer;
        AbstractTreeItem *m_parentItem;
        bool m_expanded;
        bool m_selectable;
        bool m_selected;
        std::atomic<bool> m_visible;
        int m_dataWidth;
    };
  }
}

#endif
