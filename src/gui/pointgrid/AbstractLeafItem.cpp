/*
 * Answers the structural questions of an item that never has children. Questions with a natural
 * empty answer, the child count and the first and last visible child, return 0 or null, while the
 * rest throw a programmer error.
 */
#include "AbstractLeafItem.h"

#include "IException.h"

namespace Tavi {
  namespace ZeruRir {
    // The tree item is a virtual base, so the most derived class initializes it. When this class
    // is a base of another, the parent passed here is not used and that class has to name the
    // parent itself.
    AbstractLeafItem::AbstractLeafItem(AbstractTreeItem *parent) : AbstractTreeItem(parent) {
    }


    AbstractLeafItem::~AbstractLeafItem() {
    }


    AbstractTreeItem *AbstractLeafItem::childAt(int) const {
      throw IException(IException::ProgrammerError, "childAt() called on an AbstractLeafItem!",
                       TAVI_FILEINFO);
    }


    QList<AbstractTreeItem *> AbstractLeafItem::getChildren() const {
      throw IException(IException::ProgrammerError,
                       "getChildren() called on an AbstractLeafItem!", TAVI_FILEINFO);
    }


    int AbstractLeafItem::indexOf(AbstractTreeItem *) const {
      throw IException(IException::ProgrammerError, "indexOf() called on an AbstractLeafItem!",
                       TAVI_FILEINFO);
    }


    // A loop from 0 to childCount() runs no turn here and so never reaches the throwing childAt().
    int AbstractLeafItem::childCount() const {
      return 0;
    }


    void AbstractLeafItem::addChild(AbstractTreeItem *) {
      throw IException(IException::ProgrammerError, "addChild() called on an AbstractLeafItem!",
                       TAVI_FILEINFO);
    }


    // Null ends a walk over visible children without an exception; the matching setter throws even
    // when it is given null.
    AbstractTreeItem *AbstractLeafItem::getFirstVisibleChild() const {
      return nullptr;
    }


    AbstractTreeItem *AbstractLeafItem::getLastVisibleChild() const {
      return nullptr;
    }


    void AbstractLeafItem::setFirstVisibleChild(AbstractTreeItem *) {
      throw IException(IException::ProgrammerError,
                       "setFirstVisibleChild() called on an AbstractLeafItem!", TAVI_FILEINFO);
    }


    void AbstractLeafItem::setLastVisibleChild(AbstractTreeItem *) {
      throw IException(IException::ProgrammerError,
                       "setLastVisibleChild() called on an AbstractLeafItem!", TAVI_FILEINFO);
    }
  }
}
