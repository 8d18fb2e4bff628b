/*
 * Checks how a kernel database picks the files for a cube: by time range, quality, label values,
 * camera version and file version. Most cases build both the database and the cube label from PVL
 * text in memory, using the small text builders below, and then compare the files and the quality
 * of the chosen kernel. Others write files into a temporary folder and name it in the
 * DataDirectory preferences, to follow file patterns and configuration files. Those preferences
 * are shared with the other tests, so a changed Base has to be put back.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include "ErrorExpectations.h"
#include "FailureText.h"
#include "IException.h"
#include "iTime.h"
#include "Kernel.h"
#include "KernelDb.h"
#include "Preference.h"
#include "Pvl.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Qualities are bits that combine into a mask of what a search may use. Kernel::Type(0) stands
  // for a group without a Type keyword and for an empty result.
  const unsigned int AllTypes =
      Kernel::Predicted | Kernel::Nadir | Kernel::Reconstructed | Kernel::Smithed;

  //! A cube label observing from start to stop; no Instrument group when start is empty.
  Pvl cubeLabel(const QString &start, const QString &stop = QString(),
                const QString &target = "Mars") {
    std::string text = "Object = TaviCube\n";
    // Without a start time the Instrument group is left out, so the target name is missing too and
    // the stop argument has no effect.
    if (!start.isEmpty()) {
      text += "  Group = Instrument\n    StartTime = " + start.toStdString() + "\n";
      if (!stop.isEmpty()) {
        text += "    StopTime = " + stop.toStdString() + "\n";
      }
      text += "    TargetName = " + target.toStdString() + "\n  End_Group\n";
    }
    text += "End_Object\nEnd\n";
    std::istringstream stream(text);
    Pvl label;
    stream >> label;
    return label;
  }

  // The stream ends with this function, so the returned database must have read its text
  // completely. Errors name such a database as [internal stream].
  KernelDb database(const std::string &text, unsigned int allowed = AllTypes) {
    std::istringstream stream(text);
    return KernelDb(stream, allowed);
  }

  //! A Selection group of one file, with the given extra keywords.
  std::string selection(const std::string &file, const std::string &keywords) {
    // The keywords go in unchanged before File, so each one has to end with its own line break, as
    // the results of timeRange and type do.
    return "  Group = Selection\n" + keywords + "    File = " + file + "\n  End_Group\n";
  }

  std::string timeRange(const std::string &start, const std::string &end) {
    return "    Time = (\"" + start + "\", \"" + end + "\")\n";
  }

  std::string type(const std::string &name) {
    return "    Type = " + name + "\n";
  }

  // Several entries can be joined into one database; no End line is added, so the text simply
  // stops after the last object.
  std::string entry(const std::string &name, const std::string &groups) {
    return "Object = " + name + "\n" + groups + "End_Object\n";
  }

  // One search and its expected result. An empty stop leaves StopTime out of the label, an empty
  // start the whole Instrument group. No files together with Type(0) means that nothing matched.
  struct ChoiceCase {
    const char *what;
    std::string db;
    unsigned int allowed;
    QString start, stop;
    QStringList files;
    Kernel::Type type;
  };

  // GoogleTest finds this by the namespace of its argument, so it has to stay beside ChoiceCase.
  // It prints the name of a failing case instead of its bytes.
  void PrintTo(const ChoiceCase &c, std::ostream *os) {
    *os << c.what;
  }

  class KernelChoice : public testing::TestWithParam<ChoiceCase> {};

  //! A file named without a folder comes back under ".", as its original path.
  QStringList inCurrentFolder(const QStringList &names) {
    QStringList result;
    for (const QString &name : names) {
      result << "./" + name;
    }
    return result;
  }

  // Feb ends one range and starts the next in the pair cases, so the two ranges touch without a
  // gap.
  const std::string Jan = "2001-01-01T00:00:00";
  const std::string Feb = "2001-02-01T00:00:00";
  const std::string Mar = "2001-03-01T00:00:00";
}

TEST_P(KernelChoice, TheBestMatchingGroupWins) {
  const ChoiceCase &c = GetParam();
  // The mask belongs to the database and not to the search, so each case builds its own. The name
  // searched for has no underscore, yet it must also find the entry written Target_Position.
  KernelDb db = database(c.db, c.allowed);
  Pvl label = cubeLabel(c.start, c.stop);
  const Kernel chosen = db.findLast("TargetPosition", label);
  EXPECT_EQ(inCurrentFolder(c.files), chosen.kernels());
  EXPECT_EQ(c.type, chosen.type());
}

// Quality decides first and position second: an allowed typed group beats an untyped one, and of
// two equals the later one wins. A mask of 0 still admits untyped groups. A group with a Time
// range must cover both start and stop, limits included, and a label without times matches only
// groups without a range. When no group covers the observation, two of the same allowed quality
// may do so together: from January 20 to February 10 the first holds the start and the second the
// stop.
INSTANTIATE_TEST_SUITE_P(
    Cases, KernelChoice,
    testing::Values(
        ChoiceCase{"NoSuchEntry", entry("Frame", selection("f.tf", "")), AllTypes,
                   QString::fromStdString(Jan), QString(), {}, Kernel::Type(0)},
        ChoiceCase{"ReconstructedOverPredictedWhateverTheOrder",
                   entry("Target_Position",
                         selection("r.bsp", timeRange(Jan, Mar) + type("Reconstructed")) +
                             selection("p.bsp", timeRange(Jan, Mar) + type("predicted"))),
                   AllTypes, "2001-01-15T00:00:00", "2001-01-16T00:00:00", {"r.bsp"},
                   Kernel::Reconstructed},
        ChoiceCase{"TheLaterOfTwoOfOneType",
                   entry("TargetPosition",
                         selection("first.bsp", type("Reconstructed")) +
                             selection("second.bsp", type("Reconstructed"))),
                   AllTypes, QString::fromStdString(Jan), QString(), {"second.bsp"},
                   Kernel::Reconstructed},
        ChoiceCase{"BoundariesAreInclusive",
                   entry("TargetPosition", selection("edge.bsp", timeRange(Jan, Feb))),
                   AllTypes, QString::fromStdString(Jan), QString::fromStdString(Feb),
                   {"edge.bsp"}, Kernel::Type(0)},
        ChoiceCase{"WithoutStopTimeTheStartAlone",
                   entry("TargetPosition", selection("start.bsp", timeRange(Jan, Feb))),
                   AllTypes, QString::fromStdString(Feb), QString(), {"start.bsp"},
                   Kernel::Type(0)},
        ChoiceCase{"WithoutInstrumentOnlyTimeZeroOrNoTime",
                   entry("TargetPosition",
                         selection("any.bsp", "") + selection("jan.bsp", timeRange(Jan, Feb))),
                   AllTypes, QString(), QString(), {"any.bsp"}, Kernel::Type(0)},
        ChoiceCase{"AnUntypedGroupStaysWhenNoTypeIsAllowed",
                   entry("TargetPosition",
                         selection("untyped.bsp", "") + selection("s.bsp", type("Smithed"))),
                   0u, QString::fromStdString(Jan), QString(), {"untyped.bsp"},
                   Kernel::Type(0)},
        ChoiceCase{"ATypedGroupRanksAboveAnUntypedOne",
                   entry("TargetPosition",
                         selection("p.bsp", type("Predicted")) + selection("untyped.bsp", "")),
                   AllTypes, QString::fromStdString(Jan), QString(), {"p.bsp"},
                   Kernel::Predicted},
        ChoiceCase{"ADisallowedTypeIsIgnored",
                   entry("TargetPosition",
                         selection("p.bsp", type("Predicted")) + selection("s.bsp", type("Smithed"))),
                   unsigned(Kernel::Predicted), QString::fromStdString(Jan), QString(),
                   {"p.bsp"}, Kernel::Predicted},
        // A from January to February and B from February to March join across February.
        ChoiceCase{"ASpanningPairJoinsTheSecondsFilesReversed",
                   entry("TargetPosition",
                         "  Group = Selection\n" + timeRange(Jan, Feb) + type("Reconstructed") +
                             "    File = a1.bsp\n    File = a2.bsp\n  End_Group\n"
                             "  Group = Selection\n" + timeRange(Feb, Mar) +
                             type("Reconstructed") +
                             "    File = b1.bsp\n    File = b2.bsp\n  End_Group\n"),
                   AllTypes, "2001-01-20T00:00:00", "2001-02-10T00:00:00",
                   {"a1.bsp", "a2.bsp", "b2.bsp", "b1.bsp"}, Kernel::Reconstructed},
        ChoiceCase{"NoPairAcrossTypes",
                   entry("TargetPosition",
                         selection("a.bsp", timeRange(Jan, Feb) + type("Reconstructed")) +
                             selection("b.bsp", timeRange(Feb, Mar) + type("Smithed"))),
                   AllTypes, "2001-01-20T00:00:00", "2001-02-10T00:00:00", {}, Kernel::Type(0)},
        ChoiceCase{"NoPairWithADisallowedSecond",
                   entry("TargetPosition",
                         selection("a.bsp", timeRange(Jan, Feb)) +
                             selection("b.bsp", timeRange(Feb, Mar) + type("Smithed"))),
                   unsigned(Kernel::Predicted), "2001-01-20T00:00:00", "2001-02-10T00:00:00",
                   {}, Kernel::Type(0)}));

TEST(KernelDb, AMissingEntryGivesOneQueueOfOneEmptyKernel) {
  KernelDb db = database(entry("Frame", selection("f.tf", "")));
  Pvl label = cubeLabel(QString::fromStdString(Jan));
  // An entry that is not in the database still yields a kernel, so a caller can take front().top()
  // and test its size. An entry that exists but has no matching group yields an empty queue
  // instead, as the second half shows, and top() must not be called on that.
  const std::vector<KernelDb::KernelQueue> queues = db.findAll("TargetPosition", label);
  ASSERT_EQ(1u, queues.size());
  ASSERT_EQ(1u, queues.front().size());
  EXPECT_EQ(0, queues.front().top().size());
  // Each object of the entry is searched on its own, and a queue may stay empty.
  KernelDb two = database(entry("SpacecraftPointing", selection("a.bc", type("Predicted"))) +
                          entry("SpacecraftPointing", selection("b.bc", timeRange(Feb, Mar))));
  const std::vector<KernelDb::KernelQueue> pointing = two.spacecraftPointing(label);
  ASSERT_EQ(2u, pointing.size());
  EXPECT_EQ(QStringList{"./a.bc"}, pointing[0].top().kernels());
  EXPECT_TRUE(pointing[1].empty());
}

TEST(KernelDb, MatchesByLabelValuesAndCameraVersions) {
  KernelDb db(AllTypes);
  // The blanks and the lower case are deliberate: the first row has to match MARS all the same.
  Pvl label = cubeLabel(QString::fromStdString(Jan), QString(), "  mars  ");
  const iTime when(QString::fromStdString(Jan));
  struct Case {
    const char *keywords;
    int version;
    bool expected;
  };
  // A missing group or keyword in the label, or a Match of only two values, counts as no match and
  // not as an error. A version range works in either direction, so \"4-2\" includes 2. A list
  // counts only inside one string: \"1,3\" accepts 3, while the two separate values (1, 3) accept
  // neither 1 nor 3.
  for (const Case &c : {Case{"Match = (Instrument, TargetName, \"MARS\")", 1, true},
                        Case{"Match = (Instrument, TargetName, Phobos)", 1, false},
                        Case{"Match = (Archive, TargetName, Mars)", 1, false},
                        Case{"Match = (Instrument, NoSuchKeyword, Mars)", 1, false},
                        Case{"Match = (Instrument, TargetName)", 1, false},
                        Case{"CameraVersion = \"2-4\"", 3, true},
                        Case{"CameraVersion = \"4-2\"", 2, true},
                        Case{"CameraVersion = \"2-4\"", 5, false},
                        Case{"CameraVersion = \"1,3\"", 3, true},
                        Case{"CameraVersion = (1, 3)", 1, false},
                        Case{"CameraVersion = (1, 3)", 3, false},
                        Case{"CameraVersion = \"x\"", 1, false}}) {
    std::istringstream stream(std::string("Group = Selection\n") + c.keywords + "\nEnd_Group\nEnd\n");
    Pvl pvl;
    stream >> pvl;
    // None of these groups has a Time keyword, so the time passed here does not decide a row. The
    // version matters only in the rows with CameraVersion.
    EXPECT_EQ(c.expected, db.matches(label, pvl.group(0), when, c.version)) << c.keywords;
  }
  Pvl noCube;
  // A label without its cube object has to fail in the search with the very text that the lookup
  // itself gives, not with a message about kernels.
  EXPECT_EQ(failureOf([&] { noCube.findObject("TaviCube"); }),
            failureOf([&] { db.findAll("Frame", noCube); }));
}

TEST(KernelDb, FilesKeepTheirAreaAndTakeTheHighestVersion) {
  TemporaryFolder folder;
  QDir().mkpath(folder.filePath("mission/kernels/spk"));
  // The files are empty, as only their names count, and the highest version is not made last, so
  // creation order cannot pass for version order.
  for (const char *name : {"orbit_0001.bsp", "orbit_0003.bsp", "orbit_0002.bsp"}) {
    QFile file(folder.filePath("mission/kernels/spk/") + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // The area name must be known before the search, which has to look into the real folder to fill
  // in the question marks.
  Preference::Preferences().findGroup("DataDirectory") +=
      PvlKeyword("TestArea", folder.filePath("mission"));
  KernelDb db = database(entry(
      "TargetPosition", "  Group = Selection\n    File = (TestArea, "
                        "\"kernels/spk/orbit_????.bsp\")\n    File = plain.bsp\n  End_Group\n"));
  Pvl label = cubeLabel(QString::fromStdString(Jan));
  EXPECT_EQ((QStringList{"$TestArea/kernels/spk/orbit_0003.bsp", "./plain.bsp"}),
            db.targetPosition(label).kernels());

  KernelDb bad = database(entry("TargetPosition",
                                "  Group = Selection\n    File = (a, b, c)\n  End_Group\n"));
  // The database with three values is built outside this check, so the error has to come from the
  // search and not from reading the text.
  expectError([&] { bad.targetPosition(label); }, IException::UnclassifiedError,
              "Invalid File keyword value in [Group = Selection] in database file [internal "
              "stream]");
}

TEST(KernelDb, QualitiesAndTheirTexts) {
  // Text is read without regard to case or outer blanks, and an unknown word gives Type(0). In the
  // other direction a number that is no single quality reads Unknown.
  EXPECT_EQ(Kernel::Smithed, Kernel::typeEnum(QString("  smithed ")));
  EXPECT_EQ(Kernel::Type(0), Kernel::typeEnum(QString("best")));
  EXPECT_EQ("Unknown", Kernel::typeEnum(Kernel::Type(3)));
  EXPECT_EQ("Nadir", Kernel::typeEnum(Kernel::Nadir));

  KernelDb db(Kernel::Reconstructed | Kernel::Smithed);
  // A quality outside the mask is not better even than none. Equal qualities count as better,
  // which agrees with the later of two equal groups winning a search.
  EXPECT_TRUE(db.better(Kernel::Smithed, Kernel::Reconstructed));
  EXPECT_FALSE(db.better(Kernel::Predicted, Kernel::Type(0)));
  EXPECT_TRUE(db.better(Kernel::Reconstructed, Kernel::Reconstructed));
  EXPECT_FALSE(db.better(QString("Reconstructed"), QString("Smithed")));

  Kernel kernel(Kernel::Nadir, {"a"});
  kernel.push_back("b");
  // Indexing gives access to the stored name, so it can be replaced in place. With two files the
  // index 2 is the first one out of range.
  kernel[1] = "c";
  EXPECT_EQ((QStringList{"a", "c"}), kernel.kernels());
  expectError([&] { kernel[2]; }, IException::ProgrammerError,
              "Kernel file index [2] is out of range; the kernel holds [2] files");
  // Kernels are ordered by quality: Predicted ranks below Nadir.
  EXPECT_TRUE(Kernel(Kernel::Predicted, {}) < kernel);
}

TEST(KernelDb, SystemDatabasesFollowTheConfigurationOfTheirFolder) {
  TemporaryFolder folder;
  // The folder is made first because opening a file does not create it. The file closes at the end
  // of the lambda, so its text is on disk before a database reads it. A failed ASSERT leaves only
  // the lambda and not the test.
  const auto writeFile = [](const QString &path, const std::string &text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.c_str());
  };
  const QString base = folder.filePath("base");
  const QString mission = folder.filePath("mission");
  for (const char *dir : {"kernels/lsk", "kernels/pck", "kernels/spk", "dems"}) {
    writeFile(base + "/" + dir + "/kernels.0001.db", "Object = Frame\nEnd_Object\nEnd\n");
  }
  for (const char *dir : {"kernels/ck", "kernels/fk", "kernels/ik", "kernels/sclk", "kernels/spk",
                          "kernels/iak"}) {
    writeFile(mission + "/" + dir + "/kernels.0001.db", "Object = Frame\nEnd_Object\nEnd\n");
  }
  // The mission's own constants folder replaces the base one.
  writeFile(mission + "/kernels/pck/kernels.0003.db", "Object = Frame\nEnd_Object\nEnd\n");
  // The pointing folder's configuration names its database for Mars only.
  writeFile(mission + "/kernels/ck/kernels.0002.conf",
            "Object = Instrument\n"
            "  Group = Selection\n    Match = (Instrument, TargetName, Phobos)\n"
            "    File = (TestMission, \"kernels/ck/phobos.????.db\")\n  End_Group\n"
            "  Group = Selection\n    Match = (Instrument, TargetName, Mars)\n"
            "    File = (TestMission, \"kernels/ck/mars.????.db\")\n  End_Group\n"
            "End_Object\nEnd\n");
  writeFile(mission + "/kernels/ck/mars.0004.db",
            "Object = SpacecraftPointing\n" + selection("mars.bc", "") + "End_Object\nEnd\n");

  Pvl label = cubeLabel(QString::fromStdString(Jan));
  PvlGroup &dataDir = Preference::Preferences().findGroup("DataDirectory");
  // The real value is copied before it is overwritten, so that it can be restored after the load.
  const QString realBase = dataDir["Base"][0];
  dataDir.findKeyword("Base").setValue(base);
  dataDir += PvlKeyword("TestMission", mission);
  KernelDb db(AllTypes);
  // A failure is kept as text instead of leaving the test, so the next line restores Base in
  // either case. Without that, the last test of this file would look for $base in the temporary
  // folder.
  const QString failure = failureOf([&] { db.loadSystemDb("TestMission", label); });
  dataDir.findKeyword("Base").setValue(realBase);
  EXPECT_EQ("no failure", failure);

  const QList<FileName> files = db.kernelDbFiles();
  // Eleven folders hold databases, but the two for constants count once: three files come from the
  // base area (lsk, spk, dems) and seven from the mission.
  ASSERT_EQ(10, files.size());
  EXPECT_EQ(base + "/kernels/lsk/kernels.0001.db", files[0].expanded());
  EXPECT_EQ(mission + "/kernels/pck/kernels.0003.db", files[1].expanded());
  EXPECT_EQ(base + "/kernels/spk/kernels.0001.db", files[2].expanded());
  EXPECT_EQ(mission + "/kernels/ck/mars.0004.db", files[4].expanded());
  // Shows that the database named by the configuration was not only listed but also read.
  EXPECT_EQ(QStringList{"./mars.bc"}, db.spacecraftPointing(label).front().top().kernels());
}

TEST(KernelDb, TheBaseAreaNamesItsLeapSecondsAndConstants) {
  Pvl label = cubeLabel(QString::fromStdString(Jan));
  // The path is expanded to open the database, while the kernels it returns keep their $base
  // prefix. This test reads the installed base area, so it depends on the files there.
  KernelDb leapSeconds(FileName("$base/kernels/lsk/kernels.0001.db").expanded(), AllTypes);
  EXPECT_EQ(QStringList{"$base/kernels/lsk/naif0012.tls"}, leapSeconds.leapSecond(label).kernels());
  KernelDb constants(FileName("$base/kernels/pck/kernels.0001.db").expanded(), AllTypes);
  EXPECT_EQ(QStringList{"$base/kernels/pck/pck00001.tpc"},
            constants.targetAttitudeShape(label).kernels());
  // These two databases must load without error and offer nothing: a search gives a kernel of size
  // 0, whichever of the two is asked.
  for (const char *empty : {"$base/kernels/spk/kernels.0001.db", "$base/dems/kernels.0001.db"}) {
    KernelDb db(FileName(empty).expanded(), AllTypes);
    EXPECT_EQ(0, db.targetPosition(label).size());
    EXPECT_EQ(0, db.dem(label).size());
  }
}
