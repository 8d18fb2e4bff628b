#ifndef ImageDisplayProperties_h
#define ImageDisplayProperties_h

#include <QColor>

#include "DisplayProperties.h"

namespace Tavi {
  /**
   * The display properties of one image: its colour, whether it is
   * selected, and whether its footprint shows DNs, fill, label and outline.
   * The zoom and z-order bits carry no value; views that can zoom to or
   * restack an image announce them, and the move and zoom signals (emitted
   * by the actions of image lists, never by this class) reach every such view.
   */
  class ImageDisplayProperties : public DisplayProperties {
      Q_OBJECT

    public:
      enum Property {
        NoProperties = 0,
        Color = 1,
        Selected = 2,
        ShowDNs = 4,
        ShowFill = 8,
        ShowLabel = 16,
        ShowOutline = 32,
        Zooming = 64,
        ZOrdering = 128,
        AllProperties = 255
      };

      //! Filled and outlined, without DNs, in a random colour of alpha 60.
      ImageDisplayProperties(QString displayName, QObject *parent = nullptr);
      ImageDisplayProperties(XmlStackedHandlerReader *reader, QObject *parent = nullptr);
      ~ImageDisplayProperties() override;

      /**
       * A random colour whose red, green and blue add up to at least 300,
       * with alpha 60. The colours come from one generator per process,
       * seeded afresh by its first use (from any thread) and drawn from
       * under its own lock, since images are made on pool threads.
       */
      static QColor randomColor();

    public slots:
      void setColor(QColor newColor);
      void setSelected(bool selected);
      void setShowDNs(bool showDNs);
      void setShowFill(bool showFill);
      void setShowLabel(bool showLabel);
      void setShowOutline(bool showOutline);

    signals:
      void moveUpOne();
      void moveToTop();
      void moveDownOne();
      void moveToBottom();
      void zoomFit();
  };
}

#endif
