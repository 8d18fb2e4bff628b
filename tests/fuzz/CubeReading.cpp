#include "CubeReading.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "Brick.h"
#include "Cube.h"
#include "IException.h"
#include "LineManager.h"
#include "SampleManager.h"

namespace Tavi {
  namespace Fuzzing {
    namespace {
      /**
       * The pixels read per input: a cube of this size is read whole, and
       * one of a million lines by a million samples still ends well within
       * the targets' time limit. Memory is not bounded here: a buffer the
       * process cannot hold fails to allocate, which is the library's error.
       */
      const long long pixelsPerInput = 1024LL * 1024;

      //! Positions 1..count, or its edges and middle when reading all would pass the bound.
      std::vector<int> positions(int count, bool all) {
        std::vector<int> result;
        if (all) {
          for (int i = 1; i <= count; i++) {
            result.push_back(i);
          }
          return result;
        }
        for (long long p : {1LL, 2LL, (count + 1LL) / 2, count - 1LL, 1LL * count}) {
          if (p >= 1 && p <= count && std::find(result.begin(), result.end(), p) == result.end()) {
            result.push_back(int(p));
          }
        }
        return result;
      }

      class CubeReader {
        public:
          explicit CubeReader(const Cube &cube) : m_cube(cube) {}

          void readAll() {
            const long long whole = 1LL * m_cube.sampleCount() * m_cube.lineCount() * m_cube.bandCount();
            const bool all = whole <= pixelsPerInput;
            const std::vector<int> bands = positions(m_cube.bandCount(), all);
            attempt([&] { readLines(bands, positions(m_cube.lineCount(), all)); });
            attempt([&] { readColumns(bands); });
            readCorners();
          }

        private:
          //! Runs one read; the library's error ends that read only. Says whether it read.
          static bool attempt(const std::function<void()> &read) {
            try {
              read();
              return true;
            }
            catch (IException &) {
              return false;
            }
          }

          //! The first line is read whatever its size: only the memory limit stands in its way.
          bool afford(long long pixels) {
            if (m_spent > 0 && m_spent + pixels > pixelsPerInput) {
              return false;
            }
            m_spent += pixels;
            return true;
          }

          /**
           * After a line of a band fails only the band's last line is tried:
           * a short file fails every line after its end, and building each
           * of those errors would spend the time limit on one kind of read.
           */
          void readLines(const std::vector<int> &bands, const std::vector<int> &lines) {
            LineManager line(m_cube);
            for (int band : bands) {
              for (size_t i = 0; i < lines.size(); i++) {
                if (!afford(m_cube.sampleCount())) {
                  return;
                }
                const bool read = attempt([&] {
                  line.SetLine(lines[i], band);
                  m_cube.read(line);
                });
                if (!read && i + 2 < lines.size()) {
                  i = lines.size() - 2;
                }
              }
            }
          }

          void readColumns(const std::vector<int> &bands) {
            SampleManager column(m_cube);
            for (int band : {bands.front(), bands.back()}) {
              for (int sample : {1, m_cube.sampleCount()}) {
                if (!afford(m_cube.lineCount())) {
                  return;
                }
                attempt([&] {
                  column.SetSample(sample, band);
                  m_cube.read(column);
                });
              }
            }
          }

          //! Blocks of 3 x 3 x 2 that reach one pixel past each corner of the cube.
          void readCorners() {
            attempt([&] {
              Brick block(m_cube, 3, 3, 2);
              for (long long sample : {-1LL, m_cube.sampleCount() - 1LL}) {
                for (long long line : {-1LL, m_cube.lineCount() - 1LL}) {
                  for (long long band : {0LL, 1LL * m_cube.bandCount()}) {
                    attempt([&] {
                      block.SetBasePosition(int(sample), int(line), int(band));
                      m_cube.read(block);
                    });
                  }
                }
              }
            });
          }

          const Cube &m_cube;
          long long m_spent = 0;
      };
    }

    void openAndReadCube(const QString &file) {
      Cube cube;
      try {
        cube.open(file, "r");
        cube.label();
        cube.labelSize(true);
      }
      catch (IException &) {
        return;
      }
      CubeReader(cube).readAll();
    }
  }
}
