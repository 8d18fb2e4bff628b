#ifndef ImageOverlapSet_h
#define ImageOverlapSet_h

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <vector>

#include <QList>
#include <QString>
#include <QThread>

#include "PvlGroup.h"

namespace geos {
  namespace geom {
    class Geometry;
    class MultiPolygon;
  }
  namespace util {
    class GEOSException;
  }
}

namespace Tavi {
  class IException;
  class ImageOverlap;
  class OverlapSearchIndex;
  class Progress;
  class ReplacementFile;
  class SerialNumberList;

  /**
   * The footprints of many images cut into a partition of their union:
   * disjoint areas (ImageOverlap), each with the serial numbers of exactly
   * the images that cover it. The search compares every area with every
   * later one and cuts them with the toolbox's guarded overlays. A failed
   * comparison is recorded as an "ImageOverlapError" group and skipped, or
   * recorded and raised, as chosen at construction. A set can be written
   * to and read from an overlap list file, and its search can run on a
   * worker thread while the caller writes every finished area to such a
   * file and releases it.
   *
   * Threads and locks. A threaded search (FindImageOverlaps with an output
   * file) has two threads: the caller, which reads the footprints and then
   * writes, and the worker, which searches (run). Only the worker inserts
   * into and removes from the areas list, always holding the list lock;
   * the writer holds the list lock for every look at the list and every
   * entry it writes, releases and nulls. The worker sets calculated-so-far
   * under the list lock: entries up to it are the writer's alone, entries
   * beyond it the worker's, which reads them without the lock (the list's
   * storage changes only on the worker's own, locked, insertions and
   * removals). Written-so-far and the file's bookkeeping are the writer's.
   * The calculation signal is a flag under its own mutex with a condition
   * variable: the worker gives it as areas are finished and when it ends,
   * however it ends (an error it raises is kept and raised by the caller
   * once the worker has stopped); the writer takes it before each write
   * after the first, and never waits once the worker has ended. The
   * caller always waits for the worker before FindImageOverlaps returns or
   * raises. Outside a threaded search a set is used by one thread at a
   * time.
   */
  class ImageOverlapSet : private QThread {
    public:
      explicit ImageOverlapSet(bool continueOnError = false);
      ~ImageOverlapSet() override;

      /**
       * Reads the footprints of the listed cubes and searches their
       * overlaps, appended to the areas the set holds. A search that finds
       * no overlap at all leaves no areas.
       */
      void FindImageOverlaps(SerialNumberList &boundaries);
      /**
       * The same search on the worker thread, every finished area written
       * to the file and released meanwhile; the set must hold no areas,
       * and holds none afterwards. A search without any overlap writes
       * nothing and ends with the user error "No overlaps were found.".
       */
      void FindImageOverlaps(SerialNumberList &boundaries, QString outputFile);

      /**
       * Searches the overlaps of the given footprints (copied; the caller
       * keeps its polygons), appended to the areas the set holds.
       */
      void FindImageOverlaps(std::vector<QString> sns,
                             std::vector<geos::geom::MultiPolygon *> polygons);
      /**
       * The same search on the worker thread, every finished area written
       * to the file and released meanwhile, as the threaded search of a
       * list of cubes does; the set must hold no areas, and holds none
       * afterwards. A search without any overlap writes nothing and ends
       * with the user error "No overlaps were found.".
       */
      void FindImageOverlaps(std::vector<QString> sns,
                             std::vector<geos::geom::MultiPolygon *> polygons,
                             QString outputFile);

      //! Appends the records of an overlap file.
      void ReadImageOverlaps(const QString &filename);
      /**
       * Writes the areas finished since the last call (after a search, or
       * read from a file) and releases them; a file is only opened, and a
       * new one truncated, when a record follows.
       */
      void WriteImageOverlaps(const QString &filename);

      //! Entries of the areas list, those already written (null) included.
      int Size();
      //! The area at the index, the set's; null once written.
      const ImageOverlap *operator[](int index);
      //! The areas that hold the serial number, in list order; the set's.
      std::vector<ImageOverlap *> operator[](QString serialNumber);
      std::vector<PvlGroup> &Errors();

      /**
       * Whether a pair whose bounding boxes lie apart (by more than any
       * snapping or rounding of the overlays could close) skips its
       * overlay; on by default. Such a pair cannot overlap, so its outcome
       * is the plain search's; off, every pair goes through the overlay.
       * On, the search also finds the pairs of each area through an index
       * of the areas' boxes (OverlapSearchIndex) instead of walking every
       * later area, and compares serial numbers as sets of ids: the pairs
       * it leaves out are pairs that would change nothing.
       */
      void UseEnvelopeTest(bool use);

