#ifndef OverlapSearchIndex_h
#define OverlapSearchIndex_h

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <QHash>
#include <QList>
#include <QString>

#include <geos/geom/Envelope.h>

namespace Tavi {
  class ImageOverlap;

  /**
   * The areas of an overlap search, indexed for the question the search
   * asks of every area in turn: which later areas could it meet? The
   * search compares each area (the outside one) with every later area in
   * list order, and a pair does nothing when the two share a serial number
   * or when their boxes lie apart (unless the later area has no area, which
   * the pair removes). An outside area without a polygon has no box, but
   * its overlays find nothing either (GEOS answers an overlay with an empty
   * polygon with an empty result, whatever the other polygon). The index
   * answers with the later areas whose boxes may meet the outside area's
   * box and those without area, in list order. Every other later area is
   * one the pair would leave as it is, so the search that compares only
   * these changes the list exactly as the search of every pair does.
   *
   * Invariants, kept as the search tells the index of every change:
   *   - Each area of the list has one live record: its place in the list
   *     as an order key (keys grow along the list; an area inserted gets a
   *     key between its neighbours'), a box that holds its polygon's box
   *     (boxes only grow: a polygon replaced by a smaller one keeps the
   *     old box, which still holds it), its serial numbers as sorted ids
   *     (each distinct text one id) and whether it has no area.
   *   - A record is registered in the cells of a grid that its box meets;
   *     the grid's cells hold record numbers, never pointers, so an area
   *     freed and another made at its address are two records.
   *   - A removed area's record is dead and is passed over; records are
   *     never reused.
   * The index reads the list only from the outside area on, which in a
   * threaded search is the search's side of the list.
   *
   * The index owns its records and grid; the areas are the set's. It is
   * used by the searching thread alone, for one search.
   */
  class OverlapSearchIndex {
    public:
      //! The record of an area: its number, stable for the search.
      using Record = int;

      explicit OverlapSearchIndex(const QList<ImageOverlap *> &areas);

      /**
       * The records of the live areas after the area (in list order) that
       * it must be compared with, as the class comment says; sorted by list
       * order.
       */
      void candidates(ImageOverlap *area, std::vector<Record> &found);

      Record recordOf(const ImageOverlap *area) const;
      ImageOverlap *areaOf(Record record) const;
      bool isLive(Record record) const;
      bool shareSerialNumber(const ImageOverlap *a, const ImageOverlap *b) const;

      //! The area now at the position was put there; the list holds it already.
      void inserted(const QList<ImageOverlap *> &areas, int position);
      void removed(const ImageOverlap *area);
      //! The area's polygon was replaced.
      void changed(ImageOverlap *area);
      //! The area's serial numbers grew; nothing for an area not in the list yet.
      void serialNumbersChanged(const ImageOverlap *area);

    private:
      struct Entry {
        ImageOverlap *area = nullptr;
        std::uint64_t order = 0;
        geos::geom::Envelope box;
        std::vector<int> serialIds;
        bool live = true;
        bool noArea = false;
        unsigned stamp = 0;
      };

      Record add(ImageOverlap *area, std::uint64_t order);
      void describe(Record record);
      void registerBox(Record record, const geos::geom::Envelope &box);
      void cellRange(const geos::geom::Envelope &box, int &firstColumn, int &lastColumn,
                     int &firstRow, int &lastRow) const;
      void renumberFrom(const QList<ImageOverlap *> &areas, int position);
      std::vector<int> serialIdsOf(const ImageOverlap *area);

      std::vector<Entry> m_entries;
      std::unordered_map<const ImageOverlap *, Record> m_records;
      QHash<QString, int> m_serialIds;
      //! Records of areas without area, live or dead (dead ones are passed over).
      std::vector<Record> m_noArea;

      geos::geom::Envelope m_bounds;
      double m_cell = 1.0;
      int m_columns = 1;
      int m_rows = 1;
      std::vector<std::vector<Record>> m_cells;
      //! Boxes are widened by this before they are compared: more than the search's own test.
      double m_margin = 0.0;
      unsigned m_stamp = 0;
  };
}

#endif
