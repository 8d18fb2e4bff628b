// Writes the binary networks of the ControlNetFileFuzzer seed corpus: small
// networks of binary version 2 written by the library (empty, full points,
// obsolete point types, a point of every measure type), one of binary
// version 1 put together from its schema, and damaged forms of them (a cut
// point, sizes past the end). The corpus's PVL networks are the test
// fixtures of tests/data/control/.
//   tavi_fuzz_control_seeds CORPUS
#include <cstdio>
#include <fstream>
#include <string>

#include <QFile>
#include <QTemporaryDir>

#include "ControlNetFileV0001.pb.h"
#include "ControlNetFileV0002.h"
#include "ControlNetFileV0002.pb.h"
#include "FileName.h"

using namespace Tavi;

namespace {
  std::string folder;

  void header(ControlNetFileHeaderV0002 &message) {
    message.set_networkid("Seed network");
    message.set_targetname("Mars");
    message.set_created("2013-01-01T00:00:00");
    message.set_lastmodified("2013-01-02T00:00:00");
    message.set_description("A seed of the network file target");
    message.set_username("fuzz");
  }

  ControlPointFileEntryV0002 point(const std::string &id, ControlPointFileEntryV0002::PointType type,
                                   int measures, bool covariance) {
    ControlPointFileEntryV0002 message;
    message.set_id(id);
    message.set_type(type);
    message.set_choosername("seed");
    message.set_datetime("2013-01-01T00:00:00");
    message.set_apriorix(1000000.0);
    message.set_aprioriy(2000000.0);
    message.set_aprioriz(2500000.0);
    if (covariance) {
      for (double value : {100.0, 1.0, 2.0, 200.0, 3.0, 300.0}) message.add_aprioricovar(value);
      message.set_latitudeconstrained(true);
      message.set_aprioriradiussource(ControlPointFileEntryV0002::DEM);
      message.set_aprioriradiussourcefile("dem.cub");
    }
    for (int m = 0; m < measures; ++m) {
      ControlPointFileEntryV0002_Measure *measure = message.add_measures();
      measure->set_serialnumber("SN/" + id + "/" + std::to_string(m));
      measure->set_type(static_cast<ControlPointFileEntryV0002_Measure::MeasureType>(m % 4));
      measure->set_sample(10.5 + m);
      measure->set_line(20.25 + m);
      measure->set_sampleresidual(0.5);
      measure->set_linesigma(0.25);
      ControlPointFileEntryV0002_Measure_MeasureLogData *log = measure->add_log();
      log->set_doubledatatype(2 + m % 6);
      log->set_doubledatavalue(0.875);
    }
    if (measures > 1) message.set_referenceindex(1);
    return message;
  }

  std::string written(const ControlNetFileV0002 &network, const std::string &name) {
    const std::string path = folder + "/" + name;
    network.Write(FileName(QString::fromStdString(path)));
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  void write(const std::string &name, const std::string &bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  //! A version-1 file: its label, then the network and log messages where it says.
  void writeVersion1(const std::string &name) {
    ControlNetFileProtoV0001 network;
    network.mutable_pedigree()->set_version(1);
    network.mutable_pedigree()->set_date("2010/11/18");
    network.set_networkid("Seed network");
    network.set_targetname("Mars");
    ControlNetLogDataProtoV0001 logs;
    for (int p = 0; p < 3; ++p) {
      ControlNetFileProtoV0001_PBControlPoint *old = network.add_points();
      old->set_id("V1-" + std::to_string(p));
      old->set_type(p == 0 ? ControlNetFileProtoV0001_PBControlPoint::Ground
                           : ControlNetFileProtoV0001_PBControlPoint::Tie);
      old->set_apriorix(1000000.0);
      old->set_aprioriy(2000000.0);
      old->set_aprioriz(2500000.0);
      if (p == 0) {
        for (double value : {100.0, 1.0, 2.0, 200.0, 3.0, 300.0}) old->add_aprioricovar(value);
      }
      ControlNetLogDataProtoV0001_Point *pointLog = logs.add_points();
      for (int m = 0; m < 2; ++m) {
        ControlNetFileProtoV0001_PBControlPoint_PBControlMeasure *measure = old->add_measures();
        measure->set_serialnumber("SN/" + std::to_string(m));
        measure->set_type(ControlNetFileProtoV0001_PBControlPoint_PBControlMeasure::Manual);
        measure->mutable_measurement()->set_sample(1.5);
        measure->mutable_measurement()->set_line(2.5);
        ControlNetLogDataProtoV0001_Point_Measure_DataEntry *entry =
            pointLog->add_measures()->add_loggedmeasuredata();
        entry->set_datatype(2);
        entry->set_datavalue(0.9);
      }
      old->set_referenceindex(0);
    }
    const std::string core = network.SerializeAsString();
    const std::string log = logs.SerializeAsString();
    std::string label = "Object = ProtoBuffer\n  Object = Core\n    StartByte = 65536\n    Bytes = " +
                        std::to_string(core.size()) + "\n  End_Object\n  Object = LogData\n"
                        "    StartByte = " + std::to_string(65536 + core.size()) +
                        "\n    Bytes = " + std::to_string(log.size()) +
                        "\n  End_Object\n  Group = ControlNetworkInfo\n    Version = 1\n"
                        "  End_Group\nEnd_Object\nEnd\n";
    label.resize(65536, '\0');
    write(name, label + core + log);
  }
}

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS\n", argv[0]);
    return 1;
  }
  folder = std::string(argv[1]) + "/ControlNetFileFuzzer";

  ControlNetFileV0002 empty;
  header(empty.HeaderMessage());
  written(empty, "binary-v2-empty.net");

  ControlNetFileV0002 small;
  header(small.HeaderMessage());
  small.PointMessages().push_back(point("P1", ControlPointFileEntryV0002::Constrained, 4, true));
  small.PointMessages().push_back(point("P2", ControlPointFileEntryV0002::Free, 2, false));
  small.PointMessages().push_back(point("P3", ControlPointFileEntryV0002::Fixed, 1, false));
  const std::string bytes = written(small, "binary-v2-small.net");

  ControlNetFileV0002 obsolete;
  header(obsolete.HeaderMessage());
  obsolete.PointMessages().push_back(point("Tie", ControlPointFileEntryV0002::obsolete_Tie, 2, true));
  obsolete.PointMessages().push_back(point("Ground", ControlPointFileEntryV0002::obsolete_Ground, 2, false));
  written(obsolete, "binary-v2-obsolete-types.net");

  // The last point cut short, and the file cut inside its header.
  write("binary-v2-cut-point.net", bytes.substr(0, bytes.size() - 7));
  write("binary-v2-cut-header.net", bytes.substr(0, 65536 + 10));

  writeVersion1("binary-v1.net");
  return 0;
}
