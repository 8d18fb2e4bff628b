#ifndef CubeCalculator_h
#define CubeCalculator_h

#include <memory>
#include <vector>

#include <QString>
#include <QVector>

#include "Calculator.h"

namespace Tavi {
  class Buffer;
  class Camera;
  class CameraBuffers;
  class Cube;
  class Statistics;

  //! One operand of a compiled cube equation and what is pushed for it at evaluation.
  class DataValue {
    public:
      enum DataType {
        Constant = 0,
        Sample = 1,
        Line = 2,
        Band = 3,
        CubeData = 4,
        InaData = 5,
        EmaData = 6,
        PhaData = 7,
        LatData = 8,
        LonData = 9,
        ResData = 10,
        RadiusData = 11,
        InalData = 12,
        EmalData = 13,
        PhalData = 14
      };

      DataValue() : m_type(Constant), m_cubeIndex(-1), m_constantValue(0.0) {}
      DataValue(DataType type) : m_type(type), m_cubeIndex(-1), m_constantValue(0.0) {}
      DataValue(DataType type, int cubeIndex)
          : m_type(type), m_cubeIndex(cubeIndex), m_constantValue(0.0) {}
      DataValue(DataType type, double value)
          : m_type(type), m_cubeIndex(-1), m_constantValue(value) {}

      DataType type() const { return m_type; }
      //! The input cube the value refers to, -1 for none.
      int cubeIndex() const { return m_cubeIndex; }
      double constant() const { return m_constantValue; }

    private:
      DataType m_type;
      int m_cubeIndex;
      double m_constantValue;
  };

  /**
   * Evaluates one equation over whole lines of several input cubes, one
   * output line per call. The postfix text of CubeInfixToPostfix is
   * compiled once, by prepareCalculations, into a program of two kinds of
   * step (call the next stack operation, push the next operand), so that
   * evaluating a line does no text handling. Operands are input lines,
   * constants, the sample, line and band numbers, statistics of an input
   * cube and camera quantities of an input cube, per pixel through
   * CameraBuffers or once at the image centre; statistics and centre angles
   * become constants at preparation.
   *
   * Owns the statistics it gathers and the camera buffers it makes; the
   * cameras belong to their cubes, which must outlive the preparation's use.
   */
  class CubeCalculator : Calculator {
    public:
      enum Calculations { CallNextMethod = 0, PushNextData = 1 };

      CubeCalculator();
      ~CubeCalculator() override;

      void Clear() override;

      //! Input cube k (0-based) is the operand "f" followed by k + 1.
      void prepareCalculations(QString equation, QVector<Cube *> &inputCubes, Cube *outputCube);
      //! The output line of the 1-based line and band, from the current line of each input cube.
      QVector<double> runCalculations(QVector<Buffer *> &cubeData, int line, int band);

    protected:
      void addMethodCall(void (Calculator::*method)());
      int lastPushToCubeStats(QVector<Cube *> &inputCubes);
      int lastPushToCubeCameras(QVector<Cube *> &inputCubes);

    private:
      CubeCalculator(const CubeCalculator &) = delete;
      CubeCalculator &operator=(const CubeCalculator &) = delete;

      bool compileOperator(const QString &token, QVector<Cube *> &inputCubes);
      void pushConstant(double value);
      void pushData(const DataValue &value);
      //! The operand just compiled, which must be a bare input cube, taken off the program.
      int takeLastCubeOperand(const char *noOperandMessage);
      void pushCameraQuantity(DataValue::DataType type, QVector<Cube *> &inputCubes);
      void pushCenterAngle(const QString &token, QVector<Cube *> &inputCubes);
      QVector<double> cameraQuantity(const DataValue &value, int line);

      std::vector<Calculations> m_calculations;
      std::vector<void (Calculator::*)()> m_methods;
      std::vector<DataValue> m_dataDefinitions;
      std::vector<std::unique_ptr<Statistics>> m_cubeStats;
      std::vector<Camera *> m_cubeCameras;
      std::vector<std::unique_ptr<CameraBuffers>> m_cameraBuffers;
      int m_outputSamples;
      //! The sample numbers 1 ... output samples, made once per preparation.
      QVector<double> m_sampleNumbers;
  };
}

#endif
