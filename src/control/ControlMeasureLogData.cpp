/*
 * Holds one logged number of a control measure and converts it between its in-memory form, a PVL
 * keyword and the binary network messages. The constructors fill the code and the value from one
 * of these sources, and ToKeyword() and ToProtocolBuffer() write them back out. Both writers ask
 * IsValid() first, but an invalid entry gives an empty keyword in text and an exception in binary.
 * Text goes through the DataTypeToName() and NameToDataType() pair, while binary stores the bare
 * code.
 */
#include "ControlMeasureLogData.h"

#include "ControlNetFileV0001.pb.h"
#include "ControlNetFileV0002.pb.h"
#include "IException.h"
#include "IString.h"
#include "SpecialPixel.h"

namespace Tavi {
  ControlMeasureLogData::ControlMeasureLogData() {
    Init();
  }


  ControlMeasureLogData::ControlMeasureLogData(NumericLogDataType dataType) {
    // The value stays Null, so the entry is not valid until SetNumericalValue() is called.
    Init();
    p_dataType = dataType;
  }


  ControlMeasureLogData::ControlMeasureLogData(NumericLogDataType dataType, double value) {
    p_dataType = dataType;
    p_numericalValue = value;
  }


  // Version-1 files are read as they are: a code the schema does not know
  // stays in the entry and is reported when it is named.
  ControlMeasureLogData::ControlMeasureLogData(
      const ControlNetLogDataProtoV0001_Point_Measure_DataEntry &entry) {
    p_dataType = static_cast<NumericLogDataType>(entry.datatype());
    p_numericalValue = entry.datavalue();
  }


  // A message without a double code gives the default, invalid entry.
  ControlMeasureLogData::ControlMeasureLogData(
      const ControlPointFileEntryV0002_Measure_MeasureLogData &entry) {
    Init();
    if (entry.has_doubledatatype()) {
      p_dataType = static_cast<NumericLogDataType>(entry.doubledatatype());
      p_numericalValue = entry.doubledatavalue();
    }
  }


  ControlMeasureLogData::ControlMeasureLogData(PvlKeyword keyword) {
    Init();
    // An unknown name gives Invalid rather than an exception. The keyword's value is then not read
    // at all, so text that is not a number does no harm under such a name.
    p_dataType = NameToDataType(keyword.name());
    if (p_dataType != Invalid) {
      p_numericalValue = toDouble(keyword[0]);
    }
  }


  ControlMeasureLogData::~ControlMeasureLogData() {
  }


  void ControlMeasureLogData::SetNumericalValue(double value) {
    p_numericalValue = value;
  }


  void ControlMeasureLogData::SetDataType(NumericLogDataType newDataType) {
    // Because this clears the value, the type has to be set before the value, not after it.
    Init();
    p_dataType = newDataType;
  }


  double ControlMeasureLogData::GetNumericalValue() const {
    return p_numericalValue;
  }


  ControlMeasureLogData::NumericLogDataType ControlMeasureLogData::GetDataType() const {
    return p_dataType;
  }


  bool ControlMeasureLogData::IsValid() const {
    // Only Invalid is ruled out, not codes outside the enum: code 9 with value 1.5 passes here.
    return p_numericalValue != Null && p_dataType != Invalid;
  }


  QVariant ControlMeasureLogData::GetValue() const {
    // An unset entry still yields a variant holding a double, namely Null, so QVariant's own
    // isValid() does not replace IsValid().
    return QVariant(p_numericalValue);
  }


  QString ControlMeasureLogData::DataTypeToName(NumericLogDataType type) const {
    switch (type) {
      case Invalid:
        throw IException(IException::ProgrammerError,
                         "Cannot convert an invalid data type to a string", TAVI_FILEINFO);
      case Obsolete_Eccentricity:
        return "Obsolete_Eccentricity";
      case GoodnessOfFit:
        return "GoodnessOfFit";
      case MinimumPixelZScore:
        return "MinimumPixelZScore";
      case MaximumPixelZScore:
        return "MaximumPixelZScore";
      case PixelShift:
        return "PixelShift";
      case WholePixelCorrelation:
        return "WholePixelCorrelation";
      case SubPixelCorrelation:
        return "SubPixelCorrelation";
      case Obsolete_AverageResidual:
        return "Obsolete_AverageResidual";
    }
    // Reached by codes without a case, such as 9 cast from a file.
    throw IException(IException::ProgrammerError,
                     "Unknown data type [" + toString(static_cast<int>(type)) + "]",
                     TAVI_FILEINFO);
  }


  ControlMeasureLogData::NumericLogDataType
  ControlMeasureLogData::NameToDataType(QString name) const {
    // The search relies on the codes running without a break from 1 to 8. Invalid lies outside it
    // because naming it throws. A code added after the last one is found only if this bound moves
    // too.
    for (int code = Obsolete_Eccentricity; code <= Obsolete_AverageResidual; ++code) {
      const NumericLogDataType type = static_cast<NumericLogDataType>(code);
      try {
        if (DataTypeToName(type) == name) {
          return type;
        }
      }
      catch (IException &) {
      }
    }
    return Invalid;
  }


  PvlKeyword ControlMeasureLogData::ToKeyword() const {
    // Tested before naming, since DataTypeToName() throws for Invalid. A code such as 9 passes the
    // test and still throws below.
    if (!IsValid()) {
      return PvlKeyword();
    }
    return PvlKeyword(DataTypeToName(p_dataType), toString(p_numericalValue, 14));
  }


  ControlPointFileEntryV0002_Measure_MeasureLogData
  ControlMeasureLogData::ToProtocolBuffer() const {
    if (!IsValid()) {
      throw IException(IException::ProgrammerError,
                       "Cannot write an invalid log data entry to binary format", TAVI_FILEINFO);
    }
    ControlPointFileEntryV0002_Measure_MeasureLogData entry;
    // The code is written without being named, so one that has no name is stored unchanged.
    entry.set_doubledatatype(p_dataType);
    entry.set_doubledatavalue(p_numericalValue);
    return entry;
  }


  void ControlMeasureLogData::Init() {
    p_dataType = Invalid;
    p_numericalValue = Null;
  }
}
