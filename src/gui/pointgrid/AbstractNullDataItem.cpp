/*
 * Reads succeed with neutral values while setData, deleteSource and operator< throw a
 * ProgrammerError, so a caller may ask such an item for its data freely but has to know what it
 * holds before changing, deleting or ordering it. No state is kept here; getPointerType and
 * getPointer agree that there is no source to cast to.
 */
#include "AbstractNullDataItem.h"

#include "IException.h"

namespace Tavi {
  namespace ZeruRir {
    AbstractNullDataItem::AbstractNullDataItem(AbstractTreeItem *parent)
        : AbstractTreeItem(parent) {
    }


    AbstractNullDataItem::~AbstractNullDataItem() {
    }


    QVariant AbstractNullDataItem::getData() const {
      return QVariant();
    }


    QVariant AbstractNullDataItem::getData(QString) const {
      return QVariant();
    }


    void AbstractNullDataItem::setData(QString const &, QString const &) {
      throw IException(IException::ProgrammerError,
                       "Cannot set data on an AbstractNullDataItem", TAVI_FILEINFO);
    }


    bool AbstractNullDataItem::isDataEditable(QString) const {
      return false;
    }


    void AbstractNullDataItem::deleteSource() {
      throw IException(IException::ProgrammerError,
                       "deleteSource called on an AbstractNullDataItem", TAVI_FILEINFO);
    }


    AbstractTreeItem::InternalPointerType AbstractNullDataItem::getPointerType() const {
      return AbstractTreeItem::None;
    }


    void *AbstractNullDataItem::getPointer() const {
      return nullptr;
    }


    bool AbstractNullDataItem::operator<(AbstractTreeItem const &) const {
      throw IException(IException::ProgrammerError,
                       "operator<() called on an AbstractNullDataItem", TAVI_FILEINFO);
    }


    // No pointer is held, so this notice leaves nothing to clear.
    void AbstractNullDataItem::sourceDeleted() {
    }
  }
}
