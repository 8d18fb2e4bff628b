/*
 * Checks how serial numbers and observation numbers are composed from a label by way of
 * translation tables, and what is returned or raised when that fails. The tests write a label for
 * a chosen spacecraft and instrument, compose from the file or from the label in memory, and
 * compare the text. Some go a level lower, to the translated keyword group and its key count, or
 * look up the images of a list by observation.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QString>

#include "ErrorExpectations.h"
#include "IException.h"
#include "MiniatureDataArea.h"
#include "ObservationNumber.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "QtPrinting.h"
#include "SerialNumber.h"
#include "SerialNumberList.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! The data area of this process, made before its first composition.
  const MiniatureDataArea &area() {
    return MiniatureDataArea::ofProcess();
  }

  // The blanks and the mixed case in observation and frame are there to show that composition
  // leaves values as they are.
  ImageLabel image(const QString &instrument, const QString &spacecraft = "TESTSAT") {
    ImageLabel label;
    label.spacecraft = spacecraft;
    label.instrument = instrument;
    label.observation = "Orbit 12 b";
    label.frame = "mixedCase";
    return label;
  }

  class SerialNumbers : public ::testing::Test {
    protected:
      void SetUp() override { area(); }
  };
}

// Each row: the image, its serial and observation numbers, "" where the
// composition falls back (to "Unknown", or to the file's name part).
TEST_F(SerialNumbers, ComposeFromTheTablesOrFallBack) {
  const struct {
    const char *name;
    ImageLabel label;
    QString serial;
    QString observation;
  } cases[] = {
      // The highest version of the table wins; the numbers, not the order of
      // the groups, give the order; blanks and case stay.
      {"keyed.lbl", image("KEYED"), "TESTSAT/Orbit 12 b/mixedCase", "TESTSAT/Orbit 12 b"},
      {"plain.lbl", image("PLAIN"), "TESTSAT/Orbit 12 b/mixedCase", "TESTSAT/Orbit 12 b/mixedCase"},
      {"single.lbl", image("SINGLE"), "mixedCase", "mixedCase"},
      {"onekey.lbl", image("ONEKEY"), "TESTSAT/Orbit 12 b/mixedCase", "TESTSAT"},
      {"toomany.lbl", image("TOOMANY"), "TESTSAT/Orbit 12 b/mixedCase", ""},
      {"other.lbl", image("KEYED", "OTHERSAT"), "OTHERSAT/mixedCase", "OTHERSAT/mixedCase"},
      // A keyword besides the numbered ones: the count names one too many.
      {"extra.lbl", image("EXTRA"), "", ""},
      {"nowhere.lbl", image("KEYED", "NOWHERE"), "", ""},
      {"mystery.lbl", image("KEYED", "MYSTERY"), "", ""},
      {"unknown.instrument.lbl", image("LENS"), "", ""},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(row.name);
    const QString file = area().writeLabel(row.name, row.label);
    Pvl label(file);
    // The fallback is the whole file name with its extension; the row with two dots shows that
    // nothing is cut at a dot.
    const QString serialFallback = row.serial.isEmpty() ? QString(row.name) : row.serial;
    const QString observationFallback =
        row.observation.isEmpty() ? QString(row.name) : row.observation;

    EXPECT_EQ(row.serial.isEmpty() ? "Unknown" : row.serial, SerialNumber::Compose(label));
    // This label was read from a file and knows its name, so the fallback works as it does when a
    // file name is passed.
    EXPECT_EQ(serialFallback, SerialNumber::Compose(label, true));
    EXPECT_EQ(serialFallback, SerialNumber::Compose(file, true));
    EXPECT_EQ(row.observation.isEmpty() ? "Unknown" : row.observation,
              ObservationNumber::Compose(label));
    EXPECT_EQ(observationFallback, ObservationNumber::Compose(file, true));
  }
}

TEST_F(SerialNumbers, ALabelWithoutAFileFallsBackToUnknown) {
  Pvl label(area().writeLabel("memory.lbl", image("EXTRA")));
  Pvl inMemory;
  // Copies the cube object into a label that never had a file, so there is no name to fall back
  // to.
  inMemory.addObject(label.findObject("TaviCube"));
  EXPECT_EQ("Unknown", SerialNumber::Compose(inMemory, true));
  EXPECT_EQ("Unknown", ObservationNumber::Compose(inMemory, true));
}

TEST_F(SerialNumbers, AFileThatCannotBeReadRaisesTheReadersError) {
  const QString missing = area().path() + "/images/missing.lbl";
  // The permitted fallback covers a failed composition, not an unreadable file.
  EXPECT_THROW(SerialNumber::Compose(missing, true), IException);
  EXPECT_THROW(ObservationNumber::Compose(missing, true), IException);
}

TEST_F(SerialNumbers, TheGroupsCarryTheKeyCountThatComposes) {
  Pvl keyed(area().writeLabel("keyed.lbl", image("KEYED")));
  PvlGroup serial = SerialNumber::FindSerialTranslation(keyed);
  EXPECT_EQ("SerialNumberKeywords", serial.name());
  // Three numbered keywords and the count. Keyword3 stands first, so composition has to go by the
  // number in the name, not by position in the group.
  ASSERT_EQ(4, serial.keywords());
  EXPECT_EQ("Keyword3", serial[0].name());
  EXPECT_EQ("ObservationKeys", serial[3].name());
  EXPECT_EQ("3", serial["ObservationKeys"][0]);
  EXPECT_EQ("", serial["ObservationKeys"].unit(0));
  // A count of 0 still gives the first key; 2 joins the first two with a slash.
  EXPECT_EQ("TESTSAT", SerialNumber::CreateSerialNumber(serial, 0));
  EXPECT_EQ("TESTSAT/Orbit 12 b", SerialNumber::CreateSerialNumber(serial, 2));

  PvlGroup observation = ObservationNumber::FindObservationTranslation(keyed);
  // The observation side carries its own count: 2 keys against the 3 of the serial number, which
  // drops the frame.
  EXPECT_EQ("2", observation["ObservationKeys"][0]);

  Pvl extra(area().writeLabel("extra.lbl", image("EXTRA")));
  PvlGroup withNote = SerialNumber::FindSerialTranslation(extra);
  // The count comes to 3 although EXTRA has two numbered keywords. Composing with 3 asks for a key
  // that does not exist and throws, while 2 works.
  EXPECT_EQ("3", withNote["ObservationKeys"][0]);
  EXPECT_THROW(SerialNumber::CreateSerialNumber(withNote, 3), IException);
  EXPECT_EQ("TESTSAT/Orbit 12 b", SerialNumber::CreateSerialNumber(withNote, 2));

  Pvl mystery(area().writeLabel("mystery.lbl", image("KEYED", "MYSTERY")));
  // Compose turns this failure into Unknown; the lower-level calls let it through.
  EXPECT_THROW(SerialNumber::FindSerialTranslation(mystery), IException);
  EXPECT_THROW(ObservationNumber::FindObservationTranslation(mystery), IException);
}

// A table that is missing is looked for again at the next composition.
TEST_F(SerialNumbers, AMissingTableIsLookedForAgain) {
  const QString file = area().writeLabel("late.lbl", image("LATE"));
  EXPECT_EQ("late.lbl", SerialNumber::Compose(file, true));
  EXPECT_EQ("late.lbl", ObservationNumber::Compose(file, true));
  // Both composers have failed once by now. A remembered failure would keep giving late.lbl after
  // the table appears.
  area().lateTable();
  EXPECT_EQ("mixedCase", SerialNumber::Compose(file, true));
  EXPECT_EQ("mixedCase", ObservationNumber::Compose(file, true));
}

TEST_F(SerialNumbers, ObservationsOfAListAreFoundThroughItsFiles) {
  SerialNumberList list(false);
  QStringList serials;
  for (const char *observation : {"B1", "B10", "B2"}) {
    ImageLabel label = image("PLAIN");
    label.observation = observation;
    list.add(area().writeLabel(QString(observation) + ".lbl", label));
    serials << list.serialNumber(list.size() - 1);
  }
  ImageLabel keyed = image("KEYED");
  keyed.frame = "k";
  list.add(area().writeLabel("k.lbl", keyed));

  EXPECT_EQ("TESTSAT/B10/mixedCase", SerialNumber::ComposeObservation(serials[1], list));
  EXPECT_EQ("TESTSAT/Orbit 12 b", SerialNumber::ComposeObservation("TESTSAT/Orbit 12 b/k", list));
  EXPECT_THROW(SerialNumber::ComposeObservation("TESTSAT/B3/mixedCase", list), IException);

  ObservationNumber numbers;
  // Matches by leading text: TESTSAT/B1 also finds B10, unlike possibleSerialNumbers of the list,
  // which compares whole observation numbers. An empty text begins all four serial numbers, and
  // case counts, so testsat finds none.
  EXPECT_EQ(std::vector<QString>({serials[0], serials[1]}), numbers.PossibleSerial("TESTSAT/B1", list));
  EXPECT_EQ(4u, numbers.PossibleSerial("", list).size());
  EXPECT_TRUE(numbers.PossibleSerial("testsat", list).empty());
}
