#ifndef DafWriter_h
#define DafWriter_h

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KernelFileWriter.h"

namespace Tavi {
  namespace Testing {
    /**
     * Writes double precision array files (the container of SPK, CK and
     * binary PCK kernels) in either byte order, from the published layout:
     * a file record, a comment area of 1000 bytes per record ending in EOT,
     * then for each group of summaries a summary record, its name record and
     * the data of its segments. Tests change the image to make damaged files.
     * Plain C++, so that benchmarks can write their kernels too.
     */
    class DafWriter {
      public:
        DafWriter(const std::string &identification, int doubleComponents, int integerComponents)
            : m_identification(identification), m_nd(doubleComponents), m_ni(integerComponents) {}

        //! The byte order of the file; this machine's order when not called.
        DafWriter &bigEndian(bool big) {
          m_big = big;
          m_orderChosen = true;
          return *this;
        }

        //! Leaves the format word and the transfer probe blank, as files written before 2002 do.
        DafWriter &withoutFormatWord() {
          m_formatWord = false;
          return *this;
        }

        DafWriter &comments(const std::vector<std::string> &lines) {
          m_comments = lines;
          return *this;
        }

        /**
         * Appends a segment: its double components, its integer components
         * without the two data addresses (which the writer appends), its data
         * and its name.
         */
        DafWriter &segment(const std::vector<double> &doubles, const std::vector<int> &integers,
                           const std::vector<double> &data, const std::string &name = "SEGMENT") {
          if (static_cast<int>(doubles.size()) != m_nd || static_cast<int>(integers.size()) + 2 != m_ni) {
            throw std::logic_error("a DAF segment summary has the wrong number of components");
          }
          m_segments.push_back(Segment{doubles, integers, data, name});
          return *this;
        }

        //! The bytes of the whole file.
        std::string image() const {
          bool big = m_orderChosen ? m_big : machineIsBigEndian();
          std::string bytes(RecordBytes, '\0');
          int words = m_nd + (m_ni + 1) / 2;
          int perRecord = 125 / words;
          std::string commentText = commentArea();
          int commentRecords = static_cast<int>((commentText.size() + 999) / 1000);
          for (int r = 0; r < commentRecords; ++r) {
            std::string record(RecordBytes, '\0');
            std::string part = commentText.substr(static_cast<size_t>(r) * 1000, 1000);
            std::memcpy(&record[0], part.data(), part.size());
            bytes += record;
          }
          int forward = 2 + commentRecords;
          int previous = 0;
          int backward = forward;
          int64_t free = 1;
          size_t first = 0;
          int record = forward;
          while (true) {
            size_t count = std::min(m_segments.size() - first, static_cast<size_t>(perRecord));
            std::string summaries(RecordBytes, '\0'), names(RecordBytes, '\0');
            int64_t address = static_cast<int64_t>(record + 1) * 128 + 1;
            std::vector<double> data;
            for (size_t i = 0; i < count; ++i) {
              const Segment &segment = m_segments[first + i];
              std::vector<int> integers = segment.integers;
              integers.push_back(static_cast<int>(address));
              integers.push_back(static_cast<int>(address + segment.data.size() - 1));
              address += static_cast<int64_t>(segment.data.size());
              data.insert(data.end(), segment.data.begin(), segment.data.end());
              size_t at = 24 + i * static_cast<size_t>(words) * 8;
              for (int d = 0; d < m_nd; ++d) {
                putDouble(summaries, at + 8 * d, segment.doubles[static_cast<size_t>(d)], big);
              }
              for (int n = 0; n < m_ni; ++n) {
                putInt(summaries, at + 8 * m_nd + 4 * n, integers[static_cast<size_t>(n)], big);
              }
              std::string name = segment.name.substr(0, static_cast<size_t>(words) * 8);
              name.resize(static_cast<size_t>(words) * 8, ' ');
              std::memcpy(&names[i * static_cast<size_t>(words) * 8], name.data(), name.size());
            }
            first += count;
            int dataRecords = static_cast<int>((data.size() + 127) / 128);
            int next = first < m_segments.size() ? record + 2 + dataRecords : 0;
            putDouble(summaries, 0, next, big);
            putDouble(summaries, 8, previous, big);
            putDouble(summaries, 16, static_cast<double>(count), big);
            std::string dataBytes(static_cast<size_t>(dataRecords) * RecordBytes, '\0');
            for (size_t w = 0; w < data.size(); ++w) {
              putDouble(dataBytes, 8 * w, data[w], big);
            }
            bytes += summaries + names + dataBytes;
            backward = record;
            free = address;
            if (next == 0) {
              // The data of the last segments may end inside their last record.
              bytes.resize(static_cast<size_t>(record + 1) * RecordBytes + data.size() * 8);
              break;
            }
            previous = record;
            record = next;
          }
          writeFileRecord(bytes, big, forward, backward, free);
          return bytes;
        }

