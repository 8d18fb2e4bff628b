/*
 * Exercises the writing and reading of version-2 control network files, whose bytes are a label
 * area of 65536 bytes, a header message and then the point messages one after another. The header
 * lists each point's size, and that list is what cuts the stretch of points into messages again.
 * Files come either from Write, for round trips and byte comparisons, or from handMadeFile, for
 * sizes and messages that disagree. A refused read must leave no points behind, and a failed save
 * must leave the earlier file unchanged.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include <QDir>
#include <QString>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetFileV0002.h"
#include "ControlPoint.h"
#include "ControlNetFileV0002.pb.h"
#include "ControlNetVersioner.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "FileSizeLimit.h"
#include "IException.h"
#include "NetworkMessages.h"
#include "PeerTool.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlObject.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const int LabelArea = 65536;

  //! The label text of a file, up to the zeros that fill the label area.
  QByteArray labelOf(const QByteArray &file) {
    const QByteArray area = file.left(LabelArea);
    const int end = area.indexOf('\0');
    return end < 0 ? area : area.left(end);
  }

  //! A network of n bare points with one measure each, so that large ones are quick to make.
  std::unique_ptr<ControlNetFileV0002> generated(int points) {
    std::unique_ptr<ControlNetFileV0002> network(new ControlNetFileV0002);
    fillHeader(network->HeaderMessage());
    network->PointMessages().reserve(points);
    for (int i = 0; i < points; ++i) {
      // The second argument is the number of measures and runs 1, 2, 3, 1 and so on, so
      // neighbouring messages differ in length and a wrong offset shows up.
      network->PointMessages().push_back(barePoint("P" + std::to_string(i), 1 + i % 3));
    }
    return network;
  }

  std::unique_ptr<ControlNetFileV0002> readBack(const QString &path) {
    return std::unique_ptr<ControlNetFileV0002>(ControlNetVersioner::Read(FileName(path)));
  }

  /**
   * A binary version-2 file put together by hand: a label naming the header
   * where it lies and how long it says it is, the header's bytes, then the
   * points' bytes, so that sizes and messages can disagree.
   */
  QByteArray handMadeFile(const QByteArray &header, const QByteArray &points,
                          const QString &headerStart = "65536", QString headerBytes = "") {
    // Left empty, the size is the true one; a test that wants the label to disagree passes its
    // own. Start and size are text so that values too large for an int, such as 9000000000, can be
    // put in the label.
    if (headerBytes.isEmpty()) headerBytes = QString::number(header.size());
    // PointsStartByte and PointsBytes, which Write puts in its labels, are left out here, so
    // reading has to find the points from the header's place and its list of sizes.
    QByteArray label = "Object = ProtoBuffer\n"
                       "  Object = Core\n"
                       "    HeaderStartByte = " + headerStart.toLatin1() + "\n"
                       "    HeaderBytes     = " + headerBytes.toLatin1() + "\n"
                       "  End_Object\n"
                       "  Group = ControlNetworkInfo\n"
                       "    Version = 2\n"
                       "  End_Group\n"
                       "End_Object\n"
                       "End\n";
    label.append(QByteArray(LabelArea - label.size(), '\0'));
    return label + header + points;
  }

  QByteArray serialized(const google::protobuf::MessageLite &message) {
    // The partial form is used because some tests need the bytes of messages that lack a required
    // field.
    const std::string bytes = message.SerializePartialAsString();
    return QByteArray(bytes.data(), static_cast<int>(bytes.size()));
  }

  //! A header listing the sizes of the points' bytes.
  QByteArray headerFor(const std::vector<int> &sizes) {
    ControlNetFileHeaderV0002 header;
    fillHeader(header);
    // The sizes are taken as given, negative or too large ones included, and are not compared with
    // the points.
    for (int size : sizes) header.add_pointmessagesizes(size);
    return serialized(header);
  }
}

