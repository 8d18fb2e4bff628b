#ifndef DskWriter_h
#define DskWriter_h

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "DafWriter.h"

namespace Tavi {
  namespace Testing {
    //! A triangular plate model: vertices in kilometres and 1-based vertex IDs, three per plate.
    struct PlateSolid {
      std::vector<double> vertices;
      std::vector<int> plates;

      int vertexCount() const { return static_cast<int>(vertices.size() / 3); }
      int plateCount() const { return static_cast<int>(plates.size() / 3); }

      //! A cube of edge 2·half about the origin, two plates a face, wound outward.
      static PlateSolid cube(double half) {
        PlateSolid solid;
        for (int i = 0; i < 8; ++i) {
          solid.vertices.insert(solid.vertices.end(),
                                {(i & 1) ? half : -half, (i & 2) ? half : -half, (i & 4) ? half : -half});
        }
        // Faces as corner bit masks, counter-clockwise seen from outside.
        const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto &face : faces) {
          solid.plates.insert(solid.plates.end(), {face[0] + 1, face[1] + 1, face[2] + 1,
                                                   face[0] + 1, face[2] + 1, face[3] + 1});
        }
        return solid;
      }

      //! The octahedron |x| + |y| + |z| = r, one plate an octant, wound outward.
      static PlateSolid octahedron(double r) {
        PlateSolid solid;
        solid.vertices = {r, 0, 0, -r, 0, 0, 0, r, 0, 0, -r, 0, 0, 0, r, 0, 0, -r};
        for (int sx : {1, -1}) {
          for (int sy : {1, -1}) {
            for (int sz : {1, -1}) {
              int x = sx > 0 ? 1 : 2, y = sy > 0 ? 3 : 4, z = sz > 0 ? 5 : 6;
              if (sx * sy * sz > 0) {
                solid.plates.insert(solid.plates.end(), {x, y, z});
              }
              else {
                solid.plates.insert(solid.plates.end(), {x, z, y});
              }
            }
          }
        }
        return solid;
      }

      /**
       * A sphere of radius r with vertices on rings of equal latitude steps
       * (rings - 1 rings between the poles, each of `around` vertices):
       * 2·around·(rings - 1) plates, wound outward. Every vertex lies on the
       * sphere; the plates lie inside it.
       */
      static PlateSolid sphere(double r, int around, int rings) {
        PlateSolid solid;
        const double pi = std::acos(-1.0);
        solid.vertices.insert(solid.vertices.end(), {0, 0, r});
        for (int ring = 1; ring < rings; ++ring) {
          double colatitude = pi * ring / rings;
          for (int k = 0; k < around; ++k) {
            double longitude = 2 * pi * k / around;
            solid.vertices.insert(solid.vertices.end(),
                                  {r * std::sin(colatitude) * std::cos(longitude),
                                   r * std::sin(colatitude) * std::sin(longitude), r * std::cos(colatitude)});
          }
        }
        solid.vertices.insert(solid.vertices.end(), {0, 0, -r});
        const int south = 2 + (rings - 1) * around;
        auto at = [around](int ring, int k) { return 2 + (ring - 1) * around + (k % around); };
        for (int k = 0; k < around; ++k) {
          solid.plates.insert(solid.plates.end(), {1, at(1, k), at(1, k + 1)});
          solid.plates.insert(solid.plates.end(), {south, at(rings - 1, k + 1), at(rings - 1, k)});
        }
        for (int ring = 1; ring + 1 < rings; ++ring) {
          for (int k = 0; k < around; ++k) {
            solid.plates.insert(solid.plates.end(), {at(ring, k), at(ring + 1, k), at(ring + 1, k + 1)});
            solid.plates.insert(solid.plates.end(), {at(ring, k), at(ring + 1, k + 1), at(ring, k + 1)});
          }
        }
        return solid;
      }
    };

    /**
     * Writes DSK files (DAS files whose segment list holds type 2 plate
     * segments) in either byte order, from the published layout: a file
     * record, one directory record, a cluster of double and one of integer
     * records. Each segment gets a voxel grid of one voxel holding every
     * plate and its vertex-plate lists. Tests change the image to make
     * damaged files. Plain C++, so that benchmarks can write their models too.
     */
    class DskWriter {
      public:
        DskWriter &bigEndian(bool big) {
          m_big = big;
          return *this;
        }

