/*
 * Takes whole labels through files: they are read into a Pvl, written, appended and read again,
 * and both the resulting tree and the bytes on disk are checked. The describe overloads turn a
 * tree into text, so that two labels can be compared although their files are laid out
 * differently. The tests work in their own temporary folder, apart from one write to a system
 * device, and depend on no other test.
 */
#include <sstream>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "QtPrinting.h"
#include "TemporaryFolder.h"

#include "IException.h"
#include "Pvl.h"
#include "PvlFormatPds.h"

using namespace Tavi;
using Tavi::Testing::contentsOf;

namespace {
  //! Everything the model holds, one line per item, for comparing two trees.
  void describe(const PvlKeyword &keyword, const QString &indent, QString &out) {
    // Comments come before the name, so one that moved to a neighbouring keyword changes the text.
    for (int i = 0; i < keyword.comments(); i++) {
      out += indent + keyword.comment(i) + "\n";
    }
    out += indent + keyword.name();
    for (int i = 0; i < keyword.size(); i++) {
      // The brackets are written even around an empty unit, so a value that lost its unit differs
      // from one that kept it.
      out += " [" + keyword[i] + "]<" + keyword.unit(i) + ">";
    }
    out += "\n";
  }


  void describe(const PvlObject &object, const QString &indent, QString &out) {
    // The name keyword carries the object's comments as well as its name, so going through it
    // covers both.
    describe(object.nameKeyword(), indent, out);
    for (auto it = object.begin(); it != object.end(); ++it) {
      describe(*it, indent + "  ", out);
    }
    // Objects are listed before groups whatever their order in the file, so a change in how the
    // two are interleaved goes unnoticed here.
    for (int i = 0; i < object.objects(); i++) {
      describe(object.object(i), indent + "  ", out);
    }
    for (int i = 0; i < object.groups(); i++) {
      describe(object.group(i).nameKeyword(), indent + "  ", out);
      for (auto it = object.group(i).begin(); it != object.group(i).end(); ++it) {
        describe(*it, indent + "    ", out);
      }
    }
  }


  QString describe(const Pvl &label) {
    QString out;
    describe(label, "", out);
    return out;
  }


  //! A cube label of a few hundred lines with every kind of value.
  std::string largeLabel() {
    std::string text =
        "/* A cube label with everything a reader meets */\n"
        "Object = TaviCube\n"
        "  Object = Core\n"
        "    StartByte   = 65537\n"
        "    Format      = Tile\n"
        "    TileSamples = 128\n"
        "\n"
        "    # Dimensions of the cube\n"
        "    Group = Dimensions\n"
        "      Samples = 1024\n"
        "      Lines   = 1024\n"
        "      Bands   = 3\n"
        "    End_Group\n"
        "\n"
        "    Group = Pixels\n"
        "      Type       = Real\n"
        "      ByteOrder  = Lsb\n"
        "      Base       = 0.0\n"
        "      Multiplier = 1.0\n"
        "    End_Group\n"
        "  End_Object\n"
        "\n"
        "  Group = Instrument\n"
        "    SpacecraftName = \"MARS RECONNAISSANCE ORBITER\"\n"
        "    StartTime      = 2006-11-17T03:27:53.118\n"
        "    ExposureDuration = 1.8 <MILLISECONDS>\n"
        "    Filters = (RED, \"NEAR INFRARED\", 'BLUE GREEN') /* three */\n"
        "    Sizes = (1 <m>, 2, 3) <km>\n"
        "    Nested = ((1, 2), (3, 4))\n"
        "    Path = /usr/local/very/long/path/that/continues/over/-\n"
        "           two/lines\n"
        "    Note = \"a note that runs over\n"
        "            two lines\"\n"
        "  End_Group\n";
    // Thirty groups of at least eleven lines each give over 330 lines, which the line count after
    // writing relies on.
    for (int g = 0; g < 30; g++) {
      const std::string n = std::to_string(g);
      text += "\n  # Group number " + n + "\n  Group = Band_" + n + "\n";
      for (int k = 0; k < 7; k++) {
        const std::string m = std::to_string(k);
        // The number runs on across groups: group 29, keyword 6 gives 29 * 7 + 6 = 209, hence the
        // "209.5" expected below.
        text += "    Keyword" + m + " = " + std::to_string(g * 7 + k) + ".5 <unit" + m + ">\n";
      }
      text += "    Center = (" + n + ".1, " + n + ".2, " + n + ".3) <NANOMETERS>\n";
      text += "    Description = \"Band " + n + " of a long list of bands whose description is "
              "long enough to be wrapped over more than one line when written\"\n";
      text += "  End_Group\n";
    }
    text += "End_Object\n\nObject = Label\n  Bytes = 65536\nEnd_Object\nEnd\n";
    return text;
  }


