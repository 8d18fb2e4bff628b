#include "ImageOverlapSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

#include <QFile>

#include <geos/algorithm/Orientation.h>
#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/Envelope.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>
#include <geos/util/GEOSException.h>
#include <geos/util/IllegalArgumentException.h>

#include "Cube.h"
#include "FileIdentity.h"
#include "FileName.h"
#include "IException.h"
#include "ImageOverlap.h"
#include "ImagePolygon.h"
#include "OverlapSearchIndex.h"
#include "PolygonTools.h"
#include "Progress.h"
#include "PvlKeyword.h"
#include "ReplacementFile.h"
#include "SerialNumberList.h"
#include "ThreadHandOff.h"
#include "ValidityMemo.h"
#include "WholeDeviceWrite.h"

using geos::geom::Geometry;
using geos::geom::MultiPolygon;

namespace Tavi {
  namespace {
    //! Areas below this are no area at all.
    constexpr double NoArea = 1e-14;

    IException programmerError(const QString &message) {
      return IException(IException::ProgrammerError, message, TAVI_FILEINFO);
    }

    /**
     * Whether the boxes of two polygons lie apart by more than the guarded
     * overlay's snapping (1e-10) and its rounding to 13 digits could ever
     * close: such polygons have no common area on any of its paths.
     */
    bool apart(const MultiPolygon &a, const MultiPolygon &b) {
      const geos::geom::Envelope &ea = *a.getEnvelopeInternal();
      const geos::geom::Envelope &eb = *b.getEnvelopeInternal();
      if (ea.isNull() || eb.isNull()) {
        return false;
      }
      const double largest = std::max({std::fabs(ea.getMinX()), std::fabs(ea.getMaxX()),
                                       std::fabs(ea.getMinY()), std::fabs(ea.getMaxY()),
                                       std::fabs(eb.getMinX()), std::fabs(eb.getMaxX()),
                                       std::fabs(eb.getMinY()), std::fabs(eb.getMaxY())});
      const double margin = 1e-9 * (1.0 + largest);
      return ea.getMaxX() + margin < eb.getMinX() || eb.getMaxX() + margin < ea.getMinX() ||
             ea.getMaxY() + margin < eb.getMinY() || eb.getMaxY() + margin < ea.getMinY();
    }

    bool noArea(const Geometry &geometry) {
      return geometry.isEmpty() || geometry.getArea() < NoArea;
    }

    /**
     * The polygons of the geometry despiked, unless that takes area away
     * from a valid one. The spike test also takes thin but real parts for
     * spikes (an edge that comes back within 5 % of its length), such as
     * the sliver where three footprints' edges nearly meet: their area
     * would be lost from every area of the set. A spike that is one carries
     * no area, so within this much the despiked form is taken.
     */
    std::unique_ptr<MultiPolygon> despiked(const Geometry *geometry) {
      // The plain form is only copied when it is the one kept.
      std::unique_ptr<MultiPolygon> made;
      const MultiPolygon *plain = PolygonTools::AsMultiPolygon(geometry, made);
      std::unique_ptr<MultiPolygon> clean = PolygonTools::Despike(plain);
      // The areas first: they nearly always agree, and the validity test
      // costs far more.
      if (!(std::fabs(clean->getArea() - plain->getArea()) <= 1e-12) && ValidityMemo::isValid(*plain)) {
        return made ? std::move(made) : plain->clone();
      }
      return clean;
    }

    //! The polygons of a polygon or multipolygon; false for any other geometry.
    bool polygonsOf(const Geometry &geometry, std::vector<const geos::geom::Polygon *> &polygons) {
      const geos::geom::GeometryTypeId type = geometry.getGeometryTypeId();
      if (type != geos::geom::GEOS_POLYGON && type != geos::geom::GEOS_MULTIPOLYGON) {
        return false;
      }
      for (std::size_t g = 0; g < geometry.getNumGeometries(); ++g) {
        polygons.push_back(static_cast<const geos::geom::Polygon *>(geometry.getGeometryN(g)));
      }
      return true;
    }

    bool sameBits(double a, double b) {
      return std::memcmp(&a, &b, sizeof(double)) == 0;
    }

    bool sameRing(const geos::geom::LinearRing &a, const geos::geom::LinearRing &b) {
      const geos::geom::CoordinateSequence &va = *a.getCoordinatesRO();
      const geos::geom::CoordinateSequence &vb = *b.getCoordinatesRO();
      if (va.size() != vb.size()) {
        return false;
      }
      for (std::size_t i = 0; i < va.size(); ++i) {
        const geos::geom::Coordinate &ca = va.getAt(i);
        const geos::geom::Coordinate &cb = vb.getAt(i);
        if (!sameBits(ca.x, cb.x) || !sameBits(ca.y, cb.y) || !sameBits(ca.z, cb.z)) {
          return false;
        }
      }
      return true;
    }

