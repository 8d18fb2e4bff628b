/*
 * Supplies the shared state and default answers of a tree row: its links, flags and text width.
 * Questions about contents go down through the children, while expansion changes and outdated
 * counts are passed up through the parent. Display text comes from the virtual getData() by way of
 * catchNull(), and calcDataWidth() measures that same text, so it has to run before getDataWidth()
 * is asked.
 */
#include "AbstractTreeItem.h"

#include <cmath>

#include <QLocale>
#include <QMetaMethod>

#include "IException.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace ZeruRir {
    // The QObject base gets no parent; the tree parent lives in m_parentItem alone. Qt refuses to
    // move an object with a QObject parent to another thread.
    AbstractTreeItem::AbstractTreeItem(AbstractTreeItem *parent)
        : QObject(nullptr), m_nextVisiblePeer(nullptr), m_parentItem(parent), m_expanded(false),
          m_selectable(true), m_selected(false), m_visible(true), m_dataWidth(0) {
    }


    AbstractTreeItem::~AbstractTreeItem() {
      m_nextVisiblePeer.store(nullptr, std::memory_order_release);
      m_parentItem = nullptr;
    }


    void AbstractTreeItem::watchSource(QObject *source) {
      // Both methods are looked up once and shared by all items. sourceDeleted() is virtual, so
      // this one slot index still reaches the override of each concrete item.
      static const QMetaMethod destroyed = QMetaMethod::fromSignal(&QObject::destroyed);
      static const QMetaMethod sourceDeleted = staticMetaObject.method(
          staticMetaObject.indexOfSlot("sourceDeleted()"));
      connect(source, destroyed, this, sourceDeleted);
    }


    AbstractTreeItem *AbstractTreeItem::parent() const {
      return m_parentItem;
    }


    // Changes this item's upward link only: neither the old nor the new parent's list of children
    // is touched.
    void AbstractTreeItem::setParent(AbstractTreeItem *newParent) {
      m_parentItem = newParent;
    }


    int AbstractTreeItem::row() const {
      if (!m_parentItem) {
        return -1;
      }
      return m_parentItem->indexOf(const_cast<AbstractTreeItem *>(this));
    }


    QString AbstractTreeItem::getFormattedData() const {
      return catchNull(getData());
    }


    QString AbstractTreeItem::getFormattedData(QString columnTitle) const {
      return catchNull(getData(columnTitle));
    }


    bool AbstractTreeItem::hasMeasure(ControlMeasure *measure) const {
      // Only the children are asked, depth first, so an item without children answers false unless
      // its class overrides this.
      for (int i = 0; i < childCount(); i++) {
        if (childAt(i)->hasMeasure(measure)) {
          return true;
        }
      }
      return false;
    }


    bool AbstractTreeItem::hasNode(ControlCubeGraphNode *node) const {
      for (int i = 0; i < childCount(); i++) {
        if (childAt(i)->hasNode(node)) {
          return true;
        }
      }
      return false;
    }


    bool AbstractTreeItem::hasPoint(ControlPoint *point) const {
      for (int i = 0; i < childCount(); i++) {
        if (childAt(i)->hasPoint(point)) {
          return true;
        }
      }
      return false;
    }


    AbstractTreeItem *AbstractTreeItem::getNextVisiblePeer() const {
      return m_nextVisiblePeer.load(std::memory_order_acquire);
    }


    void AbstractTreeItem::setNextVisiblePeer(AbstractTreeItem *next) {
      m_nextVisiblePeer.store(next, std::memory_order_release);
    }


    void AbstractTreeItem::setExpanded(bool newState) {
      // An unchanged state is not reported, or a parent that counts expansions would count the
      // same one twice.
      if (m_expanded == newState) {
        return;
      }
      // Set before the parent is told, so that the parent reads the new state from the child.
      m_expanded = newState;
      if (m_parentItem) {
        m_parentItem->childExpansionChanged(this);
      }
    }


    void AbstractTreeItem::childExpansionChanged(AbstractTreeItem *) {
    }


    void AbstractTreeItem::forgetCounts() {
      if (m_parentItem) {
        m_parentItem->forgetCounts();
      }
    }


    bool AbstractTreeItem::isExpanded() const {
      return m_expanded;
    }


    void AbstractTreeItem::setSelected(bool newState) {
      m_selected = newState;
    }


    void AbstractTreeItem::setSelectable(bool newSelectable) {
      m_selectable = newSelectable;
    }


    bool AbstractTreeItem::isSelected() const {
      return m_selected;
    }


    bool AbstractTreeItem::isSelectable() const {
      return m_selectable;
    }


    void AbstractTreeItem::setVisible(bool newState) {
      m_visible.store(newState, std::memory_order_release);
    }


    bool AbstractTreeItem::isVisible() const {
      return m_visible.load(std::memory_order_acquire);
    }


    int AbstractTreeItem::getDataWidth() const {
      if (m_dataWidth == 0) {
        throw IException(IException::ProgrammerError,
                         "Children of AbstractTreeItem must call setDataWidth with a non-zero "
                         "width",
                         TAVI_FILEINFO);
      }
      return m_dataWidth;
    }


    int AbstractTreeItem::getDepth() const {
      int depth = 0;
      // A root gives 0, a top-level item 1 and a child of that item 2.
      for (AbstractTreeItem *item = parent(); item; item = item->parent()) {
        depth++;
      }
      return depth;
    }


    void AbstractTreeItem::setLastVisibleFilteredItem(AbstractTreeItem *) {
      // Storing the link on an ordinary item is a programming error, whereas reading it just gives
      // null.
      throw IException(IException::ProgrammerError,
                       "This tree item does not keep track of visible filtered items",
                       TAVI_FILEINFO);
    }


    AbstractTreeItem *AbstractTreeItem::getLastVisibleFilteredItem() const {
      return nullptr;
    }


    QString AbstractTreeItem::catchNull(QVariant data) {
      if (data.type() == QVariant::Double) {
        const double value = data.toDouble();
        if (value == Null) {
          return "NULL";
        }
        // Six decimals in the default locale: 1.5 becomes "1.500000" where the decimal sign is a
        // point. The other catchNull() reads with the same locale, so text shown in a cell can be
        // read back.
        return QLocale().toString(value, 'f', 6);
      }
      return data.toString();
    }


    // The locale reads "nan" and "inf" as numbers, and a number too large
    // for a double as an infinity while it reports the text unread: none of
    // them is a value a cell may store, so they give 0, as text that is no
    // number does.
    double AbstractTreeItem::catchNull(QString data) {
      // Accepts the "NULL" written by the other overload in any letter case, so an unedited null
      // cell stays null instead of turning into 0.
      if (data.toLower() == "null") {
        return Null;
      }
      bool read = false;
      const double value = QLocale().toDouble(data, &read);
      return read && std::isfinite(value) ? value : 0.0;
    }


    // A virtual call: in a data half's constructor it reads that half's value.
    // An empty text, such as a point id typed away, is measured as one
    // character: a width of 0 is taken for one never measured, and refused
    // at every size asked of the tree.
    void AbstractTreeItem::calcDataWidth(int avgCharWidth) {
      if (avgCharWidth < 1) {
        throw IException(IException::ProgrammerError,
                         "calcDataWidth() expects a positive non-zero value.", TAVI_FILEINFO);
      }
      // With an average width of 7, "NULL" takes (7 + 1) * 4 = 32 and an empty text 8.
      m_dataWidth = (avgCharWidth + 1) * qMax(1, getFormattedData().size());
    }
  }
}
