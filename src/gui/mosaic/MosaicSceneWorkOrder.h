#ifndef MosaicSceneWorkOrder_h
#define MosaicSceneWorkOrder_h

#include <QList>
#include <QString>

#include "WorkOrder.h"

namespace Tavi {
  class ImageList;
  class MosaicSceneWidget;
  class Project;

  /**
   * The base of the undoable z-order moves of a project's footprint view.
   * Its internal data are the view's window title (how the order finds its
   * view again, also when re-created from the project history) and, after a
   * redo, each image's z value before the move, rounded to a whole number.
   * An order whose view is gone, or whose stored values are fewer than its
   * images, does nothing and warns. GUI thread only.
   */
  class MosaicSceneWorkOrder : public WorkOrder {
      Q_OBJECT

    public:
      MosaicSceneWorkOrder(QString actionText, MosaicSceneWidget *scene, Project *project);
      explicit MosaicSceneWorkOrder(Project *project);
      MosaicSceneWorkOrder(const MosaicSceneWorkOrder &other);
      ~MosaicSceneWorkOrder() override;

    protected:
      //! The footprint view whose title the order holds (the last of equal titles), or null.
      MosaicSceneWidget *scene();
      void storeZPositions(QList<double> zValues);
      void restoreZPositions(bool shift);
      //! The order's view, or null with a warning that the move is skipped.
      MosaicSceneWidget *sceneOrWarn();
      //! Redo: the view's move of the order's images, keeping the z values they had.
      void moveImages(QList<double> (MosaicSceneWidget::*move)(ImageList *));
  };
}

#endif
