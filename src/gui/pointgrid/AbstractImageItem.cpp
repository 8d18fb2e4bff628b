/*
 * Presents one image node as a tree item that can be read but not changed. The constructor
 * registers the node with watchSource(), and sourceDeleted() empties the item, after which
 * getData() gives no value and getPointer() gives null.
 */
#include "AbstractImageItem.h"

#include "ControlCubeGraphNode.h"

namespace Tavi {
  namespace ZeruRir {
    AbstractImageItem::AbstractImageItem(ControlCubeGraphNode *cubeGraphNode, int avgCharWidth,
                                         AbstractTreeItem *parent)
        : AbstractTreeItem(parent), m_node(cubeGraphNode) {
      calcDataWidth(avgCharWidth);
      watchSource(m_node);
    }


    AbstractImageItem::~AbstractImageItem() {
      m_node = nullptr;
    }


    QVariant AbstractImageItem::getData() const {
      if (!m_node) {
        return QVariant();
      }
      return QVariant(m_node->getSerialNumber());
    }


    QVariant AbstractImageItem::getData(QString) const {
      return QVariant();
    }


    void AbstractImageItem::setData(QString const &, QString const &) {
    }


    bool AbstractImageItem::isDataEditable(QString) const {
      return false;
    }


    // Does nothing, so a delete request that reaches an image item leaves the node in its graph
    // and raises no error.
    void AbstractImageItem::deleteSource() {
    }


    AbstractTreeItem::InternalPointerType AbstractImageItem::getPointerType() const {
      return AbstractTreeItem::ImageNode;
    }


    void *AbstractImageItem::getPointer() const {
      return m_node;
    }


    // The item's own node is compared by address first; the base class is asked only when that
    // fails.
    bool AbstractImageItem::hasNode(ControlCubeGraphNode *node) const {
      return m_node == node || AbstractTreeItem::hasNode(node);
    }


    void AbstractImageItem::sourceDeleted() {
      m_node = nullptr;
      forgetCounts();
    }
  }
}
