#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include <QDir>
#include <QString>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetFileV0002.h"
#include "ControlNetFileV0002.pb.h"
#include "ControlNetVersioner.h"
#include "ControlPoint.h"
#include "Displacement.h"
#include "Distance.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "FileSizeLimit.h"
#include "IException.h"
#include "IString.h"
#include "LabelsWithAnErrorAtTheirEnd.h"
#include "NetworkMessages.h"
#include "Progress.h"
#include "Pvl.h"
#include "PvlObject.h"
#include "QtPrinting.h"
#include "ReplacingProcesses.h"
#include "SurfacePoint.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using Point = ControlPointFileEntryV0002;
  using Measure = ControlPointFileEntryV0002_Measure;

  std::unique_ptr<ControlNetFileV0002> readFile(const QString &path) {
    return std::unique_ptr<ControlNetFileV0002>(ControlNetVersioner::Read(FileName(path)));
  }

  void addLog(Measure *measure, int type, double value) {
    ControlPointFileEntryV0002_Measure_MeasureLogData *entry = measure->add_log();
    entry->set_doubledatatype(type);
    entry->set_doubledatavalue(value);
  }

  Measure *addMeasure(Point &point, const std::string &serial, Measure::MeasureType type) {
    Measure *measure = point.add_measures();
    measure->set_serialnumber(serial);
    measure->set_type(type);
    return measure;
  }

  //! The messages every fixture network of tests/data/control/network-v*.pvl reads into.
  std::unique_ptr<ControlNetFileV0002> fixtureMessages() {
    std::unique_ptr<ControlNetFileV0002> network(new ControlNetFileV0002);
    ControlNetFileHeaderV0002 &header = network->HeaderMessage();
    header.set_networkid("Fixture network");
    header.set_targetname("Mars");
    header.set_created("2009-01-01T00:00:00");
    header.set_lastmodified("2009-01-02T00:00:00");
    header.set_description("One network in each PVL version");
    header.set_username("fixtures");

    Point f1;
    f1.set_id("F1");
    f1.set_choosername("seeder");
    f1.set_datetime("2009-01-01T01:00:00");
    f1.set_apriorisurfpointsourcefile("user.txt");
    f1.set_aprioriradiussourcefile("dem.cub");
    f1.set_apriorix(3396190.0);
    f1.set_aprioriy(0.0);
    f1.set_aprioriz(0.0);
    f1.set_adjustedx(3396000.0);
    f1.set_adjustedy(10.0);
    f1.set_adjustedz(20.0);
    f1.set_latitudeconstrained(true);
    f1.set_longitudeconstrained(true);
    f1.set_radiusconstrained(true);
    f1.set_type(Point::Constrained);
    f1.set_apriorisurfpointsource(Point::User);
    f1.set_aprioriradiussource(Point::DEM);
    for (double value : {100.0, 0.0, 0.0, 100.0, 0.0, 100.0}) f1.add_aprioricovar(value);
    for (double value : {4.0, 0.0, 0.0, 4.0, 0.0, 4.0}) f1.add_adjustedcovar(value);
    Measure *a = addMeasure(f1, "SN/A", Measure::RegisteredPixel);
    a->set_sample(10.5);
    a->set_line(20.25);
    a->set_sampleresidual(0.5);
    addLog(a, 2, 0.875);
    Measure *b = addMeasure(f1, "SN/B", Measure::Candidate);
    b->set_sample(0.0);
    b->set_line(0.0);
    b->set_ignore(true);
    f1.set_referenceindex(0);
    network->PointMessages().push_back(f1);

    Point f2;
    f2.set_id("F2");
    f2.set_editlock(true);
    f2.set_type(Point::Fixed);
    Measure *c = addMeasure(f2, "SN/C", Measure::Candidate);
    c->set_sample(1.0);
    c->set_line(2.0);
    c->set_editlock(true);
    network->PointMessages().push_back(f2);

    Point f3;
    f3.set_id("F3");
    f3.set_ignore(true);
    f3.set_type(Point::Free);
    Measure *d = addMeasure(f3, "SN/A", Measure::RegisteredSubPixel);
    d->set_sample(5.0);
    d->set_line(6.0);
    d->set_datetime("2009-01-01T02:00:00");
    d->set_apriorisample(3.0);
    d->set_aprioriline(4.0);
    d->set_samplesigma(0.25);
    d->set_linesigma(0.5);
    addLog(d, 3, 1.5);
    network->PointMessages().push_back(f3);
    return network;
  }

  //! A network of the given points on Mars.
  std::unique_ptr<ControlNetFileV0002> networkOf(const std::vector<Point> &points) {
    std::unique_ptr<ControlNetFileV0002> network(new ControlNetFileV0002);
    fillHeader(network->HeaderMessage());
    for (const Point &point : points) network->PointMessages().push_back(point);
    return network;
  }

  //! The messages a network reads back as after a save as PVL.
  std::unique_ptr<ControlNetFileV0002> throughPvl(const ControlNetFileV0002 &network) {
    TemporaryFolder folder;
    const QString path = folder.filePath("text.net");
    ControlNetVersioner::Write(FileName(path), network, true);
    return readFile(path);
  }
}

