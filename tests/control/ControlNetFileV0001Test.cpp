/*
 * Checks how version-1 control network files are read: first into their own messages and a PVL
 * rendering of them, then through the versioner into version-2 messages. A fixture file is
 * compared with messages built field by field here, and small files are put together in memory so
 * that label and contents can be made to disagree. renderingOf stops at the PVL stage while
 * readFile goes on to version 2, so a test can tell a file that does not parse from a value that
 * is refused later.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QString>

#include "ControlNetFileV0001.h"
#include "ControlNetFileV0001.pb.h"
#include "ControlNetFileV0002.h"
#include "ControlNetFileV0002.pb.h"
#include "ControlNetVersioner.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "IException.h"
#include "NetworkMessages.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlObject.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using Point = ControlPointFileEntryV0002;
  using Measure = ControlPointFileEntryV0002_Measure;
  using OldPoint = ControlNetFileProtoV0001_PBControlPoint;
  using OldMeasure = ControlNetFileProtoV0001_PBControlPoint_PBControlMeasure;

  /**
   * A version-1 file of the two messages, each where the label says; the
   * stretches may be given to name other bytes than the messages'.
   */
  QByteArray version1File(const std::string &core, const std::string &log,
                          const QString &coreStretch = "", const QString &logStretch = "") {
    // An empty stretch stands for the true place and size. For a core of 100 bytes and a log of
    // 20, the label says 65536 and 100 for the core, 65636 and 20 for the log.
    const QString coreKeywords =
        coreStretch.isEmpty() ? "StartByte = 65536\n    Bytes = " + QString::number(core.size())
                              : coreStretch;
    const QString logKeywords =
        logStretch.isEmpty() ? "StartByte = " + QString::number(65536 + core.size()) +
                                   "\n    Bytes = " + QString::number(log.size())
                             : logStretch;
    QByteArray label = ("Object = ProtoBuffer\n  Object = Core\n    " + coreKeywords +
                        "\n  End_Object\n  Object = LogData\n    " + logKeywords +
                        "\n  End_Object\n  Group = ControlNetworkInfo\n    Version = 1\n"
                        "  End_Group\nEnd_Object\nEnd\n")
                           .toLatin1();
    // Zeros fill the label up to byte 65536, where the default StartByte puts the core. The label
    // text has to stay shorter than that, or the core would begin later than its label says.
    label.append(QByteArray(65536 - label.size(), '\0'));
    return label + QByteArray(core.data(), static_cast<int>(core.size())) +
           QByteArray(log.data(), static_cast<int>(log.size()));
  }

  // A network without points that serializes and parses as it stands; tests add points to it and
  // then spoil one thing, so that a failure has one cause.
  ControlNetFileProtoV0001 oldNetwork() {
    ControlNetFileProtoV0001 network;
    network.mutable_pedigree()->set_version(1);
    network.mutable_pedigree()->set_date("2010/11/18");
    network.set_networkid("N1");
    network.set_targetname("Mars");
    return network;
  }

  // The measure returned is still owned by its point, so the caller can change or clear its fields
  // afterwards, but the pointer lasts no longer than the network message.
  OldMeasure *oldMeasure(OldPoint *point, const std::string &serial) {
    OldMeasure *measure = point->add_measures();
    measure->set_serialnumber(serial);
    measure->set_type(OldMeasure::RegisteredPixel);
    measure->mutable_measurement()->set_sample(1.5);
    measure->mutable_measurement()->set_line(2.5);
    return measure;
  }

  std::unique_ptr<ControlNetFileV0002> readFile(const QString &path) {
    return std::unique_ptr<ControlNetFileV0002>(ControlNetVersioner::Read(FileName(path)));
  }

  //! The rendering of the version-1 file by itself, before any upgrade.
  Pvl renderingOf(const QString &path) {
    // Read is given the label already parsed and takes the messages from the file at the path;
    // toPvl then works from what Read kept, so the order is fixed.
    ControlNetFileV0001 file;
    file.Read(Pvl(path), FileName(path));
    return file.toPvl();
  }

  //! The messages version1.net (written by Python from the schema alone) reads into.
  std::unique_ptr<ControlNetFileV0002> expectedFromFixture() {
    std::unique_ptr<ControlNetFileV0002> network(new ControlNetFileV0002);
    ControlNetFileHeaderV0002 &header = network->HeaderMessage();
    header.set_networkid("Version 1 network");
    header.set_targetname("Mars");
    header.set_created("2010-12-01T10:00:00");
    header.set_lastmodified("2010-12-02T11:00:00");
    header.set_description("Written from the version-1 schema");
    header.set_username("someone");

    Point ground;
    ground.set_id("G1");
    ground.set_choosername("editor");
    ground.set_datetime("2010-12-01T10:30:00");
    ground.set_apriorisurfpointsourcefile("user.txt");
    ground.set_aprioriradiussourcefile("dem.cub");
    ground.set_editlock(true);
    ground.set_apriorix(1000000.0);
    ground.set_aprioriy(2000000.0);
    ground.set_aprioriz(2500000.0);
    ground.set_adjustedx(1000010.0);
    ground.set_adjustedy(2000020.0);
    ground.set_adjustedz(2500030.0);
    ground.set_latitudeconstrained(true);
    ground.set_longitudeconstrained(true);
    ground.set_radiusconstrained(true);
    ground.set_type(Point::Constrained);
    ground.set_apriorisurfpointsource(Point::User);
    ground.set_aprioriradiussource(Point::DEM);
    // The six values are the upper triangle of a symmetric 3 by 3 matrix, row by row, so the
    // diagonal sits at positions 0, 3 and 5: here 100, 200 and 300.
    for (double value : {100.0, 1.0, 2.0, 200.0, 3.0, 300.0}) ground.add_aprioricovar(value);
    for (double value : {25.0, 0.25, 0.5, 50.0, 0.75, 75.0}) ground.add_adjustedcovar(value);
    Measure *first = ground.add_measures();
    first->set_serialnumber("SN/A");
    first->set_choosername("editor");
    first->set_sample(101.5);
    first->set_line(202.25);
    first->set_sampleresidual(0.5);
    first->set_lineresidual(-0.25);
    first->set_datetime("2010-12-01T10:31:00");
    first->set_diameter(12.5);
    first->set_apriorisample(100.0);
    first->set_aprioriline(200.0);
    first->set_samplesigma(0.125);
    first->set_linesigma(0.0625);
    first->set_type(Measure::Manual);
    // Data types 2 and 5 are the entries the rendering shows as GoodnessOfFit and PixelShift, with
    // the same values 0.875 and 1.5.
    first->add_log()->set_doubledatatype(2);
    first->mutable_log(0)->set_doubledatavalue(0.875);
    first->add_log()->set_doubledatatype(5);
    first->mutable_log(1)->set_doubledatavalue(1.5);
    Measure *second = ground.add_measures();
    second->set_serialnumber("SN/B");
    second->set_sample(55.0);
    second->set_line(66.0);
    second->set_editlock(true);
    second->set_type(Measure::RegisteredSubPixel);
    second->add_log()->set_doubledatatype(7);
    second->mutable_log(0)->set_doubledatavalue(0.9375);
    // The index counts from zero, so 1 is the measure SN/B, whose group has Reference = True in
    // the rendering.
    ground.set_referenceindex(1);
    network->PointMessages().push_back(ground);

    // Its rejected flag is not carried by the text form in between.
    Point tie;
    tie.set_id("T1");
    tie.set_ignore(true);
    tie.set_type(Point::Free);
    // Sample and line are left unset, not set to zero; the rendering has no Sample for this
    // measure either.
    Measure *unmeasured = tie.add_measures();
    unmeasured->set_serialnumber("SN/A");
    unmeasured->set_ignore(true);
    unmeasured->set_linesigma(0.5);
    unmeasured->set_type(Measure::Candidate);
    Measure *residual = tie.add_measures();
    residual->set_serialnumber("SN/C");
    residual->set_sample(7.0);
    residual->set_line(8.0);
    residual->set_type(Measure::RegisteredPixel);
    network->PointMessages().push_back(tie);

    Point loose;
    loose.set_id("G2");
    loose.set_apriorix(3000000.0);
    loose.set_aprioriy(0.0);
    loose.set_aprioriz(1000000.0);
    // All three flags are expected here, although the rendering of this point has
    // LongitudeConstrained and no LatitudeConstrained: the upgrades set them together for a
    // constrained point.
    loose.set_latitudeconstrained(true);
    loose.set_longitudeconstrained(true);
    loose.set_radiusconstrained(true);
    loose.set_type(Point::Constrained);
    for (double value : {9.0, 0.0, 0.0, 9.0, 0.0, 9.0}) loose.add_aprioricovar(value);
    Measure *only = loose.add_measures();
    only->set_serialnumber("SN/C");
    only->set_sample(1.0);
    only->set_line(2.0);
    only->set_type(Measure::Candidate);
    network->PointMessages().push_back(loose);
    return network;
  }
}

