#include "SubArea.h"

#include "AlphaCube.h"
#include "Cube.h"
#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {
  void SubArea::SetSubArea(const int orignl, const int origns, const int sl, const int ss,
                           const int el, const int es, const double linc, const double sinc) {
    p_nl = orignl;
    p_ns = origns;
    p_sl = sl;
    p_ss = ss;
    p_el = el;
    p_es = es;
    p_linc = linc;
    p_sinc = sinc;

    // The texts name the bounds, not their values: callers and scripts
    // match them as they stand.
    if (p_el < p_sl) {
      throw IException(IException::ProgrammerError,
                       "Invalid start/end line range [sl,el] specified for subarea",
                       TAVI_FILEINFO);
    }
    if (p_es < p_ss) {
      throw IException(IException::ProgrammerError,
                       "Invalid start/end sample range [ss,es] specified for subarea",
                       TAVI_FILEINFO);
    }
    if (p_linc <= 0.0) {
      throw IException(IException::ProgrammerError,
                       "Invalid line increment [linc] specified for subarea", TAVI_FILEINFO);
    }
    if (p_sinc <= 0.0) {
      throw IException(IException::ProgrammerError,
                       "Invalid sample increment [sinc] specified for subarea", TAVI_FILEINFO);
    }
  }

  void SubArea::UpdateLabel(Cube *icube, Cube *ocube, PvlGroup &results) {
    Pvl inLabel = *icube->label();
    PvlObject &taviCube = inLabel.findObject("TaviCube");

    // A map grid cannot be stretched differently on its two axes, and the
    // instrument description goes with it.
    if (p_linc != p_sinc && taviCube.hasGroup("Mapping")) {
      taviCube.deleteGroup("Mapping");
      results += PvlKeyword("MappingGroupDeleted", "True");
      if (taviCube.hasGroup("Instrument")) {
        taviCube.deleteGroup("Instrument");
        results += PvlKeyword("InstrumentGroupDeleted", "True");
      }
    }

    if (taviCube.hasGroup("Mapping")) {
      const bool moved = p_sl != 1 || p_ss != 1;
      const bool cropped = moved || p_el != p_nl || p_es != p_ns;
      // The corner and the ground range of a moved or cropped area come from
      // the cube's map projection.
      if (cropped) {
        throw IException(IException::ProgrammerError,
                         "Unable to update the Mapping group of [" + ocube->fileName() +
                             "] for a sub-area: its map projection is not available",
                         TAVI_FILEINFO);
      }
      PvlGroup &mapping = taviCube.findGroup("Mapping");
      if (p_linc == p_sinc && p_linc != 1.0) {
        PvlKeyword &resolution = mapping.findKeyword("PixelResolution");
        resolution.setValue(toString(toDouble(resolution[0]) * p_linc, 14), resolution.unit());
        PvlKeyword &scale = mapping.findKeyword("Scale");
        scale.setValue(toString(toDouble(scale[0]) / p_linc, 14), scale.unit());
      }
    }

    for (const QString &name : {QString("Instrument"), QString("Mapping")}) {
      if (ocube->hasGroup(name)) {
        ocube->deleteGroup(name);
      }
      if (taviCube.hasGroup(name)) {
        ocube->putGroup(taviCube.findGroup(name));
      }
    }

    AlphaCube alpha(p_ns, p_nl, ocube->sampleCount(), ocube->lineCount(), p_ss - 0.5, p_sl - 0.5,
                    p_es + 0.5, p_el + 0.5);
    alpha.UpdateGroup(*ocube);
  }
}
