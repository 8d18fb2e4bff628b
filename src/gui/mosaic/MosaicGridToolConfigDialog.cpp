/*
 * Shows a MosaicGridTool's parameters in a form and passes edits back to the tool, which draws or
 * clears the grid. The line edits hold the values that get applied; the sliders are a coarser way
 * to write them. A moved slider rewrites its field's text, the text change runs
 * refreshWidgetStates, and that places the sliders silently and, with Auto Apply on, calls
 * applySettings. In the other direction readSettings fills the fields from the tool, holding Auto
 * Apply off so that its text changes are not sent back. Without a scene projection the rows are
 * disabled and no value reaches the tool.
 */
#include "MosaicGridToolConfigDialog.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include "Angle.h"
#include "IException.h"
#include "IString.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MosaicGridTool.h"
#include "MosaicSceneWidget.h"
#include "Projection.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  namespace {
    //! A redraw slower than this lowers the density.
    const qint64 SlowRedrawMilliseconds = 250;
    // Floor for the automatic lowering: a density of 1200 would drop to 900 and is held at 1000
    // instead.
    const int LowestDecayedDensity = 1000;

    // Keeps six significant digits, so 123.456789 is shown as 123.457. Applying reads the field's
    // text, so the shown digits are the ones that go back to the tool.
    QString degreesText(double degrees) {
      return QString::number(degrees, 'g', 6);
    }

    //! The number a field shows; 0 when it shows none (as a slider reads half-typed text).
    double fieldNumber(const QLineEdit *edit) {
      return edit->text().toDouble();
    }

    // Longitudes go back to the tool in the form it stores them, whatever domain the projection
    // uses.
    Longitude positiveEast360(double degrees) {
      return Longitude(degrees, Angle::Degrees, Longitude::PositiveEast, Longitude::Domain0To360);
    }

    // The empty fallback icon leaves a button with text alone when the icon theme lacks the name.
    QPushButton *button(const QString &text, const QString &iconName) {
      return new QPushButton(QIcon::fromTheme(iconName, QIcon()), text);
    }
  }

  // Builds the rows, then selects the sources, then joins the signals, and last fills the form
  // from the tool. The order matters: a signal joined earlier would start applying values from a
  // half-built form.
  MosaicGridToolConfigDialog::MosaicGridToolConfigDialog(MosaicGridTool *tool, QWidget *parent)
      : QDialog(parent), m_tool(tool) {
    setWindowTitle("Grid Options");
    QGridLayout *layout = new QGridLayout;

    // The widgets made here have no parent yet; setLayout() at the end of the building gives them
    // to the dialog. The buddy makes the "&" shortcut in the label's text reach the box.
    auto checkRow = [&](int row, const QString &name, const QString &help) {
      QLabel *label = new QLabel(name);
      QCheckBox *box = new QCheckBox;
      label->setBuddy(box);
      label->setWhatsThis(help);
      box->setWhatsThis(help);
      layout->addWidget(label, row, 0, 1, 2);
      layout->addWidget(box, row, 3, 1, 2);
      return box;
    };
    m_showGridCheckBox = checkRow(0, "&Show Grid", "Check or uncheck to draw or clear the grid.");
    m_autoGridCheckBox = checkRow(1, "Auto &Grid", "Draws a grid based on the current lat/lon "
                                                   "extents (from the cubes, map, or user).");

    // The two base sliders run from 0 to 100 because they count hundredths of the increment, not
    // degrees. The rows further down use whole degrees.
    m_baseLat = addValueRow(layout, 2, "Base Latitude", 0, "0", 0, 100,
        "The origin for the first latitude line. The first line of the grid will be drawn at the "
        "base latitude. Successive latitude lines will then be drawn relative to base latitude at "
        "an increment defined by the latitude increment. Base latitude can be outside the range "
        "of the image data.");
    // A validator stops impossible characters while typing but lets unfinished text such as "-"
    // stand, so applySettings has to check the field again before using it.
    m_baseLat.edit->setValidator(new QDoubleValidator(-90.0, 90.0, 99, m_baseLat.edit));
    m_baseLon = addValueRow(layout, 3, "Base Longitude", 0, "0", 0, 100,
        "The origin for the first longitude line. The first line of the grid will be drawn at the "
        "base longitude. Successive longitude lines will then be drawn relative to base longitude "
        "at an increment defined by the longitude increment. Base longitude can be outside the "
        "range of the image data.");
    m_baseLon.edit->setValidator(new QDoubleValidator(m_baseLon.edit));
    m_latInc = addValueRow(layout, 4, "Latitude Increment", 0, "45", 1, 180,
        "The latitude increment is how often a line is drawn as the latitude values change. A "
        "latitude increment of 45 will result in a line at latitude = -90, -45, 0, 45, 90 for "
        "the entire longitude range.");
    m_latInc.edit->setValidator(new QDoubleValidator(0.0, 180.0, 15, m_latInc.edit));
    m_lonInc = addValueRow(layout, 5, "Longitude Increment", 0, "45", 1, 360,
        "The longitude increment is how often a line is drawn as the longitude values change. A "
        "longitude increment of 180 will result in a line at longitude = 0, 180, 360 for the "
        "entire latitude range.");
    m_lonInc.edit->setValidator(new QDoubleValidator(m_lonInc.edit));
    layout->setRowMinimumHeight(6, 10);

    const QString latRangeHelp =
        "The latitude range sets the upper and lower edges of the grid. The \"<b>Read Map "
        "File</b>\" option takes them from the loaded map's projection, the \"Compute From "
        "Images\" option from the latitudes covered by the open cubes, and the \"Manual\" option "
        "lets you enter values of your choice.";
    m_latExtentLabel = new QLabel("Latitude Range");
    m_latExtentLabel->setWhatsThis(latRangeHelp);
    m_latExtentCombo = extentComboBox(latRangeHelp);
    m_latTypeLabel = new QLabel(m_tool->latType());
    layout->addWidget(m_latExtentLabel, 7, 0, 1, 2);
    layout->addWidget(m_latExtentCombo, 7, 2, 1, 2);
    layout->addWidget(m_latTypeLabel, 7, 4);
    m_minLat = addValueRow(layout, 8, "Minimum Latitude", 1, "0", -90, 90,
        "The minimum latitude will be the lower edge of the grid. This parameter currently "
        "expects degree input.");
    m_maxLat = addValueRow(layout, 9, "Maximum Latitude", 1, "0", -90, 90,
        "The maximum latitude will be the upper edge of the grid. This parameter currently "
        "expects degree input.");
    layout->setRowMinimumHeight(10, 10);

    const QString lonRangeHelp =
        "The longitude range determines the extents of the grid. The \"<b>Read Map File</b>\" "
        "option will derive the extents from the loaded map's projection. The\"Compute From "
        "Images\" option will use the ranges covered by the open cubes. The \"Manual\" option "
        "allows you to enter values of your choice. The domain is that of the map projection.";
    m_lonExtentLabel = new QLabel("Longitude Range");
    m_lonExtentLabel->setWhatsThis(lonRangeHelp);
    m_lonExtentCombo = extentComboBox(lonRangeHelp);
    m_lonDomainLabel = new QLabel(m_tool->lonDomain() + " Domain");
    layout->addWidget(m_lonExtentLabel, 11, 0, 1, 2);
    layout->addWidget(m_lonExtentCombo, 11, 2, 1, 2);
    layout->addWidget(m_lonDomainLabel, 11, 4);
    m_minLon = addValueRow(layout, 12, "Minimum Longitude", 1, "0", 0, 360,
        "The minimum longitude will be the left edge of the grid. This parameter currently "
        "expects degree input.");
    m_maxLon = addValueRow(layout, 13, "Maximum Longitude", 1, "0", 0, 360,
        "The maximum longitude will be the right edge of the grid. This parameter currently "
        "expects degree input.");
    // The extents accept any number here, with no range of their own; the slider ranges do not
    // limit what can be typed.
    for (const ValueRow *row : {&m_minLat, &m_maxLat, &m_minLon, &m_maxLon}) {
      row->edit->setValidator(new QDoubleValidator(row->edit));
    }
    layout->setRowMinimumHeight(14, 10);

    const QString densityHelp =
        "The density is the estimated total number of straight lines used to create the grid. "
        "Increasing this number will significantly slow down the drawing of the grid while "
        "making curves more accurate. If the grid does not look accurate then try increasing "
        "this number.";
    m_densityLabel = new QLabel("Grid Line Density");
    m_densityLabel->setWhatsThis(densityHelp);
    m_densityEdit = new QLineEdit("10000");
    m_densityEdit->setWhatsThis(densityHelp);
    m_densityEdit->setValidator(new QIntValidator(1, INT_MAX, m_densityEdit));
    layout->addWidget(m_densityLabel, 15, 0, 1, 2);
    layout->addWidget(m_densityEdit, 15, 2, 1, 2);
    layout->setRowMinimumHeight(16, 10);

    // This box is joined to no slot, so switching it applies nothing by itself. readSettings
    // relies on that when it switches the box off and on again.
    m_autoApplyCheckBox = new QCheckBox("Auto Apply");
    m_autoApplyCheckBox->setChecked(true);
    m_autoApplyCheckBox->setWhatsThis("Automatically updates the grid when parameters are changed.");
    QPushButton *ok = button("&Ok", "dialog-ok");
    QPushButton *apply = button("&Apply", "dialog-ok-apply");
    QPushButton *cancel = button("&Cancel", "dialog-cancel");
    QHBoxLayout *buttons = new QHBoxLayout;
    buttons->addWidget(m_autoApplyCheckBox);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 17, 0, 1, 4);
    setLayout(layout);

    // The combo boxes get their entries before they are joined, so building applies nothing.
    selectSource(m_latExtentCombo, m_tool->latExtents());
    selectSource(m_lonExtentCombo, m_tool->lonExtents());

    // These signals fire for changes made by code as well as by the user, so filling a field in
    // readSettings also runs the refresh.
    connect(m_showGridCheckBox, SIGNAL(toggled(bool)), this, SLOT(refreshWidgetStates()));
    connect(m_autoGridCheckBox, SIGNAL(toggled(bool)), this, SLOT(refreshWidgetStates()));
    for (const ValueRow *row : {&m_baseLat, &m_baseLon, &m_latInc, &m_lonInc, &m_minLat, &m_maxLat,
                                &m_minLon, &m_maxLon}) {
      connect(row->edit, SIGNAL(textChanged(const QString &)), this, SLOT(refreshWidgetStates()));
    }
    connect(m_densityEdit, SIGNAL(textChanged(const QString &)), this, SLOT(refreshWidgetStates()));
    // The slots write text, which leads back to refreshWidgetStates and to placeSlider. The circle
    // ends there, because placeSlider blocks the slider's signals.
    connect(m_baseLat.slider, SIGNAL(valueChanged(int)), this, SLOT(onBaseLatSliderChanged()));
    connect(m_baseLon.slider, SIGNAL(valueChanged(int)), this, SLOT(onBaseLonSliderChanged()));
    connect(m_latInc.slider, SIGNAL(valueChanged(int)), this, SLOT(onLatIncSliderChanged()));
    connect(m_lonInc.slider, SIGNAL(valueChanged(int)), this, SLOT(onLonIncSliderChanged()));
    connect(m_minLat.slider, SIGNAL(valueChanged(int)), this, SLOT(onMinLatExtentSliderChanged()));
    connect(m_maxLat.slider, SIGNAL(valueChanged(int)), this, SLOT(onMaxLatExtentSliderChanged()));
    connect(m_minLon.slider, SIGNAL(valueChanged(int)), this, SLOT(onMinLonExtentSliderChanged()));
    connect(m_maxLon.slider, SIGNAL(valueChanged(int)), this, SLOT(onMaxLonExtentSliderChanged()));
    // The sources have their own slot because a change of source is applied even with Auto Apply
    // off.
    connect(m_latExtentCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(onExtentTypeChanged()));
    connect(m_lonExtentCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(onExtentTypeChanged()));
    // Slots run in the order they were connected, so Ok applies the values before accept() closes
    // the dialog. Cancel only closes it; values already applied stay in the tool.
    connect(ok, SIGNAL(clicked()), this, SLOT(applySettings()));
    connect(ok, SIGNAL(clicked()), this, SLOT(accept()));
    connect(apply, SIGNAL(clicked()), this, SLOT(applySettings()));
    connect(cancel, SIGNAL(clicked()), this, SLOT(reject()));

    // Keeps an open dialog in step when the tool changes by other means than this form.
    connect(m_tool, SIGNAL(boundingRectChanged()), this, SLOT(readSettings()));
    readSettings();
  }

  MosaicGridToolConfigDialog::~MosaicGridToolConfigDialog() = default;

  // A label column of 1 indents the label and narrows it to one column, while 0 lets it span two,
  // so the slider is in column 2 either way. The caller must still give the edit a validator,
  // since validate() uses it unchecked.
  MosaicGridToolConfigDialog::ValueRow MosaicGridToolConfigDialog::addValueRow(
      QGridLayout *layout, int row, const QString &name, int labelColumn, const QString &text,
      int minimum, int maximum, const QString &help) {
    ValueRow value;
    value.label = new QLabel(name);
    value.label->setWhatsThis(help);
    value.slider = new QSlider(Qt::Horizontal);
    value.slider->setRange(minimum, maximum);
    value.slider->setWhatsThis(help);
    value.edit = new QLineEdit(text);
    value.edit->setWhatsThis(help);
    value.units = new QLabel("Degrees");
    layout->addWidget(value.label, row, labelColumn, 1, 2 - labelColumn);
    layout->addWidget(value.slider, row, 2);
    layout->addWidget(value.edit, row, 3);
    layout->addWidget(value.units, row, 4);
    return value;
  }

  // Each entry carries its GridExtentSource as data. The sources are looked up by that data and
  // not by position, so entries can be reordered without changing their meaning.
  QComboBox *MosaicGridToolConfigDialog::extentComboBox(const QString &help) {
    QComboBox *box = new QComboBox;
    box->addItem("Read Map File", MosaicGridTool::ReadMapFile);
    box->addItem("Compute From Images", MosaicGridTool::ComputeFromImages);
    box->addItem("Manual", MosaicGridTool::Manual);
    box->setWhatsThis(help);
    return box;
  }

  // A source with no entry gives index -1, which leaves the box without a selection. Once the box
  // is joined, a changed index also runs onExtentTypeChanged.
  void MosaicGridToolConfigDialog::selectSource(QComboBox *box, int source) {
    box->setCurrentIndex(box->findData(source));
  }

  void MosaicGridToolConfigDialog::setRowEnabled(const ValueRow &row, bool enabled) {
    row.label->setEnabled(enabled);
    row.slider->setEnabled(enabled);
    row.edit->setEnabled(enabled);
    row.units->setEnabled(enabled);
  }

  // Moves a slider to match its field without letting it write back. Unblocked, an increment of
  // 22.5 would put the slider at 22, and its slot would then replace the typed 22.5 with 22.
  void MosaicGridToolConfigDialog::placeSlider(QSlider *slider, double value) {
    const QSignalBlocker blocker(slider);
    // Dividing a base by an empty or zero increment gives infinity or NaN, which has no place on a
    // slider.
    if (!std::isfinite(value)) {
      value = 0;
    }
    // The value is clamped while still a double, because converting a double beyond the range of
    // int is undefined. A base of 60 with an increment of 45 gives 133 and is held at 100.
    const double held = std::max<double>(slider->minimum(), std::min<double>(slider->maximum(), value));
    slider->setValue(int(held));
  }

  // Only complete, in-range text passes; an empty field counts as unfinished and throws. The text
  // is copied because a validator may alter the string it is given.
  void MosaicGridToolConfigDialog::validate(const QLineEdit *edit, const QString &message) {
    QString text = edit->text();
    int position = 0;
    if (edit->validator()->validate(text, position) != QValidator::Acceptable) {
      throw IException(IException::UnclassifiedError, message, TAVI_FILEINFO);
    }
  }

  bool MosaicGridToolConfigDialog::sceneHasProjection() const {
    MosaicSceneWidget *scene = m_tool->sceneWidget();
    return scene && scene->getProjection();
  }

  // Turns the slider's percentage into degrees: at 20 with an increment of 45 the base becomes 9.
  // An unreadable increment counts as 0, so the base becomes 0 too.
  void MosaicGridToolConfigDialog::onBaseLatSliderChanged() {
    m_baseLat.edit->setText(degreesText(fieldNumber(m_latInc.edit) * m_baseLat.slider->value() / 100));
  }

  void MosaicGridToolConfigDialog::onBaseLonSliderChanged() {
    m_baseLon.edit->setText(degreesText(fieldNumber(m_lonInc.edit) * m_baseLon.slider->value() / 100));
  }

  void MosaicGridToolConfigDialog::onLatIncSliderChanged() {
    m_latInc.edit->setText(QString::number(m_latInc.slider->value()));
  }

  void MosaicGridToolConfigDialog::onLonIncSliderChanged() {
    m_lonInc.edit->setText(QString::number(m_lonInc.slider->value()));
  }

  void MosaicGridToolConfigDialog::onMinLatExtentSliderChanged() {
    keepBelow(m_minLat, m_maxLat);
  }

  void MosaicGridToolConfigDialog::onMaxLatExtentSliderChanged() {
    keepAbove(m_maxLat, m_minLat);
  }

  void MosaicGridToolConfigDialog::onMinLonExtentSliderChanged() {
    keepBelow(m_minLon, m_maxLon);
  }

  void MosaicGridToolConfigDialog::onMaxLonExtentSliderChanged() {
    keepAbove(m_maxLon, m_minLon);
  }

  // Keeps the minimum slider at least one degree under the maximum. With the maximum at 40,
  // dragging the minimum to 50 sets it to 39; that move emits valueChanged, which comes back here
  // and writes "39". If the maximum is at the bottom of the range, setValue() clamps to a value
  // the slider already has, no signal follows, and the calls end with the text unchanged.
  void MosaicGridToolConfigDialog::keepBelow(const ValueRow &minimum, const ValueRow &maximum) {
    if (minimum.slider->value() < maximum.slider->value()) {
      minimum.edit->setText(QString::number(minimum.slider->value()));
    }
    else {
      minimum.slider->setValue(maximum.slider->value() - 1);
    }
  }

  // The mirror of keepBelow: with the minimum at 20, a maximum dragged to 10 is moved to 21, and
  // the second call writes the text.
  void MosaicGridToolConfigDialog::keepAbove(const ValueRow &maximum, const ValueRow &minimum) {
    if (maximum.slider->value() > minimum.slider->value()) {
      maximum.edit->setText(QString::number(maximum.slider->value()));
    }
    else {
      maximum.slider->setValue(minimum.slider->value() + 1);
    }
  }

  // Fills the form from the tool. Without a projection the fields keep their text and only the
  // enabled states are refreshed, since the latitude type needed below comes from the projection's
  // mapping.
  void MosaicGridToolConfigDialog::readSettings() {
    if (!sceneHasProjection()) {
      refreshWidgetStates(false);
      return;
    }
    const bool autoApply = m_autoApplyCheckBox->isChecked();
    // Each text change below runs refreshWidgetStates. With the box off, that refresh only places
    // sliders and enables rows; with it on, the first change would apply a mixture of new and old
    // fields.
    m_autoApplyCheckBox->setChecked(false);

    m_showGridCheckBox->setChecked(m_tool->showGrid());
    m_autoGridCheckBox->setChecked(m_tool->autoGridCheckBox());
    m_baseLon.edit->setText(degreesText(m_tool->baseLon().degrees()));
    m_latInc.edit->setText(degreesText(m_tool->latInc().degrees()));
    m_lonInc.edit->setText(degreesText(m_tool->lonInc().degrees()));

    m_latTypeLabel->setText(m_tool->latType());
    selectSource(m_latExtentCombo, m_tool->latExtents());
    const PvlGroup mapping = m_tool->sceneWidget()->getProjection()->Mapping();
    // A mapping without LatitudeType is treated as planetographic. The numbers shown must be of
    // the mapping's type because applySettings builds its latitudes with the same mapping.
    const bool planetocentric = mapping.hasKeyword("LatitudeType") &&
                                mapping["LatitudeType"][0] == "Planetocentric";
    auto latitudeText = [planetocentric](const Latitude &latitude) {
      return degreesText(planetocentric ? latitude.planetocentric(Angle::Degrees)
                                        : latitude.planetographic(Angle::Degrees));
    };
    m_baseLat.edit->setText(latitudeText(m_tool->baseLat()));
    m_minLat.edit->setText(latitudeText(m_tool->minLat()));
    m_maxLat.edit->setText(latitudeText(m_tool->maxLat()));

    m_lonDomainLabel->setText(m_tool->lonDomain() + " Domain");
    selectSource(m_lonExtentCombo, m_tool->lonExtents());
    m_minLon.edit->setText(degreesText(m_tool->minLon().degrees()));
    m_maxLon.edit->setText(degreesText(m_tool->maxLon().degrees()));
    m_densityEdit->setText(QString::number(m_tool->density()));

    m_autoApplyCheckBox->setChecked(autoApply);
  }

  // The signals are joined to this form without arguments so that the bool sent by toggled() is
  // not taken for canAutoApply.
  void MosaicGridToolConfigDialog::refreshWidgetStates() {
    refreshWidgetStates(true);
  }

  // Works in three steps: enables the rows that can be edited, places the sliders to match the
  // text, then applies the form if both the caller and Auto Apply allow it. The timer covers all
  // of it, so a slow redraw in the last step can lower the density.
  void MosaicGridToolConfigDialog::refreshWidgetStates(bool canAutoApply) {
    QElapsedTimer timer;
    timer.start();

    const bool projected = sceneHasProjection();
    const bool shown = projected && m_showGridCheckBox->isChecked();
    const bool automatic = projected && m_autoGridCheckBox->isChecked();
    // The extent fields are open for typing only with the Manual source; the other two sources
    // have the tool find the numbers.
    const bool manualLat = shown && m_latExtentCombo->currentData().toInt() == MosaicGridTool::Manual;
    const bool manualLon = shown && m_lonExtentCombo->currentData().toInt() == MosaicGridTool::Manual;

    m_autoGridCheckBox->setEnabled(shown);
    setRowEnabled(m_baseLat, shown);
    setRowEnabled(m_baseLon, shown);
    // With the automatic grid on, the tool chooses the increments, so typing them is disabled.
    setRowEnabled(m_latInc, shown && !automatic);
    setRowEnabled(m_lonInc, shown && !automatic);
    m_latExtentLabel->setEnabled(shown);
    m_latExtentCombo->setEnabled(shown);
    m_latTypeLabel->setEnabled(shown);
    setRowEnabled(m_minLat, manualLat);
    setRowEnabled(m_maxLat, manualLat);
    m_lonExtentLabel->setEnabled(shown);
    m_lonExtentCombo->setEnabled(shown);
    m_lonDomainLabel->setEnabled(shown);
    setRowEnabled(m_minLon, manualLon);
    setRowEnabled(m_maxLon, manualLon);
    m_densityLabel->setEnabled(shown);
    m_densityEdit->setEnabled(shown);

    // The reverse of the base slider slots: a base of 9 with an increment of 45 puts the slider at
    // 20. A negative base rests at 0 while its text is kept.
    placeSlider(m_baseLat.slider, std::round(fieldNumber(m_baseLat.edit) * 100 / fieldNumber(m_latInc.edit)));
    placeSlider(m_baseLon.slider, std::round(fieldNumber(m_baseLon.edit) * 100 / fieldNumber(m_lonInc.edit)));
    placeSlider(m_latInc.slider, std::trunc(fieldNumber(m_latInc.edit)));
    placeSlider(m_lonInc.slider, std::trunc(fieldNumber(m_lonInc.edit)));
    placeSlider(m_minLat.slider, std::round(fieldNumber(m_minLat.edit)));
    placeSlider(m_maxLat.slider, std::round(fieldNumber(m_maxLat.edit)));

    // The range is set while the sliders are live: a value it clamps rewrites that extent's text.
    // Without a projection the domain is unknown and the rows are disabled; 0 to 360 stands in.
    const Longitude domainMin = m_tool->domainMinLon();
    const Longitude domainMax = m_tool->domainMaxLon();
    const bool domainKnown = domainMin.isValid() && domainMax.isValid();
    // The ranges must be set before the sliders are placed, because placeSlider clamps to the
    // range in force.
    for (QSlider *slider : {m_minLon.slider.data(), m_maxLon.slider.data()}) {
      slider->setRange(domainKnown ? int(std::trunc(domainMin.degrees())) : 0,
                       domainKnown ? int(std::trunc(domainMax.degrees())) : 360);
    }
    placeSlider(m_minLon.slider, std::trunc(fieldNumber(m_minLon.edit)));
    placeSlider(m_maxLon.slider, std::trunc(fieldNumber(m_maxLon.edit)));

    // The callers that pass false either have no projection or apply the form themselves right
    // after.
    if (!canAutoApply || !m_autoApplyCheckBox->isChecked()) {
      return;
    }
    try {
      // Reads back only when the automatic grid is on, to show the increments the tool chose.
      // Otherwise the read would rewrite text during typing, turning "12.50" into "12.5".
      applySettings(m_autoGridCheckBox->isChecked());
    }
    catch (IException &) {
      // Half-typed values apply nothing.
    }
    if (timer.elapsed() > SlowRedrawMilliseconds) {
      // Lowers the density by a quarter. The new text runs this method again, so a grid that stays
      // slow goes from 10000 to 7500, 5625 and on down. At 1000 the text no longer changes, no
      // signal is sent, and the repetition stops.
      m_densityEdit->setText(
          QString::number(std::max(LowestDecayedDensity, int(std::lround(m_tool->density() * 0.75)))));
    }
  }

  // Refreshes the rows without applying, then applies once whatever Auto Apply says, and reads
  // back so that the fields show the extents the tool now holds. A slow redraw drops the density
  // straight to the floor instead of by quarters.
  void MosaicGridToolConfigDialog::onExtentTypeChanged() {
    QElapsedTimer timer;
    timer.start();
    refreshWidgetStates(false);
    applySettings(true);
    if (timer.elapsed() > SlowRedrawMilliseconds) {
      m_densityEdit->setText(QString::number(LowestDecayedDensity));
    }
  }

  void MosaicGridToolConfigDialog::applySettings() {
    applySettings(true);
  }

  // Checks the text, hands the values to the tool, then has it draw or clear. The checks come
  // before the first setter, so text that fails one throws with the tool unchanged. Reading back
  // afterwards does not apply again through the text fields, because readSettings holds Auto Apply
  // off.
  void MosaicGridToolConfigDialog::applySettings(bool shouldReadSettings) {
    // The row is disabled without a projection or with Show Grid off, and its text is then not
    // checked here.
    if (m_baseLat.edit->isEnabled()) {
      validate(m_baseLat.edit, "Base Latitude value must be in the range -90 to 90");
    }
    validate(m_baseLon.edit, "Base Longitude value must be a double");
    validate(m_latInc.edit, "Latitude increment must be in the range 0 to 180");
    validate(m_lonInc.edit, "Longitude increment must be a double");
    validate(m_minLat.edit, "Minimum latitude extent must be a double");
    validate(m_maxLat.edit, "Maximum latitude extent must be a double");
    validate(m_minLon.edit, "Minimum longitude extent must be a double");
    validate(m_maxLon.edit, "Maximum longitude extent must be a double");
    validate(m_densityEdit, "Density must be a non-zero positive integer");

    // Placed after the checks, so bad text is reported even without a projection, while good text
    // is then left unapplied.
    if (!sceneHasProjection()) {
      return;
    }
    const PvlGroup mapping = m_tool->sceneWidget()->getProjection()->Mapping();
    const bool show = m_showGridCheckBox->isChecked();
    const bool automatic = m_autoGridCheckBox->isChecked();
    m_tool->setShowGrid(show);
    m_tool->setAutoGridCheckBox(automatic);
    // The mapping tells Latitude which latitude type the typed number is in, matching how
    // readSettings wrote it.
    m_tool->setBaseLat(Latitude(toDouble(m_baseLat.edit->text()), mapping, Angle::Degrees));
    m_tool->setBaseLon(positiveEast360(toDouble(m_baseLon.edit->text())));
    m_tool->setLatInc(Angle(toDouble(m_latInc.edit->text()), Angle::Degrees));
    m_tool->setLonInc(Angle(toDouble(m_lonInc.edit->text()), Angle::Degrees));
    // The numbers in the fields are passed along with the source for every source, not just
    // Manual.
    m_tool->setLatExtents(
        MosaicGridTool::GridExtentSource(m_latExtentCombo->currentData().toInt()),
        Latitude(toDouble(m_minLat.edit->text()), mapping, Angle::Degrees),
        Latitude(toDouble(m_maxLat.edit->text()), mapping, Angle::Degrees));
    m_tool->setLonExtents(MosaicGridTool::GridExtentSource(m_lonExtentCombo->currentData().toInt()),
                          positiveEast360(toDouble(m_minLon.edit->text())),
                          positiveEast360(toDouble(m_maxLon.edit->text())));
    m_tool->setDensity(toInt(m_densityEdit->text()));

    // Drawing comes after the setters so that it works from the complete set of new values. The
    // automatic branch goes through autoGrid() because the increments have to be chosen before
    // drawing.
    if (show && automatic) {
      m_tool->autoGrid(true);
    }
    else if (show) {
      m_tool->drawGrid();
    }
    else {
      m_tool->clearGrid();
    }
    if (shouldReadSettings) {
      readSettings();
    }
  }
}