    /**
     * Whether the multipolygon holds the geometry's polygons, rings and
     * vertices (all three coordinates) bit for bit: despiking, which reads
     * nothing else, then sees the two alike.
     */
    bool sameVertices(const Geometry &geometry, const MultiPolygon &multiPolygon) {
      std::vector<const geos::geom::Polygon *> a;
      std::vector<const geos::geom::Polygon *> b;
      if (!polygonsOf(geometry, a) || !polygonsOf(multiPolygon, b) || a.size() != b.size()) {
        return false;
      }
      for (std::size_t p = 0; p < a.size(); ++p) {
        if (a[p]->isEmpty() || b[p]->isEmpty() ||
            a[p]->getNumInteriorRing() != b[p]->getNumInteriorRing() ||
            !sameRing(*a[p]->getExteriorRing(), *b[p]->getExteriorRing())) {
          return false;
        }
        for (std::size_t h = 0; h < a[p]->getNumInteriorRing(); ++h) {
          if (!sameRing(*a[p]->getInteriorRingN(h), *b[p]->getInteriorRingN(h))) {
            return false;
          }
        }
      }
      return true;
    }

    //! The ring's vertices, reversed when they do not turn the way wanted.
    std::unique_ptr<geos::geom::LinearRing> turned(const geos::geom::LinearRing &ring,
                                                   bool clockwise) {
      std::unique_ptr<geos::geom::CoordinateSequence> vertices = ring.getCoordinates();
      if (vertices->size() >= 4 &&
          geos::algorithm::Orientation::isCCW(vertices.get()) == clockwise) {
        geos::geom::CoordinateSequence::reverse(vertices.get());
      }
      return PolygonTools::globalFactory().createLinearRing(std::move(vertices));
    }

    /**
     * The footprint with its shells clockwise and its holes anticlockwise,
     * as GEOS's overlays give their results. The search knows that one
     * area lies inside another when the intersection equals it vertex for
     * vertex, in the same direction: footprints that turned the other way
     * would never be found inside one another.
     */
    std::unique_ptr<MultiPolygon> orientedLikeOverlays(const MultiPolygon &footprint) {
      std::vector<std::unique_ptr<geos::geom::Polygon>> polygons;
      for (std::size_t p = 0; p < footprint.getNumGeometries(); ++p) {
        const geos::geom::Polygon &member = *footprint.getGeometryN(p);
        if (member.isEmpty()) {
          continue;
        }
        std::vector<std::unique_ptr<geos::geom::LinearRing>> holes;
        for (std::size_t h = 0; h < member.getNumInteriorRing(); ++h) {
          holes.push_back(turned(*member.getInteriorRingN(h), false));
        }
        polygons.push_back(PolygonTools::globalFactory().createPolygon(
            turned(*member.getExteriorRing(), true), std::move(holes)));
      }
      return PolygonTools::globalFactory().createMultiPolygon(std::move(polygons));
    }
  }

  ImageOverlapSet::ImageOverlapSet(bool continueOnError)
      : p_continueAfterError(continueOnError), p_threadedCalculate(false), p_writtenSoFar(0),
        p_calculatedSoFar(-1), p_snlist(nullptr), p_calculationAvailable(true),
        p_searchEnded(false), p_emptyWithoutOverlaps(false), p_overlapFound(false),
        p_stopSearch(false), p_useEnvelopeTest(true) {
  }

  ImageOverlapSet::~ImageOverlapSet() {
    if (isRunning()) {
      p_stopSearch = true;
      wait();
      handOffTo(this);
    }
    releaseAreas();
  }

  void ImageOverlapSet::UseEnvelopeTest(bool use) {
    p_useEnvelopeTest = use;
  }

  void ImageOverlapSet::releaseAreas() {
    std::lock_guard<std::mutex> locker(p_lonLatOverlapsMutex);
    for (ImageOverlap *area : p_lonLatOverlaps) {
      delete area;
    }
    p_lonLatOverlaps.clear();
  }

  int ImageOverlapSet::areaCount() const {
    return p_lonLatOverlaps.size();
  }

  void ImageOverlapSet::appendArea(ImageOverlap *area) {
    std::lock_guard<std::mutex> locker(p_lonLatOverlapsMutex);
    p_lonLatOverlaps.append(area);
  }

  void ImageOverlapSet::removeArea(int index) {
    if (p_index) {
      p_index->removed(p_lonLatOverlaps.at(index));
    }
    std::lock_guard<std::mutex> locker(p_lonLatOverlapsMutex);
    delete p_lonLatOverlaps.at(index);
    p_lonLatOverlaps.removeAt(index);
  }

  void ImageOverlapSet::setCalculated(int calculated) {
    std::lock_guard<std::mutex> locker(p_lonLatOverlapsMutex);
    p_calculatedSoFar = calculated;
  }

  void ImageOverlapSet::FindImageOverlaps(SerialNumberList &boundaries) {
    readFootprints(boundaries);
    DespikeLonLatOverlaps();
    p_emptyWithoutOverlaps = true;
    try {
      FindAllOverlaps(&boundaries);
    }
    catch (...) {
      p_emptyWithoutOverlaps = false;
      throw;
    }
    p_emptyWithoutOverlaps = false;
  }

