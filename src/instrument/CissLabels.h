#ifndef CissLabels_h
#define CissLabels_h

#include <vector>

#include <QString>

namespace Tavi {
  class Pvl;

  /**
   * Typed access to the label values of an image of the Cassini Imaging
   * Science Subsystem (its narrow-angle and wide-angle cameras) that import
   * and calibration programs need, with three derived properties: whether
   * anti-blooming was on, whether the narrow-angle camera took the image,
   * and the index numbers of the two filters of its filter wheels. Every
   * keyword is required; a label that lacks one, or names a filter the
   * wheels do not hold, is refused as a whole.
   */
  class CissLabels {
    public:
      explicit CissLabels(Pvl &lab);
      explicit CissLabels(const QString &file);

      QString AntiBloomingStateFlag() const {
        return p_antiBloomingStateFlag;
      }
      bool AntiBloomingOn() const {
        return p_antiBloomingOn;
      }
      double BiasStripMean() const {
        return p_biasStripMean;
      }
      bool NarrowAngle() const {
        return p_narrowAngle;
      }
      QString CompressionRatio() const {
        return p_compressionRatio;
      }
      QString CompressionType() const {
        return p_compressionType;
      }
      QString DataConversionType() const {
        return p_dataConversionType;
      }
      QString DelayedReadoutFlag() const {
        return p_delayedReadoutFlag;
      }
      double ExposureDuration() const {
        return p_exposureDuration;
      }
      //! The names of filter 1 and filter 2, always two entries (the second may be empty).
      std::vector<QString> FilterName() const {
        return p_filterName;
      }
      //! The indices of filter 1 and filter 2.
      std::vector<int> FilterIndex() const {
        return p_filterIndex;
      }
      QString FlightSoftwareVersionId() const {
        return p_flightSoftwareVersionId;
      }
      double OpticsTemperature() const {
        return p_opticsTemperature;
      }
      int GainModeId() const {
        return p_gainModeId;
      }
      int GainState() const {
        return p_gainState;
      }
      double ImageNumber() const {
        return p_imageNumber;
      }
      double InstrumentDataRate() const {
        return p_instrumentDataRate;
      }
      QString InstrumentId() const {
        return p_instrumentId;
      }
      QString InstrumentModeId() const {
        return p_instrumentModeId;
      }
      QString ReadoutCycleIndex() const {
        return p_readoutCycleIndex;
      }
      int ReadoutOrder() const {
        return p_readoutOrder;
      }
      QString ShutterModeId() const {
        return p_shutterModeId;
      }
      int SummingMode() const {
        return p_summingMode;
      }

    private:
      void Init(Pvl &lab);
      void ReadLabels(Pvl &lab);
      void ComputeImgProperties();

      QString p_antiBloomingStateFlag;
      bool p_antiBloomingOn;
      double p_biasStripMean;
      bool p_narrowAngle;
      QString p_compressionRatio;
      QString p_compressionType;
      QString p_dataConversionType;
      QString p_delayedReadoutFlag;
      double p_exposureDuration;
      std::vector<QString> p_filterName;
      std::vector<int> p_filterIndex;
      QString p_flightSoftwareVersionId;
      double p_opticsTemperature;
      int p_gainModeId;
      int p_gainState;
      double p_imageNumber;
      double p_instrumentDataRate;
      QString p_instrumentId;
      QString p_instrumentModeId;
      QString p_readoutCycleIndex;
      int p_readoutOrder;
      QString p_shutterModeId;
      int p_summingMode;
  };
}

#endif
