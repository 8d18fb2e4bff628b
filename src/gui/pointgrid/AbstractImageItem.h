#ifndef AbstractImageItem_h
#define AbstractImageItem_h

#include "AbstractTreeItem.h"

namespace Tavi {
  class ControlCubeGraphNode;

  namespace ZeruRir {
    /**
     * The data half of every item whose source is one image of a network's
     * image graph. Image items appear only in trees: they show the image's
     * serial number as it is, have no columns, and cannot be edited or
     * deleted through the editor.
     */
    class AbstractImageItem : public virtual AbstractTreeItem {
      public:
        AbstractImageItem(ControlCubeGraphNode *cubeGraphNode, int avgCharWidth,
                          AbstractTreeItem *parent = nullptr);
        ~AbstractImageItem() override;

        QVariant getData() const override;
        //! Always no value, whatever the title.
        QVariant getData(QString columnTitle) const override;
        void setData(QString const &columnTitle, QString const &newData) override;
        bool isDataEditable(QString columnTitle) const override;
        void deleteSource() override;
        InternalPointerType getPointerType() const override;
        void *getPointer() const override;
        //! Its own node, or one its children answer for.
        bool hasNode(ControlCubeGraphNode *node) const override;

        void sourceDeleted() override;

      private:
        ControlCubeGraphNode *m_node;
    };
  }
}

#endif
