#ifndef ViewerTesting_h
#define ViewerTesting_h

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include "Cube.h"
#include "CubeViewport.h"
#include "FakeCubeDataThread.h"
#include "LineManager.h"
#include "PixelType.h"
#include "Stretch.h"
#include "TemporaryFolder.h"
#include "ViewportBuffer.h"

namespace Tavi {
  namespace Testing {
    using CubeValues = std::function<double(int sample, int line, int band)>;

    //! The value the fake data thread and the test cubes give a pixel unless told otherwise.
    inline double defaultValue(int sample, int line, int band) {
      return sample + 1000.0 * line + 1.0e6 * band;
    }

    //! Writes a cube of that shape and type whose pixels hold the values, and returns its path.
    inline QString writeCube(const QString &path, int samples, int lines, int bands = 1,
                             PixelType type = Real, const CubeValues &values = defaultValue) {
      Cube cube;
      cube.setDimensions(samples, lines, bands);
      cube.setPixelType(type);
      if (type != Real && type != Double) {
        cube.setBaseMultiplier(0.0, 1.0);
      }
      cube.create(path);
      LineManager line(cube);
      for (line.first(); !line.atEnd(); line.advance()) {
        for (int i = 0; i < line.size(); i++) {
          line[i] = values(line.Sample(i), line.Line(i), line.Band(i));
        }
        cube.write(line);
      }
      cube.close();
      return path;
    }

    /**
     * The viewport of the tests: its restretch gives the channel of the
     * buffer a fixed stretch (keeping the channel's outputs for special
     * pixels), and its paint event puts the pixmap on the drawing widget,
     * as the workspace viewport does, so that grabbing it shows the picture.
     */
    class TestViewport : public CubeViewport {
      public:
        TestViewport(Cube *cube, CubeDataThread *thread, QWidget *parent)
            : CubeViewport(cube, thread, parent) {
          fixed.AddPair(0.0, 0.0);
          fixed.AddPair(255.0, 255.0);
        }

        void restretch(ViewportBuffer *buffer) override {
          restretched.append(buffer);
          if (buffer == grayBuffer()) {
            stretchGray(fixed);
          }
          else if (buffer == redBuffer() || buffer == greenBuffer() || buffer == blueBuffer()) {
            Stretch stretch = buffer == redBuffer()     ? redStretch()
                              : buffer == greenBuffer() ? greenStretch()
                                                        : blueStretch();
            stretch.CopyPairs(fixed);
            if (buffer == redBuffer()) stretchRed(stretch);
            if (buffer == greenBuffer()) stretchGreen(stretch);
            if (buffer == blueBuffer()) stretchBlue(stretch);
          }
        }

        Stretch fixed;
        QList<ViewportBuffer *> restretched;

      protected:
        void paintEvent(QPaintEvent *event) override {
          QPainter painter(viewport());
          painter.drawPixmap(event->rect(), pixmap(), event->rect());
        }
    };

    /**
     * A window holding a test viewport whose drawing area is exactly the
     * size asked for, over a cube it opens and a data thread it is given
     * (or the viewport's own). The window is shown by show().
     */
    class ViewerHost {
      public:
        ViewerHost(const QString &cubePath, int width, int height,
                   CubeDataThread *thread = nullptr, const QString &access = "r",
                   const QList<QString> &virtualBands = QList<QString>())
            : window(new QWidget) {
          if (!virtualBands.isEmpty()) {
            cube.setVirtualBands(virtualBands);
          }
          cube.open(cubePath, access);
          if (thread) {
            thread->AddCube(&cube);
          }
          viewport = new TestViewport(&cube, thread, window.get());
          setDrawingArea(width, height);
        }

        ~ViewerHost() {
          window.reset();
        }

        void setDrawingArea(int width, int height) {
          const int extent = viewport->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                            viewport->verticalScrollBar());
          const QSize old = viewport->size();
          viewport->setGeometry(0, 0, width + extent, height + extent);
          window->resize(width + extent, height + extent);
          // A hidden widget hears of its new size only when shown; the viewport is told now.
          if (!window->isVisible()) {
            QResizeEvent resized(viewport->size(), old);
            QApplication::sendEvent(viewport, &resized);
          }
        }

        void show() {
          window->show();
        }

        Cube cube;
        std::unique_ptr<QWidget> window;
        TestViewport *viewport;
    };

    //! The 8 bits of a stretched value, as the viewport's conversion gives them.
    inline unsigned int screenByte(double value) {
      const double rounded = value + 0.5;
      if (!(rounded > -2147483649.0 && rounded < 2147483648.0)) return 0;
      return (unsigned int)((int)rounded) & 0xFFu;
    }

    //! A whole band as the cube reads it line by line: index (line - 1) * samples + sample - 1.
    inline std::vector<double> readBand(Cube &cube, int band) {
      std::vector<double> values;
      LineManager line(cube);
      for (int l = 1; l <= cube.lineCount(); l++) {
        line.SetLine(l, band);
        cube.read(line);
        values.insert(values.end(), line.DoubleData(), line.DoubleData() + line.size());
      }
      return values;
    }

    inline std::vector<double> readBand(const QString &path, int band) {
      Cube cube;
      cube.open(path, "r");
      return readBand(cube, band);
    }

    /**
     * Compares every pixel of the rendered area with the plain mapping: the
     * cube's values, each mapped through the three channel stretches with
     * Stretch::Map. Pixels outside the cube must be the black background.
     * The first difference and their count are reported.
     */
    inline void expectPlainMapping(CubeViewport *viewport, const std::vector<double> &red,
                                   const std::vector<double> &green,
                                   const std::vector<double> &blue) {
      const QImage image = viewport->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
      const Stretch r = viewport->redStretch();
      const Stretch g = viewport->greenStretch();
      const Stretch b = viewport->blueStretch();
      int wrong = 0;
      QString first;
      for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++) {
          double sample = 0.0, line = 0.0;
          viewport->viewportToCube(x, y, sample, line);
          const int s = (int)(sample + 0.5), l = (int)(line + 0.5);
          QRgb expected = qRgb(0, 0, 0);
          if (sample >= 0.5 && line >= 0.5 && s <= viewport->cubeSamples() &&
              l <= viewport->cubeLines()) {
            const size_t index = size_t(l - 1) * viewport->cubeSamples() + size_t(s - 1);
            expected = qRgb(screenByte(r.Map(red[index])), screenByte(g.Map(green[index])),
                            screenByte(b.Map(blue[index])));
          }
          const QRgb shown = image.pixel(x, y) | 0xFF000000u;
          if (shown != expected && wrong++ == 0) {
            first = QString("(%1, %2): %3 instead of %4")
                        .arg(x)
                        .arg(y)
                        .arg(shown, 8, 16)
                        .arg(expected, 8, 16);
          }
        }
      }
      EXPECT_EQ(wrong, 0) << "first: " << first.toStdString();
    }

    using StretchPairs = std::vector<std::pair<double, double>>;

    //! A stretch's pairs, input and output, in order.
    inline StretchPairs stretchPairs(const Stretch &stretch) {
      StretchPairs pairs;
      for (int i = 0; i < stretch.PairCount(); i++) {
        pairs.emplace_back(stretch.Input(i), stretch.Output(i));
      }
      return pairs;
    }

    inline void expectPlainGray(CubeViewport *viewport, const std::vector<double> &values) {
      expectPlainMapping(viewport, values, values, values);
    }
  }
}

#endif
