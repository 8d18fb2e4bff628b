/*
 * Draws a box on the map from three text fields: latitude, longitude and edge length. A click, the
 * update button, a change of projection and a restored project all end in userChangedBox(), which
 * checks the fields, asks calcLatLonRange() for the ground range, projects points along its edges
 * and puts the resulting polygon into the scene. The field pointers stay null until the tool bar
 * widget is built, and the box pointer is null whenever no box is shown; the other methods rely on
 * both.
 */
#include "MosaicAreaTool.h"

#include <cmath>

#include <QAction>
#include <QDoubleValidator>
#include <QGraphicsPolygonItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPen>
#include <QPushButton>
#include <QtDebug>

#include "Distance.h"
#include "IString.h"
#include "MosaicGraphicsScene.h"
#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"
#include "PvlKeyword.h"
#include "TProjection.h"

namespace Tavi {
  namespace {
    const double DegreesPerRadian = 180.0 / M_PI;
    const double RadiansPerDegree = M_PI / 180.0;

  }

  MosaicAreaTool::MosaicAreaTool(MosaicSceneWidget *scene)
      : MosaicTool(scene), m_lonLineEdit(nullptr), m_latLineEdit(nullptr), m_areaLineEdit(nullptr),
        m_box(nullptr), m_action(nullptr) {
    // The projection can change before the tool bar widget exists; userChangedBox() then finds
    // null fields and only clears.
    connect(scene, SIGNAL(projectionChanged(Projection *)), this, SLOT(userChangedBox()));
  }

  MosaicAreaTool::~MosaicAreaTool() = default;

  QString MosaicAreaTool::projectPvlObjectName() const {
    return "MosaicAreaTool";
  }

  QAction *MosaicAreaTool::getPrimaryAction() {
    m_action = new QAction(this);
    m_action->setIcon(getIcon("footmap_area.png"));
    m_action->setToolTip("Show Area (a)");
    m_action->setShortcut(Qt::Key_A);
    m_action->setWhatsThis(
        "<b>Function:</b>  Draw a box given a distance centered on a latitude/longitude.<br><br>"
        "This tool draws a black square, given an edge length in meters, centered on a "
        "latitude/longitude point. This box would be a square on the surface of the target, and "
        "is designed to be modified and warped by the current projection.<p><b>Shortcut:</b>  "
        "a</p> ");
    return m_action;
  }

  QWidget *MosaicAreaTool::getToolBarWidget() {
    QHBoxLayout *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    // Takes the addresses of the two members, so that the fields it creates can be stored in them.
    addGroundFields(layout, &m_latLineEdit, &m_lonLineEdit);
    m_areaLineEdit = new QLineEdit;
    m_areaLineEdit->setValidator(new QDoubleValidator(this));
    m_areaLineEdit->setText("10000");

    QLabel *sizeLabel = new QLabel("Size (meters)");
    sizeLabel->setToolTip("This is the width and the height of the box");
    QPushButton *update = new QPushButton("Update Box");
    connect(update, SIGNAL(clicked()), this, SLOT(userChangedBox()));
    QPushButton *clear = new QPushButton("Clear Box");
    connect(clear, SIGNAL(clicked()), this, SLOT(clearBox()));

    layout->addWidget(sizeLabel);
    layout->addWidget(m_areaLineEdit);
    layout->addWidget(update);
    layout->addWidget(clear);
    layout->addStretch(1);

    QWidget *widget = new QWidget;
    widget->setLayout(layout);
    return widget;
  }

  void MosaicAreaTool::mouseButtonRelease(QPointF point, Qt::MouseButton button) {
    // A click that yields no ground point changes nothing. Otherwise it only fills in the fields,
    // and the box is drawn from their text just as if the user had typed it.
    if (TProjection *projection = clickedGround(point, button)) {
      showGround(projection, m_latLineEdit, m_lonLineEdit);
      userChangedBox();
    }
  }

  bool MosaicAreaTool::filled(const QLineEdit *field) {
    return field->text() != "Null" && !field->text().isEmpty();
  }

  void MosaicAreaTool::warn(const QString &text) {
    QMessageBox::warning(getWidget(), "Error", text, QMessageBox::Ok);
  }

