#ifndef ControlMeasureLogData_h
#define ControlMeasureLogData_h

#include <QString>
#include <QVariant>

#include "PvlKeyword.h"

namespace Tavi {
  class ControlNetLogDataProtoV0001_Point_Measure_DataEntry;
  class ControlPointFileEntryV0002_Measure_MeasureLogData;

  /**
   * One number that a registration or an adjustment logged about a control
   * measure: a code saying what the number is, and the number. The codes
   * and their names are defined here and nowhere else; they are what text
   * network files name and binary ones store, so neither may change.
   */
  class ControlMeasureLogData {
    public:
      /**
       * The stored codes of the logged numbers; each name is also its text
       * form. An int underneath, since files may hold codes beyond these.
       */
      enum NumericLogDataType : int {
        Invalid = 0,
        Obsolete_Eccentricity = 1,
        GoodnessOfFit = 2,
        MinimumPixelZScore = 3,
        MaximumPixelZScore = 4,
        PixelShift = 5,
        WholePixelCorrelation = 6,
        SubPixelCorrelation = 7,
        Obsolete_AverageResidual = 8
      };

      ControlMeasureLogData();
      explicit ControlMeasureLogData(NumericLogDataType dataType);
      ControlMeasureLogData(NumericLogDataType dataType, double value);
      explicit ControlMeasureLogData(const ControlNetLogDataProtoV0001_Point_Measure_DataEntry &entry);
      explicit ControlMeasureLogData(const ControlPointFileEntryV0002_Measure_MeasureLogData &entry);
      explicit ControlMeasureLogData(PvlKeyword keyword);
      ControlMeasureLogData(const ControlMeasureLogData &other) = default;
      ControlMeasureLogData &operator=(const ControlMeasureLogData &other) = default;
      ~ControlMeasureLogData();

      void SetNumericalValue(double value);
      //! Resets the entry first: a value set earlier does not survive a change of type.
      void SetDataType(NumericLogDataType newDataType);

      double GetNumericalValue() const;
      NumericLogDataType GetDataType() const;
      //! A value that is not Null under a type that is not Invalid (a NaN value counts).
      bool IsValid() const;
      QVariant GetValue() const;

      QString DataTypeToName(NumericLogDataType type) const;
      //! The exact, case-sensitive name of a code; Invalid when none matches.
      NumericLogDataType NameToDataType(QString name) const;

      //! An empty keyword for an invalid entry.
      PvlKeyword ToKeyword() const;
      ControlPointFileEntryV0002_Measure_MeasureLogData ToProtocolBuffer() const;

    private:
      void Init();

      NumericLogDataType p_dataType;
      double p_numericalValue;
  };
}

#endif
