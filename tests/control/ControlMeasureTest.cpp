#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include <QRegularExpression>
#include <QString>

#include "Application.h"
#include "ControlMeasure.h"
#include "ControlMeasureLogData.h"
#include "ControlNet.h"
#include "ControlNetFileV0002.pb.h"
#include "ControlPoint.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "IException.h"
#include "QtPrinting.h"
#include "SpecialPixel.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using LogData = ControlMeasureLogData;

  const QString Chooser = "chooser";
  const QString When = "2020-01-02T03:04:05";

  QString applicationName() {
    return FileName(Application::Name()).name();
  }

  bool looksLikeNow(const QString &text) {
    static const QRegularExpression form("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$");
    return form.match(text).hasMatch() && text >= When;
  }

  //! Every value a measure holds, as text, so that "nothing changed" is one comparison.
  QString snapshot(const ControlMeasure &m) {
    QString text;
    for (const QStringList &pair : m.PrintableClassData()) {
      text += pair.join("=") + ";";
    }
    text += QString("lock=%1;ignore=%2;rejected=%3;diameter=%4;camera=%5;fp=%6,%7,%8,%9;")
                .arg(m.IsEditLocked())
                .arg(m.IsIgnored())
                .arg(m.IsRejected())
                .arg(m.GetDiameter())
                .arg(reinterpret_cast<quintptr>(m.Camera()))
                .arg(m.GetFocalPlaneMeasuredX())
                .arg(m.GetFocalPlaneMeasuredY())
                .arg(m.GetFocalPlaneComputedX())
                .arg(m.GetFocalPlaneComputedY());
    return text;
  }

  struct Setter {
    const char *name;
    std::function<int(ControlMeasure &)> apply;
    bool checksLock;
    bool marks;
  };

  std::vector<Setter> setters() {
    Camera *camera = reinterpret_cast<Camera *>(0x1000);
    return {
        {"SetType", [](ControlMeasure &m) { return m.SetType(ControlMeasure::Manual); }, true, true},
        {"SetCoordinate", [](ControlMeasure &m) { return m.SetCoordinate(3.5, 4.5); }, true, true},
        {"SetCoordinate with type",
         [](ControlMeasure &m) { return m.SetCoordinate(3.5, 4.5, ControlMeasure::RegisteredPixel); },
         true, true},
        {"SetAprioriSample", [](ControlMeasure &m) { return m.SetAprioriSample(2.0); }, true, true},
        {"SetAprioriLine", [](ControlMeasure &m) { return m.SetAprioriLine(2.0); }, true, true},
        {"SetDiameter", [](ControlMeasure &m) { return m.SetDiameter(8.0); }, true, true},
        {"SetSampleSigma", [](ControlMeasure &m) { return m.SetSampleSigma(0.5); }, true, true},
        {"SetLineSigma", [](ControlMeasure &m) { return m.SetLineSigma(0.5); }, true, true},
        {"SetIgnored", [](ControlMeasure &m) { return m.SetIgnored(true); }, true, true},
        {"SetCubeSerialNumber", [](ControlMeasure &m) { return m.SetCubeSerialNumber("Other"); },
         true, false},
        {"SetChooserName(text)", [](ControlMeasure &m) { return m.SetChooserName("someone"); },
         true, false},
        {"SetDateTime(text)", [](ControlMeasure &m) { return m.SetDateTime("2030-01-01T00:00:00"); },
         true, false},
        {"SetChooserName()", [](ControlMeasure &m) { return m.SetChooserName(); }, true, false},
        {"SetDateTime()", [](ControlMeasure &m) { return m.SetDateTime(); }, true, false},
        {"SetResidual", [](ControlMeasure &m) { return m.SetResidual(0.5, -0.5); }, false, true},
        {"SetRejected", [](ControlMeasure &m) { return m.SetRejected(true); }, false, true},
        {"SetEditLock", [](ControlMeasure &m) { return m.SetEditLock(!m.IsEditLocked()); }, false,
         false},
        {"SetCamera", [camera](ControlMeasure &m) { return m.SetCamera(camera); }, false, false},
        {"SetFocalPlaneMeasured", [](ControlMeasure &m) { return m.SetFocalPlaneMeasured(1, 2); },
         false, false},
        {"SetFocalPlaneComputed", [](ControlMeasure &m) { return m.SetFocalPlaneComputed(1, 2); },
         false, false},
    };
  }

  //! A measure with every value set, its chooser and time recorded.
  ControlMeasure *fullMeasure(const QString &serial) {
    ControlMeasure *m = new ControlMeasure;
    m->SetCubeSerialNumber(serial);
    m->SetCoordinate(10.0, 5.0, ControlMeasure::RegisteredSubPixel);
    m->SetAprioriSample(7.0);
    m->SetAprioriLine(1.0);
    m->SetDiameter(12.5);
    m->SetSampleSigma(0.25);
    m->SetLineSigma(0.75);
    m->SetResidual(3.0, 4.0);
    m->SetRejected(true);
    m->SetLogData(LogData(LogData::GoodnessOfFit, 0.9));
    m->SetLogData(LogData(LogData::PixelShift, 1.5));
    m->SetChooserName(Chooser);
    m->SetDateTime(When);
    return m;
  }

  enum class LockState { Unlocked, OwnLock, ReferenceOfLockedPoint, OtherOfLockedPoint };

  const char *nameOf(LockState state) {
    switch (state) {
      case LockState::Unlocked: return "unlocked";
      case LockState::OwnLock: return "own lock";
      case LockState::ReferenceOfLockedPoint: return "reference of a locked point";
      case LockState::OtherOfLockedPoint: return "other measure of a locked point";
    }
    return "";
  }
}

