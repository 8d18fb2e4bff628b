/*
 * Narrows the search for overlapping areas to the pairs whose boxes come near each other. Each
 * area gets a record with an order key, a box entered in the cells of a uniform grid, and a sorted
 * list of serial number ids. A query gathers records from the cells under an area's box, adds the
 * areas without area, and returns those later in the order, sorted. The caller must report every
 * insertion, removal and change of shape or serial numbers, since the answers come from the stored
 * records.
 */
#include "OverlapSearchIndex.h"

#include <algorithm>
#include <cmath>

#include <geos/geom/MultiPolygon.h>

#include "IException.h"
#include "ImageOverlap.h"

using geos::geom::Envelope;

namespace Tavi {
  namespace {
    //! Areas below this are no area at all, as the search counts them.
    constexpr double NoArea = 1e-14;
    //! Keys of neighbouring areas start this far apart, room for many insertions between.
    constexpr std::uint64_t KeyStep = std::uint64_t(1) << 24;

    IException programmerError(const QString &message) {
      return IException(IException::ProgrammerError, message, TAVI_FILEINFO);
    }
  }

  OverlapSearchIndex::OverlapSearchIndex(const QList<ImageOverlap *> &areas) {
    double largest = 0.0;
    double sides = 0.0;
    int boxes = 0;
    for (ImageOverlap *area : areas) {
      if (!area || !area->Polygon() || area->Polygon()->isEmpty()) continue;
      const Envelope &box = *area->Polygon()->getEnvelopeInternal();
      m_bounds.expandToInclude(&box);
      // Width and height count as two sides, so sides / boxes is the mean side: boxes of 2 x 4 and
      // 4 x 6 give 16 / 4 = 4.
      sides += box.getWidth() + box.getHeight();
      boxes += 2;
    }
    if (!m_bounds.isNull()) {
      largest = std::max({std::fabs(m_bounds.getMinX()), std::fabs(m_bounds.getMaxX()),
                          std::fabs(m_bounds.getMinY()), std::fabs(m_bounds.getMaxY())});
      // A cell as wide as a typical box; no more cells than a few per area.
      m_cell = std::max(sides / std::max(1, boxes), 1e-9 * (1.0 + largest));
      // Ten areas allow 56 cells. Widening the cell brings both factors down toward 1, so the loop
      // below ends.
      const double limit = 4.0 * std::max(1, areas.size()) + 16.0;
      while ((m_bounds.getWidth() / m_cell + 1.0) * (m_bounds.getHeight() / m_cell + 1.0) > limit) {
        m_cell *= 1.5;
      }
      m_columns = int(m_bounds.getWidth() / m_cell) + 1;
      m_rows = int(m_bounds.getHeight() / m_cell) + 1;
    }
    // Twice the margin of the search's own box test, whose coordinates lie
    // within the areas' bounds (give or take the overlays' last digits).
    m_margin = 2e-9 * (1.0 + largest);
    // The cells must exist before the first add, which enters boxes in them.
    m_cells.resize(std::size_t(m_columns) * std::size_t(m_rows));
    m_entries.reserve(std::size_t(areas.size()) * 2);
    for (int i = 0; i < areas.size(); ++i) {
      if (areas[i]) {
        // The first key is KeyStep rather than 0, which leaves room for an insertion in front of
        // it. A null area gets no record, but its key is skipped.
        add(areas[i], std::uint64_t(i + 1) * KeyStep);
      }
    }
  }

  OverlapSearchIndex::Record OverlapSearchIndex::add(ImageOverlap *area, std::uint64_t order) {
    const Record record = Record(m_entries.size());
    m_entries.emplace_back();
    m_entries.back().area = area;
    m_entries.back().order = order;
    // An area freed and another made at its address are two records.
    m_records[area] = record;
    // Both calls rely on the lines above: describe reads the area from the entry, and
    // serialNumbersChanged finds the record through m_records.
    describe(record);
    serialNumbersChanged(area);
    return record;
  }

  // Files a record by its present shape. It sets the noArea flag and adds to that list but never
  // takes a record off it, so changed does that first. A sliver with a polygon but next to no area
  // is filed both in the list and in the grid.
  void OverlapSearchIndex::describe(Record record) {
    Entry &entry = m_entries[std::size_t(record)];
    const geos::geom::MultiPolygon *polygon = entry.area->Polygon();
    const bool wasNoArea = entry.noArea;
    entry.noArea = !polygon || polygon->isEmpty() || entry.area->Area() < NoArea;
    if (entry.noArea && !wasNoArea) {
      m_noArea.push_back(record);
    }
    if (polygon && !polygon->isEmpty()) {
      registerBox(record, *polygon->getEnvelopeInternal());
    }
  }

