/*
 * Runs the File menu of the point editor: choosing files, reading them, putting them in place and
 * writing the network back. Both ways of opening go through readCubeList() and then openNetwork(),
 * which swaps the new data in and tells the listeners by signals. The flag m_isDirty links the
 * rest: setDirty() raises it, a successful write or open lowers it, and open() and
 * mayLeaveNetwork() ask the user while it is up. Errors of the library are caught around reading
 * and writing and shown in a box.
 */
#include "PteditFileTool.h"

#include <memory>

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>

#include "Application.h"
#include "ChosenFileName.h"
#include "Camera.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "FileName.h"
#include "GuiServices.h"
#include "IException.h"
#include "MdiCubeViewport.h"
#include "Progress.h"
#include "PteditTool.h"
#include "PteditWaitCursor.h"
#include "SerialNumber.h"
#include "SerialNumberList.h"
#include "Target.h"
#include "Workspace.h"

namespace Tavi {
  namespace {
    // Shared by the open and the save box, so both offer the same file kinds.
    const char *const NetworkFilter =
        "Control net (*.net *.cnet *.ctl);;Pvl file (*.pvl);;Text file (*.txt);;All (*)";
  }


  PteditFileTool::PteditFileTool(PteditTool *pteditTool, QWidget *parent)
      : FileTool(parent), m_isDirty(false), m_pteditTool(pteditTool) {
    openAction->setText("Open control network and cube list");
    openAction->setToolTip("Open control network and cube list");
    openAction->setWhatsThis("<b>Function:</b> Open a <i>control network</i>        "
                             "<p><b>Shortcut:</b>  Ctrl+O\n</p>");

    saveAsAction->setText("Save Control Network &As...");
    saveAsAction->setWhatsThis("<b>Function:</b> Save the current <i>control network</i> under "
                               "chosen filename");
    saveAsAction->setEnabled(true);

    // Both source actions belong to the parent widget and are held here by QPointer, which turns
    // null if the widget deletes them first. They stay disabled until openNetwork() has put a
    // network in place.
    m_openGround = new QAction(parent);
    m_openGround->setText("Open &Ground Source");
    m_openGround->setStatusTip("Open a ground source for choosing ground points");
    m_openGround->setWhatsThis("<b>Function:</b> Open and display a ground source for choosing "
                               "ground points.This can be level1, level2 or dem cube.");
    m_openGround->setEnabled(false);
    // Joined signal to signal: the click is passed on as newGroundFile(), and PteditJoins leads
    // that to the point editor tool.
    connect(m_openGround.data(), &QAction::triggered, this, &PteditFileTool::newGroundFile);

    m_openDem = new QAction(parent);
    m_openDem->setText("Open &Radius Source");
    m_openDem->setWhatsThis("<b>Function:</b> Open a DEM for determining the radius when "
                            "choosing ground points.  This is not the file that will be "
                            "displayed to be used for visually picking points.  This is "
                            "strictly used to determine the radius value.");
    m_openDem->setEnabled(false);
    connect(m_openDem.data(), &QAction::triggered, this, &PteditFileTool::newDemFile);
  }


  PteditFileTool::~PteditFileTool() = default;


  QWidget *PteditFileTool::parentWidget() const {
    return qobject_cast<QWidget *>(parent());
  }


  void PteditFileTool::error(const QString &text) {
    QMessageBox::information(parentWidget(), "Error", text, QMessageBox::Ok);
  }


  // The list and the network are asked of the point editor tool at each call; no pointer to them
  // is kept here.
  SerialNumberList *PteditFileTool::serialNumberList() {
    return m_pteditTool->serialNumberList();
  }


  ControlNet *PteditFileTool::controlNet() {
    return m_pteditTool->controlNet();
  }


  void PteditFileTool::addTo(QMenu *menu) {
    menu->addAction(m_openGround);
    menu->addAction(m_openDem);
    menu->addSeparator();
    FileTool::addTo(menu);
  }


  int PteditFileTool::askToSave(const QString &title) {
    return QMessageBox::warning(parentWidget(), title,
                                "The control network files has been modified.\n"
                                "Do you want to save your changes?",
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                QMessageBox::Yes);
  }


  // Order matters: unsaved edits are settled first, then the cube list is read, and the network is
  // asked for last. Cancelling the list box or failing to read the list ends the run with the open
  // network untouched.
  void PteditFileTool::open() {
    if (m_isDirty) {
      const int answer = askToSave("Ptedit");
      if (answer == QMessageBox::Cancel) return;
      // The modified network is given up only once it was written, or on No.
      if (answer == QMessageBox::Yes && !saveNetworkAs()) return;
      m_isDirty = false;
    }

    const QString listFile =
        GuiServices::getOpenFileName(parentWidget(), "Select a list of cubes", ".",
                                     "List of cubes (*.lis *.lst *.list);;Text file "
                                     "(*.txt);;All (*)");
    if (listFile.isEmpty()) return;
    ChosenFileName::requireWhole(listFile);
    SerialNumberList cubes;
    if (!readCubeList(listFile, cubes)) return;
    // The box starts in the cube list's folder.
    const QString netFile = GuiServices::getOpenFileName(
        parentWidget(), "Select a control network", FileName(listFile).path(), NetworkFilter);
    ChosenFileName::requireWhole(netFile);
    openNetwork(cubes, netFile);
  }


  // Does not look at m_isDirty, so a caller that may hold unsaved edits has to ask
  // mayLeaveNetwork() first.
  void PteditFileTool::openFiles(const QString &listFile, const QString &netFile) {
    SerialNumberList cubes;
    if (readCubeList(listFile, cubes)) openNetwork(cubes, netFile);
  }


