/*
 * Replaces pixels of the active viewport's cube with a chosen value and lets those edits be
 * undone, redone, marked as saved or discarded. A click or a finished rubber band passes
 * prepareCube, is turned into cube samples and lines, and reaches doWriteToCube, which keeps the
 * old pixels as a brick before writing new ones. Undo and redo move bricks between two stacks per
 * viewport, both through replay. Since edits are written to the cube as they are made, saving just
 * records the undo depth, and undoAll writes bricks back until that depth is reached.
 */
#include "EditTool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QMessageBox>
#include <QStackedWidget>
#include <QToolButton>

#include "Brick.h"
#include "Cube.h"
#include "GuiServices.h"
#include "MdiCubeViewport.h"
#include "RubberBandTool.h"
#include "SpecialPixel.h"
#include "ToolActions.h"
#include "ToolPad.h"
#include "Workspace.h"

namespace Tavi {
  // The widgets stay null until createToolBarWidget runs, which is why other methods test them
  // before use. The Null value matches the type first selected in the tool bar.
  EditTool::EditTool(QWidget *parent)
      : Tool(parent), p_shapeCombo(nullptr), p_valueTypeCombo(nullptr), p_dnEdit(nullptr),
        p_undoButton(nullptr), p_redoButton(nullptr), p_saveButton(nullptr),
        p_saveAsButton(nullptr), p_toolBarWidget(nullptr), p_dnValue(Null) {
  }


  // The histories own their bricks through smart pointers, and Brick is a complete type here, as
  // deleting one requires.
  EditTool::~EditTool() = default;


  void EditTool::addTo(Workspace *workspace) {
    Tool::addTo(workspace);
    connect(workspace, &Workspace::cubeViewportAdded, this, &EditTool::listenToViewport);
  }


  void EditTool::listenToViewport(MdiCubeViewport *vp) {
    connect(vp, &CubeViewport::saveChanges, this, qOverload<CubeViewport *>(&EditTool::save));
    connect(vp, &CubeViewport::discardChanges, this, &EditTool::undoAll);
    // The slot takes a QObject because destroyed is emitted from the QObject destructor, when the
    // viewport part is already gone.
    connect(vp, &QObject::destroyed, this, &EditTool::removeViewport);
  }


  QAction *EditTool::toolPadAction(ToolPad *pad) {
    return toolPadButton(pad, toolIconDir() + "/color_line.png", "Image Edit (E)", Qt::Key_E,
                         "<b>Function:</b>  Edit active viewport       "
                         "<p><b>Shortcut:</b> E</p> ");
  }


  QWidget *EditTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *page = new QWidget(parent);
    page->setObjectName("EditToolActiveToolBarWidget");

    p_shapeCombo = new QComboBox(page);
    p_shapeCombo->setEditable(false);
    p_shapeCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The order matters: shape() returns the index of the entry, which is compared with the shape
    // constants, so a new entry has to keep both in step.
    p_shapeCombo->addItems({"Point", "Horizontal Line", "Vertical Line", "Start/End Line",
                            "Rectangle"});
    p_shapeCombo->setToolTip("Select shape to edit");
    p_shapeCombo->setWhatsThis(
        "<b>Function:</b> The shape in the image that will be replaced with       a new value.  "
        "If Horizontal line is chosen, clicking anywhere on the       image will cause all "
        "samples on that line of the cube to be replaced       with the replacement value.  "
        "If Vertical Line is chosen, a vertical       line at the clicked sample is replaced.  "
        "Start/End Line replaces the pixels along a line drawn from its start to its end, "
        "Rectangle those inside a drawn rectangle, and Point the clicked pixel.");
    p_shapeCombo->setCurrentIndex(HorizontalLine);
    connect(p_shapeCombo, qOverload<int>(&QComboBox::activated), this,
            &EditTool::enableRubberBandTool);

    p_valueTypeCombo = new QComboBox(page);
    p_valueTypeCombo->setEditable(false);
    p_valueTypeCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const char *types[] = {"Dn", "Null", "Hrs", "Lrs", "His", "Lis"};
    // The item data repeats the index, and selectValType uses it as the index into its table of
    // values. Zero stands for a typed DN.
    for (int i = 0; i < 6; i++) p_valueTypeCombo->addItem(types[i], i);
    p_valueTypeCombo->setToolTip("Value used to replace image data");
    p_valueTypeCombo->setWhatsThis(
        "<b>Function:</b> The value which will be used to replace image data. ");
    // Setting the index in code does not emit activated, so selectValType does not run here; the
    // constructor has already set the matching value.
    p_valueTypeCombo->setCurrentIndex(p_valueTypeCombo->findData(1));
    connect(p_valueTypeCombo, qOverload<int>(&QComboBox::activated), this,
            &EditTool::selectValType);

