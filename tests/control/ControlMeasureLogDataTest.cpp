#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QString>

#include "ControlMeasureLogData.h"
#include "ControlNetFileV0001.pb.h"
#include "ControlNetFileV0002.pb.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "PvlKeyword.h"
#include "QtPrinting.h"
#include "SpecialPixel.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using LogData = ControlMeasureLogData;

  struct Code {
    LogData::NumericLogDataType type;
    const char *name;
  };

  const Code Codes[] = {
      {LogData::Obsolete_Eccentricity, "Obsolete_Eccentricity"},
      {LogData::GoodnessOfFit, "GoodnessOfFit"},
      {LogData::MinimumPixelZScore, "MinimumPixelZScore"},
      {LogData::MaximumPixelZScore, "MaximumPixelZScore"},
      {LogData::PixelShift, "PixelShift"},
      {LogData::WholePixelCorrelation, "WholePixelCorrelation"},
      {LogData::SubPixelCorrelation, "SubPixelCorrelation"},
      {LogData::Obsolete_AverageResidual, "Obsolete_AverageResidual"},
  };
}

TEST(ControlMeasureLogData, EveryCodeHasItsNameAndTravelsThroughAKeyword) {
  int expectedCode = 1;
  for (const Code &code : Codes) {
    SCOPED_TRACE(code.name);
    EXPECT_EQ(expectedCode++, static_cast<int>(code.type));
    const LogData entry(code.type, 2.5);
    EXPECT_EQ(code.name, entry.DataTypeToName(code.type));
    EXPECT_EQ(code.type, entry.NameToDataType(code.name));

    const PvlKeyword keyword = entry.ToKeyword();
    EXPECT_EQ(code.name, keyword.name());
    ASSERT_EQ(1, keyword.size());
    EXPECT_EQ("2.5", keyword[0]);
    EXPECT_EQ("", keyword.unit());

    const LogData back(keyword);
    EXPECT_EQ(code.type, back.GetDataType());
    EXPECT_EQ(2.5, back.GetNumericalValue());
  }
  EXPECT_EQ(LogData::Invalid, LogData().NameToDataType(""));
}

TEST(ControlMeasureLogData, KeywordsOfOtherNamesGiveInvalidEntriesWithoutError) {
  for (const char *name : {"pixelshift", "PIXELSHIFT", "Pixel", "PixelShifts", "Invalid", ""}) {
    SCOPED_TRACE(name);
    const LogData entry{PvlKeyword(name, "3.0")};
    EXPECT_EQ(LogData::Invalid, entry.GetDataType());
    EXPECT_EQ(Null, entry.GetNumericalValue());
    EXPECT_FALSE(entry.IsValid());
  }
  EXPECT_THROW(LogData(PvlKeyword("PixelShift", "three")), IException);
}

TEST(ControlMeasureLogData, ValidityNeedsATypeAndAValueAndATypeChangeDropsTheValue) {
  LogData entry;
  EXPECT_FALSE(entry.IsValid());
  EXPECT_EQ(LogData::Invalid, entry.GetDataType());
  EXPECT_EQ(Null, entry.GetNumericalValue());

  entry.SetNumericalValue(0.8);
  entry.SetDataType(LogData::GoodnessOfFit);
  EXPECT_EQ(Null, entry.GetNumericalValue());
  EXPECT_FALSE(entry.IsValid());
  entry.SetNumericalValue(0.8);
  EXPECT_TRUE(entry.IsValid());
  EXPECT_EQ(QVariant(0.8), entry.GetValue());

  EXPECT_FALSE(LogData(LogData::PixelShift).IsValid());
  EXPECT_FALSE(LogData(LogData::Invalid, 1.0).IsValid());
  EXPECT_TRUE(LogData(LogData::PixelShift, std::numeric_limits<double>::quiet_NaN()).IsValid());
}

TEST(ControlMeasureLogData, InvalidEntriesAndUnknownCodesAreRefusedWhereTheyWouldBeWritten) {
  const LogData invalid;
  const PvlKeyword keyword = invalid.ToKeyword();
  EXPECT_EQ("", keyword.name());
  EXPECT_EQ(0, keyword.size());
  expectError([&] { invalid.ToProtocolBuffer(); }, IException::ProgrammerError,
              "Cannot write an invalid log data entry to binary format");
  expectError([&] { invalid.DataTypeToName(LogData::Invalid); }, IException::ProgrammerError,
              "Cannot convert an invalid data type to a string");

  // Version-1 files are read as they are, and an unknown code is named when it is used.
  ControlNetLogDataProtoV0001_Point_Measure_DataEntry old;
  old.set_datatype(9);
  old.set_datavalue(4.0);
  const LogData fromOld(old);
  EXPECT_EQ(9, static_cast<int>(fromOld.GetDataType()));
  EXPECT_EQ(4.0, fromOld.GetNumericalValue());
  EXPECT_TRUE(fromOld.IsValid());
  expectError([&] { fromOld.DataTypeToName(fromOld.GetDataType()); },
              IException::ProgrammerError, "Unknown data type [9]");
  expectError([&] { fromOld.ToKeyword(); }, IException::ProgrammerError, "Unknown data type [9]");
}

TEST(ControlMeasureLogData, TheVersionTwoLogEntryCarriesTheDoubleFieldsOnly) {
  const ControlPointFileEntryV0002_Measure_MeasureLogData message =
      LogData(LogData::SubPixelCorrelation, 0.93).ToProtocolBuffer();
  EXPECT_TRUE(message.has_doubledatatype());
  EXPECT_EQ(7, message.doubledatatype());
  EXPECT_TRUE(message.has_doubledatavalue());
  EXPECT_EQ(0.93, message.doubledatavalue());
  EXPECT_FALSE(message.has_booldatatype());
  EXPECT_FALSE(message.has_booldatavalue());

  const LogData back(message);
  EXPECT_EQ(LogData::SubPixelCorrelation, back.GetDataType());
  EXPECT_EQ(0.93, back.GetNumericalValue());

  ControlPointFileEntryV0002_Measure_MeasureLogData typeOnly;
  typeOnly.set_doubledatatype(LogData::PixelShift);
  EXPECT_EQ(0.0, LogData(typeOnly).GetNumericalValue());
  EXPECT_TRUE(LogData(typeOnly).IsValid());

  ControlPointFileEntryV0002_Measure_MeasureLogData booleanOnly;
  booleanOnly.set_booldatatype(2);
  booleanOnly.set_booldatavalue(true);
  booleanOnly.set_doubledatavalue(5.0);
  const LogData fromBoolean(booleanOnly);
  EXPECT_EQ(LogData::Invalid, fromBoolean.GetDataType());
  EXPECT_EQ(Null, fromBoolean.GetNumericalValue());
}
