/*
 * Keeps one point, either a sample and line or a latitude and longitude, and moves the viewports
 * to it. A click in the active viewport and the dialog's Ok button both replace the point and then
 * run the same steps: centerLinkedViewports() moves the views, refresh() redraws the dot and
 * updateTool() writes the point back into the dialog. Later code tells the kind of point by which
 * pair is set, so clearPoint() has to run before a new pair is stored. Conversions go through a
 * viewport's ground map, which remembers the last position set on it, so results must be read
 * before the map is set again.
 */
#include "FindTool.h"

#include <cfloat>
#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "Angle.h"
#include "Camera.h"
#include "Distance.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MdiCubeViewport.h"
#include "Projection.h"
#include "SpecialPixel.h"
#include "SurfacePoint.h"
#include "ToolActions.h"
#include "ToolPad.h"
#include "UniversalGroundMap.h"

namespace Tavi {
  namespace {
    //! The value of a coordinate that is not set.
    constexpr double NotSet = DBL_MAX;

    // An exact comparison is enough, because NotSet is assigned and copied but never the result of
    // a calculation.
    bool isSet(double value) {
      return value != NotSet;
    }

    //! A ground coordinate a ground map can be asked about.
    bool usable(double value) {
      return isSet(value) && !IsSpecial(value);
    }

    /**
     * A typed coordinate. Text that reads as no number is 0, and so is one
     * that reads as none a viewport can be centred on: "nan", an infinity,
     * or a number beyond the range of doubles (which reads as an infinity).
     */
    double typed(const QLineEdit *edit) {
      bool ok = false;
      // An empty edit fails the conversion and gives 0 as well, while "1e3" is accepted as 1000.
      const double value = edit->text().toDouble(&ok);
      return ok && std::isfinite(value) ? value : 0.0;
    }

    //! Two values in their edits, or both edits empty when there are none.
    void showPair(QLineEdit *first, QLineEdit *second, bool known, double a, double b) {
      // Six significant digits are shown, so 1234.5678 appears as 1234.57. The tool's members keep
      // the full value, but a later Ok reads the shortened text.
      first->setText(known ? QString::number(a, 'g', 6) : QString());
      second->setText(known ? QString::number(b, 'g', 6) : QString());
    }

    const char *FindHelp =
        "<b>Function:</b> Centers all linked viewports to the selected lat/lon.       The user "
        "can click anywhere on the image to have that point centered, or       they can use the "
        "shortcut or button to bring up a window that they can       enter a specific lat/lon "
        "position into.       <p><b>Shortcut: </b> Ctrl+F </p>       <p><b>Hint: </b> This "
        "option will only work if the image has a camera             model or is projected, and "
        "will only center the point on images              where the selected lat/lon position "
        "exists.</p>";
  }


  namespace {
    //! The two labelled rows of a tab: label and edit side by side.
    void twoRows(QWidget *tab, const char *first, QLineEdit *&firstEdit, const char *second,
                 QLineEdit *&secondEdit) {
      // The edits start without a parent; adding them to the tab's grid makes the tab their owner.
      // The reference parameters hand the pointers back to the tab's members.
      firstEdit = new QLineEdit;
      secondEdit = new QLineEdit;
      QGridLayout *grid = new QGridLayout(tab);
      grid->addWidget(new QLabel(first), 0, 0);
      grid->addWidget(firstEdit, 0, 1);
      grid->addWidget(new QLabel(second), 1, 0);
      grid->addWidget(secondEdit, 1, 1);
    }
  }


  ImageTab::ImageTab() : QWidget(nullptr) {
    twoRows(this, "Sample", m_sampleEdit, "Line", m_lineEdit);
  }


  GroundTab::GroundTab() : QWidget(nullptr) {
    twoRows(this, "Latitude", m_latitudeEdit, "Longitude", m_longitudeEdit);
  }


