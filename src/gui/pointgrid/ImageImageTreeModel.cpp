/*
 * Builds the rows of the connection tree in worker threads: a parent item per image, with a leaf
 * for each adjacent image. rebuildItems starts a map step that makes one image's items and a
 * reduce step that hangs them under the new root.
 */
#include "ImageImageTreeModel.h"

#include <QThread>
#include <QtConcurrent>

#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ImageParentItem.h"
#include "ImageLeafItem.h"
#include "RootItem.h"
#include "ThreadHandOff.h"
#include "TreeModelRebuild.h"

namespace Tavi {
  namespace ZeruRir {
    ImageImageTreeModel::ImageImageTreeModel(ControlNet *cNet, TreeView *v, QObject *parent)
        : AbstractTreeModel(cNet, v, parent) {
      rebuildItems();
    }


    ImageImageTreeModel::~ImageImageTreeModel() {
    }


    void ImageImageTreeModel::rebuildItems() {
      // If the base class declines to begin, no root is made and no work is started.
      if (!beginRebuild()) {
        return;
      }
      RootItem *root = newRebuildRoot();
      // OrderedReduce keeps the top-level rows in the order of the node list, whichever worker
      // finishes first, and SequentialReduce lets one thread at a time add to the root.
      startRebuild(root, QtConcurrent::mappedReduced(
                             getControlNetwork()->GetCubeGraphNodes(),
                             CreateRootItemFunctor(this, root, QThread::currentThread()),
                             &CreateRootItemFunctor::addToRootItem,
                             QtConcurrent::OrderedReduce | QtConcurrent::SequentialReduce));
    }


    // The character width is worked out once here, on the thread that calls rebuildItems, so the
    // workers use a plain number. The same thread is the target the finished items are moved to.
    ImageImageTreeModel::CreateRootItemFunctor::CreateRootItemFunctor(AbstractTreeModel *tm,
                                                                      RootItem *root, QThread *tt)
        : m_avgCharWidth(TreeModelRebuild::averageCharWidth(tm)), m_treeModel(tm),
          m_targetThread(tt), m_root(root) {
    }


    // Made under the rebuild's root, which the reduce step adopts, so that a
    // cancelled rebuild's items are never lost.
    ImageParentItem *ImageImageTreeModel::CreateRootItemFunctor::operator()(
        ControlCubeGraphNode *const &node) const {
      m_handOver.takeOver();
      handOffTo(m_root);
      ImageParentItem *imageItem = new ImageParentItem(node, m_avgCharWidth, m_root);
      imageItem->setSelectable(false);
      imageItem->moveToThread(m_targetThread);
      // An image gets a separate leaf under each image that lists it as adjacent; leaves are not
      // shared between parents.
      for (ControlCubeGraphNode *adjacent : node->getAdjacentNodes()) {
        ImageLeafItem *adjacentItem = new ImageLeafItem(adjacent, m_avgCharWidth, imageItem);
        adjacentItem->setSelectable(false);
        adjacentItem->moveToThread(m_targetThread);
        imageItem->addChild(adjacentItem);
      }
      handOffFrom(m_root);
      // Comes after the last child is added, and addToRootItem makes the matching call before it
      // uses the item, so later changes to the item do not belong here.
      handOffFrom(imageItem);
      return imageItem;
    }


    void ImageImageTreeModel::CreateRootItemFunctor::addToRootItem(QAtomicPointer<RootItem> &root,
                                                              ImageParentItem *item) {
      handOffTo(item);
      TreeModelRebuild::addToRoot(root, item);
    }
  }
}
