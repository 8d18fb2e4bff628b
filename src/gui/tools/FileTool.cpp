/*
 * Offers the viewer's file commands as actions and does the copying behind Save As. Open and
 * Browse pass names from non-modal dialogs to the workspace. Save announces the current viewport
 * by a signal and reopens its cube, as edits are already in the file. Save As works in two steps:
 * the dialog is shown, and its signal later starts a full copy, a full-resolution cut or a
 * resampled cut of the visible area, and the result is sent on to be shown. The commands share the
 * filter list, the directory and the tracked viewport, which updateTool keeps in step with the
 * current one.
 */
#include "FileTool.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QAction>
#include <QBuffer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QToolBar>

#include "BrowseDialog.h"
#include "ChosenFileName.h"
#include "Buffer.h"
#include "Cube.h"
#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "CubeViewport.h"
#include "EditTool.h"
#include "Enlarge.h"
#include "FileDialog.h"
#include "FileName.h"
#include "GuiServices.h"
#include "IException.h"
#include "Interpolator.h"
#include "LineManager.h"
#include "MdiCubeViewport.h"
#include "Nearest.h"
#include "Portal.h"
#include "Process.h"
#include "ProcessByLine.h"
#include "ProcessRubberSheet.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "ReplacementFile.h"
#include "SaveAsDialog.h"
#include "SubArea.h"
#include "Workspace.h"

namespace Tavi {
  namespace {
    const char *const CubeFilter = "Tavi cubes (*.cub)";
    const char *const AllFilter = "All files (*)";

    //! One name for a file however it is spelt: through links, "." and "..", relative or not.
    QString canonicalName(const QString &path) {
      const QFileInfo info(path);
      const QString canonical = info.canonicalFilePath();
      if (!canonical.isEmpty()) return canonical;
      // Not there yet: its folder may still be reached another way.
      const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
      // With a folder link "/data/link" that leads to "/disk/real", a new "a.cub" becomes
      // "/disk/real/a.cub". When the folder does not exist either, only the absolute path is
      // cleaned, and links in it stay unresolved.
      return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + "/" +
                             info.fileName());
    }

