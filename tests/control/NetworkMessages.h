/*
 * Builds control network messages with fixed, predictable values and checks what comes back once
 * they have been through a file. A full point hands each of its measures to the measure builder,
 * while a bare point sets the two fields of each measure itself. A test can put a header and
 * points into a ControlNetFileV0002, write it, and then compare the messages read back, the raw
 * bytes of the file, or what a separate Python process makes of it. The helpers keep no state
 * between calls.
 */
#ifndef NetworkMessages_h
#define NetworkMessages_h

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include "ControlNetFileV0002.h"
#include "ControlNetFileV0002.pb.h"
#include "PeerTool.h"

namespace Tavi {
  namespace Testing {
    /**
     * Version-2 network messages for the file tests: a header, a point with
     * every field of the schema set, and networks of generated points, with
     * ways to compare messages and files whole.
     */
    inline void fillHeader(ControlNetFileHeaderV0002 &header, const std::string &target = "Mars") {
      // The point message sizes are left unset. sameMessages clears them on both sides, so a
      // header filled here can still be compared with one read from a file.
      header.set_networkid("Test network");
      header.set_targetname(target);
      header.set_created("2011-02-03T04:05:06");
      header.set_lastmodified("2012-03-04T05:06:07");
      header.set_description("A network of the file tests");
      header.set_username("tester");
    }


    //! A measure with its position, residuals, sigmas and two log entries.
    inline void fillMeasure(ControlPointFileEntryV0002_Measure &measure, const std::string &serial,
                            double sample) {
      measure.set_serialnumber(serial);
      measure.set_type(ControlPointFileEntryV0002_Measure::RegisteredSubPixel);
      measure.set_sample(sample);
      measure.set_line(sample * 2 + 0.25);
      measure.set_sampleresidual(0.5);
      measure.set_lineresidual(-0.75);
      measure.set_choosername("registration");
      measure.set_datetime("2012-01-01T00:00:00");
      measure.set_diameter(12.5);
      measure.set_apriorisample(sample - 1);
      measure.set_aprioriline(sample * 2 - 1);
      measure.set_samplesigma(0.125);
      measure.set_linesigma(0.0625);
      // add_log() appends an entry that the measure owns and returns a pointer for filling it, so
      // nothing is deleted here. The two entries differ in type and value, which makes a swapped
      // pair show up in a comparison.
      ControlPointFileEntryV0002_Measure_MeasureLogData *fit = measure.add_log();
      fit->set_doubledatatype(2);
      fit->set_doubledatavalue(0.875);
      ControlPointFileEntryV0002_Measure_MeasureLogData *shift = measure.add_log();
      shift->set_doubledatatype(5);
      shift->set_doubledatavalue(1.5);
    }


    //! A constrained point on Mars with a priori and adjusted positions and covariances.
    inline ControlPointFileEntryV0002 fullPoint(const std::string &id, int measures = 3) {
      ControlPointFileEntryV0002 point;
      point.set_id(id);
      point.set_type(ControlPointFileEntryV0002::Constrained);
      point.set_choosername("seedgrid");
      point.set_datetime("2011-05-06T07:08:09");
      point.set_editlock(true);
      point.set_ignore(true);
      point.set_aprioriradiussource(ControlPointFileEntryV0002::DEM);
      point.set_aprioriradiussourcefile("$base/dems/molaMarsPlanetaryRadius0005.cub");
      point.set_apriorisurfpointsource(ControlPointFileEntryV0002::Basemap);
      point.set_apriorisurfpointsourcefile("basemap.cub");
      point.set_latitudeconstrained(true);
      point.set_longitudeconstrained(true);
      point.set_radiusconstrained(true);
      point.set_apriorix(1000000.0);
      point.set_aprioriy(2000000.0);
      point.set_aprioriz(2500000.0);
      point.set_adjustedx(1000010.0);
      point.set_adjustedy(2000020.0);
      point.set_adjustedz(2500030.0);
      // Six values are as many as the upper triangle of a symmetric 3 by 3 matrix holds; read row
      // by row, 100, 200 and 300 fall on its diagonal. The adjusted values are a quarter of these
      // (25, 0.25, 0.5, 50, 0.75, 75), so the two lists cannot be mistaken for each other.
      for (double value : {100.0, 1.0, 2.0, 200.0, 3.0, 300.0}) {
        point.add_aprioricovar(value);
        point.add_adjustedcovar(value / 4);
      }
      // For the id P1 and three measures this gives the serials SN/P1/0, SN/P1/1 and SN/P1/2 at
      // samples 10, 20 and 30.
      for (int m = 0; m < measures; ++m) {
        fillMeasure(*point.add_measures(), "SN/" + id + "/" + std::to_string(m), 10.0 * (m + 1));
      }
      // The index counts from zero: with two or more measures the reference is the second one, and
      // a single measure can be named only by 0.
      point.set_referenceindex(measures > 1 ? 1 : 0);
      return point;
    }