        //! Appends a segment of the solid for a body (its centre) in a frame.
        DskWriter &segment(const PlateSolid &solid, int body = 2000433, int frame = 10000, int dataType = 2) {
          m_segments.push_back(Segment{solid, body, frame, dataType});
          return *this;
        }

        //! The bytes of the whole file.
        std::string image() const {
          std::vector<int32_t> integers = {1000000, m_segments.empty() ? -1 : 4, -1};
          std::vector<double> doubles;
          int previous = -1;
          for (const Segment &segment : m_segments) {
            int descriptorAt = static_cast<int>(integers.size()) + 1;
            std::vector<int32_t> component = integerComponent(segment.solid);
            std::vector<double> reals = doubleComponent(segment);
            integers.insert(integers.end(), {previous, -1, descriptorAt + 7, static_cast<int32_t>(component.size()),
                                             static_cast<int32_t>(doubles.size()),
                                             static_cast<int32_t>(reals.size()), 0, 0});
            if (previous != -1) {
              integers[static_cast<size_t>(previous)] = descriptorAt;  // forward pointer of the one before
            }
            integers.insert(integers.end(), component.begin(), component.end());
            doubles.insert(doubles.end(), reals.begin(), reals.end());
            integers[2] = descriptorAt;
            previous = descriptorAt;
          }
          const int doubleRecords = static_cast<int>((doubles.size() + 127) / 128);
          const int integerRecords = static_cast<int>((integers.size() + 255) / 256);
          std::string bytes(static_cast<size_t>(2 + doubleRecords + integerRecords) * RecordBytes, '\0');
          writeFileRecord(bytes);
          std::vector<int32_t> directory(256, 0);
          directory[4] = doubles.empty() ? 0 : 1;
          directory[5] = static_cast<int32_t>(doubles.size());
          directory[6] = 1;
          directory[7] = static_cast<int32_t>(integers.size());
          // The double cluster, then the integer one (the next type); a file
          // without doubles starts with the integer cluster.
          if (doubleRecords > 0) {
            directory[8] = 2;
            directory[9] = doubleRecords;
            directory[10] = integerRecords;
          }
          else {
            directory[8] = 3;
            directory[9] = integerRecords;
          }
          for (size_t i = 0; i < directory.size(); ++i) {
            put(bytes, RecordBytes + 4 * i, directory[i]);
          }
          for (size_t i = 0; i < doubles.size(); ++i) {
            put(bytes, 2 * RecordBytes + 8 * i, doubles[i]);
          }
          const size_t integersAt = static_cast<size_t>(2 + doubleRecords) * RecordBytes;
          for (size_t i = 0; i < integers.size(); ++i) {
            put(bytes, integersAt + 4 * i, integers[i]);
          }
          return bytes;
        }

        std::string write(const std::string &path) const {
          std::string bytes = image();
          std::ofstream stream(path, std::ios::binary | std::ios::trunc);
          stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
          if (!stream) {
            throw std::runtime_error("cannot write the plate model " + path);
          }
          return path;
        }

        static const int RecordBytes = 1024;

        //! The byte offset of the first integer record in an image of this writer.
        static size_t integerRecordsAt(const std::string &image) {
          int32_t doubleRecords = 0;
          std::memcpy(&doubleRecords, &image[RecordBytes + 36], 4);
          return static_cast<size_t>(2 + (isNative(image) ? doubleRecords : swapped(doubleRecords))) * RecordBytes;
        }

        static bool isNative(const std::string &image) {
          return (image.compare(84, 8, "BIG-IEEE") == 0) == DafWriter::machineIsBigEndian();
        }

        //! Puts an integer in the image in the image's own byte order.
        static void putIn(std::string &image, size_t at, int32_t value) {
          int32_t stored = isNative(image) ? value : swapped(value);
          std::memcpy(&image[at], &stored, 4);
        }

      private:
        struct Segment {
          PlateSolid solid;
          int body;
          int frame;
          int dataType;
        };

        static int32_t swapped(int32_t value) {
          unsigned char raw[4];
          std::memcpy(raw, &value, 4);
          std::reverse(raw, raw + 4);
          std::memcpy(&value, raw, 4);
          return value;
        }

        void put(std::string &bytes, size_t at, int32_t value) const {
          DafWriter::putInt(bytes, at, value, m_big);
        }