  FindTool::FindTool(QWidget *parent)
      : Tool(parent), m_dialog(nullptr), m_findPoint(nullptr), m_findPointButton(nullptr),
        m_linkViewportsButton(nullptr), m_togglePointVisibleButton(nullptr),
        m_syncScale(nullptr), m_statusEdit(nullptr), m_tabWidget(nullptr), m_groundTab(nullptr),
        m_imageTab(nullptr), m_line(NotSet), m_samp(NotSet), m_lat(NotSet), m_lon(NotSet),
        m_pointVisible(true) {
    // The dialog has to exist before the action below is connected to it. updateTool() also uses
    // both the dialog and the action without a null check.
    createDialog(parent);

    m_findPoint = new QAction(parent);
    m_findPoint->setShortcut(Qt::CTRL + Qt::Key_F);
    m_findPoint->setText("&Find Point");
    m_findPoint->setIcon(QPixmap(toolIconDir() + "/find.png"));
    m_findPoint->setWhatsThis(FindHelp);
    m_findPoint->setEnabled(false);
    connect(m_findPoint, &QAction::triggered, m_dialog, &QDialog::show);
  }


  // The edits keep only guarded pointers to their validators, so either may go first.
  FindTool::~FindTool() = default;


  void FindTool::createDialog(QWidget *parent) {
    m_dialog = new QDialog(parent);
    m_dialog->setWindowTitle("Find Latitude/Longitude Coordinate");
    // Not modal, so the user can go on clicking in the viewports while the dialog is open and
    // watch its edits follow.
    m_dialog->setModal(false);

    m_tabWidget = new QTabWidget(m_dialog);
    m_groundTab = new GroundTab;
    m_imageTab = new ImageTab;
    // Latitude is limited to -90 to 90 with up to 99 decimals. The longitude validator has no
    // range, so 270 and -90 can both be typed.
    m_latValidator.reset(new QDoubleValidator(-90.0, 90.0, 99, nullptr));
    m_lonValidator.reset(new QDoubleValidator(nullptr));
    m_groundTab->m_latitudeEdit->setValidator(m_latValidator.get());
    m_groundTab->m_longitudeEdit->setValidator(m_lonValidator.get());
    // handleOkClicked() picks the pair to read by these tab titles, so a title changed here must
    // be changed there too.
    m_tabWidget->addTab(m_imageTab, "Image");
    m_tabWidget->addTab(m_groundTab, "Ground");

    QPushButton *ok = new QPushButton("Ok");
    connect(ok, &QPushButton::clicked, this, &FindTool::handleOkClicked);
    QPushButton *record = new QPushButton("Record Point");
    connect(record, &QPushButton::clicked, this, &FindTool::handleRecordClicked);
    QPushButton *close = new QPushButton("Close");
    // Hiding keeps the dialog and the text in its edits for the next time it is shown.
    connect(close, &QPushButton::clicked, m_dialog, &QDialog::hide);

    QHBoxLayout *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(record);
    buttons->addWidget(close);
    QVBoxLayout *layout = new QVBoxLayout(m_dialog);
    layout->addWidget(m_tabWidget);
    layout->addLayout(buttons);
  }


  QString FindTool::menuName() const {
    return "&Options";
  }


  void FindTool::addTo(QMenu *menu) {
    menu->addAction(m_findPoint);
  }


  QAction *FindTool::toolPadAction(ToolPad *pad) {
    return toolPadButton(pad, toolIconDir() + "/find.png", "Find (F)", Qt::Key_F,
                         "<b>Function:</b>  Find a lat/lon or line/sample coordinate in this "
                         "cube.       <p><b>Shortcut:</b>F</p> ");
  }


  QWidget *FindTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *page = new QWidget(parent);

    m_findPointButton = toolBarButton(page, toolIconDir() + "/find.png", "Find Point", FindHelp);
    connect(m_findPointButton, &QToolButton::clicked, m_dialog, &QDialog::show);

    m_linkViewportsButton = toolBarButton(
        page, toolIconDir() + "/link_valid.png", "Link Georeferenced Images",
        "<b>Function: </b> Links all open images that have                              a camera "
        "model or are map projections");
    connect(m_linkViewportsButton, &QToolButton::clicked, this, &FindTool::handleLinkClicked);

    m_togglePointVisibleButton =
        toolBarButton(page, toolIconDir() + "/redDot.png", "Hide red dot", QString());
    m_togglePointVisibleButton->setCheckable(true);
    // Matches the initial m_pointVisible, which is true; togglePointVisible() keeps the two in
    // step afterwards.
    m_togglePointVisibleButton->setChecked(true);
    connect(m_togglePointVisibleButton, &QToolButton::clicked, this,
            &FindTool::togglePointVisible);