    //! A free point with nothing but its id, type and measures.
    inline ControlPointFileEntryV0002 barePoint(const std::string &id, int measures = 2) {
      ControlPointFileEntryV0002 point;
      point.set_id(id);
      point.set_type(ControlPointFileEntryV0002::Free);
      // The serials follow the same pattern as in a full point, so points of one network need
      // different ids to keep their serials apart.
      for (int m = 0; m < measures; ++m) {
        ControlPointFileEntryV0002_Measure *measure = point.add_measures();
        measure->set_serialnumber("SN/" + id + "/" + std::to_string(m));
        measure->set_type(ControlPointFileEntryV0002_Measure::Candidate);
      }
      return point;
    }


    // The partial form of serialization does not check for required fields, so an incomplete
    // message still gives bytes to compare.
    inline std::string bytesOf(const google::protobuf::MessageLite &message) {
      return message.SerializePartialAsString();
    }


    //! Whether two networks hold the same messages, byte for byte.
    inline ::testing::AssertionResult sameMessages(const ControlNetFileV0002 &expected,
                                                   const ControlNetFileV0002 &actual) {
      // The headers are copied because the sizes are cleared before comparing, and the arguments
      // must stay as they are. The sizes only describe the lengths of the serialized points, which
      // the loop below compares in full.
      ControlNetFileHeaderV0002 expectedHeader = expected.HeaderMessage();
      ControlNetFileHeaderV0002 actualHeader = actual.HeaderMessage();
      expectedHeader.clear_pointmessagesizes();
      actualHeader.clear_pointmessagesizes();
      if (bytesOf(expectedHeader) != bytesOf(actualHeader)) {
        return ::testing::AssertionFailure() << "headers differ:\n"
                                             << expectedHeader.DebugString() << "----\n"
                                             << actualHeader.DebugString();
      }
      // This check comes before the loop, which indexes both lists by the expected count and would
      // run past the end of a shorter actual list.
      if (expected.PointMessages().size() != actual.PointMessages().size()) {
        return ::testing::AssertionFailure() << expected.PointMessages().size() << " points, not "
                                             << actual.PointMessages().size();
      }
      for (size_t i = 0; i < expected.PointMessages().size(); ++i) {
        // Points are compared by position, so the same points in another order count as different.
        // The first mismatch ends the comparison, and later ones are not reported.
        if (bytesOf(expected.PointMessages()[i]) != bytesOf(actual.PointMessages()[i])) {
          return ::testing::AssertionFailure() << "point " << i << " differs:\n"
                                               << expected.PointMessages()[i].DebugString()
                                               << "----\n"
                                               << actual.PointMessages()[i].DebugString();
        }
      }
      return ::testing::AssertionSuccess();
    }


    // A file that cannot be opened gives an empty array, just as an empty file does.
    inline QByteArray fileBytes(const QString &path) {
      QFile file(path);
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }


    // The ASSERT macros return from the enclosing function, which must therefore be void. A
    // failure here ends this helper but not the test that called it.
    inline void writeBytes(const QString &path, const QByteArray &bytes) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      ASSERT_EQ(bytes.size(), file.write(bytes));
    }


    /**
     * Python's own Protocol Buffers over a binary version-2 file, from the
     * schema alone: the script's lines run after the file's `data`, its
     * `header` message and the offset `at` of its first point are read,
     * with the schema's module as `schema`. The module is made in the folder.
     */
    inline PeerResult readWithPythonProtocolBuffers(const QString &folder, const QString &path,
                                                    const char *script) {
      // protoc requires the schema to lie under the proto path, hence the same directory in both
      // arguments.
      const PeerResult generated =
          runPeer("/usr/bin/protoc", {"--python_out=" + folder,
                                      "--proto_path=" TAVI_SOURCE_DIR "/src/control",
                                      TAVI_SOURCE_DIR "/src/control/ControlNetFileV0002.proto"});
      // A failed generation is returned as the result, so the caller sees protoc's errors instead
      // of a Python import error.
      if (!generated.ok) return generated;
      // The label is the text before the first zero byte. HeaderStartByte is used as an offset
      // from zero: with a start of 65536 and a size of 200, the header is bytes 65536 to 65735 and
      // `at` becomes 65736. The caller's script is appended as it stands, so its lines must begin
      // without indentation.
      return runPython(
          QString("import re, sys\n"
                  "sys.path.insert(0, sys.argv[1])\n"
                  "import ControlNetFileV0002_pb2 as schema\n"
                  "data = open(sys.argv[2], 'rb').read()\n"
                  "label = data[:65536].split(b'\\0')[0].decode()\n"
                  "start = int(re.search(r'HeaderStartByte\\s*=\\s*(\\d+)', label).group(1))\n"
                  "size = int(re.search(r'HeaderBytes\\s*=\\s*(\\d+)', label).group(1))\n"
                  "header = schema.ControlNetFileHeaderV0002.FromString(data[start:start + size])\n"
                  "at = start + size\n") +
              script,
          {folder, path});
    }
  }
}

#endif
