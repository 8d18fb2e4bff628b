/*
 * Builds the rows of the images-and-points tree in worker threads: a parent item per image, with a
 * leaf for each measure on it, showing the point the measure belongs to. rebuildItems starts a map
 * step that makes one image's items and a reduce step that hangs them under the new root.
 */
#include "ImagePointTreeModel.h"

#include <QThread>
#include <QtConcurrent>

#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ImageParentItem.h"
#include "PointLeafItem.h"
#include "RootItem.h"
#include "ThreadHandOff.h"
#include "TreeModelRebuild.h"

namespace Tavi {
  namespace ZeruRir {
    ImagePointTreeModel::ImagePointTreeModel(ControlNet *cNet, TreeView *v, QObject *parent)
        : AbstractTreeModel(cNet, v, parent) {
      rebuildItems();
    }


    ImagePointTreeModel::~ImagePointTreeModel() {
    }


    void ImagePointTreeModel::rebuildItems() {
      // When the base class declines to begin, this returns before a root exists, so nothing is
      // left to clean up.
      if (!beginRebuild()) {
        return;
      }
      RootItem *root = newRebuildRoot();
      // The ordered option gives the same row order on each rebuild of an unchanged node list, and
      // the sequential one means that addToRootItem is not run by two threads at once.
      startRebuild(root, QtConcurrent::mappedReduced(
                             getControlNetwork()->GetCubeGraphNodes(),
                             CreateRootItemFunctor(this, root, QThread::currentThread()),
                             &CreateRootItemFunctor::addToRootItem,
                             QtConcurrent::OrderedReduce | QtConcurrent::SequentialReduce));
    }


    // Runs on the thread that calls rebuildItems, so the width is measured there and not by the
    // workers, which get it as a number.
    ImagePointTreeModel::CreateRootItemFunctor::CreateRootItemFunctor(AbstractTreeModel *tm,
                                                                      RootItem *root, QThread *tt)
        : m_avgCharWidth(TreeModelRebuild::averageCharWidth(tm)), m_treeModel(tm),
          m_targetThread(tt), m_root(root) {
    }


    // Made under the rebuild's root, which the reduce step adopts, so that a
    // cancelled rebuild's items are never lost.
    ImageParentItem *ImagePointTreeModel::CreateRootItemFunctor::operator()(
        ControlCubeGraphNode *const &node) const {
      m_handOver.takeOver();
      handOffTo(m_root);
      ImageParentItem *imageItem = new ImageParentItem(node, m_avgCharWidth, m_root);
      imageItem->setSelectable(false);
      imageItem->moveToThread(m_targetThread);
      // The points are reached through the measures: a point measured on three images gets three
      // separate leaves, one under each. An image without measures still gets its row, with no
      // children.
      for (ControlMeasure *measure : node->getMeasures()) {
        PointLeafItem *pointItem =
            new PointLeafItem(measure->Parent(), m_avgCharWidth, imageItem);
        pointItem->setSelectable(false);
        pointItem->moveToThread(m_targetThread);
        imageItem->addChild(pointItem);
      }
      handOffFrom(m_root);
      // The item is complete from here on. The reduce step may run on another thread and calls
      // handOffTo on the same item before adding it to the root.
      handOffFrom(imageItem);
      return imageItem;
    }


    void ImagePointTreeModel::CreateRootItemFunctor::addToRootItem(QAtomicPointer<RootItem> &root,
                                                              ImageParentItem *item) {
      handOffTo(item);
      TreeModelRebuild::addToRoot(root, item);
    }
  }
}
