/*
 * Opens one control network at a time, shows it as a graphics item over the mosaic and colours
 * images by how the network connects them. Every way of opening, by project, by file or from saved
 * state, stores a file name and calls loadNetwork(), which first closes what is open. The network,
 * its graphics item and the enabled state of the buttons change together there and in
 * closeNetwork(). Widgets and item can also be destroyed by their Qt owners, so objectDestroyed()
 * nulls the matching pointer and the other methods test pointers before use.
 */
#include "MosaicControlNetTool.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>

#include "ChosenFileName.h"
#include "Control.h"
#include "ControlDisplayProperties.h"
#include "ControlList.h"
#include "ControlNet.h"
#include "ControlNetGraphicsItem.h"
#include "Directory.h"
#include "FileName.h"
#include "GuiServices.h"
#include "IException.h"
#include "IString.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageList.h"
#include "MosaicControlNetToolMovementConfigDialog.h"
#include "MosaicGraphicsScene.h"
#include "MosaicSceneWidget.h"
#include "Project.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

namespace Tavi {
  // Creates the widgets without a parent, in the state that belongs to no open network. The arrow
  // settings start with real thresholds, 10 measures and a residual of 5.0, though arrows are
  // hidden until a source is chosen.
  MosaicControlNetTool::MosaicControlNetTool(MosaicSceneWidget *scene)
      : MosaicTool(scene), m_controlNet(nullptr), m_controlNetGraphics(nullptr),
        m_movementArrowColorSource(ArrowsHidden), m_measureCount(10), m_residualMagnitude(5.0) {
    m_loadControlNetButton = makeButton("Open Network", "Open and load a control network",
                                        SLOT(openControlNet()));
    m_displayControlNetButton = makeButton(
        "Display",
        "Toggle the visibility of the control points and movement arrows in the network.",
        SLOT(displayControlNet()));
    // The checked state is what displayControlNet() copies to the item's visibility.
    m_displayControlNetButton->setCheckable(true);
    m_displayControlNetButton->setEnabled(false);
    m_displayConnectivity = makeButton(
        "Color Islands", "Color cubes the same if the control network has a connection between them",
        SLOT(displayConnectivity()));
    m_displayConnectivity->setEnabled(false);
    m_configMovement = makeButton(tr("Configure Movement Display"),
                                  tr("Show arrow from the apriori surface point to the adjusted "
                                     "surface point for each control point with this information"),
                                  SLOT(configMovement()));
    m_closeNetwork = makeButton("Close Network", "Close the currently open control network",
                                SLOT(closeNetwork()));
    m_closeNetwork->setEnabled(false);
    // Open and Close take turns: loadNetwork() hides the first and shows the second, and
    // closeNetwork() swaps them back.
    m_closeNetwork->setVisible(false);
    m_randomizeColors = makeButton("Color Images", "Color all cubes differently",
                                   SLOT(randomizeColors()));

    m_controlNetFileLabel = new QLabel;
    m_controlNetFileLabel->setToolTip("The filename of the currently open control network");
    // The label does not come from makeButton(), so its destruction has to be watched separately.
    connect(m_controlNetFileLabel, SIGNAL(destroyed(QObject *)), this,
            SLOT(objectDestroyed(QObject *)));
  }

  MosaicControlNetTool::~MosaicControlNetTool() {
    // The item stays with the scene, which deletes it with its other items.
    if (m_controlNetGraphics) {
      disconnect(m_controlNetGraphics, nullptr, this, nullptr);
    }
    m_controlNetGraphics = nullptr;
    // Each delete emits destroyed(), and objectDestroyed() nulls the member while this object is
    // still whole. The closeNetwork() call below therefore finds no widgets and skips them.
    delete m_loadControlNetButton;
    delete m_displayControlNetButton;
    delete m_displayConnectivity;
    delete m_configMovement;
    delete m_closeNetwork;
    delete m_randomizeColors;
    delete m_controlNetFileLabel;
    closeNetwork();
  }

  // The slot is the string made by the SLOT() macro and is resolved at run time, so a misspelt
  // name shows up only as a failed connection. Watching destroyed() is what keeps the member
  // pointers usable as tests elsewhere.
  QPushButton *MosaicControlNetTool::makeButton(const QString &text, const QString &toolTip,
                                                const char *slot) {
    QPushButton *button = new QPushButton(text);
    button->setToolTip(toolTip);
    connect(button, SIGNAL(clicked()), this, slot);
    connect(button, SIGNAL(destroyed(QObject *)), this, SLOT(objectDestroyed(QObject *)));
    return button;
  }