TEST(ControlNetFileV0001, AFileWrittenFromTheSchemaReadsIntoVersion2Messages) {
  std::unique_ptr<ControlNetFileV0002> network = readFile(TAVI_TEST_DATA_DIR "/control/version1.net");
  EXPECT_TRUE(sameMessages(*expectedFromFixture(), *network));
}

// Before the upgrades: the points' constraint flags only with a covariance,
// the log entries of their measures, empty logs where the log message ends.
TEST(ControlNetFileV0001, ItsRenderingIsAPvlNetworkOfVersion1) {
  const Pvl pvl = renderingOf(TAVI_TEST_DATA_DIR "/control/version1.net");
  const PvlObject &network = pvl.findObject("ControlNetwork");
  EXPECT_EQ("1", network["Version"][0]);
  ASSERT_EQ(3, network.objects());
  const PvlObject &ground = network.object(0);
  EXPECT_EQ("Ground", ground["PointType"][0]);
  EXPECT_EQ("True", ground["LatitudeConstrained"][0]);
  EXPECT_EQ("meters", ground["AprioriX"].unit());
  EXPECT_EQ("Manual", ground.group(0)["MeasureType"][0]);
  EXPECT_EQ("pixels", ground.group(0)["SampleResidual"].unit());
  EXPECT_EQ("", ground.group(0)["SampleSigma"].unit());
  EXPECT_EQ("0.875", ground.group(0)["GoodnessOfFit"][0]);
  EXPECT_EQ("1.5", ground.group(0)["PixelShift"][0]);
  // Fifteen is the thirteen fields set for the first measure of G1 in expectedFromFixture plus its
  // two log entries, so a keyword written for a field the file lacks would break the count.
  EXPECT_EQ(15, ground.group(0).keywords());
  EXPECT_FALSE(ground.group(0).hasKeyword("Reference"));
  EXPECT_EQ("True", ground.group(1)["Reference"][0]);
  // A measure without a chooser still gets the keyword, with an empty value; the version-2 message
  // leaves the field unset.
  EXPECT_EQ("", ground.group(1)["ChooserName"][0]);

  const PvlObject &tie = network.object(1);
  EXPECT_EQ("Tie", tie["PointType"][0]);
  EXPECT_FALSE(tie.hasKeyword("LatitudeConstrained"));
  EXPECT_FALSE(tie.hasKeyword("TrueupRejected"));
  EXPECT_FALSE(tie.group(0).hasKeyword("Sample"));
  // Each residual stands by itself: this measure has one for the sample, 0.0, and none for the
  // line.
  EXPECT_EQ("0.0", tie.group(1)["SampleResidual"][0]);
  EXPECT_FALSE(tie.group(1).hasKeyword("LineResidual"));

  const PvlObject &loose = network.object(2);
  EXPECT_FALSE(loose.hasKeyword("LatitudeConstrained"));
  EXPECT_EQ("True", loose["LongitudeConstrained"][0]);
  EXPECT_EQ(6, loose.group(0).keywords());
}