  // Input refused before the call to clearBox() leaves the box already on the map in place, so the
  // fields may then differ from what is drawn.
  void MosaicAreaTool::userChangedBox() {
    if (!m_latLineEdit || !m_lonLineEdit || !m_areaLineEdit) {
      clearBox();
      return;
    }

    // One warning at most, for the first filled field its validator refuses.
    const bool latitudeUsable = filled(m_latLineEdit) && isAcceptable(m_latLineEdit);
    if (filled(m_latLineEdit) && !latitudeUsable) {
      warn("Latitude value must be in the range -90 to 90");
    }
    // Each flag includes the one before it, so an unusable field ends the checking. With latitude
    // empty and longitude invalid there is no warning at all, since an empty field counts as not
    // yet filled in.
    const bool longitudeUsable = latitudeUsable && filled(m_lonLineEdit) && isAcceptable(m_lonLineEdit);
    if (latitudeUsable && filled(m_lonLineEdit) && !longitudeUsable) {
      warn("Longitude value invalid");
    }
    const bool sizeUsable = longitudeUsable && filled(m_areaLineEdit) && isAcceptable(m_areaLineEdit);
    if (longitudeUsable && filled(m_areaLineEdit) && !sizeUsable) {
      warn("Area value invalid");
    }
    if (!sizeUsable) {
      return;
    }

    const double latitude = IString(m_latLineEdit->text()).ToDouble();
    const double longitude = IString(m_lonLineEdit->text()).ToDouble();
    const double size = IString(m_areaLineEdit->text()).ToDouble();

    TProjection *projection = triaxialProjection();
    if (!projection || !projection->SetGround(latitude, longitude)) {
      return;
    }
    // Has to be read before the edges are walked, because each SetGround() moves the same
    // projection object to another point. Y is negated since projection Y grows upwards and scene
    // Y downwards.
    const QPointF center(projection->XCoord(), -projection->YCoord());

    // A box of no size would walk its edges forever; one whose half passes the
    // local radius has no arcsine.
    if (size == 0 || size / 2 > projection->LocalRadius(latitude)) {
      warn("Area value invalid");
      return;
    }

    // The view's scene rectangle decides, so a centre that projects well but lies off the mosaic
    // is refused.
    if (!getWidget()->getView()->sceneRect().contains(center)) {
      QMessageBox::information(getWidget(), "Cannot Calculate Box", "Lat/Lon not within this view.",
                               QMessageBox::Ok);
      return;
    }

    clearBox();

    // The point carries longitude as x and latitude as y, whatever the order in the parameter's
    // name suggests.
    const QRectF range = calcLatLonRange(QPointF(longitude, latitude), Distance(size, Distance::Meters));
    const double minLon = range.x();
    const double minLat = range.y();
    const double maxLon = range.x() + range.width();
    const double maxLat = range.y() + range.height();
    // About a hundred steps to an edge let it follow the curve the projection makes of a parallel
    // or meridian; corners alone would give straight lines.
    const double lonStep = range.width() / 100;
    const double latStep = range.height() / 100;
    // A negative size passes the checks above but gives negative extents, and ends here. A range
    // that is not a number ends here too, before it can reach the loops.
    if (!std::isfinite(minLon + minLat + maxLon + maxLat) || lonStep <= 0 || latStep <= 0) {
      return;
    }
    const bool pole = minLat == -90 || maxLat == 90;

    QPolygonF points;
    auto add = [&](double lat, double lon) {
      // A point that cannot be projected is left out, and its neighbours are then joined directly.
      if (projection->SetGround(lat, lon)) {
        points << QPointF(projection->XCoord(), -projection->YCoord());
      }
    };
    // Each walk also stops where its step no longer moves the value.
    if (minLat != -90) {
      // The four walks go round in one direction, along minLat, up maxLon, back along maxLat and
      // down minLon, so that consecutive points are neighbours on the outline.
      for (double lon = minLon; lon <= maxLon && lon + lonStep != lon; lon += lonStep) add(minLat, lon);
    }
    if (!pole) {
      for (double lat = minLat; lat <= maxLat && lat + latStep != lat; lat += latStep) add(lat, maxLon);
    }
    if (maxLat != 90) {
      for (double lon = maxLon; lon >= minLon && lon - lonStep != lon; lon -= lonStep) add(maxLat, lon);
    }
    if (!pole) {
      for (double lat = maxLat; lat >= minLat && lat - latStep != lat; lat -= latStep) add(lat, minLon);
    }

    if (points.isEmpty()) {
      return;
    }
    points << points.first();
    m_box = new QGraphicsPolygonItem(points);
    // A cosmetic pen: one black pixel whatever the zoom.
    m_box->setPen(QPen(Qt::black, 0));
    m_box->setZValue(1.7976931348623157e308);
    getWidget()->getScene()->addItem(m_box);
    getWidget()->getView()->centerOn(center);
  }

