#ifndef MosaicGraphicsView_h
#define MosaicGraphicsView_h

#include <QGraphicsView>

namespace Tavi {
  /**
   * The view of a footprint scene. With fitOnResize set (a world view) every
   * resize fits the whole scene into the view; otherwise only the first
   * resize does, when the view first gets a size.
   *
   * The scroll bars count the scene's pixels in ints, and Qt's style
   * divides by zero placing a handle whose range spans 2^31 (and misplaces
   * it past that). So the view never shows its scene rectangle wider or
   * taller than LargestScrolledSpan pixels: zooms ask largestScale(), and
   * whatever else sets the scale or the scene (fits, a scene that grows)
   * calls holdScrollRange() after it.
   */
  class MosaicGraphicsView : public QGraphicsView {
      Q_OBJECT

    public:
      MosaicGraphicsView(QGraphicsScene *scene, QWidget *parent = nullptr);
      ~MosaicGraphicsView() override;

      void setResizeZooming(bool fitOnResize) {
        m_fitOnResize = fitOnResize;
      }

      //! The widest the scene rectangle may be shown, in pixels: well inside an int.
      static constexpr double LargestScrolledSpan = 1 << 30;
      //! Pixels per scene unit at which the scene rectangle's longer side is LargestScrolledSpan.
      double largestScale() const;
      //! Zooms out about the view's centre, if need be, until the scene rectangle fits LargestScrolledSpan.
      void holdScrollRange();

    protected:
      void resizeEvent(QResizeEvent *event) override;
      void contextMenuEvent(QContextMenuEvent *event) override;

    private:
      bool m_fitOnResize;
  };
}

#endif