  void ImageOverlapSet::FindImageOverlaps(SerialNumberList &boundaries, QString outputFile) {
    if (Size() > 0) {
      throw programmerError(
          "FindImageOverlaps(SerialNumberList&,QString) may not be called on an ImageOverlapSet "
          "which already contains overlaps.");
    }
    // Footprints that cannot be read end the call before the worker starts;
    // the areas read so far stay.
    readFootprints(boundaries);
    DespikeLonLatOverlaps();
    p_snlist = &boundaries;
    searchWhileWriting(outputFile);
  }

  void ImageOverlapSet::readFootprints(SerialNumberList &boundaries) {
    for (int i = 0; i < boundaries.size(); ++i) {
      const QString serialNumber = boundaries.serialNumber(i);
      const QString fileName = boundaries.fileName(i);
      Cube cube;
      try {
        cube.open(fileName, "r");
      }
      catch (IException &e) {
        HandleError(e, &boundaries,
                    "Unable to open cube for serial number [" + serialNumber + "] filename [" +
                        fileName + "]");
        continue;
      }
      ImagePolygon footprint;
      cube.read(footprint);
      cube.close();
      std::unique_ptr<MultiPolygon> polygon = PolygonTools::MakeMultiPolygon(footprint.Polygons());
      if (!polygon->isValid()) {
        throw programmerError("The image [" + boundaries.fileName(serialNumber) +
                              "] has an invalid footprint");
      }
      try {
        polygon = despiked(polygon.get());
      }
      catch (IException &) {
      }
      appendArea(CreateNewOverlap(serialNumber, polygon.get()));
    }
  }

  void ImageOverlapSet::FindImageOverlaps(std::vector<QString> sns,
                                          std::vector<MultiPolygon *> polygons) {
    appendGiven(sns, polygons);
    FindAllOverlaps(nullptr);
  }

  void ImageOverlapSet::appendGiven(const std::vector<QString> &sns,
                                    const std::vector<MultiPolygon *> &polygons) {
    if (sns.size() != polygons.size()) {
      throw programmerError("Invalid argument sizes. Sizes must match.");
    }
    for (std::size_t i = 0; i < sns.size(); ++i) {
      appendArea(CreateNewOverlap(sns[i], polygons[i]));
    }
    DespikeLonLatOverlaps();
  }

  void ImageOverlapSet::FindImageOverlaps(std::vector<QString> sns,
                                          std::vector<MultiPolygon *> polygons,
                                          QString outputFile) {
    if (Size() > 0) {
      throw programmerError(
          "FindImageOverlaps(std::vector<QString>,std::vector<MultiPolygon*>,QString) may not be "
          "called on an ImageOverlapSet which already contains overlaps.");
    }
    appendGiven(sns, polygons);
    searchWhileWriting(outputFile);
  }

  void ImageOverlapSet::searchWhileWriting(const QString &outputFile) {
    p_writtenSoFar = 0;
    p_calculatedSoFar = -1;
    p_recordFile.clear();
    p_threadedCalculate = true;
    p_emptyWithoutOverlaps = true;
    p_overlapFound = false;
    p_searchFailure = nullptr;
    p_stopSearch = false;
    {
      std::lock_guard<std::mutex> locker(p_calculatePolygonMutex);
      p_calculationAvailable = true;
      p_searchEnded = false;
    }
    const auto backToRest = [this]() {
      p_threadedCalculate = false;
      p_emptyWithoutOverlaps = false;
      p_snlist = nullptr;
    };

    handOffFrom(this);
    start();
    try {
      while (true) {
        {
          std::lock_guard<std::mutex> locker(p_lonLatOverlapsMutex);
          if (p_calculatedSoFar == p_lonLatOverlaps.size()) {
            break;
          }
        }
        {
          // A search that failed ends without reaching the count.
          std::lock_guard<std::mutex> locker(p_calculatePolygonMutex);
          if (p_searchEnded && p_searchFailure) {
            break;
          }
        }
        WriteImageOverlaps(outputFile);
      }
      bool failed = false;
      {
        std::lock_guard<std::mutex> locker(p_calculatePolygonMutex);
        failed = p_searchEnded && p_searchFailure;
      }
      if (!failed) {
        bool more = false;
        {
          std::lock_guard<std::mutex> locker(p_lonLatOverlapsMutex);
          more = p_calculatedSoFar != p_writtenSoFar;
        }
        if (more) {
          WriteImageOverlaps(outputFile);
        }
      }
    }
    catch (...) {
      p_stopSearch = true;
      wait();
      handOffTo(this);
      discardRecordFile();
      backToRest();
      throw;
    }
    wait();
    handOffTo(this);
    if (p_searchFailure) {
      std::exception_ptr failure = p_searchFailure;
      p_searchFailure = nullptr;
      discardRecordFile();
      backToRest();
      std::rethrow_exception(failure);
    }
    // The last write may have come before the search said it had ended.
    try {
      finishRecordFile();
    }
    catch (IException &) {
      discardRecordFile();
      backToRest();
      throw;
    }
    releaseAreas();
    p_writtenSoFar = 0;
    p_calculatedSoFar = -1;
    p_recordFile.clear();
    backToRest();
  }