  // The stored box only grows: it becomes the union of the shapes the area has had, and the cells
  // entered earlier stay valid. After an area shrinks, this can yield a needless candidate but
  // does not lose one.
  void OverlapSearchIndex::registerBox(Record record, const Envelope &box) {
    Entry &entry = m_entries[std::size_t(record)];
    if (!entry.box.isNull() && entry.box.contains(box)) {
      return;
    }
    entry.box.expandToInclude(&box);
    int firstColumn, lastColumn, firstRow, lastRow;
    cellRange(entry.box, firstColumn, lastColumn, firstRow, lastRow);
    for (int row = firstRow; row <= lastRow; ++row) {
      for (int column = firstColumn; column <= lastColumn; ++column) {
        std::vector<Record> &cell = m_cells[std::size_t(row) * std::size_t(m_columns) + std::size_t(column)];
        if (std::find(cell.begin(), cell.end(), record) == cell.end()) {
          cell.push_back(record);
        }
      }
    }
  }

  // Positions outside the bounds fall in the edge cells: the cells of two
  // boxes that meet always meet.
  void OverlapSearchIndex::cellRange(const Envelope &box, int &firstColumn, int &lastColumn,
                                     int &firstRow, int &lastRow) const {
    // The clamp is done on doubles, before the conversion, because converting a value outside the
    // range of int is undefined. With bounds starting at 0, cells of 4 and 3 columns, x = 9 gives
    // column 2, x = -5 gives 0 and x = 50 gives 2.
    const auto column = [this](double x) {
      const double at = std::floor((x - m_bounds.getMinX()) / m_cell);
      return int(std::max(0.0, std::min(double(m_columns - 1), at)));
    };
    const auto row = [this](double y) {
      const double at = std::floor((y - m_bounds.getMinY()) / m_cell);
      return int(std::max(0.0, std::min(double(m_rows - 1), at)));
    };
    if (m_bounds.isNull()) {
      firstColumn = lastColumn = firstRow = lastRow = 0;
      return;
    }
    firstColumn = column(box.getMinX() - m_margin);
    lastColumn = column(box.getMaxX() + m_margin);
    firstRow = row(box.getMinY() - m_margin);
    lastRow = row(box.getMaxY() + m_margin);
  }

