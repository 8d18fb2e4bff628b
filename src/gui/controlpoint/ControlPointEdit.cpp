/*
 * Shows two measures of one control point side by side, lets the user move, match, blink and
 * register them, and writes the result back. The owner loads the left side first, then the right,
 * because a matched right chip is built from the left one. Moves change the views alone; the
 * measures keep their old coordinates until saveMeasure, and undoing a registration relies on
 * that. A successful reload of the right view comes back as a signal that cancels a shown
 * registration, so the order of view moves and flag changes matters. The registration engine is
 * replaced as a whole and may be absent.
 */
#include "ControlPointEdit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "Application.h"
#include "AutoReg.h"
#include "AutoRegFactory.h"
#include "Chip.h"
#include "ChipViewport.h"
#include "ControlMeasure.h"
#include "ControlMeasureLogData.h"
#include "ControlNet.h"
#include "CursorOverride.h"
#include "Cube.h"
#include "CubeViewport.h"
#include "FileName.h"
#include "GuiServices.h"
#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "UniversalGroundMap.h"

namespace Tavi {
  namespace {
    //! Numbers in the labels and messages: the general format, 6 significant digits.
    QString number(double value) {
      // Six digits round long positions: 12345.678 shows as 12345.7 and 1234567 as 1.23457e+06.
      // Comparisons and saving therefore use the values themselves, not the label texts.
      return QString::number(value, 'g', 6);
    }

    const char *const RegisterTip =
        "Sub-pixel register the right measure to the left. <strong>Shortcut: R</strong>";
    const char *const LeftLoadRegisterTip =
        "Sub-pixel register the right measure to the left.<strong>Shortcut: R</strong>";
    const char *const DefaultTemplate = "$base/templates/autoreg/pteditReg.def";
    // Odd, so that a middle pixel exists: (301 - 1) / 2 = 150, with 150 pixels on each side of the
    // crosshair.
    const int ChipSize = 301;

    struct ButtonText {
      const char *icon;
      const char *toolTip;
      const char *whatsThis;
    };
  }


  ControlPointEdit::ControlPointEdit(ControlNet *cnet, QWidget *parent, bool allowLeftMouse,
                                     bool useGeometry)
      : QWidget(parent), m_allowLeftMouse(allowLeftMouse), m_useGeometry(useGeometry),
        m_templateFileName(DefaultTemplate), m_leftLatLonPosition(nullptr),
        m_rightLatLonPosition(nullptr), m_geom(nullptr), m_timerOn(false), m_timer(nullptr),
        m_blinkIndex(false), m_circle(false), m_autoRegShown(false), m_autoRegAttempted(false),
        m_leftCube(nullptr), m_rightCube(nullptr), m_leftMeasure(nullptr),
        m_rightMeasure(nullptr), m_geomIt(false), m_linkZoom(false) {
    try {
      // A template that cannot be read leaves the engine null. The editor still opens, and
      // registerPoint returns early without an engine.
      m_autoRegFact.reset(createEngine(m_templateFileName));
    }
    catch (IException &e) {
      IException error(e, IException::IoError,
                       "Cannot create AutoRegFactory. As a result, sub-pixel registration will "
                       "not work.",
                       TAVI_FILEINFO);
      QMessageBox::information(parent, "Error", error.toString(), QMessageBox::Ok);
    }

    createPointEditor(parent);
    // Sent last: the viewports are connected to this signal in createPointEditor, and an earlier
    // emit would reach neither of them.
    if (cnet) emit newControlNetwork(cnet);
  }


  ControlPointEdit::~ControlPointEdit() = default;


  // Returns an engine that the caller owns; both callers put it straight into m_autoRegFact. When
  // the template cannot be read it throws before reset is entered, so an engine in use stays in
  // place.
  AutoReg *ControlPointEdit::createEngine(const QString &templateFile) {
    Pvl pvl(FileName(templateFile).expanded());
    return AutoRegFactory::Create(pvl);
  }