  void ImageOverlapSet::run() {
    handOffTo(this);
    try {
      FindAllOverlaps(p_snlist);
    }
    catch (...) {
      p_searchFailure = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> locker(p_calculatePolygonMutex);
      p_searchEnded = true;
      p_calculationAvailable = true;
    }
    p_calculationChange.notify_all();
    // The caller's wait for the thread's end (inside Qt) takes over
    // everything the worker did, its last signal included.
    handOffFrom(this);
  }

  void ImageOverlapSet::takeCalculationSignal() {
    std::unique_lock<std::mutex> locker(p_calculatePolygonMutex);
    p_calculationChange.wait(locker, [this] { return p_calculationAvailable || p_searchEnded; });
    p_calculationAvailable = false;
  }

  void ImageOverlapSet::giveCalculationSignal() {
    {
      std::lock_guard<std::mutex> locker(p_calculatePolygonMutex);
      p_calculationAvailable = true;
    }
    p_calculationChange.notify_all();
  }

  void ImageOverlapSet::ReadImageOverlaps(const QString &filename) {
    const QString expanded = FileName(filename).expanded();
    const QString failure =
        "The overlap file [" + filename + "] does not contain a valid list of image overlaps";
    // Opening a FIFO would wait for a writer for ever.
    try {
      FileIdentity::requireRegularFile(expanded, "overlap file");
    }
    catch (IException &e) {
      throw IException(e, IException::UnclassifiedError, failure, TAVI_FILEINFO);
    }
    std::ifstream in(expanded.toLocal8Bit().constData(), std::ios::in | std::ios::binary);
    try {
      if (!in.is_open()) {
        throw IException(IException::IoError, "Unable to open [" + expanded + "]", TAVI_FILEINFO);
      }
      while (!in.eof()) {
        appendArea(new ImageOverlap(in));
      }
    }
    catch (IException &e) {
      setCalculated(Size());
      // A file that cannot be opened is no list, as a damaged one is not.
      if (!in.is_open()) {
        throw IException(IException::UnclassifiedError, failure, TAVI_FILEINFO);
      }
      throw IException(e, IException::UnclassifiedError, failure, TAVI_FILEINFO);
    }
    catch (...) {
      setCalculated(Size());
      throw IException(IException::UnclassifiedError, failure, TAVI_FILEINFO);
    }
    // The areas read are a finished partition: writing the set writes them.
    setCalculated(Size());
  }

  void ImageOverlapSet::WriteImageOverlaps(const QString &filename) {
    const QString expanded = FileName(filename).expanded();
    if (p_threadedCalculate) {
      takeCalculationSignal();
    }
    const auto giveBackWhenFinished = [this]() {
      if (!p_threadedCalculate) {
        return;
      }
      bool finished = false;
      {
        std::lock_guard<std::mutex> locker(p_lonLatOverlapsMutex);
        finished = p_calculatedSoFar == p_lonLatOverlaps.size();
      }
      if (finished) {
        giveCalculationSignal();
      }
    };

    int last = -1;
    bool recordsFollow = false;
    {
      std::lock_guard<std::mutex> locker(p_lonLatOverlapsMutex);
      if (p_lonLatOverlaps.isEmpty()) {
        throw IException(IException::UserError, "No overlaps were found.", TAVI_FILEINFO);
      }
      last = p_calculatedSoFar;
      for (int i = p_writtenSoFar; i <= last && i < p_lonLatOverlaps.size(); ++i) {
        const ImageOverlap *area = p_lonLatOverlaps.at(i);
        if (area && !area->Polygon()->isEmpty()) {
          recordsFollow = true;
          break;
        }
      }
    }

    // Areas without a polygon are released unwritten, and no file is
    // started for them: a file is only started when a record follows.
    bool hasRecord = p_recordFile == expanded;
    const auto releaseEntry = [this, &hasRecord](int i, std::ostream *out) {
      std::lock_guard<std::mutex> locker(p_lonLatOverlapsMutex);
      if (i >= p_lonLatOverlaps.size()) {
        return;
      }
      ImageOverlap *area = p_lonLatOverlaps.at(i);
      if (area) {
        if (out && !area->Polygon()->isEmpty()) {
          if (hasRecord) {
            *out << '\n';
            out->flush();
          }
          area->Write(*out);
          hasRecord = true;
        }
        p_lonLatOverlaps[i] = nullptr;
        delete area;
      }
      ++p_writtenSoFar;
    };

    const QString failure = "Unable to write the image overlap list to [" + filename + "]";
    std::unique_ptr<IException> failed;
    try {
      if (!recordsFollow) {
        for (int i = p_writtenSoFar; i <= last; ++i) {
          releaseEntry(i, nullptr);
        }
      }
      else {
        writeRecords(expanded, failure, hasRecord, [&](std::ostream &out) {
          for (int i = p_writtenSoFar; i <= last; ++i) {
            releaseEntry(i, &out);
          }
        });
        p_recordFile = hasRecord ? expanded : QString();
      }
      finishRecordFile();
    }
    catch (IException &e) {
      failed.reset(new IException(e));
    }
    catch (...) {
      failed.reset(new IException(IException::IoError, failure, TAVI_FILEINFO));
    }
    if (failed) {
      discardRecordFile();
    }

    giveBackWhenFinished();
    if (failed) {
      throw *failed;
    }
  }