    p_dnEdit = new QLineEdit(page);
    p_dnEdit->setToolTip("Dn value");
    p_dnEdit->setWhatsThis("<b>Function:</b> This is the dn used to replace image data");
    p_dnEdit->setEnabled(false);
    connect(p_dnEdit, &QLineEdit::editingFinished, this, &EditTool::changeDn);

    auto button = [&](const char *icon, const char *tip, const char *help) {
      return toolBarButton(page, toolIconDir() + "/" + icon, tip, help);
    };
    p_undoButton = button("undo.png", "Undo", "<b>Function:</b> Undo last edit operation");
    connect(p_undoButton, &QToolButton::clicked, this, &EditTool::undoEdit);
    p_redoButton = button("redo.png", "Redo", "<b>Function:</b> Redo last undo operation");
    p_redoButton->setEnabled(false);
    connect(p_redoButton, &QToolButton::clicked, this, &EditTool::redoEdit);
    p_saveButton = button("filesave.png", "Save",
                          "<b>Function:</b> Save any changes made, these changes are finalized");
    p_saveButton->setEnabled(false);
    connect(p_saveButton, &QToolButton::clicked, this, qOverload<>(&EditTool::save));
    p_saveAsButton = button("filesaveas.png", "Save As",
                            "<b>Function:</b> Save any changes made to the file specified, these "
                            "changes are finalized");
    connect(p_saveAsButton, &QToolButton::clicked, this, &EditTool::saveAs);

