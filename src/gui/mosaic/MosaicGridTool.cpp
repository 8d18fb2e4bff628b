/*
 * Draws a latitude and longitude grid over the mosaic scene and keeps it in step with the cubes
 * and the projection. autoGrid sets the extents, latitudes before longitudes, derives the
 * increments from them and ends in drawGrid, which replaces the one item held in m_gridItem. The
 * check boxes start this through their toggled signals, and cube changes arrive through
 * onCubesChanged. The projection may be missing, so code that needs it first tests gridProjection
 * for null. toPvl and fromPvl save and restore the values, and a restored grid is drawn from them
 * without computing them again.
 */
#include "MosaicGridTool.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

#include "Distance.h"
#include "FileName.h"
#include "GridGraphicsItem.h"
#include "IException.h"
#include "IString.h"
#include "MosaicGraphicsScene.h"
#include "MosaicGraphicsView.h"
#include "MosaicGridToolConfigDialog.h"
#include "MosaicSceneWidget.h"
#include "PvlKeyword.h"
#include "SettingsFile.h"
#include "SpecialPixel.h"
#include "TProjection.h"

namespace Tavi {
  namespace {
    //! Equal when the difference is at most 1e-12 of the smaller magnitude (so 0 equals only 0).
    bool tolerantlyEqual(double a, double b) {
      // For 1000 the tolerance is 1e-9, so 1000 and 1000.0000000005 count as equal.
      return std::fabs(a - b) <= 1e-12 * std::min(std::fabs(a), std::fabs(b));
    }

    //! The rectangle's corners in projection coordinates (y up), in the order the extents take them.
    QList<QPointF> projectedCorners(const QRectF &bounds) {
      // Scene y grows downwards, so each y changes sign: a rectangle with top -200 and height 50
      // has corners at projection y 200 and 150.
      return {{bounds.left(), -bounds.top()},
              {bounds.left() + bounds.width(), -bounds.top()},
              {bounds.left(), -(bounds.top() + bounds.height())},
              {bounds.left() + bounds.width(), -(bounds.top() + bounds.height())}};
    }

    bool sameRect(const QRectF &a, const QRectF &b) {
      return tolerantlyEqual(a.x(), b.x()) && tolerantlyEqual(a.y(), b.y()) &&
             tolerantlyEqual(a.width(), b.width()) && tolerantlyEqual(a.height(), b.height());
    }

    // Extents and domain ends are all built through this one function, so that they share a
    // direction and a domain when they are compared.
    Longitude positiveEast360(double degrees) {
      return Longitude(degrees, Angle::Degrees, Longitude::PositiveEast, Longitude::Domain0To360);
    }

    void warn(const QString &title, const QString &text) {
      QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
    }

    //! The extent source a stored number names; a user error for a number that names none.
    MosaicGridTool::GridExtentSource extentSource(const QString &value, const char *keyword) {
      const int source = toInt(value);
      // The range test relies on ReadMapFile being the first and Manual the last of the
      // enumerators. It comes before the cast, so no other number becomes a source.
      if (source < MosaicGridTool::ReadMapFile || source > MosaicGridTool::Manual) {
        throw IException(IException::UserError,
                         QString("The grid's [%1] = [%2] names no extent source").arg(keyword).arg(value),
                         TAVI_FILEINFO);
      }
      return MosaicGridTool::GridExtentSource(source);
    }

    /**
     * The degrees of a stored extent as the state writes them back (to 14
     * digits): a restored grid then compares the very extents that a save
     * and a second restore compare, so extents that differ only past the
     * saved digits are not drawn once and then never again. An extent that
     * is not a finite number is the caller's error.
     */
    double savedDegrees(const QString &value, const char *keyword) {
      const double degrees = toDouble(value);
      if (!std::isfinite(degrees)) {
        throw IException(IException::UserError,
                         QString("The grid's [%1] = [%2] is not a finite number of degrees")
                             .arg(keyword).arg(value),
                         TAVI_FILEINFO);
      }
      // The largest magnitudes are written as texts that toDouble reads back finite.
      return toDouble(toString(degrees, 14));
    }

    /**
     * Whether saved degrees are the Null number, which states saved before
     * unset extents were left out hold for them (-1.79769313486231e+308):
     * such an extent is read as unset again.
     */
    bool savedAsUnset(double degrees) {
      // Null goes through the same 14-digit text as the saved value, so both carry the same
      // rounding and can be compared exactly; Null itself has more digits and would not match.
      return degrees == toDouble(toString(Null, 14));
    }

