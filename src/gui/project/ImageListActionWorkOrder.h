#ifndef ImageListActionWorkOrder_h
#define ImageListActionWorkOrder_h

#include "WorkOrder.h"

namespace Tavi {
  class ImageList;

  /**
   * The undoable form of an image list's display actions inside a project:
   * transparency, colour, random colours and the four switches. The action
   * is named by the first entry of the internal data; the entries after it
   * record, one per image, what redo needs and what undo restores.
   */
  class ImageListActionWorkOrder : public WorkOrder {
      Q_OBJECT

    public:
      enum Action {
        UnknownAction = 0,
        ChangeTransparency,
        ChangeColor,
        RandomizeColor,
        ToggleLabel,
        ToggleShowFilled,
        ToggleShowCubeData,
        ToggleShowOutline
      };

      explicit ImageListActionWorkOrder(Project *project);
      ImageListActionWorkOrder(Action action, Project *project);
      ImageListActionWorkOrder(const ImageListActionWorkOrder &other);
      ~ImageListActionWorkOrder() override;

      ImageListActionWorkOrder *clone() const override;

      using WorkOrder::isExecutable;
      using WorkOrder::setData;
      bool isExecutable(ImageList *imageList) override;
      void setData(ImageList *imageList) override;
      bool execute() override;

      static QString toString(Action action);
      static Action fromActionString(QString actionString);
      //! A toggle's text says what it will do, judged by the first image's switch.
      static QString qualifyString(QString unqualifiedString, ImageList *imageList);

    signals:
      void bringToFront();

    protected:
      void syncRedo() override;
      void syncUndo() override;

    private:
      void connectBringToFront(ImageList *imageList);
  };
}

#endif