TEST(ControlMeasure, ANewMeasureReportsTheProgramAndTheTimeAsItsChooserAndDate) {
  const ControlMeasure m;
  EXPECT_EQ(applicationName(), m.GetChooserName());
  EXPECT_TRUE(looksLikeNow(m.GetDateTime())) << m.GetDateTime().toStdString();
  EXPECT_FALSE(m.IsMeasured());
  EXPECT_FALSE(m.IsRegistered());
  EXPECT_EQ(ControlMeasure::Candidate, m.GetType());
  EXPECT_EQ(0.0, m.GetSample());
  EXPECT_EQ(0.0, m.GetLine());
  for (double value : {m.GetDiameter(), m.GetAprioriSample(), m.GetAprioriLine(),
                       m.GetSampleSigma(), m.GetLineSigma(), m.GetSampleResidual(),
                       m.GetLineResidual(), m.GetFocalPlaneMeasuredX(),
                       m.GetFocalPlaneComputedY(), m.GetResidualMagnitude(), m.GetPixelShift(),
                       m.GetSampleShift()}) {
    EXPECT_EQ(Null, value);
  }
  EXPECT_EQ(nullptr, m.Camera());
  expectError([&] { m.GetPointId(); }, IException::UserError, "Measure has no containing point");
}

// Every setter in every lock state: what it answers, whether it changed
// anything, and whether it cleared the chooser name and the date-time.
TEST(ControlMeasure, SettersFollowTheLockRuleAndTheModificationMark) {
  for (LockState state : {LockState::Unlocked, LockState::OwnLock,
                          LockState::ReferenceOfLockedPoint, LockState::OtherOfLockedPoint}) {
    for (const Setter &setter : setters()) {
      SCOPED_TRACE(std::string(nameOf(state)) + ", " + setter.name);
      ControlPoint point("P1");
      ControlMeasure *reference = fullMeasure("S1");
      ControlMeasure *other = fullMeasure("S2");
      point.Add(reference);
      point.Add(other);
      ControlMeasure &m = state == LockState::OtherOfLockedPoint ? *other : *reference;
      m.SetIgnored(false);
      m.SetRejected(false);
      m.SetChooserName(Chooser);
      m.SetDateTime(When);
      if (state == LockState::OwnLock) m.SetEditLock(true);
      if (state == LockState::ReferenceOfLockedPoint || state == LockState::OtherOfLockedPoint) {
        point.SetEditLock(true);
      }
      const bool locked = state == LockState::OwnLock || state == LockState::ReferenceOfLockedPoint;
      EXPECT_EQ(locked, m.IsEditLocked());

      const QString before = snapshot(m);
      const int result = setter.apply(m);
      if (setter.checksLock && locked) {
        EXPECT_EQ(1, result);
        EXPECT_EQ(before, snapshot(m));
      }
      else {
        EXPECT_EQ(0, result);
        // A locked point's reference reads as locked whatever its own flag says.
        if (std::string(setter.name) != "SetEditLock" || state != LockState::ReferenceOfLockedPoint) {
          EXPECT_NE(before, snapshot(m));
        }
        const bool marked = m.GetChooserName() == applicationName() &&
                            m.GetDateTime() != When && m.GetDateTime() != "2030-01-01T00:00:00";
        EXPECT_EQ(setter.marks, marked) << m.GetChooserName().toStdString() << " "
                                        << m.GetDateTime().toStdString();
      }
    }
  }
}