    // An empty icon or tool tip is left unset, in which case Qt derives the tool tip from the
    // action's text. The owner deletes the action.
    QAction *makeAction(QObject *owner, const QString &text, const QString &icon,
                        const QString &toolTip, const QString &whatsThis) {
      QAction *action = new QAction(owner);
      action->setText(text);
      if (!icon.isEmpty()) action->setIcon(QPixmap(icon));
      if (!toolTip.isEmpty()) action->setToolTip(toolTip);
      action->setWhatsThis(whatsThis);
      return action;
    }
  }


  FileTool::FileTool(QWidget *parent) : Tool(parent), ownerWidget(parent) {
    // A directory that is not expected to exist makes the exists() tests in prepareChooser and
    // saveAs pick the starting place at first use.
    dir = QDir("/thisDirDoesNotExist!");
    const QString icons = toolIconDir();

    openAction = makeAction(parent, "&Open...", icons + "/fileopen.png", "Open cube",
                            "<b>Function:</b> Open an <i>Tavi cube</i> in new viewport "
                            "<p><b>Shortcut:</b>  Ctrl+O\n</p><p><b>Hint: </b> Use Ctrl or "
                            "Shift in file dialog to open multiple cubes</p>");
    openAction->setShortcut(Qt::CTRL + Qt::Key_O);
    connect(openAction.data(), &QAction::triggered, this, &FileTool::open);

    browseAction = makeAction(parent, "&Browse...", QString(), "Browse cubes",
                              "<b>Function:</b> Browse a <i>Tavi cubes</i> in new viewport "
                              "<p><b>Shortcut:</b>  Ctrl+B\n</p>");
    browseAction->setShortcut(Qt::CTRL + Qt::Key_B);
    connect(browseAction.data(), &QAction::triggered, this, &FileTool::browse);

    saveAction = makeAction(parent, "&Save", icons + "/filesave.png", "Save",
                            "<b>Function:</b> Save changes to the current Cube        "
                            "<p><b>Shortcut:</b> Ctrl+S</p>");
    saveAction->setShortcut(Qt::CTRL + Qt::Key_S);
    // Save stays off until an edit is reported through enableSave, or updateTool switches to a
    // viewport whose title carries the modified mark.
    saveAction->setEnabled(false);
    connect(saveAction.data(), &QAction::triggered, this, &FileTool::save);

    saveAsAction = makeAction(parent, "Save &As...", icons + "/filesaveas.png", "Save As",
                              "<b>Function:</b> Save the current Cube to the specified "
                              "location");
    saveAsAction->setEnabled(false);
    connect(saveAsAction.data(), &QAction::triggered, this, &FileTool::saveAs);

    saveInfoAction = makeAction(parent, "Save &Info...", icons + "/filesaveas.png", "Save Info",
                                "<b>Function:</b> Save the current Cube's Whatsthis Info to "
                                "the specified location");
    saveInfoAction->setEnabled(false);
    connect(saveInfoAction.data(), &QAction::triggered, this, &FileTool::saveInfo);

    exportAction = makeAction(parent, "Export View", icons + "/fileexport.png", "Export View",
                              "<b>Function:</b> Save visible contents of the active        "
                              "viewport as a png, jpg, tiff <p><b>Hint:</b> Your local "
                              "installation may not support all formats.  </p>");
    exportAction->setEnabled(false);
    connect(exportAction.data(), &QAction::triggered, this, &FileTool::exportView);

    printAction = makeAction(parent, "&Print...", icons + "/fileprint.png", "Print",
                             "<b>Function:</b> Print visible contents of the active viewport "
                             "      <p><b>Shortcut:</b> Ctrl+P</b>");
    printAction->setShortcut(Qt::CTRL + Qt::Key_P);
    printAction->setEnabled(false);
    connect(printAction.data(), &QAction::triggered, this, &FileTool::print);

    // Its trigger is connected in addTo(Workspace), since the area whose windows it closes is not
    // known before that.
    closeAllAction = makeAction(parent, "&Close All...", QString(), "Close All",
                                "<b>Function:</b> Close all cube viewports.");

    // Belongs to the tool itself, whereas the actions above belong to the parent widget.
    exitAction = makeAction(this, "E&xit", icons + "/fileclose.png", QString(),
                            "<b>Function:</b>  Quit cubescope         "
                            "<p><b>Shortcut:</b> Ctrl+Q</p>");
    exitAction->setShortcut(Qt::CTRL + Qt::Key_Q);
    connect(exitAction.data(), &QAction::triggered, this, &FileTool::exit);

    activate(true);
  }


  FileTool::~FileTool() = default;


  QWidget *FileTool::parentWidget() const {
    return qobject_cast<QWidget *>(parent());
  }


  void FileTool::error(const QString &text) {
    QMessageBox::information(parentWidget(), "Error", text, QMessageBox::Ok);
  }


  void FileTool::addTo(QMenu *menu) {
    for (QAction *action : {openAction.data(), browseAction.data(), saveAction.data(),
                            saveAsAction.data(), saveInfoAction.data(), exportAction.data(),
                            printAction.data(), closeAllAction.data(), exitAction.data()}) {
      menu->addAction(action);
    }
  }


  void FileTool::addToPermanent(QToolBar *bar) {
    bar->addAction(openAction);
    bar->addAction(exportAction);
    bar->addAction(printAction);
    bar->addAction(exitAction);
  }


  // Call this once for a workspace: a second call would repeat the connections, and a cube written
  // by Save As would then be opened twice. The fileSelected signal connected here is the one
  // saveAsCubeByOption emits for its finished output.
  void FileTool::addTo(Workspace *ws) {
    Tool::addTo(ws);
    connect(this, &FileTool::fileSelected, ws, qOverload<QString>(&Workspace::addCubeViewport));
    connect(closeAllAction.data(), &QAction::triggered, ws->mdiArea(),
            &QMdiArea::closeAllSubWindows);
  }


  // Makes the shared filter list and directory usable before a dialog takes references to them.
  // The contains test keeps the two standard filters from being added again at each opening, while
  // filters the user typed earlier stay in the list.
  void FileTool::prepareChooser() {
    if (!filterList.contains(CubeFilter)) {
      filterList.append(CubeFilter);
      filterList.append(AllFilter);
    }
    if (!dir.exists()) {
      dir = QDir(QDir::currentPath());
    }
  }


  // Returns while the dialog is still on screen. The dialog works directly on this tool's
  // filterList and dir, so a typed filter or a new directory is there for the next dialog. Files
  // arrive later, one call of the lambda for each, and the workspace as context ends the
  // connection when it is destroyed.
  void FileTool::open() {
    prepareChooser();
    FileDialog *dialog = new FileDialog("Open", filterList, dir, parentWidget());
    dialog->show();
    if (workspace()) {
      connect(dialog, &FileDialog::fileSelected, workspace(), [this](const QString &name) {
        if (mayRead(name)) workspace()->addCubeViewport(name);
      });
    }
  }


  // Tells the user about a refused name itself, so callers just skip that file. When several files
  // were chosen, the others are still opened.
  bool FileTool::mayRead(const QString &cubeName) {
    try {
      ChosenFileName::requireCubeName(cubeName);
    }
    catch (IException &e) {
      QMessageBox::critical(parentWidget(), "Error", e.toString(), QMessageBox::Ok);
      return false;
    }
    return true;
  }


  void FileTool::browse() {
    prepareChooser();
    BrowseDialog *dialog = new BrowseDialog("Browse", filterList, dir, parentWidget());
    dialog->show();
    if (workspace()) {
      connect(dialog, &BrowseDialog::fileSelected, workspace(), [this](const QString &name) {
        if (mayRead(name)) workspace()->addBrowseView(name);
      });
    }
  }


  // Reached from the menu action, from the edit tool's button and from the tracked viewport's
  // saveChanges signal. It acts on the current viewport, not on the sender, so a caller must make
  // the right viewport current first.
  void FileTool::save() {
    MdiCubeViewport *viewport = cubeViewport();
    if (!viewport) {
      error("No active cube to save");
      return;
    }
    // Through connectEditTool this runs EditTool::save(viewport), which records the undo depth as
    // saved. With a direct connection that is finished before the cube is reopened below.
    emit saveChanges(viewport);
    saveAction->setEnabled(false);
    viewport->reopenCube("rw");
  }


  // Joins the two tools in a round trip: the edit tool's save() signal runs FileTool::save, which
  // emits saveChanges, which runs the edit tool's save(CubeViewport *) slot. The overloads must be
  // picked explicitly, because the signal without a parameter and the slot with one share a name.
  // Connecting the slot's overload rather than the signal is also what ends the round trip.
  void FileTool::connectEditTool(EditTool *editTool) {
    connect(editTool, qOverload<>(&EditTool::save), this, &FileTool::save);
    connect(editTool, &EditTool::saveAs, this, &FileTool::saveAs);
    connect(editTool, &EditTool::cubeChanged, this, &FileTool::enableSave);
    connect(this, &FileTool::saveChanges, editTool, qOverload<CubeViewport *>(&EditTool::save));
  }


  // Like save, this names the current viewport rather than the one that sent the signal.
  void FileTool::discard() {
    emit discardChanges(cubeViewport());
  }


  void FileTool::enableSave(bool enable) {
    saveAction->setEnabled(enable);
  }


  void FileTool::print() {
    MdiCubeViewport *viewport = cubeViewport();
    if (!viewport) {
      error("No active cube to print");
      return;
    }
    // Never freed: it keeps the user's print settings until the program ends.
    static QPrinter *printer = new QPrinter(QPrinter::ScreenResolution);
    // Page size and colour mode are set again before each dialog, so they start from the current
    // viewport while the user can still change them. The other settings carry over from the last
    // print.
    printer->setPageSize(QPageSize(QPageSize::Letter));
    printer->setColorMode(QPrinter::GrayScale);
    if (viewport->isColor()) {
      printer->setColorMode(QPrinter::Color);
    }
    if (!GuiServices::printDialog(printer, parentWidget())) return;

    const QImage image = viewport->viewport()->grab().toImage();
    QPainter painter(printer);
    const QRect page = painter.viewport();
    QSize size = image.size();
    // The picture is fitted to the page without distortion: an 800 by 400 image on a 600 by 900
    // page is scaled to 600 by 300 at the top left. The window set below makes one logical unit
    // equal one image pixel, so drawing at 0, 0 fills exactly that area.
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    painter.setWindow(image.rect());
    painter.drawImage(0, 0, image);
  }


  // Asks for an output name and lets finish turn it into the name that will be written. The result
  // is empty when the user cancels, when finish refuses the name by returning an empty string, or
  // when replacing an existing file is declined. Callers must treat an empty result as a request
  // to write nothing.
  QString FileTool::chooseOutputFile(const QString &filter, const QString &suffix,
                                     const std::function<QString(const QString &)> &finish) {
    QString chosen;
    if (GuiServices::hooks().saveFileName) {
      chosen = GuiServices::getSaveFileName(parentWidget(), "Choose output file", lastSavePath,
                                            filter);
    }
    else {
      // The dialog adds the ending itself, so that its question before replacing a file
      // is asked of the name that is written.
      QFileDialog chooser(parentWidget(), "Choose output file", lastSavePath, filter);
      chooser.setOption(QFileDialog::DontUseNativeDialog);
      chooser.setAcceptMode(QFileDialog::AcceptSave);
      chooser.setDefaultSuffix(suffix);
      connect(&chooser, &QFileDialog::filterSelected, &chooser, [&chooser](const QString &f) {
        // Takes the ending out of the chosen filter: for "JPG (*.jpg)" the text after "*." is
        // "jpg)", and cutting at the bracket leaves "jpg". A filter without "*." keeps the
        // previous ending.
        const int dot = f.indexOf("*.");
        if (dot >= 0) chooser.setDefaultSuffix(f.mid(dot + 2).section(')', 0, 0));
      });
      if (chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty()) {
        chosen = chooser.selectedFiles().first();
      }
    }
    if (chosen.isEmpty()) return QString();
    const QString final = finish(chosen);
    // The dialog has already asked about the name it returned, so a second question is needed only
    // when finish changed it. For example, saveInfo turns "a.PVL" into "a.PVL.pvl", and that file
    // may exist without the user having been asked.
    if (!final.isEmpty() && final != chosen && QFileInfo::exists(final)) {
      const QMessageBox::StandardButton answer = QMessageBox::warning(
          parentWidget(), "Choose output file",
          tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(final).fileName()),
          QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
      if (answer != QMessageBox::Yes) return QString();
    }
    return final;
  }


  void FileTool::exportView() {
    MdiCubeViewport *viewport = cubeViewport();
    if (!viewport) {
      error("No active cube to export");
      return;
    }
    // Carries the bad ending out of the lambda, so that a refused name, which gets a message, can
    // be told apart from a cancelled dialog, which gets none.
    QString refused;
    const QString output =
        chooseOutputFile("PNG (*.png);;JPG (*.jpg);;TIF (*.tif)", "png",
                         [this, &refused](const QString &chosen) {
                           // Remembered even if the ending is refused below, so the next chooser
                           // starts from this name.
                           lastSavePath = chosen;
                           QString name = chosen;
                           const QString suffix = QFileInfo(name).suffix();
                           if (suffix.isEmpty()) {
                             // Both "view" and "view." become "view.png". An ending such as "jpeg"
                             // falls into the branch below and is refused, since only the three
                             // listed endings are accepted, in either case.
                             name += name.endsWith(".") ? "png" : ".png";
                           }
                           else if (suffix.compare("png", Qt::CaseInsensitive) != 0 &&
                                    suffix.compare("jpg", Qt::CaseInsensitive) != 0 &&
                                    suffix.compare("tif", Qt::CaseInsensitive) != 0) {
                             refused = suffix;
                             return QString();
                           }
                           return name;
                         });
    if (!refused.isEmpty()) {
      error(refused + " is an invalid extension.");
      return;
    }
    if (output.isEmpty()) return;
    const QPixmap picture = viewport->viewport()->grab();
    // A picture the user agreed to replace is replaced only by a whole one. The picture is
    // encoded first, since its writer does not tell of a write that fails before its end.
    const QByteArray format = QFileInfo(output).suffix().toLower().toLatin1();
    QBuffer encoded;
    bool saved = encoded.open(QIODevice::WriteOnly) && picture.save(&encoded, format.constData());
    try {
      if (saved) ReplacementFile::write(output, encoded.data(), "Unable to save " + output);
    }
    catch (IException &) {
      saved = false;
    }
    if (!saved) error("Unable to save " + output);
  }


  void FileTool::saveInfo() {
    MdiCubeViewport *viewport = cubeViewport();
    if (!viewport) {
      error("No active cube to save info");
      return;
    }
    const QString output = chooseOutputFile("PVL Files (*.pvl)", "pvl", [](const QString &c) {
      return c.endsWith(".pvl") ? c : c + ".pvl";
    });
    if (output.isEmpty()) return;
    // The name is checked before the information is gathered; a refusal is shown and nothing is
    // written.
    try {
      ChosenFileName::requireWhole(output);
    }
    catch (IException &e) {
      error(e.toString());
      return;
    }
    Pvl whatsThis;
    viewport->getAllWhatsThisInfo(whatsThis);
    // The chosen name may be a file the user agreed to replace: it is replaced only by
    // the whole text, so a write that fails before its end keeps it as it was.
    whatsThis.replace(output);
  }


  bool FileTool::closeAll() {
    // Walks a copy, because closing a window can change the list of viewports on the way.
    const QVector<MdiCubeViewport *> viewports = *cubeViewportList();
    for (MdiCubeViewport *viewport : viewports) {
      // A viewport that asks to save or discard while closing does so through save and discard,
      // which work on the current viewport. Each one is therefore made current before its window
      // is closed.
      setCubeViewport(viewport);
      if (QWidget *window = viewport->parentWidget()) {
        // The sub-window is the one that asks the viewport; its content widget lies between.
        QWidget *sub = qobject_cast<QMdiSubWindow *>(window) ? window : window->parentWidget();
        // A refused close, such as a cancelled question, stops the loop. Windows closed before it
        // stay closed, and the caller learns that not all of them went.
        if (!(sub ? sub : window)->close()) return false;
      }
    }
    return true;
  }


  void FileTool::exit() {
    if (ownerWidget) ownerWidget->close();
  }


  // Follows the current viewport. Only the tracked viewport's saveChanges and discardChanges
  // signals are connected, so a switch first disconnects the old viewport and then connects the
  // new one; otherwise returning to a viewport would connect it again and run save twice for one
  // signal.
  void FileTool::updateTool() {
    MdiCubeViewport *viewport = cubeViewport();
    if (viewport) {
      if (!trackedViewport) {
        trackedViewport = viewport;
        connect(viewport, &CubeViewport::saveChanges, this, &FileTool::save);
        connect(viewport, &CubeViewport::discardChanges, this, &FileTool::discard);
      }
      else if (trackedViewport != viewport) {
        const QWidget *window = viewport->parentWidget();
        // The title's trailing "*" is the sign of unsaved edits, so Save matches the viewport just
        // switched to.
        saveAction->setEnabled(window && window->windowTitle().endsWith("*"));
        disconnect(trackedViewport.data(), &CubeViewport::saveChanges, this, &FileTool::save);
        disconnect(trackedViewport.data(), &CubeViewport::discardChanges, this,
                   &FileTool::discard);
        trackedViewport = viewport;
        connect(viewport, &CubeViewport::saveChanges, this, &FileTool::save);
        connect(viewport, &CubeViewport::discardChanges, this, &FileTool::discard);
      }
      printAction->setEnabled(true);
    }
    else {
      trackedViewport = nullptr;
      printAction->setEnabled(false);
      saveAction->setEnabled(false);
    }
    exportAction->setEnabled(viewport);
    saveAsAction->setEnabled(viewport);
    saveInfoAction->setEnabled(viewport);
  }


  void FileTool::copy(Buffer &in, Buffer &out) {
    // The raw bytes mean the same only in the same pixel type; an output of another type
    // (a name asking for 8 or 16 bits with its range) takes the values, which its writes
    // convert.
    out.Copy(in, in.Type() == out.Type());
  }


  void FileTool::saveAs() {
    if (!cubeViewport()) {
      error("No active cube to save");
      return;
    }
    if (!filterList.contains(CubeFilter)) {
      filterList.append(CubeFilter);
    }
    if (!dir.exists()) {
      dir = QDir(lastSavePath);
    }
    // The old dialog is deleted along with its connection, so one Save As dialog exists at a time.
    // saveAsCubeByOption relies on this when it asks saveAsDialog for the kind of copy.
    if (saveAsDialog) {
      delete saveAsDialog;
      saveAsDialog = nullptr;
    }
    saveAsDialog = new SaveAsDialog("Save As", filterList, dir, parentWidget());
    connect(saveAsDialog.data(), &SaveAsDialog::fileSelected, this,
            &FileTool::saveAsCubeByOption);
    saveAsDialog->show();
  }


  // Tells whether writing this name would touch a file that a viewport of the workspace is
  // showing. The planned cube is only configured, not created: it supplies the list of files,
  // which depends on whether the label is attached.
  bool FileTool::isShown(const QString &fileName) {
    // Every file the output would write, under the name that any spelling of it reaches.
    Cube planned;
    const CubeAttributeOutput attributes{FileName(fileName)};
    planned.setLabelsAttached(attributes.labelAttachment() == Attached);
    QStringList written{canonicalName(FileName(fileName).expanded())};
    for (const QString &file : planned.filesCreatedBy(FileName(fileName).expanded())) {
      written << canonicalName(file);
    }
    if (!workspace()) return false;
    for (MdiCubeViewport *viewport : *workspace()->cubeViewportList()) {
      Cube *shown = viewport->cube();
      if (!shown) continue;
      if (shown->fileName() == fileName) return true;
      for (const QString &file : shown->fileNames()) {
        if (written.contains(canonicalName(file))) return true;
      }
    }
    return false;
  }


  // Second half of Save As, run when the dialog reports a name. The checks come first and return
  // before anything is created. After them the dialog's option and the viewport's scale pick one
  // of three ways to write, and the finished file is announced to the workspace.
  void FileTool::saveAsCubeByOption(QString fileName) {
    MdiCubeViewport *viewport = cubeViewport();
    if (!viewport) {
      error("No active cube to save");
      return;
    }
    if (fileName.isEmpty() || !saveAsDialog) {
      error("No output file selected");
      return;
    }
    try {
      ChosenFileName::requireCubeName(fileName, true);
    }
    catch (IException &e) {
      error(e.toString());
      return;
    }
    // Creating the output over a cube on display would destroy data that a viewport, perhaps the
    // very input of this copy, still reads.
    if (isShown(fileName)) {
      error("Output File is already open\n\"" + fileName + "\"");
      return;
    }
    // The writing methods below take scale and visible area from the tracked viewport, so it must
    // be set by now.
    if (!trackedViewport) trackedViewport = viewport;

    // The viewport's own cube: what it holds in memory and has not yet written is copied
    // too, and the file it came from is neither reopened nor rewritten.
    Cube *input = viewport->cube();
    const int type = saveAsDialog->getSaveAsType();
    const double scale = trackedViewport->scale();

    if (type == SaveAsDialog::FullImage) {
      std::unique_ptr<Cube> output(new Cube);
      copyCubeDetails(fileName, input, output.get(), input->sampleCount(), input->lineCount(),
                      input->bandCount());
      saveAsFullImage(input, output.get());
      // Closed before fileSelected is emitted, so the viewer opens a complete file.
      output->close();
    }
    else if (type == SaveAsDialog::ExportFullRes || scale == 1.0) {
      double ss, es, sl, el;
      trackedViewport->getCubeArea(ss, es, sl, el);
      // Both ends count, hence the added 1; the 0.5 rounds to the nearest whole number before the
      // cast truncates. An area from 1 to 100 gives 100 samples.
      const int samples = (int)(es - ss + 1 + 0.5);
      const int lines = (int)(el - sl + 1 + 0.5);
      std::unique_ptr<Cube> output(new Cube);
      copyCubeDetails(fileName, input, output.get(), samples, lines, input->bandCount());
      saveAs_FullResolution(input, output.get(), samples, lines);
      output->close();
    }
    else {
      try {
        saveAs_AsIs(input, fileName);
      }
      catch (IException &e) {
        // Nothing usable was written: the named file is not opened.
        QMessageBox box(QMessageBox::Critical, "Error",
                        "Cannot open file, please check permissions", QMessageBox::Ok,
                        parentWidget());
        box.setDetailedText(e.toString());
        box.exec();
        return;
      }
    }

    // The viewer opens the new file by its name alone: the output attributes the name
    // carried ("+8bit+0:255") are no attributes of an input.
    emit fileSelected(FileName(fileName).expanded());
    saveAction->setEnabled(false);
    lastSavePath = fileName;
  }


  // Sets up and creates an output cube, leaving its pixels to the caller. Size, byte order,
  // format, pixel type, range and label space shape the file, so all of them are set before
  // create. The caller still owns the cube and must close it.
  void FileTool::copyCubeDetails(const QString &fileName, Cube *in, Cube *out, int samples,
                                 int lines, int bands) {
    const CubeAttributeOutput attributes{FileName(fileName)};
    out->setDimensions(samples, lines, bands);
    out->setByteOrder(attributes.byteOrder());
    out->setFormat(attributes.fileFormat());
    out->setLabelsAttached(attributes.labelAttachment() == Attached);

    // The input's type is kept when the attributes ask for propagation; otherwise the type they
    // name is used. The range is applied afterwards, once the output knows its type.
    const PixelType type =
        attributes.propagatePixelType() ? in->pixelType() : attributes.pixelType();
    out->setPixelType(type);
    Process::applyPixelRange(*out, *in, attributes, fileName);

    // The label space only grows. An input label of 60000 bytes asks for 66144, and an output that
    // already reserves 70000 keeps its 70000.
    const int labelBytes = in->labelSize(true) + 6144;
    if (labelBytes > out->labelSize()) {
      out->setLabelSize(labelBytes);
    }

    out->create(FileName(fileName).expanded());

    // Groups and blobs follow create because they go into the output that now exists. Of the
    // blobs, only the three kinds listed here are copied.
    Process::copyCubeGroups(*in, *out);
    for (const char *type : {"Table", "Polygon", "OriginalLabel"}) {
      Process::copyBlobs(*in, *out, type);
    }
  }


  // Copies the cube line by line. Both managers start at their first position and advance
  // together, so line n of the input lands in line n of the output. This needs an output of the
  // same dimensions, which the caller has given it.
  void FileTool::saveAsFullImage(Cube *in, Cube *out) {
    LineManager inLine(*in);
    LineManager outLine(*out);
    inLine.first();
    outLine.first();
    const qint64 steps = std::max(inLine.positionCount(), outLine.positionCount());
    for (qint64 i = 0; i < steps; i++) {
      in->read(inLine);
      copy(inLine, outLine);
      out->write(outLine);
      inLine.advance();
      outLine.advance();
    }
  }


  // Cuts the visible area out of the cube without resampling, in each band. The output must
  // already be created with the same samples and lines that are passed here.
  void FileTool::saveAs_FullResolution(Cube *in, Cube *out, int samples, int lines) {
    double ss, es, sl, el;
    trackedViewport->getCubeArea(ss, es, sl, el);
    const int bands = in->bandCount();
    // On both axes the copy starts at the pixel whose area holds the viewport's edge, fills
    // every output line, and the label's area is exactly the pixels copied: at a
    // half-pixel offset the truncated edge is a pixel before the one shown.
    const int firstSample = (int)std::floor(ss + 0.5);
    const int firstLine = (int)std::floor(sl + 0.5);

    SubArea area;
    area.SetSubArea(in->lineCount(), in->sampleCount(), firstLine, firstSample,
                    firstLine + lines - 1, firstSample + samples - 1, 1.0, 1.0);
    PvlGroup results("Results");
    area.UpdateLabel(in, out, results);

    // One buffer for each pixel type, so that copy can compare the types and choose between raw
    // bytes and values.
    Portal inBuffer(samples, 1, in->pixelType());
    Portal outBuffer(samples, 1, out->pixelType());
    for (int band = 1; band <= bands; band++) {
      for (int outLine = 1; outLine <= lines; outLine++) {
        inBuffer.SetPosition(firstSample, firstLine + outLine - 1, band);
        in->read(inBuffer);
        copy(inBuffer, outBuffer);
        outBuffer.SetPosition(1, outLine, band);
        out->write(outBuffer);
      }
    }
  }


  // A scale above 1 shows the cube larger than it is. The caller has already dealt with exactly 1,
  // so the other branch receives the reduced views.
  void FileTool::saveAs_AsIs(Cube *in, const QString &fileName) {
    if (trackedViewport->scale() > 1.0) {
      saveAsEnlargedCube(in, fileName);
    }
    else {
      saveAsReducedCube(in, fileName);
    }
  }


  void FileTool::saveAsReducedCube(Cube *in, const QString &fileName) {
    const double scale = trackedViewport->scale();
    double ss, es, sl, el;
    trackedViewport->getCubeArea(ss, es, sl, el);
    const double sampleRange = es - ss + 1;
    const double lineRange = el - sl + 1;
    // With 1001 samples visible at a scale of 0.25, the product 250.25 becomes 250 output samples.
    const int samples = (int)(sampleRange * scale + 0.5);
    const int lines = (int)(lineRange * scale + 0.5);
    // The viewport's cube already serves the bands its name listed, so its band count
    // is the number of bands named, or all of them.
    const int bands = in->bandCount();

    ProcessByLine process;
    process.SetInputCube(in);
    Cube *output = process.SetOutputCube(FileName(fileName).expanded(), CubeAttributeOutput(),
                                         samples, lines, bands);
    process.ClearInputCubes();

    // The step is worked out from the rounded size and not from the scale, so the output spans the
    // whole area: 1001 input samples over 250 output samples give a step of 4.004, where 1 / 0.25
    // would give 4. The reducer is handed the input cube itself, which is why the process no
    // longer needs it in its own list.
    Nearest reducer(in, sampleRange / samples, lineRange / lines);
    reducer.setInputBoundary((int)ss, (int)es, (int)sl, (int)el);
    process.ProcessCubeInPlace(reducer, false);
    // The label is updated while the process still holds the output, before EndProcess finishes
    // with it.
    reducer.UpdateOutputLabel(output);
    process.EndProcess();
  }


  void FileTool::saveAsEnlargedCube(Cube *in, const QString &fileName) {
    const double scale = trackedViewport->scale();
    double ss, es, sl, el;
    trackedViewport->getCubeArea(ss, es, sl, el);
    // An area 100 samples wide at a scale of 2.5 gives 250 output samples.
    const int samples = (int)((es - ss + 1) * scale + 0.5);
    const int lines = (int)((el - sl + 1) * scale + 0.5);

    ProcessRubberSheet process(128, 8);
    process.SetInputCube(in);
    Cube *output = process.SetOutputCube(FileName(fileName).expanded(), CubeAttributeOutput(),
                                         samples, lines, in->bandCount());
    // Nearest neighbour repeats input pixels instead of blending them, so the enlarged cube holds
    // no values interpolated between neighbours.
    Interpolator interpolator(Interpolator::NearestNeighborKernel);
    Enlarge transform(in, scale, scale);
    // Limits the transform to the visible area and must come before StartProcess, which uses the
    // transform to find the input position of each output pixel.
    transform.SetInputArea((int)ss, (int)es, (int)sl, (int)el);
    process.StartProcess(transform, interpolator);
    transform.UpdateOutputLabel(output);
    process.EndProcess();
  }
}
