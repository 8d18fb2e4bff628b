/*
 * Checks lists of images that are looked up by position, serial number or file name, and the
 * grouping of such a list into observations. The helpers write small labels into a data area
 * shared by the process; a test adds them to a list, singly or through a list file, and compares
 * positions, names and error text. Composition reads its tables from that area, so the fixture
 * makes it before a test body runs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QFile>
#include <QString>
#include <QStringList>

#include "ErrorExpectations.h"
#include "IException.h"
#include "MiniatureDataArea.h"
#include "ObservationNumberList.h"
#include "PreferenceSetting.h"
#include "Progress.h"
#include "QtPrinting.h"
#include "SerialNumberList.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! The data area of this process, made before its first composition.
  const MiniatureDataArea &area() {
    // One area serves the tests of a process, so each test writes under file names of its own.
    // Names meant to be missing, such as absent.lbl, must not be written by another test.
    return MiniatureDataArea::ofProcess();
  }

  //! A PLAIN image: its serial number is TESTSAT/<observation>/<frame>.
  ImageLabel plain(const QString &observation, const QString &frame,
                   const QString &target = "Mars") {
    // The spacecraft stays at the label's default, which gives the TESTSAT in front. For PLAIN the
    // observation number is the whole serial number, so two frames of one observation do not
    // group.
    ImageLabel label;
    label.instrument = "PLAIN";
    label.observation = observation;
    label.frame = frame;
    label.target = target;
    return label;
  }

  //! A KEYED image: observation TESTSAT/<observation>, serial number TESTSAT/<observation>/<frame>.
  ImageLabel keyed(const QString &observation, const QString &frame) {
    ImageLabel label;
    label.observation = observation;
    label.frame = frame;
    return label;
  }

  // Gives the text of one user error in a chain. Callers add the line break between links
  // themselves, so the last link ends without one.
  QString user(const QString &message) {
    return "**USER ERROR** " + message;
  }

  // Walks the list by position and asks both lookups to lead back there. The files must be
  // distinct: a file listed twice is found at its first entry, so the second would fail. ASSERT_EQ
  // returns from this helper, not from the calling test.
  void expectUnchanged(SerialNumberList &list, const QStringList &serials) {
    ASSERT_EQ(serials.size(), list.size());
    for (int i = 0; i < serials.size(); i++) {
      EXPECT_EQ(serials[i], list.serialNumber(i));
      EXPECT_EQ(i, list.serialNumberIndex(serials[i]));
      EXPECT_EQ(i, list.fileNameIndex(list.fileName(i)));
    }
  }

  class SerialNumberLists : public ::testing::Test {
    protected:
      void SetUp() override { area(); }
  };
}

// The list file mixes its three names with a comment line, an empty line and words after a name;
// none of these may become an image or part of a file name.
TEST_F(SerialNumberLists, AListFileGivesItsImagesInOrder) {
  QStringList files;
  for (const char *frame : {"3", "1", "2"}) {
    files << area().writeLabel(QString("f%1.lbl").arg(frame), plain("o", frame));
  }
  Progress progress;
  SerialNumberList list(area().writeList("three.lis", {"# the images", files[0], "", files[1],
                                                        files[2] + " trailing words"}),
                        true, &progress);

  expectUnchanged(list, {"TESTSAT/o/3", "TESTSAT/o/1", "TESTSAT/o/2"});
  EXPECT_EQ(files[1], list.fileName(1));
  EXPECT_EQ(files[1], list.fileName("TESTSAT/o/1"));
  EXPECT_EQ("TESTSAT/o/2", list.serialNumber(files[2]));
  EXPECT_EQ("TESTSAT/o/3", list.observationNumber(0));
  EXPECT_EQ("TESTSAT/PLAIN", list.spacecraftInstrumentId(0));
  EXPECT_EQ("Creating Tavi 3 serial numbers from list file.", progress.Text());
  // One step more than the three images. The comment and the empty line are not counted.
  EXPECT_EQ(4, progress.MaximumSteps());
  EXPECT_EQ(4, progress.CurrentStep());

  SerialNumberList copy(list);
  copy.Delete("TESTSAT/o/3");
  EXPECT_EQ(3, list.size());
  EXPECT_EQ(2, copy.size());
}

// A list written in UTF-8 names images whose names and labels hold text
// outside ASCII; an older list in Latin-1 bytes names them as well.
TEST_F(SerialNumberLists, ListsAndLabelsInUtf8GiveTheirImagesAndSerialNumbersWhole) {
  // A list's entry ends at its first blank.
  const QStringList texts = {QString::fromUtf8("Jérôme_café"), QString::fromUtf8("Ωmega-λόγος"),
                             QString::fromUtf8("地図点"), QString::fromUtf8("smile🙂")};
  QStringList files, serials;
  for (const QString &text : texts) {
    // The blank before the 1 shows that blanks in a label's value reach the serial number,
    // although a blank would cut a file name short in the list.
    files << area().writeLabel(text + ".lbl", plain(text, text + " 1"));
    serials << "TESTSAT/" + text + "/" + text + " 1";
  }
  SerialNumberList list(area().writeList(QString::fromUtf8("liste_é.lis"), files), true);
  expectUnchanged(list, serials);
  for (int i = 0; i < files.size(); i++) EXPECT_EQ(files[i], list.fileName(i));

  // Only the first name can be written in Latin-1. Its accented letters become single bytes
  // followed by plain characters, which is malformed as UTF-8, so the two encodings cannot be
  // confused here.
  QFile older(area().path() + "/images/older.lis");
  ASSERT_TRUE(older.open(QIODevice::WriteOnly));
  older.write(files[0].toLatin1() + "\n");
  older.close();
  SerialNumberList fromOlder(older.fileName(), true);
  expectUnchanged(fromOlder, {serials[0]});
}

// A list Windows Notepad wrote: a byte-order mark before its first name and
// CRLF line ends. The mark stayed in the first name, a file that is not there.
TEST_F(SerialNumberLists, AListWithAByteOrderMarkAndCrlfLinesGivesItsImages) {
  const QString first = area().writeLabel("w1.lbl", plain("o", "w1"));
  const QString second = area().writeLabel("w2.lbl", plain("o", "w2"));
  // Opened without QIODevice::Text, so the mark and the line ends go to disk exactly as given on
  // any platform.
  QFile list(area().path() + "/images/windows.lis");
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write("\xEF\xBB\xBF" + first.toUtf8() + "\r\n" + second.toUtf8() + "\r\n");
  list.close();
  SerialNumberList serials(list.fileName(), true);
  expectUnchanged(serials, {"TESTSAT/o/w1", "TESTSAT/o/w2"});
  EXPECT_EQ(first, serials.fileName(0));
}

// The refusal of one image ends the constructor, so no shorter list is left behind. The error
// names the list, then the image, then the reason.
TEST_F(SerialNumberLists, ABadListFileFailsAsAWholeWithItsCauses) {
  const QString mars = area().writeLabel("mars.lbl", plain("o", "m"));
  const QString venus = area().writeLabel("venus.lbl", plain("o", "v", "Venus"));
  const QString list = area().writeList("targets.lis", {mars, venus});
  expectFailure([&]() { SerialNumberList serials(list); }, IException::UserError,
                user("Can't open or invalid file list [" + list + "].\n") +
                    user("FileName [" + venus + "] can not be added to serial number list.\n") +
                    user("Target name of [VENUS] from file [" + venus +
                         "] does not match [MARS]."));
  // Without the check the same list is good.
  EXPECT_EQ(2, SerialNumberList(list, false).size());

  const QString missing = area().path() + "/images/none.lis";
  expectFailure([&]() { SerialNumberList serials(missing); }, IException::UserError,
                user("Can't open or invalid file list [" + missing + "].\n") +
                    "**I/O ERROR** Unable to open [" + missing + "].");
  // A list with nothing but a comment counts as empty and is refused, not turned into a list of
  // size 0.
  const QString empty = area().writeList("empty.lis", {"# nothing"});
  expectFailure([&]() { SerialNumberList serials(empty); }, IException::UserError,
                user("Can't open or invalid file list [" + empty + "].\n") +
                    user("File [" + empty + "] contains no data."));
}

TEST_F(SerialNumberLists, RefusedImagesLeaveTheListAsItWas) {
  SerialNumberList list;
  const QString first = area().writeLabel("first.lbl", plain("o", "1", "mars"));
  list.add(first);
  // The same file spelled with an extra ./ in its path. The text differs, so the duplicate is
  // recognised by its serial number, and the message gives both spellings as they were passed.
  const QString again = area().path() + "/images/./first.lbl";
  expectFailure([&]() { list.add(again); }, IException::UserError,
                user("FileName [" + again + "] can not be added to serial number list.\n") +
                    user("Duplicate, serial number [TESTSAT/o/1] from files [" + first +
                         "] and [" + again + "]."));

  // A target written in another case is the same target.
  list.add(area().writeLabel("second.lbl", plain("o", "2", "MARS")));

  ImageLabel extra = plain("o", "3");
  extra.instrument = "EXTRA";
  const QString unknown = area().writeLabel("unknown.lbl", extra);
  expectFailure([&]() { list.add(unknown); }, IException::UserError,
                user("FileName [" + unknown + "] can not be added to serial number list.\n") +
                    user("Invalid serial number [Unknown] from file [" + unknown + "]."));
  expectUnchanged(list, {"TESTSAT/o/1", "TESTSAT/o/2"});

  // With the fallback permitted it comes in under its file's name.
  list.add(unknown, true);
  EXPECT_EQ("unknown.lbl", list.serialNumber(2));
  EXPECT_EQ("unknown.lbl", list.observationNumber(2));

  // The label must be readable before anything else is tried.
  const QString missing = area().path() + "/images/missing.lbl";
  EXPECT_THROW(list.add(missing), IException);
  // S is a serial number the list does not hold, so the unreadable label is the sole reason for
  // this refusal.
  EXPECT_THROW(list.add("S", missing), IException);
  EXPECT_EQ(3, list.size());
}

// The target is compared and kept before the serial number is judged. EXTRA then fails for its
// serial number, yet VENUS stays as the list's target, so a later Mars image is refused although
// the list is empty.
TEST_F(SerialNumberLists, TheFirstTargetComparedStaysEvenWhenItsImageIsRefused) {
  SerialNumberList list;
  ImageLabel extra = plain("o", "1", "Venus");
  extra.instrument = "EXTRA";
  const QString refused = area().writeLabel("refusedvenus.lbl", extra);
  EXPECT_THROW(list.add(refused), IException);
  EXPECT_EQ(0, list.size());
  const QString mars = area().writeLabel("latermars.lbl", plain("o", "1"));
  expectFailure([&]() { list.add(mars); }, IException::UserError,
                user("FileName [" + mars + "] can not be added to serial number list.\n") +
                    user("Target name of [MARS] from file [" + mars +
                         "] does not match [VENUS]."));
}

TEST_F(SerialNumberLists, AnImageWithoutInstrumentGroupIsComparedThroughItsMapping) {
  ImageLabel mapped = plain("o", "1");
  mapped.instrumentGroup = false;
  mapped.mappingTarget = "Mars";
  const QString file = area().writeLabel("mapped.lbl", mapped);
  ImageLabel bare = mapped;
  bare.mappingTarget = "";
  const QString bareFile = area().writeLabel("bare.lbl", bare);

  SerialNumberList list;
  // Without the fallback a missing Instrument group ends the comparison, even though the Mapping
  // group names a target. With the fallback, as in the last add below, the Mapping group's target
  // is used.
  expectFailure([&]() { list.add(file); }, IException::UserError,
                user("FileName [" + file + "] can not be added to serial number list.\n") +
                    user("Unable to find Instrument group in " + file + " for comparing target."));
  expectFailure([&]() { list.add(bareFile, true); }, IException::UserError,
                user("FileName [" + bareFile + "] can not be added to serial number list.\n") +
                    user("Unable to find Instrument or Mapping group in " + bareFile +
                         " for comparing target."));
  // With a serial number given, the Mapping group is consulted without any fallback being asked
  // for.
  expectFailure([&]() { list.add(QString("S1"), bareFile); }, IException::UserError,
                user("[SerialNumber, FileName] = [S1, " + bareFile +
                     "] can not be added to serial number list.\n") +
                    user("Unable to find Instrument or Mapping group in " + bareFile +
                         " for comparing target."));
  // The mapping's target passes the comparison here, and the add fails later, where spacecraft and
  // instrument are needed. The temporary byte array lives until the call returns, so constData()
  // stays valid during it.
  expectFailure([&]() { list.add("S1", file.toLatin1().constData()); }, IException::UserError,
                user("[SerialNumber, FileName] = [S1, " + file +
                     "] can not be added to serial number list.\n") +
                    user("Unable to find Instrument group in " + file +
                         " needed for performing bundle adjustment."));

  // Its serial number falls back to the file's name; it has no spacecraft.
  list.add(file, true);
  EXPECT_EQ("mapped.lbl", list.serialNumber(0));
  // Both halves are empty, which leaves the separating slash alone.
  EXPECT_EQ("/", list.spacecraftInstrumentId("mapped.lbl"));
}

TEST_F(SerialNumberLists, ImagesAddedUnderTheirGivenSerialNumbers) {
  SerialNumberList list(false);
  ImageLabel spaced = plain("o", "1");
  // Blanks and the tab are dropped and letters raised: Test sat, a tab and 2 become TESTSAT2, and
  // Wide angle becomes WIDEANGLE.
  spaced.spacecraft = "Test sat\t2";
  spaced.instrument = "Wide angle";
  const QString file = area().writeLabel("spaced.lbl", spaced);
  list.add("given", file.toLatin1().constData());
  // The given serial number is stored as it is, while the observation number is still composed
  // from the label. That composition fails here, which does not block the add.
  EXPECT_EQ("Unknown", list.observationNumber(0));
  EXPECT_EQ("TESTSAT2/WIDEANGLE", list.spacecraftInstrumentId(0));
  EXPECT_EQ("TESTSAT2/WIDEANGLE", list.spacecraftInstrumentId("given"));

  // Unknown marks a failed composition, so it is refused even when a caller supplies it.
  expectFailure([&]() { list.add(QString("Unknown"), file); }, IException::UserError,
                user("[SerialNumber, FileName] = [Unknown, " + file +
                     "] can not be added to serial number list.\n") +
                    user("Invalid serial number [Unknown] from file [" + file + "]."));
  expectFailure([&]() { list.add(QString("given"), file); }, IException::UserError,
                user("[SerialNumber, FileName] = [given, " + file +
                     "] can not be added to serial number list.\n") +
                    user("Duplicate, serial number [given] from files [" + file + "] and [" +
                         file + "]."));

  ImageLabel anonymous = plain("o", "2");
  anonymous.spacecraft = "";
  const QString noCraft = area().writeLabel("nocraft.lbl", anonymous);
  expectFailure([&]() { list.add(QString("other"), noCraft); }, IException::UserError,
                user("[SerialNumber, FileName] = [other, " + noCraft +
                     "] can not be added to serial number list.\n") +
                    user("Unable to find SpacecraftName or InstrumentId keywords in " + noCraft +
                         " needed for performing bundle adjustment."));

  // A file listed under a second serial number keeps being found as the first.
  list.add(QString("again"), file);
  EXPECT_EQ("given", list.serialNumber(file));
  // Deleting the first entry must pass the file on to the remaining one, not drop its name from
  // the lookup. The remaining entry moves from position 1 to 0.
  list.Delete("given");
  EXPECT_EQ("again", list.serialNumber(file));
  EXPECT_EQ(0, list.fileNameIndex(file));
}

TEST_F(SerialNumberLists, DeleteKeepsBothIndexesOnTheirEntries) {
  SerialNumberList list;
  QStringList files;
  for (int i = 0; i < 4; i++) {
    files << area().writeLabel(QString("d%1.lbl").arg(i), plain("o", QString("d%1").arg(i)));
    list.add(files.last());
  }
  list.Delete("TESTSAT/o/d1");
  expectUnchanged(list, {"TESTSAT/o/d0", "TESTSAT/o/d2", "TESTSAT/o/d3"});
  // For d2 the expected position is 2 - 1 = 1, for d3 it is 3 - 1 = 2. An index left unshifted
  // would lead to the neighbour or past the end.
  for (int i : {2, 3}) {
    const QString serial = QString("TESTSAT/o/d%1").arg(i);
    EXPECT_EQ(i - 1, list.serialNumberIndex(serial));
    EXPECT_EQ(i - 1, list.fileNameIndex(files[i]));
    EXPECT_EQ(files[i], list.fileName(serial));
  }
  EXPECT_FALSE(list.hasSerialNumber("TESTSAT/o/d1"));
  EXPECT_THROW(list.fileNameIndex(files[1]), IException);
  EXPECT_THROW(list.Delete("TESTSAT/o/d1"), IException);

  // A file name with a data-area variable is expanded before the lookup.
  setPreference("DataDirectory", "Images", area().path() + "/images");
  // $Images stands for the directory just set, so this name expands to the path under which d3 was
  // added.
  EXPECT_EQ(2, list.fileNameIndex("$Images/d3.lbl"));
  EXPECT_EQ("TESTSAT/o/d3", list.serialNumber("$Images/d3.lbl"));
}

TEST_F(SerialNumberLists, LookupsNameWhatTheyDoNotFind) {
  SerialNumberList list;
  // A single entry makes 0 the one valid position, so 1 is the first past the end and -1 the first
  // before the start.
  list.add(area().writeLabel("only.lbl", plain("o", "only")));
  const QString missing = area().path() + "/images/absent.lbl";
  const struct {
    // Wrapped as a function so that the call runs inside expectError, not while the table is
    // built. The lambdas hold references to list and missing, which must outlive the loop.
    std::function<void()> lookup;
    QString message;
  } cases[] = {
      {[&]() { list.serialNumberIndex("S"); },
       "Unable to get the SerialNumber index. The given serial number [S] does not exist in the list."},
      {[&]() { list.fileName("S"); },
       "Unable to get the FileName. The given serial number [S] does not exist in the list."},
      {[&]() { list.fileNameIndex(missing); },
       "Unable to get the FileName index. The given file name [" + missing +
           "] does not exist in the list."},
      {[&]() { list.serialNumber(missing); },
       "Unable to get the SerialNumber. The given file name [" + missing +
           "] does not exist in the list."},
      {[&]() { list.fileName(1); }, "Unable to get the FileName. The given index [1] is invalid."},
      {[&]() { list.serialNumber(-1); },
       "Unable to get the SerialNumber. The given index [-1] is invalid."},
      {[&]() { list.observationNumber(1); },
       "Unable to get the ObservationNumber. The given index [1] is invalid."},
      {[&]() { list.spacecraftInstrumentId("S"); },
       "Unable to get the Spacecraft InstrumentId. The given serial number [S] does not exist in "
       "the list."},
      {[&]() { list.spacecraftInstrumentId(1); },
       "Unable to get the Spacecraft InstrumentId. The given index [1] is invalid."},
      {[&]() { list.possibleSerialNumbers("TESTSAT/o"); },
       "Unable to get the possible serial numbers. The given observation number [TESTSAT/o] "
       "does not exist in the list."},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(row.message.toStdString());
    expectError(row.lookup, IException::ProgrammerError, row.message);
  }
}

TEST_F(SerialNumberLists, PossibleSerialNumbersShareTheObservationExactly) {
  SerialNumberList list;
  // P is the beginning of P1, so a search by prefix would return the image with frame 2 for P as
  // well. The two P images are not adjacent, and come back in list order.
  for (const auto &[observation, frame] :
       {std::pair<const char *, const char *>{"P", "1"}, {"P1", "2"}, {"P", "3"}}) {
    list.add(area().writeLabel(QString("p%1.lbl").arg(frame), keyed(observation, frame)));
  }
  EXPECT_EQ(std::vector<QString>({"TESTSAT/P/1", "TESTSAT/P/3"}),
            list.possibleSerialNumbers("TESTSAT/P"));
  EXPECT_EQ(std::vector<QString>({"TESTSAT/P1/2"}), list.possibleSerialNumbers("TESTSAT/P1"));
}

namespace {
  //! A list of KEYED images with these observations, frames numbered by position.
  SerialNumberList observations(const QString &name, const QStringList &observationIds) {
    // The position serves as the frame, which keeps serial numbers distinct when an observation
    // repeats. The name goes into the file names, so each caller needs one of its own.
    SerialNumberList list;
    for (int i = 0; i < observationIds.size(); i++) {
      list.add(area().writeLabel(QString("%1%2.lbl").arg(name).arg(i),
                                 keyed(observationIds[i], QString::number(i))));
    }
    return list;
  }
}

TEST_F(SerialNumberLists, ObservationsAreNumberedInTheOrderTheyFirstOccur) {
  SerialNumberList images = observations("ppq", {"P", "P", "Q"});
  ObservationNumberList list(&images);
  // size() counts images, observationSize() the distinct observations: P, P, Q gives 3 and 2.
  EXPECT_EQ(3, list.size());
  EXPECT_EQ(2, list.observationSize());
  EXPECT_EQ(0, list.observationNumberMapIndex(0));
  EXPECT_EQ(0, list.observationNumberMapIndex(1));
  EXPECT_EQ(1, list.observationNumberMapIndex(2));
  EXPECT_EQ(std::vector<QString>({images.fileName(0), images.fileName(1)}),
            list.possibleFileNames("TESTSAT/P"));
  EXPECT_EQ("TESTSAT/Q", list.observationNumber(2));
  EXPECT_EQ("TESTSAT/Q", list.observationNumber(images.fileName(2)));
  EXPECT_TRUE(list.hasObservationNumber("TESTSAT/P"));
  EXPECT_FALSE(list.hasObservationNumber("TESTSAT/R"));

  SerialNumberList qpq = observations("qpq", {"Q", "P", "Q"});
  ObservationNumberList second(&qpq);
  // Q, P, Q gives 0, 1, 0. Q takes 0 because it comes first, not by the alphabet, and the third
  // image returns to that number although P lies between.
  EXPECT_EQ(0, second.observationNumberMapIndex(0));
  EXPECT_EQ(1, second.observationNumberMapIndex(1));
  EXPECT_EQ(0, second.observationNumberMapIndex(2));

  // Observation numbers that are the serial numbers group nothing.
  SerialNumberList distinct;
  for (int i = 0; i < 3; i++) {
    distinct.add(area().writeLabel(QString("distinct%1.lbl").arg(i), plain("x", QString::number(i))));
  }
  ObservationNumberList identity(&distinct);
  EXPECT_EQ(3, identity.observationSize());
  for (int i = 0; i < 3; i++) EXPECT_EQ(i, identity.observationNumberMapIndex(i));
}

TEST_F(SerialNumberLists, RemovingAListRegroupsTheRest) {
  SerialNumberList images = observations("remove", {"P", "P", "Q"});
  ObservationNumberList list(&images);

  SerialNumberList none;
  none.add(area().writeLabel("elsewhere.lbl", keyed("R", "9")));
  list.Remove(&none);
  EXPECT_EQ(2, list.observationSize());
  EXPECT_EQ(1, list.observationNumberMapIndex(2));

  // Takes out both images of P. That group disappears, and Q, the third image, is renumbered from
  // 1 to 0.
  const QString both = area().writeList("both.lis", {images.fileName(0), images.fileName(1)});
  list.Remove(both);
  EXPECT_EQ(1, list.observationSize());
  EXPECT_EQ(0, list.observationNumberMapIndex(2));
  // A removed image keeps its position but has no observation index, so asking for it is an error.
  expectError([&]() { list.observationNumberMapIndex(0); }, IException::ProgrammerError,
              "Serial Number Index [0] is invalid");
  // Removal changes the grouping alone: the images are still counted, and their names can still be
  // looked up by observation number.
  EXPECT_EQ(3, list.size());
  EXPECT_TRUE(list.hasObservationNumber("TESTSAT/P"));
  EXPECT_EQ(2u, list.possibleFileNames("TESTSAT/P").size());

  SerialNumberList empty;
  expectError([&]() { list.Remove(&empty); }, IException::UserError,
              "Removing serial number list is empty");
  EXPECT_EQ(1, list.observationSize());
  expectError([&]() { ObservationNumberList grouped(&empty); }, IException::UserError,
              "Serial number list is empty");
}

TEST_F(SerialNumberLists, ObservationListsFromListFilesAndTheirLookups) {
  SerialNumberList images = observations("file", {"P", "Q"});
  ObservationNumberList list(area().writeList("obs.lis", {images.fileName(0), images.fileName(1)}));
  EXPECT_EQ(2, list.observationSize());
  const QString missing = area().path() + "/images/absent.lbl";
  expectError([&]() { list.observationNumber(missing); }, IException::ProgrammerError,
              "Requested filename [" + missing + "] does not exist in the list");
  expectError([&]() { list.observationNumber(2); }, IException::ProgrammerError,
              "Index [2] is invalid");
  expectError([&]() { list.observationNumberMapIndex(-1); }, IException::ProgrammerError,
              "Serial Number Index [-1] is invalid");
  expectError([&]() { list.possibleFileNames("TESTSAT/R"); }, IException::ProgrammerError,
              "Requested observation number [TESTSAT/R] does not exist in the list");
}