TEST(ControlMeasure, ALockedPointsReferenceIsWrittenLockedThoughItsOwnFlagIsClear) {
  ControlPoint point("P1");
  ControlMeasure *reference = fullMeasure("S1");
  point.Add(reference);
  point.SetEditLock(true);
  EXPECT_TRUE(reference->ToProtocolBuffer().editlock());
  point.SetEditLock(false);
  EXPECT_FALSE(reference->ToProtocolBuffer().has_editlock());
}

TEST(ControlMeasure, IgnoringAgainChangesNothing) {
  ControlMeasure m;
  m.SetChooserName(Chooser);
  m.SetDateTime(When);
  EXPECT_EQ(0, m.SetIgnored(false));
  EXPECT_EQ(Chooser, m.GetChooserName());
  EXPECT_EQ(When, m.GetDateTime());
  EXPECT_EQ(0, m.SetIgnored(true));
  EXPECT_TRUE(m.IsIgnored());
  EXPECT_EQ(applicationName(), m.GetChooserName());
}

TEST(ControlMeasure, ShiftsAndResidualMagnitudeNeedBothValues) {
  std::unique_ptr<ControlMeasure> m(fullMeasure("S1"));
  EXPECT_EQ(3.0, m->GetSampleShift());
  EXPECT_EQ(4.0, m->GetLineShift());
  EXPECT_EQ(5.0, m->GetPixelShift());
  EXPECT_EQ(5.0, m->GetResidualMagnitude());
  m->SetAprioriLine(Null);
  EXPECT_EQ(Null, m->GetLineShift());
  EXPECT_EQ(Null, m->GetPixelShift());
  m->SetResidual(3.0, Lrs);
  EXPECT_EQ(Null, m->GetResidualMagnitude());
}

TEST(ControlMeasure, LogDataIsSetUpdatedAndDeletedByType) {
  ControlPointFileEntryV0002_Measure message;
  message.set_serialnumber("S1");
  message.set_type(ControlPointFileEntryV0002_Measure::Candidate);
  for (double value : {0.5, 0.6}) {
    auto *entry = message.add_log();
    entry->set_doubledatatype(LogData::GoodnessOfFit);
    entry->set_doubledatavalue(value);
  }
  ControlMeasure m(message);
  EXPECT_EQ(0.5, m.GetLogData(LogData::GoodnessOfFit).GetNumericalValue());
  EXPECT_EQ(QVariant(0.5), m.GetLogValue(LogData::GoodnessOfFit));

  m.SetLogData(LogData(LogData::GoodnessOfFit, 0.7));
  EXPECT_EQ(0.7, m.GetLogData(LogData::GoodnessOfFit).GetNumericalValue());
  EXPECT_EQ(2, m.ToProtocolBuffer().log_size());
  EXPECT_EQ(0.7, m.ToProtocolBuffer().log(1).doubledatavalue());

  m.SetLogData(LogData(LogData::PixelShift, 2.0));
  EXPECT_TRUE(m.HasLogData(LogData::PixelShift));
  m.DeleteLogData(LogData::GoodnessOfFit);
  EXPECT_FALSE(m.HasLogData(LogData::GoodnessOfFit));
  EXPECT_EQ(1, m.ToProtocolBuffer().log_size());

  const LogData missing = m.GetLogData(LogData::SubPixelCorrelation);
  EXPECT_EQ(LogData::SubPixelCorrelation, missing.GetDataType());
  EXPECT_EQ(Null, missing.GetNumericalValue());
  EXPECT_FALSE(m.GetLogValue(LogData::SubPixelCorrelation).isValid());

  expectError([&] { m.SetLogData(LogData(LogData::PixelShift)); }, IException::ProgrammerError,
              "Cannot set log data with invalid information stored in the ControlMeasureLogData");
  expectError([&] { m.UpdateLogData(LogData(LogData::MinimumPixelZScore, 1.0)); },
              IException::ProgrammerError,
              "Unable to update the log data for [MinimumPixelZScore] because this control "
              "measure does not have log data for this value. Please use SetLogData instead");
  expectError([&] { m.UpdateLogData(LogData(static_cast<LogData::NumericLogDataType>(9), 1.0)); },
              IException::ProgrammerError, "Unknown data type [9]");
  EXPECT_EQ(applicationName(), m.GetChooserName());
}

