#ifndef RubberBandTool_h
#define RubberBandTool_h

#include <QList>
#include <QPoint>
#include <QRect>

#include "Angle.h"
#include "Tool.h"

namespace geos {
  namespace geom {
    class Geometry;
  }
}

namespace Tavi {
  /**
   * The viewer's one shape-input service. A tool that needs a figure from
   * the user (a zoom box, an edit line, a profile, a measured polygon)
   * enables the band in a shape mode, the user draws it with the mouse on
   * the current viewport (and, drawn alike, on the viewports linked to it),
   * and the tool reads the finished figure when bandingComplete() comes;
   * measureChange() comes on moves while it is drawn.
   *
   * The figure is kept in the drawing widget's integer pixels exactly as
   * the viewport delivers them; turning it into cube coordinates is the
   * calling tool's business, so a change of scale discards it.
   *
   * Ownership: the tool belongs to its Qt parent and holds nothing but its
   * figure. Geometries it hands out are new objects the caller deletes.
   * GUI thread only; moves arrive through direct connections, so the
   * repaints and measureChange() happen inside the viewport's mouse handling.
   */
  class RubberBandTool : public Tool {
      Q_OBJECT

    public:
      //! The numbers are passed around by the tools and the shape chooser.
      enum RubberBandMode {
        AngleMode = 0,
        CircleMode = 1,
        EllipseMode = 2,
        LineMode = 3,
        RectangleMode = 4,
        RotatedRectangleMode = 5,
        PolygonMode = 6,
        SegmentedLineMode = 7
      };

      explicit RubberBandTool(QWidget *parent);
      ~RubberBandTool() override;

      void enable(RubberBandMode mode, bool showIndicatorColors = false);
      //! To be called after enable(), which clears it.
      void enableAllClicks();
      //! A line or rectangle shorter than this (in pixels, |dx| + |dy|) is a point; 0 for none.
      void enablePoints(unsigned int pixTolerance = 2);
      //! To be called after enable(), which clears it.
      void setDrawActiveViewportOnly(bool activeOnly = false);

      void paintViewport(MdiCubeViewport *vp, QPainter *painter) override;

      RubberBandMode currentMode() const {
        return m_mode;
      }
      //! The button and modifiers of the last press, release or tracked move.
      int mouseButton() const {
        return m_lastButton;
      }
      QList<QPoint> vertices();
      //! Only for a valid rectangle figure; otherwise a message box and a null rectangle.
      QRect rectangle();
      //! The angle (0 to pi) of a complete angle figure; callers check isValid() first.
      Angle angle();
      //! A new geometry of the figure that the caller deletes, or null.
      geos::geom::Geometry *geometry();
      double area();

      bool isValid();
      bool figureComplete();
      bool figureValid();
      bool figureIsPoint();

    signals:
      void modeChanged();
      void bandingComplete();
      void measureChange();

    public slots:
      void disable();
      void clear();
      void repaint();
      void escapeKeyPress();

    protected slots:
      void mouseMove(QPoint p, Qt::MouseButton button) override;
      void mouseDoubleClick(QPoint p) override;
      void mouseButtonPress(QPoint p, Qt::MouseButton button) override;
      void mouseButtonRelease(QPoint p, Qt::MouseButton button) override;
      void scaleChanged() override;

    protected:
      //! The rubber band never switches itself off when it becomes active.
      void enableRubberBandTool() override;

    private:
      void reset();
      QPoint snapMouse(QPoint p) const;
      void calcRectCorners(QPoint p1, QPoint p2, QPoint &p3, QPoint &p4) const;
      void paintVerticesConnected(QPainter *painter);
      void paintRectangle(QPoint upperLeft, QPoint lowerRight, QPainter *painter);
      void paintRectangle(QPoint upperLeft, QPoint upperRight, QPoint lowerLeft,
                          QPoint lowerRight, QPainter *painter);
      void repaintViewports();
      bool acceptsButton(int button) const;
      static bool controlHeld(int button);

      bool m_mouseDown;
      bool m_tracking;
      bool m_allClicks;
      bool m_drawActiveViewportOnly;
      RubberBandMode m_mode;
      QList<QPoint> m_vertexList;
      QPoint m_mouseLocation;
      int m_lastButton;
      bool m_showIndicatorColors;
      unsigned int m_pointTolerance;
  };
}

#endif