  TEST(PvlFile, LargeLabelRoundTrips) {
    Testing::TemporaryFolder folder;
    const std::string text = largeLabel();
    QString source = folder.writeFile("large.lbl", QByteArray::fromStdString(text));
    Pvl label(source);

    const PvlGroup &instrument = label.findGroup("Instrument", PvlObject::Traverse);
    EXPECT_EQ(instrument["ExposureDuration"].unit(), "MILLISECONDS");
    EXPECT_EQ(instrument["Filters"][2], "BLUE GREEN");
    EXPECT_EQ(instrument["Filters"].comment(0), "/* three */");
    // The unit behind the array goes to the values that have none of their own; the first value
    // keeps its <m>.
    EXPECT_EQ(instrument["Sizes"].unit(1), "km");
    // An inner array is not taken apart but stays one value, with its parentheses in the text.
    EXPECT_EQ(instrument["Nested"][1], "(3, 4)");
    EXPECT_EQ(instrument["Path"][0], "/usr/local/very/long/path/that/continues/over/two/lines");
    EXPECT_EQ(instrument["Note"][0], "a note that runs over two lines");
    EXPECT_EQ(label.findGroup("Band_29", PvlObject::Traverse)["Keyword6"][0], "209.5");
    // A comment in front of a group or object belongs to that group or object, not to the keyword
    // before it.
    EXPECT_EQ(label.findObject("TaviCube").findObject("Core").findGroup("Dimensions").comment(0),
              "# Dimensions of the cube");
    EXPECT_EQ(label.findObject("TaviCube").comment(0),
              "/* A cube label with everything a reader meets */");

    const QString written = folder.filePath("written.lbl");
    label.write(written);
    Pvl reread(written);
    // The source has its own spacing and line breaks, so the trees are compared, not the bytes.
    EXPECT_EQ(describe(reread), describe(label));

    // From here bytes can be compared: what the writer made must come out unchanged when read and
    // written again.
    const QString again = folder.filePath("again.lbl");
    reread.write(again);
    EXPECT_EQ(contentsOf(again), contentsOf(written));
    EXPECT_GT(contentsOf(written).count('\n'), 300);
    // The long descriptions exceed this width on one line, so the check fails unless the writer
    // wraps them.
    for (const QByteArray &line : contentsOf(written).split('\n')) {
      EXPECT_LE(line.size(), 79) << line.constData();
    }
  }


  TEST(PvlFile, PdsLabelsReadBack) {
    Testing::TemporaryFolder folder;
    Pvl label;
    PvlGroup group("Dimensions");
    group += PvlKeyword("Lines", "5");
    group += PvlKeyword("Name", "Some Words");
    label.addGroup(group);
    PvlFormatPds pds;
    // The label keeps the address it is given, as format() shows below, so pds has to exist while
    // the label is written.
    label.setFormat(&pds);
    label.setTerminator("END");
    const QString path = folder.filePath("pds.lbl");
    label.write(path);
    // This format ends lines with a carriage return and line feed, and puts keyword and group
    // names in capitals, but leaves the quoted value's case alone.
    EXPECT_EQ(contentsOf(path), "GROUP = DIMENSIONS\r\n  LINES = 5\r\n  NAME  = \"Some Words\"\r\n"
                                "END_GROUP = DIMENSIONS\r\nEND\r\n");
    EXPECT_EQ(label.format(), &pds);
    Pvl reread(path);
    EXPECT_EQ(reread.findGroup("dimensions")["NAME"][0], "Some Words");
  }


