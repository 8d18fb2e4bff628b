#ifndef ImagePointTreeModel_h
#define ImagePointTreeModel_h

#include <QAtomicPointer>

#include "AbstractTreeModel.h"
#include "HandedOverCopy.h"

class QThread;

namespace Tavi {
  class ControlCubeGraphNode;

  namespace ZeruRir {
    class ImageParentItem;

    /**
     * The image tree: one top-level item per image (cube graph node) of the
     * network, with one child per point measured on it. No item of it is
     * selectable.
     * Its rebuild runs on the global pool (see AbstractTreeModel for who
     * owns what on which thread).
     */
    class ImagePointTreeModel : public AbstractTreeModel {
        Q_OBJECT

      public:
        ImagePointTreeModel(ControlNet *cNet, TreeView *v, QObject *parent = nullptr);
        ~ImagePointTreeModel() override;

      public slots:
        void rebuildItems() override;

      private:
        /**
         * The map step builds one image's items on a pool thread and moves
         * each to the GUI thread at once; the reduce step adds them to the
         * rebuild's root, one at a time and in the order the network gives
         * its images.
         */
        class CreateRootItemFunctor {
          public:
            using result_type = ImageParentItem *;

            CreateRootItemFunctor(AbstractTreeModel *tm, RootItem *root, QThread *tt);
            ImageParentItem *operator()(ControlCubeGraphNode *const &node) const;
            static void addToRootItem(QAtomicPointer<RootItem> &root, ImageParentItem *item);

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
