// An overlap file (records of serial numbers and a hexadecimal WKB
// multipolygon) read by ImageOverlapSet. Every area read is asked for its
// serial numbers, its area and its polygon, and every serial number for
// the areas holding it. A set that reads is written; the written file reads
// back into a set that writes the same bytes. Only the library's own errors
// may end any of these.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <geos/geom/MultiPolygon.h>

#include "FuzzEnvironment.h"
#include "IException.h"
#include "ImageOverlap.h"
#include "ImageOverlapSet.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  QByteArray contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  //! Whether some area holds a polygon with area, which the set writes as a record.
  bool hasRecords(ImageOverlapSet &set) {
    for (int i = 0; i < set.Size(); i++) {
      if (set[i] && !set[i]->Polygon()->isEmpty()) {
        return true;
      }
    }
    return false;
  }

  /**
   * Writes the set; false when it refuses. Areas whose polygon has no area
   * are released unwritten, so a set of only those leaves no file.
   */
  bool written(ImageOverlapSet &set, const QString &path) {
    QFile::remove(path);
    const bool records = hasRecords(set);
    try {
      set.WriteImageOverlaps(path);
    }
    catch (IException &) {
      return false;
    }
    if (records != QFile::exists(path)) {
      FuzzEnvironment::fail(records ? "a set with records wrote no file"
                                    : "a set without records wrote a file",
                            path.toStdString());
    }
    return records;
  }

  void askEverything(ImageOverlapSet &set) {
    for (int i = 0; i < set.Size(); i++) {
      ImageOverlap *area = const_cast<ImageOverlap *>(set[i]);
      if (!area) {
        continue;
      }
      area->Area();
      area->Polygon()->getNumPoints();
      for (int s = 0; s < area->Size(); s++) {
        set[(*area)[s]];
      }
    }
    set[QString("no such serial number")];
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString input = FuzzEnvironment::writeScratchFile("input.lis", data, size);
  const QString first = FuzzEnvironment::scratchFolder() + "/first.lis";
  const QString second = FuzzEnvironment::scratchFolder() + "/second.lis";

  ImageOverlapSet set;
  try {
    set.ReadImageOverlaps(input);
  }
  catch (IException &) {
    return 0;
  }
  askEverything(set);
  if (!written(set, first)) {
    return 0;
  }

  ImageOverlapSet again;
  try {
    again.ReadImageOverlaps(first);
  }
  catch (IException &e) {
    FuzzEnvironment::fail("a written overlap file does not read back",
                          contentsOf(first).toStdString() + "\n----\n" +
                              e.toString(false).toStdString());
  }
  askEverything(again);
  if (!written(again, second)) {
    FuzzEnvironment::fail("an overlap file read back has nothing to write",
                          contentsOf(first).toStdString());
  }
  if (contentsOf(first) != contentsOf(second)) {
    FuzzEnvironment::fail("an overlap file read back writes other bytes",
                          contentsOf(first).toStdString() + "\n----\n" +
                              contentsOf(second).toStdString());
  }
  return 0;
}