    //! Whether the extents are all set and each maximum exceeds its minimum, as plain degrees.
    bool extentsOrdered(const Latitude &minLat, const Latitude &maxLat, const Longitude &minLon,
                        const Longitude &maxLon) {
      // Pointers to the common Angle base let latitudes and longitudes go through one loop.
      // Validity is tested before the comparison below, because the degrees of an unset extent are
      // still a number.
      const std::initializer_list<const Angle *> extents = {&minLat, &maxLat, &minLon, &maxLon};
      for (const Angle *extent : extents) {
        if (!extent->isValid()) {
          return false;
        }
      }
      return maxLon.degrees() > minLon.degrees() && maxLat.degrees() > minLat.degrees();
    }

    //! The value of an optional keyword, or empty when it is absent or "Null".
    QString presentValue(const PvlObject &obj, const char *keyword, bool required) {
      if (!required && !obj.hasKeyword(keyword)) {
        return QString();
      }
      // A required keyword is looked up without the test for its presence. An empty result, from
      // absence or from "Null", makes fromPvl keep the value it already has.
      const QString value = obj[keyword][0];
      return value == "Null" ? QString() : value;
    }
  }

  MosaicGridTool::MosaicGridTool(MosaicSceneWidget *scene)
      : MosaicTool(scene), m_shouldCheckBoxes(true),
        m_baseLat(0.0, Angle::Degrees, Latitude::PermitPastPole), m_baseLon(positiveEast360(0.0)),
        m_latInc(45.0, Angle::Degrees), m_lonInc(45.0, Angle::Degrees),
        m_latExtents(ComputeFromImages),
        m_maxLat(50.0, Angle::Degrees, Latitude::PermitPastPole),
        m_minLat(-50.0, Angle::Degrees, Latitude::PermitPastPole),
        m_lonExtents(ComputeFromImages), m_density(10000), m_action(nullptr),
        m_gridItem(nullptr) {
    // The longitudes depend on the projection's domain and stay unset if there is none yet. The
    // latitudes have plain defaults of -50 to 50, which hold until extents are computed or
    // restored.
    m_minLon = domainMinLon();
    m_maxLon = domainMaxLon();
    m_previousBoundingRect = scene ? scene->cubesBoundingRect() : QRectF();
  }

  MosaicGridTool::~MosaicGridTool() = default;

  void MosaicGridTool::addToMenu(QMenu *) {
  }

  QWidget *MosaicGridTool::createToolBarWidget() {
    return new QWidget;
  }

  QString MosaicGridTool::projectPvlObjectName() const {
    return "MosaicGridTool";
  }

  MosaicSceneWidget *MosaicGridTool::sceneWidget() {
    return getWidget();
  }

  TProjection *MosaicGridTool::gridProjection() const {
    // The widget is tested first because triaxialProjection works on it; callers get null both for
    // a missing widget and for a missing projection.
    return getWidget() ? triaxialProjection() : nullptr;
  }

  QAction *MosaicGridTool::getPrimaryAction() {
    m_action = new QAction(this);
    m_action->setIcon(getIcon("grid.png"));
    m_action->setToolTip("Grid (g)");
    m_action->setShortcut(Qt::Key_G);
    m_action->setWhatsThis(
        "<b>Function:</b>  Superimpose a map grid over the area of displayed footprints in the "
        "'mosaic scene.'<br><br>This tool allows you to overlay a ground grid onto the mosaic "
        "scene. The inputs are standard ground grid parameters and a grid density.<p><b>Shortcut:"
        "</b>  g</p> ");
    return m_action;
  }