TEST(ControlNetFileV0002, AnEmptyNetworkWritesItsLabelThenItsHeader) {
  TemporaryFolder folder;
  const QString path = folder.filePath("empty.net");
  ControlNetFileV0002 network;
  fillHeader(network.HeaderMessage());
  network.Write(FileName(path));

  const QByteArray file = fileBytes(path);
  // The size is taken after Write, which fills in the list of point sizes in this same header
  // message; without points the list stays empty.
  const int headerBytes = static_cast<int>(network.HeaderMessage().ByteSizeLong());
  ASSERT_EQ(LabelArea + headerBytes, file.size());
  const QByteArray label = labelOf(file);
  // PointsStartByte is the first byte after the header even when no points follow: a header of 90
  // bytes would give 65626. Both sides are compared as std::string, so that a mismatch is printed
  // as text.
  EXPECT_EQ(QByteArray("Object = ProtoBuffer\n"
                       "  Object = Core\n"
                       "    HeaderStartByte = 65536\n"
                       "    HeaderBytes     = " + QByteArray::number(headerBytes) + "\n"
                       "    PointsStartByte = " + QByteArray::number(LabelArea + headerBytes) + "\n"
                       "    PointsBytes     = 0\n"
                       "  End_Object\n"
                       "\n"
                       "  # This group is for informational purposes only\n"
                       "  Group = ControlNetworkInfo\n"
                       "    NetworkId        = \"Test network\"\n"
                       "    TargetName       = Mars\n"
                       "    UserName         = tester\n"
                       "    Created          = 2011-02-03T04:05:06\n"
                       "    LastModified     = 2012-03-04T05:06:07\n"
                       "    Description      = \"A network of the file tests\"\n"
                       "    NumberOfPoints   = 0\n"
                       "    NumberOfMeasures = 0\n"
                       "    Version          = 2\n"
                       "  End_Group\n"
                       "End_Object\n"
                       "End\n")
                .toStdString(),
            label.toStdString());
  EXPECT_EQ(QByteArray(LabelArea - label.size(), '\0'), file.mid(label.size(), LabelArea - label.size()));
  EXPECT_EQ(0, network.HeaderMessage().pointmessagesizes_size());

  std::unique_ptr<ControlNetFileV0002> back = readBack(path);
  EXPECT_TRUE(back->PointMessages().empty());
  EXPECT_TRUE(sameMessages(network, *back));
}

TEST(ControlNetFileV0002, ASmallNetworkRoundTripsByteForByte) {
  TemporaryFolder folder;
  ControlNetFileV0002 network;
  fillHeader(network.HeaderMessage());
  network.PointMessages().push_back(fullPoint("P1"));
  network.PointMessages().push_back(barePoint("P2"));
  network.PointMessages().push_back(fullPoint("P3", 1));
  network.PointMessages().push_back(barePoint("P4", 0));
  network.Write(FileName(folder.filePath("first.net")));

  // The header lists every point's size, and they add up to the points' bytes.
  const ControlNetFileHeaderV0002 &header = network.HeaderMessage();
  // Write is a const method, called through a const pointer in AFailedSaveLeavesTheOldFile, yet it
  // leaves the sizes in this network's header message, and the checks below rely on that.
  ASSERT_EQ(4, header.pointmessagesizes_size());
  long long sum = 0;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(static_cast<int>(network.PointMessages()[i].ByteSizeLong()),
              header.pointmessagesizes(i));
    sum += header.pointmessagesizes(i);
  }
  const QByteArray first = fileBytes(folder.filePath("first.net"));
  EXPECT_TRUE(labelOf(first).contains("PointsBytes     = " + QByteArray::number(sum) + "\n"));
  EXPECT_TRUE(labelOf(first).contains("NumberOfPoints   = 4\n"));
  // P3 is made with one measure and P4 with none, so the other five come from P1 and P2, which
  // take the default counts of fullPoint and barePoint.
  EXPECT_TRUE(labelOf(first).contains("NumberOfMeasures = 6\n"));
  EXPECT_EQ(LabelArea + static_cast<long long>(header.ByteSizeLong()) + sum, first.size());

  std::unique_ptr<ControlNetFileV0002> back = readBack(folder.filePath("first.net"));
  EXPECT_TRUE(sameMessages(network, *back));
  // The header read back already lists the sizes. Writing it again has to replace that list and
  // not add to it, or the header would grow and the bytes differ.
  back->Write(FileName(folder.filePath("second.net")));
  EXPECT_EQ(first, fileBytes(folder.filePath("second.net")));
}

// 120,000 points pass through three point inputs (50,000, 50,000, 20,000);
// every point lands where it was, the ones at the seams included.
TEST(ControlNetFileV0002, ALargeNetworkRoundTripsByteForByte) {
  TemporaryFolder folder;
  std::unique_ptr<ControlNetFileV0002> network = generated(120000);
  network->Write(FileName(folder.filePath("first.net")));
  std::unique_ptr<ControlNetFileV0002> back = readBack(folder.filePath("first.net"));
  // The seams lie between points 49,999 and 50,000 and between 99,999 and 100,000. Comparing the
  // messages finds a point that was read wrongly; comparing the files below finds one that is
  // written differently the second time.
  EXPECT_TRUE(sameMessages(*network, *back));
  back->Write(FileName(folder.filePath("second.net")));
  EXPECT_EQ(fileBytes(folder.filePath("first.net")), fileBytes(folder.filePath("second.net")));
}