// Each PVL version says the same network in its own words.
TEST(ControlNetVersioner, EveryPvlVersionReadsIntoTheSameMessages) {
  for (const char *version : {"v1", "v2", "v3", "v4"}) {
    SCOPED_TRACE(version);
    std::unique_ptr<ControlNetFileV0002> network =
        readFile(QString(TAVI_TEST_DATA_DIR "/control/network-%1.pvl").arg(version));
    EXPECT_TRUE(sameMessages(*fixtureMessages(), *network));
  }
}

// A PVL network indented by hand with tabs, after a note on its first line:
// the label reader stopped at the first top-level line that began with a
// tab, and the file held no network.
TEST(ControlNetVersioner, APvlNetworkWithTabLedLinesReads) {
  TemporaryFolder folder;
  QByteArray text = "Note = \"checked by hand\"\n";
  for (const QByteArray &line : fileBytes(TAVI_TEST_DATA_DIR "/control/network-v4.pvl").split('\n')) {
    text += (line.isEmpty() ? line : "\t" + line) + "\n";
  }
  const QString path = folder.filePath("tabbed.net");
  writeBytes(path, text);
  EXPECT_TRUE(sameMessages(*fixtureMessages(), *readFile(path)));
}

TEST(ControlNetVersioner, WritingGivesBinaryVersion2OrPvlVersion3) {
  TemporaryFolder folder;
  std::unique_ptr<ControlNetFileV0002> network = fixtureMessages();
  ControlNetVersioner::Write(FileName(folder.filePath("binary.net")), *network, false);
  ControlNetVersioner::Write(FileName(folder.filePath("text.net")), *network, true);

  const Pvl binary(folder.filePath("binary.net"));
  EXPECT_EQ("2", binary.findObject("ProtoBuffer").findGroup("ControlNetworkInfo")["Version"][0]);
  const Pvl text(folder.filePath("text.net"));
  EXPECT_EQ("3", text.findObject("ControlNetwork")["Version"][0]);
  EXPECT_TRUE(fileBytes(folder.filePath("text.net")).endsWith("End\n"));

  EXPECT_TRUE(sameMessages(*network, *readFile(folder.filePath("binary.net"))));
  // The points without a chooser name and a date are written with Null.
  for (Point &point : network->PointMessages()) {
    if (!point.has_choosername()) point.set_choosername("Null");
    if (!point.has_datetime()) point.set_datetime("Null");
  }
  EXPECT_TRUE(sameMessages(*network, *readFile(folder.filePath("text.net"))));
}

