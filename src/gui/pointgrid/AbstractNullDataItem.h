#ifndef AbstractNullDataItem_h
#define AbstractNullDataItem_h

#include "AbstractTreeItem.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * The data half of an item without a source (the root, the busy row):
     * no values, nothing editable, and writing or deleting is a programmer
     * error.
     */
    class AbstractNullDataItem : public virtual AbstractTreeItem {
        Q_OBJECT

      public:
        explicit AbstractNullDataItem(AbstractTreeItem *parent);
        ~AbstractNullDataItem() override;

        QVariant getData() const override;
        QVariant getData(QString columnTitle) const override;
        void setData(QString const &columnTitle, QString const &newData) override;
        bool isDataEditable(QString columnTitle) const override;
        void deleteSource() override;
        InternalPointerType getPointerType() const override;
        void *getPointer() const override;
        virtual bool operator<(AbstractTreeItem const &other) const;

        void sourceDeleted() override;
    };
  }
}

#endif
