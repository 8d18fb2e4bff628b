#ifndef TreeModelRebuild_h
#define TreeModelRebuild_h

#include <QAtomicPointer>

namespace Tavi {
  namespace ZeruRir {
    class AbstractTreeItem;
    class AbstractTreeModel;
    class RootItem;

    /**
     * What the rebuilds of the three tree models share: the character width
     * that sizes their items, and the reduce step that puts each top-level
     * item under the rebuild's root.
     */
    class TreeModelRebuild {
      public:
        //! Of the model's view's content font, read on the GUI thread.
        static int averageCharWidth(const AbstractTreeModel *model);
        /**
         * On the first call the accumulator takes the item's parent, the
         * root the model made for this rebuild; every item is then appended
         * to it. Reduce steps run one at a time, in the order of the input.
         * The caller has taken the item over (the map step hands each item
         * over through its own address, as its own type gives it: the item
         * base, a virtual one, lies elsewhere and is found through the
         * item's virtual table, which the map step wrote).
         */
        static void addToRoot(QAtomicPointer<RootItem> &root, AbstractTreeItem *item);
    };
  }
}

#endif
