/*
 * Holds the name and DN range of a stretch, with Null at both ends until setMinMax is called, and
 * gives the table hooks empty bodies so that only editors using a table override them.
 */
#include "QStretch.h"

#include "SpecialPixel.h"
#include "Stretch.h"

namespace Tavi {
  QStretch::QStretch(const QString &name, QObject *parent)
      : QObject(parent), m_name(name), m_minimum(Null), m_maximum(Null) {
  }


  QStretch::~QStretch() {
  }


  void QStretch::connectTable(QTableWidget *) {
  }


  void QStretch::disconnectTable(QTableWidget *) {
  }


  void QStretch::setMinMax(double minimum, double maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
  }


  double QStretch::minimum() const {
    return m_minimum;
  }


  double QStretch::maximum() const {
    return m_maximum;
  }


  QString QStretch::name() const {
    return m_name;
  }
}