TEST(ControlMeasure, MeasureTypesConvertToAndFromText) {
  const struct {
    const char *text;
    ControlMeasure::MeasureType type;
  } cases[] = {{"Candidate", ControlMeasure::Candidate},
               {"Manual", ControlMeasure::Manual},
               {"RegisteredPixel", ControlMeasure::RegisteredPixel},
               {"RegisteredSubPixel", ControlMeasure::RegisteredSubPixel}};
  for (const auto &c : cases) {
    EXPECT_EQ(c.text, ControlMeasure::MeasureTypeToString(c.type));
    EXPECT_EQ(c.type, ControlMeasure::StringToMeasureType(c.text));
    EXPECT_EQ(c.type, ControlMeasure::StringToMeasureType(QString(c.text).toUpper()));
  }
  expectError([] { ControlMeasure::StringToMeasureType("Registered Pixel"); },
              IException::ProgrammerError,
              "String [Registered Pixel] can not be converted to a MeasureType");
  expectError([] { ControlMeasure::MeasureTypeToString(static_cast<ControlMeasure::MeasureType>(4)); },
              IException::ProgrammerError, "Measure type [4] cannot be converted to a string");
}

TEST(ControlMeasure, NamedDataFieldsAndTheirRelevance) {
  std::unique_ptr<ControlMeasure> m(fullMeasure("S1"));
  m->SetIgnored(true);
  EXPECT_EQ(QStringList({"SampleResidual", "LineResidual", "Type", "IsMeasured", "IsRegistered",
                         "Ignore"}),
            ControlMeasure::GetMeasureDataNames());
  const double expected[] = {3.0, 4.0, 3.0, 1.0, 1.0, 1.0};
  int i = 0;
  for (const QString &name : ControlMeasure::GetMeasureDataNames()) {
    EXPECT_EQ(expected[i++], m->GetMeasureData(name)) << name.toStdString();
  }
  expectError([&] { m->GetMeasureData("sampleresidual"); }, IException::ProgrammerError,
              "sampleresidual passed to GetMeasureData but is invalid");

  for (int bit = 0; bit < 17; ++bit) {
    const int value = 1 << bit;
    const bool relevant = !(value == 32 || value == 128 || value == 256 || value == 2048 ||
                            value == 65536);
    EXPECT_EQ(relevant, m->IsStatisticallyRelevant(static_cast<ControlMeasure::DataField>(value)))
        << value;
  }
  expectError([&] { m->IsStatisticallyRelevant(static_cast<ControlMeasure::DataField>(3)); },
              IException::ProgrammerError, "Cannot test IsStatisticallyRelevant on Measure Data [3]");
}

TEST(ControlMeasure, PrintableClassDataListsTheStoredValues) {
  std::unique_ptr<ControlMeasure> m(fullMeasure("S1"));
  m->SetSampleSigma(1.0 / 3.0);
  m->SetChooserName(Chooser);
  const QList<QStringList> expected = {
      {"AprioriLine", "1"},        {"AprioriSample", "7"},    {"ChooserName", "chooser"},
      {"CubeSerialNumber", "S1"},  {"DateTime", ""},          {"Line", "5"},
      {"LineResidual", "4"},       {"LineSigma", "0.75"},     {"Sample", "10"},
      {"SampleResidual", "3"},     {"SampleSigma", "0.333333"}, {"ResidualMagnitude", "5"},
      {"MeasureType", "RegisteredSubPixel"}};
  EXPECT_EQ(expected, m->PrintableClassData());
}

