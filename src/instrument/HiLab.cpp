/*
 * Copies four integers out of the cube's Instrument group at construction; the CCD is not stored
 * but looked up from the CPMM number at each request.
 */
#include "HiLab.h"

#include "Cube.h"
#include "IException.h"
#include "IString.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  HiLab::HiLab(Cube *cube) {
    const PvlGroup instrument = cube->group("Instrument");
    // Stored without a range check; getCcd() tests it before using it as an index.
    p_cpmmNumber = toInt(instrument.findKeyword("CpmmNumber")[0]);
    p_channelNumber = toInt(instrument.findKeyword("ChannelNumber")[0]);

    if (!instrument.hasKeyword("Summing")) {
      throw IException(IException::IoError, "Cannot find required Summing keyword in label",
                       TAVI_FILEINFO);
    }
    p_summing = toInt(instrument.findKeyword("Summing")[0]);

    if (!instrument.hasKeyword("Tdi")) {
      throw IException(IException::IoError, "Cannot find required Tdi keyword in label",
                       TAVI_FILEINFO);
    }
    p_tdi = toInt(instrument.findKeyword("Tdi")[0]);
  }


  int HiLab::getCcd() const {
    // Indexed by CPMM number: 4 gives CCD 12 and 5 gives CCD 4. Each CCD from 0 to 13 appears
    // once.
    static const int cpmmToCcd[] = {0, 1, 2, 3, 12, 4, 10, 11, 5, 13, 6, 7, 8, 9};
    const int entries = static_cast<int>(sizeof(cpmmToCcd) / sizeof(cpmmToCcd[0]));
    // The bound follows the table's size, but the message spells out 13.
    if (p_cpmmNumber < 0 || p_cpmmNumber >= entries) {
      throw IException(IException::IoError,
                       "CpmmNumber [" + toString(p_cpmmNumber) +
                           "] in label names no CPMM: it must be from 0 to 13",
                       TAVI_FILEINFO);
    }
    return cpmmToCcd[p_cpmmNumber];
  }
}