    m_syncScale = new QCheckBox("Sync Scale", page);
    m_syncScale->setChecked(true);
    m_syncScale->setToolTip("Synchronize Scale");
    m_syncScale->setWhatsThis(
        "<b>Function:</b> Syncronizes the scale of all linked viewports.");

    m_statusEdit = new QLineEdit(page);
    m_statusEdit->setReadOnly(true);
    m_statusEdit->setToolTip("Cube Type");
    m_statusEdit->setWhatsThis(
        "<b>Function: </b> Displays whether the active cube                            is a "
        "camera model, projection, both, or none. <p>                            <b>Hint: </b> "
        "If the cube is 'None' the find tool                            will not be active</p>");

    QHBoxLayout *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_statusEdit);
    layout->addWidget(m_findPointButton);
    layout->addWidget(m_linkViewportsButton);
    layout->addWidget(m_togglePointVisibleButton);
    layout->addWidget(m_syncScale);
    layout->addStretch(1);
    return page;
  }


  void FindTool::clearPoint() {
    // Resets both pairs, so that storing one afterwards leaves the point with a single kind.
    m_line = m_samp = m_lat = m_lon = NotSet;
  }


  // Takes a release of whichever mouse button as the new point. The position arrives in viewport
  // pixels and is converted to cube coordinates before use.
  void FindTool::mouseButtonRelease(QPoint p, Qt::MouseButton) {
    MdiCubeViewport *active = cubeViewport();
    if (!active) return;
    double sample = 0.0, line = 0.0;
    active->viewportToCube(p.x(), p.y(), sample, line);
    clearPoint();
    if (UniversalGroundMap *map = active->universalGroundMap()) {
      // If the map finds no ground at this pixel, the point stays unset: no viewport moves, and
      // the redraw below removes the old dot.
      if (map->SetImage(sample, line)) {
        m_lat = map->UniversalLatitude();
        m_lon = map->UniversalLongitude();
      }
    }
    else {
      // Without a ground map the image position itself becomes the point, and linked viewports
      // will go to the same sample and line.
      m_samp = sample;
      m_line = line;
    }
    centerLinkedViewports();
    refresh();
    updateTool();
  }


  // Reads just the tab in front. Text that typed() turned into 0 is replaced in the edits by
  // updateTool(), so the dialog shows the point really used.
  void FindTool::handleOkClicked() {
    clearPoint();
    const QString tab = m_tabWidget->tabText(m_tabWidget->currentIndex());
    if (tab == "Ground") {
      m_lat = typed(m_groundTab->m_latitudeEdit);
      m_lon = typed(m_groundTab->m_longitudeEdit);
    }
    else if (tab == "Image") {
      m_line = typed(m_imageTab->m_lineEdit);
      m_samp = typed(m_imageTab->m_sampleEdit);
    }
    centerLinkedViewports();
    refresh();
    updateTool();
  }


  bool FindTool::followsActive(MdiCubeViewport *viewport) const {
    MdiCubeViewport *active = cubeViewport();
    // Being linked counts only while the active viewport is linked too; otherwise the active one
    // is on its own.
    return viewport == active || (active && active->isLinked() && viewport->isLinked());
  }


  void FindTool::centerLinkedViewports() {
    MdiCubeViewport *active = cubeViewport();
    if (!active || !workspace()) return;
    Distance reference;
    if (m_syncScale && m_syncScale->isChecked()) {
      // The reference stays invalid when syncing is off, when the point is an image point, or when
      // the active viewport cannot find the ground point. The viewports then keep their own
      // scales.
      reference = distancePerPixel(active, m_lat, m_lon);
    }
    const double activeScale = active->scale();

    for (MdiCubeViewport *vp : *cubeViewportList()) {
      if (!followsActive(vp)) continue;
      double scale = vp->scale();
      UniversalGroundMap *map = vp->universalGroundMap();
      if (map && usable(m_lat) && usable(m_lon) && map->SetUniversalGround(m_lat, m_lon)) {
        // Sample and line are copied before distancePerPixel() runs, because that call leaves this
        // same map at a corner of the pixel instead of at the point.
        const double sample = map->Sample();
        const double line = map->Line();
        if (reference.isValid()) {
          // For example, an active viewport with 10 m pixels at scale 2 shows 5 m per screen
          // pixel. One with 20 m pixels gets 20 / 10 * 2 = 4, which is also 5 m per screen pixel.
          // For the active viewport the ratio is 1.
          scale = (distancePerPixel(vp, m_lat, m_lon) / reference) * activeScale;
        }
        vp->setScale(scale, sample, line);
      }
      // Reached with an image point, for which the ground branch above was skipped. The viewport
      // keeps its own scale.
      if (isSet(m_samp) && isSet(m_line)) vp->setScale(scale, m_samp, m_line);
    }
  }


  // Measures the ground covered by the cube pixel around the point, as the distance between two
  // opposite corners. The result is invalid if the viewport has no map or the point is not found
  // in it. The call moves the viewport's ground map.
  Distance FindTool::distancePerPixel(MdiCubeViewport *viewport, double universalLat,
                                      double universalLon) const {
    Distance result;
    UniversalGroundMap *map = viewport->universalGroundMap();
    if (!map || !usable(universalLat) || !usable(universalLon) ||
        !map->SetUniversalGround(universalLat, universalLon)) {
      return result;
    }
    // This resolution is the answer when one of the corners below has no ground position.
    result = Distance(map->Resolution(), Distance::Meters);

    // Both are read now, since the first SetImage() below moves the map away from the point.
    const double sample = map->Sample();
    const double line = map->Line();
    if (!map->SetImage(sample - 0.5, line - 0.5)) return result;
    const double lat1 = map->UniversalLatitude();
    const double lon1 = map->UniversalLongitude();
    if (!map->SetImage(sample + 0.5, line + 0.5)) return result;
    const double lat2 = map->UniversalLatitude();
    const double lon2 = map->UniversalLongitude();

    // Both corners get one radius, taken where the map now stands, at the second corner. A height
    // difference across the pixel therefore does not enter the distance.
    Distance radius = map->projection()
                          ? Distance(map->projection()->LocalRadius(), Distance::Meters)
                          : map->camera()->LocalRadius();
    SurfacePoint corner1(Latitude(lat1, Angle::Degrees, Latitude::PermitPastPole),
                         Longitude(lon1, Angle::Degrees, Longitude::PositiveEast,
                                   Longitude::Domain0To360),
                         radius);
    SurfacePoint corner2(Latitude(lat2, Angle::Degrees, Latitude::PermitPastPole),
                         Longitude(lon2, Angle::Degrees, Longitude::PositiveEast,
                                   Longitude::Domain0To360),
                         radius);
    // This is a diagonal: about 14.1 m for a square 10 m pixel. Between two viewports measured
    // this way the factor cancels in the ratio.
    return corner1.GetDistanceToPoint(corner2);
  }


  bool FindTool::pointInViewport(MdiCubeViewport *viewport, double &sample, double &line) const {
    // For a ground point these start as NotSet, so if the conversion below fails they stay so and
    // the result is false. Callers must not use them then.
    sample = m_samp;
    line = m_line;
    if (isSet(m_lat) && isSet(m_lon)) {
      UniversalGroundMap *map = viewport->universalGroundMap();
      if (map && map->SetUniversalGround(m_lat, m_lon)) {
        sample = map->Sample();
        line = map->Line();
      }
    }
    return isSet(sample) && isSet(line);
  }


  void FindTool::paintViewport(MdiCubeViewport *viewport, QPainter *painter) {
    if (!followsActive(viewport) || !m_pointVisible) return;
    double sample = 0.0, line = 0.0;
    if (!pointInViewport(viewport, sample, line)) return;
    int x = 0, y = 0;
    viewport->cubeToViewport(sample, line, x, y);
    painter->setPen(QPen(Qt::red, 3, Qt::SolidLine));
    // The size is in screen pixels, 4 by 4 around the point plus the pen's width, so the dot does
    // not grow with the viewport's scale.
    painter->drawRoundedRect(QRect(x - 2, y - 2, 4, 4), 25, 25, Qt::RelativeSize);
  }


  void FindTool::updateTool() {
    MdiCubeViewport *active = cubeViewport();
    // The tool bar's widgets are null until createToolBarWidget() has run, so they are reached
    // through this check.
    auto enable = [](QWidget *widget, bool on) {
      if (widget) widget->setEnabled(on);
    };
    if (!active) {
      enable(m_linkViewportsButton, false);
      m_findPoint->setEnabled(false);
      enable(m_findPointButton, false);
      enable(m_syncScale, false);
      if (m_statusEdit) m_statusEdit->setText("None");
      if (m_dialog->isVisible()) m_dialog->close();
      return;
    }

    m_findPoint->setEnabled(true);
    enable(m_findPointButton, true);
    // Linking and a common scale need at least two viewports to have an effect.
    const bool several = workspace() && cubeViewportList()->size() > 1;
    enable(m_linkViewportsButton, several);
    enable(m_syncScale, several);
    if (m_statusEdit) {
      QString type = "None";
      // The camera is asked first, so a cube with both is reported as "Both" and not as a plain
      // projection.
      if (Camera *camera = active->camera()) {
        type = camera->HasProjection() ? "Both" : "Camera";
      }
      else if (active->projection()) {
        type = "Projection";
      }
      m_statusEdit->setText(type);
    }

    // Each tab shows the point as it was given, the other its conversion or nothing.
    UniversalGroundMap *map = active->universalGroundMap();
    QLineEdit *sample = m_imageTab->m_sampleEdit, *line = m_imageTab->m_lineEdit;
    QLineEdit *lat = m_groundTab->m_latitudeEdit, *lon = m_groundTab->m_longitudeEdit;
    // With no point set, neither branch runs and the edits keep their text.
    if (isSet(m_samp) && isSet(m_line)) {
      const bool found = map && map->SetImage(m_samp, m_line);
      showPair(lat, lon, found, found ? map->UniversalLatitude() : 0.0,
               found ? map->UniversalLongitude() : 0.0);
      showPair(sample, line, true, m_samp, m_line);
    }
    else if (isSet(m_lat) && isSet(m_lon)) {
      const bool found = map && map->SetUniversalGround(m_lat, m_lon);
      showPair(sample, line, found, found ? map->Sample() : 0.0, found ? map->Line() : 0.0);
      showPair(lat, lon, true, m_lat, m_lon);
    }
  }


  void FindTool::handleLinkClicked() {
    if (!workspace()) return;
    for (MdiCubeViewport *vp : *cubeViewportList()) {
      // Sets the link state outright instead of toggling it: viewports with a ground map are
      // linked, and those without one are unlinked.
      vp->setLinked(vp->universalGroundMap() != nullptr);
    }
  }


  // Sends the stored point, not text typed since the last Ok. The position is in the active
  // viewport's pixels, so it holds for the current scroll position and scale.
  void FindTool::handleRecordClicked() {
    MdiCubeViewport *active = cubeViewport();
    if (!active) return;
    double sample = 0.0, line = 0.0;
    if (!pointInViewport(active, sample, line)) return;
    int x = 0, y = 0;
    active->cubeToViewport(sample, line, x, y);
    emit recordPoint(QPoint(x, y));
  }


  void FindTool::togglePointVisible() {
    m_pointVisible = !m_pointVisible;
    if (m_togglePointVisibleButton) {
      // A click has already flipped the checkable button; setting it from the member makes the
      // member decide. This does not call the slot again, as setChecked() does not emit clicked().
      m_togglePointVisibleButton->setChecked(m_pointVisible);
      m_togglePointVisibleButton->setToolTip(m_pointVisible ? "Hide red dot" : "Show red dot");
    }
    refresh();
  }


  void FindTool::refresh() {
    MdiCubeViewport *active = cubeViewport();
    if (!active || !workspace()) return;
    for (MdiCubeViewport *vp : *cubeViewportList()) {
      // Redraws even where centring moved nothing, because a dot may have to appear or vanish
      // there.
      if (followsActive(vp)) vp->viewport()->repaint();
    }
  }
}