  // Builds the check boxes that the rest of the class reads and sets. Their pointers are empty
  // until this has run, which is why the other methods test them before use.
  QWidget *MosaicGridTool::getToolBarWidget() {
    m_previousBoundingRect = getWidget()->cubesBoundingRect();

    const QString drawHelp = "Draws a grid based on the current lat/lon extents (from the cubes, "
                             "map, or user).";
    m_autoGridLabel = new QLabel("Auto Grid");
    m_autoGridLabel->setWhatsThis(drawHelp);
    m_autoGridCheckBox = new QCheckBox;
    m_autoGridCheckBox->setWhatsThis(drawHelp);
    // Checking the box is what starts the work: any code that changes its state calls autoGrid
    // through this signal, unless signals are blocked.
    connect(m_autoGridCheckBox.data(), SIGNAL(toggled(bool)), this, SLOT(autoGrid(bool)));

    QPushButton *options = new QPushButton("Grid Options");
    options->setWhatsThis("Opens a dialog box that has the options to change the base latitude, "
                          "base longitude, latitude increment, longitude increment, and grid "
                          "density.");
    connect(options, SIGNAL(clicked()), this, SLOT(configure()));

    QLabel *showLabel = new QLabel("Show Grid");
    showLabel->setWhatsThis(drawHelp);
    m_drawGridCheckBox = new QCheckBox;
    m_drawGridCheckBox->setWhatsThis(drawHelp);
    connect(m_drawGridCheckBox.data(), SIGNAL(toggled(bool)), this, SLOT(drawGrid(bool)));

    QHBoxLayout *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_autoGridLabel);
    layout->addWidget(m_autoGridCheckBox);
    layout->addWidget(options);
    layout->addWidget(showLabel);
    layout->addWidget(m_drawGridCheckBox);
    layout->addStretch(1);

    connect(this, SIGNAL(activated(bool)), this, SLOT(onToolOpen(bool)));

