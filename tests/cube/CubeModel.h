#ifndef CubeModel_h
#define CubeModel_h

#include <algorithm>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

#include "Cube.h"
#include "CubeModelConversion.h"

namespace Tavi {
  namespace Testing {
    //! A block of pixels in cube coordinates, in 64 bits: areas far outside a cube stay exact.
    struct ModelArea {
      std::int64_t sample = 1, line = 1, band = 1;
      std::int64_t samples = 1, lines = 1, bands = 1;

      std::int64_t lastSample() const {
        return sample + samples - 1;
      }
      std::int64_t lastLine() const {
        return line + lines - 1;
      }
      std::int64_t lastBand() const {
        return band + bands - 1;
      }
      std::int64_t pixels() const {
        return samples * lines * bands;
      }
    };

    /**
     * Where a cube's pixels lie in its data file: chunks of one band, in
     * chunk-index order (chunk columns fastest, then chunk rows, then bands),
     * each stored at full size, so that the last chunk column and row are
     * padded past the cube's edges.
     */
    struct ModelLayout {
      Cube::Format format = Cube::Tile;
      std::int64_t samples = 1, lines = 1, bands = 1;
      std::int64_t chunkSamples = 1, chunkLines = 1;
      int elementSize = 4;
      //! File offset of the first DN byte.
      std::int64_t dataStart = 0;

      //! A band-sequential layout: whole lines, as many as fit 1 GiB and divide the line count.
      static ModelLayout bandSequential(std::int64_t samples, std::int64_t lines,
                                        std::int64_t bands, int elementSize,
                                        std::int64_t dataStart) {
        ModelLayout layout{Cube::Bsq, samples, lines, bands, samples, 1, elementSize, dataStart};
        std::int64_t maximum = (std::int64_t(1) << 30) / (samples * elementSize);
        maximum = std::max<std::int64_t>(maximum, 1);
        layout.chunkLines = lines;
        if (lines > maximum) {
          layout.chunkLines = 1;
          for (std::int64_t size = maximum; size > 1; size--) {
            if (lines % size == 0) {
              layout.chunkLines = size;
              break;
            }
          }
        }
        return layout;
      }

      static ModelLayout tiled(std::int64_t samples, std::int64_t lines, std::int64_t bands,
                               int elementSize, std::int64_t dataStart, std::int64_t tileSamples,
                               std::int64_t tileLines) {
        return {Cube::Tile, samples, lines, bands, tileSamples, tileLines, elementSize, dataStart};
      }

      std::int64_t chunksAcross() const {
        return (samples + chunkSamples - 1) / chunkSamples;
      }
      std::int64_t chunksDown() const {
        return (lines + chunkLines - 1) / chunkLines;
      }
      std::int64_t paddedSamples() const {
        return chunksAcross() * chunkSamples;
      }
      std::int64_t paddedLines() const {
        return chunksDown() * chunkLines;
      }
      __int128 bytesPerChunk() const {
        return __int128(chunkSamples) * chunkLines * elementSize;
      }
      __int128 dataBytes() const {
        return bytesPerChunk() * chunksAcross() * chunksDown() * bands;
      }
      //! The chunk of a pixel of the padded extent.
      std::int64_t chunkOf(std::int64_t sample, std::int64_t line, std::int64_t band) const {
        return (sample - 1) / chunkSamples + (line - 1) / chunkLines * chunksAcross() +
               (band - 1) * chunksAcross() * chunksDown();
      }
      //! The file offset just past a chunk.
      __int128 chunkEnd(std::int64_t chunk) const {
        return dataStart + (__int128(chunk) + 1) * bytesPerChunk();
      }
    };

    /**
     * What a cube must hold: the stored element of every pixel of its padded
     * extent, from which the value a read must return follows. A pixel whose
     * last write failed may hold its old or its new element until a read
     * shows which. It also keeps what the data file lost (chunks past a cut
     * of the file) and, while writes to the file fail, which chunks hold
     * written data that has not been flushed.
     */
    class CubeModel {
      public:
        CubeModel(const ModelLayout &layout, const ModelConversion &conversion,
                  StoredCode initial)
            : m_layout(layout), m_conversion(conversion), m_initial(initial),
              m_keptEnd(layout.dataStart + layout.dataBytes()) {
          if (paddedPixels() <= denseLimit) {
            m_dense.assign(size_t(paddedPixels()), initial);
          }
        }

