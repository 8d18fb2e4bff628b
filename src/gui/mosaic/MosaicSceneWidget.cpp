/*
 * Shows images as projected footprints in a graphics scene, keeps their stacking order and
 * selection, and saves and restores the view. Images arrive through addImages(); the first one
 * chooses a projection if none is set, and afterwards the scene rectangle is recomputed and the
 * view refitted or a saved view applied. A new projection reprojects the items before the old one
 * is let go. Scene events pass through eventFilter(), which turns them into signals. Restoring
 * needs the projection and the scene rectangle first, since a saved view is checked against that
 * rectangle.
 */
#include "MosaicSceneWidget.h"

#include <algorithm>
#include <sstream>
#include <cmath>

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsRectItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHelpEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QRubberBand>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QXmlStreamWriter>

#include "Camera.h"
#include "ChosenFileName.h"
#include "Cube.h"
#include "Directory.h"
#include "XmlStackedHandler.h"
#include "XmlStackedHandlerReader.h"
#include "Distance.h"
#include "FileName.h"
#include "GuiServices.h"
#include "IException.h"
#include "IString.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "MosaicAreaTool.h"
#include "MosaicControlNetTool.h"
#include "MosaicFindTool.h"
#include "MosaicGraphicsScene.h"
#include "MosaicGraphicsView.h"
#include "MosaicGridTool.h"
#include "MosaicPanTool.h"
#include "MosaicSceneItem.h"
#include "MosaicSelectTool.h"
#include "MosaicTrackTool.h"
#include "MosaicZoomTool.h"
#include "MoveDownOneSceneWorkOrder.h"
#include "MoveToBottomSceneWorkOrder.h"
#include "MoveToTopSceneWorkOrder.h"
#include "MoveUpOneSceneWorkOrder.h"
#include "Project.h"
#include "Projection.h"
#include "ProjectionConfigDialog.h"
#include "ProjectionFactory.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "TProjection.h"
#include "TabBar.h"
#include "Target.h"
#include "TextFile.h"
#include "ToolPad.h"

namespace Tavi {
  namespace {
    // The z value of the outline rectangle, which keeps it above the footprints however far their
    // values climb.
    const double LargestDouble = 1.7976931348623157e308;

    /**
     * Projections made for the scenes and shared among them: how many
     * scenes show each one. GUI thread only.
     */
    QHash<Projection *, int> &sharedProjections() {
      // Made at the first call and shared by the scenes of the program; shareProjection(),
      // holdSharedProjection() and releaseSharedProjection() are the functions that change it.
      static QHash<Projection *, int> holders;
      return holders;
    }
  }

  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  /**
   * Reads a "footprint2DView" element back into its scene: the projection,
   * then the images (added in one batch, then given their z values), then
   * the view, then the tools' objects, in document order.
   */
  class MosaicSceneWidget::XmlHandler : public XmlStackedHandler {
    public:
      explicit XmlHandler(MosaicSceneWidget *scene)
          : m_scene(scene), m_scrollBarXValue(-1), m_scrollBarYValue(-1) {}

      // Attributes are at hand only here, while an element's text is complete only at its end.
      // Ids, z values and scroll positions are therefore stored now and used in endElement().
      bool startElement(const QString &namespaceURI, const QString &localName,
                        const QString &qName, const QXmlAttributes &atts) override {
        XmlStackedHandler::startElement(namespaceURI, localName, qName, atts);
        // Cleared at the start and at the end of an element, so that white space between elements
        // does not get into the text of the next one.
        m_characters.clear();
        // Images are looked up by id in the project, so without a directory none can be restored.
        if (localName == "image" && m_scene->m_directory) {
          Image *image = m_scene->m_directory->project()->image(atts.value("id"));
          if (image) {
            m_imagesToAdd.append(image);
            m_imageZValues.append(atts.value("zValue").toDouble());
          }
          else if (!atts.value("id").isEmpty()) {
            // An id the project does not know is kept with its z value as the text it came as;
            // save() writes both out again, so the entry survives a load and save.
            m_scene->m_imagesNotHeld.append({atts.value("id"), atts.value("zValue")});
          }
        }
        else if (localName == "viewTransform") {
          m_scrollBarXValue = atts.value("scrollBarXValue").toInt();
          m_scrollBarYValue = atts.value("scrollBarYValue").toInt();
        }
        return true;
      }

      // The parser may deliver the text of one element in several pieces, so it is appended and
      // not assigned.
      bool characters(const QString &text) override {
        m_characters += text;
        return true;
      }

      bool endElement(const QString &namespaceURI, const QString &localName,
                      const QString &qName) override {
        const bool result = XmlStackedHandler::endElement(namespaceURI, localName, qName);
        if (localName == "projection") {
          std::stringstream text(pvlText(m_characters));
          PvlGroup mapping;
          text >> mapping;
          m_scene->setProjection(mapping);
          // As the PVL form does: a projection set before any image arrives
          // reprojects nothing, and the scene would stay without the ground
          // range a saved view is measured against (a zoom that range takes
          // past the scroll bars' ints was applied, and a network overlay
          // restored next made Qt's style divide by zero).
          m_scene->recalcSceneRect();
        }
        else if (localName == "images" && !m_imagesToAdd.isEmpty()) {
          // One batch gives one refit and one cubesChanged() for the whole list. addImage() first
          // stacks each new item on top; the saved z values replace that afterwards.
          m_scene->addImages(m_imagesToAdd);
          for (int i = 0; i < m_imagesToAdd.count(); i++) {
            // An image that could not be added has no item and is passed over; the two lists keep
            // the same index for the same image.
            if (MosaicSceneItem *item = m_scene->cubeToMosaic(m_imagesToAdd[i])) {
              item->setZValue(m_imageZValues[i]);
              // The limits are only widened: saved values of -2 and 7 make the minimum at most -2
              // and the maximum at least 7, so a later move to top or bottom still passes the
              // restored items.
              m_scene->m_minimumZ = std::min(m_scene->m_minimumZ, m_imageZValues[i]);
              m_scene->m_maximumZ = std::max(m_scene->m_maximumZ, m_imageZValues[i]);
            }
          }
        }
        else if (localName == "viewTransform") {
          QTransform transform;
          if (decodeTransform(m_characters, &transform) && m_scene->viewFits(transform)) {
            // The view needs its final size before the transform and scroll values mean anything.
            m_scene->m_graphicsView->show();
            QCoreApplication::processEvents();
            // The transform goes first, because the range of the scroll bars depends on it: values
            // set earlier would be cut to the old range.
            m_scene->m_graphicsView->setTransform(transform);
            m_scene->m_graphicsView->horizontalScrollBar()->setValue(m_scrollBarXValue);
            m_scene->m_graphicsView->verticalScrollBar()->setValue(m_scrollBarYValue);
          }
          else {
            // An unreadable transform, or one too large for this scene, shows the images refitted
            // instead.
            m_scene->refit();
          }
        }
        else if (localName == "toolData") {
          std::stringstream text(pvlText(m_characters));
          PvlObject toolObject;
          text >> toolObject;
          // Exact names here, unlike the PVL form's name comparison.
          for (MosaicTool *tool : m_scene->m_tools) {
            if (tool->projectPvlObjectName() == toolObject.name()) {
              tool->fromPvl(toolObject);
            }
          }
        }
        m_characters.clear();
        return result;
      }

    private:
      /**
       * The PVL text of an element without the control characters XML has
       * no room for: the reader passes them, the writer leaves them out, so
       * a value holding one would be wrapped for a length it does not have
       * once saved and read again.
       */
      static std::string pvlText(const QString &characters) {
        QString text;
        for (const QChar c : characters) {
          if (c >= QChar(' ') || c == '\t' || c == '\n' || c == '\r') {
            text += c;
          }
        }
        return toEightBit(text).toStdString();
      }

      MosaicSceneWidget *m_scene;
      QString m_characters;
      int m_scrollBarXValue;
      int m_scrollBarYValue;
      ImageList m_imagesToAdd;
      QList<double> m_imageZValues;
  };

  QT_WARNING_POP

