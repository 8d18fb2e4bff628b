/*
 * Reads two network files, renders both as PVL and walks the renderings side by side, collecting
 * what differs in one report object. Points, measures and keywords are each paired in a sorted map
 * of two slots, so a key found on one side only shows as an empty slot. Paired items go one level
 * down until single keywords are left, where the diff methods apply the ignore set and the
 * tolerances and makeKeyword shapes the entry.
 */
#include "ControlNetDiff.h"

#include <cmath>
#include <memory>

#include "ControlNetFileV0002.h"
#include "ControlNetVersioner.h"
#include "FileName.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlContainer.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {
  namespace {
    // A keyword without values reads as a null string, which Qt compares equal to an empty one, so
    // no value and an empty value do not count as a difference.
    QString firstValue(const PvlKeyword &keyword) {
      return keyword.size() > 0 ? keyword[0] : QString();
    }

    /**
     * Whether two values lie further apart than the tolerance. A value that
     * is not a number (a measure's "nan") lies beyond every tolerance from
     * any number, and within it from another value that is not one: its
     * difference is no number, which compares with nothing and would hide
     * the change.
     */
    bool beyondTolerance(double value1, double value2, double tolerance) {
      if (std::isnan(value1) || std::isnan(value2)) {
        return std::isnan(value1) != std::isnan(value2);
      }
      // The limit itself is still within tolerance: with 0.5, the pair 10 and 10.5 passes and 10
      // and 10.75 does not. A tolerance of 0 reports every unequal pair.
      return std::fabs(value1 - value2) > tolerance;
    }

    //! Two slots per key, the first container's and the second's.
    template <typename Item>
    struct Slots {
      Item *first = nullptr;
      Item *second = nullptr;
    };
  }


  ControlNetDiff::ControlNetDiff() { init(); }


  ControlNetDiff::ControlNetDiff(Pvl &diffFile) {
    init();
    addTolerances(diffFile);
  }


  ControlNetDiff::~ControlNetDiff() {}


  void ControlNetDiff::init() {
    m_tolerances = std::make_unique<QMap<QString, double>>();
    m_ignoreKeys = std::make_unique<QSet<QString>>();
    // In the set before any definition is read, and addTolerances only inserts, so a definition
    // cannot bring DateTime back into the comparison.
    m_ignoreKeys->insert("DateTime");
  }


  // Adds to the settings already held: a keyword named again gets the newer tolerance, while
  // ignored names pile up. A definition may lack either group.
  void ControlNetDiff::addTolerances(Pvl &diffFile) {
    if (diffFile.hasGroup("Tolerances")) {
      const PvlGroup &tolerances = diffFile.findGroup("Tolerances");
      for (auto it = tolerances.begin(); it != tolerances.end(); ++it) {
        // No difference would lie beyond a tolerance of NaN, so its keyword
        // would never be reported.
        (*m_tolerances)[it->name()] = toDefinedDouble(firstValue(*it));
      }
    }
    if (diffFile.hasGroup("IgnoreKeys")) {
      const PvlGroup &ignoreKeys = diffFile.findGroup("IgnoreKeys");
      for (auto it = ignoreKeys.begin(); it != ignoreKeys.end(); ++it) {
        m_ignoreKeys->insert(it->name());
      }
    }
  }


  Pvl ControlNetDiff::compare(FileName &netFile1, FileName &netFile2) {
    PvlObject report("Differences");
    std::unique_ptr<ControlNetFileV0002> net1(
        ControlNetVersioner::Read(FileName(netFile1.expanded())));
    std::unique_ptr<ControlNetFileV0002> net2(
        ControlNetVersioner::Read(FileName(netFile2.expanded())));

    diff("Filename", netFile1.name(), netFile2.name(), report);

    Pvl pvl1 = net1->toPvl();
    Pvl pvl2 = net2->toPvl();
    PvlObject &network1 = pvl1.findObject("ControlNetwork");
    PvlObject &network2 = pvl2.findObject("ControlNetwork");

    diff("Points", toString(network1.objects()), toString(network2.objects()), report);
    diff("NetworkId", network1, network2, report);
    diff("TargetName", network1, network2, report);

    // The slots point into pvl1 and pvl2, which must stay unchanged while the map is in use. A
    // repeated PointId overwrites its slot, so the last point with that id is the one compared.
    // The report follows the order of the ids, not that of the files.
    QMap<QString, Slots<PvlObject>> points;
    for (int i = 0; i < network1.objects(); i++) {
      PvlObject &point = network1.object(i);
      points[firstValue(point.findKeyword("PointId"))].first = &point;
    }
    for (int i = 0; i < network2.objects(); i++) {
      PvlObject &point = network2.object(i);
      points[firstValue(point.findKeyword("PointId"))].second = &point;
    }
    for (auto it = points.begin(); it != points.end(); ++it) {
      if (it->first && it->second) {
        compare(*it->first, *it->second, report);
      }
      else if (it->second) {
        addUniquePoint("PointId", "N/A", it.key(), report);
      }
      else {
        addUniquePoint("PointId", it.key(), "N/A", report);
      }
    }

    Pvl result;
    result.addObject(report);
    return result;
  }


  void ControlNetDiff::compare(PvlObject &point1, PvlObject &point2, PvlObject &report) {
    PvlObject point("Point");
    const QString id = firstValue(point1.findKeyword("PointId"));
    point += makeKeyword("PointId", id, id);
    diff("Measures", toString(point1.groups()), toString(point2.groups()), point);
    compareGroups(point1, point2, point);

    QMap<QString, Slots<PvlGroup>> measures;
    for (int i = 0; i < point1.groups(); i++) {
      PvlGroup &measure = point1.group(i);
      measures[firstValue(measure.findKeyword("SerialNumber"))].first = &measure;
    }
    for (int i = 0; i < point2.groups(); i++) {
      PvlGroup &measure = point2.group(i);
      measures[firstValue(measure.findKeyword("SerialNumber"))].second = &measure;
    }
    for (auto it = measures.begin(); it != measures.end(); ++it) {
      if (it->first && it->second) {
        compareGroups(*it->first, *it->second, point);
      }
      else if (it->second) {
        addUniqueMeasure("SerialNumber", "N/A", it.key(), point);
      }
      else {
        addUniqueMeasure("SerialNumber", it.key(), "N/A", point);
      }
    }

    // PointId is always the entry's first keyword, so more than one keyword, or any measure group,
    // means that a difference was found. Otherwise the entry is dropped.
    if (point.keywords() > 1 || point.groups() > 0) report.addObject(point);
  }


  // Serves points and measures alike: a container with SerialNumber counts as a measure and gets a
  // group of its own, while a point's differences go straight into the report passed in.
  void ControlNetDiff::compareGroups(PvlContainer &first, PvlContainer &second,
                                     PvlObject &report) {
    PvlGroup measure("Measure");
    const bool isMeasure = first.hasKeyword("SerialNumber");
    if (isMeasure) {
      const QString serial = firstValue(first.findKeyword("SerialNumber"));
      measure += makeKeyword("SerialNumber", serial, serial);
    }
    PvlContainer &target = isMeasure ? static_cast<PvlContainer &>(measure) : report;

    QMap<QString, Slots<PvlKeyword>> keywords;
    for (auto it = first.begin(); it != first.end(); ++it) keywords[it->name()].first = &*it;
    for (auto it = second.begin(); it != second.end(); ++it) keywords[it->name()].second = &*it;
    for (auto it = keywords.begin(); it != keywords.end(); ++it) {
      if (it->first && it->second) {
        compare(*it->first, *it->second, target);
      }
      else if (it->first) {
        // A keyword on one side only is set against N/A as text, so its tolerance is not
        // consulted, but the ignore set still applies.
        diff(it.key(), firstValue(*it->first), "N/A", target);
      }
      else {
        diff(it.key(), "N/A", firstValue(*it->second), target);
      }
    }

    // The serial number alone makes one keyword, so the group is worth adding from two on. For a
    // point it stayed empty and is never added.
    if (measure.keywords() >= 2) report.addGroup(measure);
  }


  // A tolerance entry switches the pair from text to numbers: without one, 1.0 and 1.00 differ as
  // strings; with one, even 0, they agree.
  void ControlNetDiff::compare(PvlKeyword &first, PvlKeyword &second, PvlContainer &target) {
    const QString name = first.name();
    const auto tolerance = m_tolerances->constFind(name);
    if (tolerance != m_tolerances->constEnd()) {
      diff(name, toDouble(firstValue(first)), toDouble(firstValue(second)), *tolerance, target);
    }
    else {
      diff(name, firstValue(first), firstValue(second), target);
    }
  }


  void ControlNetDiff::diff(QString name, QString value1, QString value2,
                            PvlContainer &target) {
    if (!m_ignoreKeys->contains(name) && value1 != value2) {
      target += makeKeyword(name, value1, value2);
    }
  }


  void ControlNetDiff::diff(QString name, double value1, double value2, double tolerance,
                            PvlContainer &target) {
    if (!m_ignoreKeys->contains(name) && beyondTolerance(value1, value2, tolerance)) {
      target += makeKeyword(name, value1, value2, tolerance);
    }
  }


  void ControlNetDiff::diff(QString name, PvlObject &object1, PvlObject &object2,
                            PvlContainer &target) {
    diff(name, firstValue(object1.findKeyword(name)), firstValue(object2.findKeyword(name)),
         target);
  }


  PvlKeyword ControlNetDiff::makeKeyword(QString name, QString value1, QString value2) {
    PvlKeyword keyword(name, value1);
    if (value1 != value2) keyword.addValue(value2);
    return keyword;
  }


  // Holds the first value, then the second and the tolerance when the pair lies beyond it: 10 and
  // 11 under 0.5 give three values, 10 and 10.2 only the first.
  PvlKeyword ControlNetDiff::makeKeyword(QString name, double value1, double value2,
                                         double tolerance) {
    PvlKeyword keyword(name, toString(value1, 14));
    if (beyondTolerance(value1, value2, tolerance)) {
      keyword.addValue(toString(value2, 14));
      keyword.addValue(toString(tolerance, 14));
    }
    return keyword;
  }


  // Goes past the ignore set: a point in one file only is reported even if PointId is ignored, and
  // by its id alone, without its measures.
  void ControlNetDiff::addUniquePoint(QString label, QString first, QString second,
                                      PvlObject &report) {
    PvlObject point("Point");
    point += makeKeyword(label, first, second);
    report.addObject(point);
  }


  void ControlNetDiff::addUniqueMeasure(QString label, QString first, QString second,
                                        PvlObject &report) {
    PvlGroup measure("Measure");
    measure += makeKeyword(label, first, second);
    report.addGroup(measure);
  }
}