  void ImageOverlapSet::discardRecordFile() {
    // The records of the unfinished file go with it.
    if (p_pendingRecords) {
      p_pendingRecords.reset();
      p_recordFile.clear();
    }
  }

  void ImageOverlapSet::writeRecords(const QString &expanded, const QString &failure,
                                     bool continuing,
                                     const std::function<void(std::ostream &)> &write) {
    if (!p_pendingRecords || p_pendingRecordFile != expanded) {
      p_pendingRecords.reset(new ReplacementFile(expanded, failure));
      p_pendingRecordFile = expanded;
      // A later writing onto a file an earlier one finished goes on after
      // its records, copied into the new file, which stays the one made.
      if (continuing && QFile::exists(expanded)) {
        QFile records(expanded);
        QFile copy;
        if (!records.open(QIODevice::ReadOnly) ||
            !copy.open(p_pendingRecords->descriptor(), QIODevice::WriteOnly,
                       QFileDevice::DontCloseHandle) ||
            !WholeDeviceWrite::write(copy, records.readAll()) || !copy.flush()) {
          p_pendingRecords->fail("Copying the records of [" + expanded + "] failed");
        }
      }
    }
    std::ofstream out(QFile::encodeName(p_pendingRecords->path()).constData(),
                      std::ios::out | std::ios::binary | std::ios::app);
    if (!out.is_open()) {
      p_pendingRecords->fail("Opening [" + p_pendingRecords->target() + "] failed");
    }
    write(out);
    out.close();
    if (out.fail()) {
      p_pendingRecords->fail("Writing [" + p_pendingRecords->target() + "] failed");
    }
  }

  void ImageOverlapSet::finishRecordFile() {
    bool complete = false;
    {
      std::lock_guard<std::mutex> locker(p_lonLatOverlapsMutex);
      complete = p_calculatedSoFar == p_lonLatOverlaps.size() &&
                 p_writtenSoFar >= p_lonLatOverlaps.size();
    }
    if (complete && p_pendingRecords) {
      p_pendingRecords->commit();
      p_pendingRecords.reset();
    }
  }

  int ImageOverlapSet::Size() {
    std::lock_guard<std::mutex> locker(p_lonLatOverlapsMutex);
    return p_lonLatOverlaps.size();
  }

  const ImageOverlap *ImageOverlapSet::operator[](int index) {
    std::lock_guard<std::mutex> locker(p_lonLatOverlapsMutex);
    if (index < 0 || index >= p_lonLatOverlaps.size()) {
      throw programmerError("Overlap index [" + QString::number(index) + "] is out of range");
    }
    return p_lonLatOverlaps.at(index);
  }

  std::vector<ImageOverlap *> ImageOverlapSet::operator[](QString serialNumber) {
    std::lock_guard<std::mutex> locker(p_lonLatOverlapsMutex);
    std::vector<ImageOverlap *> matches;
    for (ImageOverlap *area : p_lonLatOverlaps) {
      if (area && area->HasSerialNumber(serialNumber)) {
        matches.push_back(area);
      }
    }
    return matches;
  }

  std::vector<PvlGroup> &ImageOverlapSet::Errors() {
    return p_errorLog;
  }

  void ImageOverlapSet::FindAllOverlaps(SerialNumberList *snlist) {
    if (areaCount() < 2) {
      setCalculated(areaCount());
      if (p_threadedCalculate) {
        giveCalculationSignal();
      }
      return;
    }

    Progress progress;
    progress.SetText("Calculating Image Overlaps");
    progress.SetMaximumSteps(areaCount() - 1);
    progress.CheckStatus();

    // The index lives for this search only, however it ends.
    struct IndexForTheSearch {
      std::unique_ptr<OverlapSearchIndex> &index;
      ~IndexForTheSearch() { index.reset(); }
    } indexed{p_index};
    if (p_useEnvelopeTest) {
      p_index.reset(new OverlapSearchIndex(p_lonLatOverlaps));
    }
    for (int outside = 0; outside < areaCount() - 1 && !p_stopSearch; ++outside) {
      // The areas before outside will not change any more. They are handed
      // to the writer (published and signalled) only once the set is sure
      // to keep them, that is once some overlap was found; unpublished
      // progress is not the writer's to see.
      const int calculated = outside - 1;
      if (p_threadedCalculate && calculated % 10 == 0 &&
          (!p_emptyWithoutOverlaps || p_overlapFound)) {
        setCalculated(calculated);
        giveCalculationSignal();
      }
      if (p_index) {
        compareIndexed(outside, snlist, progress);
      }
      else {
        for (int inside = outside + 1; inside < areaCount(); ++inside) {
          comparePair(outside, inside, snlist, progress);
        }
      }
      progress.CheckStatus();
    }
    p_index.reset();

    // A search of images that found no overlap leaves nothing: an image
    // alone is no overlap. (Counting the areas would not tell: an image
    // inside another leaves as many areas as there were images.) Nothing
    // was handed to the writer then, so every area is still the search's.
    // The areas go, and the count is published, in one step: a writer
    // never sees the count with the areas still there.
    bool overlapLeft = p_overlapFound;
    for (int i = 0; i < areaCount() && !overlapLeft; ++i) {
      overlapLeft = p_lonLatOverlaps.at(i) && p_lonLatOverlaps.at(i)->Size() > 1;
    }
    {
      std::lock_guard<std::mutex> locker(p_lonLatOverlapsMutex);
      p_calculatedSoFar = p_lonLatOverlaps.size();
      if (p_emptyWithoutOverlaps && !overlapLeft) {
        for (ImageOverlap *area : p_lonLatOverlaps) {
          delete area;
        }
        p_lonLatOverlaps.clear();
      }
    }
    if (p_threadedCalculate) {
      giveCalculationSignal();
    }
  }