  bool PteditFileTool::readCubeList(const QString &listFile, SerialNumberList &cubes) {
    // The list and the network are made aside and take the editor's place only once both
    // are whole: a failed open keeps the open network, its list and its file name together,
    // so that a later save cannot write another network, or none, over that file.
    PteditWaitCursor wait;
    try {
      cubes = SerialNumberList(listFile, true, nullptr);
    }
    catch (IException &e) {
      // The wait cursor is given up before the box opens, since the box waits for the user.
      wait.restore();
      error("Error processing cube list.  \n" + e.toString());
      return false;
    }
    return true;
  }


  void PteditFileTool::openNetwork(SerialNumberList &cubes, const QString &netFile) {
    PteditWaitCursor wait;
    // Until the swap this holds the new network, and an early return frees it. After the swap it
    // holds the former network's contents, which live until this method returns, after the
    // listeners have run.
    std::unique_ptr<ControlNet> net(new ControlNet);
    // An empty name means a new network: it gets the user's name, and its target is taken from the
    // camera of the first listed cube alone.
    if (netFile.isEmpty()) {
      net->SetUserName(Application::UserName());
      Cube first;
      first.open(cubes.fileName(0), "r");
      net->SetTarget(first.camera()->target()->name());
    }
    else {
      try {
        Progress progress;
        net.reset(new ControlNet(netFile, &progress));
      }
      catch (IException &e) {
        wait.restore();
        error("Invalid control network.  \n" + e.toString());
        return;
      }
    }

    try {
      Progress progress;
      // Ties the network to the listed cubes while it is still aside; on an error the method
      // returns before the editor's list or network has changed.
      net->SetImages(cubes, &progress);
    }
    catch (IException &e) {
      wait.restore();
      error("Cannot initialize images in control network.  \n" + e.toString());
      return;
    }

    *serialNumberList() = cubes;
    // Swapped, not copied: the network keeps its object, and its points and cameras come
    // over whole.
    controlNet()->swap(*net);

    m_openGround->setEnabled(true);
    m_openDem->setEnabled(true);
    wait.restore();

    // Name and flag are set before the signals, so listeners meet the finished state, and a change
    // one of them reports through setDirty() still counts.
    m_cnetFileName = netFile;
    m_isDirty = false;
    // Sent when the list and the network are both in place: the navigator's resetList(), joined to
    // this signal, reads the two together.
    emit serialNumberListUpdated();
    emit controlNetworkUpdated(m_cnetFileName);
    emit newControlNetwork(controlNet());
  }


  void PteditFileTool::save() {
    // A slot must not let the error escape into the event loop; the edits stay marked unsaved.
    try {
      // The name is the one the last successful open or Save As stored.
      controlNet()->Write(m_cnetFileName, false);
    }
    catch (IException &e) {
      error("Error saving control network.  \n" + e.toString());
      return;
    }
    m_isDirty = false;
  }


  void PteditFileTool::saveAs() {
    saveNetworkAs();
  }


  // Name and flag change once the write has succeeded. After a cancel or an error the former file
  // name stays in use, the edits stay marked, and false tells open() and mayLeaveNetwork() to
  // stop.
  bool PteditFileTool::saveNetworkAs() {
    const QString fileName =
        GuiServices::getSaveFileName(parentWidget(), "Choose filename to save under", ".",
                                     NetworkFilter);
    if (fileName.isEmpty()) {
      error("Saving Aborted");
      return false;
    }
    try {
      ChosenFileName::requireWhole(fileName);
      controlNet()->Write(fileName, false);
    }
    catch (IException &e) {
      error("Error saving control network.  \n" + e.toString());
      return false;
    }
    m_cnetFileName = fileName;
    emit controlNetworkUpdated(fileName);
    m_isDirty = false;
    return true;
  }


  void PteditFileTool::exit() {
    if (mayLeaveNetwork()) QCoreApplication::quit();
  }


  // The save is tried for Yes alone, because || stops at No. Answering No leaves the flag up, so
  // another call asks again.
  bool PteditFileTool::mayLeaveNetwork() {
    if (!m_isDirty) return true;
    const int answer = askToSave("PteditTool");
    if (answer == QMessageBox::Cancel) return false;
    // A network that could not be written keeps the program running.
    return answer == QMessageBox::No || saveNetworkAs();
  }


  // Looks for an open viewport with this serial number and brings its window to the front; if
  // there is none, the file name goes out with fileSelected() to be opened.
  void PteditFileTool::loadImage(QString serialNumber) {
    const QString fileName = serialNumberList()->fileName(serialNumber);
    Workspace *workspace = m_pteditTool->workspace();
    for (MdiCubeViewport *viewport : *workspace->cubeViewportList()) {
      // A viewport may have no cube, and the comparison below dereferences it.
      if (!viewport->cube()) continue;
      // Compared by serial number and not by path, so the same image opened under another file
      // name counts as already open.
      if (SerialNumber::Compose(*viewport->cube(), false) == serialNumber) {
        // The MDI window is expected two parents above the viewport; a change in that nesting
        // makes the cast give null.
        QMdiSubWindow *window =
            qobject_cast<QMdiSubWindow *>(viewport->parentWidget()->parentWidget());
        workspace->mdiArea()->setActiveSubWindow(window);
        return;
      }
    }
    emit fileSelected(fileName);
  }


  // Goes through loadImage() once per measure, so cubes that are already open are activated and
  // not opened twice.
  void PteditFileTool::loadPointImages(ControlPoint *point) {
    for (int i = 0; i < point->GetNumMeasures(); i++) {
      loadImage((*point)[i]->GetCubeSerialNumber());
    }
  }


  void PteditFileTool::setDirty() {
    m_isDirty = true;
  }
}
