#ifndef GridGraphicsItem_h
#define GridGraphicsItem_h

#include <QGraphicsItem>
#include <QRectF>

namespace Tavi {
  class Angle;
  class Latitude;
  class Longitude;
  class MosaicSceneWidget;

  /**
   * A latitude and longitude grid over a footprint scene, built once in the
   * constructor from the grid parameters and the scene's projection: every
   * line is cut into straight segments between projected ground points, one
   * child line item each (one-pixel cosmetic lines), above every footprint.
   *
   * The work is bounded: a grid of more than MaximumLines latitude plus
   * longitude lines is not built (refusedLineCount() tells how many it would
   * have had), a density above MaximumDensity is taken as MaximumDensity (a
   * damaged file's or a typed density of billions would make a segment item
   * each, past any memory), a step that is not positive builds nothing, and every walk
   * stops after the points its step count allows. The longitude extents of a
   * positive-west mapping are walked over the same ground in positive-east
   * terms.
   *
   * Along a line the walks hold plain radians, summed as Angle sums them and
   * compared with Angle's tolerance, so they reach the very points a walk of
   * Angle values reaches; the bounds are gathered as the segments are made.
   */
  class GridGraphicsItem : public QGraphicsItem {
    public:
      //! The most latitude plus longitude lines a grid may have.
      static const int MaximumLines = 10000;
      //! The most segments a grid's density may ask for: a hundred times the tool's
      //! default, well past what the options dialog's slow-redraw step-down starts from.
      static const int MaximumDensity = 1000000;

      GridGraphicsItem(Latitude baseLat, Longitude baseLon, Angle latInc, Angle lonInc,
                       MosaicSceneWidget *projectionSrc, int density, Latitude latMin,
                       Latitude latMax, Longitude lonMin, Longitude lonMax);
      ~GridGraphicsItem() override;

      QRectF boundingRect() const override;
      void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
                 QWidget *widget = nullptr) override;

      QRectF rect() const;
      QRectF calcRect() const;
      void setRect(QRectF rect);
      //! The number of lines the grid would have had when it had too many; 0 otherwise.
      long refusedLineCount() const {
        return m_refusedLineCount;
      }

    private:
      //! Makes the segments; returns the union of their bounds, as calcRect() would give it.
      QRectF buildLines(Latitude baseLat, Longitude baseLon, Angle latInc, Angle lonInc,
                        MosaicSceneWidget *projectionSrc, int density, Latitude latMin,
                        Latitude latMax, Longitude lonMin, Longitude lonMax);

      QRectF m_boundingRect;
      long m_refusedLineCount;
  };
}

#endif