  void ImageOverlapSet::comparePair(int outside, int &inside, SerialNumberList *snlist,
                                    Progress &progress) {
    try {
      ImageOverlap *a = p_lonLatOverlaps.at(outside);
      ImageOverlap *b = p_lonLatOverlaps.at(inside);
      const MultiPolygon *pa = a->Polygon();
      const MultiPolygon *pb = b->Polygon();
      const bool bHasNoArea = pb->isEmpty() || b->Area() < NoArea;
      // Boxes apart: not equal and no intersection, so only the removal of
      // an empty second area is left to do, and only when the two share no
      // serial number. The boxes are the cheaper test, so they come first.
      const bool boxesApart = p_useEnvelopeTest && apart(*pa, *pb);
      if (boxesApart && !bHasNoArea) {
        return;
      }
      if (shareSerialNumber(a, b)) {
        return;
      }
      if (boxesApart) {
        removeArea(inside);
        --inside;
        return;
      }

      if (PolygonTools::Equal(pa, pb)) {
        AddSerialNumbers(a, b);
        removeArea(inside);
        --inside;
        return;
      }
      if (bHasNoArea) {
        removeArea(inside);
        --inside;
        return;
      }

      std::unique_ptr<Geometry> intersected;
      try {
        intersected = PolygonTools::Intersect(pa, pb);
      }
      catch (IException &e) {
        intersectionFailed(e, outside, inside, snlist);
        return;
      }
      if (noArea(*intersected)) {
        return;
      }

      std::unique_ptr<MultiPolygon> overlap;
      // Whether despiking left the intersection as it was: then despiking
      // the overlap again, as storing it does, gives the overlap itself.
      bool settled = false;
      try {
        overlap = despiked(intersected.get());
        settled = p_useEnvelopeTest && sameVertices(*intersected, *overlap);
      }
      catch (IException &e) {
        if (!ValidityMemo::isValid(*intersected)) {
          HandleError(e, snlist, "", inside, outside);
          return;
        }
        overlap = PolygonTools::MakeMultiPolygon(intersected.get());
      }
      catch (const geos::util::GEOSException &e) {
        HandleError(e, snlist, "", inside, outside);
        return;
      }
      intersected.reset();

      if (!ValidityMemo::isValid(*overlap)) {
        HandleError(snlist, "Intersection produced invalid overlap area", inside, outside);
        return;
      }
      if (noArea(*overlap)) {
        return;
      }

      if (PolygonTools::Equal(pa, overlap.get())) {
        // A lies inside B: A becomes the overlap, B keeps what lies outside A.
        try {
          SetPolygon(PolygonTools::Difference(pb, pa).release(), inside);
        }
        catch (IException &e) {
          HandleError(e, snlist,
                      "Differencing overlap polygons failed. The first polygon will be removed.",
                      inside, outside);
          removeArea(outside);
          inside = outside;
          return;
        }
        storePolygon(overlap.release(), outside, b, false, settled);
      }
      else if (PolygonTools::Equal(pb, overlap.get())) {
        // B lies inside A.
        try {
          SetPolygon(PolygonTools::Difference(pa, pb).release(), outside);
        }
        catch (IException &e) {
          HandleError(e, snlist,
                      "Differencing overlap polygons failed. The second polygon will be removed.",
                      inside, outside);
          removeArea(inside);
          --inside;
          return;
        }
        storePolygon(overlap.release(), inside, a, false, settled);
      }
      else {
        std::unique_ptr<Geometry> rest;
        try {
          rest = PolygonTools::Difference(pa, overlap.get());
        }
        catch (IException &) {
          try {
            rest = PolygonTools::Difference(pa, pb);
          }
          catch (IException &e) {
            HandleError(e, snlist, "Differencing overlap polygons failed", inside, outside);
            return;
          }
        }
        if (!SetPolygon(rest.release(), outside)) {
          SetPolygon(PolygonTools::globalFactory().createMultiPolygon().release(), outside);
        }
        // The overlap follows B with A's serial numbers; B still covers it
        // and gets its share when it meets the new area as the outside one.
        const int before = areaCount();
        if (storePolygon(overlap.release(), inside + 1, a, true, settled) &&
            areaCount() > before) {
          progress.AddSteps(areaCount() - before);
          ++inside;
        }
      }
    }
    catch (IException &e) {
      HandleError(e, snlist, "Unable to find overlap.", inside, outside);
    }
    catch (const geos::util::GEOSException &e) {
      HandleError(e, snlist, "Unable to find overlap", inside, outside);
    }
    catch (...) {
      HandleError(snlist, "Unknown Error: Unable to find overlap", inside, outside);
    }
  }

