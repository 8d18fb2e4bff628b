/*
 * Gives tree rebuilds their shared character width and their reduce step, in which each item's
 * root is taken over before it is touched and handed on afterwards.
 */
#include "TreeModelRebuild.h"

#include <QApplication>
#include <QFontMetrics>

#include "AbstractTreeModel.h"
#include "RootItem.h"
#include "ThreadHandOff.h"
#include "TreeView.h"

namespace Tavi {
  namespace ZeruRir {
    int TreeModelRebuild::averageCharWidth(const AbstractTreeModel *model) {
      // A model without a view is measured with the application font instead.
      const QFont font = model->getView() ? model->getView()->getContentFont()
                                          : QApplication::font();
      return QFontMetrics(font).averageCharWidth();
    }


    void TreeModelRebuild::addToRoot(QAtomicPointer<RootItem> &root, AbstractTreeItem *item) {
      RootItem *rebuildRoot = dynamic_cast<RootItem *>(item->parent());
      handOffTo(rebuildRoot);
      if (!root.loadRelaxed()) {
        root.storeRelaxed(rebuildRoot);
      }
      root.loadRelaxed()->addCountedChild(item);
      handOffFrom(rebuildRoot);
    }
  }
}
