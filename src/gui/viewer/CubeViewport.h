#ifndef CubeViewport_h
#define CubeViewport_h

#include <memory>
#include <vector>

#include <QAbstractScrollArea>
#include <QColor>
#include <QCursor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>

#include "Stretch.h"

class QTimer;

namespace Tavi {
  class Brick;
  class Camera;
  class Cube;
  class CubeDataThread;
  class Projection;
  class Pvl;
  class PvlKeyword;
  class UniversalGroundMap;
  class ViewportBuffer;

  /**
   * The widget every interactive cube display stands on: a scroll area that
   * shows one open cube at a zoom scale, one band in gray or three bands as
   * red, green and blue. It never reads the cube for display: each shown
   * band has a ViewportBuffer that keeps the values of the visible cube
   * pixels and fills itself through the cube data thread. The viewport maps
   * those values through one stretch per display channel into an off-screen
   * pixmap of the drawing area's size and keeps it up to date while the user
   * scrolls, zooms or resizes, while lines arrive and while the cube is
   * edited elsewhere. It converts between drawing-area pixels and cube
   * coordinates, reports loading progress, passes the mouse on as signals
   * and holds the cube's camera and projection for the tools.
   *
   * Coordinates: viewport pixels are those of the drawing widget
   * (viewport()), contents pixels those of the whole cube drawn at the
   * scale, and the scroll bars' values are the contents pixel shown at the
   * middle of the drawing widget; cube coordinates put pixel centres at
   * integers, (1, 1) at the first pixel's centre.
   *
   * Subclasses compute a channel's stretch once its data is in (restretch)
   * and put the pixmap on the screen (paintEvent); the base class draws
   * nothing there. Everything runs on the GUI thread; the data thread's
   * change notices (cubeDataChanged) arrive as queued calls, and the brick
   * of each is handed back by doneWithData on every path.
   */
  class CubeViewport : public QAbstractScrollArea {
      Q_OBJECT

    public:
      CubeViewport(Cube *cube, CubeDataThread *cdt = nullptr, QWidget *parent = nullptr);
      ~CubeViewport() override;

      /**
       * One display channel (gray, red, green or blue): the cube band it
       * shows and its own stretch. A new channel shows band 1; its stretch
       * has no pairs and shows the low special pixels black and the high
       * ones white.
       */
      class BandInfo {
        public:
          BandInfo();
          BandInfo(const BandInfo &other);
          ~BandInfo();

          BandInfo &operator=(BandInfo other);

          Stretch getStretch() const;
          void setStretch(const Stretch &newStretch);

          int band;

        private:
          std::unique_ptr<Stretch> stretch;
      };

      void setCube(Cube *cube);
      int cubeSamples() const;
      int cubeLines() const;
      int cubeBands() const;

      bool isColor() const {
        return m_color;
      }
      double scale() const {
        return m_scale;
      }
      Cube *cube() const {
        return m_cube;
      }
      /**
       * Reopens the cube with the access ("r" or "rw") through the cube data
       * thread, under the lock of its reads, so that a viewport still loading
       * never reads it closed; a cube that cannot be opened so stays as it
       * was and the error passes on.
       */
      void reopenCube(const QString &access);
      Camera *camera() const {
        return m_camera;
      }
      Projection *projection() const {
        return m_projection;
      }
      UniversalGroundMap *universalGroundMap() const {
        return m_groundMap.get();
      }

      int grayBand() const {
        return m_gray.band;
      }
      int redBand() const {
        return m_red.band;
      }
      int greenBand() const {
        return m_green.band;
      }
      int blueBand() const {
        return m_blue.band;
      }

      ViewportBuffer *grayBuffer() const {
        return m_grayBuffer.get();
      }
      ViewportBuffer *redBuffer() const {
        return m_redBuffer.get();
      }
      ViewportBuffer *greenBuffer() const {
        return m_greenBuffer.get();
      }
      ViewportBuffer *blueBuffer() const {
        return m_blueBuffer.get();
      }

