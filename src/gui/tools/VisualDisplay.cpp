/*
 * Draws a box of pixel values as a grid of cells into a pixmap, which paintEvent() then copies to
 * the middle of the widget. setPixelData() supplies the values and derives the statistics and the
 * gray stretch from them; the size and mode setters change the cell geometry and redraw. Painting
 * and hovering both rely on origin(), so a change there moves the picture and the reported cell
 * together. A new box dimension discards the values, and hovering reports "n/a" until
 * setPixelData() is called again.
 */
#include "VisualDisplay.h"

#include <cfloat>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "Histogram.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace {
    const int DisplaySize = 460;

    //! A cell's value as the display writes it.
    QString cellText(double value) {
      // The general test comes last so that it names only the special values the five before it
      // did not match.
      if (IsNullPixel(value)) return "Null";
      if (IsLrsPixel(value)) return "Lrs";
      if (IsHrsPixel(value)) return "Hrs";
      if (IsHisPixel(value)) return "His";
      if (IsLisPixel(value)) return "Lis";
      if (IsSpecial(value)) return "Invalid";
      return QString::number(value, 'g', 6);
    }

    //! The length that shows count cells of the given size, at least the display's own.
    int displayLength(int cell, int count) {
      // With 20 pixel cells 23 fit in 460; 30 cells need 460 + 20 * 7 = 600. The cell size must
      // not be 0, as it divides here.
      const int fits = DisplaySize / cell;
      return fits >= count ? DisplaySize : DisplaySize + cell * (count - fits);
    }
  }


  VisualDisplay::VisualDisplay(QWidget *parent)
      : QWidget(parent), p_boxSamps(3), p_boxLines(3), p_boxWidth(20), p_boxHeight(20),
        p_oldWidth(20), p_oldHeight(20), p_ulSamp(-1), p_ulLine(-1), p_set(false),
        p_showText(true), p_showPixels(false), p_showDeviation(false) {
    // Special values get a fixed gray: Null and the low kinds black, the high kinds white. Values
    // outside the stretch pairs end at the same two extremes.
    p_stretch.SetNullTarget(0.0);
    p_stretch.SetLisTarget(0.0);
    p_stretch.SetLrsTarget(0.0);
    p_stretch.SetHisTarget(255.0);
    p_stretch.SetHrsTarget(255.0);
    p_stretch.SetBelowTarget(0.0);
    p_stretch.SetAboveTarget(255.0);
    p_pixelData = QVector<QVector<double> >(p_boxLines, QVector<double>(p_boxSamps, Null));
    paintPixmap();
    // Without tracking, Qt sends move events only while a button is held, and hovering would
    // report nothing.
    setMouseTracking(true);
    setBackgroundRole(QPalette::Dark);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  }


  QSize VisualDisplay::sizeHint() const {
    return QSize(DisplaySize, DisplaySize);
  }


  // Rows of data are lines and columns are samples; samp and line are the image position of the
  // first cell. The widget is not resized here, so setSamples() and setLines() have to be called
  // first.
  void VisualDisplay::setPixelData(QVector<QVector<double> > data, int samp, int line) {
    p_pixelData = data;
    p_ulSamp = samp;
    p_ulLine = line;

    p_stats.Reset();
    for (int i = 0; i < p_pixelData.size(); i++) {
      for (int j = 0; j < p_pixelData[i].size(); j++) {
        // Cells at a negative position stay out of the statistics: with samp = -1 the first column
        // is skipped.
        if (samp + j >= 0 && line + i >= 0) p_stats.AddData(p_pixelData[i][j]);
      }
    }

    p_stretch.RemoveAllPairs();
    const double best0 = p_stats.BestMinimum(99.5);
    const double best1 = p_stats.BestMaximum(99.5);
    // Best values at the limits of double mean there is no usable range, and a histogram is not
    // built from them.
    if (std::fabs(best0) < DBL_MAX && std::fabs(best1) < DBL_MAX) {
      Histogram hist(best0, best1, 1024);
      for (const QVector<double> &row : p_pixelData) {
        hist.AddData(row.data(), unsigned(row.size()));
      }
      const double low = hist.Percent(0.5);
      const double high = hist.Percent(99.5);
      // Two pairs with the same input would define no slope, so a flat box gets a ramp over the
      // whole range of double. Otherwise the ends are the 0.5 and 99.5 percent points: with low 10
      // and high 20, 10 becomes black and 20 white.
      if (low == high) {
        p_stretch.AddPair(-DBL_MAX, 0.0);
        p_stretch.AddPair(DBL_MAX, 255.0);
      }
      else {
        p_stretch.AddPair(low, 0.0);
        p_stretch.AddPair(high, 255.0);
      }
    }
    else {
      p_stretch.AddPair(-DBL_MAX, 0.0);
      p_stretch.AddPair(DBL_MAX, 255.0);
    }

    p_set = true;
    paintPixmap();
  }


  void VisualDisplay::setSamples(int samples) {
    p_boxSamps = samples;
    resetData();
  }


  void VisualDisplay::setLines(int lines) {
    p_boxLines = lines;
    resetData();
  }


  void VisualDisplay::resetData() {
    // The Null grid has to exist before updateSize(), which paints from it.
    p_pixelData = QVector<QVector<double> >(p_boxLines, QVector<double>(p_boxSamps, Null));
    p_stats.Reset();
    p_set = false;
    updateSize();
  }


  void VisualDisplay::setBoxSize(int size) {
    // The old size is set along with the current one, so a later switch from text to pixels or
    // deviation keeps the new size. A size of 10 gives cells of 20 by 20; 0 is not allowed,
    // because displayLength() divides by the cell size.
    p_boxWidth = p_boxHeight = p_oldWidth = p_oldHeight = 2 * size;
    updateSize();
  }


  void VisualDisplay::showText(bool b) {
    p_showText = b;
    // Switching a mode off changes only its flag; the redraw comes with the mode switched on. Text
    // needs wide cells, so the square size is put aside here for the other two modes to restore.
    if (b) {
      p_oldWidth = p_boxWidth;
      p_oldHeight = p_boxHeight;
      p_boxWidth = 100;
      p_boxHeight = 20;
      updateSize();
    }
  }


  void VisualDisplay::showPixels(bool b) {
    p_showPixels = b;
    if (b) {
      if (p_boxWidth != p_oldWidth || p_boxHeight != p_oldHeight) {
        p_boxWidth = p_oldWidth;
        p_boxHeight = p_oldHeight;
      }
      updateSize();
    }
  }


  void VisualDisplay::showDeviation(bool b) {
    p_showDeviation = b;
    if (b) {
      // Coming from text the cells are still 100 by 20; the remembered size has to be back before
      // updateSize() measures with it.
      if (p_boxWidth != p_oldWidth || p_boxHeight != p_oldHeight) {
        p_boxWidth = p_oldWidth;
        p_boxHeight = p_oldHeight;
      }
      updateSize();
    }
  }


  void VisualDisplay::updateSize() {
    // Three samples of 100 pixels fit in 460, so the width stays 460; five would widen it to 560.
    // Each call changes one dimension and keeps the other.
    resize(displayLength(p_boxWidth, p_boxSamps), height());
    resize(width(), displayLength(p_boxHeight, p_boxLines));
    paintPixmap();
    update();
  }


  QColor VisualDisplay::deviationColor(double value) const {
    // A box with a single valid pixel has no deviation (its standard
    // deviation is Null, not 0): that pixel is drawn black like a flat box.
    const double deviation = p_stats.StandardDeviation();
    if (IsSpecial(value) || p_stats.TotalPixels() < 1 || deviation == 0.0 ||
        IsSpecial(deviation)) {
      return Qt::black;
    }
    const double average = p_stats.Average();
    // Each side of the average has its own scale, so the minimum and the maximum both come out
    // fully red. With average 10 and minimum 4, a value of 7 gives 3 / 6 = 0.5 and the colour
    // (127, 128, 0). A nonzero deviation puts values on both sides of the average, which keeps the
    // divisors from being 0.
    const double ratio = average > value ? (average - value) / (average - p_stats.Minimum())
                                         : (value - average) / (p_stats.Maximum() - average);
    const int e = int(ratio * 255);
    return QColor(e, 255 - e, 0);
  }


  void VisualDisplay::paintPixmap() {
    p_pixmap = QPixmap(p_boxWidth * p_boxSamps, p_boxHeight * p_boxLines);
    p_pixmap.fill(Qt::white);
    QPainter painter(&p_pixmap);
    const QRect cell(0, 0, p_boxWidth, p_boxHeight);
    // Both limits are needed, since the data may have fewer or more rows and columns than the box;
    // cells without data stay white.
    for (int i = 0; i < p_boxLines && i < p_pixelData.size(); i++) {
      for (int j = 0; j < p_boxSamps && j < p_pixelData[i].size(); j++) {
        const double value = p_pixelData[i][j];
        painter.save();
        // Moving the origin lets the same rectangle serve each cell; restore() undoes the move
        // before the next one.
        painter.translate(j * p_boxWidth, i * p_boxHeight);
        QColor color;
        if (p_showDeviation) {
          color = deviationColor(value);
        }
        else if (p_showPixels) {
          const int g = int(p_stretch.Map(value));
          color = QColor(g, g, g);
        }
        // Text takes precedence over the colour worked out above, and deviation over gray.
        if (p_showText) {
          painter.drawRect(cell);
          painter.drawText(cell, Qt::AlignCenter, cellText(value));
        }
        else {
          painter.fillRect(cell, color);
        }
        painter.restore();
      }
    }
    painter.setPen(QPen(Qt::red, 1, Qt::SolidLine));
    // Outlines cell count / 2, counted from 0. Three cells of 20 give 30 - 10 = 20, the second
    // cell; four give 40, the third. Cell sizes are even, so halving loses nothing.
    const int left = p_pixmap.width() / 2 - (p_boxSamps % 2) * (p_boxWidth / 2);
    const int top = p_pixmap.height() / 2 - (p_boxLines % 2) * (p_boxHeight / 2);
    painter.drawRect(left, top, p_boxWidth, p_boxHeight);
    painter.end();
    update();
  }


  QPoint VisualDisplay::origin() const {
    // Places the outlined cell in the widget's middle: at width 460 with three cells of 20 the
    // left edge is 230 - 10 - 20 = 200, and the second cell covers 220 to 240.
    return QPoint(width() / 2 - p_boxWidth / 2 - p_boxWidth * (p_boxSamps / 2),
                  height() / 2 - p_boxHeight / 2 - p_boxHeight * (p_boxLines / 2));
  }


  void VisualDisplay::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.drawPixmap(origin(), p_pixmap);
  }


  void VisualDisplay::mouseMoveEvent(QMouseEvent *event) {
    const QPoint o = origin();
    // Rounding up counts cells from 1: an offset of 25 in 20 pixel cells gives 2. That is why 1 is
    // taken off below, both for the index and for the position, where a first sample of 101 makes
    // column 2 sample 102.
    const int column = int(std::ceil(double(event->x() - o.x()) / p_boxWidth));
    const int row = int(std::ceil(double(event->y() - o.y()) / p_boxHeight));
    // The row is checked against the data before p_pixelData[row - 1] is read, so the order of
    // these tests matters.
    if (p_set && column >= 1 && column <= p_boxSamps && row >= 1 && row <= p_boxLines &&
        row <= p_pixelData.size() && column <= p_pixelData[row - 1].size()) {
      emit setSample(QString("Sample: %1").arg(p_ulSamp + column - 1));
      emit setLine(QString("Line: %1").arg(p_ulLine + row - 1));
      emit setDn(QString("DN: %1").arg(cellText(p_pixelData[row - 1][column - 1])));
    }
    else {
      emit setSample("Sample: n/a");
      emit setLine("Line: n/a");
      emit setDn("DN: n/a");
    }
  }


  // No move event follows once the pointer is outside, so the last cell's values would otherwise
  // stay on show.
  void VisualDisplay::leaveEvent(QEvent *) {
    emit setSample("Sample: n/a");
    emit setLine("Line: n/a");
    emit setDn("DN: n/a");
  }
}