  bool ImageOverlapSet::shareSerialNumber(ImageOverlap *a, ImageOverlap *b) const {
    return p_index ? p_index->shareSerialNumber(a, b) : a->HasAnySameSerialNumber(*b);
  }

  /**
   * The plain search compares the outside area with every later one in
   * list order; this compares it with the later ones the index names, in
   * the same order, and the pairs left out change nothing. The list changes
   * only at and right after the area compared (a removal there, an
   * insertion after it, which the plain search passes over too), so each
   * candidate is found from the last one's place on. The outside area only
   * shrinks, so the candidates of its first box hold those of every later
   * one, also once it has lost its polygon (an overlay with an empty
   * polygon finds nothing); when it is removed, the next area takes its
   * place and the candidates are asked for again.
   */
  void ImageOverlapSet::compareIndexed(int outside, SerialNumberList *snlist, Progress &progress) {
    std::vector<OverlapSearchIndex::Record> candidates;
    ImageOverlap *a = p_lonLatOverlaps.at(outside);
    p_index->candidates(a, candidates);
    int position = outside;
    for (std::size_t next = 0; next < candidates.size();) {
      const OverlapSearchIndex::Record record = candidates[next++];
      if (!p_index->isLive(record)) {
        continue;
      }
      int inside = p_lonLatOverlaps.indexOf(p_index->areaOf(record), position + 1);
      if (inside < 0) {
        throw programmerError("An area the overlap index names is not in the list after its place");
      }
      comparePair(outside, inside, snlist, progress);
      position = inside;
      if (position == outside) {
        // The outside area was removed: the next one takes its place.
        if (outside >= areaCount() - 1) {
          return;
        }
        a = p_lonLatOverlaps.at(outside);
        p_index->candidates(a, candidates);
        next = 0;
      }
    }
  }

  void ImageOverlapSet::intersectionFailed(IException &e, int outside, int &inside,
                                           SerialNumberList *snlist) {
    const double areaA = p_lonLatOverlaps.at(outside)->Polygon()->getArea();
    const double areaB = p_lonLatOverlaps.at(inside)->Polygon()->getArea();
    const double ratio = std::min(areaA, areaB) / std::max(areaA, areaB);
    const QString failed = "Intersection of overlaps failed.";
    if (ratio < 0.1 && areaA > areaB) {
      HandleError(e, snlist, failed + " The first polygon will be removed.", inside, outside);
      removeArea(inside);
      --inside;
    }
    else if (ratio < 0.1) {
      HandleError(e, snlist, failed + " The second polygon will be removed.", inside, outside);
      removeArea(outside);
      inside = outside;
    }
    else {
      HandleError(e, snlist,
                  failed + " Both polygons will be removed to prevent the possibility of double "
                           "counted areas.",
                  inside, outside);
      removeArea(inside);
      removeArea(outside);
      inside = outside;
    }
  }

  bool ImageOverlapSet::SetPolygon(Geometry *poly, int position, ImageOverlap *sncopy,
                                   bool insert) {
    return storePolygon(poly, position, sncopy, insert, false);
  }

  bool ImageOverlapSet::storePolygon(Geometry *poly, int position, ImageOverlap *sncopy,
                                     bool insert, bool despikedAlready) {
    std::unique_ptr<MultiPolygon> polygon =
        PolygonTools::MakeMultiPolygon(std::unique_ptr<Geometry>(poly));
    const bool valid = ValidityMemo::isValid(*polygon);
    if (!valid || (!polygon->isEmpty() && polygon->getArea() < 1e-10)) {
      polygon = PolygonTools::globalFactory().createMultiPolygon();
    }
    position = std::min(position, areaCount());
    if (!polygon->isEmpty() && !despikedAlready) {
      try {
        polygon = despiked(polygon.get());
      }
      catch (IException &) {
      }
      catch (const geos::util::GEOSException &) {
      }
    }
    if (!ValidityMemo::isValid(*polygon) || (!polygon->isEmpty() && !(polygon->getArea() > NoArea))) {
      return false;
    }

    if (!insert) {
      if (position >= areaCount()) {
        throw programmerError("No overlap at position [" + QString::number(position) +
                              "] to take the polygon");
      }
      ImageOverlap *area = p_lonLatOverlaps.at(position);
      area->takePolygon(std::move(polygon));
      if (p_index) {
        p_index->changed(area);
      }
      if (sncopy) {
        AddSerialNumbers(area, sncopy);
      }
      return true;
    }
    if (polygon->isEmpty()) {
      return true;
    }
    ImageOverlap *area = new ImageOverlap();
    area->takePolygon(std::move(polygon));
    if (sncopy) {
      AddSerialNumbers(area, sncopy);
    }
    {
      std::lock_guard<std::mutex> locker(p_lonLatOverlapsMutex);
      p_lonLatOverlaps.insert(position, area);
    }
    if (p_index) {
      p_index->inserted(p_lonLatOverlaps, position);
    }
    return true;
  }

