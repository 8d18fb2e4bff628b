#ifndef MosaicAreaTool_h
#define MosaicAreaTool_h

#include <QPointF>
#include <QRectF>

#include "MosaicTool.h"

class QGraphicsPolygonItem;
class QLineEdit;

namespace Tavi {
  class Distance;

  /**
   * Draws a box: the outline of a square of a given edge length on the
   * target's surface, centred on a latitude and longitude, as the scene's
   * projection warps it. The box is redrawn from the fields whenever the
   * projection changes. It belongs to the scene while it is shown.
   */
  class MosaicAreaTool : public MosaicTool {
      Q_OBJECT

    public:
      explicit MosaicAreaTool(MosaicSceneWidget *scene);
      ~MosaicAreaTool() override;

      PvlObject toPvl() const override;
      void fromPvl(const PvlObject &obj) override;
      QString projectPvlObjectName() const override;

      /**
       * The box's latitude and longitude range in degrees: x the smallest
       * longitude, y the smallest latitude, width and height the extents.
       */
      QRectF calcLatLonRange(QPointF centerLatLon, Distance size);

    public slots:
      void userChangedBox();
      void clearBox();
      void mouseButtonRelease(QPointF, Qt::MouseButton) override;

    protected:
      QAction *getPrimaryAction() override;
      QWidget *getToolBarWidget() override;

    private:
      //! Whether the field's text is neither "Null" nor empty.
      static bool filled(const QLineEdit *field);
      void warn(const QString &text);

      QLineEdit *m_lonLineEdit;
      QLineEdit *m_latLineEdit;
      QLineEdit *m_areaLineEdit;
      QGraphicsPolygonItem *m_box;
      QAction *m_action;
  };
}

#endif
