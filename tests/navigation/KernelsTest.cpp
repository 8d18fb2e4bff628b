/*
 * Runs kernel lists against the toolkit's process-wide kernel pool. Small kernel files are written
 * to a temporary folder and reach a list through Add, a label, a label file or a cube, and the
 * list is then loaded, unloaded, copied, merged or destroyed. What the list reports is compared
 * with what the toolkit itself says through poolTotal and inPool. Since the pool outlives every
 * list, the cases turn on who loaded a kernel: a list may take away only its own loads. Setting up
 * and tearing down clear the pool, so no case depends on the one before.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Cube.h"
#include "DafWriter.h"
#include "ErrorExpectations.h"
#include "FailureText.h"
#include "FileName.h"
#include "IException.h"
#include "Kernels.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"
#include "iTime.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // FileName expands the $base prefix, so this name and its expanded path denote one file; the
  // duplicate test relies on that.
  const QString baseLeapSeconds = "$base/kernels/lsk/naif0012.tls";

  // Two doubles and six integers per summary is the layout that both SPK and CK files use, so one
  // helper serves both. No segment is written: the identification word is all the type lookup
  // needs, and the toolkit still loads such a file.
  std::string dafImage(const std::string &word) {
    return DafWriter(word, 2, 6).image();
  }

  // A binary kernel whose identification word names no kind, as old files have.
  std::string legacyDafImage() {
    // Four integers are given although the summary has six, because a DAF summary ends with the
    // start and end address of its data.
    return DafWriter("NAIF/DAF", 2, 6).segment({0.0, 1.0}, {-82, 1, 1, 13}, {0.0, 0.0}).image();
  }

  // The keyword lines are pasted in directly before End_Group, so the last of them must bring its
  // own newline.
  Pvl labelWith(const QString &kernelsKeywords) {
    std::stringstream stream(("Object = TaviCube\n  Group = Kernels\n" + kernelsKeywords +
                              "  End_Group\nEnd_Object\nEnd\n").toStdString());
    Pvl label;
    stream >> label;
    return label;
  }

  // Paths hold slashes and other characters that could upset an unquoted PVL value, so every path
  // put in a label goes through here.
  QString quoted(const QString &file) {
    return "\"" + file + "\"";
  }

  // Counts files and not loads: a kernel furnished twice by different owners still counts once, as
  // the copy and leap-second tests expect.
  int poolTotal() {
    SpiceInt count = 0;
    ktotal_c("ALL", &count);
    return count;
  }

  // The toolkit looks a kernel up by the name it was furnished under, so the path is encoded the
  // same way as in the furnsh_c calls here. The type and source texts are required outputs that go
  // unused.
  bool inPool(const QString &file) {
    char type[32], source[128];
    SpiceInt handle = 0;
    SpiceBoolean found = SPICEFALSE;
    kinfo_c(QFile::encodeName(file).constData(), sizeof(type), sizeof(source), type, source,
            &handle, &found);
    return found;
  }

  // The message has to be set before the error is signalled, because signalling is what records
  // it. In returning mode control comes back here and the failure stays pending until something
  // resets it.
  void signalToolkitFailure() {
    setmsg_c("Left pending by other code.");
    sigerr_c("SPICE(SOMEFAILURE)");
  }
}

// Every case starts from an empty kernel pool in the quiet, returning error
// mode the library selects, with a spacecraft kernel, a pointing kernel and a
// frame kernel in a folder of its own.
class KernelsTest : public ::testing::Test {
  protected:
    // The error mode must be in place before any other toolkit call, since the toolkit's default
    // action on an error is to end the process.
    void SetUp() override {
      NaifStatus::CheckErrors();
      kclear_c();
      spk = write("spacecraft.bsp", dafImage("DAF/SPK"));
      ck = write("pointing.bc", dafImage("DAF/CK"));
      fk = write("frames.tf", "KPL/FK\n\\begindata\nFRAME_VALUE = 1\n");
    }

    // The reset comes first because toolkit routines return at once while a failure is pending;
    // kclear_c could then leave the pool filled for the next test.
    void TearDown() override {
      reset_c();
      kclear_c();
    }

    // Returns the full path of the new file. The contents pass through as raw bytes, so binary
    // images with zero bytes in them arrive whole.
    QString write(const QString &name, const std::string &contents) const {
      return folder.writeFile(name, QByteArray::fromStdString(contents));
    }

    TemporaryFolder folder;
    QString spk;
    QString ck;
    QString fk;
};

// Each case gets a list of its own, so the type list must hold exactly the one type under test.
TEST_F(KernelsTest, TypeComesFromTheIdentificationWordAndThenFromTheExtension) {
  struct Case {
    const char *name;
    std::string contents;
    const char *type;
  };
  // Text without an identification word, which leaves the extension to decide.
  const std::string text = "\\begindata\nA = 1\n";
  // The word in the file beats the extension: misnamed.tf holds a CK word and is a CK. A bare DAF
  // word falls back to the extension, and to DAF when .bin says nothing. For .ti files the name
  // matters too: "addendum" in any letter case turns IK into IAK. Files that are empty or shorter
  // than a word must not upset the lookup.
  const std::vector<Case> cases = {
      {"ephemeris.bsp", dafImage("DAF/SPK"), "SPK"},
      {"misnamed.tf", dafImage("DAF/CK"), "CK"},
      {"legacy.bsp", legacyDafImage(), "SPK"},
      {"legacy.bc", legacyDafImage(), "CK"},
      {"legacy.bin", legacyDafImage(), "DAF"},
      {"frames.txt", "KPL/FK\n" + text, "FK"},
      {"windows.txt", "KPL/IK\r\n" + text, "IK"},
      {"meta.txt", "KPL/MK\n" + text, "MK"},
      {"camera.ti", text, "IK"},
      {"CAMERA.TI", text, "IK"},
      {"camera_AddEndum_v2.ti", text, "IAK"},
      {"clock.tsc", text, "SCLK"},
      {"naif0012.tls", text, "LSK"},
      {"constants.tpc", text, "PCK"},
      {"events.bes", text, "EK"},
      {"plates.bds", text, "DSK"},
      {"set.meta", text, "META"},
      {"elevation.cub", "junk", "DEM"},
      {"empty.tf", "", "FK"},
      {"short.xyz", "KP", "UNKNOWN"},
      {"notes.txt", text, "UNKNOWN"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = write(c.name, c.contents);
    Kernels list;
    ASSERT_TRUE(list.Add(path));
    EXPECT_EQ(list.getKernelTypes(), QStringList{c.type});
    EXPECT_EQ(list.Missing(), 0);
  }

  // A file that does not exist stays UNKNOWN even with a .bsp extension; it is kept in the list,
  // reported missing and passed over by Load.
  Kernels missing;
  missing.Add(folder.filePath("absent.bsp"));
  EXPECT_EQ(missing.getKernelTypes(), QStringList{"UNKNOWN"});
  EXPECT_EQ(missing.getMissingList(), QStringList{folder.filePath("absent.bsp")});
  EXPECT_EQ(missing.Load(), 0);
}

// The label names its keywords in a different order from the expected list, so the result shows
// that the reader's order counts and not the label's.
TEST_F(KernelsTest, LabelKeywordsAreReadInTheirFixedOrder) {
  Pvl label = labelWith("    Extra = " + quoted(fk) + "\n"
                              "    LeapSecond = " + quoted(baseLeapSeconds) + "\n"
                              "    InstrumentPointing = (Table, " + quoted(ck) + ", Nadir)\n"
                              "    TargetPosition = (" + quoted(spk) + ", TABLE)\n"
                              "    ShapeModel = Null\n"
                              "    InstrumentAddendum = (\"\", NULL)\n"
                              "    Instrument = " + quoted(fk) + "\n"
                              "    CameraVersion = 2\n");
  // Table and Null entries vanish in any letter case, while Nadir is kept as a name and ends up
  // missing. The frame kernel appears twice because Extra and Instrument both name it: reading a
  // label keeps duplicates that Add would refuse.
  const QStringList expected = {spk, ck, "Nadir", fk, baseLeapSeconds, fk};

  Kernels list(label);
  EXPECT_EQ(list.getKernelList(), expected);
  EXPECT_EQ(list.getMissingList(), QStringList{"Nadir"});
  EXPECT_EQ(list.getKernelList("lsk"), QStringList{baseLeapSeconds});
  EXPECT_EQ(list.CameraVersion(), 2);
  EXPECT_TRUE(list.IsManaged());
  EXPECT_EQ(poolTotal(), 0) << "reading a label loads nothing";

  std::ostringstream text;
  text << label;
  // The same keywords must give the same list from a label in memory, a label file and an open
  // cube.
  const QString file = write("labels.pvl", text.str());
  EXPECT_EQ(Kernels(file).getKernelList(), expected);

  const QString cubeFile = folder.filePath("observation.cub");
  Cube created;
  created.setDimensions(2, 2, 1);
  created.create(cubeFile);
  created.putGroup(label.findGroup("Kernels", Pvl::Traverse));
  // The cube is closed before it is opened again for reading, so that the group is read from the
  // file.
  created.close();
  Cube cube;
  cube.open(cubeFile, "r");
  EXPECT_EQ(Kernels(cube).getKernelList(), expected);

  Pvl withoutVersion = labelWith("    Frame = " + quoted(fk) + "\n");
  // A label without the keyword gives version 0, whereas a list that never read a label keeps -1.
  EXPECT_EQ(Kernels(withoutVersion).CameraVersion(), 0);
  EXPECT_EQ(Kernels().CameraVersion(), -1);
}

TEST_F(KernelsTest, LabelFailures) {
  struct Case {
    const char *what;
    std::string label;
    QString failure;
  };
  const std::vector<Case> cases = {
      {"no Kernels group", "Group = Instrument\nEnd_Group\nEnd\n",
       renderedError(IException::UnclassifiedError, "Unable to find PVL group [Kernels]")},
      {"camera version not a number", "Group = Kernels\nCameraVersion = two\nEnd_Group\nEnd\n",
       renderedError(IException::UnclassifiedError,
                     "Failed to convert string [two] to an integer")},
  };
  for (const Case &c : cases) {
    // The label is parsed outside failureOf, so the failure compared can only come from building
    // the list.
    std::stringstream stream(c.label);
    Pvl label;
    stream >> label;
    EXPECT_EQ(failureOf([&] { Kernels list(label); }), c.failure) << c.what;
  }
}

TEST_F(KernelsTest, OnlyKernelsOfNaifTypesAreLoadedAndUnloaded) {
  Kernels list;
  // Six files, of which three load: the text file is UNKNOWN, the cube is a DEM and the last does
  // not exist.
  for (const QString &file : {spk, ck, fk, write("notes.txt", "plain text"),
                              write("elevation.cub", "junk"), folder.filePath("absent.bsp")}) {
    list.Add(file);
  }
  EXPECT_EQ(list.Load(), 3);
  EXPECT_EQ(list.Load(), 3) << "records loaded before count again";
  EXPECT_EQ(poolTotal(), 3);
  EXPECT_EQ(list.getLoadedList(), QStringList({spk, ck, fk}));
  // With a type list the result follows the order of the types asked for, not the order in which
  // files were added.
  EXPECT_EQ(list.getLoadedList("ck, spk"), QStringList({ck, spk}));
  EXPECT_TRUE(list.IsManaged());

  // The counts add up to the three loads: one for the spk, two for the rest, then nothing left to
  // unload.
  EXPECT_EQ(list.UnLoad("spk"), 1);
  EXPECT_FALSE(inPool(spk));
  EXPECT_EQ(list.UnLoad(), 2);
  EXPECT_EQ(list.UnLoad(), 0);
  EXPECT_EQ(poolTotal(), 0);

  // An unloaded record stays in the list and can be loaded again; blanks around the type are
  // ignored.
  EXPECT_EQ(list.Load(" fk "), 1);
  EXPECT_EQ(list.getLoadedList(), QStringList{fk});
}

// The kernel pool is shared: a kernel some other code loaded is listed as
// loaded but unmanaged, and neither unloading nor destroying the list takes
// it away.
TEST_F(KernelsTest, KernelsLoadedElsewhereStayLoaded) {
  // Furnished directly, so the pool holds this kernel before any list knows of it.
  furnsh_c(QFile::encodeName(fk).constData());
  Pvl label = labelWith("    TargetPosition = " + quoted(spk) + "\n    Frame = " + quoted(fk) + "\n");
  {
    Kernels list(label);
    EXPECT_FALSE(list.IsManaged());
    // The file's own word says FK, but the toolkit reports a loaded text kernel as TEXT and the
    // record takes that.
    EXPECT_EQ(list.getKernelTypes(), QStringList({"SPK", "TEXT"})) << "the pool's type wins";
    EXPECT_EQ(list.getLoadedList(), QStringList{fk});
    // Both records count as loaded, yet only the spk was loaded by the list, so UnLoad gives 1.
    EXPECT_EQ(list.Load(), 2);
    EXPECT_EQ(list.UnLoad(), 1);
    EXPECT_TRUE(inPool(fk));
    // Loads the spk again so that the destructor has something of its own to unload at the end of
    // the block.
    list.Load();
  }
  EXPECT_FALSE(inPool(spk));
  EXPECT_TRUE(inPool(fk));
}

TEST_F(KernelsTest, CopiesManageNothingThatIsLoaded) {
  Pvl label = labelWith("    TargetPosition = " + quoted(spk) + "\n"
                        "    InstrumentPointing = " + quoted(ck) + "\n"
                        "    CameraVersion = 3\n");
  // Held by pointer so that the original can be destroyed halfway through, while a copy lives on.
  auto original = std::make_unique<Kernels>(label);
  Kernels copiedBeforeLoading(*original);
  original->Load();
  {
    // Copies made after the load see the kernels as loaded but do not own them. If they did,
    // leaving this block would unload kernels that the original still counts on.
    Kernels copy(*original);
    Kernels assigned;
    assigned = *original;
    for (const Kernels *other : {&copy, &assigned}) {
      EXPECT_EQ(other->getLoadedList(), QStringList({spk, ck}));
      EXPECT_FALSE(other->IsManaged());
      EXPECT_EQ(other->CameraVersion(), 3);
    }
    // Assigning a list to itself must not empty the records it is about to copy from.
    const Kernels &same = assigned;
    assigned = same;
    EXPECT_EQ(assigned.getKernelList(), QStringList({spk, ck}));
  }
  EXPECT_EQ(poolTotal(), 2) << "destroying the copies leaves the kernels loaded";

  // A copy made before the load loads for itself, and each list takes back
  // only its own load.
  EXPECT_EQ(copiedBeforeLoading.Load(), 2);
  original.reset();
  EXPECT_EQ(poolTotal(), 2);
  copiedBeforeLoading.UnLoad();
  EXPECT_EQ(poolTotal(), 0);
}

TEST_F(KernelsTest, FailedLoadsAndPendingFailures) {
  Kernels list;
  // The unclosed parenthesis makes the toolkit fail on this file; the frame kernel after it must
  // still load.
  list.Add(write("broken.tf", "KPL/FK\n\\begindata\nA = ( 1\n"));
  list.Add(fk);
  EXPECT_EQ(list.Load(), 1) << "a kernel the toolkit refuses is reported, not raised";
  EXPECT_EQ(list.getLoadedList(), QStringList{fk});
  EXPECT_FALSE(failed_c());

  list.UnLoad();
  signalToolkitFailure();
  // A failure that was pending before the call is raised instead of being blamed on a kernel.
  // Raising it also clears it, so the next Load works as usual.
  EXPECT_TRUE(failureOf([&] { list.Load(); }).contains("SPICE(SOMEFAILURE)"));
  EXPECT_FALSE(failed_c());
  EXPECT_EQ(list.Load(), 1);
}

// A failure left pending by other code cannot be raised from a destructor;
// it must neither end the process nor keep the list's kernels in the pool.
TEST_F(KernelsTest, DestroyingAListWithAFailurePendingStillUnloadsItsKernels) {
  {
    Kernels list;
    list.Add(spk);
    list.Add(fk);
    list.Load();
    // Signalled with two kernels loaded. Toolkit calls return early while a failure is pending, so
    // the destructor has to clear it before it can unload anything.
    signalToolkitFailure();
  }
  EXPECT_EQ(poolTotal(), 0);
  EXPECT_FALSE(failed_c());
}

TEST_F(KernelsTest, InitUnloadsWhatTheListLoadedBefore) {
  Pvl first = labelWith("    TargetPosition = " + quoted(spk) + "\n");
  Pvl second = labelWith("    Frame = " + quoted(fk) + "\n");
  Kernels list(first);
  list.Load();
  // Init replaces the records, and with them the knowledge of what to unload, so the first label's
  // kernel has to leave the pool now.
  list.Init(second);
  EXPECT_EQ(poolTotal(), 0);
  EXPECT_EQ(list.getKernelList(), QStringList{fk});
}

TEST_F(KernelsTest, AddRefusesAFileUnderAnyOfItsNames) {
  Kernels list;
  ASSERT_TRUE(list.Add(baseLeapSeconds));
  const QString expanded = FileName(baseLeapSeconds).expanded();
  // The three spellings are the name as added, its full path and the bare file name; each finds
  // the record already there.
  for (const QString &name : {baseLeapSeconds, expanded, QString("naif0012.tls")}) {
    EXPECT_FALSE(list.Add(name)) << name.toStdString();
  }
  EXPECT_EQ(list.getKernelList(), QStringList{baseLeapSeconds});
  EXPECT_EQ(list.getKernelTypes(), QStringList{"LSK"});
}

TEST_F(KernelsTest, MergeAddsWhatIsMissingUnmanagedAndTakesOverLoadedState) {
  Kernels loader;
  loader.Add(spk);
  loader.Add(fk);
  loader.Load();
  {
    Kernels merged;
    merged.Add(ck);
    merged.Add(spk);
    // Only the frame kernel is new, hence 1. The spk is already listed and just becomes loaded,
    // and the ck stays as it was.
    EXPECT_EQ(merged.Merge(loader), 1);
    EXPECT_EQ(merged.getKernelList(), QStringList({ck, spk, fk}));
    EXPECT_EQ(merged.getLoadedList(), QStringList({spk, fk}));
    EXPECT_EQ(merged.UnLoad(), 0) << "merged records belong to the list that loaded them";
  }
  EXPECT_EQ(poolTotal(), 2);
}

// Kernels discovered in the pool are listed under the names the pool holds,
// however deep their folder, and are never unloaded by the list.
TEST_F(KernelsTest, DiscoverListsThePoolUnmanaged) {
  // The 150-letter folder makes the path long enough that a short name buffer would cut it, and
  // the comparison below would then fail.
  const QString deep = folder.path() + "/" + QString(150, 'd');
  ASSERT_TRUE(QDir().mkpath(deep));
  const QString deepSpk = deep + "/spacecraft.bsp";
  ASSERT_TRUE(QFile::copy(spk, deepSpk));
  furnsh_c(QFile::encodeName(deepSpk).constData());
  furnsh_c(QFile::encodeName(fk).constData());
  {
    Kernels list;
    list.Add(ck);
    // Discover starts the list afresh: the ck added just before is gone afterwards, as it is not
    // in the pool.
    EXPECT_EQ(list.Discover(), 2);
    QStringList names = list.getKernelList();
    // Both sides are sorted, so the order in which the pool hands out its kernels does not matter.
    names.sort();
    QStringList expected = {deepSpk, fk};
    expected.sort();
    EXPECT_EQ(names, expected);
    EXPECT_EQ(list.getKernelList("spk"), QStringList{deepSpk});
    EXPECT_EQ(list.Missing(), 0);
    EXPECT_EQ(list.getLoadedList().size(), 2);
    EXPECT_FALSE(list.IsManaged());
    EXPECT_EQ(list.UnLoad(), 0);
  }
  EXPECT_EQ(poolTotal(), 2);
}

TEST_F(KernelsTest, LoadStatusManagedFlagsAndClearingThePool) {
  Kernels list;
  EXPECT_TRUE(list.IsManaged()) << "an empty list";
  list.Add(spk);
  list.Add(fk);
  list.Load();

  // Clears the pool behind the list's back. The records still say loaded until UpdateLoadStatus
  // compares them with the pool, and it returns how many changed: two here, then one once the spk
  // is furnished again.
  kclear_c();
  EXPECT_EQ(list.UpdateLoadStatus(), 2);
  EXPECT_TRUE(list.getLoadedList().isEmpty());
  furnsh_c(QFile::encodeName(spk).constData());
  EXPECT_EQ(list.UpdateLoadStatus(), 1);
  // The spk in the pool is no longer the list's own load, so its record becomes unmanaged and
  // UnLoad leaves it alone.
  EXPECT_EQ(list.UpdateManagedStatus(), 1);
  EXPECT_FALSE(list.IsManaged());
  EXPECT_EQ(list.UnLoad(), 0);
  EXPECT_TRUE(inPool(spk));

  list.Manage();
  EXPECT_TRUE(list.IsManaged());
  // Unlike a direct kclear_c, this clears the pool and the loaded flags together, so no update is
  // needed afterwards.
  list.InitializeNaifKernelPool();
  EXPECT_EQ(poolTotal(), 0);
  EXPECT_TRUE(list.getLoadedList().isEmpty());
  EXPECT_TRUE(list.IsManaged()) << "clearing the pool leaves the managed flags";
  list.UnManage();
  EXPECT_FALSE(list.IsManaged());
}

TEST_F(KernelsTest, TypeListsAreTrimmedUpperCasedAndTakenInOrder) {
  const QString secondSpk = write("second.bsp", dafImage("DAF/SPK"));
  Kernels list;
  for (const QString &file : {spk, ck, secondSpk}) {
    list.Add(file);
  }
  EXPECT_EQ(list.getKernelTypes(), QStringList({"CK", "SPK"}));
  EXPECT_EQ(list.getKernelList(" ck ,\tSpk\r\n"), QStringList({ck, spk, secondSpk}));
  // A type named twice yields its files twice. Load counts the same way: "ck,,ck" gives 2 for a
  // single file, and the blank entry adds nothing.
  EXPECT_EQ(list.getKernelList("spk,spk"), QStringList({spk, secondSpk, spk, secondSpk}));
  EXPECT_TRUE(list.getKernelList("fk,").isEmpty());
  EXPECT_EQ(list.getKernelList(), QStringList({spk, ck, secondSpk}));
  EXPECT_EQ(list.Load("ck,,ck"), 2);
  EXPECT_EQ(list.getLoadedList(), QStringList{ck});
}

// What callers build on: records by type, the type helpers, lookups by any
// name, appended records and the loading of one record.
TEST_F(KernelsTest, RecordsByTypeAndOneRecordAtATime) {
  const QString secondSpk = write("second.bsp", dafImage("DAF/SPK"));
  Kernels list;
  for (const QString &file : {spk, ck, secondSpk, write("elevation.cub", "junk")}) {
    list.Add(file);
  }
  // The map holds pointers to the list's own records, not copies, as the comparison with
  // findByName shows.
  Kernels::TypeList types = list.categorizeByType();
  ASSERT_EQ(types.size(), 3);
  EXPECT_EQ(types.key(0), "CK");
  EXPECT_EQ(types.key(1), "DEM");
  EXPECT_EQ(types.key(2), "SPK");
  ASSERT_EQ(types.get("SPK").size(), 2u);
  EXPECT_EQ(types.get("SPK")[0]->pathname, spk);
  EXPECT_EQ(types.get("SPK")[1]->pathname, secondSpk);
  EXPECT_EQ(types.get("CK")[0], list.findByName(ck));

  // A trailing comma leaves an empty last type here; it is the users of this list that match
  // nothing with it.
  EXPECT_EQ(Kernels::getTypes(" ck ,\tSpk\r\n,"), QStringList({"CK", "SPK", ""}));
  EXPECT_TRUE(Kernels::IsNaifType("ik"));
  EXPECT_FALSE(Kernels::IsNaifType("dem"));
  EXPECT_FALSE(Kernels::IsNaifType("Unknown"));
  EXPECT_EQ(Kernels::resolveType(ck), "CK");
  EXPECT_EQ(Kernels::resolveType(fk), "FK");

  Kernels::KernelFile *frames = list.findByName("frames.tf");
  EXPECT_EQ(frames, nullptr);
  Kernels other;
  other.Add(fk);
  // Unlike Add, this makes no check for duplicates, so four records become six.
  list.addKernels({*other.findByName(fk), *other.findByName(fk)});
  EXPECT_EQ(list.size(), 6) << "appended as given, twice";
  // Looked up again after the append, because the first search ran before the record existed.
  frames = list.findByName("frames.tf");
  ASSERT_NE(frames, nullptr);
  EXPECT_TRUE(list.Load(*frames));
  EXPECT_TRUE(inPool(fk));
  // The flag is set on the record passed in. Its twin for the same file stays unloaded, so the
  // loaded list names the file once.
  EXPECT_TRUE(frames->loaded);
  EXPECT_EQ(list.getLoadedList(), QStringList{fk});
  Kernels::KernelFile *dem = list.findByName("elevation.cub");
  ASSERT_NE(dem, nullptr);
  EXPECT_FALSE(list.Load(*dem)) << "not a type the toolkit loads";
  EXPECT_TRUE(list.UnLoad(*frames));
  EXPECT_FALSE(inPool(fk));
  EXPECT_FALSE(list.UnLoad(*frames)) << "not loaded any more";
}

// The time type loads the base leap-second kernel once for the whole
// process; lists naming the same kernel, loaded and destroyed before or after
// it, must leave it loaded.
TEST_F(KernelsTest, LeapSecondsOfTheTimeTypeOutliveListsNamingThem) {
  Pvl label = labelWith("    LeapSecond = " + quoted(baseLeapSeconds) + "\n");
  auto before = std::make_unique<Kernels>(label);
  EXPECT_EQ(before->Load(), 1);
  // This UTC time is the J2000 epoch: 32 leap seconds and 32.184 s added to 11:58:55.816 make
  // 12:00:00, so the ephemeris time is about zero.
  const double noon = iTime("2000-01-01T11:58:55.816").Et();
  EXPECT_NEAR(noon, 0.0, 1e-3);
  EXPECT_EQ(poolTotal(), 1) << "one kernel, loaded twice";
  {
    Kernels after(label);
    // The new list finds the kernel already in the pool and counts it as loaded before it loads
    // anything itself.
    EXPECT_EQ(after.getLoadedList(), QStringList{baseLeapSeconds});
    after.Load();
  }
  before.reset();
  // Without leap seconds in the pool this conversion would fail, so an equal result shows that
  // neither list took them away.
  EXPECT_NEAR(iTime("2000-01-01T11:58:55.816").Et(), noon, 1e-9);
}