TEST(ControlMeasure, CopiesAndAssignmentsTakeWhatTheyShould) {
  std::unique_ptr<ControlMeasure> source(fullMeasure("S1"));
  Camera *camera = reinterpret_cast<Camera *>(0x1000);
  source->SetCamera(camera);
  source->SetFocalPlaneMeasured(1.0, 2.0);
  source->SetFocalPlaneComputed(3.0, 4.0);
  source->SetChooserName(Chooser);
  source->SetDateTime(When);
  source->SetEditLock(true);
  ControlPoint point("P1");
  point.Add(source.get());

  const ControlMeasure copy(*source);
  EXPECT_EQ(nullptr, copy.Parent());
  EXPECT_EQ(camera, copy.Camera());
  EXPECT_EQ(Null, copy.GetFocalPlaneMeasuredX());
  EXPECT_EQ(Null, copy.GetFocalPlaneComputedY());
  EXPECT_TRUE(copy.IsRejected());
  EXPECT_TRUE(copy.IsEditLocked());
  EXPECT_EQ(0.9, copy.GetLogData(LogData::GoodnessOfFit).GetNumericalValue());
  EXPECT_NE(*source, copy);

  ControlMeasure assigned;
  assigned = *source;
  EXPECT_EQ(nullptr, assigned.Parent());
  EXPECT_EQ(3.0, assigned.GetFocalPlaneComputedX());
  EXPECT_FALSE(assigned.IsRejected());
  EXPECT_TRUE(assigned.IsEditLocked());
  EXPECT_EQ(Chooser, assigned.GetChooserName());
  EXPECT_EQ(When, assigned.GetDateTime());
  assigned.SetEditLock(false);
  assigned.SetRejected(true);
  assigned.SetChooserName(Chooser);
  assigned.SetDateTime(When);
  assigned.SetEditLock(true);
  EXPECT_EQ(*source, assigned);

  // A different ignore flag goes through SetIgnored after the texts were taken.
  source->SetEditLock(false);
  source->SetIgnored(true);
  source->SetChooserName(Chooser);
  source->SetDateTime(When);
  ControlMeasure ignoredCopy;
  ignoredCopy = *source;
  EXPECT_TRUE(ignoredCopy.IsIgnored());
  EXPECT_EQ(applicationName(), ignoredCopy.GetChooserName());
  point.Delete(source.release());
}

TEST(ControlMeasure, EqualityComparesTheStoredValuesButNotTheLogs) {
  std::unique_ptr<ControlMeasure> a(fullMeasure("S1"));
  std::unique_ptr<ControlMeasure> b(fullMeasure("S1"));
  EXPECT_TRUE(*a == *b);
  b->DeleteLogData(LogData::GoodnessOfFit);
  EXPECT_TRUE(*a == *b);
  b->SetDiameter(std::numeric_limits<double>::quiet_NaN());
  a->SetDiameter(std::numeric_limits<double>::quiet_NaN());
  b->SetChooserName(Chooser);
  a->SetChooserName(Chooser);
  EXPECT_TRUE(*a != *b);
}

