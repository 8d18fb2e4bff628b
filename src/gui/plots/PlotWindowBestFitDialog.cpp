/*
 * Offers the curves and scatter plots of a plot window in a chooser, feeds the chosen one's points
 * into a fresh MultivariateStatistics and shows the line that comes out. The chooser keeps
 * addresses as plain numbers, and selected() turns one back into an object by finding it in the
 * window's present lists. refreshWidgetStates() gathers the statistics and createBestFitLine()
 * fits from those same statistics, so a refresh has to come first. Null stands for "no fit" and
 * passes through regression() and valid() to the labels and the Ok button.
 */
#include "PlotWindowBestFitDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <qwt_plot_spectrogram.h>
#include <qwt_series_data.h>

#include "CubePlotCurve.h"
#include "IException.h"
#include "IString.h"
#include "MultivariateStatistics.h"
#include "PlotPrinting.h"
#include "PlotWindow.h"
#include "ScatterPlotData.h"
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

    // False for the Null that regression() leaves behind, and for NaN too, since a comparison with
    // NaN is false.
    bool valid(double value) {
      return value >= ValidMinimum;
    }

    //! The chooser's items: an object's address and which kind of object it is.
    enum ItemKind { SpectrogramItem = 0, CurveItem = 1 };
    // addItem() stores its user data, here the address, under Qt::UserRole, so the kind needs a
    // role of its own.
    const int kindRole = Qt::UserRole + 1;

    // Null for a spectrogram that draws some other kind of data; the cast doubles as the test for
    // "is a scatter plot".
    const ScatterPlotData *scatterData(const QwtPlotSpectrogram *spectrogram) {
      return dynamic_cast<const ScatterPlotData *>(spectrogram->data());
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
    // Qt calls slots in the order they were connected, so the line is created before the dialog
    // closes.
    connect(m_okayButton.data(), &QPushButton::clicked, this,
            &PlotWindowBestFitDialog::createBestFitLine);
    connect(m_okayButton.data(), &QPushButton::clicked, this, &QWidget::close);
    connect(PlotPrinting::addButton(buttons, "dialog-cancel", "&Cancel"), &QPushButton::clicked,
            this, &QWidget::close);

    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Filling the chooser emits no signal, so the labels and the Ok button need this explicit
    // refresh.
    readCurvesFromWindow();
    refreshWidgetStates();
  }


  PlotWindowBestFitDialog::~PlotWindowBestFitDialog() {
  }


  void PlotWindowBestFitDialog::readCurvesFromWindow() {
    const bool blocked = m_curvesCombo->blockSignals(true);
    m_curvesCombo->clear();
    // Addresses only: an object deleted since is never touched through them.
    auto add = [this](const QString &title, const void *object, ItemKind kind) {
      // Stored as a number, not as a pointer, so it can be compared with live objects but not
      // followed by mistake.
      m_curvesCombo->addItem(title, QVariant::fromValue(quintptr(object)));
      m_curvesCombo->setItemData(m_curvesCombo->count() - 1, int(kind), kindRole);
    };
    if (m_plotWindow) {
      for (QwtPlotSpectrogram *spectrogram : m_plotWindow->plotSpectrograms()) {
        if (scatterData(spectrogram)) add(spectrogram->title().text(), spectrogram, SpectrogramItem);
      }
      for (CubePlotCurve *curve : m_plotWindow->plotCurves()) {
        add(curve->title().text(), curve, CurveItem);
      }
    }
    m_curvesCombo->blockSignals(blocked);
  }


  // Looks the current item up in the window. Each pass of the loop either returns or removes one
  // item, so it ends. With a deleted curve A current and a live curve B next to it, A is removed,
  // Qt makes B current and B is returned.
  void *PlotWindowBestFitDialog::selected(int kind) {
    if (!m_plotWindow || !m_curvesCombo) return nullptr;
    while (m_curvesCombo->currentIndex() >= 0) {
      // The other kind is not stale, so the item stays and the caller can ask again with that
      // kind.
      if (m_curvesCombo->currentData(kindRole).toInt() != kind) return nullptr;
      const quintptr address = m_curvesCombo->currentData().value<quintptr>();
      if (kind == CurveItem) {
        for (CubePlotCurve *curve : m_plotWindow->plotCurves()) {
          // The pointer handed back comes from the window's own list; the stored address serves
          // just for the comparison.
          if (quintptr(curve) == address) return curve;
        }
      }
      else {
        for (QwtPlotSpectrogram *spectrogram : m_plotWindow->plotSpectrograms()) {
          if (quintptr(spectrogram) == address) return spectrogram;
        }
      }
      // Gone from the window (or deleted): its entry goes too.
      const bool blocked = m_curvesCombo->blockSignals(true);
      // With signals on, the change of index would start refreshWidgetStates(), which calls this
      // method again in the middle of its loop.
      m_curvesCombo->removeItem(m_curvesCombo->currentIndex());
      m_curvesCombo->blockSignals(blocked);
    }
    return nullptr;
  }


  CubePlotCurve *PlotWindowBestFitDialog::selectedCurve() {
    // The void pointer was made from a CubePlotCurve pointer, so it must be cast back to exactly
    // that type; a cast to a base class could give a wrong address.
    return static_cast<CubePlotCurve *>(selected(CurveItem));
  }


  QwtPlotSpectrogram *PlotWindowBestFitDialog::selectedSpectrogram() {
    return static_cast<QwtPlotSpectrogram *>(selected(SpectrogramItem));
  }


  void PlotWindowBestFitDialog::refreshWidgetStates() {
    if (CubePlotCurve *curve = selectedCurve()) {
      // A new object, because AddData() accumulates and the previous choice's points would
      // otherwise stay in the fit.
      m_curveMultivariateStats.reset(new MultivariateStatistics());
      for (size_t i = 0; i < curve->dataSize(); i++) {
        const QPointF point = curve->sample(int(i));
        m_curveMultivariateStats->AddData(point.x(), point.y(), 1);
      }
    }
    else if (QwtPlotSpectrogram *spectrogram = selectedSpectrogram()) {
      m_curveMultivariateStats.reset(new MultivariateStatistics());
      if (const ScatterPlotData *data = scatterData(spectrogram)) {
        for (int i = 0; i < data->numberOfBins(); i++) {
          const int count = data->binCount(i);
          // Empty bins add nothing, and a negative count would turn into a huge number in the
          // unsigned cast below.
          if (count <= 0) continue;
          const std::pair<double, double> xy = data->binXY(i);
          // A bin at (10, 20) that holds 5 pixels weighs as much as five curve points at that
          // place.
          m_curveMultivariateStats->AddData(xy.first, xy.second, unsigned(count));
        }
      }
    }

    double a = Null, b = Null;
    // One point does not determine a line, so at least two are asked for before the fit is tried.
    if (m_curveMultivariateStats && m_curveMultivariateStats->ValidPixels() > 1) {
      regression(*m_curveMultivariateStats, a, b);
    }
    if (valid(a) && valid(b)) {
      // The slope b comes first and the intercept a last: a = 1 and b = 2 read "y = 2x + 1".
      m_equationLabel->setText("y = " + toString(b, 14) + "x + " + toString(a, 14));
      const double r = m_curveMultivariateStats->Correlation();
      // A usable line can come without a correlation. Squaring the Null marker would show a
      // meaningless number, so both labels say so in words, while Ok stays enabled.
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
    // From here on the local variable hides the member function selected().
    CubePlotCurve *selected = selectedCurve();
    QwtPlotSpectrogram *spectrogram = selected ? nullptr : selectedSpectrogram();
    const ScatterPlotData *data = spectrogram ? scatterData(spectrogram) : nullptr;
    if (!selected && !data) return;
    double a, b;
    regression(*m_curveMultivariateStats, a, b);
    if (!valid(a) || !valid(b)) return;

    // A curve passes its own units on; a scatter plot's line takes those of the window's axes.
    CubePlotCurve *line = selected
                              ? new CubePlotCurve(selected->xUnits(), selected->yUnits())
                              : new CubePlotCurve(m_plotWindow->xAxisUnits(),
                                                  m_plotWindow->yAxisUnits());
    QVector<QPointF> points;
    if (selected) {
      for (size_t i = 0; i < selected->dataSize(); i++) {
        const double x = selected->sample(int(i)).x();
        // One point per source sample, so the line spans the same x values: with a = 1 and b = 2,
        // x = 3 gives y = 7.
        points.append(QPointF(x, a + b * x));
      }
    }
    else {
      for (double x : data->discreteXValues()) points.append(QPointF(x, a + b * x));
    }
    line->setData(new QwtPointSeriesData(points));
    line->setColor(selected ? selected->color() : QColor(Qt::red));
    const QwtSymbol &own = line->markerSymbol();
    // Without markers just the line is drawn; brush, pen and size are carried over from the symbol
    // it had.
    line->setMarkerSymbol(QwtSymbol(QwtSymbol::NoSymbol, own.brush(), own.pen(), own.size()));
    // Starts from the line's present pen, since setPen() replaces the whole pen and would lose the
    // colour set above.
    QPen pen = line->pen();
    pen.setStyle(Qt::SolidLine);
    line->setPen(pen);
    if (selected) {
      line->setTitle(selected->title().text() + " Best Fit");
      line->copySource(*selected);
    }
    else {
      line->setTitle(spectrogram->title().text() + " Best Fit");
    }
    m_plotWindow->add(line);
    // No plot after add() means the window did not attach the line, so it still belongs to this
    // method and would leak.
    if (!line->plot()) delete line;
  }
}