        //! Writes the image to the path and returns the path.
        std::string write(const std::string &path) const {
          return writeImage(path, image());
        }

        static std::string writeImage(const std::string &path, const std::string &bytes) {
          return KernelFileWriter::write(path, bytes);
        }

        static bool machineIsBigEndian() {
          const uint16_t probe = 1;
          unsigned char first = 0;
          std::memcpy(&first, &probe, 1);
          return first == 0;
        }

        static void putInt(std::string &bytes, size_t at, int32_t value, bool big) {
          put(bytes, at, value, big);
        }

        static void putDouble(std::string &bytes, size_t at, double value, bool big) {
          put(bytes, at, value, big);
        }

        //! Every 100th value (the 100th, the 200th, ...) of those before the last, as segment directories hold them.
        static std::vector<double> everyHundredth(const std::vector<double> &values) {
          std::vector<double> directory;
          for (size_t k = 100; k < values.size(); k += 100) {
            directory.push_back(values[k - 1]);
          }
          return directory;
        }

      private:
        struct Segment {
          std::vector<double> doubles;
          std::vector<int> integers;
          std::vector<double> data;
          std::string name;
        };

        static const int RecordBytes = 1024;

        template <typename Number>
        static void put(std::string &bytes, size_t at, Number value, bool big) {
          unsigned char raw[sizeof(Number)];
          std::memcpy(raw, &value, sizeof(Number));
          if (big != machineIsBigEndian()) {
            std::reverse(raw, raw + sizeof(Number));
          }
          std::memcpy(&bytes[at], raw, sizeof(Number));
        }

        std::string commentArea() const {
          if (m_comments.empty()) {
            return std::string();
          }
          std::string text;
          for (const std::string &line : m_comments) {
            text += line;
            text += '\0';
          }
          return text + '\x04';
        }

        void writeFileRecord(std::string &bytes, bool big, int forward, int backward, int64_t free) const {
          std::string id = m_identification;
          id.resize(8, ' ');
          std::memcpy(&bytes[0], id.data(), 8);
          putInt(bytes, 8, m_nd, big);
          putInt(bytes, 12, m_ni, big);
          std::string internal = "TAVI TEST KERNEL";
          internal.resize(60, ' ');
          std::memcpy(&bytes[16], internal.data(), 60);
          putInt(bytes, 76, forward, big);
          putInt(bytes, 80, backward, big);
          putInt(bytes, 84, static_cast<int32_t>(free), big);
          if (m_formatWord) {
            std::memcpy(&bytes[88], big ? "BIG-IEEE" : "LTL-IEEE", 8);
            const unsigned char probe[28] = {0x46, 0x54, 0x50, 0x53, 0x54, 0x52, 0x3a, 0x0d, 0x3a, 0x0a,
                                             0x3a, 0x0d, 0x0a, 0x3a, 0x0d, 0x00, 0x3a, 0x81, 0x3a, 0x10,
                                             0xce, 0x3a, 0x45, 0x4e, 0x44, 0x46, 0x54, 0x50};
            std::memcpy(&bytes[699], probe, sizeof(probe));
          }
          else {
            std::memset(&bytes[88], ' ', 8);
          }
        }

        std::string m_identification;
        int m_nd;
        int m_ni;
        bool m_big = false;
        bool m_orderChosen = false;
        bool m_formatWord = true;
        std::vector<std::string> m_comments;
        std::vector<Segment> m_segments;
    };
  }
}

#endif
