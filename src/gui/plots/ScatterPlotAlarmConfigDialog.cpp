/*
 * Copies a scatter plot window's alarm settings into widgets, checks them as the user edits and
 * writes them back on Ok or Apply. readSettingsFromScatterPlot() and applySettingsToScatterPlot()
 * are mirror images, so a setting added to one belongs in the other as well. Every edit leads to
 * refreshWidgetStates(), which decides which fields are enabled and whether the two applying
 * buttons are. It dereferences nearly all the widgets, so they must exist before the first signal
 * is connected to it.
 */
#include "ScatterPlotAlarmConfigDialog.h"

#include <cfloat>
#include <climits>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "DialogGrid.h"
#include "IString.h"
#include "PlotPrinting.h"
#include "ScatterPlotWindow.h"

namespace Tavi {
  namespace {
    // Steps of 2 from a minimum of 1 keep the arrows on odd numbers: 1, 3, 5. A typed 4 is still
    // accepted by the box, which is why refreshWidgetStates() tests for odd values itself.
    QSpinBox *boxSpinBox() {
      QSpinBox *spin = new QSpinBox();
      spin->setRange(1, INT_MAX);
      spin->setSingleStep(2);
      return spin;
    }

    // Takes numbers from 0 up. The validator stops impossible characters but lets unfinished text
    // stand, such as an empty field, so the final word is with acceptable().
    QLineEdit *dnEdit(QObject *owner) {
      QLineEdit *edit = new QLineEdit();
      edit->setValidator(new QDoubleValidator(0.0, DBL_MAX, 323, owner));
      return edit;
    }

    // Works just for fields that have a validator, as those from dnEdit() do. validate() may
    // change its arguments, hence the copy of the text and the throwaway position. Empty text
    // counts as Intermediate and is refused.
    bool acceptable(const QLineEdit *edit) {
      QString text = edit->text();
      int position = 0;
      return edit->validator()->validate(text, position) == QValidator::Acceptable;
    }

    // An odd box has a middle pixel: 5 leaves two on either side, while 4 has no centre. The
    // remainder test relies on the spin box's minimum of 1, as a negative odd value would give -1.
    bool odd(const QSpinBox *spin) {
      return spin->value() % 2 == 1;
    }
  }