      //! The rendered drawing area.
      QPixmap pixmap() const {
        return m_pixmap;
      }

      //! The colour painted where the view shows no cube pixels; black at first.
      QColor background() const {
        return m_bgColor;
      }
      //! Takes effect at the next paint of the pixmap.
      void setBackground(QColor color) {
        m_bgColor = color;
      }

      int bandBinKeywordCount() const {
        return m_comboCount;
      }
      int bandBinKeywordIndex() const {
        return m_comboIndex;
      }
      void setBandBinKeywordCount(int count) {
        m_comboCount = count;
      }
      void setBandBinKeywordIndex(int index) {
        m_comboIndex = index;
      }

      double fitScale() const;
      double fitScaleWidth() const;
      double fitScaleHeight() const;

      void viewportToCube(int x, int y, double &sample, double &line) const;
      void cubeToViewport(double sample, double line, int &x, int &y) const;
      void contentsToCube(int x, int y, double &sample, double &line) const;
      void cubeToContents(double sample, double line, int &x, int &y) const;
      //! The visible part of the cube, within its edges.
      void getCubeArea(double &startSample, double &endSample, double &startLine,
                       double &endLine);

      QPoint cursorPosition() const;
      bool cursorInside() const;
      void setCursorPosition(int x, int y);
      //! Moves the pointer by (x, y) screen pixels when the target stays in the drawing area.
      void moveCursor(int x, int y);

      //! One value read straight from the cube, on the caller's thread.
      double grayPixel(int sample, int line);
      double redPixel(int sample, int line);
      double greenPixel(int sample, int line);
      double bluePixel(int sample, int line);

      Stretch grayStretch() const;
      Stretch redStretch() const;
      Stretch greenStretch() const;
      Stretch blueStretch() const;

      //! Every band restores a copy of this stretch when it is shown again.
      void setAllBandStretches(Stretch stretch);
      //! Every band asks for a new stretch when it is shown again.
      void forgetStretches();

      void paintPixmap();
      void paintPixmap(QRect rect);
      void shiftPixmap(int dx, int dy);
      void paintPixmapRects();

      //! A buffer's queue has drained: its rectangle can be painted.
      void bufferUpdated(QRect rect);
      //! A tool wrote to the cube itself: the buffers ask for that cube area again.
      void cubeContentsChanged(QRect cubeRect);
      void updateScrollBars(int x, int y);

      bool confirmClose();
      void setCaption();

      void updateWhatsThis();
      void getAllWhatsThisInfo(Pvl &pvl);
      void getBandFilterName(PvlKeyword &keyword);

      //! Gives the channel that the buffer serves a stretch, once its data has arrived.
      virtual void restretch(ViewportBuffer *buffer) = 0;

      bool eventFilter(QObject *watched, QEvent *event) override;

    signals:
      void viewportUpdated();
      void viewportClosed(CubeViewport *viewport);
      void mouseEnter();
      void mouseMove(QPoint point);
      //! The button value carries the keyboard modifier bits too.
      void mouseMove(QPoint point, Qt::MouseButton button);
      void mouseLeave();
      void mouseButtonPress(QPoint point, Qt::MouseButton button);
      void mouseButtonRelease(QPoint point, Qt::MouseButton button);
      void mouseDoubleClick(QPoint point);
      void windowTitleChanged();
      void scaleChanged();
      void saveChanges(CubeViewport *viewport);
      void discardChanges(CubeViewport *viewport);
      void screenPixelsChanged();
      void progressChanged(int percent);
      void doneWithData(int cubeId, const Tavi::Brick *brick);

    public slots:
      QSize sizeHint() const override;
      void setScale(double scale);
      void setScale(double scale, double sample, double line);
      void setScale(double scale, int x, int y);
      void center(int x, int y);
      void center(double sample, double line);

