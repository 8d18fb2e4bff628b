#ifndef TableModelFixtures_h
#define TableModelFixtures_h

#include <QCoreApplication>
#include <QThreadPool>
#include <QVariant>

#include "AbstractLeafItem.h"
#include "AbstractNullDataItem.h"

namespace Tavi {
  namespace Testing {
    /**
     * Waits until the global pool has nothing to do and every notification
     * of what it did is in: rebuilds, passes and sorts all run on it, so
     * the models are quiet then.
     */
    inline void settlePool() {
      for (int quiet = 0; quiet < 3;) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        quiet = QThreadPool::globalInstance()->activeThreadCount() == 0 ? quiet + 1 : 0;
      }
    }

    /**
     * A row of a chosen kind whose every column holds one value: what the
     * comparison of the table sort sees, without a network behind it.
     */
    class ValueItem : public ZeruRir::AbstractNullDataItem, public ZeruRir::AbstractLeafItem {
      public:
        ValueItem(QVariant value, InternalPointerType kind = Point)
            : AbstractTreeItem(nullptr), AbstractNullDataItem(nullptr),
              AbstractLeafItem(nullptr), m_value(value), m_kind(kind) {
        }

        using AbstractNullDataItem::getData;
        QVariant getData(QString) const override { return m_value; }
        InternalPointerType getPointerType() const override { return m_kind; }

      private:
        QVariant m_value;
        InternalPointerType m_kind;
    };
  }
}

#endif