  QAction *MosaicControlNetTool::getPrimaryAction() {
    QAction *action = new QAction(this);
    action->setIcon(getIcon("NETMARK_molecola.png"));
    action->setToolTip("Control Net (c)");
    action->setShortcut(Qt::Key_C);
    action->setWhatsThis(
        "<b>Function:</b>  Display and analyze a control network<br><br>This tool shows you all "
        "of the control points in your network for which a latitude/longitude can be "
        "calculated. The control points are shown as color-coded '+' marks. The control points "
        "have a right-click menu and information about them can be seen just by hovering over "
        "them.<p><b>Shortcut:</b>  c</p> ");
    return action;
  }

  QWidget *MosaicControlNetTool::getToolBarWidget() {
    QWidget *widget = new QWidget;
    QHBoxLayout *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *part : QList<QWidget *>{m_displayControlNetButton, m_displayConnectivity,
                                          m_randomizeColors, m_configMovement, m_closeNetwork,
                                          m_loadControlNetButton, m_controlNetFileLabel}) {
      // A widget already destroyed along with an earlier tool bar is null and is passed over.
      if (part) {
        layout->addWidget(part);
      }
    }
    // Setting the layout makes the widget the parent of the buttons and label, so they are
    // destroyed with it, possibly before this tool.
    widget->setLayout(layout);
    return widget;
  }

  QString MosaicControlNetTool::projectPvlObjectName() const {
    return "MosaicControlNetTool";
  }

  PvlObject MosaicControlNetTool::toPvl() const {
    PvlObject obj(projectPvlObjectName());
    obj += PvlKeyword("FileName", m_controlNetFile);
    // False both for a hidden item and for no open network.
    const bool visible = m_controlNetGraphics && m_controlNetGraphics->isVisible();
    // Qualified because the class has a toString() of its own, which hides the one in the
    // namespace.
    obj += PvlKeyword("Visible", Tavi::toString(int(visible)));
    obj += PvlKeyword("Movement", toString(m_movementArrowColorSource));
    // A threshold that is not in use is left out altogether. A count of 0, for example, reads as
    // -1 here, writes no keyword and comes back from fromPvl() as -1.
    if (maxMovementColorMeasureCount() != -1) {
      obj += PvlKeyword("MovementColorMaxMeasureCount", Tavi::toString(m_measureCount));
    }
    if (maxMovementColorResidualMagnitude() != Null) {
      obj += PvlKeyword("MovementColorMaxResidualMagnitude", Tavi::toString(m_residualMagnitude));
    }
    return obj;
  }

  void MosaicControlNetTool::fromPvl(const PvlObject &obj) {
    // The file name is written even when no network is open, and an empty keyword value reads back
    // as "Null".
    const QString fileName = obj["FileName"][0];
    m_controlNetFile = fileName == "Null" ? QString() : fileName;
    // Without the keyword the present arrow source stays as it is, unlike the thresholds below.
    if (obj.hasKeyword("Movement")) {
      m_movementArrowColorSource = fromMovementColorSourceString(obj["Movement"][0]);
    }
    // A threshold the object leaves out is none, as the object is written
    // without the thresholds left empty; read as the default, it made the
    // state saved next hold a threshold this one did not.
    m_measureCount = obj.hasKeyword("MovementColorMaxMeasureCount")
                         ? toInt(obj["MovementColorMaxMeasureCount"][0])
                         : -1;
    m_residualMagnitude = obj.hasKeyword("MovementColorMaxResidualMagnitude")
                              ? toDouble(obj["MovementColorMaxResidualMagnitude"][0])
                              : Null;
    // Comes after the arrow settings are read, because loadNetwork() hands them to the item it
    // creates.
    loadNetwork();
    if (m_controlNetGraphics && m_displayControlNetButton) {
      m_displayControlNetButton->setChecked(toBool(obj["Visible"][0]));
      // Called directly because setChecked() does not emit clicked(), the signal this slot is
      // connected to.
      displayControlNet();
    }
  }

  MosaicControlNetTool::MovementColorSource MosaicControlNetTool::movementArrowColorSource() const {
    return m_movementArrowColorSource;
  }

  // Any count of 0 or less stands for no threshold and is reported as -1, so callers have one
  // value to test.
  int MosaicControlNetTool::maxMovementColorMeasureCount() const {
    return m_measureCount > 0 ? m_measureCount : -1;
  }

  double MosaicControlNetTool::maxMovementColorResidualMagnitude() const {
    // Folds each special pixel value into Null, so that toPvl() can decide with a plain
    // comparison.
    return IsSpecial(m_residualMagnitude) ? Null : m_residualMagnitude;
  }

  void MosaicControlNetTool::setMovementArrowColorSource(MovementColorSource source,
                                                         int brightestMeasureCount,
                                                         double brightestResidualMagnitude) {
    m_movementArrowColorSource = source;
    m_measureCount = brightestMeasureCount;
    m_residualMagnitude = brightestResidualMagnitude;
    // With no network open the settings just wait in the members until loadNetwork() passes them
    // on. When open, the two flags tell the item which threshold applies: ArrowsByMeasureCount
    // with 10 and 5.0 gives true, true, 10, false, 5.0.
    if (m_controlNetGraphics) {
      m_controlNetGraphics->setArrowsVisible(
          source != ArrowsHidden, source == ArrowsByMeasureCount, brightestMeasureCount,
          source == ArrowsByResidualMagnitude, brightestResidualMagnitude);
    }
  }

  // These texts are also the saved form of the source, and fromMovementColorSourceString() finds a
  // source by comparing with them. Changing one makes projects saved with the old text read as
  // hidden arrows.
  QString MosaicControlNetTool::toString(MovementColorSource source) {
    switch (source) {
      case ArrowsHidden:
        return "No movement arrows";
      case ArrowsBlack:
        return "Black movement arrows";
      case ArrowsByMeasureCount:
        return "Movement arrows colored by measure count";
      case ArrowsByResidualMagnitude:
        return "Movement arrows colored by residual magnitude";
    }
    return QString();
  }

  // Compares without regard to case. A text that matches no source gives ArrowsHidden.
  MosaicControlNetTool::MovementColorSource
  MosaicControlNetTool::fromMovementColorSourceString(QString string) {
    MovementColorSource result = ArrowsHidden;
    for (MovementColorSource each : {ArrowsHidden, ArrowsBlack, ArrowsByMeasureCount,
                                     ArrowsByResidualMagnitude}) {
      if (string.toLower() == toString(each).toLower()) {
        result = each;
      }
    }
    return result;
  }

  void MosaicControlNetTool::mouseButtonRelease(QPointF, Qt::MouseButton) {
  }

  void MosaicControlNetTool::updateTool() {
    // Asks for a network only while no file name is held. Cancelling the choice leaves the name
    // empty, so the question comes again the next time this runs on the active tool.
    if (isActive() && m_controlNetFile.isEmpty()) {
      openControlNet();
    }
  }

  void MosaicControlNetTool::openControlNet() {
    // With a directory, the choice is limited to networks in its project; otherwise any file can
    // be picked.
    if (getWidget() && getWidget()->directory()) {
      chooseProjectNetwork();
    }
    else {
      chooseNetworkFile();
    }
  }

  void MosaicControlNetTool::chooseProjectNetwork() {
    const QList<ControlList *> lists = getWidget()->directory()->project()->controls();
    if (lists.isEmpty()) {
      return;
    }
    QMap<QString, Control *> controlsByText;
    for (ControlList *list : lists) {
      for (Control *control : *list) {
        // The map leads from the text shown to its control. Inserting a text that is already there
        // replaces its control, so the list shows each text once.
        controlsByText.insert(
            tr("%1/%2").arg(list->name()).arg(control->displayProperties()->displayName()),
            control);
      }
    }
    // The map's keys come in ascending string order.
    const QStringList texts = controlsByText.keys();
    bool confirmed = false;
    const QString chosen = QInputDialog::getItem(nullptr, tr("Select control network"),
                                                 tr("Select control network"), texts, 0, false,
                                                 &confirmed);
    // The empty test also covers lists that hold no controls. The dialog does not allow editing,
    // so any other answer is one of the keys and the lookup below finds a control.
    if (!confirmed || chosen.isEmpty()) {
      return;
    }
    m_controlNetFile = controlsByText.value(chosen)->fileName();
    loadNetwork();
    checkDisplayWhenOpen();
  }

  void MosaicControlNetTool::chooseNetworkFile() {
    const QString chosen = GuiServices::getOpenFileName(
        getWidget(), "Select Control Net. File", QDir::currentPath(),
        "Control Networks (*.net);;All Files (*.*)");
    if (chosen.isEmpty()) {
      return;
    }
    ChosenFileName::requireWhole(chosen);
    // The expanded name is the one kept, so it is also what toPvl() saves and the label shortens.
    m_controlNetFile = FileName(chosen).expanded();
    loadNetwork();
    checkDisplayWhenOpen();
  }

  void MosaicControlNetTool::checkDisplayWhenOpen() {
    // A failed load leaves the closed page as it is, its Display button unchecked.
    if (m_controlNetGraphics && m_displayControlNetButton) {
      // Only brings the button into line: a graphics item is visible from the start, and
      // setChecked() does not run displayControlNet().
      m_displayControlNetButton->setChecked(true);
    }
  }

  // Replaces whatever is open by the network named in m_controlNetFile; an empty name just closes.
  // The buttons switch to the open state only after both the network and its item exist, so a
  // failure leaves them as closeNetwork() set them.
  void MosaicControlNetTool::loadNetwork() {
    // Copied because closeNetwork() clears the member along with the label.
    const QString fileName = m_controlNetFile;
    closeNetwork();
    // A failed load keeps the name, so that the next activation asks no more.
    m_controlNetFile = fileName;
    if (m_controlNetFileLabel) {
      m_controlNetFileLabel->setText(QFileInfo(fileName).fileName());
    }
    if (m_controlNetFile.isEmpty()) {
      return;
    }
    try {
      m_controlNet = new ControlNet(m_controlNetFile, nullptr);
      m_controlNetGraphics = new ControlNetGraphicsItem(m_controlNet, getWidget());
      connect(m_controlNetGraphics, SIGNAL(destroyed(QObject *)), this,
              SLOT(objectDestroyed(QObject *)));
      setMovementArrowColorSource(m_movementArrowColorSource, m_measureCount, m_residualMagnitude);
    }
    catch (IException &e) {
      // The item goes first, as it was built on the network. If reading the file is what failed,
      // both pointers are still null from closeNetwork() and the deletes do nothing.
      delete m_controlNetGraphics;
      m_controlNetGraphics = nullptr;
      delete m_controlNet;
      m_controlNet = nullptr;
      QMessageBox::information(getWidget(), "Error", "Invalid control network.\n" + e.toString(),
                               QMessageBox::Ok);
      return;
    }
    if (m_displayControlNetButton) m_displayControlNetButton->setEnabled(true);
    if (m_displayConnectivity) m_displayConnectivity->setEnabled(true);
    if (m_closeNetwork) {
      m_closeNetwork->setEnabled(true);
      m_closeNetwork->setVisible(true);
    }
    if (m_loadControlNetButton) {
      m_loadControlNetButton->setEnabled(false);
      m_loadControlNetButton->setVisible(false);
    }
  }

  // Returns the tool to the state without a network. It may be called with nothing open and with
  // any of the widgets already gone.
  void MosaicControlNetTool::closeNetwork() {
    if (m_controlNetGraphics) {
      // Deleting the item makes objectDestroyed() null the member, so the work is done through a
      // local pointer.
      ControlNetGraphicsItem *item = m_controlNetGraphics;
      if (getWidget() && item->scene()) {
        getWidget()->getScene()->removeItem(item);
      }
      delete item;
      m_controlNetGraphics = nullptr;
    }
    // Deleted after the item, which was created with a pointer to this network.
    delete m_controlNet;
    m_controlNet = nullptr;
    if (m_displayControlNetButton) {
      m_displayControlNetButton->setChecked(false);
      m_displayControlNetButton->setEnabled(false);
    }
    if (m_displayConnectivity) m_displayConnectivity->setEnabled(false);
    if (m_closeNetwork) {
      m_closeNetwork->setEnabled(false);
      m_closeNetwork->setVisible(false);
    }
    if (m_loadControlNetButton) {
      m_loadControlNetButton->setEnabled(true);
      m_loadControlNetButton->setVisible(true);
    }
    if (m_controlNetFileLabel) m_controlNetFileLabel->setText(QString());
    // With the name gone, updateTool() will ask for a network again.
    m_controlNetFile.clear();
  }

  void MosaicControlNetTool::displayControlNet() {
    if (m_controlNetGraphics && m_displayControlNetButton) {
      m_controlNetGraphics->setVisible(m_displayControlNetButton->isChecked());
    }
  }

  // Gives all images of one connected island the same colour and different islands different ones.
  // The first image found lends the island its own colour unless an earlier island has it; then
  // random colours are drawn until one is unused. If A and B form one island, C another, and A and
  // C are both red, A and B become red and C gets a new colour.
  void MosaicControlNetTool::displayConnectivity() {
    if (!m_controlNet || !getWidget()) {
      return;
    }
    // A working copy: takeImage() removes what it finds, so no entry is coloured twice and later
    // searches get shorter.
    ImageList images = getWidget()->images();
    QList<QColor> usedColors;
    for (const QList<QString> &island : m_controlNet->GetSerialConnections()) {
      QColor islandColor;
      for (const QString &serialNumber : island) {
        Image *image = takeImage(serialNumber, images);
        // The network may name images that are not in the mosaic.
        if (!image) {
          continue;
        }
        // Runs only until the island has a colour, so its later images skip it. Should an image's
        // own colour be invalid, it is noted as used and the next round draws a random one.
        while (!islandColor.isValid()) {
          const QColor current =
              image->displayProperties()->getValue(ImageDisplayProperties::Color).value<QColor>();
          if (!usedColors.contains(current)) {
            usedColors.append(current);
            islandColor = current;
          }
          else {
            const QColor drawn = ImageDisplayProperties::randomColor();
            if (!usedColors.contains(drawn)) {
              usedColors.append(drawn);
              islandColor = drawn;
            }
          }
        }
        image->displayProperties()->setColor(islandColor);
      }
    }
  }

  Image *MosaicControlNetTool::takeImage(QString serialNumber, ImageList &images) {
    if (!m_controlNet || !m_controlNetGraphics) {
      return nullptr;
    }
    // Serial numbers are matched to images by file name, and the graphics item does the
    // translation; without it nothing can be found.
    const QString fileName = m_controlNetGraphics->snToFileName(serialNumber);
    for (int i = 0; i < images.count(); i++) {
      if (images[i]->fileName() == fileName) {
        return images.takeAt(i);
      }
    }
    return nullptr;
  }

  void MosaicControlNetTool::randomizeColors() {
    if (!getWidget()) {
      return;
    }
    // Needs no open network, as it works on the mosaic's images alone.
    for (Image *image : getWidget()->images()) {
      image->displayProperties()->setColor(ImageDisplayProperties::randomColor());
    }
  }

  void MosaicControlNetTool::configMovement() {
    // Null when the parent is not a widget, in which case the dialog opens as a window of its own.
    QWidget *parentWidget = qobject_cast<QWidget *>(parent());
    MosaicControlNetToolMovementConfigDialog *dialog =
        new MosaicControlNetToolMovementConfigDialog(this, parentWidget);
    // show() returns at once, so nothing here could delete the dialog later; it deletes itself on
    // closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
  }

  // By the time destroyed() is emitted only the QObject part of the object is left, so its address
  // may be compared but the object must not be cast down or used. A new widget or item that is
  // watched needs a line here, or its pointer is left dangling.
  void MosaicControlNetTool::objectDestroyed(QObject *object) {
    if (object == m_loadControlNetButton) m_loadControlNetButton = nullptr;
    if (object == m_displayControlNetButton) m_displayControlNetButton = nullptr;
    if (object == m_displayConnectivity) m_displayConnectivity = nullptr;
    if (object == m_configMovement) m_configMovement = nullptr;
    if (object == m_closeNetwork) m_closeNetwork = nullptr;
    if (object == m_randomizeColors) m_randomizeColors = nullptr;
    if (object == m_controlNetFileLabel) m_controlNetFileLabel = nullptr;
    if (object == m_controlNetGraphics) m_controlNetGraphics = nullptr;
  }
}