    QWidget *widget = new QWidget;
    widget->setLayout(layout);
    return widget;
  }

  Latitude MosaicGridTool::baseLat() const {
    return m_baseLat;
  }

  Longitude MosaicGridTool::baseLon() const {
    return m_baseLon;
  }

  Angle MosaicGridTool::latInc() const {
    return m_latInc;
  }

  Angle MosaicGridTool::lonInc() const {
    return m_lonInc;
  }

  MosaicGridTool::GridExtentSource MosaicGridTool::latExtents() const {
    return m_latExtents;
  }

  Latitude MosaicGridTool::maxLat() const {
    return m_maxLat;
  }

  Latitude MosaicGridTool::minLat() const {
    return m_minLat;
  }

  MosaicGridTool::GridExtentSource MosaicGridTool::lonExtents() const {
    return m_lonExtents;
  }

  Longitude MosaicGridTool::maxLon() const {
    return m_maxLon;
  }

  Longitude MosaicGridTool::minLon() const {
    return m_minLon;
  }

  int MosaicGridTool::density() const {
    return m_density;
  }

  // Without a tool bar there is no check box, and the grid counts as not shown.
  bool MosaicGridTool::showGrid() const {
    return m_drawGridCheckBox && m_drawGridCheckBox->isChecked();
  }

  bool MosaicGridTool::autoGridCheckBox() const {
    return m_autoGridCheckBox && m_autoGridCheckBox->isChecked();
  }

  Longitude MosaicGridTool::domainMinLon() const {
    TProjection *projection = gridProjection();
    if (!projection) {
      return Longitude();
    }
    // The domain is either 0 to 360 or -180 to 180, and domainMaxLon makes the same choice for the
    // upper end.
    return positiveEast360(projection->Has360Domain() ? 0.0 : -180.0);
  }

  Longitude MosaicGridTool::domainMaxLon() const {
    TProjection *projection = gridProjection();
    if (!projection) {
      return Longitude();
    }
    return positiveEast360(projection->Has360Domain() ? 360.0 : 180.0);
  }

  QString MosaicGridTool::lonDomain() const {
    TProjection *projection = gridProjection();
    return projection ? projection->LongitudeDomainString() : QString();
  }

  QString MosaicGridTool::latType() const {
    TProjection *projection = gridProjection();
    return projection ? projection->LatitudeTypeString() : QString();
  }

  void MosaicGridTool::setBaseLat(Latitude baseLat) {
    m_baseLat = baseLat;
  }

  void MosaicGridTool::setBaseLon(Longitude baseLon) {
    m_baseLon = baseLon;
  }

  void MosaicGridTool::setLatInc(Angle latInc) {
    // An increment of zero or less is ignored and the old one stays, since lines that do not
    // advance make no grid.
    if (latInc > Angle(0.0, Angle::Degrees)) {
      m_latInc = latInc;
    }
  }

  // The increment is limited by the current extents, so these must be set first. With longitudes
  // from 0 to 90, a request for 120 becomes 90; a request of zero or less within the range is
  // ignored.
  void MosaicGridTool::setLonInc(Angle lonInc) {
    const Angle range = m_maxLon - m_minLon;
    if (lonInc > range) {
      m_lonInc = range;
    }
    else if (lonInc > Angle(0.0, Angle::Degrees)) {
      m_lonInc = lonInc;
    }
  }

  // The two latitudes count only for the Manual source; the others work out their own. Without a
  // projection the source is still recorded, but the extents stay as they are until a later call.
  void MosaicGridTool::setLatExtents(GridExtentSource source, Latitude minLat, Latitude maxLat) {
    m_latExtents = source;
    TProjection *projection = gridProjection();
    if (!projection) {
      return;
    }
    const PvlGroup mapping = projection->Mapping();
    auto fromMapping = [&mapping](double degrees) {
      return Latitude(degrees, mapping, Angle::Degrees);
    };

    if (source == ComputeFromImages) {
      const QRectF bounds = getWidget()->cubesBoundingRect();
      QList<double> latitudes;
      for (const QPointF &corner : projectedCorners(bounds)) {
        // SetCoordinate stores its result in the projection, so the latitude must be read before
        // the next corner is set. A corner that has no ground position adds nothing to the list.
        if (projection->SetCoordinate(corner.x(), corner.y())) {
          latitudes << projection->Latitude();
        }
      }
      // All four corners must have converted; fewer would give a range that leaves out part of the
      // mosaic.
      if (latitudes.count() == 4) {
        m_minLat = fromMapping(*std::min_element(latitudes.begin(), latitudes.end()));
        m_maxLat = fromMapping(*std::max_element(latitudes.begin(), latitudes.end()));
        // Corners cannot show a pole that lies inside the rectangle. If all four are at latitude
        // 80 around the north pole, they give 80 to 80, and only this test raises the maximum to
        // 90. XCoord and YCoord belong to the pole only after SetUniversalGround has succeeded, so
        // the order of the conditions matters.
        if (projection->SetUniversalGround(-90.0, 0.0) &&
            bounds.contains(projection->XCoord(), -projection->YCoord())) {
          m_minLat = fromMapping(-90.0);
        }
        if (projection->SetUniversalGround(90.0, 0.0) &&
            bounds.contains(projection->XCoord(), -projection->YCoord())) {
          m_maxLat = fromMapping(90.0);
        }
      }
      else {
        m_minLat = fromMapping(-90.0);
        m_maxLat = fromMapping(90.0);
        // With the source now Manual, the next autoGrid passes these same extents back in and
        // keeps them instead of trying the cubes again.
        m_latExtents = Manual;
        // Told once for each projection that causes it.
        static Projection *lastProjWithThisError = nullptr;
        // The stored pointer is only compared, never dereferenced, so it does not matter whether
        // that projection still exists.
        if (lastProjWithThisError != projection) {
          lastProjWithThisError = projection;
          warn(tr("Latitude Extent Failure"),
               tr("<p/>Could not extract latitude extents from the cubes.<br/><br/>The option "
                  "<strong>\"Compute From Images\"</strong> will default to using the "
                  "<strong>Manual</strong> option for latitude extents with a range of -90 to 90."));
        }
      }
    }
    else if (source == Manual) {
      m_minLat = minLat;
      m_maxLat = maxLat;
    }
    else {
      // The remaining source takes the range that the projection itself reports.
      m_minLat = fromMapping(projection->MinimumLatitude());
      m_maxLat = fromMapping(projection->MaximumLatitude());
    }
  }

  // Must run after setLatExtents when the source is the images, because the latitudes decide
  // whether the whole domain is needed. As there, the arguments count only for the Manual source,
  // and without a projection only the source changes.
  void MosaicGridTool::setLonExtents(GridExtentSource source, Longitude minLon, Longitude maxLon) {
    m_lonExtents = source;
    TProjection *projection = gridProjection();
    if (!projection) {
      return;
    }

    if (source == ComputeFromImages) {
      const QRectF bounds = getWidget()->cubesBoundingRect();
      QList<double> longitudes;
      for (const QPointF &corner : projectedCorners(bounds)) {
        if (projection->SetCoordinate(corner.x(), corner.y())) {
          longitudes << projection->Longitude();
        }
      }
      if (longitudes.count() == 4) {
        m_minLon = positiveEast360(*std::min_element(longitudes.begin(), longitudes.end()));
        m_maxLon = positiveEast360(*std::max_element(longitudes.begin(), longitudes.end()));
        // The computed longitudes are held inside the domain, so that the grid does not run past
        // its ends.
        if (m_minLon < domainMinLon()) {
          m_minLon = domainMinLon();
        }
        if (m_maxLon > domainMaxLon()) {
          m_maxLon = domainMaxLon();
        }
        const Latitude southPole(-90.0, Angle::Degrees);
        const Latitude northPole(90.0, Angle::Degrees);
        // All meridians meet at a pole, so a mosaic that reaches one can cover every longitude,
        // whatever its corners say. The extents then become the whole domain, for example 0 to
        // 360.
        if (m_minLat == southPole || m_maxLat == northPole) {
          m_minLon = domainMinLon();
          m_maxLon = domainMaxLon();
        }
      }
      else {
        m_minLon = domainMinLon();
        m_maxLon = domainMaxLon();
        // As with the latitudes, the changed source makes later automatic grids keep this range.
        m_lonExtents = Manual;
        // Separate from the pointer used for the latitudes, so a projection that fails for both
        // gets both messages.
        static Projection *lastProjWithThisError = nullptr;
        if (lastProjWithThisError != projection) {
          lastProjWithThisError = projection;
          // The text names 0 to 360 in the 180 domain too; kept as written.
          warn(tr("Longitude Extent Failure"),
               tr("<p/>Could not extract longitude extents from the cubes.<br/><br/>The option "
                  "<strong>\"Compute From Images\"</strong> will default to using the "
                  "<strong>Manual</strong> option for longitude extents with a range of 0 to 360."));
        }
      }
    }
    else if (source == Manual) {
      m_minLon = minLon;
      m_maxLon = maxLon;
    }
    else {
      // These come straight from the projection and are not held to the domain ends, unlike the
      // longitudes computed from the corners.
      m_minLon = positiveEast360(projection->MinimumLongitude());
      m_maxLon = positiveEast360(projection->MaximumLongitude());
    }
  }

  void MosaicGridTool::setDensity(int density) {
    m_density = density;
  }

  void MosaicGridTool::setShowGrid(bool show) {
    if (m_drawGridCheckBox) {
      // Qt emits toggled only when the state changes, so asking for the state the box already has
      // neither draws nor clears anything.
      m_drawGridCheckBox->setChecked(show);
    }
  }

  void MosaicGridTool::setAutoGridCheckBox(bool checked) {
    if (m_autoGridCheckBox) {
      m_autoGridCheckBox->setChecked(checked);
    }
  }

  QString MosaicGridTool::settingsFile() {
    return FileName("$HOME/.Tavi/" + QCoreApplication::applicationName() +
                    "/mosaicSceneGridTool.config").expanded();
  }

  // Gives a step of about a tenth of the range, rounded to one significant digit. For 360 the
  // exponent is 1 and the magnitude 10; 360 / 10 / 10 = 3.6 rounds to 4, so the step is 40
  // degrees. For 15 the magnitude is 1, and 1.5 rounds up to 2 degrees. The range must be above
  // zero, because its logarithm is taken.
  Angle MosaicGridTool::autoIncrement(double range) {
    // Degrees come back from radians with rounding (15 as 14.999999999999998), which would turn
    // a half into a whole below it; 12 significant digits are as exact as angles compare.
    range = QString::number(range, 'g', 12).toDouble();
    const int exponent = int(std::floor(std::log10(range) - 1));
    const double magnitude = std::pow(10.0, exponent);
    // Halves round up.
    return Angle(std::floor(range / 10 / magnitude + 0.5) * magnitude, Angle::Degrees);
  }

  // Stores the choice first, so it is remembered even when there is nothing to draw. Switching off
  // does no more than that: a grid already on the scene stays with its present values.
  void MosaicGridTool::autoGrid(bool draw) {
    QSettings settings(SettingsFile::checked(settingsFile()), QSettings::NativeFormat);
    settings.setValue("autoGrid", draw);

    TProjection *projection = gridProjection();
    const QRectF bounds = getWidget() ? getWidget()->cubesBoundingRect() : QRectF();
    // Bounds with neither width nor height give no area from which a grid could be computed.
    if (!draw || !projection || (bounds.width() == 0 && bounds.height() == 0)) {
      return;
    }
    // The current values are passed back in, so a Manual source keeps its extents while the other
    // sources compute theirs anew. The latitudes go first because setLonExtents reads them.
    setLatExtents(m_latExtents, m_minLat, m_maxLat);
    setLonExtents(m_lonExtents, m_minLon, m_maxLon);

    double latRange = m_maxLat.degrees() - m_minLat.degrees();
    // For a planetographic map the range is measured in the latitudes that the map uses, so that
    // the step is round in those terms.
    if (projection->Mapping()["LatitudeType"][0] == "Planetographic") {
      latRange = m_maxLat.planetographic(Angle::Degrees) - m_minLat.planetographic(Angle::Degrees);
    }
    const double lonRange = m_maxLon.degrees() - m_minLon.degrees();
    // A range of nothing has no increment; the old ones stay.
    if (latRange > 0) {
      // Latitudes from -50 to 50 give a range of 100 and so a step of 10 degrees.
      m_latInc = autoIncrement(latRange);
    }
    if (lonRange > 0) {
      m_lonInc = autoIncrement(lonRange);
    }

    // Remembered before drawing, so that a later cube change with the same bounds is recognised in
    // onCubesChanged and causes no redraw.
    m_previousBoundingRect = bounds;
    drawGrid();
  }

  void MosaicGridTool::setAutoGridEnabled(bool enabled) {
    if (m_autoGridLabel) {
      m_autoGridLabel->setEnabled(enabled);
    }
    if (m_autoGridCheckBox) {
      m_autoGridCheckBox->setEnabled(enabled);
    }
  }

  void MosaicGridTool::drawGrid() {
    // Only one grid item may exist, so the old one goes first. Unchecking the box already clears
    // it through drawGrid(false); the call to clearGrid covers a missing or unchecked box and
    // otherwise finds nothing to do. That same slot disables the automatic grid controls, which is
    // why they are enabled again here.
    if (m_gridItem) {
      if (m_drawGridCheckBox) {
        m_drawGridCheckBox->setChecked(false);
      }
      clearGrid();
      setAutoGridEnabled(true);
    }
    if (m_drawGridCheckBox) {
      // The box has to show that a grid is drawn, but its toggled signal would call drawGrid(true)
      // and from there this method again, so it is blocked meanwhile.
      m_drawGridCheckBox->blockSignals(true);
      m_drawGridCheckBox->setChecked(true);
      m_drawGridCheckBox->blockSignals(false);
    }

    MosaicSceneWidget *scene = getWidget();
    if (!scene->getProjection()) {
      QMessageBox::warning(nullptr, "Grid Tool Requires Projection",
                           "Please set the mosaic scene's projection before trying to draw a grid. "
                           "This means either open a cube (a projection will be calculated) or set "
                           "the projection explicitly",
                           QMessageBox::Ok);
    }

    // Extents not set (a tool made before the scene had a projection) are no grid; their
    // degrees are the Null number, which a plain comparison took for a longitude.
    if (extentsOrdered(m_minLat, m_maxLat, m_minLon, m_maxLon)) {
      m_gridItem = new GridGraphicsItem(m_baseLat, m_baseLon, m_latInc, m_lonInc, scene, m_density,
                                        m_minLat, m_maxLat, m_minLon, m_maxLon);
      // A refused grid still keeps its item, which is added to the scene below and counts as
      // visible in toPvl until it is cleared or replaced.
      if (m_gridItem->refusedLineCount()) {
        IException(IException::UserError,
                   tr("The grid would have %1 lines, more than %2, and is not drawn")
                       .arg(m_gridItem->refusedLineCount())
                       .arg(GridGraphicsItem::MaximumLines),
                   TAVI_FILEINFO)
            .print();
      }
    }

    // This method runs for every redraw. Without the unique connection each run would add another,
    // and one change of projection would then draw the grid several times.
    connect(scene, SIGNAL(projectionChanged(Projection *)), this, SLOT(drawGrid()),
            Qt::UniqueConnection);
    connect(scene, SIGNAL(cubesChanged()), this, SLOT(onCubesChanged()), Qt::UniqueConnection);

    if (m_gridItem) {
      scene->getScene()->addItem(m_gridItem);
      // The scene polishes new items on a queued call, and taking an item out before that
      // searches the whole waiting list for it: clearing a grid drawn in the same pass (a
      // redraw, the options dialog lowering the density) would cost its segments squared.
      QCoreApplication::sendPostedEvents(scene->getScene(), QEvent::MetaCall);
    }
  }

  // The slot of the "Show Grid" box. The automatic grid controls are enabled only while the grid
  // is switched on.
  void MosaicGridTool::drawGrid(bool draw) {
    if (draw) {
      setAutoGridEnabled(true);
      drawGrid();
    }
    else {
      clearGrid();
      setAutoGridEnabled(false);
    }
  }

  void MosaicGridTool::clearGrid() {
    if (!m_gridItem) {
      return;
    }
    // Without this, the next change of projection would bring a cleared grid back. drawGrid makes
    // the connection again.
    disconnect(getWidget(), SIGNAL(projectionChanged(Projection *)), this, SLOT(drawGrid()));
    getWidget()->getScene()->removeItem(m_gridItem);
    // Removing the item from the scene hands its ownership back, so it must be deleted here. The
    // null pointer then stands for "no grid" in drawGrid and toPvl.
    delete m_gridItem;
    m_gridItem = nullptr;
  }

  void MosaicGridTool::onToolOpen(bool check) {
    // The boxes are set only on the first activation; later ones leave the user's choices as they
    // are.
    if (!check || !m_shouldCheckBoxes) {
      return;
    }
    QSettings settings(SettingsFile::checked(settingsFile()), QSettings::NativeFormat);
    const bool autoGridOn = settings.value("autoGrid", true).toBool();
    // If the stored choice is on, checking the box runs autoGrid through its signal. If it is off,
    // a box that is still unchecked emits nothing, and the block below does the drawing.
    setAutoGridCheckBox(autoGridOn);
    if (!autoGridOn) {
      // The grid is drawn once from the computed values; the stored choice stays off.
      autoGrid(true);
      autoGrid(false);
    }
    setAutoGridEnabled(true);
    // When the calls above have drawn a grid, drawGrid has already checked this box and nothing
    // more happens. If they returned early, for instance because there are no cubes, this draws
    // from the extents and increments at hand.
    setShowGrid(true);
    m_shouldCheckBoxes = false;
  }

  void MosaicGridTool::onCubesChanged() {
    const QRectF bounds = getWidget()->cubesBoundingRect();
    if (sameRect(bounds, m_previousBoundingRect)) {
      return;
    }
    // Emitted before the extents are computed again, so a directly connected slot still reads the
    // old ones.
    emit boundingRectChanged();
    // With the box unchecked this only stores the choice, and the grid keeps its extents.
    autoGrid(autoGridCheckBox());
    getWidget()->getView()->update();
    // Lets the waiting repaint happen at once. Other handlers may run inside this call too, so it
    // stays last, where nothing after it depends on the tool's state.
    QCoreApplication::processEvents();
  }

  void MosaicGridTool::configure() {
    QWidget *parent = qobject_cast<QWidget *>(QObject::parent());
    MosaicGridToolConfigDialog *dialog = new MosaicGridToolConfigDialog(this, parent);
    // The dialog is shown without waiting for it, so nothing here could delete it later; it
    // deletes itself when it is closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
  }

  // Angles are written as plain degrees, the form in which fromPvl reads them, and the extent
  // sources as their numbers.
  PvlObject MosaicGridTool::toPvl() const {
    PvlObject obj(projectPvlObjectName());
    // An extent that is not set (the longitudes of a tool made before its
    // scene had a projection) is left out, which reading takes as unchanged;
    // its degrees would be the Null number.
    auto addExtent = [&obj](const char *keyword, const Angle &extent) {
      if (extent.isValid()) obj += PvlKeyword(keyword, toString(extent.degrees()));
    };
    obj += PvlKeyword("ShouldCheckBoxes", toString(int(m_shouldCheckBoxes)));
    obj += PvlKeyword("BaseLatitude", toString(m_baseLat.degrees()));
    obj += PvlKeyword("BaseLongitude", toString(m_baseLon.degrees()));
    obj += PvlKeyword("LatitudeIncrement", toString(m_latInc.degrees()));
    obj += PvlKeyword("LongitudeIncrement", toString(m_lonInc.degrees()));
    obj += PvlKeyword("LatitudeExtentType", toString(int(m_latExtents)));
    addExtent("MaximumLatitude", m_maxLat);
    addExtent("MinimumLongitude", m_minLon);
    obj += PvlKeyword("LongitudeExtentType", toString(int(m_lonExtents)));
    addExtent("MinimumLatitude", m_minLat);
    addExtent("MaximumLongitude", m_maxLon);
    obj += PvlKeyword("Density", toString(m_density));
    // Visibility follows the item and not the check box, so it is also right for a tool whose tool
    // bar was never built.
    obj += PvlKeyword("Visible", toString(int(m_gridItem != nullptr)));
    return obj;
  }

  // Needs the projection for the radii of the latitudes, so the scene's projection has to be
  // restored first; without one nothing is read and the tool keeps its values. Keywords that are
  // "Null", and optional ones that are absent, leave their member unchanged.
  void MosaicGridTool::fromPvl(const PvlObject &obj) {
    TProjection *projection = gridProjection();
    if (!projection) {
      return;
    }
    const Distance equatorial(projection->EquatorialRadius(), Distance::Meters);
    const Distance polar(projection->PolarRadius(), Distance::Meters);
    auto latitude = [&](const QString &value) {
      return Latitude(toDouble(value), equatorial, polar, Latitude::Planetocentric, Angle::Degrees,
                      Latitude::RejectPastPole);
    };
    auto latitudeExtent = [&](const QString &value, const char *keyword) {
      const double degrees = savedDegrees(value, keyword);
      // The unset number is caught before a Latitude is made from it, since it is far outside any
      // latitude range.
      if (savedAsUnset(degrees)) return Latitude();
      return Latitude(degrees, equatorial, polar, Latitude::Planetocentric, Angle::Degrees,
                      Latitude::RejectPastPole);
    };
    auto longitudeExtent = [](const QString &value, const char *keyword) {
      const double degrees = savedDegrees(value, keyword);
      return savedAsUnset(degrees) ? Longitude() : positiveEast360(degrees);
    };
    QString value;
    if (!(value = presentValue(obj, "BaseLatitude", true)).isEmpty()) m_baseLat = latitude(value);
    if (!(value = presentValue(obj, "BaseLongitude", true)).isEmpty()) m_baseLon = positiveEast360(toDouble(value));
    if (!(value = presentValue(obj, "LatitudeIncrement", true)).isEmpty()) {
      m_latInc = Angle(toDouble(value), Angle::Degrees);
    }
    if (!(value = presentValue(obj, "LongitudeIncrement", true)).isEmpty()) {
      // Set directly and not through setLonInc, which would limit the step by the extents held
      // before the restore.
      m_lonInc = Angle(toDouble(value), Angle::Degrees);
    }
    if (!(value = presentValue(obj, "LatitudeExtentType", false)).isEmpty()) {
      // Only the source is stored here. Calling setLatExtents would compute new extents from the
      // cubes, where the saved ones are wanted.
      m_latExtents = extentSource(value, "LatitudeExtentType");
    }
    if (!(value = presentValue(obj, "MinimumLatitude", false)).isEmpty()) {
      m_minLat = latitudeExtent(value, "MinimumLatitude");
    }
    if (!(value = presentValue(obj, "MaximumLatitude", false)).isEmpty()) {
      m_maxLat = latitudeExtent(value, "MaximumLatitude");
    }
    if (!(value = presentValue(obj, "LongitudeExtentType", false)).isEmpty()) {
      m_lonExtents = extentSource(value, "LongitudeExtentType");
    }
    if (!(value = presentValue(obj, "MinimumLongitude", false)).isEmpty()) {
      m_minLon = longitudeExtent(value, "MinimumLongitude");
    }
    if (!(value = presentValue(obj, "MaximumLongitude", false)).isEmpty()) {
      m_maxLon = longitudeExtent(value, "MaximumLongitude");
    }
    if (!(value = presentValue(obj, "Density", true)).isEmpty()) {
      // Truncated; a number past an int's range is held at its end.
      const double density = std::trunc(toDouble(value));
      // The limits are applied while the value is still a double, because converting one outside
      // an int's range is undefined. So 2.9 becomes 2, and 1e12 becomes 2147483647.
      m_density = int(std::max<double>(INT_MIN, std::min<double>(INT_MAX, density)));
    }
    if (obj.hasKeyword("CheckTheBoxes")) {
      m_shouldCheckBoxes = obj["CheckTheBoxes"][0] == "true";
    }
    // Comes last because drawGrid uses the members as they stand. It is called directly, not
    // through autoGrid, which would replace the restored increments.
    if (toBool(obj["Visible"][0])) {
      drawGrid();
    }
  }
}