    QHBoxLayout *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(p_shapeCombo);
    layout->addWidget(p_valueTypeCombo);
    layout->addWidget(p_dnEdit);
    layout->addWidget(p_undoButton);
    layout->addWidget(p_redoButton);
    layout->addWidget(p_saveButton);
    layout->addWidget(p_saveAsButton);
    layout->addStretch(1);
    p_toolBarWidget = page;
    return page;
  }


  int EditTool::shape() const {
    // Falls back to the shape the combo box starts with, for calls made before the tool bar
    // exists.
    return p_shapeCombo ? p_shapeCombo->currentIndex() : HorizontalLine;
  }


  void EditTool::enableRubberBandTool() {
    RubberBandTool *band = qobject_cast<RubberBandTool *>(rubberBandTool());
    if (!band) return;
    // These two shapes are drawn by dragging and arrive in rubberBandComplete. The others need a
    // single click, so the band is switched off for them.
    if (shape() == StartEndLine || shape() == Rectangle) {
      band->enable(shape() == StartEndLine ? RubberBandTool::LineMode
                                           : RubberBandTool::RectangleMode,
                   false);
      band->setDrawActiveViewportOnly(true);
    }
    else {
      band->disable();
    }
  }


  void EditTool::selectValType(int index) {
    const int type = p_valueTypeCombo->itemData(index).toInt();
    if (type == 0) {
      p_dnEdit->setEnabled(true);
      return;
    }
    p_dnEdit->setEnabled(false);
    // Indexed by the item data, 1 for Null to 5 for Lis. Entry 0 is a filler, since the Dn type
    // has returned above.
    const double values[] = {Null, Null, Hrs, Lrs, His, Lis};
    if (type > 0 && type < 6) p_dnValue = values[type];
  }


  void EditTool::changeDn() {
    bool ok = false;
    const double value = p_dnEdit->text().toDouble(&ok);
    // Text that is not a number, an empty field included, gives 0.
    p_dnValue = ok ? value : 0.0;
  }


  // Looks the stack up with find because operator[] would create an empty entry, and
  // viewportsWithHistory would then count a viewport that has no edits.
  EditTool::Stack *EditTool::stack(std::map<QObject *, Stack> &history, CubeViewport *vp) {
    auto found = history.find(vp);
    return found == history.end() ? nullptr : &found->second;
  }


  const EditTool::Stack *EditTool::stack(const std::map<QObject *, Stack> &history,
                                         CubeViewport *vp) const {
    auto found = history.find(vp);
    return found == history.end() ? nullptr : &found->second;
  }


  int EditTool::undoDepth(CubeViewport *vp) const {
    const Stack *s = stack(p_undoHistory, vp);
    return s ? int(s->size()) : 0;
  }


  int EditTool::redoDepth(CubeViewport *vp) const {
    const Stack *s = stack(p_redoHistory, vp);
    return s ? int(s->size()) : 0;
  }


  int EditTool::savedDepth(CubeViewport *vp) const {
    auto found = p_savedDepth.find(vp);
    // No entry means nothing has been saved yet, so the state to return to is the one before the
    // first edit, at depth 0. An entry of -1 marks a saved state that the history can no longer
    // reach.
    return found == p_savedDepth.end() ? 0 : found->second;
  }


  bool EditTool::unsavedEdits(CubeViewport *vp) const {
    // A comparison of depths, not a flag: after a save at depth 3, one undo gives 2 and counts as
    // unsaved, and a redo back to 3 counts as saved again. A saved depth of -1 matches no depth,
    // so such a viewport stays unsaved until the next save.
    return savedDepth(vp) != undoDepth(vp);
  }


  int EditTool::viewportsWithHistory() const {
    // A set, because one viewport may appear in all three maps. A stack emptied by undoing still
    // counts, as its map entry remains.
    std::set<QObject *> viewports;
    for (const auto &entry : p_undoHistory) viewports.insert(entry.first);
    for (const auto &entry : p_redoHistory) viewports.insert(entry.first);
    for (const auto &entry : p_savedDepth) viewports.insert(entry.first);
    return int(viewports.size());
  }


  void EditTool::updateTool() {
    MdiCubeViewport *vp = cubeViewport();
    // The buttons are created together, so testing one of them covers all.
    if (!vp || !p_undoButton) return;
    const bool canUndo = undoDepth(vp) > 0;
    p_undoButton->setEnabled(canUndo);
    p_saveButton->setEnabled(canUndo);
    if (redoDepth(vp) > 0) {
      p_redoButton->setEnabled(true);
      p_saveButton->setEnabled(true);
    }
    else {
      p_redoButton->setEnabled(false);
    }
  }


  void EditTool::save(CubeViewport *vp) {
    if (!vp) return;
    // No pixels are written here, since doWriteToCube and replay have done that already. Storing
    // the depth moves the point that undoAll goes back to. The undo stack is kept, so edits made
    // before the save can still be undone.
    p_savedDepth[vp] = undoDepth(vp);
    if (p_saveButton) p_saveButton->setEnabled(false);
    vp->cubeChanged(false);
    vp->setCaption();
  }


  // The pointer serves as a key and is not dereferenced. All three entries have to go: a later
  // viewport may be given the same address and would otherwise inherit this one's history.
  void EditTool::removeViewport(QObject *vp) {
    p_undoHistory.erase(vp);
    p_redoHistory.erase(vp);
    p_savedDepth.erase(vp);
  }


  void EditTool::information(const QString &text, const QString &details) {
    QMessageBox box(QMessageBox::Information, "Error", text, QMessageBox::Ok,
                    qobject_cast<QWidget *>(parent()));
    if (!details.isEmpty()) box.setDetailedText(details);
    box.exec();
  }


  void EditTool::memoryError(const std::exception &cause) {
    // One message whatever went wrong, as users of the viewer know it; the cause goes below.
    information("Not enough memory to complete this operation.", cause.what());
  }


  bool EditTool::prepareCube(MdiCubeViewport *vp) {
    Cube *cube = vp->cube();
    if (cube->isReadOnly()) {
      // Through the data thread, whose reads the viewport may still be waiting for.
      try {
        vp->reopenCube("rw");
      }
      catch (std::exception &) {
        information("Cannot open cube read/write");
        return false;
      }
    }
    // An edit reads and writes a single band, the one grayBand() names.
    if (vp->isColor()) {
      information("Cannot edit in color mode");
      return false;
    }
    return true;
  }


  void EditTool::mouseButtonRelease(QPoint p, Qt::MouseButton m) {
    MdiCubeViewport *vp = cubeViewport();
    if (!vp || !p_valueTypeCombo) return;
    const bool right = (int(m) & Qt::RightButton) != 0;
    // With Dn selected a right click picks the value of a pixel, so it is let through while the
    // field is empty; a left click would have no value to write.
    const bool dnType = p_valueTypeCombo->currentData().toInt() == 0;
    if (dnType && p_dnEdit->text().isEmpty() && !right) return;
    if (!prepareCube(vp)) return;

    double s = 0.0, l = 0.0;
    vp->viewportToCube(p.x(), p.y(), s, l);
    // Beyond half a pixel outside the cube there is nothing to pick or to edit.
    const bool outside = s < 0.5 || l < 0.5 || s > vp->cubeSamples() + 0.5 ||
                         l > vp->cubeLines() + 0.5;
    if (right && dnType) {
      if (outside) {
        GuiServices::beep();
        return;
      }
      try {
        std::unique_ptr<Brick> pixel = readBrick(vp, int(s + 0.5), int(l + 0.5), 1, 1);
        p_dnValue = (*pixel)[0];
        // The field shows six significant digits while p_dnValue keeps the pixel's full value.
        // setText does not emit editingFinished, so changeDn does not put the shortened number in
        // its place.
        p_dnEdit->setText(QString::number(p_dnValue, 'g', 6));
      }
      catch (std::exception &e) {
        memoryError(e);
      }
      return;
    }
    // Left to rubberBandComplete. Without this return, a release with Rectangle chosen would also
    // overwrite the single pixel under the pointer.
    if (shape() == StartEndLine || shape() == Rectangle) return;
    if (outside) {
      GuiServices::beep();
      return;
    }
    // Pixel centres lie on whole numbers, so adding a half and truncating picks the nearest: 12.4
    // gives sample 12 and 12.5 gives 13. Point keeps this one pixel; the two line shapes widen it
    // to the full width or height of the cube.
    int startSample = int(s + 0.5), endSample = startSample;
    int startLine = int(l + 0.5), endLine = startLine;
    if (shape() == HorizontalLine) {
      startSample = 1;
      endSample = vp->cubeSamples();
    }
    if (shape() == VerticalLine) {
      startLine = 1;
      endLine = vp->cubeLines();
    }
    // The end comes before the start in this parameter list, for samples and for lines. All four
    // are ints, so the compiler will not notice a swap.
    writeToCube(endSample, startSample, endLine, startLine, nullptr);
  }


  void EditTool::rubberBandComplete() {
    MdiCubeViewport *vp = cubeViewport();
    RubberBandTool *band = qobject_cast<RubberBandTool *>(rubberBandTool());
    if (!vp || !band) return;
    if (!prepareCube(vp)) return;

    if (shape() == Rectangle && band->isValid()) {
      const QRect r = band->rectangle();
      // QRect's right and bottom are the last pixel inside, so one is added to get the width and
      // height. An empty or inverted rectangle is dropped without a message.
      if (r.right() + 1 - r.left() <= 0 || r.bottom() + 1 - r.top() <= 0) return;
      double s0 = 0.0, l0 = 0.0, s1 = 0.0, l1 = 0.0;
      vp->viewportToCube(r.left(), r.top(), s0, l0);
      vp->viewportToCube(r.right(), r.bottom(), s1, l1);
      auto rounded = [](double value) { return std::max(0, int(value + 0.5)); };
      // Clipped to the cube on both ends: a rectangle beside the cube touches no edge pixel.
      const int startSample = std::max(1, rounded(s0));
      const int startLine = std::max(1, rounded(l0));
      const int endSample = std::min(vp->cubeSamples(), rounded(s1));
      const int endLine = std::min(vp->cubeLines(), rounded(l1));
      // True when the rectangle misses the cube. In a cube 100 samples wide, one from 120 to 130
      // is clipped to start 120 and end 100; one from -8 to -3 gives start 1 and end 0.
      if (startSample > endSample || startLine > endLine) {
        information("Rectangle is out of bounds");
        return;
      }
      writeToCube(endSample, startSample, endLine, startLine, nullptr);
    }
    else if (shape() == StartEndLine && band->isValid()) {
      const QList<QPoint> vertices = band->vertices();
      double s0 = 0.0, l0 = 0.0, s1 = 0.0, l1 = 0.0;
      vp->viewportToCube(vertices[0].x(), vertices[0].y(), s0, l0);
      vp->viewportToCube(vertices[1].x(), vertices[1].y(), s1, l1);
      const QLine line{QPoint(int(s0), int(l0)), QPoint(int(s1), int(l1))};
      // The smart pointer frees the list but not the points it holds, which qDeleteAll releases
      // further down.
      std::unique_ptr<QList<QPoint *>> points(LineToPoints(line));
      if (points->isEmpty()) {
        information("No points in edit line");
      }
      else {
        // The points run along the line in one direction on both axes, so the first and last are
        // opposite corners of the box around them. doWriteToCube relies on this, as each point has
        // to fall inside the brick it reads.
        const QPoint first = *points->first(), last = *points->last();
        writeToCube(std::max(first.x(), last.x()), std::min(first.x(), last.x()),
                    std::max(first.y(), last.y()), std::min(first.y(), last.y()), points.get());
      }
      // Reached after a failed write too, because writeToCube catches the exception and reports
      // it.
      qDeleteAll(*points);
    }
  }


  // The caller owns the list and each point in it. The list may be empty but is not null.
  QList<QPoint *> *EditTool::LineToPoints(const QLine &line) {
    QList<QPoint *> *points = new QList<QPoint *>;
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) return points;
    const int x1 = line.x1(), y1 = line.y1(), x2 = line.x2(), y2 = line.y2();
    const int sampleCount = std::abs(x2 - x1) + 1, sampleStep = x1 > x2 ? -1 : 1;
    const int lineCount = std::abs(y2 - y1) + 1, lineStep = y1 > y2 ? -1 : 1;
    auto add = [&](int x, int y) {
      if (x >= 0 && y >= 0 && x <= vp->cubeSamples() && y <= vp->cubeLines()) {
        points->append(new QPoint(x, y));
      }
    };
    // Steps along the longer axis, so the line has no gaps. Here there are at least two lines, so
    // y2 - y1 is not zero.
    if (sampleCount < lineCount) {
      const double slope = double(x2 - x1) / double(y2 - y1);
      for (int i = 0; i < lineCount; i++) {
        const int y = y1 + i * lineStep;
        add(int(std::trunc((y - y1) * slope + x1 + 0.5)), y);
      }
    }
    else if (sampleCount == 1) {
      add(x1, y1);
    }
    else {
      const double slope = double(y2 - y1) / double(x2 - x1);
      for (int i = 0; i < sampleCount; i++) {
        const int x = x1 + i * sampleStep;
        add(x, int(std::trunc((x - x1) * slope + y1 + 0.5)));
      }
    }
    return points;
  }


  std::unique_ptr<Brick> EditTool::readBrick(CubeViewport *vp, int sample, int line, int samples,
                                             int lines) {
    // New edits work on the band now shown. replay names the band itself, since a brick goes back
    // to the band it came from.
    return readBrick(vp, sample, line, samples, lines, vp->grayBand());
  }


  std::unique_ptr<Brick> EditTool::readBrick(CubeViewport *vp, int sample, int line, int samples,
                                             int lines, int band) {
    Cube *cube = vp->cube();
    std::unique_ptr<Brick> brick = std::make_unique<Brick>(samples, lines, 1, samples, lines, 1,
                                                           cube->pixelType());
    brick->SetBasePosition(sample, line, band);
    cube->read(*brick);
    return brick;
  }


  QRect EditTool::brickRect(const Brick &brick) {
    // Built from two corner points, both inside the rectangle: a brick at sample 5 with three
    // samples covers 5 to 7.
    return QRect(QPoint(brick.Sample(), brick.Line()),
                 QPoint(brick.Sample() + brick.SampleDimension() - 1,
                        brick.Line() + brick.LineDimension() - 1));
  }


  void EditTool::writeToCube(int endSample, int startSample, int endLine, int startLine,
                             QList<QPoint *> *points) {
    try {
      // Reports a failed read or write in a message box, so that the exception does not travel on
      // into Qt's event handling.
      doWriteToCube(endSample, startSample, endLine, startLine, points);
    }
    catch (std::exception &e) {
      memoryError(e);
    }
  }


  void EditTool::doWriteToCube(int endSample, int startSample, int endLine, int startLine,
                               QList<QPoint *> *points) {
    MdiCubeViewport *vp = cubeViewport();
    const int ns = endSample - startSample + 1;
    const int nl = endLine - startLine + 1;

    // Read before any history is touched, so a failure here leaves the stacks, the saved depth and
    // the cube as they were.
    std::unique_ptr<Brick> undo = readBrick(vp, startSample, startLine, ns, nl);
    Stack &undoStack = p_undoHistory[vp];
    // An edit made below the saved depth replaces the state that was saved: no
    // history can lead back to it any more.
    auto saved = p_savedDepth.find(vp);
    // Say the save was at depth 3 and one undo led to 2. The new edit brings the depth back to 3
    // with other pixels, and without the -1 unsavedEdits would call that state saved.
    if (saved != p_savedDepth.end() && int(undoStack.size()) < saved->second) saved->second = -1;
    undoStack.push_back(std::move(undo));

    // A new edit starts a new branch: the undone bricks describe pixels of a state that no longer
    // follows from this one.
    if (p_redoHistory.erase(vp) && p_redoButton) p_redoButton->setEnabled(false);

    // A second read, as the first brick now belongs to the undo stack. For a drawn line the pixels
    // of the box that are off the line have to be written back unchanged, so the brick must start
    // out with the present contents.
    std::unique_ptr<Brick> data = readBrick(vp, startSample, startLine, ns, nl);
    if (shape() != StartEndLine) {
      for (int i = 0; i < data->size(); i++) (*data)[i] = p_dnValue;
    }
    else if (points) {
      for (const QPoint *point : *points) {
        (*data)[(point->x() - startSample) + (point->y() - startLine) * ns] = p_dnValue;
      }
    }

    emit cubeChanged(true);
    if (p_undoButton) p_undoButton->setEnabled(true);
    if (p_saveButton) p_saveButton->setEnabled(true);

    vp->cube()->write(*data);
    vp->cubeChanged(true);
    vp->setCaption();
    vp->cubeContentsChanged(brickRect(*data));
  }


  void EditTool::undoEdit() {
    // Undo and redo are the same exchange with the two histories and their buttons swapped.
    replay(p_undoHistory, p_redoHistory, p_undoButton, p_redoButton);
  }


  void EditTool::redoEdit() {
    replay(p_redoHistory, p_undoHistory, p_redoButton, p_undoButton);
  }


  void EditTool::replay(std::map<QObject *, Stack> &from, std::map<QObject *, Stack> &to,
                        QToolButton *fromButton, QToolButton *toButton) {
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) return;
    Stack *source = stack(from, vp);
    // The entry stays in the map after its last brick is popped, so an empty stack has to be
    // tested as well as a missing one.
    if (!source || source->empty()) {
      GuiServices::beep();
      return;
    }
    if (vp->cube()->isReadOnly()) {
      information("Cube is Read Only");
      return;
    }
    try {
      // What the area holds now goes to the other history, so that it can be put back. It
      // is read from the band the brick goes back to, which the viewport may no longer show:
      // from the shown band it would put back that band's pixels, and the edit would be lost.
      Brick &top = *source->back();
      to[vp].push_back(readBrick(vp, top.Sample(), top.Line(), top.SampleDimension(),
                                 top.LineDimension(), top.Band()));
      vp->cube()->write(top);
      vp->cubeContentsChanged(brickRect(top));
      if (toButton) toButton->setEnabled(true);
      if (p_saveButton) p_saveButton->setEnabled(true);
      emit cubeChanged(true);
      vp->cubeChanged(true);
      vp->setCaption();
      // Popped last: top refers to this brick, and both the write and the redraw above still need
      // it. The saved depth is left alone, since unsavedEdits compares it with the new stack size.
      source->pop_back();
      if (source->empty() && fromButton) fromButton->setEnabled(false);
    }
    catch (std::exception &e) {
      memoryError(e);
    }
  }


  void EditTool::undoAll(CubeViewport *vp) {
    if (!vp) return;
    if (vp->cube()->isReadOnly()) {
      information("Cube is Read Only");
      return;
    }
    const int d = savedDepth(vp);
    Stack *undoStack = stack(p_undoHistory, vp);
    Stack *redoStack = stack(p_redoHistory, vp);
    const int u = undoStack ? int(undoStack->size()) : 0;
    const int r = redoStack ? int(redoStack->size()) : 0;
    // The number of undone edits that must be put back to reach the save: saved at depth 5 with 3
    // edits left gives k = 2. Zero or less means the save lies at or below the present depth, and
    // undo bricks are used instead.
    const int k = undoStack ? d - u : 0;
    // Tested before the first write, so a state that cannot be rebuilt leaves the cube as it is.
    if (d < 0 || k > r) {
      information("The cube cannot be returned to its last saved state: edits made after "
                  "undoing past the save have replaced it. Nothing was written.");
      return;
    }
    try {
      // Newest first, because edits may overlap and each brick holds the pixels from just before
      // its own edit. With u = 5 and d = 2, bricks 4, 3 and 2 are written, and the oldest of them
      // has the last word.
      for (int i = u - 1; i >= d; i--) vp->cube()->write(*(*undoStack)[i]);
      // The back of the redo stack is the edit undone last, so going backwards repeats the edits
      // in their first order. With r = 2 and k = 2, brick 1 is written and then brick 0. At most
      // one of the two loops has work to do.
      for (int i = r - 1; k > 0 && i >= r - k; i--) vp->cube()->write(*(*redoStack)[i]);
    }
    catch (std::exception &e) {
      memoryError(e);
    }
  }
}