  ScatterPlotAlarmConfigDialog::ScatterPlotAlarmConfigDialog(ScatterPlotWindow *window,
                                                             QWidget *parent)
      : QDialog(parent), m_window(window) {
    m_alarmOntoPlot = new QCheckBox();
    m_alarmOntoPlotSamples = boxSpinBox();
    m_alarmOntoPlotLines = boxSpinBox();
    m_alarmOntoViewport = new QCheckBox();
    m_alarmOntoViewportUnits = new QComboBox();
    // The unit is kept as the item's data and read back from there, so the texts and their order
    // can change without touching the logic.
    m_alarmOntoViewportUnits->addItem("Distance from mouse", ScatterPlotWindow::ScreenUnits);
    m_alarmOntoViewportUnits->addItem("DN range around mouse", ScatterPlotWindow::CubeUnits);
    m_alarmOntoViewportXDnSize = dnEdit(this);
    m_alarmOntoViewportYDnSize = dnEdit(this);
    m_alarmOntoViewportWidth = boxSpinBox();
    m_alarmOntoViewportHeight = boxSpinBox();

    // The number at the end of each call is the grid row. Row 6 stays free as a gap between the
    // two halves, and the buttons take row 14.
    QGridLayout *grid = new QGridLayout();
    DialogGrid form(grid);
    form.text("<h3>Configure Alarming</h3>", 0);
    form.text("Alarming is highlighting the corresponding pixels between the scatter plot and "
            "the source cubes. Alarming happens as you move the mouse around on the plot or "
            "cube.",
            1);
    form.text("<h4>Alarming From Cube to Plot</h4>", 2);
    form.row("Enabled", m_alarmOntoPlot, 3);
    form.row("Samples", m_alarmOntoPlotSamples, 4);
    form.row("Lines", m_alarmOntoPlotLines, 5);
    form.text("<h4>Alarming From Plot to Cube</h4>", 7);
    form.row("Enabled", m_alarmOntoViewport, 8);
    form.row("Range (units)", m_alarmOntoViewportUnits, 9);
    form.row("X Cube DN Box Size", m_alarmOntoViewportXDnSize, 10);
    form.row("Y Cube DN Box Size", m_alarmOntoViewportYDnSize, 11);
    form.row("Width", m_alarmOntoViewportWidth, 12);
    form.row("Height", m_alarmOntoViewportHeight, 13);

    QHBoxLayout *buttons = new QHBoxLayout();
    buttons->addStretch();
    m_okayButton = PlotPrinting::addButton(buttons, "dialog-ok", "&Ok");
    // Connected before accept(), and Qt keeps that order, so the settings are written before the
    // dialog finishes.
    connect(m_okayButton.data(), &QPushButton::clicked, this,
            &ScatterPlotAlarmConfigDialog::applySettingsToScatterPlot);
    connect(m_okayButton.data(), &QPushButton::clicked, this, &QDialog::accept);
    m_applyButton = PlotPrinting::addButton(buttons, "dialog-ok-apply", "&Apply");
    connect(m_applyButton.data(), &QPushButton::clicked, this,
            &ScatterPlotAlarmConfigDialog::applySettingsToScatterPlot);
    connect(PlotPrinting::addButton(buttons, "dialog-cancel", "&Cancel"), &QPushButton::clicked,
            this, &QDialog::reject);
    grid->addLayout(buttons, 14, 0, 1, 3);
    setLayout(grid);
    form.fitTexts(this);

    // Connected after the buttons are made, because refreshWidgetStates() uses them. Loading the
    // settings below sets these signals off as well, which does no more than repeat the refresh.
    for (QCheckBox *box : {m_alarmOntoPlot.data(), m_alarmOntoViewport.data()}) {
      connect(box, &QCheckBox::stateChanged, this,
              &ScatterPlotAlarmConfigDialog::refreshWidgetStates);
    }
    for (QSpinBox *spin : {m_alarmOntoPlotSamples.data(), m_alarmOntoPlotLines.data(),
                           m_alarmOntoViewportWidth.data(), m_alarmOntoViewportHeight.data()}) {
      connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
              &ScatterPlotAlarmConfigDialog::refreshWidgetStates);
    }
    connect(m_alarmOntoViewportUnits.data(),
            QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ScatterPlotAlarmConfigDialog::refreshWidgetStates);
    for (QLineEdit *edit : {m_alarmOntoViewportXDnSize.data(), m_alarmOntoViewportYDnSize.data()}) {
      connect(edit, &QLineEdit::textChanged, this,
              &ScatterPlotAlarmConfigDialog::refreshWidgetStates);
    }

