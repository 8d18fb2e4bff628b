#include "SubArea.h"

#include <algorithm>

#include "AlphaCube.h"
#include "Cube.h"
#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "TProjection.h"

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
      updateMapping(*icube->projection(), taviCube.findGroup("Mapping"));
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

  void SubArea::updateMapping(Projection &projection, PvlGroup &mapping) const {
    const bool moved = p_sl != 1 || p_ss != 1;
    if (moved) {
      projection.SetWorld(p_ss - 0.5, p_sl - 0.5);
      mapping.addKeyword(PvlKeyword("UpperLeftCornerX", toString(projection.XCoord(), 14)),
                         PvlContainer::Replace);
      mapping.addKeyword(PvlKeyword("UpperLeftCornerY", toString(projection.YCoord(), 14)),
                         PvlContainer::Replace);
    }

    if (p_linc == p_sinc && p_linc != 1.0) {
      PvlKeyword &resolution = mapping.findKeyword("PixelResolution");
      resolution.setValue(toString(toDouble(resolution[0]) * p_linc, 14), resolution.unit());
      PvlKeyword &scale = mapping.findKeyword("Scale");
      scale.setValue(toString(toDouble(scale[0]) / p_linc, 14), scale.unit());
    }

    const bool cropped = moved || p_el != p_nl || p_es != p_ns;
    if (cropped) {
      updateGroundRange(projection, mapping);
    }
  }

  /**
   * An equatorial cylindrical map's ground range follows its pixel grid, so
   * the area's corners give the new one; for any other projection the range
   * of the area is not known and is dropped. The corners' latitudes and
   * longitudes are the projection's own (its conventions, and longitudes
   * continuous across the map), ordered as a range must be: in a positive
   * west map the left corner holds the larger longitude.
   */
  void SubArea::updateGroundRange(Projection &projection, PvlGroup &mapping) const {
    TProjection *triaxial = dynamic_cast<TProjection *>(&projection);
    if (!triaxial || !projection.IsEquatorialCylindrical()) {
      for (const char *name : {"MinimumLatitude", "MaximumLatitude", "MinimumLongitude",
                               "MaximumLongitude"}) {
        if (mapping.hasKeyword(name)) {
          mapping.deleteKeyword(name);
        }
      }
      return;
    }

    if (!triaxial->SetWorld(p_ss - 0.5, p_sl - 0.5)) {
      return;
    }
    const double upperLeftLatitude = triaxial->Latitude();
    const double upperLeftLongitude = triaxial->Longitude();
    if (!triaxial->SetWorld(p_es + 0.5, p_el + 0.5)) {
      return;
    }
    const double lowerRightLatitude = triaxial->Latitude();
    const double lowerRightLongitude = triaxial->Longitude();

    const auto write = [&](const char *name, double value) {
      mapping.addKeyword(PvlKeyword(name, toString(value, 14)), PvlContainer::Replace);
    };
    write("MinimumLatitude", std::min(upperLeftLatitude, lowerRightLatitude));
    write("MaximumLatitude", std::max(upperLeftLatitude, lowerRightLatitude));
    write("MinimumLongitude", std::min(upperLeftLongitude, lowerRightLongitude));
    write("MaximumLongitude", std::max(upperLeftLongitude, lowerRightLongitude));
  }
}