        const ModelLayout &layout() const {
          return m_layout;
        }
        const ModelConversion &conversion() const {
          return m_conversion;
        }

        std::int64_t paddedPixels() const {
          return m_layout.paddedSamples() * m_layout.paddedLines() * m_layout.bands;
        }

        //! Bands as a read numbers them: entry v-1 is the physical band of band v.
        void setVirtualBands(const std::vector<int> &bands) {
          m_virtualBands = bands;
        }
        const std::vector<int> &virtualBands() const {
          return m_virtualBands;
        }
        bool hasVirtualBands() const {
          return !m_virtualBands.empty();
        }
        std::int64_t bandsShown() const {
          return m_virtualBands.empty() ? m_layout.bands : std::int64_t(m_virtualBands.size());
        }
        //! The physical band a read's band shows, 0 for none.
        std::int64_t physicalBand(std::int64_t band) const {
          if (!m_virtualBands.empty()) {
            if (band < 1 || band > std::int64_t(m_virtualBands.size())) return 0;
            band = m_virtualBands[size_t(band - 1)];
          }
          return (band >= 1 && band <= m_layout.bands) ? band : 0;
        }

        /*
         * A read or write reaches the chunks that the part of its area inside
         * the cube touches, and within them every pixel of its area, padding
         * included; an area that misses the cube reaches nothing.
         */
        bool reachesCube(const ModelArea &area) const {
          return std::max<std::int64_t>(area.sample, 1) <=
                     std::min<std::int64_t>(area.lastSample(), m_layout.samples) &&
                 std::max<std::int64_t>(area.line, 1) <=
                     std::min<std::int64_t>(area.lastLine(), m_layout.lines);
        }
        bool inPaddedPlane(std::int64_t sample, std::int64_t line) const {
          return sample >= 1 && sample <= m_layout.paddedSamples() && line >= 1 &&
                 line <= m_layout.paddedLines();
        }

        //! The chunks an area reaches, with bands numbered as a read or write numbers them.
        std::vector<std::int64_t> chunksReached(const ModelArea &area, bool virtualBands) const {
          std::vector<std::int64_t> chunks;
          if (!reachesCube(area)) {
            return chunks;
          }
          const std::int64_t firstColumn =
              (std::max<std::int64_t>(area.sample, 1) - 1) / m_layout.chunkSamples;
          const std::int64_t lastColumn =
              (std::min(area.lastSample(), m_layout.paddedSamples()) - 1) / m_layout.chunkSamples;
          const std::int64_t firstRow =
              (std::max<std::int64_t>(area.line, 1) - 1) / m_layout.chunkLines;
          const std::int64_t lastRow =
              (std::min(area.lastLine(), m_layout.paddedLines()) - 1) / m_layout.chunkLines;
          const std::int64_t bandLimit = virtualBands ? bandsShown() : m_layout.bands;
          for (std::int64_t band = std::max<std::int64_t>(area.band, 1);
               band <= std::min(area.lastBand(), bandLimit); band++) {
            const std::int64_t physical = virtualBands ? physicalBand(band) : band;
            if (physical < 1) continue;
            for (std::int64_t row = firstRow; row <= lastRow; row++) {
              for (std::int64_t column = firstColumn; column <= lastColumn; column++) {
                chunks.push_back(column + row * m_layout.chunksAcross() +
                                 (physical - 1) * m_layout.chunksAcross() * m_layout.chunksDown());
              }
            }
          }
          return chunks;
        }

        StoredCode code(std::int64_t sample, std::int64_t line, std::int64_t band) const {
          const std::int64_t index = indexOf(sample, line, band);
          if (!m_dense.empty()) {
            return m_dense[size_t(index)];
          }
          const auto found = m_sparse.find(index);
          return found == m_sparse.end() ? m_initial : found->second;
        }

