#ifndef MosaicZoomTool_h
#define MosaicZoomTool_h

#include <QPointer>

#include "MosaicTool.h"

class QDoubleSpinBox;

namespace Tavi {
  /**
   * Zooms the footprint scene: by clicks and the wheel under the pointer,
   * by a rubber band, by fixed factors and fit (its three view actions work
   * whether or not the tool is active), and to a typed number of metres per
   * pixel. A zoom never lets the smaller side of the view show less than 1
   * metre, nor the larger side more than 1e10 metres, nor the scene grow
   * past what the view's scroll bars hold (MosaicGraphicsView::largestScale).
   */
  class MosaicZoomTool : public MosaicTool {
      Q_OBJECT

    public:
      explicit MosaicZoomTool(MosaicSceneWidget *scene);
      ~MosaicZoomTool() override;

      QList<QAction *> getViewActions() override;
      //! The factor to use instead of the requested one, within the zoom limits.
      double limitZoomBy(double factor);

    public slots:
      void updateTool() override;
      void mouseButtonRelease(QPointF, Qt::MouseButton) override;
      void mouseWheel(QPointF, int) override;
      void rubberBandComplete(QRectF r, Qt::MouseButton s) override;

      void zoomIn2X(QPointF center);
      void zoomIn2X();
      void zoomOut2X(QPointF center);
      void zoomOut2X();
      void zoomActual(QPointF center);
      void zoomActual();
      void zoomFit();
      void zoomFitWidth();
      void zoomFitHeight();
      void zoomManual();

    protected:
      QAction *getPrimaryAction() override;
      QWidget *getToolBarWidget() override;

    private:
      //! Scales the view; a centre of exactly (0, 0) means no re-centring.
      void zoomBy(double factor, QPointF center);
      void updateResolutionBox();
      //! Scene units per viewport pixel as the view stands.
      double measuredScale() const;
      QAction *viewAction(const QString &icon, const QString &text, const QString &toolTip,
                          const QKeySequence &shortcut, const char *slot, const QString &whatsThis);

      QDoubleSpinBox *m_scaleBox;
      double m_screenResolution;
      //! The measured scale as the box shows it, rounded to its decimals.
      double m_shownResolution;
      QPointer<QAction> m_zoomInAction;
      QPointer<QAction> m_zoomOutAction;
      QPointer<QAction> m_zoomFitAction;
  };
}

#endif