  // Fills found with the live records that come after the area in the list order and whose stored
  // box meets its box, widened by the margin. This is a coarse filter, so the caller still has to
  // test the shapes. The area itself must have a record, or recordOf throws.
  void OverlapSearchIndex::candidates(ImageOverlap *area, std::vector<Record> &found) {
    found.clear();
    ++m_stamp;
    const std::uint64_t from = m_entries[std::size_t(recordOf(area))].order;
    const auto take = [this, from, &found](Record record) {
      Entry &entry = m_entries[std::size_t(record)];
      // A box can lie in several cells and also be in the noArea list; the stamp of this call lets
      // it in once. The test on the key drops the area itself along with the earlier ones.
      if (!entry.live || entry.stamp == m_stamp || entry.order <= from) return;
      entry.stamp = m_stamp;
      found.push_back(record);
    };
    // Areas without area are taken wherever they lie, since they may have no box to find them by.
    for (Record record : m_noArea) {
      take(record);
    }
    const geos::geom::MultiPolygon *polygon = area->Polygon();
    if (polygon && !polygon->isEmpty()) {
      Envelope box(*polygon->getEnvelopeInternal());
      box.expandBy(m_margin);
      int firstColumn, lastColumn, firstRow, lastRow;
      cellRange(box, firstColumn, lastColumn, firstRow, lastRow);
      for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
          std::vector<Record> &cell =
              m_cells[std::size_t(row) * std::size_t(m_columns) + std::size_t(column)];
          // Dead records leave the cells as they are met.
          cell.erase(std::remove_if(cell.begin(), cell.end(),
                                    [this](Record r) { return !m_entries[std::size_t(r)].live; }),
                     cell.end());
          for (Record record : cell) {
            if (m_entries[std::size_t(record)].box.intersects(box)) {
              take(record);
            }
          }
        }
      }
    }
    // Cells yield records in grid order; sorting by key restores the order of the list.
    std::sort(found.begin(), found.end(), [this](Record a, Record b) {
      return m_entries[std::size_t(a)].order < m_entries[std::size_t(b)].order;
    });
  }


  OverlapSearchIndex::Record OverlapSearchIndex::recordOf(const ImageOverlap *area) const {
    const auto found = m_records.find(area);
    if (found == m_records.end()) {
      throw programmerError("An area of the search has no record in its index");
    }
    return found->second;
  }

  // Entries are never erased, so a record number stays valid after removal, but the pointer may
  // then be stale. Ask isLive before following it.
  ImageOverlap *OverlapSearchIndex::areaOf(Record record) const {
    return m_entries[std::size_t(record)].area;
  }

  bool OverlapSearchIndex::isLive(Record record) const {
    return m_entries[std::size_t(record)].live;
  }

  // Walks both id lists in step, which works because serialIdsOf sorts them: for {0, 3} and {1, 3}
  // it passes 0, then 1, and stops at 3.
  bool OverlapSearchIndex::shareSerialNumber(const ImageOverlap *a, const ImageOverlap *b) const {
    const std::vector<int> &first = m_entries[std::size_t(recordOf(a))].serialIds;
    const std::vector<int> &second = m_entries[std::size_t(recordOf(b))].serialIds;
    auto i = first.begin();
    auto j = second.begin();
    while (i != first.end() && j != second.end()) {
      if (*i < *j) {
        ++i;
      }
      else if (*j < *i) {
        ++j;
      }
      else {
        return true;
      }
    }
    return false;
  }

  // Call it once the area is already in the list at that position. Its key goes midway between its
  // neighbours' keys, or KeyStep after the last one, so the other keys stay as they are.
  void OverlapSearchIndex::inserted(const QList<ImageOverlap *> &areas, int position) {
    const std::uint64_t before =
        position > 0 ? m_entries[std::size_t(recordOf(areas.at(position - 1)))].order : 0;
    std::uint64_t after = before + 2 * KeyStep;
    if (position + 1 < areas.size()) {
      after = m_entries[std::size_t(recordOf(areas.at(position + 1)))].order;
    }
    // No whole number fits between the neighbours. The area briefly shares its predecessor's key,
    // and the renumbering then separates them. A gap of KeyStep, 2 to the power 24, can be halved
    // 24 times before this happens.
    if (after - before < 2 && position > 0) {
      add(areas.at(position), before);
      renumberFrom(areas, position - 1);
      return;
    }
    add(areas.at(position), before + (after - before) / 2);
  }

  //! New keys from the area at the position on, the steps between them whole again.
  void OverlapSearchIndex::renumberFrom(const QList<ImageOverlap *> &areas, int position) {
    // The area at the position keeps its key, so the keys before it remain in order.
    std::uint64_t order = m_entries[std::size_t(recordOf(areas.at(position)))].order;
    for (int i = position + 1; i < areas.size(); ++i) {
      order += KeyStep;
      m_entries[std::size_t(recordOf(areas.at(i)))].order = order;
    }
  }

  void OverlapSearchIndex::removed(const ImageOverlap *area) {
    const Record record = recordOf(area);
    // The record stays in the grid cells, marked dead, and candidates clears it out when it next
    // visits them.
    m_entries[std::size_t(record)].live = false;
    m_records.erase(area);
    if (m_entries[std::size_t(record)].noArea) {
      m_noArea.erase(std::remove(m_noArea.begin(), m_noArea.end(), record), m_noArea.end());
    }
  }

  // Call it after the area's polygon has changed. The record leaves the noArea list first, so that
  // describe can enter it again without a duplicate.
  void OverlapSearchIndex::changed(ImageOverlap *area) {
    const Record record = recordOf(area);
    if (m_entries[std::size_t(record)].noArea) {
      m_noArea.erase(std::remove(m_noArea.begin(), m_noArea.end(), record), m_noArea.end());
      m_entries[std::size_t(record)].noArea = false;
    }
    describe(record);
  }

  // An area not yet in the list (one being made) gets its ids when it is inserted.
  void OverlapSearchIndex::serialNumbersChanged(const ImageOverlap *area) {
    const auto found = m_records.find(area);
    if (found != m_records.end()) {
      m_entries[std::size_t(found->second)].serialIds = serialIdsOf(area);
    }
  }

  // Turns serial numbers into small integers, so that later comparisons need no strings. Numbers
  // are given in order of first sight: areas with A, B and then B, C get {0, 1} and {1, 2}.
  std::vector<int> OverlapSearchIndex::serialIdsOf(const ImageOverlap *area) {
    std::vector<int> ids;
    ids.reserve(std::size_t(area->Size()));
    for (int i = 0; i < area->Size(); ++i) {
      const QString serialNumber = (*area)[i];
      auto found = m_serialIds.constFind(serialNumber);
      if (found == m_serialIds.constEnd()) {
        // The size is read before the insertion, so ids run from 0 without gaps.
        found = m_serialIds.insert(serialNumber, m_serialIds.size());
      }
      ids.push_back(found.value());
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
  }
}