    protected:
      void FindAllOverlaps(SerialNumberList *snlist = nullptr);
      bool SetPolygon(geos::geom::Geometry *poly, int position, ImageOverlap *sncopy = nullptr,
                      bool insert = false);
      void AddSerialNumbers(ImageOverlap *to, ImageOverlap *from);
      ImageOverlap *CreateNewOverlap(QString serialNumber, geos::geom::MultiPolygon *lonLatPolygon);
      void DespikeLonLatOverlaps();

      void HandleError(IException &e, SerialNumberList *snlist, QString msg = "",
                       int overlap1 = -1, int overlap2 = -1);
      void HandleError(const geos::util::GEOSException &exc, SerialNumberList *snlist,
                       QString msg = "", int overlap1 = -1, int overlap2 = -1);
      void HandleError(SerialNumberList *snlist, QString msg, int overlap1 = -1,
                       int overlap2 = -1);

    private:
      void run() override;

      /**
       * SetPolygon(), told whether the polygon is one that despiking
       * leaves as it is (despiking it gave itself): then its despiking is
       * left out.
       */
      bool storePolygon(geos::geom::Geometry *poly, int position, ImageOverlap *sncopy,
                        bool insert, bool despikedAlready);
      //! One comparison of the search; inside moves as areas are removed and inserted.
      void comparePair(int outside, int &inside, SerialNumberList *snlist, Progress &progress);
      //! The comparisons of one outside area with the later areas the index gives, in order.
      void compareIndexed(int outside, SerialNumberList *snlist, Progress &progress);
      bool shareSerialNumber(ImageOverlap *a, ImageOverlap *b) const;
      void intersectionFailed(IException &e, int outside, int &inside, SerialNumberList *snlist);
      //! Releases the area and takes it out of the list, under the list lock.
      void removeArea(int index);
      int areaCount() const;
      void setCalculated(int calculated);
      void appendArea(ImageOverlap *area);
      //! Appends the footprints of the listed cubes as areas, despiked.
      void readFootprints(SerialNumberList &boundaries);
      //! Appends copies of the given footprints as areas, despiked.
      void appendGiven(const std::vector<QString> &sns,
                       const std::vector<geos::geom::MultiPolygon *> &polygons);
      //! Searches on the worker thread, writing to the file, then empties the set.
      void searchWhileWriting(const QString &outputFile);
      void takeCalculationSignal();
      void giveCalculationSignal();
      //! The "ImageOverlapError" keywords of one area: serial numbers, file names, polygon.
      void describeArea(PvlGroup &group, int index, SerialNumberList *snlist,
                        bool withPolygon) const;
      QString fileNameOf(SerialNumberList *snlist, const QString &serialNumber) const;
      void releaseAreas();
      /**
       * Adds records to the overlap file of the current writing: to the new
       * file that takes the named file's place once the set is finished,
       * started (empty, or as a copy of a file an earlier writing finished)
       * when the writing begins.
       */
      void writeRecords(const QString &expanded, const QString &failure, bool continuing,
                        const std::function<void(std::ostream &)> &write);
      //! Puts the new overlap file in place once every area is found and written.
      void finishRecordFile();
      void discardRecordFile();

      std::vector<PvlGroup> p_errorLog;
      QList<ImageOverlap *> p_lonLatOverlaps;
      bool p_continueAfterError;
      bool p_threadedCalculate;
      int p_writtenSoFar;
      int p_calculatedSoFar;
      SerialNumberList *p_snlist;

      //! The calculation signal: available or taken, and whether the worker has ended.
      std::mutex p_calculatePolygonMutex;
      std::condition_variable p_calculationChange;
      bool p_calculationAvailable;
      bool p_searchEnded;
      //! The areas list's lock.
      mutable std::mutex p_lonLatOverlapsMutex;

      //! The search ends with no areas when no overlap was found (the searches of images).
      bool p_emptyWithoutOverlaps;
      //! Some area received the serial numbers of another: an overlap was found.
      bool p_overlapFound;
      //! What ended the worker's search; raised by the caller.
      std::exception_ptr p_searchFailure;
      //! Asks the worker to stop after the writer failed.
      std::atomic<bool> p_stopSearch;
      //! The expanded name of the file that holds records of the current writing.
      QString p_recordFile;
      //! The new file of the current writing until the set is finished, and the name it replaces.
      std::unique_ptr<ReplacementFile> p_pendingRecords;
      QString p_pendingRecordFile;
      bool p_useEnvelopeTest;
      //! The index of the search's areas while an indexed search runs (the worker's alone).
      std::unique_ptr<OverlapSearchIndex> p_index;
  };
}

#endif