TEST(ControlNetFileV0002, ObsoletePointTypesWithACovarianceReadAsConstrained) {
  using Type = ControlPointFileEntryV0002::PointType;
  // The covariance decides the outcome for the two obsolete types: obsolete_Tie with six values
  // becomes Constrained, and without them it stays obsolete_Tie. Free and Fixed keep their type
  // even with a covariance.
  const struct {
    Type written;
    bool covariance;
    Type read;
  } cases[] = {
      {ControlPointFileEntryV0002::obsolete_Ground, true, ControlPointFileEntryV0002::Constrained},
      {ControlPointFileEntryV0002::obsolete_Ground, false, ControlPointFileEntryV0002::obsolete_Ground},
      {ControlPointFileEntryV0002::obsolete_Tie, true, ControlPointFileEntryV0002::Constrained},
      {ControlPointFileEntryV0002::obsolete_Tie, false, ControlPointFileEntryV0002::obsolete_Tie},
      {ControlPointFileEntryV0002::Free, true, ControlPointFileEntryV0002::Free},
      {ControlPointFileEntryV0002::Fixed, true, ControlPointFileEntryV0002::Fixed},
  };
  TemporaryFolder folder;
  ControlNetFileV0002 network;
  fillHeader(network.HeaderMessage());
  for (const auto &c : cases) {
    ControlPointFileEntryV0002 point = barePoint("P" + std::to_string(network.PointMessages().size()));
    point.set_type(c.written);
    if (c.covariance) {
      for (int i = 0; i < 6; ++i) point.add_aprioricovar(i + 1.0);
    }
    network.PointMessages().push_back(point);
  }
  network.Write(FileName(folder.filePath("types.net")));
  std::unique_ptr<ControlNetFileV0002> back = readBack(folder.filePath("types.net"));
  ASSERT_EQ(std::size(cases), back->PointMessages().size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].read, back->PointMessages()[i].type()) << "case " << i;
  }
}

// A point whose bytes stop parsing part way is kept with what was read, and
// the points after it are read from their own bytes.
TEST(ControlNetFileV0002, ADamagedPointKeepsWhatParsedAndTheNextPointsStayWhole) {
  TemporaryFolder folder;
  const ControlPointFileEntryV0002 first = fullPoint("P1");
  const ControlPointFileEntryV0002 last = fullPoint("P3", 2);
  // With an id and nothing more, required fields are missing, which is why IsInitialized is false
  // for this point after reading.
  ControlPointFileEntryV0002 idOnly;
  idOnly.set_id("P2");
  // After the id, a tag of wire type 7, which no message has, then more
  // bytes than the reader takes from the file at once.
  const QByteArray damaged = serialized(idOnly) + QByteArray("\x0f", 1) + QByteArray(3 << 20, 'j');
  // The damaged stretch, with its 3 << 20 = 3,145,728 bytes of filler, counts in full in the size
  // the header lists for it, so the reader has to skip what it could not parse to arrive at the
  // first byte of P3.
  const QByteArray points = serialized(first) + damaged + serialized(last);
  const QString path = folder.filePath("damaged.net");
  writeBytes(path, handMadeFile(headerFor({static_cast<int>(serialized(first).size()), damaged.size(),
                                           static_cast<int>(serialized(last).size())}),
                                points));

  std::unique_ptr<ControlNetFileV0002> back = readBack(path);
  ASSERT_EQ(3u, back->PointMessages().size());
  EXPECT_EQ(bytesOf(first), bytesOf(back->PointMessages()[0]));
  EXPECT_EQ("P2", back->PointMessages()[1].id());
  EXPECT_FALSE(back->PointMessages()[1].IsInitialized());
  EXPECT_EQ(bytesOf(last), bytesOf(back->PointMessages()[2]));

  // The network model builds its points from what was read, without an id
  // or a serial number where the bytes ended before them.
  ControlNet net(path);
  ASSERT_EQ(3, net.GetNumPoints());
  EXPECT_EQ(0, net.GetPoint("P2")->GetNumMeasures());
  ControlPointFileEntryV0002 noSerial = barePoint("", 1);
  // The id is empty and the serial number is cleared; both come out of the model as empty strings
  // and not as errors.
  noSerial.mutable_measures(0)->clear_serialnumber();
  writeBytes(path, handMadeFile(headerFor({static_cast<int>(serialized(noSerial).size())}),
                                serialized(noSerial)));
  ControlNet unnamed(path);
  ASSERT_EQ(1, unnamed.GetNumPoints());
  EXPECT_EQ("", unnamed.GetPoint(0)->GetId());
  EXPECT_EQ("", unnamed.GetPoint(0)->GetMeasure(0)->GetCubeSerialNumber());

  // A point cut short within its size is kept as far as it goes.
  const QByteArray cut = serialized(first).left(30);
  // The listed size is that of the cut bytes, so size and file agree and only the message is
  // incomplete. A size larger than the bytes present is refused instead, as the next test shows.
  writeBytes(path, handMadeFile(headerFor({cut.size()}), cut));
  back = readBack(path);
  ASSERT_EQ(1u, back->PointMessages().size());
  EXPECT_EQ("P1", back->PointMessages()[0].id());
}

