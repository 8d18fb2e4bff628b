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

#include "ControlNetFileV0002.h"
#include "ControlNetSeedMessages.h"
#include "FileName.h"

using namespace Tavi;

namespace {
  std::string folder;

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
    ControlNetLogDataProtoV0001 logs;
    Fuzzing::seedVersion1(3, 2, network, logs);
    const std::string core = network.SerializeAsString();
    const std::string log = logs.SerializeAsString();
    std::string label = Fuzzing::version1Label(65536, core.size(), 65536 + core.size(), log.size());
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
  Fuzzing::seedHeader(empty.HeaderMessage());
  written(empty, "binary-v2-empty.net");

  ControlNetFileV0002 small;
  Fuzzing::seedHeader(small.HeaderMessage());
  small.PointMessages().push_back(Fuzzing::seedPoint("P1", ControlPointFileEntryV0002::Constrained, 4, true));
  small.PointMessages().push_back(Fuzzing::seedPoint("P2", ControlPointFileEntryV0002::Free, 2, false));
  small.PointMessages().push_back(Fuzzing::seedPoint("P3", ControlPointFileEntryV0002::Fixed, 1, false));
  const std::string bytes = written(small, "binary-v2-small.net");

  ControlNetFileV0002 obsolete;
  Fuzzing::seedHeader(obsolete.HeaderMessage());
  obsolete.PointMessages().push_back(Fuzzing::seedPoint("Tie", ControlPointFileEntryV0002::obsolete_Tie, 2, true));
  obsolete.PointMessages().push_back(Fuzzing::seedPoint("Ground", ControlPointFileEntryV0002::obsolete_Ground, 2, false));
  written(obsolete, "binary-v2-obsolete-types.net");

  // The last point cut short, and the file cut inside its header.
  write("binary-v2-cut-point.net", bytes.substr(0, bytes.size() - 7));
  write("binary-v2-cut-header.net", bytes.substr(0, 65536 + 10));

  writeVersion1("binary-v1.net");
  return 0;
}
