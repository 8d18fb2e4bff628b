// A serial-number table and an image label (the two separated by a line of
// "%%"). The table translates the label as the composers translate one
// (every group of it, its ObservationKeys counted) and the numbered
// keywords are joined into a serial number. The label is then named by
// the data area the tests build (missions TESTSAT, OTHERSAT and NOWHERE,
// instruments of several tables): its serial and observation numbers are
// composed, and lists of it alone and of it twice are made as serial-number
// and observation lists and asked about every entry. An entry is found at
// its own index by serial number and by file; only the library's own errors
// may end any of these.
#include <sstream>
#include <string>

#include <QDir>
#include <QString>

#include "FuzzEnvironment.h"
#include "IException.h"
#include "IString.h"
#include "MiniatureDataArea.h"
#include "ObservationNumber.h"
#include "ObservationNumberList.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlTranslationManager.h"
#include "SerialNumber.h"
#include "SerialNumberList.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;
using Tavi::Testing::MiniatureDataArea;

namespace {
  void translateWithTable(const std::string &table, Pvl &label) {
    Pvl translated;
    try {
      std::istringstream in(table);
      PvlTranslationManager translator(label, in);
      translator.Auto(translated);
    }
    catch (IException &) {
      return;
    }
    try {
      Pvl plain;
      std::istringstream again(table);
      again >> plain;
      PvlGroup &keywords = translated.findGroup("SerialNumberKeywords", Pvl::Traverse);
      const int keys = plain.hasKeyword("ObservationKeys")
                           ? toInt(plain["ObservationKeys"][0])
                           : keywords.keywords();
      SerialNumber::CreateSerialNumber(keywords, keys);
    }
    catch (IException &) {
    }
  }

  void askList(SerialNumberList &list) {
    for (int i = 0; i < list.size(); i++) {
      const QString serial = list.serialNumber(i);
      const QString file = list.fileName(i);
      if (list.serialNumberIndex(serial) != i || list.fileNameIndex(file) != i) {
        FuzzEnvironment::fail("a list entry is not found at its own index",
                              serial.toStdString() + " " + file.toStdString());
      }
      list.observationNumber(i);
      list.spacecraftInstrumentId(i);
      try {
        list.possibleSerialNumbers(list.observationNumber(i));
      }
      catch (IException &) {
      }
    }
  }

  void composeFromDataArea(const std::string &text) {
    const QString one = FuzzEnvironment::writeScratchFile("image1.lbl", text);
    FuzzEnvironment::writeScratchFile("image2.lbl", text);
    try {
      Pvl label(one);
      SerialNumber::Compose(label, true);
      ObservationNumber::Compose(label, false);
    }
    catch (IException &) {
      return;
    }
    const QString single = FuzzEnvironment::writeScratchFile("single.lis", "image1.lbl\n");
    const QString twice = FuzzEnvironment::writeScratchFile("twice.lis", "image1.lbl\nimage2.lbl\n");
    for (const QString &listFile : {single, twice}) {
      for (bool checkTarget : {true, false}) {
        try {
          SerialNumberList list(listFile, checkTarget);
          askList(list);
        }
        catch (IException &) {
        }
        try {
          ObservationNumberList observations(listFile, checkTarget);
          for (int i = 0; i < observations.observationSize(); i++) {
            observations.hasObservationNumber(observations.observationNumber(i));
          }
          askList(observations);
        }
        catch (IException &) {
        }
      }
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  MiniatureDataArea::ofProcess();
  // The lists name their images relative to the scratch folder.
  QDir::setCurrent(FuzzEnvironment::scratchFolder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::vector<std::string> parts = FuzzEnvironment::parts(FuzzEnvironment::text(data, size), 2);
  Pvl label;
  if (!FuzzEnvironment::readLabel(reinterpret_cast<const uint8_t *>(parts[1].data()),
                                  parts[1].size(), label)) {
    return 0;
  }
  translateWithTable(parts[0], label);
  composeFromDataArea(parts[1]);
  return 0;
}
