/*
 * Narrows the general property map of DisplayProperties to one network's colour, selection and
 * label, with signals of its own type. The three setters all end in setValue, which emits
 * propertyChanged when storeValue reports true and is silent otherwise. The slot toggleShowLabel
 * works on several objects at once, taking them from the data of the action that triggered it.
 */
#include "ControlDisplayProperties.h"

#include <QAction>

#include "ImageDisplayProperties.h"

namespace Tavi {
  namespace {
    // Runs at static initialisation and registers the list type under its full name, for lookups
    // by that string.
    [[maybe_unused]] const int ListTypeId = qRegisterMetaType<QList<ControlDisplayProperties *>>(
        "QList<Tavi::ControlDisplayProperties *>");
  }

  ControlDisplayProperties::ControlDisplayProperties(QString displayName, QObject *parent)
      : DisplayProperties(displayName, parent) {
    setShowLabel(false);
    setSelected(false);
    setValue(Color, randomColor());
  }

  ControlDisplayProperties::ControlDisplayProperties(XmlStackedHandlerReader *reader,
                                                     QObject *parent)
      : DisplayProperties(reader, parent) {}

  ControlDisplayProperties::~ControlDisplayProperties() = default;

  QColor ControlDisplayProperties::randomColor() {
    return ImageDisplayProperties::randomColor();
  }

  bool ControlDisplayProperties::supports(Property property) const {
    return DisplayProperties::supports(property);
  }

  void ControlDisplayProperties::addSupport(Property property) {
    if (storeSupport(property)) {
      emit supportAdded(property);
    }
  }

  void ControlDisplayProperties::setValue(Property property, QVariant value) {
    if (storeValue(property, value)) {
      emit propertyChanged(this);
    }
  }

  QVariant ControlDisplayProperties::getValue(Property property) const {
    return DisplayProperties::getValue(property);
  }

  void ControlDisplayProperties::setColor(QColor newColor) {
    setValue(Color, newColor);
  }

  void ControlDisplayProperties::setShowLabel(bool showLabel) {
    setValue(ShowLabel, QVariant(showLabel));
  }

  void ControlDisplayProperties::setSelected(bool selected) {
    setValue(Selected, QVariant(selected));
  }

  void ControlDisplayProperties::toggleShowLabel() {
    // The new state comes from this object alone and is then set on the listed ones, not flipped
    // one by one: if this one is labelled and another is not, both end unlabelled.
    const bool newState = !getValue(ShowLabel).toBool();
    for (ControlDisplayProperties *properties : senderToData(sender())) {
      properties->setShowLabel(newState);
    }
  }

  QList<ControlDisplayProperties *> ControlDisplayProperties::senderToData(QObject *sender) {
    QAction *action = qobject_cast<QAction *>(sender);
    // sender() is null when the slot is called directly; the cast passes null through, so the list
    // is empty and nothing changes.
    if (!action || !action->data().canConvert<QList<ControlDisplayProperties *>>()) {
      return {};
    }
    return action->data().value<QList<ControlDisplayProperties *>>();
  }
}
