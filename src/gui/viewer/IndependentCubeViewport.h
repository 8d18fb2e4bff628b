#ifndef IndependentCubeViewport_h
#define IndependentCubeViewport_h

#include <QPoint>
#include <QRect>
#include <QString>

#include "CubeViewport.h"

namespace Tavi {
  class ViewportBuffer;

  /**
   * A cube viewport that stands alone, without workspace or tools: a click
   * or a red rubber band zooms, a Control-drag stretches from the pixels in
   * the band (with another button than the left: back to the global
   * stretch), a Control+Shift-drag pans, the cursor's sample, line, ground
   * position and value are reported, and it can follow another one's scale
   * and position. Its stretches and tracking work on the gray band.
   *
   * It owns only its gesture state; the cube and the data thread are the
   * caller's, as for every viewport. GUI thread only.
   */
  class IndependentCubeViewport : public CubeViewport {
      Q_OBJECT

    public:
      IndependentCubeViewport(Cube *cube, CubeDataThread *cdt = nullptr, QWidget *parent = nullptr);
      ~IndependentCubeViewport() override;

      bool eventFilter(QObject *watched, QEvent *event) override;
      void restretch(ViewportBuffer *buffer) override;
      //! The rubber band's rectangle, corners included.
      QRect bandingRect() const;

    signals:
      void synchronize(IndependentCubeViewport *viewport);
      void trackingChanged(double sample, double line, double lat, double lon, double dn,
                           IndependentCubeViewport *viewport);
      void trackingChanged(double sample, double line, double dn,
                           IndependentCubeViewport *viewport);
      void cantTrack(QString reason, IndependentCubeViewport *viewport);

    public slots:
      void resetKnownGlobal();
      void handleSynchronization(IndependentCubeViewport *other);

    protected slots:
      void cubeDataChanged(int cubeId, const Tavi::Brick *brick) override;

    protected:
      void paintEvent(QPaintEvent *event) override;
      void showEvent(QShowEvent *event) override;

    private slots:
      void handleMouseMove(QPoint p);
      void handleMousePress(QPoint p, Qt::MouseButton b);
      void handleMouseRelease(QPoint p);

    private:
      void zoom();
      void stretch();
      void track(const QPoint &p);
      bool trackBuffer(ViewportBuffer *buffer, const QPoint &p, double &dn);

      bool m_banding;
      bool m_panning;
      bool m_stretching;
      bool m_zooming;
      bool m_leftButton;
      QPoint m_bandingPoint1;
      QPoint m_bandingPoint2;
      QPoint m_lastPoint;
  };
}

#endif