  void ImageOverlapSet::AddSerialNumbers(ImageOverlap *to, ImageOverlap *from) {
    for (int i = 0; i < from->Size(); ++i) {
      QString sn = (*from)[i];
      to->Add(sn);
    }
    if (to->Size() > 1) {
      p_overlapFound = true;
    }
    if (p_index) {
      p_index->serialNumbersChanged(to);
    }
  }

  ImageOverlap *ImageOverlapSet::CreateNewOverlap(QString serialNumber,
                                                  MultiPolygon *lonLatPolygon) {
    const std::unique_ptr<MultiPolygon> oriented = orientedLikeOverlays(*lonLatPolygon);
    return new ImageOverlap(serialNumber, *oriented);
  }

  void ImageOverlapSet::DespikeLonLatOverlaps() {
    for (int i = 0; i < areaCount(); ++i) {
      ImageOverlap *area = p_lonLatOverlaps.at(i);
      if (!area) {
        continue;
      }
      try {
        area->SetPolygon(*despiked(area->Polygon()));
      }
      // A polygon that cannot be despiked is searched as it is.
      catch (IException &) {
      }
      catch (const geos::util::GEOSException &) {
      }
    }
  }

  QString ImageOverlapSet::fileNameOf(SerialNumberList *snlist, const QString &serialNumber) const {
    try {
      return snlist->fileName(serialNumber);
    }
    catch (IException &) {
      return QString();
    }
  }

  void ImageOverlapSet::describeArea(PvlGroup &group, int index, SerialNumberList *snlist,
                                     bool withPolygon) const {
    const ImageOverlap *area = p_lonLatOverlaps.at(index);
    if (!area) {
      return;
    }
    PvlKeyword serialNumbers("PolySerialNumbers");
    PvlKeyword fileNames("FileNames");
    for (int i = 0; i < area->Size(); ++i) {
      serialNumbers += (*area)[i];
      if (snlist) {
        fileNames += fileNameOf(snlist, (*area)[i]);
      }
    }
    group += serialNumbers;
    if (fileNames.size() > 0) {
      group += fileNames;
    }
    if (withPolygon && area->Polygon()) {
      group += PvlKeyword("Polygon", QString::fromStdString(area->Polygon()->toString()));
    }
  }

  void ImageOverlapSet::HandleError(IException &e, SerialNumberList *snlist, QString msg,
                                    int overlap1, int overlap2) {
    PvlGroup group("ImageOverlapError");
    const int count = areaCount();
    if (overlap1 >= 0 && overlap1 < count) {
      describeArea(group, overlap1, snlist, true);
    }
    if (overlap1 < count && overlap2 >= 0 && overlap2 < count) {
      describeArea(group, overlap2, snlist, true);
    }
    group += PvlKeyword("Error", e.toString());
    if (!msg.isEmpty()) {
      group += PvlKeyword("Description", msg);
    }
    p_errorLog.push_back(group);
    if (!p_continueAfterError) {
      throw IException(e);
    }
  }

  void ImageOverlapSet::HandleError(const geos::util::GEOSException &exc,
                                    SerialNumberList *snlist, QString msg, int overlap1,
                                    int overlap2) {
    PvlGroup group("ImageOverlapError");
    const int count = areaCount();
    if (overlap1 >= 0 && overlap1 < count) {
      describeArea(group, overlap1, snlist, false);
    }
    if (overlap1 < count && overlap2 >= 0 && overlap2 < count) {
      describeArea(group, overlap2, snlist, false);
    }
    group += PvlKeyword("Error", QString::fromStdString(exc.what()));
    if (!msg.isEmpty()) {
      group += PvlKeyword("Description", msg);
    }
    p_errorLog.push_back(group);
    if (!p_continueAfterError) {
      // Without a description the geometry library's own message says what failed.
      throw programmerError(msg.isEmpty() ? QString::fromStdString(exc.what()) : msg);
    }
  }

  void ImageOverlapSet::HandleError(SerialNumberList *snlist, QString msg, int overlap1,
                                    int overlap2) {
    PvlGroup group("ImageOverlapError");
    const int count = areaCount();
    if (overlap1 >= 0 && overlap1 < count) {
      describeArea(group, overlap1, snlist, false);
    }
    if (overlap1 < count && overlap2 >= 0 && overlap2 < count) {
      describeArea(group, overlap2, snlist, false);
    }
    group += PvlKeyword("Description", msg);
    p_errorLog.push_back(group);
    if (!p_continueAfterError) {
      throw programmerError(msg);
    }
  }
}