        void put(std::string &bytes, size_t at, double value) const {
          DafWriter::putDouble(bytes, at, value, m_big);
        }

        void writeFileRecord(std::string &bytes) const {
          std::memcpy(&bytes[0], "DAS/DSK ", 8);
          std::string name = "TAVI TEST PLATE MODEL";
          name.resize(60, ' ');
          std::memcpy(&bytes[8], name.data(), 60);
          std::memcpy(&bytes[84], m_big ? "BIG-IEEE" : "LTL-IEEE", 8);
          const unsigned char ftp[28] = {0x46, 0x54, 0x50, 0x53, 0x54, 0x52, 0x3a, 0x0d, 0x3a, 0x0a,
                                         0x3a, 0x0d, 0x0a, 0x3a, 0x0d, 0x00, 0x3a, 0x81, 0x3a, 0x10,
                                         0xce, 0x3a, 0x45, 0x4e, 0x44, 0x46, 0x54, 0x50};
          std::memcpy(&bytes[699], ftp, sizeof(ftp));
        }

        // Counts, plates, then one voxel holding every plate, the vertex-plate
        // lists and the coarse grid of that one voxel.
        static std::vector<int32_t> integerComponent(const PlateSolid &solid) {
          const int nv = solid.vertexCount(), np = solid.plateCount();
          std::vector<std::vector<int32_t>> platesOfVertex(static_cast<size_t>(nv));
          for (int p = 0; p < np; ++p) {
            for (int k = 0; k < 3; ++k) {
              platesOfVertex[static_cast<size_t>(solid.plates[static_cast<size_t>(3 * p + k)] - 1)].push_back(p + 1);
            }
          }
          std::vector<int32_t> vertexPointers, vertexPlates;
          for (const auto &plates : platesOfVertex) {
            vertexPointers.push_back(static_cast<int32_t>(vertexPlates.size()) + 1);
            vertexPlates.push_back(static_cast<int32_t>(plates.size()));
            vertexPlates.insert(vertexPlates.end(), plates.begin(), plates.end());
          }
          std::vector<int32_t> component = {nv, np, 1, 1, 1, 1, 1, 1, np + 1,
                                            static_cast<int32_t>(vertexPlates.size())};
          component.insert(component.end(), solid.plates.begin(), solid.plates.end());
          component.push_back(1);
          component.push_back(np);
          for (int p = 1; p <= np; ++p) {
            component.push_back(p);
          }
          component.insert(component.end(), vertexPointers.begin(), vertexPointers.end());
          component.insert(component.end(), vertexPlates.begin(), vertexPlates.end());
          component.push_back(1);
          return component;
        }

        static std::vector<double> doubleComponent(const Segment &segment) {
          const PlateSolid &solid = segment.solid;
          double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
          double radius = 0;
          for (size_t i = 0; i < solid.vertices.size(); i += 3) {
            for (int a = 0; a < 3; ++a) {
              low[a] = std::min(low[a], solid.vertices[i + a]);
              high[a] = std::max(high[a], solid.vertices[i + a]);
            }
            double r = std::sqrt(solid.vertices[i] * solid.vertices[i] + solid.vertices[i + 1] * solid.vertices[i + 1] +
                                 solid.vertices[i + 2] * solid.vertices[i + 2]);
            radius = std::max(radius, r);
          }
          const double pi = std::acos(-1.0);
          std::vector<double> d = {1.0, static_cast<double>(segment.body), 2.0, static_cast<double>(segment.dataType),
                                   static_cast<double>(segment.frame), 1.0};
          d.resize(16, 0.0);
          d.insert(d.end(), {-pi, pi, -pi / 2, pi / 2, 0.0, radius, -1e10, 1e10});
          d.insert(d.end(), {low[0], high[0], low[1], high[1], low[2], high[2]});
          double edge = 0;
          for (int a = 0; a < 3; ++a) {
            edge = std::max(edge, high[a] - low[a]);
          }
          const double margin = 0.01 * edge;
          d.insert(d.end(), {low[0] - margin, low[1] - margin, low[2] - margin, edge + 2 * margin});
          d.insert(d.end(), solid.vertices.begin(), solid.vertices.end());
          return d;
        }

        bool m_big = false;
        std::vector<Segment> m_segments;
    };
  }
}

#endif