  QRectF MosaicAreaTool::calcLatLonRange(QPointF centerLatLon, Distance size) {
    const double half = size.meters() / 2;
    TProjection *projection = dynamic_cast<TProjection *>(getWidget()->getProjection());
    if (!projection) {
      return QRectF(0, 0, 0, 0);
    }
    const double latitude = centerLatLon.y();
    const double longitude = centerLatLon.x();
    const double radius = projection->LocalRadius(latitude);
    // Half the edge over the local radius. For a size of 10000 m and a radius of 1000000 m, r is
    // 0.005 and dLat about 0.286 degrees.
    const double r = half / radius;

    const double dLat = std::asin(r) * DegreesPerRadian;
    const double minLat = latitude - dLat;
    if (minLat < -90 && latitude != -90) {
      qWarning() << "The pole is included in the area but not centered";
      // Starts again from the pole with the same size. The test on latitude ends the recursion, as
      // the second call already has -90.
      return calcLatLonRange(QPointF(longitude, -90), size);
    }
    const double maxLat = latitude + dLat;
    const double latExtent = maxLat - minLat;
    // Adds the extent back on because the caller gets its upper latitude the same way from the
    // rectangle; rounding could make maxLat differ from that sum.
    if (minLat + latExtent > 90 && latitude != 90) {
      qWarning() << "The pole is included in the area but not centered";
      return calcLatLonRange(QPointF(longitude, 90), size);
    }

    const double latT = std::asin(std::sin(latitude * RadiansPerDegree) / std::cos(r));
    const double q = std::sin(r) / std::cos(latT);
    double minLon;
    double lonExtent;
    // The poles need their own test: there the sine over cos(r) passes 1, the arcsine is not a
    // number, and q would fail both comparisons. Away from them the box widens in longitude with
    // latitude: with r at 0.005, dLon is about 0.286 degrees at the equator and 0.573 at 60.
    if (q < -1 || q > 1 || latitude == 90 || latitude == -90) {
      minLon = projection->Has360Domain() ? 0 : -180;
      lonExtent = 360;
    }
    else {
      const double dLon = std::asin(q) * DegreesPerRadian;
      minLon = longitude - dLon;
      lonExtent = (longitude + dLon) - minLon;
    }
    return QRectF(minLon, minLat, lonExtent, latExtent);
  }

  void MosaicAreaTool::clearBox() {
    if (m_box) {
      // Removing the item hands its ownership back from the scene, so it is deleted here. The null
      // pointer lets a second call do nothing.
      getWidget()->getScene()->removeItem(m_box);
      delete m_box;
      m_box = nullptr;
    }
  }

  PvlObject MosaicAreaTool::toPvl() const {
    PvlObject obj(projectPvlObjectName());
    // A box exists only after userChangedBox() has found all three fields, so they are used here
    // without a test. With no box, the object carries just its name.
    if (m_box) {
      obj += PvlKeyword("Latitude", m_latLineEdit->text());
      obj += PvlKeyword("Longitude", m_lonLineEdit->text());
      obj += PvlKeyword("Area", m_areaLineEdit->text());
      obj += PvlKeyword("Visible", toString(int(m_box != nullptr)));
    }
    return obj;
  }

  void MosaicAreaTool::fromPvl(const PvlObject &obj) {
    // No such keyword means the object was saved with no box on the map; the fields then keep
    // their present text.
    if (!obj.hasKeyword("Visible")) {
      return;
    }
    const struct {
      const char *keyword;
      QLineEdit *field;
    } fields[] = {{"Latitude", m_latLineEdit}, {"Longitude", m_lonLineEdit}, {"Area", m_areaLineEdit}};
    for (const auto &entry : fields) {
      if (entry.field && obj.hasKeyword(entry.keyword) && obj[entry.keyword][0] != "Null") {
        entry.field->setText(obj[entry.keyword][0]);
      }
    }
    // Comes after the fields are set, since the box is drawn from their text.
    if (toBool(obj["Visible"][0])) {
      userChangedBox();
    }
  }
}
