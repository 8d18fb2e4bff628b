#ifndef ImageFileListViewWorkOrder_h
#define ImageFileListViewWorkOrder_h

#include "WorkOrder.h"

namespace Tavi {
  /**
   * "View File &Names...": shows images in a new or an existing file list
   * view of the project window. Its internal data are the view's index.
   */
  class ImageFileListViewWorkOrder : public WorkOrder {
      Q_OBJECT

    public:
      explicit ImageFileListViewWorkOrder(Project *project);
      ImageFileListViewWorkOrder(const ImageFileListViewWorkOrder &other);
      ~ImageFileListViewWorkOrder() override;

      ImageFileListViewWorkOrder *clone() const override;

      using WorkOrder::isExecutable;
      bool isExecutable(ImageList *images) override;
      bool execute() override;

    protected:
      void syncRedo() override;
      void syncUndo() override;
  };
}

#endif