TEST(ControlNetVersioner, TheFormIsToldByTheLabelsTopObject) {
  TemporaryFolder folder;
  const QString path = folder.filePath("form.net");
  std::unique_ptr<ControlNetFileV0002> network = fixtureMessages();
  network->Write(FileName(path));
  QByteArray bytes = fileBytes(path);

  // A label with both top objects is binary.
  QByteArray both = bytes;
  const QByteArray extra = "Object = ControlNetwork\nEnd_Object\n";
  both.replace(both.indexOf("End\n"), 0, extra);
  both.remove(both.indexOf(QByteArray(extra.size(), '\0')), extra.size());
  writeBytes(path, both);
  EXPECT_TRUE(sameMessages(*network, *readFile(path)));

  const auto failure = [](const QString &last) {
    return "**I/O ERROR** Reading the control network [form.net] failed.\n" + last;
  };
  const struct {
    const char *what;
    std::function<QByteArray()> file;
    IException::ErrorType type;
    QString rendering;
  } cases[] = {
      {"binary version 3",
       [&] { QByteArray b = bytes; b.replace("Version          = 2", "Version          = 3"); return b; },
       IException::IoError, failure("**I/O ERROR** The binary file version [3] is not supported.")},
      {"neither object", [] { return QByteArray("Object = Something\nEnd_Object\nEnd\n"); },
       IException::IoError, failure("**I/O ERROR** Could not determine the control network file type.")},
      {"PVL version 5",
       [] { return QByteArray("Object = ControlNetwork\n  Version = 5\nEnd_Object\nEnd\n"); },
       IException::IoError, failure("**ERROR** The Pvl file version [5] is not supported.")},
      {"PVL version 0",
       [] { return QByteArray("Object = ControlNetwork\n  Version = 0\nEnd_Object\nEnd\n"); },
       IException::IoError, failure("**ERROR** The Pvl file version [0] is not supported.")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(path, c.file());
    expectFailure([&] { readFile(path); }, c.type, c.rendering);
  }

  // Without a Version a binary label is version 1, whose Core names other stretches.
  QByteArray noVersion = bytes;
  noVersion.replace("    Version          = 2\n", "");
  writeBytes(path, noVersion);
  try {
    readFile(path);
    ADD_FAILURE() << "a label without a version was read as version 2";
  }
  catch (IException &e) {
    EXPECT_TRUE(e.toString(false).contains("PVL Keyword [StartByte] does not exist"))
        << e.toString(false).toStdString();
  }

  // A missing file fails in the PVL reader, wrapped the same way.
  try {
    readFile(folder.filePath("missing.net"));
    ADD_FAILURE() << "a missing file was read";
  }
  catch (IException &e) {
    EXPECT_EQ(IException::IoError, e.errorType());
    EXPECT_TRUE(e.toString(false).startsWith(
        "**I/O ERROR** Reading the control network [missing.net] failed.\n"));
  }
}

// The network's label is read through the file it holds; at an error at the
// end of the label that reader could not step back as a file stream does, and
// the error lost its line.
TEST(ControlNetVersioner, ALabelWithAnErrorAtItsEndNamesTheLineAsThePvlReaderDoes) {
  checkLabelsWithAnErrorAtTheirEnd(
      {
          {"Object = ControlNetwork\n  Version   = 5\n  NetworkId = (N,\n", 3},
          {"Object = TaviCube\n  Object = Core\n    StartByte = 65537\n    Format    = (Tile,\n",
           4},
          {"Object = ControlNetwork\n  Version = 3\n", 3},
      },
      "end.net",
      [](const QString &path, const QString &alone) {
        expectFailure([&] { readFile(path); }, IException::IoError,
                      "**I/O ERROR** Reading the control network [end.net] failed.\n" + alone);
      });
}

TEST(ControlNetVersioner, APvlNetworkWithoutAVersionClimbsEveryStep) {
  TemporaryFolder folder;
  const QString path = folder.filePath("old.net");
  writeBytes(path, "Object = ControlNetwork\n  NetworkId = N\n  TargetName = Mars\n  UserName = U\n"
                   "  Created = C\n  LastModified = L\n  Description = D\n"
                   "  Object = ControlPoint\n    PointType = Ground\n    PointId = P\n"
                   "    ChooserName = \"\"\n  End_Object\nEnd_Object\nEnd\n");
  std::unique_ptr<ControlNetFileV0002> network = readFile(path);
  ASSERT_EQ(1u, network->PointMessages().size());
  EXPECT_EQ(Point::Fixed, network->PointMessages()[0].type());
  EXPECT_FALSE(network->PointMessages()[0].has_choosername());
}

/**
 * What a save as PVL and a load do not keep, each beside the point it
 * starts from: the text form has no place for it, or reads it back as
 * another value.
 */
TEST(ControlNetVersioner, APvlRoundTripDropsWhatTextCannotSay) {
  const struct {
    const char *what;
    std::function<void(Point &)> written;
    std::function<void(Point &)> read;
  } cases[] = {
      {"the point's rejected flag", [](Point &p) { p.set_trueuprejected(true); }, [](Point &) {}},
      {"the point's log", [](Point &p) { p.add_log()->set_doubledatatype(2); }, [](Point &) {}},
      {"flags set to false",
       [](Point &p) { p.set_editlock(false); p.set_ignore(false); p.mutable_measures(0)->set_ignore(false); },
       [](Point &) {}},
      {"a measure's rejected flag set to false",
       [](Point &p) { p.mutable_measures(0)->set_trueuprejected(false); }, [](Point &) {}},
      {"the sources None", [](Point &p) { p.set_apriorisurfpointsource(Point::None); p.set_aprioriradiussource(Point::None); },
       [](Point &) {}},
      {"the surface point sources Ellipsoid and DEM",
       [](Point &p) { p.set_apriorisurfpointsource(Point::DEM); }, [](Point &) {}},
      {"the obsolete point types, which read as Free",
       [](Point &p) { p.set_type(Point::obsolete_Ground); }, [](Point &p) { p.set_type(Point::Free); }},
      {"an absent chooser name and date of the point, which the PVL writer writes as Null",
       [](Point &p) { p.clear_choosername(); p.clear_datetime(); },
       [](Point &p) { p.set_choosername("Null"); p.set_datetime("Null"); }},
      {"a priori Y and Z without X", [](Point &p) { p.set_aprioriy(1.0); p.set_aprioriz(2.0); },
       [](Point &) {}},
      {"an absent adjusted Y and Z beside X, which read as 0",
       [](Point &p) { p.set_adjustedx(5.0); },
       [](Point &p) { p.set_adjustedx(5.0); p.set_adjustedy(0.0); p.set_adjustedz(0.0); }},
      {"a covariance past its sixth value",
       [](Point &p) { p.set_apriorix(1.0); p.set_aprioriy(2.0); p.set_aprioriz(3.0);
                      for (int i = 0; i < 7; ++i) p.add_aprioricovar(i + 1.0); },
       [](Point &p) { p.set_apriorix(1.0); p.set_aprioriy(2.0); p.set_aprioriz(3.0);
                      for (int i = 0; i < 6; ++i) p.add_aprioricovar(i + 1.0); }},
      {"a log entry without a numeric type",
       [](Point &p) { p.mutable_measures(0)->add_log()->set_booldatatype(1); }, [](Point &) {}},
      {"an absent measure type, which reads as Candidate",
       [](Point &p) { p.mutable_measures(0)->clear_type(); },
       [](Point &p) { p.mutable_measures(0)->set_type(Measure::Candidate); }},
      {"digits past the fourteenth", [](Point &p) { p.mutable_measures(0)->set_sample(0.1 + 0.2); },
       [](Point &p) { p.mutable_measures(0)->set_sample(0.3); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Point written = barePoint("P");
    written.set_choosername("chooser");
    written.set_datetime("2010-01-01T00:00:00");
    written.mutable_measures(0)->set_sample(1.0);
    c.written(written);
    Point read = barePoint("P");
    read.set_choosername(written.choosername());
    read.set_datetime(written.datetime());
    read.mutable_measures(0)->set_sample(1.0);
    c.read(read);
    EXPECT_TRUE(sameMessages(*networkOf({read}), *throughPvl(*networkOf({written}))));
  }

  // An empty header string, which the PVL writer writes as Null.
  std::unique_ptr<ControlNetFileV0002> empty = networkOf({});
  empty->HeaderMessage().set_description("");
  EXPECT_EQ("Null", throughPvl(*empty)->HeaderMessage().description());

  // Radius sources that text names but does not read back.
  Point reference = barePoint("P");
  reference.set_aprioriradiussource(Point::Reference);
  EXPECT_THROW(throughPvl(*networkOf({reference})), IException);
}

TEST(ControlNetVersioner, AFailedPvlSaveLeavesTheOldFile) {
  TemporaryFolder folder;
  const QString path = folder.filePath("kept.net");
  std::unique_ptr<ControlNetFileV0002> good = fixtureMessages();
  ControlNetVersioner::Write(FileName(path), *good, true);
  const QByteArray before = fileBytes(path);

  Point unknownLog = barePoint("P");
  addLog(unknownLog.mutable_measures(0), 42, 1.0);
  EXPECT_THROW(ControlNetVersioner::Write(FileName(path), *networkOf({unknownLog}), true),
               IException);
  EXPECT_EQ(before, fileBytes(path));

  // A write the disk takes only in part, and a folder that is not there,
  // are said with the system's reason.
  {
    const FileSizeLimit small(16);
    expectFailure([&] { ControlNetVersioner::Write(FileName(path), *good, true); },
                  IException::IoError,
                  "**I/O ERROR** Unable to write PVL to file [" + path + "].\n"
                  "**I/O ERROR** File too large.");
  }
  EXPECT_EQ(before, fileBytes(path));

  expectFailure([&] { ControlNetVersioner::Write(FileName(folder.filePath("no/such.net")), *good, true); },
                IException::IoError,
                "**I/O ERROR** Unable to create [" + folder.filePath("no/such.net") + "].\n"
                "**I/O ERROR** No such file or directory.");
  EXPECT_EQ(QStringList{"kept.net"}, QDir(folder.path()).entryList(QDir::Files));
}

namespace {
  //! Every number of the message and of the messages in it, as the text form writes it.
  void roundDoubles(google::protobuf::Message &message) {
    const google::protobuf::Reflection *reflection = message.GetReflection();
    std::vector<const google::protobuf::FieldDescriptor *> fields;
    reflection->ListFields(message, &fields);
    for (const google::protobuf::FieldDescriptor *field : fields) {
      const bool repeated = field->is_repeated();
      const int count = repeated ? reflection->FieldSize(message, field) : 1;
      for (int i = 0; i < count; ++i) {
        if (field->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_DOUBLE) {
          const double value = repeated ? reflection->GetRepeatedDouble(message, field, i)
                                        : reflection->GetDouble(message, field);
          const double rounded = toDouble(toString(value, 14));
          if (repeated) reflection->SetRepeatedDouble(&message, field, i, rounded);
          else reflection->SetDouble(&message, field, rounded);
        }
        else if (field->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE) {
          roundDoubles(repeated ? *reflection->MutableRepeatedMessage(&message, field, i)
                                : *reflection->MutableMessage(&message, field));
        }
      }
    }
  }


  ControlPoint *networkPoint(const QString &id, const QStringList &serials) {
    ControlPoint *point = new ControlPoint(id);
    point->SetChooserName("tester");
    point->SetDateTime("2013-01-01T00:00:00");
    for (const QString &serial : serials) {
      ControlMeasure *measure = new ControlMeasure;
      measure->SetCubeSerialNumber(serial);
      measure->SetChooserName("tester");
      measure->SetDateTime("2013-01-01T00:00:00");
      measure->SetCoordinate(10.5, 20.25, ControlMeasure::RegisteredSubPixel);
      measure->SetLogData(ControlMeasureLogData(ControlMeasureLogData::GoodnessOfFit, 0.75));
      point->Add(measure);
    }
    return point;
  }

  void fillNetwork(ControlNet &net) {
    net.SetNetworkId("Saved network");
    net.SetTarget("Mars");
    net.SetUserName("tester");
    net.SetCreatedDate("2013-01-01T00:00:00");
    net.SetModifiedDate("2013-01-02T00:00:00");
    net.SetDescription("Saved and read back");
    net.AddPoint(networkPoint("Z-first", {"A", "B"}));
    ControlPoint *constrained = networkPoint("A-second", {"B", "C", "D"});
    constrained->SetType(ControlPoint::Constrained);
    SurfacePoint position(Displacement(1000000.0, Displacement::Meters),
                          Displacement(2000000.0, Displacement::Meters),
                          Displacement(2500000.0, Displacement::Meters));
    SurfacePoint::CovarianceMatrix covariance(3);
    covariance(0, 0) = 100.0;
    covariance(1, 1) = 200.0;
    covariance(2, 2) = 300.0;
    position.SetRectangularMatrix(covariance);
    constrained->SetAprioriSurfacePoint(position);
    constrained->SetAprioriSurfacePointSource(ControlPoint::SurfacePointSource::Basemap);
    constrained->SetRefMeasure(2);
    net.AddPoint(constrained);
    ControlPoint *ignored = networkPoint("M-third", {"A"});
    ignored->SetIgnored(true);
    ignored->SetEditLock(true);
    net.AddPoint(ignored);
    // Every change above stamps its point and measures with the clock; fixed
    // stamps keep what the network saves the same from one second to the next.
    // A locked point refuses its stamp, so its lock waits until then.
    for (int i = 0; i < net.GetNumPoints(); ++i) {
      ControlPoint *point = net.GetPoint(i);
      const bool locked = point->IsEditLocked();
      point->SetEditLock(false);
      for (int m = 0; m < point->GetNumMeasures(); ++m) {
        point->GetMeasure(m)->SetDateTime("2013-01-01T00:00:00");
      }
      point->SetDateTime("2013-01-01T00:00:00");
      point->SetEditLock(locked);
    }
  }
}

// The network model saves through the versioner and builds its points from
// what it reads, in the order they were saved, in both forms.
TEST(ControlNetVersioner, ANetworkReadsBackWhatItSaved) {
  TemporaryFolder folder;
  ControlNet saved;
  fillNetwork(saved);
  for (bool pvl : {false, true}) {
    SCOPED_TRACE(pvl ? "PVL" : "binary");
    const QString path = folder.filePath(pvl ? "saved.pvl" : "saved.net");
    saved.Write(path, pvl);

    Progress progress;
    ControlNet read(path, &progress);
    EXPECT_EQ("Loading Control Points...", progress.Text());
    EXPECT_EQ(3, progress.MaximumSteps());
    EXPECT_EQ("Saved network", read.GetNetworkId());
    EXPECT_EQ("Mars", read.GetTarget());
    EXPECT_EQ("tester", read.GetUserName());
    EXPECT_EQ("2013-01-01T00:00:00", read.CreatedDate());
    EXPECT_EQ("Saved and read back", read.Description());
    ASSERT_EQ(3u, read.GetTargetRadii().size());
    EXPECT_EQ(3396190.0, read.GetTargetRadii()[0].meters());
    ASSERT_EQ(saved.GetPointIds(), read.GetPointIds());
    // The points read have the target's radii, which the saved ones were
    // never given; what they would save is the same, to the digits the
    // text form keeps.
    for (int i = 0; i < 3; ++i) {
      Point expected = saved.GetPoint(i)->ToFileEntry();
      if (pvl) roundDoubles(expected);
      EXPECT_EQ(bytesOf(expected), bytesOf(read.GetPoint(i)->ToFileEntry())) << i;
      EXPECT_EQ(saved.GetPoint(i)->GetRefMeasure()->GetCubeSerialNumber(),
                read.GetPoint(i)->GetRefMeasure()->GetCubeSerialNumber());
    }
    EXPECT_EQ(saved.CubeGraphToString().toStdString(), read.CubeGraphToString().toStdString());
  }

  // Reading adds to the points already there; a repeated id stops it, and
  // the points read before stay. A file's repeated id is the user's to
  // mend: it was refused as a programmer's error that named neither.
  ControlNet more;
  more.AddPoint(networkPoint("Other", {"X"}));
  const QString savedFile = folder.filePath("saved.net");
  more.ReadControl(savedFile);
  EXPECT_EQ(4, more.GetNumPoints());
  expectError([&] { more.ReadControl(savedFile); }, IException::UserError,
              "The control network [" + savedFile + "] holds a control point with the id [" +
                  more.GetPoint(1)->GetId() + "] of a point already in the network; control "
                  "point ids must be unique");
  EXPECT_EQ(4, more.GetNumPoints());

  // A network that cannot be made from its file lets the points it read go.
  std::unique_ptr<ControlNetFileV0002> twice =
      networkOf({barePoint("First"), barePoint("Same"), barePoint("Same")});
  for (bool pvl : {false, true}) {
    const QString path = folder.filePath(pvl ? "twice.pvl" : "twice.net");
    ControlNetVersioner::Write(FileName(path), *twice, pvl);
    expectError([&] { ControlNet fromFile(path); }, IException::UserError,
                "The control network [" + path + "] holds two control points with the id "
                "[Same]; control point ids must be unique");
  }
}

// A new network has no target. The PVL writer writes the empty name as its
// null word; read back, in either form, the network still has no target.
TEST(ControlNetVersioner, ANetworkWithoutATargetReadsBackWithoutOne) {
  TemporaryFolder folder;
  ControlNet saved;
  saved.AddPoint(networkPoint("P1", {"A", "B"}));
  for (bool pvl : {false, true}) {
    SCOPED_TRACE(pvl ? "PVL" : "binary");
    const QString path = folder.filePath(pvl ? "untargeted.pvl" : "untargeted.net");
    saved.Write(path, pvl);
    ControlNet read(path);
    EXPECT_EQ("", read.GetTarget());
    ASSERT_EQ(3u, read.GetTargetRadii().size());
    EXPECT_FALSE(read.GetTargetRadii()[0].isValid());
    EXPECT_EQ(1, read.GetNumPoints());
  }
  // A binary header that spells the null word itself names no target either.
  std::unique_ptr<ControlNetFileV0002> named = networkOf({barePoint("Q1")});
  named->HeaderMessage().set_targetname("NULL");
  named->Write(FileName(folder.filePath("null.net")));
  EXPECT_EQ("", ControlNet(folder.filePath("null.net")).GetTarget());
}

// Each save of a network writes a new file and renames it over the old one.
// The label was read by the name and the file opened by it again for the
// messages: 244 of 1,200 reads during such saves took one file's label with
// the next one's header, "Cannot understand binary PB file".
TEST(ControlNetVersioner, ANetworkReadWhileOthersSaveOverItIsReadWhole) {
  TemporaryFolder folder;
  const QString path = folder.filePath("shared.net");
  // Each version's header is of another size, and its points carry its id.
  ReplacingProcesses writers(4, [&](int child, int version) {
    const std::string id =
        std::to_string(child) + "-" + std::to_string(version) + std::string(version % 40, 'x');
    ControlNetFileV0002 network;
    fillHeader(network.HeaderMessage());
    network.HeaderMessage().set_networkid(id);
    for (int p = 0; p < 20; p++) {
      network.PointMessages().push_back(barePoint(id + "/" + std::to_string(p)));
    }
    ControlNetVersioner::Write(FileName(path), network);
  });
  ASSERT_TRUE(writers.started());

  int mixed = 0;
  std::set<std::string> seen;
  QString failure;
  // At least 300 reads, and on until they met more than 10 versions: on a
  // busy machine the writers' synced saves may come slower than the reads.
  for (int read = 0; (read < 300 || seen.size() <= 10) && read < 30000 && failure.isEmpty();
       read++) {
    try {
      const std::unique_ptr<ControlNetFileV0002> network = readFile(path);
      const std::string id = network->HeaderMessage().networkid();
      for (const Point &point : network->PointMessages()) {
        mixed += point.id().rfind(id + "/", 0) == 0 ? 0 : 1;
      }
      seen.insert(id);
    }
    catch (IException &e) {
      failure = e.toString(false);
    }
  }
  EXPECT_TRUE(writers.stop());
  EXPECT_EQ(failure, QString());
  EXPECT_EQ(mixed, 0);
  EXPECT_GT(seen.size(), 10u);
}
