#ifndef NetworkParts_h
#define NetworkParts_h

#include <QList>
#include <QString>

#include "ControlMeasure.h"
#include "ControlPoint.h"

namespace Tavi {
  namespace Testing {
    //! A new measure of that image at that position; the caller (or the point it joins) owns it.
    inline ControlMeasure *newMeasure(const QString &serial, double sample, double line) {
      ControlMeasure *measure = new ControlMeasure;
      measure->SetCubeSerialNumber(serial);
      measure->SetCoordinate(sample, line);
      return measure;
    }

    //! A new point of that id and type holding the measures, in their order.
    inline ControlPoint *newPoint(const QString &id, ControlPoint::PointType type,
                                  const QList<ControlMeasure *> &measures) {
      ControlPoint *point = new ControlPoint(id);
      point->SetType(type);
      for (ControlMeasure *measure : measures) point->Add(measure);
      return point;
    }
  }
}

#endif
