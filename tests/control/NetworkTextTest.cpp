/*
 * Checks that text outside ASCII survives writing and reading a control network, in the binary
 * form and in PVL. One ordered list of strings drives the main test: it fills a network, and the
 * same list is then expected from the network read back, from the raw file bytes and from Python's
 * reading of the binary file. The functions that build and read the list agree by position alone,
 * so a new field has to be added at the same place in each. A second test starts from hand-made
 * bytes and covers reading only.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QString>
#include <QStringList>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetFileV0002.h"
#include "ControlNetFileV0002.pb.h"
#include "ControlNetVersioner.h"
#include "ControlPoint.h"
#include "FileName.h"
#include "NetworkMessages.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlObject.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

// The texts a user gives a network (its name, description and user, its
// points' ids, choosers, times and source files, its measures' serial
// numbers) come back from both file forms as they were given, and the
// files hold them as UTF-8, which other programs read.

namespace {
  // One case of the parameterized test: a plain ASCII name for reports and test names, and the
  // UTF-8 text under test.
  struct Words {
    const char *name;
    const char *text;
  };

  // GoogleTest finds this overload by the argument's type and prints the short name in its output
  // in place of the struct's contents.
  void PrintTo(const Words &words, std::ostream *os) { *os << words.name; }

  // The cases cover each length of a UTF-8 sequence beyond one byte: two for the accented and
  // Greek letters, three for the Chinese characters and four for the emoji, which also takes a
  // surrogate pair in a QString. The accented letters exist in Latin-1 as well; the others do not.
  const Words TextsOutsideAscii[] = {{"Accented", "Jérôme café"},
                                     {"Greek", "Ωmega λόγος"},
                                     {"Cjk", "地図 点"},
                                     {"Emoji", "smile🙂 ok"}};

  //! Every text field of a network, each the text with a word of its own.
  QStringList fieldsSaying(const QString &text) {
    // The 13 entries are used by index, 0 to 12, in networkOf. Since each ends differently, as in
    // "Jérôme café network" and "Jérôme café user", two fields exchanged on the way would fail the
    // comparison.
    QStringList fields;
    for (const char *word : {"network", "user", "description", "created", "modified", "point",
                             "chooser", "time", "surface.cub", "radius.cub", "serial",
                             "measure chooser", "measure time"}) {
      fields << text + " " + word;
    }
    return fields;
  }

  // The caller owns the network returned. The strings standing for dates are ordinary text too,
  // and are expected back unchanged.
  ControlNet *networkOf(const QStringList &f) {
    ControlNet *net = new ControlNet;
    net->SetNetworkId(f[0]);
    net->SetUserName(f[1]);
    net->SetDescription(f[2]);
    net->SetCreatedDate(f[3]);
    net->SetModifiedDate(f[4]);
    net->SetTarget("Mars");
    ControlPoint *point = new ControlPoint(f[5]);
    for (int m = 0; m < 2; ++m) {
      ControlMeasure *measure = new ControlMeasure;
      // The digit gives the two measures different serial numbers. It is not part of the expected
      // field, so fieldsOf and the Python script cut it off again.
      measure->SetCubeSerialNumber(f[10] + QString::number(m));
      measure->SetCoordinate(10.5 + m, 20.25, ControlMeasure::Manual);
      measure->SetChooserName(f[11]);
      measure->SetDateTime(f[12]);
      point->Add(measure);
    }
    // Each change of a point dates it anew, so its own time is set last.
    point->SetChooserName(f[6]);
    point->SetAprioriSurfacePointSourceFile(f[8]);
    point->SetAprioriRadiusSourceFile(f[9]);
    point->SetDateTime(f[7]);
    net->AddPoint(point);
    return net;
  }

  //! The fields of a network read back, in the order of fieldsSaying.
  QStringList fieldsOf(const ControlNet &net, const ControlNetFileHeaderV0002 &header) {
    // Reads the first point and its first measure, so the network must have at least one of each.
    // The modified time comes from the file's header message, the other fields from the network
    // itself.
    const ControlPoint *point = net.GetPoint(0);
    const ControlMeasure *measure = point->GetMeasure(0);
    return {net.GetNetworkId(),
            net.GetUserName(),
            net.Description(),
            net.CreatedDate(),
            QString::fromUtf8(header.lastmodified().c_str()),
            point->GetId(),
            point->GetChooserName(),
            point->GetDateTime(),
            point->GetAprioriSurfacePointSourceFile(),
            point->GetAprioriRadiusSourceFile(),
            measure->GetCubeSerialNumber().chopped(1),
            measure->GetChooserName(),
            measure->GetDateTime()};
  }

  // Decoding replaces malformed bytes with U+FFFD, which encodes to other bytes than the ones
  // read. A lone E9, for example, comes back as EF BF BD, and the comparison fails.
  bool wellFormedUtf8(const QByteArray &bytes) {
    return QString::fromUtf8(bytes).toUtf8() == bytes;
  }

  //! Python's own Protocol Buffers' reading of the file's strings, one a line, each with its type.
  PeerResult peerStrings(const TemporaryFolder &folder, const QString &path) {
    // The script prints the strings in the order of fieldsSaying. It writes encoded bytes to the
    // underlying output buffer, so the result does not depend on the encoding Python would choose
    // for its standard output.
    return readWithPythonProtocolBuffers(
        folder.path(), path,
        "point = schema.ControlPointFileEntryV0002.FromString(\n"
        "    data[at:at + header.pointMessageSizes[0]])\n"
        "m = point.measures[0]\n"
        "for s in (header.networkId, header.userName, header.description, header.created,\n"
        "          header.lastModified, point.id, point.chooserName, point.datetime,\n"
        "          point.aprioriSurfPointSourceFile, point.aprioriRadiusSourceFile,\n"
        "          m.serialnumber[:-1], m.choosername, m.datetime):\n"
        "    sys.stdout.buffer.write((type(s).__name__ + ' ' + str(s) + '\\n').encode('utf-8'))\n");
  }

  // The fixture needs no state. Its instantiated tests run under the suite name Texts/NetworkText,
  // apart from the plain NetworkText test at the end.
  class NetworkText : public ::testing::TestWithParam<Words> {};
}

TEST_P(NetworkText, EveryTextFieldComesBackFromBothFormsAsUtf8) {
  const QStringList fields = fieldsSaying(QString::fromUtf8(GetParam().text));
  const std::unique_ptr<ControlNet> net(networkOf(fields));
  TemporaryFolder folder;
  for (const bool pvl : {false, true}) {
    SCOPED_TRACE(pvl ? "PVL" : "binary");
    const QString path = folder.filePath(pvl ? "text.pvl" : "binary.net");
    net->Write(path, pvl);
    const ControlNet back(path);
    // The file is read a second time as messages, because fieldsOf needs the header as well as the
    // network. Read returns a raw pointer, which the unique_ptr takes over.
    const std::unique_ptr<ControlNetFileV0002> messages(ControlNetVersioner::Read(FileName(path)));
    EXPECT_EQ(fields, fieldsOf(back, messages->HeaderMessage()));

    const QByteArray bytes = fileBytes(path);
    // A PVL file is text throughout, but in the binary form only the label before the first zero
    // byte is. The messages after it hold lengths and numbers that need not be valid UTF-8.
    const QByteArray text = pvl ? bytes : bytes.left(bytes.indexOf('\0'));
    EXPECT_TRUE(wellFormedUtf8(text));
    for (const QString &field : fields) {
      // The search covers the whole file, messages included. The serial field is found although
      // the file has a digit after it, since it only has to be contained.
      EXPECT_TRUE(bytes.contains(field.toUtf8())) << field.toStdString();
    }
  }

  // The binary label's informational copies of the header's texts.
  const PvlGroup info =
      Pvl(folder.filePath("binary.net")).findObject("ProtoBuffer").findGroup("ControlNetworkInfo");
  EXPECT_EQ(fields[0], QString(info["NetworkId"]));
  EXPECT_EQ(fields[2], QString(info["Description"]));

  const PeerResult peer = peerStrings(folder, folder.filePath("binary.net"));
  // Stops here with the script's errors if protoc or Python failed, as there would be no complete
  // output to compare.
  ASSERT_TRUE(peer.ok) << peer.errors.toStdString();
  QStringList expected;
  // The prefix is the Python type name that the script prints, so a string handed over as bytes
  // would fail even with the right contents.
  for (const QString &field : fields) expected << "str " + field;
  EXPECT_EQ(expected.join("\n") + "\n", QString::fromUtf8(peer.output));
}

// GoogleTest accepts only ASCII letters, digits and underscores in parameter names, so the case's
// name is used and not its text.
INSTANTIATE_TEST_SUITE_P(
    Texts, NetworkText, ::testing::ValuesIn(TextsOutsideAscii),
    [](const ::testing::TestParamInfo<Words> &info) { return std::string(info.param.name); });

// Files written before the networks' texts were UTF-8 hold Latin-1 bytes:
// they read as the letters they were, beside UTF-8 texts of other writers.
TEST(NetworkText, Latin1BytesOfOlderFilesReadAsTheirLettersBesideUtf8) {
  TemporaryFolder folder;
  ControlNetFileV0002 older;
  // The header is filled first because the next two lines replace its ASCII user name and
  // description.
  fillHeader(older.HeaderMessage());
  // E9 is é in Latin-1. In UTF-8 it opens a three-byte sequence, so without continuation bytes
  // after it the string is malformed. A hex escape takes in every hex digit that follows, so a
  // letter from a to f or a digit right after one would change the byte.
  older.HeaderMessage().set_username("Jos\xe9");
  older.HeaderMessage().set_description("R\xe9seau d'\xe9t\xe9");
  // barePoint builds its serials from the id, so this point's first measure has the Latin-1 serial
  // expected below as SN/Café/0.
  older.PointMessages().push_back(barePoint("Caf\xe9"));
  // This id is valid UTF-8: CE A9 is Ω, E5 9C B0 is 地 and E5 9B B3 is 図. With it beside the
  // Latin-1 texts, one encoding chosen for the whole file could not read both points correctly.
  older.PointMessages().push_back(barePoint("\xce\xa9mega \xe5\x9c\xb0\xe5\x9b\xb3"));
  older.PointMessages()[0].set_choosername("J\xe9r\xf4me");
  const QString binary = folder.filePath("older.net");
  older.Write(FileName(binary));

  // An older PVL network, written in Latin-1 bytes.
  const QString pvl = folder.writeFile(
      "older.pvl",
      "Object = ControlNetwork\n"
      "  NetworkId = Test\n  TargetName = Mars\n  UserName = Jos\xe9\n"
      "  Created = 2011-02-03T04:05:06\n  LastModified = 2011-02-03T04:05:06\n"
      "  Description = \"R\xe9seau d'\xe9t\xe9\"\n  Version = 3\n"
      "  Object = ControlPoint\n    PointType = Free\n    PointId = Caf\xe9\n"
      "    ChooserName = J\xe9r\xf4me\n"
      "    Group = ControlMeasure\n      SerialNumber = SN/Caf\xe9/0\n"
      "      MeasureType = Candidate\n    End_Group\n  End_Object\n"
      "  Object = ControlPoint\n    PointType = Free\n"
      "    PointId = \"\xce\xa9mega \xe5\x9c\xb0\xe5\x9b\xb3\"\n"
      "    Group = ControlMeasure\n      SerialNumber = SN/0\n"
      "      MeasureType = Candidate\n    End_Group\n  End_Object\n"
      "End_Object\nEnd\n");

  // Both files must give the same values, so the PVL text above has to keep the same point order
  // and first serial as the binary network.
  for (const QString &path : {binary, pvl}) {
    SCOPED_TRACE(path.toStdString());
    const ControlNet net(path);
    EXPECT_EQ(QString::fromUtf8("José"), net.GetUserName());
    EXPECT_EQ(QString::fromUtf8("Réseau d'été"), net.Description());
    EXPECT_EQ(QString::fromUtf8("Café"), net.GetPoint(0)->GetId());
    EXPECT_EQ(QString::fromUtf8("Jérôme"), net.GetPoint(0)->GetChooserName());
    EXPECT_EQ(QString::fromUtf8("SN/Café/0"), net.GetPoint(0)->GetMeasure(0)->GetCubeSerialNumber());
    EXPECT_EQ(QString::fromUtf8("Ωmega 地図"), net.GetPoint(1)->GetId());
  }
}