// Sizes come from the file: each must describe bytes the file holds before
// anything is parsed or allocated by it.
TEST(ControlNetFileV0002, SizesOutsideTheFileAreNotUnderstood) {
  const QByteArray point = serialized(fullPoint("P1"));
  // Three million sizes of 100 claim 300,000,000 bytes of points in a file that holds none of
  // them.
  std::vector<int> millions(3000000, 100);
  // Only the network id is set, so the header's bytes are all there, but the header does not parse
  // for want of its target.
  ControlNetFileHeaderV0002 noTarget;
  noTarget.set_networkid("net");
  // Some cases miss by little: point.size() + 1 reaches one byte past the end, and 2147483648 is
  // one more than INT_MAX. The file cut short lists two full points but holds one and the first
  // ten bytes of another.
  const struct {
    const char *what;
    QByteArray file;
  } cases[] = {
      {"millions of sizes and no points", handMadeFile(headerFor(millions), QByteArray())},
      {"a negative size", handMadeFile(headerFor({point.size(), -1}), point)},
      {"sizes past the end", handMadeFile(headerFor({point.size() + 1}), point)},
      {"a file cut short", handMadeFile(headerFor({point.size(), point.size()}), point + point.left(10))},
      {"header bytes past INT_MAX", handMadeFile(headerFor({point.size()}), point, "65536", "2147483648")},
      {"negative header bytes", handMadeFile(headerFor({point.size()}), point, "65536", "-1")},
      {"a header past the end", handMadeFile(headerFor({}), QByteArray(), "65536", "100000")},
      {"a header start past the end", handMadeFile(headerFor({}), QByteArray(), "9000000000")},
      {"a negative header start", handMadeFile(headerFor({}), QByteArray(), "-5")},
      {"a header without its target", handMadeFile(serialized(noTarget), QByteArray())},
  };
  TemporaryFolder folder;
  const QString path = folder.filePath("bad.net");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(path, c.file);
    Pvl label(path);
    ControlNetFileV0002 network;
    expectError([&] { network.Read(label, FileName(path)); }, IException::IoError,
                "Cannot understand binary PB file");
    // Capacity is checked and not size, because a vector that was reserved and then cleared would
    // be empty and still show the allocation.
    EXPECT_EQ(0u, network.PointMessages().capacity());
  }
}

TEST(ControlNetFileV0002, AFileThatCannotBeOpenedIsAProgrammerError) {
  TemporaryFolder folder;
  const QString path = folder.filePath("gone.net");
  writeBytes(path, handMadeFile(headerFor({}), QByteArray()));
  // The label has to be read before the file is removed, so that it is Read that fails to open it.
  const Pvl label(path);
  QFile::remove(path);
  ControlNetFileV0002 network;
  expectError([&] { network.Read(label, FileName(path)); }, IException::ProgrammerError,
              "Failed to open control network filegone.net");
}

