#include "CissLabels.h"

#include <string>

#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  namespace {
    struct FilterPosition {
      const char *name;
      int index;
    };

    // The index numbers of the filters of the two wheels. They depend on the
    // wheel alone, not on the camera; across both wheels every index from 0
    // to 35 occurs once, and a few names stand in both wheels with
    // different indices.
    const FilterPosition firstWheel[] = {
        {"UV1", 0},  {"UV2", 1},  {"BL1", 3},  {"RED", 6},  {"IR2", 8},   {"IR4", 10},
        {"CL1", 17}, {"HAL", 19}, {"IRP0", 20}, {"P0", 21}, {"P60", 22},  {"P120", 23},
        {"IR3", 24}, {"IR5", 25}, {"CB3", 26}, {"MT3", 27}, {"CB2", 28},  {"MT2", 29}};

    const FilterPosition secondWheel[] = {
        {"UV3", 2},  {"BL2", 4},  {"GRN", 5},  {"IR1", 7},  {"IR3", 9},    {"CB1", 11},
        {"CB2", 12}, {"CB3", 13}, {"MT1", 14}, {"MT2", 15}, {"MT3", 16},   {"CL2", 18},
        {"RED", 30}, {"BL1", 31}, {"VIO", 32}, {"HAL", 33}, {"IRP90", 34}, {"IRP0", 35}};

    //! The index of an exact, case-sensitive name in a wheel; -1 when it is not there.
    template <size_t Count>
    int filterIndex(const FilterPosition (&wheel)[Count], const QString &name) {
      for (const FilterPosition &position : wheel) {
        if (name == QLatin1String(position.name)) {
          return position.index;
        }
      }
      return -1;
    }
  }


  CissLabels::CissLabels(Pvl &lab) {
    Init(lab);
  }


  CissLabels::CissLabels(const QString &file) {
    // A file that is not PVL fails with the reader's own error, before the
    // label is judged.
    Pvl lab(file);
    Init(lab);
  }


  void CissLabels::Init(Pvl &lab) {
    try {
      ReadLabels(lab);
      ComputeImgProperties();
    }
    catch (IException &e) {
      // What was wrong goes to the terminal; the caller is told only that
      // the label is not one of these cameras'.
      e.print();
      throw IException(IException::UnclassifiedError,
                       "Labels do not appear contain a valid Cassini ISS instrument",
                       TAVI_FILEINFO);
    }
  }


  void CissLabels::ReadLabels(Pvl &lab) {
    PvlGroup &inst = lab.findGroup("Instrument", Pvl::Traverse);
    p_antiBloomingStateFlag = QString(inst.findKeyword("AntiBloomingStateFlag"));
    p_biasStripMean = toDouble(inst.findKeyword("BiasStripMean"));
    p_compressionRatio = QString(inst.findKeyword("CompressionRatio"));
    p_compressionType = QString(inst.findKeyword("CompressionType"));
    p_dataConversionType = QString(inst.findKeyword("DataConversionType"));
    p_delayedReadoutFlag = QString(inst.findKeyword("DelayedReadoutFlag"));
    p_exposureDuration = toDouble(inst.findKeyword("ExposureDuration"));
    p_flightSoftwareVersionId = QString(inst.findKeyword("FlightSoftwareVersionId"));
    p_gainModeId = toInt(inst.findKeyword("GainModeId"));
    p_gainState = toInt(inst.findKeyword("GainState"));
    p_instrumentDataRate = toDouble(inst.findKeyword("InstrumentDataRate"));
    p_instrumentModeId = QString(inst.findKeyword("InstrumentModeId"));
    p_instrumentId = QString(inst.findKeyword("InstrumentId"));
    p_readoutCycleIndex = QString(inst.findKeyword("ReadoutCycleIndex"));
    p_readoutOrder = toInt(inst.findKeyword("ReadoutOrder"));
    p_shutterModeId = QString(inst.findKeyword("ShutterModeId"));
    p_summingMode = toInt(inst.findKeyword("SummingMode"));
    p_opticsTemperature = toDouble(inst.findKeyword("OpticsTemperature")[0]);

    PvlGroup &archive = lab.findGroup("Archive", Pvl::Traverse);
    p_imageNumber = toDouble(archive.findKeyword("ImageNumber"));

    // Filter 1 before the first "/", filter 2 everything after it.
    PvlGroup &bandBin = lab.findGroup("BandBin", Pvl::Traverse);
    IString filterName = QString(bandBin.findKeyword("FilterName"));
    const IString filter1 = filterName.Token("/");
    p_filterName.clear();
    p_filterName.push_back(filter1.ToQt());
    p_filterName.push_back(filterName.ToQt());
  }


  void CissLabels::ComputeImgProperties() {
    p_antiBloomingOn = p_antiBloomingStateFlag == "On";
    p_narrowAngle = p_instrumentId == "ISSNA";

    p_filterIndex.clear();
    const int index1 = filterIndex(firstWheel, p_filterName[0]);
    if (index1 < 0) {
      throw IException(IException::UnclassifiedError,
                       "Labels have invalid filter 1 name.  Cannot get filter 1 index.",
                       TAVI_FILEINFO);
    }
    p_filterIndex.push_back(index1);

    const int index2 = filterIndex(secondWheel, p_filterName[1]);
    if (index2 < 0) {
      throw IException(IException::UnclassifiedError,
                       "Labels have invalid filter 2 name.  Cannot get filter 2 index.",
                       TAVI_FILEINFO);
    }
    p_filterIndex.push_back(index2);
  }
}
