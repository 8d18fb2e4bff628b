#ifndef VisualDisplay_h
#define VisualDisplay_h

#include <QPixmap>
#include <QString>
#include <QVector>
#include <QWidget>

#include "Statistics.h"
#include "Stretch.h"

namespace Tavi {
  /**
   * The zoomed picture of the statistics tool's pixel box: one cell per box
   * pixel, holding its value as text, as a gray level, or as a colour from
   * green (at the box average) to red (farthest from it). The clicked pixel's
   * cell sits at the widget's centre with a red outline; hovering over a cell
   * reports its sample, line and DN through the three signals.
   */
  class VisualDisplay : public QWidget {
      Q_OBJECT

    public:
      explicit VisualDisplay(QWidget *parent = nullptr);

      QSize sizeHint() const override;
      void setPixelData(QVector<QVector<double> > data, int samp, int line);
      void setSamples(int samples);
      void setLines(int lines);

    signals:
      void setDn(QString st);
      void setSample(QString st);
      void setLine(QString st);

    public slots:
      void setBoxSize(int size);
      void showText(bool b);
      void showPixels(bool b);
      void showDeviation(bool b);

    protected:
      void mouseMoveEvent(QMouseEvent *event) override;
      void leaveEvent(QEvent *event) override;
      void paintEvent(QPaintEvent *event) override;

    private:
      void updateSize();
      void paintPixmap();
      void resetData();
      QPoint origin() const;
      QColor deviationColor(double value) const;

      int p_boxSamps;
      int p_boxLines;
      int p_boxWidth;
      int p_boxHeight;
      int p_oldWidth;
      int p_oldHeight;
      int p_ulSamp;
      int p_ulLine;
      bool p_set;
      bool p_showText;
      bool p_showPixels;
      bool p_showDeviation;
      QPixmap p_pixmap;
      Stretch p_stretch;
      Statistics p_stats;
      QVector<QVector<double> > p_pixelData;
  };
}

#endif