      virtual void viewRGB(int redBand, int greenBand, int blueBand);
      virtual void viewGray(int band);

      void stretchGray(const QString &string);
      void stretchRed(const QString &string);
      void stretchGreen(const QString &string);
      void stretchBlue(const QString &string);
      void stretchGray(const Tavi::Stretch &stretch);
      void stretchRed(const Tavi::Stretch &stretch);
      void stretchGreen(const Tavi::Stretch &stretch);
      void stretchBlue(const Tavi::Stretch &stretch);
      void stretchKnownGlobal();

      void cubeChanged(bool changed);
      void showEvent(QShowEvent *event) override;
      void scrollBy(int dx, int dy);
      void changeCursor(QCursor cursor);
      void onProgressTimer();
      void enableProgress();

    protected slots:
      virtual void cubeDataChanged(int cubeId, const Tavi::Brick *brick);

    protected:
      //! The viewport's identifier of its cube in the data thread.
      int cubeId() const {
        return m_cubeId;
      }
      //! Sets (or, with null, forgets) the known global stretch of a cube band (1-based).
      void setGlobalStretch(int band, const Stretch *stretch);
      //! Forgets every band's known global stretch.
      void forgetGlobalStretches();
      void scrollContentsBy(int dx, int dy) override;
      void resizeEvent(QResizeEvent *event) override;
      void paintEvent(QPaintEvent *event) override;
      void keyPressEvent(QKeyEvent *event) override;

    private:
      CubeViewport(const CubeViewport &) = delete;
      CubeViewport &operator=(const CubeViewport &) = delete;

      QList<ViewportBuffer *> buffers() const;
      bool anyBufferWorking() const;
      //! Tells every buffer of a change; paints asked for meanwhile wait until all know.
      template <typename Change> void updateBuffers(Change change);
      double channelPixel(int band, int sample, int line);
      void applyChannelStretch(BandInfo &channel, const Stretch &stretch);
      static Stretch parsedStretch(const BandInfo &channel, const QString &string);
      void checkBand(int band) const;
      QRect cubeAreaToViewport(double startSample, double startLine, double endSample,
                               double endLine) const;
      void paintGrayRows(const QRect &area);
      void paintColorRows(const QRect &area);
      QString bandsWhatsThis(const PvlKeyword &filter);

      QPixmap m_pixmap;
      std::vector<std::unique_ptr<Stretch>> m_knownStretches;
      std::vector<std::unique_ptr<Stretch>> m_globalStretches;
      std::unique_ptr<ViewportBuffer> m_grayBuffer;
      std::unique_ptr<ViewportBuffer> m_redBuffer;
      std::unique_ptr<ViewportBuffer> m_greenBuffer;
      std::unique_ptr<ViewportBuffer> m_blueBuffer;
      QColor m_bgColor;
      Cube *m_cube;
      Camera *m_camera;
      Projection *m_projection;
      std::unique_ptr<UniversalGroundMap> m_groundMap;
      QTimer *m_progressTimer;
      double m_scale;
      bool m_color;
      BandInfo m_gray;
      BandInfo m_red;
      BandInfo m_green;
      BandInfo m_blue;
      int m_comboCount;
      int m_comboIndex;
      std::unique_ptr<Brick> m_pixelBrick;
      bool m_saveEnabled;
      QImage m_image;
      bool m_paintPixmap;
      bool m_updatingBuffers;
      QString m_whatsThisText;
      QString m_cubeWhatsThisText;
      QString m_viewportWhatsThisText;
      QList<QRect> m_pixmapPaintRects;
      CubeDataThread *m_cubeData;
      int m_cubeId;
      bool m_cubeDataThreadOwner;
      //! Rows of mapped values for painting, kept between paints.
      std::vector<double> m_redRow;
      std::vector<double> m_greenRow;
      std::vector<double> m_blueRow;
  };
}

#endif