  MosaicSceneWidget::MosaicSceneWidget(QStatusBar *status, bool showTools,
                                       bool internalizeToolBarsAndProgress, Directory *directory,
                                       QWidget *parent)
      : QWidget(parent), m_directory(directory), m_cubesSelectable(true),
        m_rubberBandEnabled(false), m_rubberBand(nullptr), m_projection(nullptr),
        m_outlineRect(nullptr), m_selectionBlocked(false), m_userHasTools(false),
        m_ownProjection(false), m_selectionQueued(false), m_selectionChangedAgain(false),
        m_minimumZ(0), m_maximumZ(0) {
    m_graphicsScene = new MosaicGraphicsScene(this);
    // The widget sees the scene's events before the scene does; eventFilter() decides which of
    // them go on to the items.
    m_graphicsScene->installEventFilter(this);

    m_graphicsView = new MosaicGraphicsView(m_graphicsScene, this);
    m_graphicsView->setScene(m_graphicsScene);
    m_graphicsView->setInteractive(true);
    m_graphicsView->setResizeAnchor(QGraphicsView::AnchorViewCenter);

    m_progress = new ProgressBar;
    m_progress->setVisible(false);

    QGridLayout *layout = new QGridLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    setLayout(layout);

    // A status bar is made here when the caller gave none but wants the parts kept inside. Without
    // tools no layout takes it, so m_unplacedStatusBar owns it; with tools the bottom row's layout
    // does.
    if (!status && internalizeToolBarsAndProgress) {
      status = new QStatusBar;
      if (!showTools) {
        m_unplacedStatusBar.reset(status);
      }
    }

    // The order of this list is the order in which the tools are added to pads, menus and bars and
    // in which their data is saved. The first one starts active.
    m_tools << new MosaicSelectTool(this) << new MosaicZoomTool(this) << new MosaicPanTool(this)
            << new MosaicControlNetTool(this) << new MosaicAreaTool(this) << new MosaicFindTool(this) << new MosaicGridTool(this);
    // The track tool is made only when there is a status bar to give it, from the caller or made
    // above.
    if (status) {
      m_tools << new MosaicTrackTool(this, status);
    }
    m_tools.first()->activate(true);

    if (showTools) {
      // With the parts kept inside, bars, pad, progress and status bar are laid out around the
      // view. Otherwise only the view is placed, and the owner fetches the rest through
      // getProgress(), addToPermanent() and the addTo() methods.
      if (internalizeToolBarsAndProgress) {
        m_permanentToolBar = new QToolBar("Standard Tools");
        m_permanentToolBar->setWhatsThis(
            "This area contains options that are always present in the footprint view");
        m_activeToolBar = new QToolBar("Active Tool", this);
        m_activeToolBar->setObjectName("Active Tool");
        m_activeToolBar->setWhatsThis("The currently selected tool's options will show up here. "
                                      "Not all tools have options.");
        QHBoxLayout *top = new QHBoxLayout;
        top->addWidget(m_permanentToolBar);
        top->addWidget(m_activeToolBar);
        layout->addLayout(top, 0, 0, 1, 2);

        layout->addWidget(m_graphicsView, 1, 0);

        m_toolPad = new ToolPad("Tool Pad", this);
        m_toolPad->setObjectName("Tool Pad");
        m_toolPad->setOrientation(Qt::Vertical);
        m_toolPad->setFloatable(true);
        layout->addWidget(m_toolPad, 1, 1);

        // The bar keeps its place while hidden: were the view to grow and
        // shrink with every load (the scene's and the network overlay's), its
        // scroll position would move each time, and a restored view with it.
        QSizePolicy keepPlace = m_progress->sizePolicy();
        keepPlace.setRetainSizeWhenHidden(true);
        m_progress->setSizePolicy(keepPlace);
        QHBoxLayout *bottom = new QHBoxLayout;
        bottom->addWidget(m_progress);
        bottom->addStretch();
        bottom->addWidget(status);
        layout->addLayout(bottom, 2, 0, 1, 2);

        addToPermanent(m_permanentToolBar);
        m_permanentToolBar->addSeparator();
        addTo(m_activeToolBar);
        addTo(m_toolPad);
      }
      else {
        layout->addWidget(m_graphicsView, 0, 0);
      }

      // From here on the scene counts as a primary one: fitInView() works, setOutlineRect() no
      // longer refits the view, and the progress texts say so.
      m_userHasTools = true;
      setWhatsThis("This is the mosaic scene. The opened cubes will be shown here. You can "
                   "fully interact with the files shown here.");
      // With the bars shown at all times, the viewport keeps its size when the scene grows past
      // it.
      m_graphicsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      m_graphicsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      m_graphicsView->setResizeZooming(false);
      // What is visible changes when the view scrolls and also when a zoom or a new scene
      // rectangle alters the range, so both signals report it.
      for (QScrollBar *bar : {m_graphicsView->horizontalScrollBar(), m_graphicsView->verticalScrollBar()}) {
        connect(bar, SIGNAL(valueChanged(int)), this, SLOT(sendVisibleRectChanged()));
        connect(bar, SIGNAL(rangeChanged(int, int)), this, SLOT(sendVisibleRectChanged()));
      }
    }
    else {
      // Without tools the view has no scroll bars to show and its visible part is not reported; it
      // follows the images through refit().
      layout->addWidget(m_graphicsView, 0, 0);
      m_graphicsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      m_graphicsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      setWhatsThis("This is the mosaic world view. The opened cubes will be shown here, but you "
                   "cannot zoom in. You can select cubes by dragging a box over them, zoom to a "
                   "particular cube by right clicking on it and selecting 'Zoom Fit', and many "
                   "other actions are available.");
    }

    m_minimumZ = 0;
    m_maximumZ = 0;

    connect(m_graphicsScene, SIGNAL(selectionChanged()), this, SLOT(onSelectionChanged()));
    // Queued, so that the items are updated from the event loop and not from inside the scene's
    // own selection change.
    connect(this, SIGNAL(queueSelectionChanged()), this, SLOT(onQueuedSelectionChanged()),
            Qt::QueuedConnection);
  }

  // Takes things down in the reverse of their need: items stop reporting, tools go while scene and
  // projection still exist, and the projection goes last.
  MosaicSceneWidget::~MosaicSceneWidget() {
    // The items go with the scene, after this widget's own parts.
    for (MosaicSceneItem *item : m_items) {
      // The items die later, with the scene. Still connected, their destroyed() would call
      // removeMosItem() on a widget whose members are already gone.
      disconnect(item, nullptr, this, nullptr);
    }
    // The rectangle belongs to the graphics scene, which deletes it; only the pointer is dropped.
    m_outlineRect = nullptr;
    qDeleteAll(m_tools);
    m_tools.clear();
    if (m_projection) {
      // A projection made for this scene alone is deleted. A borrowed one only loses this scene as
      // a holder, since other scenes may still draw with it.
      if (m_ownProjection) {
        delete m_projection;
      }
      else {
        releaseSharedProjection(m_projection);
      }
    }
    m_projection = nullptr;
    // A bar nobody placed has no parent.
    if (m_progress && !m_progress->parent()) {
      delete m_progress;
    }
  }

  // The bar has no parent until somebody places it in a layout; the destructor deletes it only if
  // that has not happened.
  QWidget *MosaicSceneWidget::getProgress() {
    return m_progress;
  }

  Directory *MosaicSceneWidget::directory() const {
    return m_directory;
  }

  // Only sets the flag; the band itself is made in eventFilter() at the next mouse press.
  void MosaicSceneWidget::enableRubberBand(bool enable) {
    m_rubberBandEnabled = enable;
  }

  void MosaicSceneWidget::addToPermanent(QToolBar *permanentToolBar) {
    m_mapButton = new QToolButton(this);
    // The tool bar becomes the button's parent when it is added below, so the button would outlive
    // this widget and call into it without this connection.
    connect(this, SIGNAL(destroyed()), m_mapButton, SLOT(deleteLater()));
    m_mapButton->setText(tr("View/Edit/Load Map File"));
    m_mapButton->setToolTip(tr("View/Edit/Load Map File"));
    m_mapButton->setIcon(QIcon(FileName("$base/icons/ographic.png").expanded()));
    m_mapButton->setWhatsThis(tr("This is the projection used by the mosaic scene. Cubes can not "
                                 "be shown in the scene without a projection, so if one is not "
                                 "selected, a default of Equirectangular will be used. The "
                                 "selected file should be a map file, examples are available in "
                                 "$base/templates/maps."));
    m_mapButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_mapButton, SIGNAL(clicked()), this, SLOT(configProjectionParameters()));

    // A projection may have been set before the button existed. Later changes are written to the
    // button by setProjection().
    if (m_projection) {
      PvlGroup mapping = m_projection->Mapping();
      m_mapButton->setText(mapping["ProjectionName"][0]);
    }

    m_quickMapAction = new QAction(this);
    m_quickMapAction->setText(tr("Quick Load Map"));
    m_quickMapAction->setToolTip(tr("Quick Load Map"));
    m_quickMapAction->setIcon(QIcon(FileName("$base/icons/quickopen.png").expanded()));
    m_quickMapAction->setWhatsThis(tr("This is the projection used by the mosaic scene. Cubes "
                                      "can not be shown in the scene without a projection, so if "
                                      "one is not selected, a default of Equirectangular will be "
                                      "used."));
    connect(m_quickMapAction, SIGNAL(triggered()), this, SLOT(quickConfigProjectionParameters()));

