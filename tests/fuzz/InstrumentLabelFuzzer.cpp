// An image label through the instrument label readers: the narrow- and
// wide-angle camera labels from the label itself, and the line-scanner and
// push-broom camera labels from a cube whose label holds the input's groups
// (those of its TaviCube object, else its own, but the cube's structure),
// with the data area of the tests' line-scanner mission behind them (its
// leap-second and clock kernels and a gain and offset table).
// Every value a reader gives is asked for, and the per-line and
// per-detector answers at the image's ends and past them. Only the
// library's own errors may end any of these.
#include <memory>

#include <QString>

#include "Cube.h"
#include "CissLabels.h"
#include "FuzzEnvironment.h"
#include "HiLab.h"
#include "IException.h"
#include "MocLabels.h"
#include "MocMission.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlObject.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  std::unique_ptr<Cube> theCube;

  void readCiss(Pvl &label) {
    try {
      CissLabels ciss(label);
      ciss.AntiBloomingStateFlag();
      ciss.AntiBloomingOn();
      ciss.BiasStripMean();
      ciss.NarrowAngle();
      ciss.CompressionRatio();
      ciss.CompressionType();
      ciss.DataConversionType();
      ciss.DelayedReadoutFlag();
      ciss.ExposureDuration();
      ciss.FilterName();
      ciss.FilterIndex();
      ciss.FlightSoftwareVersionId();
      ciss.OpticsTemperature();
      ciss.GainModeId();
      ciss.GainState();
      ciss.ImageNumber();
      ciss.InstrumentDataRate();
      ciss.InstrumentId();
      ciss.InstrumentModeId();
      ciss.ReadoutCycleIndex();
      ciss.ReadoutOrder();
      ciss.ShutterModeId();
      ciss.SummingMode();
    }
    catch (IException &) {
    }
  }

  bool structural(const QString &name) {
    return name.compare("Dimensions", Qt::CaseInsensitive) == 0 ||
           name.compare("Pixels", Qt::CaseInsensitive) == 0;
  }

  //! The cube's label made to hold the input's groups in place of the last input's.
  void relabel(Pvl &label) {
    PvlObject &taviCube = theCube->label()->findObject("TaviCube");
    for (int g = taviCube.groups() - 1; g >= 0; g--) {
      taviCube.deleteGroup(g);
    }
    const PvlObject *source = &label;
    if (label.hasObject("TaviCube")) {
      source = &label.findObject("TaviCube");
    }
    for (int g = 0; g < source->groups(); g++) {
      if (!structural(source->group(g).name())) {
        theCube->putGroup(source->group(g));
      }
    }
  }

  void readHiLab() {
    try {
      HiLab hi(theCube.get());
      hi.getCpmm();
      hi.getChannel();
      hi.getSumming();
      hi.getTdi();
      hi.getCcd();
    }
    catch (IException &) {
    }
  }

  void readMoc() {
    try {
      MocLabels moc(*theCube);
      moc.CrosstrackSumming();
      moc.DowntrackSumming();
      moc.FirstLineSample();
      moc.OrbitNumber();
      moc.ExposureDuration();
      moc.LineRate();
      moc.FocalPlaneTemperature();
      moc.NarrowAngle();
      moc.WideAngleRed();
      moc.WideAngleBlue();
      moc.InstrumentId();
      moc.FilterName();
      moc.ClockCount();
      moc.GainModeId();
      moc.OffsetModeId();
      moc.StartTime();
      moc.DataQuality();
      moc.StartEphemerisTime();
      moc.EndEphemerisTime();
      for (int line : {0, 1, moc.Lines(), moc.Lines() + 1}) {
        moc.EphemerisTime(line);
        moc.Gain(line);
        moc.Offset(line);
      }
      for (int detector : {-1, 0, 1, 2047, 2048, 3456}) {
        moc.Sample(detector);
      }
      for (int sample : {0, 1, moc.Samples(), moc.Samples() + 1}) {
        moc.StartDetector(sample);
        moc.EndDetector(sample);
      }
    }
    catch (IException &) {
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepareToolkit();
  static const Testing::MocMission mission;
  mission.writeTable(1, {Testing::MocMission::row("RED", "1000:000", "8A", "3"),
                         Testing::MocMission::row("BLUE", "1000:100", "9A", "2"),
                         Testing::MocMission::row("RED", "1001:000", "6A", "1")});
  const QString path = FuzzEnvironment::scratchFolder() + "/instrument.cub";
  {
    Cube cube;
    cube.setDimensions(4, 3, 1);
    cube.create(path);
  }
  theCube = std::make_unique<Cube>();
  theCube->open(path, "rw");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Pvl label;
  if (!FuzzEnvironment::readLabel(data, size, label)) {
    return 0;
  }
  readCiss(label);
  try {
    relabel(label);
  }
  catch (IException &) {
    return 0;
  }
  readHiLab();
  readMoc();
  return 0;
}
