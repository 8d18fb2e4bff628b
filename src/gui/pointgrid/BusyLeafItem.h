#ifndef BusyLeafItem_h
#define BusyLeafItem_h

#include "AbstractLeafItem.h"
#include "AbstractNullDataItem.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * The "Working..." placeholder row that pads a view's rows while a
     * filter pass runs. It is never selectable, whatever setSelectable
     * stored, and is sized with a fixed character width of 1.
     */
    class BusyLeafItem : public AbstractNullDataItem, public AbstractLeafItem {
        Q_OBJECT

      public:
        explicit BusyLeafItem(AbstractTreeItem *parent = nullptr);
        ~BusyLeafItem() override;

        //! The text of every busy row.
        static QString busyText();

        using AbstractNullDataItem::getData;
        QVariant getData() const override;
        bool isSelectable() const override;
    };
  }
}

#endif