TEST(ControlMeasure, TheMeasureMessageTravelsBothWaysFieldByField) {
  std::unique_ptr<ControlMeasure> m(fullMeasure("S1"));
  m->SetIgnored(true);
  m->SetChooserName(Chooser);
  m->SetDateTime(When);
  m->SetEditLock(true);
  const ControlPointFileEntryV0002_Measure message = m->ToProtocolBuffer();
  EXPECT_TRUE(message.IsInitialized());
  EXPECT_EQ("S1", message.serialnumber());
  EXPECT_EQ(ControlPointFileEntryV0002_Measure::RegisteredSubPixel, message.type());
  EXPECT_EQ("chooser", message.choosername());
  EXPECT_EQ(When.toStdString(), message.datetime());
  EXPECT_TRUE(message.editlock());
  EXPECT_TRUE(message.ignore());
  EXPECT_TRUE(message.trueuprejected());
  EXPECT_EQ(10.0, message.sample());
  EXPECT_EQ(5.0, message.line());
  EXPECT_EQ(3.0, message.sampleresidual());
  EXPECT_EQ(4.0, message.lineresidual());
  EXPECT_EQ(12.5, message.diameter());
  EXPECT_EQ(7.0, message.apriorisample());
  EXPECT_EQ(1.0, message.aprioriline());
  EXPECT_EQ(0.25, message.samplesigma());
  EXPECT_EQ(0.75, message.linesigma());
  ASSERT_EQ(2, message.log_size());
  EXPECT_EQ(LogData::PixelShift, message.log(1).doubledatatype());

  const ControlMeasure back(message);
  EXPECT_EQ(*m, back);
  EXPECT_EQ(1.5, back.GetLogData(LogData::PixelShift).GetNumericalValue());

  // Absent fields: only the serial number, the type and the defaulted chooser and time.
  ControlMeasure plain;
  plain.SetCubeSerialNumber("S2");
  const ControlPointFileEntryV0002_Measure bare = plain.ToProtocolBuffer();
  EXPECT_TRUE(bare.has_serialnumber());
  EXPECT_TRUE(bare.has_type());
  EXPECT_EQ(applicationName().toStdString(), bare.choosername());
  EXPECT_TRUE(looksLikeNow(QString::fromStdString(bare.datetime())));
  for (bool present : {bare.has_editlock(), bare.has_ignore(), bare.has_trueuprejected(),
                       bare.has_sample(), bare.has_line(), bare.has_sampleresidual(),
                       bare.has_lineresidual(), bare.has_diameter(), bare.has_apriorisample(),
                       bare.has_aprioriline(), bare.has_samplesigma(), bare.has_linesigma()}) {
    EXPECT_FALSE(present);
  }
  EXPECT_EQ(0, bare.log_size());

  ControlPointFileEntryV0002_Measure empty;
  empty.set_serialnumber("S3");
  const ControlMeasure fromEmpty(empty);
  EXPECT_EQ(ControlMeasure::Candidate, fromEmpty.GetType());
  EXPECT_EQ(0.0, fromEmpty.GetSample());
  EXPECT_EQ(0.0, fromEmpty.GetLine());
  EXPECT_EQ(Null, fromEmpty.GetDiameter());
  EXPECT_EQ(Null, fromEmpty.GetSampleResidual());
  EXPECT_EQ(Null, fromEmpty.GetLineSigma());
  EXPECT_FALSE(fromEmpty.IsIgnored());
  EXPECT_EQ(applicationName(), fromEmpty.GetChooserName());

  plain.SetCoordinate(0.0, 2.0);
  const ControlPointFileEntryV0002_Measure zeroSample = plain.ToProtocolBuffer();
  EXPECT_FALSE(zeroSample.has_sample());
  EXPECT_EQ(0.0, ControlMeasure(zeroSample).GetSample());
  EXPECT_EQ(2.0, ControlMeasure(zeroSample).GetLine());
}

TEST(ControlMeasure, AMeasureOfANetworkKeepsItsSerialNumber) {
  ControlNet net;
  ControlPoint *point = new ControlPoint("P1");
  ControlMeasure *measure = new ControlMeasure;
  measure->SetCubeSerialNumber("S1");
  point->Add(measure);
  net.AddPoint(point);
  expectError([&] { measure->SetCubeSerialNumber("S2"); }, IException::ProgrammerError,
              "The measure [S1] of control point [P1] cannot change its serial number while the "
              "point belongs to a network");
  EXPECT_EQ("S1", measure->GetCubeSerialNumber());
  EXPECT_EQ(0, measure->SetCubeSerialNumber("S1"));
  ControlMeasure elsewhere;
  elsewhere.SetCubeSerialNumber("S2");
  elsewhere.SetDiameter(3.0);
  expectError([&] { *measure = elsewhere; }, IException::ProgrammerError,
              "The measure [S1] of control point [P1] cannot change its serial number while the "
              "point belongs to a network");
  EXPECT_EQ(Null, measure->GetDiameter());
  elsewhere.SetCubeSerialNumber("S1");
  *measure = elsewhere;
  EXPECT_EQ(3.0, measure->GetDiameter());
  EXPECT_EQ(1, net.DeletePoint("P1"));
}