// Whatever refuses a network refuses it before the file is touched, and a
// save that fails leaves the file it was to replace as it was.
TEST(ControlNetFileV0002, AFailedSaveLeavesTheOldFile) {
  TemporaryFolder folder;
  const QString path = folder.filePath("kept.net");
  ControlNetFileV0002 good;
  fillHeader(good.HeaderMessage());
  good.PointMessages().push_back(fullPoint("P1"));
  good.Write(FileName(path));
  const QByteArray before = fileBytes(path);

  ControlNetFileV0002 noSerial;
  fillHeader(noSerial.HeaderMessage());
  noSerial.PointMessages().push_back(fullPoint("P1"));
  noSerial.PointMessages().push_back(fullPoint("P2"));
  // The gap is in the second measure of the second point, so a check that looked at the first
  // point or the first measure alone would let it through.
  noSerial.PointMessages()[1].mutable_measures(1)->clear_serialnumber();

  ControlNetFileV0002 noId;
  fillHeader(noId.HeaderMessage());
  noId.PointMessages().push_back(barePoint("P1"));
  noId.PointMessages()[0].clear_id();

  ControlNetFileV0002 noTarget;
  fillHeader(noTarget.HeaderMessage());
  noTarget.HeaderMessage().clear_targetname();

  ControlNetFileV0002 longLabel;
  fillHeader(longLabel.HeaderMessage());
  // 70,000 characters make the label's copy of the description longer than the 65536 bytes of the
  // label area.
  longLabel.HeaderMessage().set_description(std::string(70000, 'x'));

  const struct {
    const char *what;
    const ControlNetFileV0002 *network;
    QString message;
  } cases[] = {
      {"a measure without its serial number", &noSerial,
       "Failed to write output control network file [kept.net] because control points are "
       "missing required fields"},
      {"a point without its id", &noId,
       "Failed to write output control network file [kept.net] because control points are "
       "missing required fields"},
      {"a header without its target", &noTarget,
       "Failed to write output control network file [kept.net]"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    expectError([&] { c.network->Write(FileName(path)); }, IException::IoError, c.message);
    EXPECT_EQ(before, fileBytes(path));
  }

  // The error text goes on with the label's length, so only its beginning is compared.
  try {
    longLabel.Write(FileName(path));
    ADD_FAILURE() << "a label larger than its area was written";
  }
  catch (IException &e) {
    EXPECT_EQ(IException::IoError, e.errorType());
    EXPECT_TRUE(e.toString(false).startsWith(
        "**I/O ERROR** Failed to write output control network file [kept.net] because its label of ["))
        << e.toString(false).toStdString();
  }
  EXPECT_EQ(before, fileBytes(path));
  // The single entry in the folder also shows that no partly written file is left beside the old
  // one.
  EXPECT_EQ(QStringList{"kept.net"}, QDir(folder.path()).entryList(QDir::Files));
}

// A file the system does not let the network into (a missing folder, a full
// disk) is named whole, with the system's reason: the failure named only the
// file's last part and no reason. A file saved before stays as it was.
TEST(ControlNetFileV0002, AFileThatCannotBeWrittenIsNamedWholeWithTheReason) {
  TemporaryFolder folder;
  const QString kept = folder.filePath("kept.net");
  ControlNetFileV0002 good;
  fillHeader(good.HeaderMessage());
  good.PointMessages().push_back(fullPoint("P1"));
  good.Write(FileName(kept));
  const QByteArray before = fileBytes(kept);

  const QString missing = folder.filePath("missing/folder.net");
  expectFailure([&] { good.Write(FileName(missing)); }, IException::IoError,
                "**I/O ERROR** Failed to write output control network file [" + missing + "].\n"
                "**I/O ERROR** No such file or directory.");
  {
    // The limit object lives for this block alone. This refusal comes while bytes are being
    // written, later than the one for a missing folder, so the old file would be lost if it were
    // overwritten in place.
    const FileSizeLimit small(16);
    expectFailure([&] { good.Write(FileName(kept)); }, IException::IoError,
                  "**I/O ERROR** Failed to write output control network file [" + kept + "].\n"
                  "**I/O ERROR** File too large.");
  }
  EXPECT_EQ(before, fileBytes(kept));
  EXPECT_EQ(QStringList{"kept.net"}, QDir(folder.path()).entryList(QDir::Files));
}

// The label ends at End: text in the messages after it, however much it looks
// like PVL, is never read as label.
TEST(ControlNetFileV0002, TheLabelReadStopsAtEnd) {
  TemporaryFolder folder;
  const QString path = folder.filePath("text.net");
  ControlNetFileV0002 network;
  fillHeader(network.HeaderMessage());
  // Taken as label text, this id would close an object, open a ControlNetwork and give a Version
  // of 9 where the label says 2.
  network.PointMessages().push_back(barePoint("\nEnd_Object\nObject = ControlNetwork\nVersion = 9\n"));
  network.Write(FileName(path));
  std::unique_ptr<ControlNetFileV0002> back = readBack(path);
  EXPECT_TRUE(sameMessages(network, *back));
}

// The label's copies of the header strings hold their letters as UTF-8,
// Latin-1 bytes of older writers as the letters they were; only control
// characters, which would end or break a label line, show as "?". The
// header message keeps the strings whole.
TEST(ControlNetFileV0002, TheLabelCopiesTheHeaderStringsAsUtf8Text) {
  TemporaryFolder folder;
  const QString path = folder.filePath("accents.net");
  ControlNetFileV0002 network;
  fillHeader(network.HeaderMessage());
  // These bytes are already UTF-8 and must not be converted a second time; the next two strings
  // hold \xe9, a Latin-1 letter that is not valid UTF-8 by itself. A hex escape takes in all the
  // hex digits that follow it, so the character after one in these literals must not be a hex
  // digit.
  network.HeaderMessage().set_networkid("\xce\xa9mega \xe5\x9c\xb0\xe5\x9b\xb3 \xf0\x9f\x99\x82");
  network.HeaderMessage().set_description("R\xe9seau d'\xe9t\xe9\nsur deux lignes");
  network.HeaderMessage().set_username("Jos\xe9");
  // The id has a Latin-1 byte too, and it has to come back unchanged from the point message.
  network.PointMessages().push_back(barePoint("P\xe9"));
  network.Write(FileName(path));
  const QByteArray label = labelOf(fileBytes(path));
  // fromUtf8 puts a replacement character in place of invalid bytes, so the label comes back equal
  // only if it is valid UTF-8.
  EXPECT_EQ(label, QString::fromUtf8(label).toUtf8());
  // The group is copied, since the Pvl it comes from is a temporary that ends with this statement.
  const PvlGroup info = Pvl(path).findObject("ProtoBuffer").findGroup("ControlNetworkInfo");
  EXPECT_EQ(QString::fromUtf8("Ωmega 地図 🙂"), QString(info["NetworkId"]));
  EXPECT_EQ(QString::fromUtf8("José"), QString(info["UserName"]));
  EXPECT_EQ(QString::fromUtf8("Réseau d'été?sur deux lignes"), QString(info["Description"]));
  std::unique_ptr<ControlNetFileV0002> back = readBack(path);
  EXPECT_TRUE(sameMessages(network, *back));
}

// Python's own Protocol Buffers reads the file from the schema alone.
TEST(ControlNetFileV0002, PythonProtocolBuffersReadsWhatIsWritten) {
  TemporaryFolder folder;
  const QString path = folder.filePath("peer.net");
  ControlNetFileV0002 network;
  fillHeader(network.HeaderMessage());
  network.PointMessages().push_back(fullPoint("P1", 2));
  network.PointMessages().push_back(barePoint("P2", 1));
  network.Write(FileName(path));

  // The script relies on names set up before it runs: header, schema, data and at, the offset of
  // the first point. Each size moves at forward, so the final True says that the listed sizes end
  // exactly where the file does.
  const PeerResult read = readWithPythonProtocolBuffers(
      folder.path(), path,
      "print(header.networkId, header.targetName, len(header.pointMessageSizes))\n"
      "for size in header.pointMessageSizes:\n"
      "    point = schema.ControlPointFileEntryV0002.FromString(data[at:at + size])\n"
      "    at += size\n"
      "    print(point.id, schema.ControlPointFileEntryV0002.PointType.Name(point.type),\n"
      "          point.aprioriX, list(point.aprioriCovar), point.referenceIndex)\n"
      "    for m in point.measures:\n"
      "        print(' ', m.serialnumber, m.sample, m.line, [(l.doubleDataType, l.doubleDataValue) for l in m.log])\n"
      "print(at == len(data))\n");
  ASSERT_TRUE(read.ok) << read.errors.toStdString();
  // The 2 in the first line is the number of sizes listed. The line of P1 ends with its reference
  // index, 1; the line of P2 shows 0.0, an empty list and 0, which Protocol Buffers gives for
  // unset fields.
  EXPECT_EQ("Test network Mars 2\n"
            "P1 Constrained 1000000.0 [100.0, 1.0, 2.0, 200.0, 3.0, 300.0] 1\n"
            "  SN/P1/0 10.0 20.25 [(2, 0.875), (5, 1.5)]\n"
            "  SN/P1/1 20.0 40.25 [(2, 0.875), (5, 1.5)]\n"
            "P2 Free 0.0 [] 0\n"
            "  SN/P2/0 0.0 0.0 []\n"
            "True\n",
            read.output.toStdString());
}
