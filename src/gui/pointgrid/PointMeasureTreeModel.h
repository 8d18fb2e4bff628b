#ifndef PointMeasureTreeModel_h
#define PointMeasureTreeModel_h

#include <QAtomicPointer>

#include "AbstractTreeModel.h"
#include "HandedOverCopy.h"

class QThread;

namespace Tavi {
  class ControlPoint;

  namespace ZeruRir {
    class PointParentItem;

    /**
     * The point tree: one top-level item per control point of the network,
     * in the network's order, with one child per measure of the point.
     * Its rebuild runs on the global pool (see AbstractTreeModel for who
     * owns what on which thread).
     */
    class PointMeasureTreeModel : public AbstractTreeModel {
        Q_OBJECT

      public:
        PointMeasureTreeModel(ControlNet *cNet, TreeView *v, QObject *parent = nullptr);
        ~PointMeasureTreeModel() override;

      public slots:
        void rebuildItems() override;

      private:
        /**
         * The map step builds one point's items on a pool thread and moves
         * each to the GUI thread at once; the reduce step adds them to the
         * rebuild's root, one at a time and in the network's order.
         */
        class CreateRootItemFunctor {
          public:
            using result_type = PointParentItem *;

            CreateRootItemFunctor(AbstractTreeModel *tm, RootItem *root, QThread *tt);
            PointParentItem *operator()(ControlPoint *const &point) const;
            static void addToRootItem(QAtomicPointer<RootItem> &root, PointParentItem *item);

          private:
            int m_avgCharWidth;
            AbstractTreeModel *m_treeModel;
            QThread *m_targetThread;
            RootItem *m_root;
            //! Last: each copy Qt makes hands itself over to the pool thread that calls it.
            HandedOverCopy m_handOver;
        };
    };
  }
}

#endif
