/*
 * Puts one network file through three independent passes: building the network model, a binary
 * round trip that is compared message by message, and a PVL round trip that is not compared. A
 * library error in the first pass is dropped and the others still run, but a failed plain read
 * ends the check, since both round trips write from that one network. Both copies go to fixed
 * names in the scratch folder.
 */
#include "ControlNetChecks.h"

#include <memory>
#include <string>

#include "ControlNet.h"
#include "ControlNetFileV0002.h"
#include "ControlNetFileV0002.pb.h"
#include "ControlNetVersioner.h"
#include "FileName.h"
#include "FuzzEnvironment.h"
#include "IException.h"

namespace Tavi {
  namespace Fuzzing {
    namespace {
      std::unique_ptr<ControlNetFileV0002> readNetwork(const QString &path) {
        return std::unique_ptr<ControlNetFileV0002>(ControlNetVersioner::Read(FileName(path)));
      }

      // Works on a copy of the header with the list of point sizes cleared, so a point that merely
      // encodes to another length is not reported as a header difference. Partial serialization
      // skips the check for required fields.
      std::string headerBytes(const ControlNetFileV0002 &network) {
        ControlNetFileHeaderV0002 header = network.HeaderMessage();
        header.clear_pointmessagesizes();
        return header.SerializePartialAsString();
      }

      //! Empty when both hold the same messages, else what differs.
      std::string difference(const ControlNetFileV0002 &written, const ControlNetFileV0002 &read) {
        if (headerBytes(written) != headerBytes(read)) {
          return "header:\n" + written.HeaderMessage().DebugString() + "----\n" +
                 read.HeaderMessage().DebugString();
        }
        if (written.PointMessages().size() != read.PointMessages().size()) {
          return std::to_string(written.PointMessages().size()) + " points written, " +
                 std::to_string(read.PointMessages().size()) + " read";
        }
        // The counts are equal by now, so one index serves both lists, and the first differing
        // point ends the comparison.
        for (size_t i = 0; i < written.PointMessages().size(); ++i) {
          if (written.PointMessages()[i].SerializePartialAsString() !=
              read.PointMessages()[i].SerializePartialAsString()) {
            return "point " + std::to_string(i) + ":\n" + written.PointMessages()[i].DebugString() +
                   "----\n" + read.PointMessages()[i].DebugString();
          }
        }
        return "";
      }
    }


    void checkNetworkFile(const QString &input) {
      // The network model builds its points from the file as a program does.
      try {
        ControlNet net(input, nullptr);
      }
      catch (IException &) {
      }

      std::unique_ptr<ControlNetFileV0002> network;
      try {
        network = readNetwork(input);
      }
      catch (IException &) {
        return;
      }

      const QString binary = FuzzEnvironment::scratchFolder() + "/again.net";
      bool written = false;
      try {
        ControlNetVersioner::Write(FileName(binary), *network, false);
        written = true;
      }
      catch (IException &) {
      }
      // A network the writer refuses is no finding; once the write succeeds, a failed read is one.
      if (written) {
        std::unique_ptr<ControlNetFileV0002> again;
        try {
          again = readNetwork(binary);
        }
        catch (IException &e) {
          // The comparison below relies on this call not returning, because again is still null
          // here.
          FuzzEnvironment::fail("a network written as binary does not read back",
                                e.toString(false).toStdString());
        }
        const std::string differs = difference(*network, *again);
        if (!differs.empty()) {
          FuzzEnvironment::fail("a network written as binary reads back otherwise", differs);
        }
      }

      const QString text = FuzzEnvironment::scratchFolder() + "/again.pvl";
      try {
        ControlNetVersioner::Write(FileName(text), *network, true);
        // The returned network is freed at once; only the reading matters.
        readNetwork(text);
      }
      catch (IException &) {
      }
    }
  }
}
