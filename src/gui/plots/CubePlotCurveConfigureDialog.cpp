/*
 * Builds the form that edits a plot curve, fills it from the selected curve and writes the entries
 * back on Ok or Apply. readSettingsFromCurve carries the values from curve to widgets;
 * applySettingsToCurve carries them back and then reads again. Both work on m_plotCurve, which the
 * read takes from m_plotCurves at m_selectedCurve, so list and index must agree before it runs.
 * Changes in the widgets, the colour included, stay in the dialog until applied.
 */
#include "CubePlotCurveConfigureDialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <qwt_plot.h>

#include "CubePlotCurve.h"
#include "IException.h"
#include "PlotPrinting.h"
#include "PlotWindow.h"

namespace Tavi {
  CubePlotCurveConfigureDialog::CubePlotCurveConfigureDialog(CubePlotCurve *curve,
                                                             QWidget *parent)
      : QDialog(parent), m_plotWindow(parent), m_plotCurve(curve), m_selectedCurve(0) {
    PlotWindow *window = qobject_cast<PlotWindow *>(parent);
    if (window) {
      // Later additions and removals reach the dialog through this signal; without a window the
      // list stays at the one curve given.
      connect(window, &PlotWindow::plotChanged, this,
              &CubePlotCurveConfigureDialog::updateCurvesList);
      for (CubePlotCurve *listed : windowCurves()) m_plotCurves.append(listed);
    }
    else {
      m_plotCurves.append(curve);
    }

    QGridLayout *grid = new QGridLayout();
    int row = 0;
    if (window) {
      grid->addWidget(new QLabel("Curves: "), row, 0);
      m_curvesCombo = new QComboBox();
      // The box is still empty here and is filled by readSettingsFromCurve with its signals
      // blocked, so the slot does not run during filling.
      connect(m_curvesCombo.data(), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
              &CubePlotCurveConfigureDialog::updateComboIndex);
      grid->addWidget(m_curvesCombo, row++, 1);
    }
    grid->addWidget(new QLabel("Curve Name: "), row, 0);
    m_nameEdit = new QLineEdit(curve->title().text());
    grid->addWidget(m_nameEdit, row++, 1);

    grid->addWidget(new QLabel("Color: "), row, 0);
    m_colorButton = new QPushButton();
    m_colorButton->setFixedWidth(25);
    connect(m_colorButton.data(), &QPushButton::clicked, this,
            &CubePlotCurveConfigureDialog::askUserForColor);
    grid->addWidget(m_colorButton, row++, 1);

    grid->addWidget(new QLabel("Style:"), row, 0);
    m_styleCombo = new QComboBox();
    const QStringList styles = {"No Line",  "Solid Line",    "Dash Line",
                                "Dot Line", "Dash Dot Line", "Dash Dot Dot Line"};
    // The item's data is the Qt::PenStyle number, which equals its place in the list: Dash Line is
    // item 2 and Qt::DashLine is 2. Reordering the names would break that match.
    for (int i = 0; i < styles.size(); i++) m_styleCombo->addItem(styles[i], i);
    grid->addWidget(m_styleCombo, row++, 1);

    grid->addWidget(new QLabel("Size:"), row, 0);
    m_sizeCombo = new QComboBox();
    for (int width = 1; width <= 4; width++) m_sizeCombo->addItem(QString::number(width), width);
    grid->addWidget(m_sizeCombo, row++, 1);

    grid->addWidget(new QLabel("Symbol:"), row, 0);
    m_symbolCombo = new QComboBox();
    // The numbers are cast to QwtSymbol::Style when applied, so the order shown is free, except
    // that None stays first as the fallback for an unlisted style.
    const QList<QPair<QString, int>> symbols = {{"None", -1},
                                                {"Diamond", 2},
                                                {"Rectangle", 1},
                                                {"Triangle", 3},
                                                {"Down Facing Triangle", 5},
                                                {"Up Facing Triangle", 4},
                                                {"Left Facing Triangle", 7},
                                                {"Right Facing Triangle", 6},
                                                {"Diagonal Cross (X)", 9},
                                                {"Eight-Pointed Star", 12},
                                                {"Ellipse", 0},
                                                {"Hexagon", 14},
                                                {"Horizontal Line", 10},
                                                {"Plus Sign (+)", 8},
                                                {"Six-Pointed Star", 13},
                                                {"Vertical Line", 11}};
    for (const auto &symbol : symbols) m_symbolCombo->addItem(symbol.first, symbol.second);
    grid->addWidget(m_symbolCombo, row++, 1);

    QHBoxLayout *buttons = new QHBoxLayout();
    buttons->addStretch();
    QPushButton *ok = PlotPrinting::addButton(buttons, "dialog-ok", "&Ok");
    // Qt calls the slots in the order connected, so the entries reach the curve before the dialog
    // closes.
    connect(ok, &QPushButton::clicked, this, &CubePlotCurveConfigureDialog::applySettingsToCurve);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    connect(PlotPrinting::addButton(buttons, "dialog-ok-apply", "&Apply"), &QPushButton::clicked,
            this, &CubePlotCurveConfigureDialog::applySettingsToCurve);
    connect(PlotPrinting::addButton(buttons, "dialog-cancel", "&Cancel"), &QPushButton::clicked,
            this, &QWidget::close);

    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    readSettingsFromCurve();
  }