    readSettingsFromScatterPlot();
  }


  ScatterPlotAlarmConfigDialog::~ScatterPlotAlarmConfigDialog() {
  }


  void ScatterPlotAlarmConfigDialog::readSettingsFromScatterPlot() {
    // A dialog whose window has gone keeps what it shows, with nothing to apply it to.
    if (!m_window) {
      refreshWidgetStates();
      return;
    }
    setWindowTitle("Configure Alarming - " + m_window->windowTitle());
    m_alarmOntoPlot->setChecked(m_window->alarmingPlot());
    // Width stands for samples and height for lines; the apply method passes them in the same
    // order.
    m_alarmOntoPlotSamples->setValue(m_window->alarmPlotBoxSize().width());
    m_alarmOntoPlotLines->setValue(m_window->alarmPlotBoxSize().height());
    m_alarmOntoViewport->setChecked(m_window->alarmingViewport());
    // Looks the unit up by its stored value and not by its position in the list.
    m_alarmOntoViewportUnits->setCurrentIndex(
        m_alarmOntoViewportUnits->findData(int(m_window->alarmViewportUnits())));
    m_alarmOntoViewportXDnSize->setText(toString(m_window->alarmViewportDnBoxSize().first, 14));
    m_alarmOntoViewportYDnSize->setText(toString(m_window->alarmViewportDnBoxSize().second, 14));
    m_alarmOntoViewportWidth->setValue(m_window->alarmViewportScreenBoxSize().width());
    m_alarmOntoViewportHeight->setValue(m_window->alarmViewportScreenBoxSize().height());
    // Needed although the setters emit signals: a setter given the value its widget already has
    // emits none, and the states would then stay as they were.
    refreshWidgetStates();
  }


  // Writes the settings of both directions, including those whose widgets are disabled, so the box
  // sizes are remembered while alarming is switched off.
  void ScatterPlotAlarmConfigDialog::applySettingsToScatterPlot() {
    if (!m_window) return;
    m_window->setAlarmingPlot(m_alarmOntoPlot->isChecked());
    m_window->setAlarmPlotBoxSize(m_alarmOntoPlotSamples->value(),
                                  m_alarmOntoPlotLines->value());
    m_window->setAlarmingViewport(m_alarmOntoViewport->isChecked());
    // The combo box holds the unit as a plain int, so it has to be cast back to the enum.
    m_window->setAlarmViewportUnits(ScatterPlotWindow::AlarmRangeUnits(
        m_alarmOntoViewportUnits->currentData().toInt()));
    m_window->setAlarmViewportScreenBoxSize(m_alarmOntoViewportWidth->value(),
                                            m_alarmOntoViewportHeight->value());
    m_window->setAlarmViewportDnBoxSize(toDouble(m_alarmOntoViewportXDnSize->text()),
                                        toDouble(m_alarmOntoViewportYDnSize->text()));
    // Reads everything back, so that after Apply the dialog shows what the window now holds and
    // not merely what was typed.
    readSettingsFromScatterPlot();
  }


  // Starts from valid and lets each enabled direction object. With 3 samples and 4 lines Ok and
  // Apply are off; unticking that direction turns them on again, provided the other one has no
  // objection.
  void ScatterPlotAlarmConfigDialog::refreshWidgetStates() {
    bool valid = true;
    const bool plot = m_alarmOntoPlot->isChecked();
    m_alarmOntoPlotSamples->setEnabled(plot);
    m_alarmOntoPlotLines->setEnabled(plot);
    if (plot) valid = odd(m_alarmOntoPlotSamples) && odd(m_alarmOntoPlotLines);

    const bool viewport = m_alarmOntoViewport->isChecked();
    m_alarmOntoViewportUnits->setEnabled(viewport);
    const bool cubeUnits =
        m_alarmOntoViewportUnits->currentData().toInt() == ScatterPlotWindow::CubeUnits;
    // At most one pair is open for editing: the DN sizes for cube units, width and height for
    // screen units.
    m_alarmOntoViewportXDnSize->setEnabled(viewport && cubeUnits);
    m_alarmOntoViewportYDnSize->setEnabled(viewport && cubeUnits);
    m_alarmOntoViewportWidth->setEnabled(viewport && !cubeUnits);
    m_alarmOntoViewportHeight->setEnabled(viewport && !cubeUnits);
    // Just the pair in use is checked, so an even width does not block the buttons while the DN
    // range is chosen.
    if (viewport) {
      if (cubeUnits) {
        valid = valid && acceptable(m_alarmOntoViewportXDnSize) &&
                acceptable(m_alarmOntoViewportYDnSize);
      }
      else {
        valid = valid && odd(m_alarmOntoViewportWidth) && odd(m_alarmOntoViewportHeight);
      }
    }
    m_okayButton->setEnabled(valid);
    m_applyButton->setEnabled(valid);
  }
}