  TEST(PvlFile, FilesAreOpenedByTheirOwnNames) {
    // Names outside ASCII, each as the file system holds it and QFile opens it.
    Testing::TemporaryFolder folder;
    for (const char *utf8 : {"caf\xc3\xa9.lbl", "\xe6\x97\xa5\xe6\x9c\xac.lbl"}) {
      const QString name = QString::fromUtf8(utf8);
      const QString path = folder.filePath(name);
      Pvl label;
      label += PvlKeyword("A", "1");
      label.write(path);
      // Reading back through QFile under the same QString shows that the writer reached that very
      // file and not one with a differently encoded name.
      EXPECT_EQ(contentsOf(path), "A = 1\nEnd\n") << utf8;
      label.append(path);
      EXPECT_EQ(contentsOf(path), "A = 1\nEnd\nA = 1\nEnd\n") << utf8;

      const QString made = folder.writeFile("made-" + name, "B = 2\nEnd\n");
      Pvl read(made);
      EXPECT_EQ(read.fileName(), made);
      EXPECT_EQ(read["B"][0], "2") << utf8;
    }
    // Nothing was written under another name.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 4);
  }


  TEST(PvlFile, WriteReplacesAndAppendAdds) {
    Testing::TemporaryFolder folder;
    // The old content is longer than the new, so any of it left behind after write() would show.
    const QString path = folder.writeFile("out.lbl", QByteArray(500, 'z'));
    Pvl empty;
    empty.write(path);
    EXPECT_EQ(contentsOf(path), "End\n");
    // Writing without a format set must not leave one behind on the label.
    EXPECT_EQ(empty.format(), nullptr);

    Pvl label;
    label += PvlKeyword("A", "1");
    label.append(path);
    EXPECT_EQ(contentsOf(path), "End\nA = 1\nEnd\n");

    // There is no such file yet: append() has to create it.
    const QString fresh = folder.filePath("fresh.lbl");
    label.setTerminator("");
    label.append(fresh);
    EXPECT_EQ(contentsOf(fresh), "A = 1");

    try {
      // The missing folder makes write() fail to create, while append() further down reports the
      // same path as one it cannot open. FAIL() leaves the test at once if nothing is thrown.
      label.write(folder.filePath("no/such/folder.lbl"));
      FAIL();
    }
    catch (IException &e) {
      EXPECT_EQ(e.toString(false),
                "**I/O ERROR** Unable to create [" + folder.filePath("no/such/folder.lbl") + "].");
    }
    try {
      Pvl folderAsLabel(folder.path());
      FAIL();
    }
    catch (IException &e) {
      EXPECT_EQ(e.toString(false), "**I/O ERROR** Unable to open [" + folder.path() + "].");
    }
    // This Linux device can be opened but refuses the data as if the disk were full, which tests
    // the error after a successful open. Systems without it skip the check.
    if (QFileInfo("/dev/full").exists()) {
      try {
        label.write("/dev/full");
        FAIL();
      }
      catch (IException &e) {
        EXPECT_EQ(e.toString(false), "**I/O ERROR** Unable to write PVL to file [/dev/full].");
      }
    }
    try {
      label.append(folder.filePath("no/such/folder.lbl"));
      FAIL();
    }
    catch (IException &e) {
      EXPECT_EQ(e.toString(false),
                "**I/O ERROR** Unable to open [" + folder.filePath("no/such/folder.lbl") + "].");
    }
  }
}
