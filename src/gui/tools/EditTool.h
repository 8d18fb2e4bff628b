#ifndef EditTool_h
#define EditTool_h

#include <map>
#include <memory>
#include <vector>

#include <QLine>
#include <QList>
#include <QPoint>

#include "Tool.h"

class QComboBox;
class QLineEdit;
class QToolButton;

namespace Tavi {
  class Brick;
  class CubeViewport;

  /**
   * The viewer tool that writes pixel values into the cube of the current
   * viewport: a typed DN or a special value, at a point, along a whole line
   * or column, along a drawn line or over a drawn rectangle, in the band the
   * viewport shows in gray. Edits go into the file at once; a cube opened
   * read-only is reopened read-write on the first edit. Colour views are
   * not edited.
   *
   * Pending edits, for the host program (the file tool's Save and Save As,
   * the close confirmation of a viewport):
   * - Every edit, undo and redo is already in the cube file; "saving" only
   *   records the depth of the viewport's undo history (save(vp)) and clears
   *   its modified mark.
   * - undoAll(vp) returns the file to its content at the last save (or to
   *   its content before the first edit, when never saved).
   * - undoDepth(vp), redoDepth(vp) and savedDepth(vp) tell where a viewport
   *   stands; unsavedEdits(vp) is true when its file differs from the last
   *   save. The Save and Save As buttons only emit save() and saveAs().
   *
   * Ownership: the tool owns each viewport's undo and redo stacks with all
   * their bricks, keyed by the viewport; they go when the viewport is
   * destroyed or with the tool. Widgets belong to their Qt parents.
   * GUI thread only: edits read and write the cube synchronously, and the
   * viewport reloads the area through its buffers afterwards.
   */
  class EditTool : public Tool {
      Q_OBJECT

    public:
      explicit EditTool(QWidget *parent);
      ~EditTool() override;

      using Tool::addTo;
      void addTo(Workspace *workspace) override;

      int undoDepth(CubeViewport *vp) const;
      int redoDepth(CubeViewport *vp) const;
      //! The undo depth at the last save; 0 when never saved, -1 when no longer reachable.
      int savedDepth(CubeViewport *vp) const;
      bool unsavedEdits(CubeViewport *vp) const;
      //! How many viewports the tool keeps histories or a saved depth for.
      int viewportsWithHistory() const;

      //! The cube positions along a line, first end first, within 0 to the cube's counts.
      QList<QPoint *> *LineToPoints(const QLine &line);

    signals:
      void cubeChanged(bool changed);
      void save();
      void saveAs();

    public slots:
      void updateTool() override;
      void listenToViewport(MdiCubeViewport *vp);
      void undoEdit();
      void undoAll(CubeViewport *vp);
      void redoEdit();
      void save(CubeViewport *vp);
      void removeViewport(QObject *vp);

    protected slots:
      void mouseButtonRelease(QPoint p, Qt::MouseButton m) override;
      void rubberBandComplete() override;
      void selectValType(int index);
      void changeDn();

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;
      void enableRubberBandTool() override;

    private:
      using Stack = std::vector<std::unique_ptr<Brick>>;

      //! Shape codes: the entry indexes of the shape chooser.
      enum Shape { Point = 0, HorizontalLine = 1, VerticalLine = 2, StartEndLine = 3, Rectangle = 4 };

      bool prepareCube(MdiCubeViewport *vp);
      //! Puts the top brick of one history back into the cube, keeping what it covered in the other.
      void replay(std::map<QObject *, Stack> &from, std::map<QObject *, Stack> &to,
                  QToolButton *fromButton, QToolButton *toButton);
      void writeToCube(int endSample, int startSample, int endLine, int startLine,
                       QList<QPoint *> *points);
      void doWriteToCube(int endSample, int startSample, int endLine, int startLine,
                         QList<QPoint *> *points);
      std::unique_ptr<Brick> readBrick(CubeViewport *vp, int sample, int line, int samples,
                                       int lines);
      std::unique_ptr<Brick> readBrick(CubeViewport *vp, int sample, int line, int samples,
                                       int lines, int band);
      static QRect brickRect(const Brick &brick);
      void information(const QString &text, const QString &details = QString());
      void memoryError(const std::exception &cause);
      int shape() const;
      Stack *stack(std::map<QObject *, Stack> &history, CubeViewport *vp);
      const Stack *stack(const std::map<QObject *, Stack> &history, CubeViewport *vp) const;

      QComboBox *p_shapeCombo;
      QComboBox *p_valueTypeCombo;
      QLineEdit *p_dnEdit;
      QToolButton *p_undoButton;
      QToolButton *p_redoButton;
      QToolButton *p_saveButton;
      QToolButton *p_saveAsButton;
      QWidget *p_toolBarWidget;
      double p_dnValue;
      // Keyed by the viewport as a QObject, so that its destroyed() signal finds its entries.
      std::map<QObject *, Stack> p_undoHistory;
      std::map<QObject *, Stack> p_redoHistory;
      std::map<QObject *, int> p_savedDepth;
  };
}

#endif
