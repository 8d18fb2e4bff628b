#ifndef ChipViewport_h
#define ChipViewport_h

#include <memory>

#include <QWidget>

#include "Stretch.h"

class QPainter;
class QEvent;
class QImage;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

namespace Tavi {
  class Chip;
  class ControlNet;
  class Cube;
  class CubeViewport;

  /**
   * A fixed-size view of one chip of a cube as an 8-bit grey picture, with
   * a red cross through its centre (the tack point), an optional red circle
   * around it and small crosses for the network's measures on the chip's
   * cube. The control point editors show a measure in it: the user moves the
   * tack point by clicking or with the arrow keys, and the owner zooms, pans,
   * rotates or matches the chip to another one through the slots. Each
   * reload stretches the chip again from its own pixels unless the stretch
   * is locked; a stretch made in the cube viewer can be imposed on it.
   *
   * Ownership: the chip, its cube, the match chip and its cube, the network
   * and a borrowed viewport stay with the owner, who fills the chip once
   * and hands it over with setChip; the viewport reloads that same chip
   * whenever the view changes. The rendered picture and the saved stretch
   * are the viewport's own. GUI thread only.
   */
  class ChipViewport : public QWidget {
      Q_OBJECT

    public:
      ChipViewport(int width, int height, QWidget *parent = nullptr);
      ~ChipViewport() override;

      void setChip(Chip *chip, Cube *chipCube);
      //! Back to no chip (dark, nothing to stretch or reload), keeping the modes: the cube is going.
      void releaseChip();
      //! Shows the other viewport's picture under this one's overlays for the next paint only.
      void loadView(ChipViewport &view);
      //! The cube sample and line under the tack point, the measure position to save.
      double tackSample();
      double tackLine();
      double zoomFactor() const {
        return m_zoomFactor;
      }
      //! The pixel of a cube position: the chip position under it, less one, truncated.
      void cubeToViewport(double sample, double line, int &x, int &y);
      //! The chip's automatic stretch into stretch, or the saved one while locked (unless forced).
      void computeStretch(Stretch &stretch, bool force = false);
      //! Loads the chip again, re-centred on the cube position when both are non-zero.
      void reloadChip(double tackSample = 0.0, double tackLine = 0.0);
      void paintImage();

      Chip *chip() const {
        return m_chip;
      }
      //! The stretch the picture is rendered through.
      const Stretch &stretch() const {
        return m_stretch;
      }
      bool stretchLocked() const {
        return m_stretchLocked;
      }
      //! The rotation the chip is loaded with: the negated angle of the last rotateChip.
      int rotation() const {
        return m_rotation;
      }
      bool geomMode() const {
        return m_geomIt;
      }

    public slots:
      void autoStretch();
      void stretchFromCubeViewport(Stretch *stretch, CubeViewport *cubeViewport);
      void changeStretchLock(int state);
      void setPoints(bool checked);
      void setCross(bool checked);
      void rotateChip(int rotation);
      void setCircle(bool checked);
      void setCircleSize(int size);
      void geomChip(Chip *matchChip, Cube *matchChipCube);
      void nogeomChip();
      void panUp();
      void panDown();
      void panLeft();
      void panRight();
      void zoomIn();
      void zoomOut();
      void zoom1();
      void zoom(double zoomFactor);
      void refreshView(double tackSample, double tackLine);
      void setControlNet(ControlNet *newControlNet);

    signals:
      void tackPointChanged(double zoomFactor);
      void userMovedTackPoint();

    protected:
      void paintEvent(QPaintEvent *event) override;
      void mousePressEvent(QMouseEvent *event) override;
      void keyPressEvent(QKeyEvent *event) override;
      void enterEvent(QEvent *event) override;

    private:
      //! Loads the chip as it stands (matched or plain); false after the box that says why not.
      bool loadChip(const QString &failure);
      //! Moves the tack point to a chip position and reloads there (the user's move).
      void moveTackPoint(double chipSample, double chipLine);
      //! Re-centres the view on the cube position under a neighbouring chip position.
      void panTo(double chipSample, double chipLine);
      void drawMeasures(QPainter &painter);

      Stretch m_stretch;
      Chip *m_chip;
      Cube *m_chipCube;
      int m_width;
      int m_height;
      bool m_geomIt;
      Chip *m_matchChip;
      Cube *m_matchChipCube;
      double m_zoomFactor;
      int m_rotation;
      std::unique_ptr<QImage> m_paintImage;
      bool m_showPoints;
      bool m_cross;
      bool m_circle;
      int m_circleSize;
      ChipViewport *m_tempView;
      ControlNet *m_controlNet;
      bool m_stretchLocked;
      std::unique_ptr<Stretch> m_savedStretch;
  };
}

#endif
