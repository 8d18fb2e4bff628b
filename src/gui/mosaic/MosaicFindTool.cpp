/*
 * Turns a typed latitude and longitude into a dot on the mosaic scene, and a click into filled-in
 * fields and a dot. Both paths end in placeSpot, which removes the old dot before adding a new
 * one, so the tool has at most one. Null pointers carry the state: the line edits are null until
 * the tool bar is built, and the dot is null while none is shown. Restoring a project fills the
 * fields and then runs the same path as the button.
 */
#include "MosaicFindTool.h"

#include <QAction>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "FindSpotGraphicsItem.h"
#include "IString.h"
#include "MosaicGraphicsScene.h"
#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"
#include "PvlKeyword.h"
#include "TProjection.h"

namespace Tavi {
  MosaicFindTool::MosaicFindTool(MosaicSceneWidget *scene)
      : MosaicTool(scene), m_lonLineEdit(nullptr), m_latLineEdit(nullptr), m_findSpot(nullptr),
        m_action(nullptr) {
  }

  MosaicFindTool::~MosaicFindTool() = default;

  QString MosaicFindTool::projectPvlObjectName() const {
    return "MosaicFindTool";
  }

  QAction *MosaicFindTool::getPrimaryAction() {
    m_action = new QAction(this);
    m_action->setIcon(getIcon("find.png"));
    m_action->setToolTip("Find (f)");
    m_action->setShortcut(Qt::Key_F);
    m_action->setWhatsThis(
        "<b>Function:</b>  Find a specific latitude/longitude on the mosaic scene.<br><br>This "
        "tool allows you to type in a latitude and longitude, in the projection's native units, "
        "and that point will be centered and given a red dot on the mosaic scene. Alternatively, "
        "you can <b>click</b> on the mosaic scene and it will give you the latitude and longitude "
        "values along with drawing the red dot.<p><b>Shortcut:</b>  f</p> ");
    return m_action;
  }

  // The line edits come into being here, through the addresses given to addGroundFields; until
  // then the other methods find them null.
  QWidget *MosaicFindTool::getToolBarWidget() {
    QHBoxLayout *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    addGroundFields(layout, &m_latLineEdit, &m_lonLineEdit);

    QPushButton *go = new QPushButton("Go to Point");
    connect(go, SIGNAL(clicked()), this, SLOT(getUserGroundPoint()));
    QPushButton *clear = new QPushButton("Clear Point");
    connect(clear, SIGNAL(clicked()), this, SLOT(clearPoint()));

    layout->addWidget(go);
    layout->addWidget(clear);
    layout->addStretch(1);

    QWidget *widget = new QWidget;
    // Setting the layout makes the widget the parent of the fields and buttons, so they are
    // deleted with it.
    widget->setLayout(layout);
    return widget;
  }

  void MosaicFindTool::updateTool() {
  }

  void MosaicFindTool::placeSpot(QPointF point) {
    clearPoint();
    // Once added, the item is owned by the scene; the pointer is kept so that clearPoint can take
    // it back.
    m_findSpot = new FindSpotGraphicsItem(point, getWidget());
    getWidget()->getScene()->addItem(m_findSpot);
  }

  // Serves both the button and fromPvl. Every early return comes before placeSpot, so a rejected
  // input leaves the old dot where it was.
  void MosaicFindTool::getUserGroundPoint() {
    if (!m_latLineEdit || !m_lonLineEdit) {
      return;
    }
    if (!isAcceptable(m_latLineEdit)) {
      QMessageBox::warning(getWidget(), "Error", "Latitude value must be in the range -90 to 90",
                           QMessageBox::Ok);
      return;
    }
    if (!isAcceptable(m_lonLineEdit)) {
      QMessageBox::warning(getWidget(), "Error", "Longitude value must be a double", QMessageBox::Ok);
      return;
    }
    const double latitude = IString(m_latLineEdit->text()).ToDouble();
    const double longitude = IString(m_lonLineEdit->text()).ToDouble();
    TProjection *projection = triaxialProjection();
    if (!projection || !projection->SetGround(latitude, longitude)) {
      return;
    }
    // SetGround has left the point in the projection. Projection y grows upwards and scene y
    // downwards, hence the sign: a YCoord of 500 lies at scene y -500.
    const QPointF point(projection->XCoord(), -projection->YCoord());
    if (!getWidget()->getView()->sceneRect().contains(point)) {
      QMessageBox::information(getWidget(), "Point Not Found", "Lat/Lon not within this view.",
                               QMessageBox::Ok);
      return;
    }
    placeSpot(point);
    getWidget()->getView()->centerOn(point);
  }

  void MosaicFindTool::mouseButtonRelease(QPointF point, Qt::MouseButton button) {
    // A null projection means the click gives no ground point, and then neither the dot nor the
    // fields change. Unlike the typed path, a click does not move the view.
    if (TProjection *projection = clickedGround(point, button)) {
      placeSpot(point);
      showGround(projection, m_latLineEdit, m_lonLineEdit);
    }
  }

  void MosaicFindTool::clearPoint() {
    if (m_findSpot) {
      // The scene gives up the item before it is deleted, and the null pointer then tells toPvl
      // that no dot is visible.
      getWidget()->getScene()->removeItem(m_findSpot);
      delete m_findSpot;
      m_findSpot = nullptr;
    }
  }

  PvlObject MosaicFindTool::toPvl() const {
    PvlObject obj(projectPvlObjectName());
    // A scene shown without its tools never built the fields.
    obj += PvlKeyword("Latitude", m_latLineEdit ? m_latLineEdit->text() : QString("Null"));
    obj += PvlKeyword("Longitude", m_lonLineEdit ? m_lonLineEdit->text() : QString("Null"));
    obj += PvlKeyword("Visible", toString(int(m_findSpot != nullptr)));
    return obj;
  }

  void MosaicFindTool::fromPvl(const PvlObject &obj) {
    const QString latitude = obj["Latitude"][0];
    const QString longitude = obj["Longitude"][0];
    const bool visible = toBool(obj["Visible"][0]);
    if (m_latLineEdit && m_lonLineEdit) {
      m_latLineEdit->setText(latitude);
      m_lonLineEdit->setText(longitude);
    }
    // The fields must be filled before this call, which reads the point from them and not from the
    // object. It repeats the checks of a typed point, so a restore can show the same messages.
    if (visible) {
      getUserGroundPoint();
    }
  }
}
