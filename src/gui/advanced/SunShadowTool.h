#ifndef SunShadowTool_h
#define SunShadowTool_h

#include <QPointF>
#include <QPointer>
#include <QString>

#include "Angle.h"
#include "Displacement.h"
#include "Distance.h"
#include "SurfacePoint.h"
#include "Tool.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace Tavi {
  class TableMainWindow;

  /**
   * The viewer tool that measures the height (or depth) of a feature from
   * its shadow: the user drags from the top of the feature to the end of
   * its shadow, optionally held to the sun's direction in the image; the
   * height is the straight ground distance between the two ends times the
   * tangent of the sun's elevation at the shadow's end. It works on
   * viewports whose cube has a camera. The height shows on the tool's page
   * in meters or kilometers, the line is drawn in red, and while the
   * "Sun Shadow Measurements" window shows every measurement fills a row.
   *
   * The page's widgets and the table window go with their Qt parents; the
   * measurement is the tool's own. GUI thread only.
   */
  class SunShadowTool : public Tool {
      Q_OBJECT

    public:
      explicit SunShadowTool(QWidget *parent);

      using Tool::addTo;
      void addTo(QMenu *menu) override;
      void paintViewport(MdiCubeViewport *vp, QPainter *painter) override;

      TableMainWindow *tableWindow() const {
        return m_tableWin;
      }

      /**
       * Where a drag from start to the mouse ends when it is held to the
       * sun's direction (degrees from increasing samples toward increasing
       * lines): on the line through start at that angle, below the mouse;
       * at 90 and 270 degrees straight along the lines.
       */
      static QPointF sunDirectionEnd(const Angle &direction, const QPointF &start,
                                     const QPointF &mouse);
      //! The height a shadow of that length gives at that incidence; below zero past 90 degrees.
      static Displacement shadowHeight(const Angle &incidence, const Distance &length);

    public slots:
      void updateTool() override;

    protected slots:
      void mouseMove(QPoint p) override;
      void mouseButtonPress(QPoint p, Qt::MouseButton s) override;
      void mouseButtonRelease(QPoint p, Qt::MouseButton s) override;

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;

    private slots:
      void updateShadowHeightEdit();
      void reinitialize();

    private:
      bool endsSet() const;
      void moveEnd(QPoint p);
      void recalculateShadowHeight();
      void computeShadowHeight();
      void addRow();
      void updateRow(int row);

      QPointer<QLineEdit> m_shadowHeightEdit;
      QPointer<QComboBox> m_unitsComboBox;
      QPointer<QCheckBox> m_drawInSunDirection;
      double m_startSamp;
      double m_startLine;
      double m_endSamp;
      double m_endLine;
      SurfacePoint m_startSurfacePoint;
      SurfacePoint m_endSurfacePoint;
      Angle m_incidenceAngle;
      Distance m_shadowLength;
      //! Signed: an end in the dark (incidence beyond 90 degrees) gives a depth below zero.
      Displacement m_shadowHeight;
      Angle m_direction;
      QString m_path;
      QString m_fileName;
      TableMainWindow *m_tableWin;
      bool m_enabled;
      bool m_tracking;
  };
}

#endif
