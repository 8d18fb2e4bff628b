#ifndef MosaicGraphicsView_h
#define MosaicGraphicsView_h

#include <QGraphicsView>

namespace Tavi {
  /**
   * The view of a footprint scene. With fitOnResize set (a world view) every
   * resize fits the whole scene into the view; otherwise only the first
   * resize does, when the view first gets a size.
   */
  class MosaicGraphicsView : public QGraphicsView {
      Q_OBJECT

    public:
      MosaicGraphicsView(QGraphicsScene *scene, QWidget *parent = nullptr);
      ~MosaicGraphicsView() override;

      void setResizeZooming(bool fitOnResize) {
        m_fitOnResize = fitOnResize;
      }

    protected:
      void resizeEvent(QResizeEvent *event) override;
      void contextMenuEvent(QContextMenuEvent *event) override;

    private:
      bool m_fitOnResize;
  };
}

#endif
