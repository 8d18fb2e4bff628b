#include "PlotWindowBestFitDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <qwt_series_data.h>

#include "CubePlotCurve.h"
#include "IException.h"
#include "IString.h"
#include "MultivariateStatistics.h"
#include "PlotPrinting.h"
#include "PlotWindow.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace {
    //! a and b of the fit, Null when the statistics cannot give them.
    void regression(const MultivariateStatistics &statistics, double &a, double &b) {
      a = Null;
      b = Null;
      try {
        statistics.LinearRegression(a, b);
      }
      catch (IException &) {
        a = Null;
        b = Null;
      }
    }

    bool valid(double value) {
      return value >= ValidMinimum;
    }
  }


  PlotWindowBestFitDialog::PlotWindowBestFitDialog(PlotWindow *window, QWidget *parent)
      : QDialog(parent), m_plotWindow(window) {
    QGridLayout *grid = new QGridLayout();
    grid->addWidget(new QLabel("Curve To Fit: "), 0, 0);
    m_curvesCombo = new QComboBox();
    connect(m_curvesCombo.data(), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PlotWindowBestFitDialog::refreshWidgetStates);
    grid->addWidget(m_curvesCombo, 0, 1);
    grid->addWidget(new QLabel("Equation from Curve: "), 1, 0);
    m_equationLabel = new QLabel();
    grid->addWidget(m_equationLabel, 1, 1);
    grid->addWidget(new QLabel("Correlation Coefficient (r): "), 2, 0);
    m_correlationLabel = new QLabel();
    grid->addWidget(m_correlationLabel, 2, 1);
    grid->addWidget(new QLabel("Coefficient of Determination (r<sup>2</sup>): "), 3, 0);
    m_determinationLabel = new QLabel();
    grid->addWidget(m_determinationLabel, 3, 1);

    QHBoxLayout *buttons = new QHBoxLayout();
    buttons->addStretch();
    m_okayButton = PlotPrinting::addButton(buttons, "dialog-ok", "&Ok");
    connect(m_okayButton.data(), &QPushButton::clicked, this,
            &PlotWindowBestFitDialog::createBestFitLine);
    connect(m_okayButton.data(), &QPushButton::clicked, this, &QWidget::close);
    connect(PlotPrinting::addButton(buttons, "dialog-cancel", "&Cancel"), &QPushButton::clicked,
            this, &QWidget::close);

    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    readCurvesFromWindow();
    refreshWidgetStates();
  }


  PlotWindowBestFitDialog::~PlotWindowBestFitDialog() {
  }


  void PlotWindowBestFitDialog::readCurvesFromWindow() {
    const bool blocked = m_curvesCombo->blockSignals(true);
    m_curvesCombo->clear();
    if (m_plotWindow) {
      for (CubePlotCurve *curve : m_plotWindow->plotCurves()) {
        // An address only: a curve deleted since is never touched through it.
        m_curvesCombo->addItem(curve->title().text(), QVariant::fromValue(quintptr(curve)));
      }
    }
    m_curvesCombo->blockSignals(blocked);
  }


  CubePlotCurve *PlotWindowBestFitDialog::selectedCurve() {
    if (!m_plotWindow || !m_curvesCombo) return nullptr;
    while (m_curvesCombo->currentIndex() >= 0) {
      const quintptr address = m_curvesCombo->currentData().value<quintptr>();
      for (CubePlotCurve *curve : m_plotWindow->plotCurves()) {
        if (quintptr(curve) == address) return curve;
      }
      // Gone from the window (or deleted): its entry goes too.
      const bool blocked = m_curvesCombo->blockSignals(true);
      m_curvesCombo->removeItem(m_curvesCombo->currentIndex());
      m_curvesCombo->blockSignals(blocked);
    }
    return nullptr;
  }


  void PlotWindowBestFitDialog::refreshWidgetStates() {
    if (CubePlotCurve *curve = selectedCurve()) {
      m_curveMultivariateStats.reset(new MultivariateStatistics());
      for (size_t i = 0; i < curve->dataSize(); i++) {
        const QPointF point = curve->sample(int(i));
        m_curveMultivariateStats->AddData(point.x(), point.y(), 1);
      }
    }

    double a = Null, b = Null;
    if (m_curveMultivariateStats && m_curveMultivariateStats->ValidPixels() > 1) {
      regression(*m_curveMultivariateStats, a, b);
    }
    if (valid(a) && valid(b)) {
      m_equationLabel->setText("y = " + toString(b, 14) + "x + " + toString(a, 14));
      const double r = m_curveMultivariateStats->Correlation();
      if (r == Null) {
        m_correlationLabel->setText("Undefined");
        m_determinationLabel->setText("Undefined");
      }
      else {
        m_correlationLabel->setText(toString(r, 14));
        m_determinationLabel->setText(toString(r * r, 14));
      }
      m_okayButton->setEnabled(true);
    }
    else {
      m_okayButton->setEnabled(false);
      m_equationLabel->setText("N/A");
      m_correlationLabel->setText("N/A");
      m_determinationLabel->setText("N/A");
    }
  }


  void PlotWindowBestFitDialog::createBestFitLine() {
    if (!m_curveMultivariateStats || !m_plotWindow) return;
    CubePlotCurve *selected = selectedCurve();
    if (!selected) return;
    double a, b;
    regression(*m_curveMultivariateStats, a, b);
    if (!valid(a) || !valid(b)) return;

    CubePlotCurve *line = new CubePlotCurve(selected->xUnits(), selected->yUnits());
    QVector<QPointF> points;
    for (size_t i = 0; i < selected->dataSize(); i++) {
      const double x = selected->sample(int(i)).x();
      points.append(QPointF(x, a + b * x));
    }
    line->setData(new QwtPointSeriesData(points));
    line->setColor(selected->color());
    const QwtSymbol &own = line->markerSymbol();
    line->setMarkerSymbol(QwtSymbol(QwtSymbol::NoSymbol, own.brush(), own.pen(), own.size()));
    QPen pen = line->pen();
    pen.setStyle(Qt::SolidLine);
    line->setPen(pen);
    line->setTitle(selected->title().text() + " Best Fit");
    line->copySource(*selected);
    m_plotWindow->add(line);
    if (!line->plot()) delete line;
  }
}
