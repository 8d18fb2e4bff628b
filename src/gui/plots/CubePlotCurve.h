#ifndef CubePlotCurve_h
#define CubePlotCurve_h

#include <functional>

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QStringList>

#include "PlotCurve.h"

class QAction;
class QDrag;
class QMenu;
class QMimeData;
class QMouseEvent;
class QPainter;
class QPoint;

namespace Tavi {
  class CubeViewport;

  /**
   * The curve the plot tools put into plot windows. Besides being a
   * PlotCurve it remembers its sources: for each, the cube's file name and
   * the outline of the area (in that cube's sample/line coordinates) that
   * the curve describes, drawn closed in the curve's pen on every viewport
   * that shows a source cube. It renames itself after its sources and uses
   * its legend entry as a handle: a right click cuts, copies, deletes or
   * configures it, a left press drags it to another plot window as the
   * bytes of the exchange format.
   *
   * Ownership: the plot window that holds the curve owns it; the legend
   * owns the legend widget, which the curve only watches (guarded). A
   * removed curve turns transparent and deletes itself on the next pass of
   * the event loop. GUI thread only.
   */
  class CubePlotCurve : public QObject, public PlotCurve {
      Q_OBJECT

    public:
      //! The MIME type of the exchange format.
      static const char *const MimeType;

      CubePlotCurve(Units xUnits, Units yUnits);
      //! The curve the whole byte string of the exchange format describes.
      explicit CubePlotCurve(const QByteArray &bytes);
      ~CubePlotCurve() override;

      QByteArray toByteArray() const;
      //! New MIME data of the curve's bytes; the caller owns it.
      QMimeData *createMimeData() const;

      //! The widget that stands for the curve in its plot's legend; null while there is none.
      QWidget *legendItem() const;
      //! Watches the legend's widget of this curve; a legend calls it whenever it makes one.
      void setLegendItem(QWidget *widget);

      void enableAutoRenaming(bool enable);
      void addSource(CubeViewport *viewport, QList<QPoint> screenVertices, int band);
      void setSource(CubeViewport *viewport, QList<QPoint> screenVertices, int band);
      void setSource(QList<CubeViewport *> viewports, QList<QList<QPoint>> screenVertices,
                     QList<int> bands);
      void clearSource();
      void copySource(const CubePlotCurve &other);
      QStringList sourceCube() const;
      QList<QList<QPointF>> sourceVertices() const;

      void paint(CubeViewport *viewport, QPainter *painter);

      bool eventFilter(QObject *watched, QEvent *event) override;

      /**
       * What the legend handle runs where a person would act: the drag (its
       * result action) and the context menu (the chosen action, or null).
       * Tests replace them; empty means Qt's own QDrag::exec and QMenu::exec.
       */
      struct Interaction {
        std::function<Qt::DropAction(QDrag *drag)> drag;
        std::function<QAction *(QMenu *menu, const QPoint &globalPosition)> menu;
        //! Configures the curve; empty opens the configuration dialog, modally.
        std::function<void(CubePlotCurve *curve)> configure;
      };
      static Interaction &interaction();

    signals:
      void needsRepaint();
      void removing();

    protected:
      void mousePressEvent(QMouseEvent *event);

    private:
      void removeCurve();

      QPointer<QWidget> m_legendItem;
      QString m_originalName;
      bool m_renameAutomatically;
      QList<QList<QPointF>> m_pointsList;
      QStringList m_sourceCube;
  };
}

#endif