        //! Whether a read may show this element: the pixel's, or the one before a failed write.
        bool allows(std::int64_t sample, std::int64_t line, std::int64_t band,
                    StoredCode observed) const {
          if (code(sample, line, band) == observed) return true;
          const auto other = m_other.find(indexOf(sample, line, band));
          return other != m_other.end() && other->second == observed;
        }
        bool allowsValue(std::int64_t sample, std::int64_t line, std::int64_t band,
                         double observed) const {
          const StoredCode bits = ModelConversion::doubleBits(observed);
          if (ModelConversion::doubleBits(m_conversion.valueOf(code(sample, line, band))) == bits) {
            return true;
          }
          const auto other = m_other.find(indexOf(sample, line, band));
          return other != m_other.end() &&
                 ModelConversion::doubleBits(m_conversion.valueOf(other->second)) == bits;
        }

        //! A read showed the pixel: from now on it holds what was seen.
        void settle(std::int64_t sample, std::int64_t line, std::int64_t band, double observed) {
          if (m_other.empty()) return;
          const auto other = m_other.find(indexOf(sample, line, band));
          if (other == m_other.end()) return;
          if (ModelConversion::doubleBits(m_conversion.valueOf(other->second)) ==
              ModelConversion::doubleBits(observed)) {
            set(sample, line, band, other->second);
          }
          m_other.erase(other);
        }

        //! A write of the element; an uncertain one (the write failed) may not have happened.
        void store(std::int64_t sample, std::int64_t line, std::int64_t band, StoredCode element,
                   bool certain) {
          const std::int64_t index = indexOf(sample, line, band);
          if (certain) {
            m_other.erase(index);
          }
          else if (code(sample, line, band) != element) {
            m_other.emplace(index, code(sample, line, band));
          }
          set(sample, line, band, element);
        }

        //! Nothing of the file past this offset is kept any more.
        void cutFileAt(__int128 end) {
          m_keptEnd = std::min(m_keptEnd, end);
        }
        bool isCut(std::int64_t chunk) const {
          return m_layout.chunkEnd(chunk) > m_keptEnd;
        }
        bool anyCut() const {
          return m_keptEnd < m_layout.dataStart + m_layout.dataBytes();
        }
        bool reachesCut(const ModelArea &area, bool virtualBands) const {
          if (!anyCut()) return false;
          for (std::int64_t chunk : chunksReached(area, virtualBands)) {
            if (isCut(chunk)) return true;
          }
          return false;
        }

        // While writes to the file fail: the chunks written since the last flush that worked.
        void noteWritten(const ModelArea &area, bool certain) {
          for (std::int64_t chunk : chunksReached(area, false)) {
            (certain ? m_dirty : m_maybeDirty).insert(chunk);
          }
        }
        void noteFlushed() {
          m_dirty.clear();
          m_maybeDirty.clear();
        }
        //! Whether a chunk written since the last flush reaches the offset at which writes fail.
        bool dirtyPast(__int128 limit, bool countUncertain) const {
          for (std::int64_t chunk : m_dirty) {
            if (m_layout.chunkEnd(chunk) > limit) return true;
          }
          if (countUncertain) {
            for (std::int64_t chunk : m_maybeDirty) {
              if (m_layout.chunkEnd(chunk) > limit) return true;
            }
          }
          return false;
        }

      private:
        //! Cubes up to this many pixels keep every element; larger ones only those written.
        static constexpr std::int64_t denseLimit = std::int64_t(1) << 23;

        std::int64_t indexOf(std::int64_t sample, std::int64_t line, std::int64_t band) const {
          return ((band - 1) * m_layout.paddedLines() + (line - 1)) * m_layout.paddedSamples() +
                 (sample - 1);
        }

        void set(std::int64_t sample, std::int64_t line, std::int64_t band, StoredCode element) {
          const std::int64_t index = indexOf(sample, line, band);
          if (!m_dense.empty()) {
            m_dense[size_t(index)] = element;
          }
          else {
            m_sparse[index] = element;
          }
        }

        ModelLayout m_layout;
        ModelConversion m_conversion;
        StoredCode m_initial;
        std::vector<StoredCode> m_dense;
        std::unordered_map<std::int64_t, StoredCode> m_sparse;
        //! The element a pixel held before a write that failed.
        std::unordered_map<std::int64_t, StoredCode> m_other;
        std::vector<int> m_virtualBands;
        __int128 m_keptEnd;
        std::set<std::int64_t> m_dirty;
        std::set<std::int64_t> m_maybeDirty;
    };
  }
}

#endif
