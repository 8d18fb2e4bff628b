#ifndef ControlDisplayProperties_h
#define ControlDisplayProperties_h

#include <QColor>
#include <QList>
#include <QMetaType>

#include "DisplayProperties.h"

namespace Tavi {
  /**
   * The display properties of one control network: a colour, whether it is
   * selected and whether its label shows. It announces its changes with
   * signals of its own type, so that network views need no cast; the value
   * map and its file form are those of every display properties object.
   */
  class ControlDisplayProperties : public DisplayProperties {
      Q_OBJECT

    public:
      enum Property {
        Color = 1,
        Selected = 2,
        ShowLabel = 16
      };

      //! Unlabelled, unselected, in a random colour of alpha 60.
      ControlDisplayProperties(QString displayName, QObject *parent = nullptr);
      ControlDisplayProperties(XmlStackedHandlerReader *reader, QObject *parent = nullptr);
      ~ControlDisplayProperties() override;

      static QColor randomColor();

      bool supports(Property property) const;
      void addSupport(Property property);
      void setValue(Property property, QVariant value);
      QVariant getValue(Property property) const;

    public slots:
      void setColor(QColor newColor);
      void setShowLabel(bool showLabel);
      void setSelected(bool selected);

    signals:
      void propertyChanged(ControlDisplayProperties *);
      void supportAdded(Property);

    private slots:
      //! Flips the label of every object listed in the sending action's data.
      void toggleShowLabel();

    private:
      //! The list of properties in an action's data; empty when there is none.
      static QList<ControlDisplayProperties *> senderToData(QObject *sender);
  };
}

Q_DECLARE_METATYPE(QList<Tavi::ControlDisplayProperties *>)

#endif