TEST(ControlNetFileV0001, RadiusSourcesOfReferenceAndBasemapAreRefusedOnReading) {
  TemporaryFolder folder;
  const QString path = folder.filePath("sources.net");
  for (OldPoint::AprioriSource source : {OldPoint::Reference, OldPoint::Basemap}) {
    ControlNetFileProtoV0001 network = oldNetwork();
    OldPoint *point = network.add_points();
    point->set_id("P1");
    point->set_type(OldPoint::Tie);
    point->set_aprioriradiussource(source);
    oldMeasure(point, "S1");
    writeBytes(path, version1File(network.SerializeAsString(), ""));
    // The rendering is checked first to show that the file parses and holds the source, so the
    // refusal below is about the value and not about the bytes.
    EXPECT_EQ(source == OldPoint::Reference ? "Reference" : "Basemap",
              renderingOf(path).findObject("ControlNetwork").object(0)["AprioriRadiusSource"][0]);
    // Only part of the error text is checked, hence the try block; ADD_FAILURE records a read that
    // went through and lets the loop go on to the other source.
    try {
      readFile(path);
      ADD_FAILURE() << "a radius source of " << source << " was read";
    }
    catch (IException &e) {
      EXPECT_TRUE(e.toString(false).contains("Invalid AprioriRadiusSource, [")) << e.toString(false).toStdString();
    }
  }
}