  // Builds the widgets in dependency order: the chips and viewports first, since the tool bars,
  // the option column and the signal connections refer to them, then the labels, and last the grid
  // that places them all.
  void ControlPointEdit::createPointEditor(QWidget *) {
    const QString iconDir = FileName("$base/icons").expanded();
    auto toolButton = [this, &iconDir](const ButtonText &text) {
      QToolButton *button = new QToolButton(this);
      button->setIcon(QIcon(iconDir + "/" + text.icon));
      button->setIconSize(QSize(27, 27));
      button->setToolTip(text.toolTip);
      button->setWhatsThis(text.whatsThis);
      return button;
    };

    // The editor owns both chips and the viewports only borrow them. A chip has the size of its
    // viewport, so one chip pixel is drawn as one screen pixel.
    m_leftChip.reset(new Chip(ChipSize, ChipSize));
    m_rightChip.reset(new Chip(ChipSize, ChipSize));
    m_leftView = new ChipViewport(ChipSize, ChipSize, this);
    m_leftView->setObjectName("leftViewport");
    m_rightView = new ChipViewport(ChipSize, ChipSize, this);
    m_rightView->setObjectName("rightViewport");
    // A disabled widget receives no mouse or key events, which keeps the left tack point on its
    // measure when only the right one may move.
    m_leftView->setEnabled(m_allowLeftMouse);

    // The left tool bar: zooms, then the pans only where the left measure may move.
    QToolButton *leftZoomIn = toolButton({"viewmag+.png", "Zoom In 2x", "Zoom In 2x on left measure."});
    QToolButton *leftZoomOut =
        toolButton({"viewmag-.png", "Zoom Out 2x", "Zoom Out 2x on left measure."});
    QToolButton *leftZoom1 =
        toolButton({"viewmag1.png", "Zoom 1:1", "Show left measure at full resolution."});
    connect(leftZoomIn, &QToolButton::clicked, m_leftView, &ChipViewport::zoomIn);
    connect(leftZoomOut, &QToolButton::clicked, m_leftView, &ChipViewport::zoomOut);
    connect(leftZoom1, &QToolButton::clicked, m_leftView, &ChipViewport::zoom1);
    // Slots run in the order they were connected, so the left chip has its new scale before
    // updateRightGeom matches the right chip to it. The other way round, the right view would
    // match the scale just left.
    for (QToolButton *button : {leftZoomIn, leftZoomOut, leftZoom1}) {
      connect(button, &QToolButton::clicked, this, &ControlPointEdit::updateRightGeom);
    }
    QHBoxLayout *leftToolBar = new QHBoxLayout;
    leftToolBar->addWidget(leftZoomIn);
    leftToolBar->addWidget(leftZoomOut);
    leftToolBar->addWidget(leftZoom1);

    struct Pan {
      ButtonText text;
      void (ChipViewport::*pan)();
      bool statusTip;
    };
    auto addPans = [this, &toolButton](QHBoxLayout *bar, ChipViewport *view,
                                       std::initializer_list<Pan> pans) {
      for (const Pan &pan : pans) {
        QToolButton *button = toolButton(pan.text);
        if (pan.statusTip) button->setStatusTip(pan.text.toolTip);
        connect(button, &QToolButton::clicked, view, pan.pan);
        // The pans move the view without sending userMovedTackPoint, so the unsaved mark needs its
        // own connection.
        connect(button, &QToolButton::clicked, this, &ControlPointEdit::colorizeSaveButton);
        bar->addWidget(button);
      }
    };
    if (m_allowLeftMouse) {
      addPans(leftToolBar, m_leftView,
              {{{"up.png", "Move up 1 screen pixel", "Move the left measure up 1 screen pixel."},
                &ChipViewport::panUp, true},
               {{"down.png", "Move down 1 screen pixel",
                 "Move the left measure down 1 screen pixel."},
                &ChipViewport::panDown, true},
               {{"back.png", "Move left 1 screen pixel",
                 "Move the left measure to the left by 1 screenpixel."},
                &ChipViewport::panLeft, false},
               {{"forward.png", "Move right 1 screen pixel",
                 "Move the left measure to the right by 1screen pixel."},
                &ChipViewport::panRight, false}});
    }
    leftToolBar->addStretch();

    m_rightZoomIn = toolButton({"viewmag+.png", "Zoom In 2x", "Zoom In 2x on right measure."});
    m_rightZoomOut = toolButton({"viewmag-.png", "Zoom Out 2x", "Zoom Out 2x on right measure."});
    m_rightZoom1 =
        toolButton({"viewmag1.png", "Zoom 1:1", "Show right measure at full resolution."});
    connect(m_rightZoomIn, &QToolButton::clicked, m_rightView, &ChipViewport::zoomIn);
    connect(m_rightZoomOut, &QToolButton::clicked, m_rightView, &ChipViewport::zoomOut);
    connect(m_rightZoom1, &QToolButton::clicked, m_rightView, &ChipViewport::zoom1);
    QHBoxLayout *rightToolBar = new QHBoxLayout;
    rightToolBar->addWidget(m_rightZoomIn);
    rightToolBar->addWidget(m_rightZoomOut);
    rightToolBar->addWidget(m_rightZoom1);
    addPans(rightToolBar, m_rightView,
            {{{"up.png", "Move up 1 screen pixel", "Move the right measure up 1 screen pixel."},
              &ChipViewport::panUp, false},
             {{"down.png", "Move down 1 screen pixel",
               "Move the right measure down 1 screen pixel."},
              &ChipViewport::panDown, false},
             {{"back.png", "Move left 1 screen pixel",
               "Move the right measure to the left by 1 screenpixel."},
              &ChipViewport::panLeft, false},
             {{"forward.png", "Move right 1 screen pixel",
               "Move the right measure to the right by 1screen pixel."},
              &ChipViewport::panRight, false}});
    rightToolBar->addStretch();

    // Above each viewport: its zoom factor and the lock of its stretch.
    auto zoomRow = [this](ChipViewport *view, QLabel *&zoomLabel) {
      zoomLabel = new QLabel(this);
      QCheckBox *lock = new QCheckBox("lock stretch", this);
      lock->setWhatsThis("If checked then a new stretch will NOT be calculated for each pan or "
                         "zoom change.  Note that stretch changes made using the stretch tool "
                         "will ALWAYS take effect, regardless of the state of this checkbox.");
      connect(lock, &QCheckBox::stateChanged, view, &ChipViewport::changeStretchLock);
      QHBoxLayout *row = new QHBoxLayout;
      row->addWidget(zoomLabel);
      row->addWidget(lock);
      return row;
    };
    QHBoxLayout *leftZoomRow = zoomRow(m_leftView, m_leftZoomFactor);
    QHBoxLayout *rightZoomRow = zoomRow(m_rightView, m_rightZoomFactor);

    // tackPointChanged follows programmed moves and zooms as well, so it updates the labels but
    // does not mark the measure as unsaved; clicks and arrow keys do that through
    // userMovedTackPoint.
    connect(m_leftView, &ChipViewport::tackPointChanged, this,
            &ControlPointEdit::updateLeftPositionLabel);
    connect(m_rightView, &ChipViewport::tackPointChanged, this,
            &ControlPointEdit::updateRightPositionLabel);
    connect(m_leftView, &ChipViewport::userMovedTackPoint, this,
            &ControlPointEdit::colorizeSaveButton);
    connect(m_rightView, &ChipViewport::userMovedTackPoint, this,
            &ControlPointEdit::colorizeSaveButton);
    connect(this, &ControlPointEdit::updateLeftView, m_leftView, &ChipViewport::refreshView);
    connect(this, &ControlPointEdit::updateRightView, m_rightView, &ChipViewport::refreshView);
    for (ChipViewport *view : {m_leftView, m_rightView}) {
      connect(this, &ControlPointEdit::newControlNetwork, view, &ChipViewport::setControlNet);
      connect(this, &ControlPointEdit::stretchChipViewport, view,
              &ChipViewport::stretchFromCubeViewport);
    }

    auto positionLabel = [this](const char *toolTip) {
      QLabel *label = new QLabel(this);
      label->setToolTip(toolTip);
      return label;
    };
    m_leftSampLinePosition = positionLabel("Sample/Line under the crosshair");
    m_rightSampLinePosition = positionLabel("Sample/Line under the crosshair");
    // Without geometry these two labels stay null, so code that uses them has to test
    // m_useGeometry first, as updatePositionLabels does.
    if (m_useGeometry) {
      m_leftLatLonPosition = positionLabel("Latitude/Longitude under the crosshair");
      m_rightLatLonPosition = positionLabel("Latitude/Longitude under the crosshair");
    }

    m_autoRegExtension = new QWidget(this);
    m_oldPosition = new QLabel(m_autoRegExtension);
    m_oldPosition->setToolTip("Measure Sample/Line before sub-pixel registration");
    m_oldPosition->setWhatsThis("Original Sample/Line of the right measure before the sub-pixel "
                                "registration.  If you select the \"Undo\" button, the measure "
                                "will revert back to this Sample/Line.");
    m_goodFit = new QLabel(m_autoRegExtension);
    m_goodFit->setToolTip("Goodness of Fit result from sub-pixel registration.");
    m_goodFit->setWhatsThis("Resulting Goodness of Fit from sub-pixel registration.");
    QVBoxLayout *extension = new QVBoxLayout(m_autoRegExtension);
    extension->setContentsMargins(0, 0, 0, 0);
    extension->addWidget(m_oldPosition);
    extension->addWidget(m_goodFit);

    QGridLayout *grid = new QGridLayout(this);
    // The widget keeps to the layout's size hint, so it grows and shrinks as the registration
    // results and the circle slider are shown and hidden.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addLayout(leftToolBar, 0, 0);
    grid->addLayout(rightToolBar, 0, 1);
    grid->addLayout(leftZoomRow, 1, 0);
    grid->addLayout(rightZoomRow, 1, 1);
    grid->addWidget(m_leftView, 2, 0);
    grid->addWidget(m_rightView, 2, 1);
    grid->addWidget(createOptionColumn(), 2, 2);
    grid->addWidget(m_leftSampLinePosition, 3, 0);
    grid->addWidget(m_rightSampLinePosition, 3, 1);
    // With geometry the latitude labels take row 4, the registration results row 5 and the buttons
    // row 6; without it the last two move up to rows 4 and 5.
    int row = 4;
    if (m_useGeometry) {
      grid->addWidget(m_leftLatLonPosition, 4, 0);
      grid->addWidget(m_rightLatLonPosition, 4, 1);
      row = 5;
    }
    grid->addWidget(m_autoRegExtension, row, 1);
    grid->addWidget(createBlinkRow(), row + 1, 0);
    grid->addWidget(createRegistrationRow(), row + 1, 1);

    m_autoRegExtension->hide();
  }


