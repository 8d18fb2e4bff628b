#ifndef FileTool_h
#define FileTool_h

#include <functional>

#include <QAction>
#include <QDir>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "SaveAsDialog.h"
#include "Tool.h"

class QMenu;
class QToolBar;
class QWidget;

namespace Tavi {
  class Buffer;
  class Cube;
  class CubeViewport;
  class EditTool;
  class Workspace;

  /**
   * The viewer's File menu: open cubes into new viewports, browse cubes in
   * one reused viewport, save edits, save the cube (or what the viewport
   * shows) under a new name, save the viewport's information as PVL,
   * export or print the visible picture, close all viewports and leave.
   * It has no mouse behaviour and no pad button; it keeps its actions
   * enabled as the active viewport allows.
   *
   * The filter list and the directory are shared by every dialog it opens
   * (the dialogs hold references to them), so they live as long as the
   * tool. The dialogs belong to the tool's parent widget; only the current
   * save-as dialog is remembered, and a new Save As deletes it. Save As
   * reads the active viewport's own open cube (never a second handle on
   * its file), so pixels edited in memory and not yet saved reach the copy
   * and the source file is not touched.
   */
  class FileTool : public Tool {
      Q_OBJECT

    public:
      explicit FileTool(QWidget *parent);
      ~FileTool() override;

      QString menuName() const override {
        return "&File";
      }
      void addTo(QMenu *menu) override;
      void addToPermanent(QToolBar *bar) override;
      void addTo(Workspace *ws) override;
      using Tool::addTo;

      static void copy(Buffer &in, Buffer &out);

      /**
       * What a viewer that has both tools joins: the edit tool's Save and
       * Save As buttons run this tool's save() and saveAs(), an edit enables
       * Save, and a Save from here (menu, button or a close that saves)
       * marks the edits saved in the edit tool, so that a later Discard
       * does not undo what was saved. A Save As writes another file and
       * leaves the source's edits unsaved.
       */
      void connectEditTool(EditTool *editTool);

      QAction *openAct() const {
        return openAction;
      }
      QAction *browseAct() const {
        return browseAction;
      }
      QAction *saveAct() const {
        return saveAction;
      }
      QAction *saveAsAct() const {
        return saveAsAction;
      }
      QAction *saveInfoAct() const {
        return saveInfoAction;
      }
      QAction *exportAct() const {
        return exportAction;
      }
      QAction *printAct() const {
        return printAction;
      }
      QAction *closeAllAct() const {
        return closeAllAction;
      }
      QAction *exitAct() const {
        return exitAction;
      }
      SaveAsDialog *currentSaveAsDialog() const {
        return saveAsDialog;
      }
      const QStringList &filters() const {
        return filterList;
      }
      const QDir &directory() const {
        return dir;
      }
      QString lastSaved() const {
        return lastSavePath;
      }

    signals:
      void fileSelected(QString file);
      void saveChanges(CubeViewport *vp);
      void discardChanges(CubeViewport *vp);

    public slots:
      virtual void open();
      virtual void browse();
      virtual void save();
      virtual void saveAs();
      virtual void saveInfo();
      virtual void exportView();
      virtual bool closeAll();
      virtual void exit();
      void print();
      void enableSave(bool enable);
      void discard();
      void saveAsCubeByOption(QString fileName);

    protected:
      void updateTool() override;

      void saveAs_FullResolution(Cube *in, Cube *out, int samples, int lines);
      void saveAs_AsIs(Cube *in, const QString &fileName);
      void saveAsReducedCube(Cube *in, const QString &fileName);
      void saveAsEnlargedCube(Cube *in, const QString &fileName);
      void saveAsFullImage(Cube *in, Cube *out);
      void copyCubeDetails(const QString &fileName, Cube *in, Cube *out, int samples,
                           int lines, int bands);

      QPointer<QAction> openAction;
      QPointer<QAction> browseAction;
      QPointer<QAction> printAction;
      QPointer<QAction> saveAction;
      QPointer<QAction> saveAsAction;
      QPointer<QAction> saveInfoAction;
      QPointer<QAction> exportAction;
      QPointer<QAction> closeAllAction;
      QPointer<QAction> exitAction;

    private:
      QWidget *parentWidget() const;
      //! The filters and the directory an open or browse dialog starts from.
      void prepareChooser();
      void error(const QString &text);
      //! Whether a cube chosen in the open or browse dialog may be read by its name; else a box.
      bool mayRead(const QString &cubeName);
      //! Whether any viewport of the workspace shows a cube stored in a file fileName writes.
      bool isShown(const QString &fileName);
      /**
       * A name from the save-file chooser, its ending added when it has none.
       * A name that ending changes, and that exists, is written only when
       * the user agrees to replace it; empty for a cancel.
       */
      QString chooseOutputFile(const QString &filter, const QString &suffix,
                               const std::function<QString(const QString &)> &finish);

      QStringList filterList;
      QDir dir;
      QPointer<QWidget> ownerWidget;
      QString lastSavePath;
      QPointer<CubeViewport> trackedViewport;
      QPointer<SaveAsDialog> saveAsDialog;
  };
}

#endif
