#ifndef FramerFrame_h
#define FramerFrame_h

#include <QString>

#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "iTime.h"

namespace Tavi {
  namespace Testing {
    /**
     * An image of the 1024 x 1024 detector of FRAMER, the framing camera of
     * the test satellite TESTSAT: its size, summing and first detector
     * pixel, and the Instrument group the camera reads from its label.
     */
    struct FramerFrame {
      //! The middle of the mission's exposure, ephemeris seconds.
      static constexpr double ImageTime = 1050.0;
      static constexpr double ExposureMilliseconds = 10.0;

      int samples = 4;
      int lines = 4;
      int summing = 256;
      int firstSample = 1;
      int firstLine = 1;

      //! The Instrument group of an exposure whose middle is offset seconds after ImageTime.
      PvlGroup instrumentGroup(const QString &targetName = "Mars", double offset = 0.0) const {
        iTime start;
        start = ImageTime + offset - ExposureMilliseconds / 2000.0;
        PvlGroup instrument("Instrument");
        instrument += PvlKeyword("SpacecraftName", "TESTSAT");
        instrument += PvlKeyword("InstrumentId", "FRAMER");
        instrument += PvlKeyword("TargetName", targetName);
        instrument += PvlKeyword("StartTime", start.UTC());
        instrument += PvlKeyword("ExposureDuration", QString::number(ExposureMilliseconds));
        instrument += PvlKeyword("Summing", QString::number(summing));
        instrument += PvlKeyword("FirstSample", QString::number(firstSample));
        instrument += PvlKeyword("FirstLine", QString::number(firstLine));
        return instrument;
      }
    };
  }
}

#endif