  QWidget *ControlPointEdit::createOptionColumn() {
    QWidget *column = new QWidget(this);
    QVBoxLayout *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);

    // Offered only without geometry, where the right chip cannot be matched to the left one; a
    // matched chip has a fixed scale that a linked zoom could not change.
    if (!m_useGeometry) {
      QCheckBox *linkZoom = new QCheckBox("Link Zoom", column);
      linkZoom->setToolTip("Link zooming between the left and right views.");
      linkZoom->setWhatsThis("When zooming in the left view, the right view will be set to the "
                             "same zoom factor as the left view.");
      connect(linkZoom, &QCheckBox::toggled, this, &ControlPointEdit::setZoomLink);
      layout->addWidget(linkZoom);
    }

    QButtonGroup *group = new QButtonGroup(column);
    m_nogeom = new QRadioButton(m_useGeometry ? "No geom/rotate" : "No rotate", column);
    m_nogeom->setChecked(true);
    m_nogeom->setToolTip("Reset right measure to it's native geometry.");
    m_nogeom->setWhatsThis(
        m_useGeometry
            ? "Reset right measure to it's native geometry.  If measure was rotated, set "
              "rotation back to 0.  If measure was geomed to match the left measure, reset the "
              "geometry back to it's native state."
            : "Reset right measure to it's native geometry.  If measure was rotated, set "
              "rotation back to 0.");
    // clicked is sent for the user's click but not for setChecked. The failure paths that check
    // this button in code therefore do not run setNoGeom, and must reset the mode and the view on
    // their own.
    connect(m_nogeom, &QRadioButton::clicked, this, &ControlPointEdit::setNoGeom);
    group->addButton(m_nogeom);
    layout->addWidget(m_nogeom);

    if (m_useGeometry) {
      m_geom = new QRadioButton("Geom", column);
      m_geom->setToolTip("Geom right measure to match geometry of left measure.");
      m_geom->setWhatsThis("Using an affine transform, geom the right measure to match the "
                           "geometry of the left measure.");
      connect(m_geom, &QRadioButton::clicked, this, &ControlPointEdit::setGeom);
      group->addButton(m_geom);
      layout->addWidget(m_geom);
    }

    QRadioButton *rotate = new QRadioButton("Rotate", column);
    connect(rotate, &QRadioButton::clicked, this, &ControlPointEdit::setRotate);
    group->addButton(rotate);
    group->setExclusive(true);
    layout->addWidget(rotate);

    m_dial = new QDial(column);
    m_dial->setRange(0, 360);
    m_dial->setWrapping(false);
    m_dial->setNotchesVisible(true);
    m_dial->setNotchTarget(5.);
    // Off until setRotate turns it on: a turn of the dial reloads the right chip plainly, which
    // would undo a match to the left chip.
    m_dial->setEnabled(false);
    m_dial->setToolTip("Rotate right measure");
    m_dial->setWhatsThis("Rotate the right measure by degrees.");
    m_dialNumber = new QLCDNumber(column);
    m_dialNumber->setEnabled(false);
    m_dialNumber->setToolTip("Rotate right measure");
    m_dialNumber->setWhatsThis("Rotate the right measure by given number of degrees.");
    connect(m_dial, &QDial::valueChanged, m_dialNumber, QOverload<int>::of(&QLCDNumber::display));
    // Also fires when the value is set in code: setValue(0) in setGeom and setNoGeom turns the
    // view back, unless the dial is at 0 already.
    connect(m_dial, &QDial::valueChanged, m_rightView, &ChipViewport::rotateChip);
    layout->addWidget(m_dial);
    layout->addWidget(m_dialNumber);

    QCheckBox *showPoints = new QCheckBox("Show control points", column);
    showPoints->setToolTip("Draw control point crosshairs");
    showPoints->setWhatsThis("This will toggle whether crosshairs are drawn for the control "
                             "points located within the measure''s view.  For areas of dense "
                             "measurements, turning this off will allow easier viewing of "
                             "features.");
    connect(showPoints, &QCheckBox::toggled, m_leftView, &ChipViewport::setPoints);
    connect(showPoints, &QCheckBox::toggled, m_rightView, &ChipViewport::setPoints);
    // Set after the connections so that toggled reaches both viewports, which start with their
    // points hidden.
    showPoints->setChecked(true);
    layout->addWidget(showPoints);

    QCheckBox *cross = new QCheckBox("Show crosshair", column);
    connect(cross, &QCheckBox::toggled, m_leftView, &ChipViewport::setCross);
    connect(cross, &QCheckBox::toggled, m_rightView, &ChipViewport::setCross);
    cross->setChecked(true);
    cross->setToolTip("Show the red crosshair across measure view");
    cross->setWhatsThis("This will toggle whether the crosshair across the measure view will "
                        "be shown");
    layout->addWidget(cross);

    QCheckBox *circle = new QCheckBox("Circle", column);
    circle->setChecked(false);
    circle->setToolTip("Draw circle");
    circle->setWhatsThis("Draw circle on measure view.  This can aid in centering a crater "
                         "under the crosshair.");
    connect(circle, &QCheckBox::toggled, this, &ControlPointEdit::setCircle);
    layout->addWidget(circle);