    permanentToolBar->addWidget(m_mapButton);
    permanentToolBar->addAction(m_quickMapAction);
  }

  void MosaicSceneWidget::configProjectionParameters() {
    ProjectionConfigDialog dialog(this, nullptr);
    dialog.exec();
  }

  // The same dialog as configProjectionParameters(), switched to its quick mode before it runs.
  void MosaicSceneWidget::quickConfigProjectionParameters() {
    ProjectionConfigDialog dialog(this, nullptr);
    dialog.setQuickConfig(true);
    dialog.exec();
  }

  void MosaicSceneWidget::addTo(ToolPad *toolPad) {
    for (MosaicTool *tool : m_tools) {
      tool->addTo(toolPad);
    }
  }

  void MosaicSceneWidget::addTo(QMenu *menu) {
    for (MosaicTool *tool : m_tools) {
      tool->addTo(menu);
    }
  }

  void MosaicSceneWidget::addTo(QToolBar *toolBar) {
    for (MosaicTool *tool : m_tools) {
      tool->addTo(toolBar);
    }
  }

  // Joined in the order of the tool list; a tool without view actions adds nothing.
  QList<QAction *> MosaicSceneWidget::getViewActions() {
    QList<QAction *> actions;
    for (MosaicTool *tool : m_tools) {
      actions.append(tool->getViewActions());
    }
    return actions;
  }

  // Each call makes a new pair of actions owned by this widget, so a caller asks once and keeps
  // them.
  QList<QAction *> MosaicSceneWidget::getExportActions() {
    QAction *exportView = new QAction(this);
    exportView->setText("&Export View...");
    connect(exportView, SIGNAL(triggered()), this, SLOT(exportView()));

    QAction *saveList = new QAction(this);
    saveList->setText("Save Entire Cube List (ordered by &view)...");
    connect(saveList, SIGNAL(triggered()), this, SLOT(saveList()));

    return {exportView, saveList};
  }

  // Chooses the mapping for a scene that has none, from the first image added. A map projected
  // cube passes on its own mapping; for others, where making a projection from the label throws,
  // the equirectangular template is completed with global ranges and the cube's target.
  PvlGroup MosaicSceneWidget::createInitialProjection(Image *image) {
    Cube *cube = image->cube();
    Pvl *label = cube->label();
    try {
      std::unique_ptr<Projection> projection = ProjectionFactory::CreateFromCube(*label);
      return projection->Mapping();
    }
    catch (IException &) {
      Pvl mapFile(FileName("$base/templates/maps/equirectangular.map").expanded());
      PvlGroup &mapping = mapFile.findGroup("Mapping");
      mapping += PvlKeyword("LatitudeType", "Planetocentric");
      mapping += PvlKeyword("LongitudeDirection", "PositiveEast");
      mapping += PvlKeyword("LongitudeDomain", "360");
      mapping += PvlKeyword("CenterLatitude", "0");
      mapping += PvlKeyword("CenterLongitude", "180");
      mapping += PvlKeyword("MinimumLatitude", "-90");
      mapping += PvlKeyword("MaximumLatitude", "90");
      mapping += PvlKeyword("MinimumLongitude", "0");
      mapping += PvlKeyword("MaximumLongitude", "360");
      try {
        // The radii come from the camera, the first as equatorial and the third as polar. If the
        // camera cannot be had, only the target's name is taken from the label, and
        // setProjection() then looks up both radii for that name.
        Camera *camera = cube->camera();
        Distance radii[3];
        camera->radii(radii);
        mapping += PvlKeyword("TargetName", camera->target()->name());
        mapping += PvlKeyword("EquatorialRadius", toString(radii[0].meters()), "meters");
        mapping += PvlKeyword("PolarRadius", toString(radii[2].meters()), "meters");
      }
      catch (IException &) {
        mapping += label->findGroup("Instrument", Pvl::Traverse)["TargetName"];
      }
      return mapping;
    }
  }

  // Makes a projection of this scene's own from a mapping group. The group is copied into a label
  // first, so the caller's group keeps its keywords when the radii are replaced.
  void MosaicSceneWidget::setProjection(const PvlGroup &mapping) {
    Pvl label;
    label.addGroup(mapping);
    // The grid and the saved state read both radii from the projection's
    // mapping, which keeps only what it was given: a lone radius is dropped
    // and both come from the target, as a cube's mapping gets them.
    PvlGroup &group = label.findGroup("Mapping");
    // Both radii or neither: a mapping with EquatorialRadius alone loses it here and gets a
    // matching pair from its TargetName, so that the two values do not come from different
    // sources.
    if (!group.hasKeyword("EquatorialRadius") || !group.hasKeyword("PolarRadius")) {
      for (const char *radius : {"EquatorialRadius", "PolarRadius"}) {
        if (group.hasKeyword(radius)) {
          group.deleteKeyword(radius);
        }
      }
      PvlGroup radii = TProjection::TargetRadii(mapping["TargetName"]);
      group += radii["EquatorialRadius"];
      group += radii["PolarRadius"];
    }
    std::unique_ptr<Projection> projection = ProjectionFactory::Create(label, false);
    setProjection(projection.release());
    // Set last, because the call above treats what it is given as borrowed and clears the flag.
    m_ownProjection = true;
  }

  // Installs a projection this scene does not own, unless the caller sets m_ownProjection
  // afterwards. Until the last line that flag still speaks of the old projection, and it decides
  // below how the old one goes.
  void MosaicSceneWidget::setProjection(Projection *projection) {
    PvlGroup mapping = projection->Mapping();
    if (m_mapButton) {
      m_mapButton->setText(tr("View/Edit %1 Projection").arg(mapping["ProjectionName"][0]));
    }

    Projection *old = m_projection;
    m_projection = projection;
    // Setting the same projection again is not counted a second time, or it would need one release
    // more than it gets.
    if (old != projection) {
      holdSharedProjection(projection);
    }
    reprojectItems();

    // Linked scenes switch to the new projection before the old one goes.
    emit projectionChanged(m_projection);

    if (old && old != projection) {
      if (m_ownProjection) {
        delete old;
      }
      else {
        releaseSharedProjection(old);
      }
    }
    m_ownProjection = false;
  }

  // Enters a projection with no holder yet; the scenes that set it raise the count. With two
  // scenes it goes from 0 to 1 to 2, and the release that brings it back to 0 deletes it. Entering
  // it twice leaves the count as it is.
  void MosaicSceneWidget::shareProjection(Projection *projection) {
    if (projection && !sharedProjections().contains(projection)) {
      sharedProjections().insert(projection, 0);
    }
  }

  // A projection that was not entered through shareProjection() is not counted, and
  // releaseSharedProjection() will not delete it either; its maker stays responsible for it.
  void MosaicSceneWidget::holdSharedProjection(Projection *projection) {
    auto found = sharedProjections().find(projection);
    if (found != sharedProjections().end()) {
      ++found.value();
    }
  }

  void MosaicSceneWidget::releaseSharedProjection(Projection *projection) {
    auto found = sharedProjections().find(projection);
    // The entry is erased together with the projection, so a new projection at the same address
    // cannot inherit an old count.
    if (found != sharedProjections().end() && --found.value() <= 0) {
      sharedProjections().erase(found);
      delete projection;
    }
  }

  // Projects the items anew one by one. An item that cannot be shown in the new projection is
  // reported and its image deleted; the others are still done.
  void MosaicSceneWidget::reprojectItems() {
    if (m_items.isEmpty()) {
      return;
    }
    m_progress->setText(m_userHasTools ? tr("Reprojecting primary scene")
                                       : tr("Reprojecting secondary scene"));
    const int count = m_items.count();
    // The bar moves in about twenty steps. For 45 items the step is 2 and the range 44 / 2 + 1 =
    // 23: 22 steps fall inside the loop and the last is set after it. Below 40 items the step is
    // 1.
    const int step = std::max(1, count / 20);
    m_progress->setRange(0, (count - 1) / step + 1);
    m_progress->setValue(0);
    m_progress->setVisible(true);

    int untilNextStep = step;
    // A copy is walked, so that the loop does not depend on m_items staying as it is meanwhile.
    const QList<MosaicSceneItem *> items = m_items;
    for (MosaicSceneItem *item : items) {
      try {
        item->reproject();
      }
      catch (IException &e) {
        // The item may have lost its image already and still be waiting for its own deletion; the
        // message then has an empty name.
        const QString name = item->image() ? item->image()->displayProperties()->displayName()
                                           : QString();
        IException removed(e, IException::ProgrammerError,
                           tr("The file [%1] is being removed due to not being able to project "
                              "onto the scene").arg(name),
                           TAVI_FILEINFO);
        removed.print();
        if (item->image()) {
          // Deleted later, so that neither the image nor its item vanishes while the loop still
          // holds it. The item goes after its image and leaves the lists through removeMosItem().
          item->image()->deleteLater();
        }
      }
      if (--untilNextStep == 0) {
        m_progress->setValue(m_progress->value() + 1);
        refit();
        untilNextStep = step;
      }
    }
    m_progress->setValue(m_progress->maximum());
    // The scene rectangle has to be renewed before the last refit, since the footprints may now
    // lie at quite different coordinates.
    recalcSceneRect();
    refit();
    m_progress->setVisible(false);
  }

  // Returns the new item, or null if the image is shown already. The constructor of the item may
  // throw; nothing is entered in the lists before that, so a failed image leaves no trace in them.
  MosaicSceneItem *MosaicSceneWidget::addImage(Image *image) {
    if (!m_projection) {
      // The first image decides the projection, and this must come before the item is made: its
      // constructor refuses a scene without one.
      setProjection(createInitialProjection(image));
    }
    if (cubeToMosaic(image)) {
      return nullptr;
    }

    MosaicSceneItem *item = new MosaicSceneItem(image, this);
    connect(item, &MosaicSceneItem::changed, m_graphicsView, &QGraphicsView::updateScene);
    // Taken before the item joins m_items, so the search for an equal z value looks at the other
    // items only.
    item->setZValue(takeNewItemZ(image));

    m_graphicsScene->addItem(item);
    m_items.append(item);
    // Display properties send the requests for moves and zooms, so they are the key by which
    // cubeToMosaic() finds the item.
    m_itemsByProperties[image->displayProperties()] = item;

    connect(item, &QObject::destroyed, this, &MosaicSceneWidget::removeMosItem);
    // These slots take no argument and find their item through sender(), which is the display
    // properties object.
    ImageDisplayProperties *properties = image->displayProperties();
    connect(properties, &ImageDisplayProperties::moveDownOne, this,
            qOverload<>(&MosaicSceneWidget::moveDownOne));
    connect(properties, &ImageDisplayProperties::moveToBottom, this,
            qOverload<>(&MosaicSceneWidget::moveToBottom));
    connect(properties, &ImageDisplayProperties::moveUpOne, this,
            qOverload<>(&MosaicSceneWidget::moveUpOne));
    connect(properties, &ImageDisplayProperties::moveToTop, this,
            qOverload<>(&MosaicSceneWidget::moveToTop));
    connect(properties, &ImageDisplayProperties::zoomFit, this,
            qOverload<>(&MosaicSceneWidget::fitInView));
    return item;
  }

  // Gives a new item its place in the stack. An ordinary one goes on top: with a maximum of 3 it
  // gets 4. One named in a loaded project gets its saved value back.
  double MosaicSceneWidget::takeNewItemZ(Image *image) {
    if (!m_pendingZValues || !m_pendingZValues->contains(image->id())) {
      m_maximumZ += 1;
      return m_maximumZ;
    }
    // An id may be listed several times; its values are handed out in the order they were saved.
    // The entry is removed with its last value, so an empty table means that the images of the
    // project are back.
    QList<double> &values = (*m_pendingZValues)[image->id()];
    const double z = values.takeFirst();
    if (values.isEmpty()) {
      m_pendingZValues->remove(image->id());
    }
    // A restored value that an item already holds pushes that item to the top.
    for (MosaicSceneItem *item : m_items) {
      if (item->zValue() == z) {
        // Example: with a maximum of 5 and a restored value of 2 already held, the holder moves to
        // 6 and the new item takes 2.
        m_maximumZ += 1;
        item->setZValue(m_maximumZ);
      }
    }
    m_maximumZ = std::max(m_maximumZ, z);
    return z;
  }

  // Adds the images as one batch. A failure is printed and the next image is tried; one that is
  // shown already is skipped by addImage().
  void MosaicSceneWidget::addImages(ImageList images) {
    m_progress->setText(m_userHasTools ? tr("Loading primary scene")
                                       : tr("Loading secondary scene"));
    m_progress->setRange(0, images.count() - 1);
    m_progress->setValue(0);
    m_progress->setVisible(true);

    for (Image *image : images) {
      try {
        addImage(image);
      }
      catch (IException &e) {
        e.print();
      }
      m_progress->setValue(m_progress->value() + 1);
    }

    // Before the view is set in either way: a saved view is measured against this rectangle, and
    // the scroll range follows from it.
    recalcSceneRect();
    // While a project is loaded in several batches, its saved view is applied again after each of
    // them, because the scene rectangle may have grown in between.
    if (m_pendingViewState) {
      applyPendingView();
    }
    else {
      refit();
    }
    // The saved view waits until every image it was saved with is back.
    if (!m_pendingZValues || m_pendingZValues->isEmpty()) {
      m_pendingViewState.reset();
    }

    m_progress->setVisible(false);
    // Emitted once for the batch, after the progress bar is hidden, and also if no image could be
    // added.
    emit cubesChanged();
  }

  // Needs m_pendingViewState to be set. It is stored only after viewStateReadable() accepted it,
  // so the keywords exist and both scroll values convert. The state itself is left for the caller
  // to drop.
  void MosaicSceneWidget::applyPendingView() {
    QTransform transform;
    if (!decodeTransform((*m_pendingViewState)["ViewTransform"][0], &transform) ||
        !viewFits(transform)) {
      refit();
      return;
    }
    m_graphicsView->setTransform(transform);

    const PvlKeyword &scroll = (*m_pendingViewState)["ScrollPosition"];
    // After the transform, which sets the range these values are cut to. The horizontal value
    // comes first, as toPvl() writes it.
    m_graphicsView->horizontalScrollBar()->setValue(toInt(scroll[0]));
    m_graphicsView->verticalScrollBar()->setValue(toInt(scroll[1]));
  }

  // Tests everything applyPendingView() reads later, so that a damaged project is found out here
  // and not halfway through changing the view.
  bool MosaicSceneWidget::viewStateReadable(const PvlObject &position) {
    QTransform transform;
    if (!position.hasKeyword("ViewTransform") || position["ViewTransform"].size() < 1 ||
        !decodeTransform(position["ViewTransform"][0], &transform) ||
        !position.hasKeyword("ScrollPosition") || position["ScrollPosition"].size() != 2) {
      return false;
    }
    const PvlKeyword &scroll = position["ScrollPosition"];
    try {
      // The values are not used; only the exception of a text that is no number matters.
      toInt(scroll[0]);
      toInt(scroll[1]);
    }
    catch (IException &) {
      return false;
    }
    return true;
  }

  bool MosaicSceneWidget::viewFits(const QTransform &transform) const {
    // The view's scroll bars count pixels in ints: a scene this transform
    // makes wider than that gives them a range Qt's style divides by zero.
    // A view only zooms and pans, so a perspective transform is none it saved.
    if (!transform.isAffine()) {
      return false;
    }
    // Over an empty scene (a projection without ground range, no image yet)
    // no zoom can be measured: the view then follows the scene as it grows,
    // and a network overlay restored next took it past the ints.
    const QRectF scene = m_graphicsView->sceneRect();
    if (scene.isEmpty()) {
      return false;
    }
    // Well inside the int limit of 2147483647. A scene edge at 1e7 meters passes with a scale of
    // 100, which gives 1e9, and is refused with 200.
    const double limit = 1e9;
    const QRectF shown = transform.mapRect(scene);
    for (double edge : {shown.left(), shown.right(), shown.top(), shown.bottom()}) {
      if (!std::isfinite(edge) || std::abs(edge) > limit) {
        return false;
      }
    }
    return true;
  }

  // Called when an item is destroyed, for whatever reason. It drops the item from both containers
  // and fits the scene rectangle to those that are left; the view's zoom stays as it is.
  void MosaicSceneWidget::removeMosItem(QObject *item) {
    // The item is destroyed: its entries are found by address as objects,
    // never by casting the dead object back to an item.
    auto isGone = [item](MosaicSceneItem *entry) { return static_cast<QObject *>(entry) == item; };
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(), isGone), m_items.end());
    for (auto entry = m_itemsByProperties.begin(); entry != m_itemsByProperties.end(); ++entry) {
      if (isGone(entry.value())) {
        m_itemsByProperties.erase(entry);
        // The erase has made the iterator invalid, so the loop has to end here; an item has one
        // entry only.
        break;
      }
    }
    recalcSceneRect();
    emit cubesChanged();
  }

  // Throws for a null image but returns null for one that is not shown here, so callers must test
  // the result.
  MosaicSceneItem *MosaicSceneWidget::cubeToMosaic(Image *image) {
    if (!image) {
      throw IException(IException::ProgrammerError, tr("Can not find a NULL image in the mosaic"),
                       TAVI_FILEINFO);
    }
    return cubeToMosaic(image->displayProperties());
  }

  MosaicSceneItem *MosaicSceneWidget::cubeToMosaic(DisplayProperties *displayProperties) {
    if (!displayProperties) {
      throw IException(IException::ProgrammerError,
                       tr("Can not find a NULL Display Properties in the mosaic"), TAVI_FILEINFO);
    }
    return m_itemsByProperties.value(displayProperties, nullptr);
  }

  // An item whose image is gone may still be in the list until its deferred deletion, hence the
  // test, which the other methods that list images repeat.
  ImageList MosaicSceneWidget::images() {
    ImageList images;
    for (MosaicSceneItem *item : m_items) {
      if (item->image()) {
        images.append(item->image());
      }
    }
    return images;
  }

  ImageList MosaicSceneWidget::getSelectedCubes() const {
    ImageList selected;
    for (MosaicSceneItem *item : m_items) {
      if (item->isSelected() && item->image()) {
        selected.append(item->image());
      }
    }
    return selected;
  }

  QStringList MosaicSceneWidget::cubeFileNames() {
    QStringList names;
    for (MosaicSceneItem *item : m_items) {
      if (item->image()) {
        names.append(item->image()->fileName());
      }
    }
    return names;
  }

  // An empty rectangle is replaced and not united while no footprint with an area has been met.
  // The outline is included, so that a view fitted to these bounds shows it too.
  QRectF MosaicSceneWidget::cubesBoundingRect() const {
    QRectF bounds;
    for (MosaicSceneItem *item : m_items) {
      if (bounds.width() <= 0 || bounds.height() <= 0) {
        bounds = item->boundingRect();
      }
      else {
        bounds = bounds.united(item->boundingRect());
      }
    }
    if (m_outlineRect) {
      bounds = bounds.united(m_outlineRect->boundingRect());
    }
    return bounds;
  }

  // The fraction is added on each side: 1000 by 500 widened by 0.1 becomes 1200 by 600, about the
  // same center.
  QRectF MosaicSceneWidget::widened(const QRectF &rect, double fraction) {
    const double xMargin = rect.width() * fraction;
    const double yMargin = rect.height() * fraction;
    return rect.adjusted(-xMargin, -yMargin, xMargin, yMargin);
  }

  // Does nothing while there are no bounds with an area, since fitting to an empty rectangle would
  // give no usable zoom.
  void MosaicSceneWidget::refit() {
    const QRectF bounds = cubesBoundingRect();
    if (bounds.width() > 0 && bounds.height() > 0) {
      m_graphicsView->fitInView(widened(bounds, 0.1), Qt::KeepAspectRatio);
      m_graphicsView->holdScrollRange();
    }
  }

  // Must be called by a signal, as it finds its images through sender(): display properties mean
  // their own item, an action means the image list in its data. The action holds a bare pointer,
  // so that list has to live as long as the action can be triggered. Called in any other way it
  // finds no bounds and returns.
  void MosaicSceneWidget::fitInView() {
    if (!m_userHasTools) {
      return;
    }
    QRectF bounds;
    if (DisplayProperties *properties = qobject_cast<DisplayProperties *>(sender())) {
      if (MosaicSceneItem *item = cubeToMosaic(properties)) {
        bounds = item->boundingRect();
      }
    }
    else if (QAction *action = qobject_cast<QAction *>(sender())) {
      if (ImageList *images = action->data().value<ImageList *>()) {
        for (Image *image : *images) {
          if (MosaicSceneItem *item = cubeToMosaic(image)) {
            bounds = bounds.united(item->boundingRect());
          }
        }
      }
    }
    // Nothing matched: no item for the sender, or an action without a list.
    if (bounds.width() == 0 && bounds.height() == 0) {
      return;
    }
    bounds = widened(bounds, 0.1);
    m_graphicsView->fitInView(bounds, Qt::KeepAspectRatio);
    m_graphicsView->holdScrollRange();
    m_graphicsView->centerOn(bounds.center());
  }

  // The limit that keeps scene coordinates to finite values of at most 1e10 on either axis. NaN
  // and infinity are refused by the first test.
  bool MosaicSceneWidget::withinLargestScene(const QPointF &point) {
    const double largestCoordinate = 1e10;
    for (double coordinate : {point.x(), point.y()}) {
      if (!std::isfinite(coordinate) || std::abs(coordinate) > largestCoordinate) {
        return false;
      }
    }
    return true;
  }

  bool MosaicSceneWidget::withinLargestScene(const QRectF &rect) {
    // The far corner is x + width: an infinite corner and width give NaN, which is refused.
    return withinLargestScene(rect.topLeft()) && withinLargestScene(rect.bottomRight());
  }

  // Sets the scene rectangle to the projection's range joined with the footprints and the outline.
  // It has to be called after a change of projection, images or item bounds; viewFits() and
  // setOutlineRect() measure against its result.
  void MosaicSceneWidget::recalcSceneRect() {
    if (!m_projection) {
      return;
    }
    // A projection without a ground range gives no range of its own: the images make the scene.
    // So does one whose range reaches past the largest scene.
    QRectF sceneRect;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    if (m_projection->XYRange(minX, maxX, minY, maxY)) {
      // The y axis is turned over: a range from -100 to 300 gets its top at -300 and its bottom at
      // 100, with a height of 400.
      const QRectF range(minX, -maxY, maxX - minX, maxY - minY);
      if (withinLargestScene(range)) {
        sceneRect = range;
      }
    }
    sceneRect = sceneRect.united(cubesBoundingRect());
    if (m_outlineRect && m_outlineRect->isVisible()) {
      sceneRect = sceneRect.united(m_outlineRect->boundingRect());
    }
    m_graphicsView->setSceneRect(sceneRect);
    m_graphicsView->holdScrollRange();
  }

  // Shows a rectangle, such as the one visibleRectChanged() of another scene reports. One that
  // reaches outside the scene rectangle is shown as none at all.
  void MosaicSceneWidget::setOutlineRect(QRectF outline) {
    const QRectF sceneRect = m_graphicsView->sceneRect();
    // Uniting leaves the scene rectangle unchanged exactly when the outline lies inside it.
    if (sceneRect.united(outline) != sceneRect) {
      outline = QRectF();
    }
    if (m_outlineRect) {
      m_outlineRect->setRect(outline);
    }
    else {
      // A cosmetic pen: one pixel wide whatever the zoom.
      m_outlineRect = m_graphicsScene->addRect(outline, QPen(Qt::black, 0), Qt::NoBrush);
      // Above the footprints, whatever z values they reach.
      m_outlineRect->setZValue(LargestDouble);
    }
    // A scene without tools keeps the outline in view by refitting; one with tools keeps the zoom
    // the user chose.
    if (!m_userHasTools) {
      refit();
    }
  }

  // Maps the view's corners to the scene. It is called on each change of a scroll bar, so slots
  // connected to the signal run often.
  void MosaicSceneWidget::sendVisibleRectChanged() {
    const QPointF topLeft = m_graphicsView->mapToScene(0, 0);
    const QPointF bottomRight = m_graphicsView->mapToScene(m_graphicsView->width(),
                                                           m_graphicsView->height());
    emit visibleRectChanged(QRectF(topLeft, bottomRight));
  }

  // Sees the events of the graphics scene first and sends them on as signals in scene coordinates.
  // True stops an event before the scene and its items get it, false lets it pass.
  bool MosaicSceneWidget::eventFilter(QObject *watched, QEvent *event) {
    Q_UNUSED(watched);
    switch (event->type()) {
      case QEvent::Enter:
        emit mouseEnter();
        return false;

      case QEvent::Leave:
        emit mouseLeave();
        return false;

      case QEvent::GraphicsSceneMousePress: {
        QGraphicsSceneMouseEvent *mouse = static_cast<QGraphicsSceneMouseEvent *>(event);
        // The band is a child of the view and is kept in view coordinates; the origin is
        // remembered, because the pointer may later move to any side of it.
        if (m_rubberBandEnabled) {
          if (!m_rubberBand) {
            m_rubberBand = new QRubberBand(QRubberBand::Rectangle, m_graphicsView);
          }
          if (!m_rubberBandOrigin) {
            m_rubberBandOrigin = std::make_unique<QPoint>();
          }
          *m_rubberBandOrigin = m_graphicsView->mapFromScene(mouse->scenePos());
          m_rubberBand->setGeometry(QRect(*m_rubberBandOrigin, QSize()));
          m_rubberBand->show();
        }
        emit mouseButtonPress(mouse->scenePos(), mouse->button());
        // The press goes on to the scene even while a band is started, and its signal is sent too.
        return false;
      }

      case QEvent::GraphicsSceneMouseMove: {
        QGraphicsSceneMouseEvent *mouse = static_cast<QGraphicsSceneMouseEvent *>(event);
        bool consumed = false;
        if (m_rubberBandEnabled && m_rubberBandOrigin && m_rubberBand) {
          // Normalized, since dragging up or to the left gives a rectangle of negative size.
          m_rubberBand->setGeometry(
              QRect(*m_rubberBandOrigin, m_graphicsView->mapFromScene(mouse->scenePos())).normalized());
          consumed = true;
        }
        emit mouseMove(mouse->scenePos());
        return consumed;
      }

      case QEvent::GraphicsSceneMouseRelease: {
        QGraphicsSceneMouseEvent *mouse = static_cast<QGraphicsSceneMouseEvent *>(event);
        bool completed = false;
        if (m_rubberBandEnabled && m_rubberBandOrigin && m_rubberBand) {
          const QRect band = m_rubberBand->geometry();
          // Tells a drag from a click with a slight slip: 6 by 5 pixels make 11 and count as a
          // band, 5 by 5 make 10 and do not.
          if (band.width() + band.height() > 10) {
            completed = true;
            emit rubberBandComplete(m_graphicsView->mapToScene(band).boundingRect(),
                                    mouse->button());
          }
          // The band ends with the release whether it was large enough or not, and before the next
          // press makes a new one.
          m_rubberBandOrigin.reset();
          delete m_rubberBand;
          m_rubberBand = nullptr;
        }
        // A finished band takes the place of the click: rubberBandComplete() was sent, so
        // mouseButtonRelease() is not, and the scene does not see the release.
        if (completed) {
          return true;
        }
        emit mouseButtonRelease(mouse->scenePos(), mouse->button());
        return false;
      }

      case QEvent::GraphicsSceneMouseDoubleClick:
        emit mouseDoubleClick(static_cast<QGraphicsSceneMouseEvent *>(event)->scenePos());
        return false;

      case QEvent::GraphicsSceneHelp: {
        QGraphicsSceneHelpEvent *help = static_cast<QGraphicsSceneHelpEvent *>(event);
        setToolTip(QString());
        for (QGraphicsItem *item : m_graphicsScene->items()) {
          if (item->contains(help->scenePos()) && !item->toolTip().isEmpty()) {
            setToolTip(item->toolTip());
            QToolTip::showText(help->screenPos(), toolTip());
            break;
          }
        }
        return true;
      }

      case QEvent::GraphicsSceneWheel: {
        QGraphicsSceneWheelEvent *wheel = static_cast<QGraphicsSceneWheelEvent *>(event);
        emit mouseWheel(wheel->scenePos(), wheel->delta());
        // Accepted and stopped here: the wheel belongs to the tools through mouseWheel(), and the
        // view must not scroll on it as well.
        event->accept();
        return true;
      }

      default:
        return false;
    }
  }

  // Shows one menu for the whole selection and returns true. With no image selected it returns
  // false and shows nothing, so the caller can go on with the event.
  bool MosaicSceneWidget::contextMenuEvent(QGraphicsSceneContextMenuEvent *event) {
    // A footprint of several polygons has each of them selected: its image is listed once, or
    // the actions would work on it as often (a z move taken twice, an undo restoring the value
    // it had set).
    ImageList selectedImages;
    QSet<MosaicSceneItem *> collected;
    for (QGraphicsItem *graphicsItem : m_graphicsScene->selectedItems()) {
      MosaicSceneItem *item = dynamic_cast<MosaicSceneItem *>(graphicsItem);
      // A selected polygon is a child of its footprint item, so the image is found one level up.
      if (!item && graphicsItem->parentItem()) {
        item = dynamic_cast<MosaicSceneItem *>(graphicsItem->parentItem());
      }
      if (item && item->image() && !collected.contains(item)) {
        collected.insert(item);
        selectedImages.append(item->image());
      }
    }
    if (selectedImages.isEmpty()) {
      return false;
    }

    QMenu menu;
    QAction *title = menu.addAction(tr("%L1 Selected Images").arg(selectedImages.count()));
    title->setEnabled(false);
    menu.addSeparator();

    Project *project = m_directory ? m_directory->project() : nullptr;
    QList<QAction *> actions = selectedImages.supportedActions(project);
    if (m_directory) {
      // The directory's actions refer to their list, which the menu keeps.
      ImageList *copy = new ImageList(selectedImages);
      // Owned by the menu, which ends with this function; the actions are triggered while it runs,
      // when the list still exists.
      copy->setParent(&menu);
      actions.append(nullptr);
      actions.append(m_directory->supportedActions(copy));
    }
    addActions(&menu, actions);
    menu.exec(event->screenPos());
    return true;
  }

  // A null entry becomes a separator. An action without a parent is given to the menu and deleted
  // with it; one that has a parent keeps it.
  void MosaicSceneWidget::addActions(QMenu *menu, const QList<QAction *> &actions) {
    for (QAction *action : actions) {
      if (!action) {
        menu->addSeparator();
        continue;
      }
      if (!action->parent()) {
        action->setParent(menu);
      }
      menu->addAction(action);
    }
  }

  // Offers actions for a list only when this scene shows every image in it; one unknown image
  // gives an empty result, as does an empty list. The actions keep the pointer to the list, so the
  // caller must keep the list alive for them.
  QList<QAction *> MosaicSceneWidget::supportedActions(ImageList *images) {
    QList<QAction *> actions;
    if (images->isEmpty()) {
      return actions;
    }
    for (Image *image : *images) {
      if (!cubeToMosaic(image)) {
        return actions;
      }
    }
    // The z-order moves are project work orders: a scene outside a project has none.
    if (Project *project = m_directory ? m_directory->project() : nullptr) {
      const QList<WorkOrder *> moves = {new MoveToTopSceneWorkOrder(this, project),
                                        new MoveUpOneSceneWorkOrder(this, project),
                                        new MoveToBottomSceneWorkOrder(this, project),
                                        new MoveDownOneSceneWorkOrder(this, project)};
      for (WorkOrder *move : moves) {
        move->setData(images);
        actions.append(move);
      }
      // The separator divides the moves from the zoom, and is left out where there are no moves.
      actions.append(nullptr);
    }
    QAction *zoomFit = new QAction(tr("Zoom Fit"), this);
    // fitInView() reads this pointer back when the action is triggered.
    zoomFit->setData(QVariant::fromValue(images));
    connect(zoomFit, SIGNAL(triggered()), this, SLOT(fitInView()));
    actions.append(zoomFit);
    return actions;
  }

  void MosaicSceneWidget::exportView() {
    QString output = GuiServices::getSaveFileName(
        parentWidget(), "Choose output file", QDir::currentPath() + "/untitled.png",
        "Images (*.png *.jpg *.tif)");
    if (output.isEmpty()) {
      return;
    }
    // Without a suffix the name gets ".png": "view" is saved as "view.png". The suffix then names
    // the format, so the two agree.
    if (QFileInfo(output).suffix().isEmpty()) {
      output += ".png";
    }
    const QString format = QFileInfo(output).suffix();
    QPixmap pixmap = m_graphicsScene->views().last()->grab();
    // A format Qt cannot write and a file that cannot be made both end here.
    if (!pixmap.save(output, format.toLatin1().data())) {
      QMessageBox::information(this, "Error", "Unable to save [" + output + "]");
    }
  }

  // Writes one file name per line, topmost image first. An existing file is replaced.
  void MosaicSceneWidget::saveList() {
    const QString output = GuiServices::getSaveFileName(
        parentWidget(), "Choose output file", QDir::currentPath() + "/files.lis",
        "List File (*.lis);;Text File (*.txt);;All Files (*.*)");
    if (output.isEmpty()) {
      return;
    }
    ChosenFileName::requireWhole(output);
    TextFile file(output, "overwrite", "");
    // A sorted copy: m_items keeps the order in which the images were added, which toPvl() and
    // save() write.
    QList<MosaicSceneItem *> sorted = m_items;
    std::sort(sorted.begin(), sorted.end(), zOrderGreaterThan);
    for (MosaicSceneItem *item : sorted) {
      if (item->image()) {
        file.PutLine(item->image()->fileName());
      }
    }
    // Closed here, so that a list the disk did not take is reported.
    file.Close();
  }

  // The text is the hexadecimal form of the nine doubles of the matrix: 72 bytes, 144 digits.
  // decodeTransform() expects the same stream version.
  QString MosaicSceneWidget::encodeTransform(const QTransform &transform) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Pinned, so that the 72 bytes stay those that older projects hold.
    stream.setVersion(QDataStream::Qt_4_8);
    stream << transform;
    return QString::fromLatin1(bytes.toHex());
  }

  // The result is written only on success, so a caller's transform stays as it was if false is
  // returned. Text of the wrong length is refused before it is read.
  bool MosaicSceneWidget::decodeTransform(const QString &text, QTransform *transform) {
    QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    const int EncodedSize = 9 * int(sizeof(double));
    if (bytes.size() != EncodedSize) {
      return false;
    }
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    stream.setVersion(QDataStream::Qt_4_8);
    QTransform decoded;
    stream >> decoded;
    // A matrix without an inverse would squash the scene flat, and no view position could be
    // mapped back to it.
    if (stream.status() != QDataStream::Ok || !decoded.isInvertible()) {
      return false;
    }
    *transform = decoded;
    return true;
  }

  // Collects projection, view position, tool objects and z values for a project file. Without a
  // projection there is nothing to place the rest in, so it throws, whereas save() writes nothing
  // in that case.
  PvlObject MosaicSceneWidget::toPvl() const {
    if (!m_projection) {
      throw IException(IException::UserError, "Cannot save a scene without a projection to a project file",
                       TAVI_FILEINFO);
    }
    PvlObject output("MosaicScene");
    output.addGroup(m_projection->Mapping());

    PvlObject position("SceneVisiblePosition");
    position += PvlKeyword("ViewTransform", encodeTransform(m_graphicsView->transform()));
    PvlKeyword scroll("ScrollPosition");
    scroll += toString(m_graphicsView->horizontalScrollBar()->value());
    scroll += toString(m_graphicsView->verticalScrollBar()->value());
    position += scroll;
    output.addObject(position);

    for (MosaicTool *tool : m_tools) {
      const QString name = tool->projectPvlObjectName();
      // A tool without an object name has nothing to save; the same test skips it in fromPvl().
      if (!name.isEmpty()) {
        PvlObject toolObject = tool->toPvl();
        // The name is set here, so that fromPvl() finds the object whatever name the tool gave it.
        toolObject.setName(name);
        output.addObject(toolObject);
      }
    }

    PvlObject zOrdering("ZOrdering");
    for (MosaicSceneItem *item : m_items) {
      if (item->image()) {
        PvlKeyword zValue("ZValue");
        zValue += item->image()->id();
        zValue += toString(item->zValue(), 14);
        // Appended, since the keywords all bear the same name; each holds an image id and its z
        // value with 14 digits.
        zOrdering.addKeyword(zValue, PvlContainer::Append);
      }
    }
    output.addObject(zOrdering);
    return output;
  }

  // Restores everything but the images, which arrive later through addImages(). Their z values and
  // the view are therefore kept as pending: takeNewItemZ() uses up the former, applyPendingView()
  // applies the latter.
  void MosaicSceneWidget::fromPvl(const PvlObject &project) {
    setProjection(project.findGroup("Mapping"));
    // Done at once, because without images setProjection() reprojects nothing and leaves the scene
    // rectangle as it was.
    recalcSceneRect();

    for (MosaicTool *tool : m_tools) {
      const QString name = tool->projectPvlObjectName();
      if (!name.isEmpty() && project.hasObject(name)) {
        tool->fromPvl(project.findObject(name));
      }
    }

    if (project.hasObject("ZOrdering")) {
      const PvlObject &zOrdering = project.findObject("ZOrdering");
      // A fresh table: values left over from an earlier project would otherwise go to images of
      // this one.
      m_pendingZValues = std::make_unique<QHash<QString, QList<double>>>();
      for (int i = 0; i < zOrdering.keywords(); i++) {
        const PvlKeyword &zValue = zOrdering[i];
        // Read before the id's entry is made: a bad value leaves no empty list behind.
        const double z = toDouble(zValue[1]);
        (*m_pendingZValues)[zValue[0]].append(z);
      }
    }

    // A damaged view position is no position: the images are shown refitted.
    if (project.hasObject("SceneVisiblePosition") &&
        viewStateReadable(project.findObject("SceneVisiblePosition"))) {
      m_pendingViewState = std::make_unique<PvlObject>(project.findObject("SceneVisiblePosition"));
      // A state that orders no image waits for none: its view applies now (a
      // project whose images are all gone would otherwise save the identity
      // view), and again with the first images that still arrive.
      if (!m_pendingZValues || m_pendingZValues->isEmpty()) {
        applyPendingView();
      }
    }
  }

  // The reader is given a bare pointer, so the handler is kept in m_xmlHandlers to outlive the
  // parsing that follows this call.
  void MosaicSceneWidget::load(XmlStackedHandlerReader *xmlReader) {
    m_xmlHandlers.push_back(std::make_unique<XmlHandler>(this));
    xmlReader->pushContentHandler(m_xmlHandlers.back().get());
  }

  // Writes the element that XmlHandler reads. The order matters there: the projection is needed
  // before the images, and both before the view transform.
  void MosaicSceneWidget::save(QXmlStreamWriter &stream, Project *, FileName) const {
    if (!m_projection) {
      return;
    }
    stream.writeStartElement("footprint2DView");

    PvlGroup mapping = m_projection->Mapping();
    std::stringstream text;
    text << mapping;
    stream.writeTextElement("projection", QString::fromStdString(text.str()));

    stream.writeStartElement("images");
    for (MosaicSceneItem *item : m_items) {
      if (item->image()) {
        stream.writeStartElement("image");
        stream.writeAttribute("id", item->image()->id());
        stream.writeAttribute("zValue", toString(item->zValue(), 14));
        stream.writeEndElement();
      }
    }
    // Images named in the loaded project that it did not hold are written back with the same text,
    // after those shown.
    for (const auto &entry : m_imagesNotHeld) {
      stream.writeStartElement("image");
      stream.writeAttribute("id", entry.first);
      stream.writeAttribute("zValue", entry.second);
      stream.writeEndElement();
    }
    stream.writeEndElement();

    stream.writeStartElement("viewTransform");
    stream.writeAttribute("scrollBarXValue", QString::number(m_graphicsView->horizontalScrollBar()->value()));
    stream.writeAttribute("scrollBarYValue", QString::number(m_graphicsView->verticalScrollBar()->value()));
    // The transform is the element's text and the scroll values are its attributes, which the
    // handler brings together again at the element's end.
    stream.writeCharacters(encodeTransform(m_graphicsView->transform()));
    stream.writeEndElement();

    for (MosaicTool *tool : m_tools) {
      const QString name = tool->projectPvlObjectName();
      if (!name.isEmpty()) {
        PvlObject toolObject = tool->toPvl();
        toolObject.setName(name);
        std::stringstream toolText;
        toolText << toolObject;
        stream.writeStartElement("toolData");
        stream.writeAttribute("objectName", name);
        stream.writeCharacters(QString::fromStdString(toolText.str()));
        stream.writeEndElement();
      }
    }

    stream.writeEndElement();
  }

  // Z order.

  double MosaicSceneWidget::moveToTop(MosaicSceneItem *item) {
    const double old = item->zValue();
    if (old != m_maximumZ) {
      item->setZValue(std::round(m_maximumZ + 1));
      m_maximumZ += 1;
    }
    return old;
  }

  // The mirror of moveToTop(): with a minimum of 0 an item at 3 goes to -1 and the minimum becomes
  // -1.
  double MosaicSceneWidget::moveToBottom(MosaicSceneItem *item) {
    const double old = item->zValue();
    if (old != m_minimumZ) {
      item->setZValue(std::round(m_minimumZ - 1));
      m_minimumZ -= 1;
    }
    return old;
  }

  // Finds the nearest item above or below among those whose bounding rectangles meet this one;
  // items elsewhere in the scene are passed over. The comparison is strict, so an item at the same
  // z value is no neighbour. Null means there is none on that side.
  MosaicSceneItem *MosaicSceneWidget::getNextItem(MosaicSceneItem *item, bool up) {
    const QRectF bounds = item->boundingRect();
    MosaicSceneItem *next = nullptr;
    for (MosaicSceneItem *other : m_items) {
      if (other == item || !other->boundingRect().intersects(bounds)) {
        continue;
      }
      const double z = other->zValue();
      if (up ? z > item->zValue() && (!next || z < next->zValue())
             : z < item->zValue() && (!next || z > next->zValue())) {
        next = other;
      }
    }
    return next;
  }

  double MosaicSceneWidget::moveUpOne(MosaicSceneItem *item) {
    const double old = item->zValue();
    if (MosaicSceneItem *next = getNextItem(item, true)) {
      moveZ(item, next->zValue() + 1, true);
    }
    return old;
  }

  double MosaicSceneWidget::moveDownOne(MosaicSceneItem *item) {
    const double old = item->zValue();
    if (MosaicSceneItem *next = getNextItem(item, false)) {
      moveZ(item, next->zValue() - 1, true);
    }
    return old;
  }

  // Puts an item at newZ and returns its old value. With shiftOthers the items between the two
  // places move by one to close the gap: with 1, 2 and 3, moving the first to 3 turns 2 into 1 and
  // 3 into 2. Moving the last to 1 turns 2 into 3 and 1 into 2.
  double MosaicSceneWidget::moveZ(MosaicSceneItem *item, double newZ, bool shiftOthers) {
    const double old = item->zValue();
    if (shiftOthers) {
      m_minimumZ = 0;
      m_maximumZ = 0;
      for (MosaicSceneItem *other : m_items) {
        double z = other->zValue();
        // The comparison with old is strict in both cases, so the moved item is not shifted itself
        // while it is still in the list's old order.
        if (newZ < old && z >= newZ && z < old) {
          z += 1;
        }
        else if (newZ > old && z <= newZ && z > old) {
          z -= 1;
        }
        m_minimumZ = std::min(m_minimumZ, z);
        m_maximumZ = std::max(m_maximumZ, z);
        other->setZValue(z);
      }
      item->setZValue(newZ);
    }
    else {
      // Without shifting, the others keep their values, and an item that already holds newZ goes
      // on holding it.
      item->setZValue(newZ);
      if (old == m_maximumZ && old > newZ) {
        m_maximumZ -= 1;
      }
      else if (old == m_minimumZ && old < newZ) {
        m_minimumZ += 1;
      }
    }
    return old;
  }

  // Null, with a warning, for an image this scene does not show; the moves then leave the stack
  // alone.
  MosaicSceneItem *MosaicSceneWidget::itemForZMove(Image *image) {
    MosaicSceneItem *item = cubeToMosaic(image);
    if (!item) {
      qWarning() << "The image" << image->displayProperties()->displayName()
                 << "is not shown in this scene and keeps its place";
    }
    return item;
  }

  // Returns the old z value, or 0 if the image is not shown. That 0 is also a possible z value, so
  // it does not tell the two cases apart.
  double MosaicSceneWidget::moveImage(Image *image, double (MosaicSceneWidget::*move)(MosaicSceneItem *)) {
    MosaicSceneItem *item = itemForZMove(image);
    return item ? (this->*move)(item) : 0;
  }

  // The result has one value per image in the order of the list, with 0 standing in for images not
  // shown, so both lists can be walked with the same index.
  QList<double> MosaicSceneWidget::moveImages(ImageList *images,
                                              double (MosaicSceneWidget::*move)(MosaicSceneItem *)) {
    QList<double> old;
    for (Image *image : *images) {
      old.append(moveImage(image, move));
    }
    return old;
  }

  double MosaicSceneWidget::moveToTop(Image *image) {
    return moveImage(image, &MosaicSceneWidget::moveToTop);
  }

  double MosaicSceneWidget::moveToBottom(Image *image) {
    return moveImage(image, &MosaicSceneWidget::moveToBottom);
  }

  double MosaicSceneWidget::moveUpOne(Image *image) {
    return moveImage(image, &MosaicSceneWidget::moveUpOne);
  }

  double MosaicSceneWidget::moveDownOne(Image *image) {
    return moveImage(image, &MosaicSceneWidget::moveDownOne);
  }

  // An image this scene does not show gives 0, and neither other items nor the z limits are
  // touched.
  double MosaicSceneWidget::moveZ(Image *image, double newZ, bool shiftOthers) {
    MosaicSceneItem *item = itemForZMove(image);
    return item ? moveZ(item, newZ, shiftOthers) : 0;
  }

  QList<double> MosaicSceneWidget::moveToTop(ImageList *images) {
    return moveImages(images, &MosaicSceneWidget::moveToTop);
  }

  QList<double> MosaicSceneWidget::moveToBottom(ImageList *images) {
    return moveImages(images, &MosaicSceneWidget::moveToBottom);
  }

  QList<double> MosaicSceneWidget::moveUpOne(ImageList *images) {
    return moveImages(images, &MosaicSceneWidget::moveUpOne);
  }

  QList<double> MosaicSceneWidget::moveDownOne(ImageList *images) {
    return moveImages(images, &MosaicSceneWidget::moveDownOne);
  }

  // Strict, as std::sort requires of its comparison: equal z values must not count as greater in
  // both directions.
  bool MosaicSceneWidget::zOrderGreaterThan(MosaicSceneItem *first, MosaicSceneItem *second) {
    return first->zValue() > second->zValue();
  }

  // For slots called by a signal of the display properties. Called directly, or by another kind of
  // sender, it finds no item and does nothing.
  void MosaicSceneWidget::moveSenderItem(double (MosaicSceneWidget::*move)(MosaicSceneItem *)) {
    DisplayProperties *properties = qobject_cast<DisplayProperties *>(sender());
    if (MosaicSceneItem *item = properties ? cubeToMosaic(properties) : nullptr) {
      (this->*move)(item);
    }
  }

  void MosaicSceneWidget::moveToTop() {
    moveSenderItem(&MosaicSceneWidget::moveToTop);
  }

  void MosaicSceneWidget::moveUpOne() {
    moveSenderItem(&MosaicSceneWidget::moveUpOne);
  }

  void MosaicSceneWidget::moveToBottom() {
    moveSenderItem(&MosaicSceneWidget::moveToBottom);
  }

  void MosaicSceneWidget::moveDownOne() {
    moveSenderItem(&MosaicSceneWidget::moveDownOne);
  }

  // Selection.

  void MosaicSceneWidget::setCubesSelectable(bool selectable) {
    // Setting the same value again is cheap; a real change goes through the items, whose
    // updateChildren() takes over the new flag.
    if (m_cubesSelectable == selectable) {
      return;
    }
    m_cubesSelectable = selectable;
    for (MosaicSceneItem *item : m_items) {
      item->updateChildren();
    }
  }

  // Returns the previous state for the caller to put back. That makes nesting work: when an item
  // blocks inside cubeDisplayChanged() and again in updateSelection(), the inner one restores
  // "blocked" and not "free".
  bool MosaicSceneWidget::blockSelectionChange(bool block) {
    const bool previous = m_selectionBlocked;
    m_selectionBlocked = block;
    return previous;
  }

  // Gathers changes that come in quick succession. Of three before the event loop runs, the first
  // queues a pass and the other two only set m_selectionChangedAgain; the first pass then queues
  // one more, and that one updates the items.
  void MosaicSceneWidget::onSelectionChanged() {
    if (m_selectionBlocked) {
      return;
    }
    if (m_selectionQueued) {
      m_selectionChangedAgain = true;
    }
    else {
      m_selectionQueued = true;
      emit queueSelectionChanged();
    }
  }

  void MosaicSceneWidget::onQueuedSelectionChanged() {
    // Cleared first, so that onSelectionChanged() below, or a change made by the items, can queue
    // the next pass.
    m_selectionQueued = false;
    if (m_selectionChangedAgain) {
      m_selectionChangedAgain = false;
      onSelectionChanged();
      return;
    }
    for (MosaicSceneItem *item : m_items) {
      // Writes the scene's selection to the images' properties, and selects the remaining polygons
      // of a footprint of which one was picked.
      item->updateSelection(true);
    }
  }

  namespace {
    //! The address the map page sends the reader to for more on map projections.
    const char *const MapProjectionsPage = "https://en.wikipedia.org/wiki/Map_projection";

    QLabel *helpTitle(const QString &text) {
      QLabel *title = new QLabel(text);
      title->setWordWrap(false);
      return title;
    }

    // For rich text; the fixed width gives the wrapped label a definite height for its page.
    QLabel *helpText(const QString &text) {
      QLabel *label = new QLabel(text);
      label->setTextFormat(Qt::RichText);
      label->setWordWrap(true);
      // A wrapped label in a fixed-size layout would take its one-line width.
      label->setFixedWidth(500);
      return label;
    }

    //! A page whose inner widget lays out the labels from top to bottom.
    QScrollArea *helpPage(const QList<QLabel *> &labels) {
      QScrollArea *page = new QScrollArea;
      QWidget *inner = new QWidget;
      QVBoxLayout *layout = new QVBoxLayout;
      // The inner widget takes exactly the size its labels need, and the scroll area scrolls over
      // it.
      layout->setSizeConstraint(QLayout::SetFixedSize);
      for (QLabel *label : labels) {
        layout->addWidget(label);
      }
      // The layout has to be set before the widget is handed to the scroll area, or its size would
      // not be known there. The area owns the widget from then on.
      inner->setLayout(layout);
      page->setWidget(inner);
      return page;
    }

    //! The widget's snapshot within 500 by 200 pixels; nothing without a widget.
    QList<QLabel *> widgetPicture(QWidget *widget) {
      if (!widget) {
        return {};
      }
      QLabel *picture = new QLabel;
      picture->setPixmap(
          widget->grab().scaled(500, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation));
      return {picture};
    }

    //! A 32 by 32 picture of an example pad holding the pad button of a tool made without a scene.
    QLabel *toolPadPicture(MosaicTool *tool) {
      ToolPad pad("Example Tool Pad", nullptr);
      pad.setIconSize(QSize(22, 22));
      // The pad lives only in this function, and what stays is the picture taken of it. The tool
      // is deleted here as well, so the caller passes a new one and must not use it afterwards.
      tool->addTo(&pad);
      // Fixed, so that the bar's layout cannot widen it to its own minimum.
      pad.setFixedSize(32, 32);
      QLabel *picture = new QLabel;
      picture->setPixmap(pad.grab());
      delete tool;
      return picture;
    }
  }

  // The caller owns the page. The widget passed in is only pictured and may be null.
  QWidget *MosaicSceneWidget::getPreviewHelp(QWidget *worldView) {
    return helpPage(QList<QLabel *>{helpTitle("<h2>Mosaic World View</h2>")} +
                    widgetPicture(worldView) +
                    QList<QLabel *>{helpText(
                        "The mosaic world view displays cube footprints to show you where your "
                        "files are on a target and their general arrangement. The world view "
                        "does not have tools like mosaic scenes, but otherwise they are very "
                        "similar.")});
  }

  QWidget *MosaicSceneWidget::getLongHelp(QWidget *sceneWidget) {
    return helpPage(
        QList<QLabel *>{helpTitle("<h2>Mosaic Scene</h2>")} + widgetPicture(sceneWidget) +
        QList<QLabel *>{helpText(
            "The mosaic scene displays cube footprints to show where files are on a target and "
            "how they overlap. The scene always represents projected image space and cannot "
            "show raw or unprojected images; images will be projected on the fly.<h3>Tools</h3>"
            "<p>Interact with the mosaic scene in different ways using the tools. The tools are "
            "usually in a toolbar next to the scene. The tools define what is displayed and what "
            "happens when you click in the mosaic scene. The tools include</p><ul><li>Select "
            "Tool</li><li>Zoom Tool</li><li>Pan Tool</li><li>Control Network Tool</li><li>Show "
            "Area Tool</li><li>Find Tool</li><li>Grid Tool</li></ul><h3>Context Menus</h3>Right "
            "click on anything in the mosaic scene and a context menu will pop up showing a list "
            "of actions or information relevant to the item you clicked on. <p>Note:  The "
            "context menu is not associated with any selection, only the item clicked on.</p>")});
  }

  // Beside the picture of the widget passed in, the page shows the icon of the map button, the
  // same file addToPermanent() uses.
  QWidget *MosaicSceneWidget::getMapHelp(QWidget *mapHelp) {
    QLabel *icon = new QLabel;
    icon->setPixmap(QPixmap(FileName("$base/icons/ographic.png").expanded())
                        .scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QLabel *preparing = helpText(
        tr("<h3>Preparing a Map File</h3>Please refer to Tavi applications such as 'projsetup' "
           "or 'extentcalc' for more details on creating a custom map file that defines the "
           "desired projection, latitude system, and longitude direction and domain. This "
           "program will use the latitude range and longitude range if they exist in the loaded "
           "file. A choice of map templates that can be used as a starting point for supported "
           "map projections can be found in $base/templates/maps (refer to projsetup or "
           "extentcalc for more details and information on the required parameters for a "
           "projection). Note that through the file name selection box, $base will need to be "
           "replaced with the specific Tavi3 system path. The website: <a href='%1'>%1</a> also "
           "provides useful information about map projections.")
            .arg(MapProjectionsPage));
    // Needed for the link in this text: a label does not open web addresses by itself. That is why
    // this one is made apart from the list below.
    preparing->setOpenExternalLinks(true);
    return helpPage(
        QList<QLabel *>{helpTitle(tr("<h2>Map File</h2>"))} + widgetPicture(mapHelp) +
        QList<QLabel *>{
            icon,
            helpText(tr("<h3>Default Map File</h3>The mosaic scene's projection is defined by a "
                        "\"Map File\" that consists of keywords that describe the map layout to "
                        "be used. If a cube or a list of cubes are loaded before a map file is "
                        "selected, the default map file defines the equirectangular projection, "
                        "planetocentric latitude, positive longitude east, 360 longitude domain, "
                        "latitude range=90S-90N, longitude range=0-360E. The radius will default "
                        "to the IAU standards (ellipsoid or sphere) for the specific planetary "
                        "body defined for the \"TargetName\" in the labels of the image "
                        "cube(s).")),
            helpText(tr("<h3>User Defined Map File</h3>You can load an existing \"Map File\" "
                        "before loading images into %1 by selecting the \"View/Edit/Load Map "
                        "File\" option. You will be greeted with a dialog box that will enable "
                        "you to select an existing map file by clicking on \"Load Map File.\" "
                        "Once the map file is selected, the contents is displayed in the dialog "
                        "box where modifications can be made as well. If the modified map file "
                        "is to be used later, save the map file by clicking on \"Save Map File\" "
                        "button.")
                         .arg(QCoreApplication::applicationName())),
            helpText(tr("The \"Quick Load Map\" option (lightning icon) allows you to "
                        "efficiently select a prepared \"Map File\" without an immediate need to "
                        "view or edit the contents.")),
            helpText(tr("At any point, you have access to the \"View/Edit\" functionality to "
                        "modify or load a different map file.")),
            preparing,
            helpText(tr("<h3>Display Results with the Map File</h3>The footprints and image data "
                        "that are displayed in the mosaic scene are defined by the loaded \"Map "
                        "File\" regardless of whether the opened cubes are Level1 (raw camera "
                        "space) or Level2 (map projected). The associated footprint polygons for "
                        "Level2 cubes will be re-mapped as needed based on the loaded map "
                        "file.")),
            helpText(tr("<h3>Editing a Map File</h3>Editing a map file is possible through the "
                        "dialog box displayed by clicking on the 'View/Edit/Load Map File' "
                        "icon/button. The edits are applied to the current session and will be "
                        "included with a 'Saved Project' (refer to the help under File-Save "
                        "Project or Save Project as).")),
            helpText(tr("<ul><li>To save or write the changes to a map file on disk, choose "
                        "'Save Map File' button. Map files can be saved to an existing map file "
                        "(overwrites) or to a new file. This program always saves "
                        "<strong>exactly</strong> what you see, the text, in the dialog "
                        "box.</li></ul>")),
            helpText(tr("<ul><li>As you modify the contents of a loaded map file in the dialog "
                        "box, the entry is verified as you type with a bold black indicator "
                        "message displaying whether the text is valid or is not valid. If you "
                        "want to see the actual error messages, select the 'Show Errors' box and "
                        "the errors will be displayed in red font along with the black bolded "
                        "message. The errors will update as you type.</li></ul>")),
            helpText(tr("<ul><li>Map files may contain 'commented-out' lines (text that starts "
                        "with \"#\" at the beginning of the line). These are referred to as "
                        "\"unnecessary\"or \"unknown\" keywords, they are simply ignored. If "
                        "these lines are to be saved to the output map file on disk, click 'Save "
                        "Map File' BEFORE clicking 'Ok' or 'Apply.' The comments are removed "
                        "from the dialog box when you hit 'Ok' or 'Apply,' if they are just "
                        "above \"End_Group\" or follow \"End_Group\" or \"End\".<br/><br/>If you "
                        "want these comments retained, make sure they are immediately above a "
                        "valid keyword inside of \"Group = Mapping.\" Note that any lines "
                        "(commented or not) will not be saved if they are placed outside of "
                        "\"Group = Mapping\" and \"End_Group\".</li></ul>"))});
  }

  // The widget passed in is not used: the picture comes from a tool made for the purpose and
  // deleted once it is drawn.
  QWidget *MosaicSceneWidget::getControlNetHelp(QWidget *) {
    return helpPage(
        {helpTitle("<h2>Control Networks</h2>"), toolPadPicture(new MosaicControlNetTool(nullptr)),
         helpText(
             "The mosaic scene can display control points in addition to the usual cube "
             "footprints. This feature is currently offered as one of the Mosaic Scene's tools. "
             "To open a network, click on the control network tool. It will immediately prompt "
             "you for a control network file if one is not open. Only control points for which "
             "the latitude and longitude can be established will be displayed. Other control "
             "points will be ignored by footmap.<br><br><b>Warning: Opening large control "
             "networks is slow.</b><h3>Control Network Tool Options</h3><ul><li>The control "
             "network tool opens control networks in two ways. First, if you select the control "
             "network tool and no network is open, then it will prompt you for one. Second, if "
             "there is an open network, the buttons for the available options are displayed in "
             "the active tool area.</li><li>The control network tool can toggle whether or not "
             "control points are displayed on the screen using the 'Display' button. Control "
             "points are always on top and colored based on their ignored, locked and type "
             "values.</li><li>This tool can also change the color of your footprints based on "
             "connectivity through control points. This is available through the 'Color "
             "Islands' button. When you press color islands, all of the current cube coloring "
             "information is lost and re-done based on how the control network connects the "
             "files. Each set of connected cubes are colored differently; generally speaking, "
             "islands are not a good thing to have in your control network.</li><li>This tool "
             "will color your footprints on a per-image basis if you click color images, "
             "effectively reversing color islands.</li><li>The show movement option under "
             "'Configure Movement Display' only displays data when the control network has "
             "adjusted values. This means that show movement only works after you have done a "
             "trueup solution on the control network. This displays arrows emanating from the "
             "apriori latitude/longitude and pointing toward the adjusted latitude/longitude."
             "</li>")});
  }

  // As in getControlNetHelp(), the argument is ignored and the pad button is drawn from a
  // temporary tool that has no scene.
  QWidget *MosaicSceneWidget::getGridHelp(QWidget *) {
    return helpPage(
        {helpTitle("<h2>Map Grid Tool</h2>"), toolPadPicture(new MosaicGridTool(nullptr)),
         helpText(
             "Superimpose a map grid over the area of displayed footprints in the 'mosaic "
             "scene.'<h2>Overview</h2><ul><li>The Map Grid Tool is activated by selecting the "
             "'cross-hatch' icon or typing 'g' at the keyboard.</li><li>The parameter options "
             "are displayed below the menubar. Clicking the 'Grid Options' button will open the "
             "dialog. Checking 'Auto Grid' will draw a grid based on the open cubes. Hitting "
             "'Show Grid' will display or hide the grid.</li><li>The map grid is defined by the "
             "loaded Map File (just as the footprints and image data are), the opened cubes, or "
             "the grid tool parameters.</li><li>If a Map File has not been selected, the default "
             "Equirectangular projection will be used. The resulting grid lines in the default "
             "'Equi' map file will be drawn for the full global range (latitude range = -90,90; "
             "longitude range = 0,360) at the default latitude and longitude increment values."
             "</li><li>If the grid lines are not immediately visible, try to 'zoom out' in the "
             "'mosaic scene' window and modify the Latitude and Longitude Increment parameters."
             "</li></ul><strong>Options:</strong><ul><li>The 'Show Grid' option draws (checked) "
             "or clears (unchecked) the grid.</li><li>The 'Auto Grid' option draws a grid with "
             "extents and increments computed from the set of images that are opened. The "
             "values displayed in the dialog will reflect those used to draw the grid.</li><li>"
             "The expected units for each entry are displayed to the right of the dialog box."
             "</li><li>The 'Extent Type' combo boxes allow you to pick the source of the grid "
             "extents from the map file, from the open cubes <default>, or manually entered."
             "</li><li>The 'Auto Apply' checkbox, inside the 'Grid Options' dialog box, allows "
             "you to see real time updates in the grid when you change the parameters.</li><li> "
             "Depending on the projection, the grid may not behave as expected. For instance, "
             "with a polarstereographic projection, the pole will not be included in the 'Auto "
             "Grid' if it is not in the cube region. In this case the 'Manual' option for "
             "latitude extents allows you to force the grid to the pole.</li></ul>")});
  }
}