TEST(ControlNetFileV0001, ACovarianceOfFewerThanSixValuesNamesItsPoint) {
  TemporaryFolder folder;
  const QString path = folder.filePath("short.net");
  ControlNetFileProtoV0001 network = oldNetwork();
  OldPoint *point = network.add_points();
  point->set_id("Short");
  point->set_type(OldPoint::Ground);
  point->set_apriorix(1.0);
  for (int i = 0; i < 3; ++i) point->add_aprioricovar(1.0);
  writeBytes(path, version1File(network.SerializeAsString(), ""));
  // Read accepts the short list of three, so it stands outside expectError: the error comes when
  // toPvl writes out the matrix.
  ControlNetFileV0001 file;
  file.Read(Pvl(path), FileName(path));
  expectError([&] { file.toPvl(); }, IException::IoError,
              "Control point [Short] has a covariance [AprioriCovarianceMatrix] of [3] values, "
              "but six are needed");
}

TEST(ControlNetFileV0001, MessagesThatDoNotParseAreUserErrors) {
  TemporaryFolder folder;
  const QString path = folder.filePath("bad.net");
  ControlNetFileProtoV0001 network = oldNetwork();
  // Id and type are filled in on the next lines, so that the cleared serial number is what makes
  // the parse fail.
  oldMeasure(network.add_points(), "S1")->clear_serialnumber();
  network.mutable_points(0)->set_id("P1");
  network.mutable_points(0)->set_type(OldPoint::Tie);
  // The partial form serializes a message with required fields missing, which the plain call
  // checks for.
  const std::string incomplete = network.SerializePartialAsString();
  const std::string good = oldNetwork().SerializeAsString();
  // A failure in the network gives two errors and a failure in the log data a single one; the log
  // cases hold a good network, so the error is the log's. The raw bytes of the last case contain
  // no zero, which would end the literal when it becomes a std::string.
  const struct {
    const char *what;
    QByteArray file;
    QString rendering;
  } cases[] = {
      {"a measure without its serial number", version1File(incomplete, ""),
       "**USER ERROR** Cannot parse binary PB file.\n"
       "**PROGRAMMER ERROR** Failed to read input PB file bad.net."},
      {"a network past the end", version1File(good, "", "StartByte = 65536\n    Bytes = 99999"),
       "**USER ERROR** Cannot parse binary PB file.\n"
       "**PROGRAMMER ERROR** Failed to read input PB file bad.net."},
      {"a negative size", version1File(good, "", "StartByte = 65536\n    Bytes = -1"),
       "**USER ERROR** Cannot parse binary PB file.\n"
       "**PROGRAMMER ERROR** Failed to read input PB file bad.net."},
      {"log data past the end", version1File(good, "", "", "StartByte = 65536\n    Bytes = 9999999999"),
       "**USER ERROR** Cannot parse binary PB file's log data."},
      {"log data that do not parse", version1File(good, "\x0a\x05\x12\x03\x12\x01\xff"),
       "**USER ERROR** Cannot parse binary PB file's log data."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(path, c.file);
    ControlNetFileV0001 file;
    expectFailure([&] { file.Read(Pvl(path), FileName(path)); },
                  IException::UserError, c.rendering);
  }

  // The label is read while the file still exists. With the file removed afterwards, it is Read
  // that finds it gone, and this counts as a programmer error, unlike the parse failures above.
  writeBytes(path, version1File(good, ""));
  const Pvl label(path);
  QFile::remove(path);
  ControlNetFileV0001 file;
  expectError([&] { file.Read(label, FileName(path)); }, IException::ProgrammerError,
              "Failed to open PB filebad.net");
}
