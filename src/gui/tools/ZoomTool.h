#ifndef ZoomTool_h
#define ZoomTool_h

#include "Tool.h"

class QAction;
class QLineEdit;

namespace Tavi {
  class MdiCubeViewport;

  /**
   * The viewer tool that changes the active viewport's scale: steps in and
   * out by 2, 4 and 8, one to one, fits, a typed percentage, clicks about
   * the clicked pixel and a rectangle drawn with the rubber band. Every zoom
   * of a linked viewport is passed on to the other linked ones.
   *
   * It has no state beyond its actions (owned by its parent widget) and its
   * page (owned by the page's stack). GUI thread only.
   */
  class ZoomTool : public Tool {
      Q_OBJECT

    public:
      explicit ZoomTool(QWidget *parent);

      QString menuName() const override;
      using Tool::addTo;
      void addTo(QMenu *menu) override;

    public slots:
      void updateTool() override;

    protected slots:
      void rubberBandComplete() override;

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;
      void enableRubberBandTool() override;

    private slots:
      void zoomIn2X();
      void zoomIn4X();
      void zoomIn8X();
      void zoomOut2X();
      void zoomOut4X();
      void zoomOut8X();
      void zoomActual();
      void zoomFit();
      void zoomFitWidth();
      void zoomFitHeight();
      void zoomManual();
      double setScale(MdiCubeViewport *d, double newScale);
      double setScale(MdiCubeViewport *d, double newScale, int x, int y);
      double setScale(MdiCubeViewport *d, double newScale, double samp, double line);

    private:
      void zoomBy(double factor);
      template <typename Fit> void zoomFitBy(Fit fit);
      //! The other linked viewports, when the active one is linked.
      QList<MdiCubeViewport *> linkedOthers() const;
      template <typename Set> double guardedScale(MdiCubeViewport *d, double newScale, Set set);

      QAction *m_zoomIn2X;
      QAction *m_zoomIn4X;
      QAction *m_zoomIn8X;
      QAction *m_zoomOut2X;
      QAction *m_zoomOut4X;
      QAction *m_zoomOut8X;
      QAction *m_zoomActual;
      QAction *m_zoomFit;
      QLineEdit *p_zoomLineEdit;
  };
}

#endif