    m_slider = new QScrollBar(Qt::Horizontal, column);
    m_slider->setRange(1, 100);
    m_slider->setSingleStep(1);
    connect(m_slider, &QScrollBar::valueChanged, m_leftView, &ChipViewport::setCircleSize);
    connect(m_slider, &QScrollBar::valueChanged, m_rightView, &ChipViewport::setCircleSize);
    m_slider->setValue(20);
    m_slider->setDisabled(true);
    m_slider->hide();
    m_slider->setToolTip("Adjust circle size");
    m_slider->setWhatsThis("This allows the cirle size to be adjusted.");
    layout->addWidget(m_slider);
    layout->addStretch();
    return column;
  }


  QWidget *ControlPointEdit::createBlinkRow() {
    const QString iconDir = FileName("$base/icons").expanded();
    QWidget *row = new QWidget(this);
    QHBoxLayout *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    QToolButton *stop = new QToolButton(row);
    stop->setIcon(QIcon(iconDir + "/blinkStop.png"));
    stop->setIconSize(QSize(22, 22));
    stop->setToolTip("Blink Stop");
    stop->setWhatsThis("<b>Function:</b> Stop automatic timed blinking");
    connect(stop, &QToolButton::released, this, &ControlPointEdit::blinkStop);
    layout->addWidget(stop);

    QToolButton *start = new QToolButton(row);
    start->setIcon(QIcon(iconDir + "/blinkStart.png"));
    start->setIconSize(QSize(22, 22));
    start->setToolTip("Blink Start");
    start->setWhatsThis("<b>Function:</b> Start automatic timed blinking.  Cycles            "
                        "through linked viewports at variable rate");
    connect(start, &QToolButton::released, this, &ControlPointEdit::blinkStart);
    layout->addWidget(start);

    m_blinkTimeBox = new QDoubleSpinBox(row);
    // These limits bound the timer too: 0.1 to 5.0 seconds become 100 to 5000 milliseconds in
    // blinkStart and changeBlinkTime, so the interval cannot reach 0.
    m_blinkTimeBox->setMinimum(0.1);
    m_blinkTimeBox->setMaximum(5.0);
    m_blinkTimeBox->setDecimals(1);
    m_blinkTimeBox->setSingleStep(0.1);
    m_blinkTimeBox->setValue(0.5);
    m_blinkTimeBox->setToolTip("Blink Time Delay");
    m_blinkTimeBox->setWhatsThis("<b>Function:</b> Change automatic blink rate between " +
                                 number(m_blinkTimeBox->minimum()) + " and " +
                                 number(m_blinkTimeBox->maximum()) + " seconds");
    connect(m_blinkTimeBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &ControlPointEdit::changeBlinkTime);
    layout->addWidget(m_blinkTimeBox);

    if (m_useGeometry) {
      QPushButton *find = new QPushButton("Find", row);
      find->setShortcut(Qt::Key_F);
      find->setToolTip("Move right measure to same Latitude/Longitude as left. "
                       "<strong>Shortcut: F</strong>");
      find->setWhatsThis("Find the Latitude/Longitude under the crosshair in the left measure "
                         "and move the right measure to the same latitude/longitude.");
      connect(find, &QPushButton::clicked, this, &ControlPointEdit::findPoint);
      layout->addWidget(find);
    }
    layout->addStretch();
    return row;
  }


  QWidget *ControlPointEdit::createRegistrationRow() {
    QWidget *row = new QWidget(this);
    QHBoxLayout *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    m_registerButton = new QPushButton("Register", row);
    m_registerButton->setShortcut(Qt::Key_R);
    m_registerButton->setToolTip(RegisterTip);
    m_registerButton->setWhatsThis(
        "Sub-pixel register the right measure to the left and move the result under the "
        "crosshair.  After viewing the results, the option exists to move the measure back to "
        "the original position by selecting <strong>\"Undo Registration\"</strong>.");
    connect(m_registerButton, &QPushButton::clicked, this, &ControlPointEdit::registerPoint);
    layout->addWidget(m_registerButton);

    m_saveButton = new QPushButton(row);
    if (m_allowLeftMouse) {
      m_saveButton->setText("Save Measures");
      m_saveButton->setToolTip(
          "Save the both the left and right measure to the edit control point (control point "
          "currently being edited). <strong>Shortcut: M</strong>.  <strong>Note: The edit "
          "control point will not be saved to the network until you select "
          "<strong>\"Save Point\"</strong>");
    }
    else {
      m_saveButton->setText("Save Measure");
      m_saveButton->setToolTip(
          "Save the right measure to the edit control point (control point currently being "
          "edited). <strong>Shortcut: M</strong>.  <strong>Note: The edit control point will "
          "not be saved to the network until you select <strong>\"Save Point\"</strong>");
    }
    // Must follow setText, which replaces a button's shortcut by the one in its text, or by none.
    m_saveButton->setShortcut(Qt::Key_M);
    // Kept before colorizeSaveButton first changes the palette; putting it back is how the button
    // shows that nothing waits to be saved.
    m_saveDefaultPalette = m_saveButton->palette();
    connect(m_saveButton, &QPushButton::clicked, this, &ControlPointEdit::saveMeasure);
    layout->addWidget(m_saveButton);
    layout->addStretch();
    return row;
  }


  // Changes the button's texts and, through m_allowLeftMouse, whether saveMeasure writes the left
  // measure. The left pan buttons and the left viewport's input are settled in createPointEditor.
  void ControlPointEdit::allowLeftMouse(bool allowLeftMouse) {
    m_allowLeftMouse = allowLeftMouse;
    if (m_allowLeftMouse) {
      m_saveButton->setText("Save Measures");
      m_saveButton->setToolTip(
          "Save the both the left and right measure to the edit control point (control point "
          "currently being edited).  <strong>Note: The edit control point will not be saved to "
          "the network until you select <strong>\"Save Point\"</strong>");
    }
    else {
      m_saveButton->setText("Save Measure");
      m_saveButton->setToolTip(
          "Save the right measure to the edit control point (control point currently being "
          "edited).  <strong>Note: The edit control point will not be saved to the network "
          "until you select <strong>\"Save Point\"</strong>");
    }
  }


  // Loading measures.

  void ControlPointEdit::setLeftMeasure(ControlMeasure *leftMeasure, Cube *leftCube,
                                        QString pointId) {
    // A shown registration belongs to the pair being replaced. It is cleared before anything
    // loads, so that saveMeasure cannot store its fit for another pair.
    if (m_autoRegShown) resetRegistration(LeftLoadRegisterTip);

    // Reading the cube's geometry or its pixels can throw. In both cases forgetSide clears the
    // side and the caller gets the exception, so no half-loaded side remains.
    try {
      m_leftMeasure = leftMeasure;
      if (m_useGeometry) {
        // The old map goes first: a cube without geometry leaves the side without one.
        m_leftGroundMap.reset();
        m_leftGroundMap.reset(new UniversalGroundMap(*leftCube, UniversalGroundMap::PreferCamera));
      }
      m_leftCube = leftCube;

      // The tack comes first, because Load places the chip by it. Rotation 0 and scale 1.0 are the
      // values setChip assumes.
      m_leftChip->TackCube(m_leftMeasure->GetSample(), m_leftMeasure->GetLine());
      m_leftChip->Load(*m_leftCube, 0.0, 1.0, 1);
      // setChip sends tackPointChanged, and the label slot reads the ground map at once, so the
      // map of the new cube has to be in place by now.
      m_leftView->setChip(m_leftChip.get(), m_leftCube);
    }
    catch (IException &) {
      forgetSide(true);
      throw;
    }

    // Only for the same point: after a change of point the right side still holds the old point's
    // measure, and the matching is left to setRightMeasure.
    if (pointId == m_pointId && m_geomIt) updateRightGeom();
    m_pointId = pointId;
  }


  /*
   * A measure whose cube could not be shown is not kept: the view still shows
   * the old measure's chip, of a cube its owner may have closed, and saving
   * would write that chip's position into the new measure.
   */
  void ControlPointEdit::forgetSide(bool left) {
    // The right chip must not stay matched to a left cube that is no longer shown.
    if (left && m_geomIt) {
      m_geomIt = false;
      m_nogeom->setChecked(true);
      // Done while the left side still exists: the right view leaves match mode and loads its own
      // cube plainly before the left chip is released.
      m_rightView->nogeomChip();
    }
    (left ? m_leftView : m_rightView)->releaseChip();
    (left ? m_leftGroundMap : m_rightGroundMap).reset();
    (left ? m_leftMeasure : m_rightMeasure) = nullptr;
    (left ? m_leftCube : m_rightCube) = nullptr;
  }


  // The measures stay: they are the owner's network's, which outlives the cubes.
  void ControlPointEdit::releaseCubes() {
    // The viewports let go before the cube pointers are cleared, and the ground maps made from the
    // cubes go with them. Until new measures are set, paint events find no picture and findPoint
    // returns for want of a map.
    m_leftView->releaseChip();
    m_rightView->releaseChip();
    m_leftGroundMap.reset();
    m_rightGroundMap.reset();
    m_leftCube = nullptr;
    m_rightCube = nullptr;
  }


  // Expects the left side to be loaded already when the match mode is on, since the right chip is
  // then built from the left chip and cube. A match that fails falls back to a plain load; if that
  // fails too, the side is forgotten and the caller gets the exception.
  void ControlPointEdit::setRightMeasure(ControlMeasure *rightMeasure, Cube *rightCube,
                                         QString pointId) {
    if (m_autoRegShown) resetRegistration(RegisterTip);
    // saveChips writes the engine's chips, which belong to the measure being replaced, so it has
    // to wait for a new registration.
    m_autoRegAttempted = false;

    m_pointId = pointId;
    bool geomFailure = false;
    try {
      m_rightMeasure = rightMeasure;
      if (m_useGeometry) {
        m_rightGroundMap.reset();
        m_rightGroundMap.reset(
            new UniversalGroundMap(*rightCube, UniversalGroundMap::PreferCamera));
      }
      m_rightCube = rightCube;

      m_rightChip->TackCube(m_rightMeasure->GetSample(), m_rightMeasure->GetLine());
      if (m_geomIt) {
        try {
          m_rightChip->Load(*m_rightCube, *m_leftChip, *m_leftCube, 1.0, 1);
        }
        catch (IException &e) {
          IException error(e, IException::UserError, "Geom failed.", TAVI_FILEINFO);
          QMessageBox::information(parentWidget(), "Error", error.toString(), QMessageBox::Ok);
          m_rightChip->Load(*m_rightCube, 0.0, 1.0, 1);
          // The editor's mode is cleared now, but the viewport's only after setChip: nogeomChip
          // loads from the cube the viewport holds, which is still the old one here.
          m_geomIt = false;
          m_nogeom->setChecked(true);
          geomFailure = true;
        }
      }
      else {
        m_rightChip->Load(*m_rightCube, 0.0, 1.0, 1);
      }

      m_rightView->setChip(m_rightChip.get(), m_rightCube);
    }
    catch (IException &) {
      forgetSide(false);
      throw;
    }
    // The viewport was told to match the left chip; after a failed match it
    // must reload plainly, as the plain chip it was just given.
    if (geomFailure) m_rightView->nogeomChip();
    // In match mode this hands the left chip to the viewport, which may have dropped it in
    // releaseChip, so that its later reloads can match as well.
    updateRightGeom();
    m_saveButton->setPalette(m_saveDefaultPalette);
  }


  // Red text means that a view shows a position which is not in its measure yet. Putting
  // m_saveDefaultPalette back undoes it.
  void ControlPointEdit::colorizeSaveButton() {
    QPalette palette = m_saveButton->palette();
    palette.setBrush(QPalette::ButtonText, QBrush(Qt::red, Qt::SolidPattern));
    m_saveButton->setPalette(palette);
  }


  // Repaints without loading: the small crosses of the measures are looked up in the network on
  // each paint, so this is enough after a change to the network.
  void ControlPointEdit::refreshChips() {
    m_leftView->update();
    m_rightView->update();
  }


  // The right chip's geometry.

  void ControlPointEdit::setZoomButtonsForGeom(bool geom) {
    // A matched chip is loaded at a fixed scale of 1.0, so the zoom buttons could change the
    // factor in the label but not the picture.
    const struct {
      QToolButton *button;
      const char *toolTip;
      const char *whatsThis;
    } buttons[] = {{m_rightZoomIn, "Zoom In", "Zoom in 2X"},
                   {m_rightZoomOut, "Zoom Out", "Zoom out 2X"},
                   {m_rightZoom1, "Zoom 1:1", "Zoom 1:1"}};
    for (const auto &b : buttons) {
      b.button->setEnabled(!geom);
      b.button->setToolTip(geom ? "Zoom functions disabled when Geom is set" : b.toolTip);
      b.button->setWhatsThis(geom ? "Zoom functions disabled when Geom is set" : b.whatsThis);
    }
  }


  // Brings the editor, the radio button and the viewport back to the plain mode together. The
  // viewport needs its own call, since geomChip leaves its match mode on when it throws.
  void ControlPointEdit::geomFailed(const IException &cause) {
    IException error(cause, IException::UserError, "Geom failed.", TAVI_FILEINFO);
    QMessageBox::information(parentWidget(), "Error", error.toString(), QMessageBox::Ok);
    m_geomIt = false;
    m_nogeom->setChecked(true);
    m_rightView->nogeomChip();
  }


  void ControlPointEdit::setGeom() {
    if (m_geomIt || !m_leftMeasure || !m_rightMeasure) return;
    CursorOverride wait(Qt::WaitCursor);
    setZoomButtonsForGeom(true);
    // Before the match, because a change of the dial loads the right chip plainly and would
    // replace a matched one if it came after. It also leaves rotation 0 for a later return to the
    // plain view.
    m_dial->setValue(0);
    m_dial->setEnabled(false);
    m_dialNumber->setEnabled(false);
    m_geomIt = true;
    try {
      // The viewport keeps a pointer to the left chip, not a copy of it, so updateRightGeom has to
      // load the right side again whenever the left chip changes scale.
      m_rightView->geomChip(m_leftChip.get(), m_leftCube);
    }
    catch (IException &e) {
      geomFailed(e);
    }
  }


  void ControlPointEdit::setNoGeom() {
    CursorOverride wait(Qt::WaitCursor);
    setZoomButtonsForGeom(false);
    m_dial->setValue(0);
    m_dial->setEnabled(false);
    m_dialNumber->setEnabled(false);
    m_geomIt = false;
    // With the dial at 0 this loads the chip unrotated; the zoom factor the view had is kept.
    m_rightView->nogeomChip();
  }


  void ControlPointEdit::setRotate() {
    CursorOverride wait(Qt::WaitCursor);
    setZoomButtonsForGeom(false);
    m_geomIt = false;
    // setGeom and setNoGeom leave the dial at 0, so after them the rotation starts from the chip's
    // native orientation.
    m_rightView->nogeomChip();
    m_dial->setEnabled(true);
    m_dialNumber->setEnabled(true);
    m_dial->setNotchesVisible(true);
  }


  void ControlPointEdit::updateRightGeom() {
    if (!m_geomIt) return;
    try {
      m_rightView->geomChip(m_leftChip.get(), m_leftCube);
    }
    catch (IException &e) {
      geomFailed(e);
    }
  }


  void ControlPointEdit::setCircle(bool circle) {
    if (circle == m_circle) return;
    m_circle = circle;
    if (m_circle) {
      m_slider->setEnabled(true);
      m_slider->show();
      // Each time it is switched on the circle starts at 20 again; the slider passes the size to
      // both viewports before they show the circle.
      m_slider->setValue(20);
    }
    else {
      m_slider->setDisabled(true);
      m_slider->hide();
    }
    m_leftView->setCircle(m_circle);
    m_rightView->setCircle(m_circle);
  }


  void ControlPointEdit::setZoomLink(bool link) {
    if (link == m_linkZoom) return;
    m_linkZoom = link;
    // A side without a chip has nothing to zoom yet; the next left zoom links it.
    if (m_linkZoom && m_leftView->chip() && m_rightView->chip()) {
      m_rightView->zoom(m_leftView->zoomFactor());
    }
  }


  // Position labels.

  void ControlPointEdit::updatePositionLabels(ChipViewport *view, UniversalGroundMap *groundMap,
                                              QLabel *sampLine, QLabel *latLon, QLabel *zoom,
                                              double zoomFactor) {
    // These are the cube positions under the crosshair, not those in the measure, so after an
    // unsaved move the label and the measure differ. Both calls throw without a chip.
    const double sample = view->tackSample();
    const double line = view->tackLine();
    sampLine->setText("Sample: " + number(sample) + "    Line:  " + number(line));
    // The map is null after releaseCubes or forgetSide, and the label is null without geometry.
    // SetImage comes first, as the latitude and longitude are read for the position set last.
    if (m_useGeometry && groundMap) {
      groundMap->SetImage(sample, line);
      latLon->setText("Latitude: " + number(groundMap->UniversalLatitude()) +
                      "    Longitude:  " + number(groundMap->UniversalLongitude()));
    }
    zoom->setText("Zoom Factor: " + number(zoomFactor));
  }


  void ControlPointEdit::updateLeftPositionLabel(double zoomFactor) {
    updatePositionLabels(m_leftView, m_leftGroundMap.get(), m_leftSampLinePosition,
                         m_leftLatLonPosition, m_leftZoomFactor, zoomFactor);
    // The link runs one way: the right view's signal reaches updateRightPositionLabel, which does
    // not zoom the left view, so there is no loop. The right view reloads on left moves too, not
    // just on zooms, and a shown registration is cancelled with it.
    if (m_linkZoom && m_rightView->chip()) m_rightView->zoom(m_leftView->zoomFactor());
  }


  void ControlPointEdit::updateRightPositionLabel(double zoomFactor) {
    // The registration figures hold for one position, so a move or zoom of the right view ends
    // them. registerPoint allows for this by setting the flag only after its own move.
    if (m_autoRegShown) resetRegistration(RegisterTip);
    updatePositionLabels(m_rightView, m_rightGroundMap.get(), m_rightSampLinePosition,
                         m_rightLatLonPosition, m_rightZoomFactor, zoomFactor);
  }


  void ControlPointEdit::findPoint() {
    if (!m_leftMeasure || !m_rightMeasure || !m_leftGroundMap || !m_rightGroundMap) return;
    m_leftGroundMap->SetImage(m_leftView->tackSample(), m_leftView->tackLine());
    const double latitude = m_leftGroundMap->UniversalLatitude();
    const double longitude = m_leftGroundMap->UniversalLongitude();

    // False means the right cube does not cover this ground position; the view then stays where it
    // is and the user is told.
    if (m_rightGroundMap->SetUniversalGround(latitude, longitude)) {
      const double sample = m_rightGroundMap->Sample();
      const double line = m_rightGroundMap->Line();
      // Only the view moves, so the exact comparison below marks the save button when the found
      // position differs from the one in the measure.
      emit updateRightView(sample, line);
      if (sample != m_rightMeasure->GetSample() || line != m_rightMeasure->GetLine()) {
        colorizeSaveButton();
      }
    }
    else {
      QMessageBox::warning(parentWidget(), "Warning",
                           "Latitude: " + number(latitude) + "  Longitude: " +
                               number(longitude) + " is not on the right image. Right measure " +
                               "was not moved.",
                           QMessageBox::Ok);
    }
  }


  // Blinking.

  void ControlPointEdit::blinkStart() {
    if (m_timerOn) return;
    m_blinkList.push_back(m_leftView);
    m_blinkList.push_back(m_rightView);
    // updateBlink flips the index before using it, so the first timeout shows index 1, the right
    // picture, and the next one index 0, the left.
    m_blinkIndex = false;
    m_timerOn = true;
    // One timer at a time: a new start replaces the one a stop left behind.
    delete m_timer;
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &ControlPointEdit::updateBlink);
    m_timer->start(int(1000.0 * m_blinkTimeBox->value()));
  }


  // The right picture is lent to the left viewport for one paint, so both pictures appear in one
  // place under the left view's own overlays. Index 0 lends the left view to itself, which draws
  // its own picture.
  void ControlPointEdit::updateBlink() {
    m_blinkIndex = !m_blinkIndex;
    m_leftView->loadView(*m_blinkList[m_blinkIndex ? 1 : 0]);
  }


  void ControlPointEdit::blinkStop() {
    // Stopped before the list is emptied, because updateBlink indexes it. The stopped timer is
    // kept and deleted by the next blinkStart.
    if (m_timer) m_timer->stop();
    m_timerOn = false;
    m_blinkList.clear();
    m_leftView->repaint();
  }


  void ControlPointEdit::changeBlinkTime(double interval) {
    if (m_timerOn) m_timer->setInterval(int(1000.0 * interval));
  }


  // Registration.

  bool ControlPointEdit::setTemplateFile(QString fileName) {
    const QString oldName = m_templateFileName;
    m_templateFileName = fileName;
    try {
      // createEngine throws before the old engine is let go, so after a failure the old engine and
      // the restored name still belong together.
      m_autoRegFact.reset(createEngine(fileName));
    }
    catch (IException &e) {
      m_templateFileName = oldName;
      IException error(e, IException::IoError,
                       "Cannot create AutoRegFactory for " + fileName +
                           ".  As a result, current template file will remain set to " + oldName,
                       TAVI_FILEINFO);
      QMessageBox::information(parentWidget(), "Error", error.toString(), QMessageBox::Ok);
      return false;
    }
    // With a result shown, registerPoint takes its undo branch: the view returns to the measure
    // and nothing is registered with the new template yet. The old result could not stay, since
    // saveMeasure reads the fit from the engine, which has just been replaced.
    if (m_autoRegShown) registerPoint();
    return true;
  }


  void ControlPointEdit::resetRegistration(const QString &toolTip) {
    m_autoRegExtension->hide();
    m_autoRegShown = false;
    m_registerButton->setText("Register");
    m_registerButton->setShortcut(Qt::Key_R);
    m_registerButton->setToolTip(toolTip);
  }


  // Must be called after Register and before the engine is used again, because the figures in the
  // text are read from the engine. The texts start with blank lines since registerPoint appends
  // them to its own message.
  QString ControlPointEdit::registrationFailure(AutoReg &engine, int status) {
    switch (status) {
      case AutoReg::PatternNotEnoughValidData:
        return "\n\nNot enough valid data in Pattern Chip.\n  PatternValidPercent = " +
               number(engine.PatternValidPercent()) + "%";
      case AutoReg::FitChipNoData:
        return "\n\nNo valid data in Fit Chip.";
      case AutoReg::FitChipToleranceNotMet:
        return "\n\nGoodness of Fit Tolerance not met.\n\nGoodnessOfFit = " +
               number(engine.GoodnessOfFit()) +
               "\nGoodnessOfFitTolerance = " + number(engine.Tolerance());
      case AutoReg::SurfaceModelNotEnoughValidData:
        return "\n\nNot enough valid points in the fit chip window for sub-pixel accuracy.  "
               "Probably too close to edge.\n";
      case AutoReg::SurfaceModelSolutionInvalid:
        return "\n\nCould not model surface for sub-pixel accuracy.\n";
      case AutoReg::SurfaceModelDistanceInvalid:
        return "\n\nSub pixel algorithm moves registration more than tolerance.\n"
               "\nSampleMovement = " +
               number(engine.SampleMovement()) +
               "    LineMovement = " + number(engine.LineMovement()) +
               "\nDistanceTolerance = " + number(engine.SurfaceModelDistanceTolerance());
      case AutoReg::PatternZScoreNotMet: {
        double low = 0.0, high = 0.0;
        engine.ZScores(low, high);
        return "\n\nPattern data max or min does not pass z-score test.\n"
               "\nMinimumZScore = " +
               number(engine.PatternZScoreMinimum()) + "\nCalculatedZscores = " + number(low) +
               ", " + number(high);
      }
      case AutoReg::AdaptiveAlgorithmError:
        return "\n\nError occured in Adaptive algorithm.";
      default:
        return "\n\nUnknown registration error.";
    }
  }


  // One button, two actions: with a result shown the call undoes it, otherwise it registers.
  // Registering fills the engine's pattern chip from the left cube and its search chip from the
  // right one, then shows the position found without touching the measure.
  void ControlPointEdit::registerPoint() {
    if (m_autoRegShown) {
      // Cleared before the view moves: the move comes back through updateRightPositionLabel, which
      // would otherwise reset the registration a second time.
      m_autoRegShown = false;
      m_autoRegExtension->hide();
      m_registerButton->setText("Register");
      m_registerButton->setShortcut(Qt::Key_R);
      m_registerButton->setToolTip(RegisterTip);
      emit updateRightView(m_rightMeasure->GetSample(), m_rightMeasure->GetLine());
      m_saveButton->setPalette(m_saveDefaultPalette);
      return;
    }

    if (!m_autoRegFact || !sideShown(true) || !sideShown(false)) return;
    // Set before the outcome is known, so that the chips can also be saved and looked at after a
    // registration that found no fit.
    m_autoRegAttempted = true;

    try {
      Chip *pattern = m_autoRegFact->PatternChip();
      // The saved coordinates are used, not the crosshair: a move that is not saved yet does not
      // change what is registered.
      pattern->TackCube(m_leftMeasure->GetSample(), m_leftMeasure->GetLine());
      pattern->Load(*m_leftCube, 0.0, 1.0, 1);
      Chip *search = m_autoRegFact->SearchChip();
      search->TackCube(m_rightMeasure->GetSample(), m_rightMeasure->GetLine());
      if (m_useGeometry) {
        // The pattern chip has to be loaded by now, as the search chip is matched to its geometry.
        // Without geometry both are loaded as they lie in their cubes.
        search->Load(*m_rightCube, *pattern, *m_leftCube, 1.0, 1);
      }
      else {
        search->Load(*m_rightCube, 0.0, 1.0, 1);
      }
    }
    catch (IException &e) {
      QMessageBox::information(parentWidget(), "Error",
                               "Cannot register this point, unable to Load chips.\n" +
                                   e.toString(),
                               QMessageBox::Ok);
      return;
    }

    int status = 0;
    try {
      status = m_autoRegFact->Register();
    }
    catch (IException &e) {
      QMessageBox::information(parentWidget(), "Error",
                               "Cannot register this point.\n" + e.toString(), QMessageBox::Ok);
      return;
    }
    // The status values up to SuccessSubPixel count as found; anything above it is a failure that
    // registrationFailure puts into words.
    if (status > AutoReg::SuccessSubPixel) {
      QMessageBox::information(parentWidget(), "Error",
                               "Cannot sub-pixel register this point.\n" +
                                   registrationFailure(*m_autoRegFact, status),
                               QMessageBox::Ok);
      return;
    }

    const double sample = m_autoRegFact->CubeSample();
    const double line = m_autoRegFact->CubeLine();
    // The view moves while m_autoRegShown is still false. Set earlier, the flag would let
    // updateRightPositionLabel cancel the result at once.
    emit updateRightView(sample, line);
    if (sample != m_rightMeasure->GetSample() || line != m_rightMeasure->GetLine()) {
      colorizeSaveButton();
    }

    // Read from the measure, which has not been changed, so this is the position that undo returns
    // to.
    m_oldPosition->setText("Original Sample: " + number(m_rightMeasure->GetSample()) +
                           "   Original Line:  " + number(m_rightMeasure->GetLine()));
    m_goodFit->setText("Goodness of Fit:  " + number(m_autoRegFact->GoodnessOfFit()));
    m_autoRegExtension->show();
    m_autoRegShown = true;
    m_registerButton->setText("Undo Registration");
    m_registerButton->setShortcut(Qt::Key_U);
    m_registerButton->setToolTip("Undo sub-pixel registration. <strong>Shortcut: U</strong>");
  }


  // Saving.

  /*
   * Every change of a measure's values forgets its chooser and date, so each
   * measure takes its new values first and its chooser and date last.
   */
  void ControlPointEdit::saveMeasure() {
    if (sideShown(false)) {
      // The lock is tested before anything is written, so a locked right measure also keeps the
      // left one from being saved.
      if (m_rightMeasure->IsEditLocked()) {
        QMessageBox::warning(parentWidget(), "Warning",
                             "The right measure is locked.  You must first unlock the measure "
                             "by clicking the check box above labeled \"Edit Lock Measure\".",
                             QMessageBox::Ok);
        return;
      }

      QString chooser;
      // A registration still shown means the right view has not been reloaded since, so the
      // engine's figures belong to the position about to be saved.
      if (m_autoRegShown) {
        try {
          double low = 0.0, high = 0.0;
          m_autoRegFact->ZScores(low, high);
          m_rightMeasure->SetLogData(ControlMeasureLogData(ControlMeasureLogData::GoodnessOfFit,
                                                           m_autoRegFact->GoodnessOfFit()));
          m_rightMeasure->SetLogData(
              ControlMeasureLogData(ControlMeasureLogData::MinimumPixelZScore, low));
          m_rightMeasure->SetLogData(
              ControlMeasureLogData(ControlMeasureLogData::MaximumPixelZScore, high));
        }
        catch (IException &e) {
          QMessageBox::critical(parentWidget(), "Error", e.toString(), QMessageBox::Ok);
          return;
        }
        // Has to run before SetCoordinate: the measure still holds the position from before the
        // registration, and that is what becomes the a priori one.
        m_rightMeasure->SetAprioriSample(m_rightMeasure->GetSample());
        m_rightMeasure->SetAprioriLine(m_rightMeasure->GetLine());
        m_rightMeasure->SetType(ControlMeasure::RegisteredSubPixel);
        chooser = "Application ptedit";
        resetRegistration(RegisterTip);
      }
      else {
        m_rightMeasure->SetType(ControlMeasure::Manual);
        // The figures of an earlier registration do not describe a position set by hand, so they
        // are removed.
        m_rightMeasure->DeleteLogData(ControlMeasureLogData::GoodnessOfFit);
        m_rightMeasure->DeleteLogData(ControlMeasureLogData::MinimumPixelZScore);
        m_rightMeasure->DeleteLogData(ControlMeasureLogData::MaximumPixelZScore);
        chooser = Application::UserName();
      }
      m_rightMeasure->SetCoordinate(m_rightView->tackSample(), m_rightView->tackLine());
      m_rightMeasure->SetChooserName(chooser);
      m_rightMeasure->SetDateTime();
    }

    if (m_allowLeftMouse && sideShown(true)) {
      if (m_leftMeasure->IsEditLocked()) {
        QMessageBox::warning(parentWidget(), "Warning",
                             "The left measure is locked.  You must first unlock the measure "
                             "by clicking the check box above labeled \"Edit Lock Measure\".",
                             QMessageBox::Ok);
        return;
      }
      m_leftMeasure->SetCoordinate(m_leftView->tackSample(), m_leftView->tackLine());
      m_leftMeasure->SetType(ControlMeasure::Manual);
      m_leftMeasure->SetChooserName(Application::UserName());
      m_leftMeasure->SetDateTime();
    }

    // Both measures lie on the same cube, so one point would otherwise have two positions there.
    // The right one wins: it is copied over the left, whatever was written to the left above.
    if (sideShown(true) && sideShown(false) &&
        m_leftMeasure->GetCubeSerialNumber() == m_rightMeasure->GetCubeSerialNumber()) {
      *m_leftMeasure = *m_rightMeasure;
      // Reloads the left view at the copied position. The point id is unchanged, so a matched
      // right chip is matched again too.
      setLeftMeasure(m_leftMeasure, m_leftCube, m_pointId);
    }

    m_saveButton->setPalette(m_saveDefaultPalette);
    emit measureSaved();
  }


  void ControlPointEdit::saveChips() {
    // m_autoRegAttempted is set only past the engine test in registerPoint, so the code below uses
    // m_autoRegFact without testing it again.
    if (!m_autoRegAttempted || !m_leftMeasure || !m_rightMeasure) {
      QMessageBox::warning(parentWidget(), "Warning",
                           "Point must be Registered before chips can be saved.",
                           QMessageBox::Ok);
      return;
    }

    // A point id names files in the working folder only: separators become
    // "_" as blanks do, so that no id reaches another folder.
    QString id = m_pointId;
    id.replace(' ', '_').replace('/', '_').replace('\\', '_');
    // Point "P 1" with the left measure at 100.7, 200.2 and the right at 50.9, 60.1 gives
    // P_1_100_200_50_60_Search.cub. Positions are cut to whole pixels, so a second save within the
    // same pixels uses the same names.
    const QString base = id + "_" + toString(int(m_leftMeasure->GetSample())) + "_" +
                         toString(int(m_leftMeasure->GetLine())) + "_" +
                         toString(int(m_rightMeasure->GetSample())) + "_" +
                         toString(int(m_rightMeasure->GetLine())) + "_";
    const bool gradient = m_autoRegFact->GradientFilterType() != AutoReg::None;

    const QString search = base + "Search.cub";
    (gradient ? m_autoRegFact->GradientSearchChip() : m_autoRegFact->SearchChip())->Write(search);
    const QString pattern = base + "Pattern.cub";
    (gradient ? m_autoRegFact->GradientPatternChip() : m_autoRegFact->PatternChip())
        ->Write(pattern);
    const QString fit = base + "Fit.cub";
    m_autoRegFact->FitChip()->Write(fit);

    const QString viewer = FileName("$TAVIROOT/bin/cubescope").expanded();
    // The files are written before the viewer starts, since it gets them by name. It runs on its
    // own, and nothing here waits for it or deletes the files.
    if (!GuiServices::startDetached(viewer, QStringList() << search << pattern << fit)) {
      throw IException(IException::IoError,
                       "Unable to start the cube viewer [" + viewer + "]", TAVI_FILEINFO);
    }
  }
}