  CubePlotCurveConfigureDialog::~CubePlotCurveConfigureDialog() {
  }


  QList<CubePlotCurve *> CubePlotCurveConfigureDialog::windowCurves() const {
    PlotWindow *window = qobject_cast<PlotWindow *>(m_plotWindow.data());
    return window ? window->plotCurves() : QList<CubePlotCurve *>();
  }


  QColor CubePlotCurveConfigureDialog::chosenColor() const {
    return m_colorButton->palette().color(QPalette::Button);
  }


  // The button's palette is the only store of the pending colour; chosenColor reads back the same
  // Button role.
  void CubePlotCurveConfigureDialog::setButtonColor(const QColor &color) {
    QPalette palette;
    palette.setBrush(QPalette::Button, QBrush(color));
    m_colorButton->setPalette(palette);
  }


  void CubePlotCurveConfigureDialog::readSettingsFromCurve() {
    // A guarded entry turns null once its curve is deleted, so an index in range is not enough. An
    // empty list fails here too, since index 0 is not below size 0.
    if (m_selectedCurve < 0 || m_selectedCurve >= m_plotCurves.size() ||
        !m_plotCurves[m_selectedCurve]) {
      throw IException(IException::ProgrammerError, "Curves combobox index out of bounds",
                       TAVI_FILEINFO);
    }
    m_plotCurve = m_plotCurves[m_selectedCurve];
    setWindowTitle("Configure " + m_plotCurve->title().text());

    if (m_curvesCombo) {
      // Unblocked, clear() would emit index -1, and updateComboIndex would store it and call back
      // here, where it throws. The former blocking state is restored afterwards.
      const bool blocked = m_curvesCombo->blockSignals(true);
      m_curvesCombo->clear();
      for (const QPointer<CubePlotCurve> &curve : m_plotCurves) {
        m_curvesCombo->addItem(curve ? curve->title().text() : QString());
      }
      m_curvesCombo->setCurrentIndex(m_selectedCurve);
      m_curvesCombo->blockSignals(blocked);
    }

    m_nameEdit->setText(m_plotCurve->title().text());
    setButtonColor(m_plotCurve->pen().color());

    // Item 0 is chosen first, so a value missing from the list shows the first entry and not the
    // one left from the previous curve.
    auto select = [](QComboBox *combo, int value) {
      combo->setCurrentIndex(0);
      const int index = combo->findData(value);
      if (index >= 0) combo->setCurrentIndex(index);
    };
    // A width that is not a whole 1 to 4 is no item of the chooser.
    const double width = m_plotCurve->pen().widthF();
    // A width of 2.0 looks up 2, while 2.5 looks up 0, which is not found, so the box shows 1.
    select(m_sizeCombo, width == int(width) ? int(width) : 0);
    select(m_styleCombo, int(m_plotCurve->pen().style()));
    select(m_symbolCombo, int(m_plotCurve->markerSymbol().style()));
  }


  void CubePlotCurveConfigureDialog::applySettingsToCurve() {
    if (!m_plotCurve) return;
    // Automatic renaming is turned off only when the name was edited; applying just a new colour
    // leaves it as it was.
    if (m_nameEdit->text() != m_plotCurve->title().text()) {
      m_plotCurve->enableAutoRenaming(false);
      m_plotCurve->setTitle(m_nameEdit->text());
    }
    const QColor color = chosenColor();
    QPen pen(color);
    pen.setWidth(m_sizeCombo->currentData().toInt());
    pen.setStyle(Qt::PenStyle(m_styleCombo->currentData().toInt()));
    m_plotCurve->setPen(pen);
    m_plotCurve->setColor(color);

    const QwtSymbol &current = m_plotCurve->markerSymbol();
    // Qwt symbols cannot be copied, so a new one takes the chosen style with the old brush, pen
    // and size.
    QwtSymbol symbol(QwtSymbol::Style(m_symbolCombo->currentData().toInt()), current.brush(),
                     current.pen(), current.size());
    m_plotCurve->setMarkerSymbol(symbol);
    m_plotCurve->setVisible(true);
    if (QwtPlot *plot = m_plotCurve->plot()) plot->replot();
    // Reading back puts a new name into the window title and the curve chooser.
    readSettingsFromCurve();
  }


  void CubePlotCurveConfigureDialog::updateComboIndex(int selected) {
    m_selectedCurve = selected;
    readSettingsFromCurve();
  }


  void CubePlotCurveConfigureDialog::updateCurvesList() {
    const QList<CubePlotCurve *> curves = windowCurves();
    // Sizes are compared before the list is replaced. After a removal the old index may lie past
    // the end: with three curves and index 2, one removal leaves only 0 and 1.
    if (curves.size() < m_plotCurves.size()) m_selectedCurve = 0;
    m_plotCurves.clear();
    for (CubePlotCurve *curve : curves) m_plotCurves.append(curve);
    if (m_plotCurves.isEmpty()) {
      close();
    }
    else {
      readSettingsFromCurve();
    }
  }


  void CubePlotCurveConfigureDialog::askUserForColor() {
    const QColor color = QColorDialog::getColor(chosenColor(), this);
    // A cancelled colour dialog returns an invalid colour, and the button then keeps its own.
    if (color.isValid()) setButtonColor(color);
  }
}
