/*
 * Builds the point tree in the background with a map and a reduce step. The map step turns one
 * control point into an item with its measures below it, and the reduce step hangs that item under
 * the root. Items pass between threads on the way, so each step first takes over what it uses and
 * hands it off once done.
 */
#include "PointMeasureTreeModel.h"

#include <QThread>
#include <QtConcurrent>

#include "ControlNet.h"
#include "ControlPoint.h"
#include "MeasureLeafItem.h"
#include "PointParentItem.h"
#include "RootItem.h"
#include "ThreadHandOff.h"
#include "TreeModelRebuild.h"

namespace Tavi {
  namespace ZeruRir {
    PointMeasureTreeModel::PointMeasureTreeModel(ControlNet *cNet, TreeView *v, QObject *parent)
        : AbstractTreeModel(cNet, v, parent) {
      rebuildItems();
    }


    PointMeasureTreeModel::~PointMeasureTreeModel() {
    }


    void PointMeasureTreeModel::rebuildItems() {
      // When the base refuses the rebuild, nothing has been allocated yet, so returning leaves
      // nothing behind.
      if (!beginRebuild()) {
        return;
      }
      RootItem *root = newRebuildRoot();
      // The functor and startRebuild() must get the same root. The current thread is read here,
      // because inside the functor it would be a pool thread.
      startRebuild(root, QtConcurrent::mappedReduced(
                             getControlNetwork()->GetPoints(),
                             CreateRootItemFunctor(this, root, QThread::currentThread()),
                             &CreateRootItemFunctor::addToRootItem,
                             QtConcurrent::OrderedReduce | QtConcurrent::SequentialReduce));
    }


    // The width is measured once, on the thread that starts the rebuild; the copies used on the
    // pool just carry the number.
    PointMeasureTreeModel::CreateRootItemFunctor::CreateRootItemFunctor(AbstractTreeModel *tm,
                                                                         RootItem *root,
                                                                         QThread *tt)
        : m_avgCharWidth(TreeModelRebuild::averageCharWidth(tm)), m_treeModel(tm),
          m_targetThread(tt), m_root(root) {
    }


    // Made under the rebuild's root, which the reduce step adopts, so that a
    // cancelled rebuild's items are never lost.
    PointParentItem *PointMeasureTreeModel::CreateRootItemFunctor::operator()(
        ControlPoint *const &point) const {
      // Comes before any other member is read, since this copy was filled on another thread.
      m_handOver.takeOver();
      handOffTo(m_root);
      PointParentItem *pointItem = new PointParentItem(point, m_avgCharWidth, m_root);
      pointItem->moveToThread(m_targetThread);
      // A point without measures skips the loop and becomes an item without children.
      for (int i = 0; i < point->GetNumMeasures(); i++) {
        MeasureLeafItem *measureItem =
            new MeasureLeafItem(point->GetMeasure(i), m_avgCharWidth, pointItem);
        measureItem->moveToThread(m_targetThread);
        pointItem->addChild(measureItem);
      }
      // Both hand-offs stay after the last change to the items, so that they cover the children as
      // well.
      handOffFrom(m_root);
      handOffFrom(pointItem);
      return pointItem;
    }


    void PointMeasureTreeModel::CreateRootItemFunctor::addToRootItem(
        QAtomicPointer<RootItem> &root, PointParentItem *item) {
      // Pairs with handOffFrom(pointItem) in the map step, which may have run on another thread.
      handOffTo(item);
      TreeModelRebuild::addToRoot(root, item);
    }
  }
}
