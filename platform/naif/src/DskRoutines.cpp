// The DAS and DSK routines of the C interface: DAS files opened by handle,
// the forward search of their segment list, and the type 2 plate-model
// segments of DSK files (descriptor, counts, plates, vertices, ray
// intercepts and surface points under ground positions).

#include <algorithm>
#include <cmath>
#include <string>

#include "DasFile.h"
#include "DasFileTable.h"
#include "DskSegment.h"
#include "NaifDsk.h"
#include "RoutineGuard.h"

using namespace TaviNaif;

namespace {

// dlabfs_c compares this with the first integer word of the file and refuses the file on a
// mismatch, before it follows the pointer in the second word.
const int32_t DlaVersion = 1000000;

// Turns a file handle and a segment descriptor into the loaded plate model that the type 2
// routines below read. The descriptor's base and size pairs pick out the segment within the file,
// so dladsc has to come from the same file as the handle. It is checked first because the next
// line dereferences it.
DskSegment &segmentOf(SpiceInt handle, ConstSpiceDLADescr *dladsc) {
  requireOutput(dladsc, "dladsc");
  return DasFileTable::instance().segment(handle, dladsc->ibase, dladsc->isize, dladsc->dbase, dladsc->dsize);
}

// Copies rows start..start+room-1 (1-based) of a table of three-element rows
// (fewer at its end) and returns how many; a start outside the table is the
// caller's error.
template <typename Value, typename RowAt>
SpiceInt copyRows(const char *what, SpiceInt start, SpiceInt room, SpiceInt available, RowAt rowAt,
                  Value rows[][3]) {
  // With an empty table (available 0) no start passes, so the count below is at least 1 whenever
  // it is reached.
  if (start < 1 || start > available) {
    throw ToolkitError("SPICE(INDEXOUTOFRANGE)", std::string("The first ") + what + " " + std::to_string(start) +
                                                     " lies outside 1 to " + std::to_string(available) + ".");
  }
  if (room < 1) {
    throw ToolkitError("SPICE(VALUEOUTOFRANGE)", "The room of " + std::to_string(room) + " " + what +
                                                     "s is not positive.");
  }
  // The + 1 counts the start row itself: with 10 rows, start 8 and room 5, the smaller of 5 and 3
  // gives rows 8, 9 and 10.
  const SpiceInt count = std::min(room, available - start + 1);
  for (SpiceInt i = 0; i < count; ++i) {
    // Row IDs begin at 1 but the output begins at rows[0], whatever the start. A caller paging
    // through a table therefore gets each batch at the head of its array.
    std::copy(rowAt(start + i), rowAt(start + i) + 3, rows[i]);
  }
  return count;
}

}

extern "C" {

// Null and empty names are told apart here, each with its own error code, before the table tries
// to open anything. The handle is written only when the open succeeds, and it is what the other
// routines use to find the file.
void dasopr_c(ConstSpiceChar *fname, SpiceInt *handle) {
  runRoutine("dasopr_c", [&](ToolkitState &) {
    requireOutput(handle, "handle");
    if (fname == nullptr) {
      throw ToolkitError("SPICE(NULLPOINTER)", "The file name is a null pointer.");
    }
    if (*fname == '\0') {
      throw ToolkitError("SPICE(EMPTYSTRING)", "The file name is empty.");
    }
    *handle = DasFileTable::instance().open(fname);
  });
}

// The handle is looked up in the same table that dasopr_c opens files in, so it has to be one that
// dasopr_c gave out.
void dascls_c(SpiceInt handle) {
  runRoutine("dascls_c", [&](ToolkitState &) { DasFileTable::instance().close(handle); });
}

// Finds the first segment by reading the list's head from integer words 1 to 3 and then following
// the pointer held in the second of them. An empty list is a normal result with found false, and
// dladsc then keeps its earlier contents.
void dlabfs_c(SpiceInt handle, SpiceDLADescr *dladsc, SpiceBoolean *found) {
  runRoutine("dlabfs_c", [&](ToolkitState &) {
    requireOutput(dladsc, "dladsc");
    requireOutput(found, "found");
    DasFile &file = DasFileTable::instance().file(handle);
    int32_t head[3];
    file.readIntegers(1, 3, head);
    if (head[0] != DlaVersion) {
      file.refuse("SPICE(BADDLAFILE)", "its segment list has the format version " + std::to_string(head[0]) +
                                           " instead of " + std::to_string(DlaVersion));
    }
    *found = SPICEFALSE;
    // The pointer -1 marks a list without segments. It must be caught here, since it would
    // otherwise be used as a word address.
    if (head[1] == -1) {
      return;
    }
    int32_t words[8];
    file.readIntegers(head[1], 8, words);
    // The eight words fill the structure by position, so their order in the file has to be the
    // order of its fields. segmentOf and dskgd_c depend on the base and size fields set here.
    SpiceDLADescr descriptor = {words[0], words[1], words[2], words[3], words[4], words[5], words[6], words[7]};
    *dladsc = descriptor;
    *found = SPICETRUE;
  });
}

// Reads the 24 descriptor words straight from the file instead of going through segmentOf. No
// plates or vertices are loaded, and the data type is handed out without being tested, so segments
// of other types can be described too.
void dskgd_c(SpiceInt handle, ConstSpiceDLADescr *dladsc, SpiceDSKDescr *dskdsc) {
  runRoutine("dskgd_c", [&](ToolkitState &) {
    requireOutput(dladsc, "dladsc");
    requireOutput(dskdsc, "dskdsc");
    DasFile &file = DasFileTable::instance().file(handle);
    // The read below takes 24 words whatever the segment's size, so a shorter component would
    // yield words that belong to something else.
    if (dladsc->dsize < 24) {
      file.refuse("SPICE(BADSEGMENT)", "a segment's double component of " + std::to_string(dladsc->dsize) +
                                           " words cannot hold its descriptor of 24");
    }
    double words[24];
    // The base is the address just before the component: with dbase 100 the descriptor occupies
    // the words 101 to 124.
    file.readDoubles(dladsc->dbase + 1, 24, words);
    dskdsc->surfce = words[0];
    dskdsc->center = words[1];
    dskdsc->dclass = words[2];
    dskdsc->dtype = words[3];
    dskdsc->frmcde = words[4];
    dskdsc->corsys = words[5];
    // Words 6 to 15 are the ten coordinate parameters. The bounds that follow start at word 16, so
    // the copy must stop there.
    std::copy(words + 6, words + 16, dskdsc->corpar);
    dskdsc->co1min = words[16];
    dskdsc->co1max = words[17];
    dskdsc->co2min = words[18];
    dskdsc->co2max = words[19];
    dskdsc->co3min = words[20];
    dskdsc->co3max = words[21];
    dskdsc->start = words[22];
    dskdsc->stop = words[23];
  });
}

// Gives the totals that limit the start argument of dskv02_c and dskp02_c. Both counts were
// checked against the segment's size when it was loaded.
void dskz02_c(SpiceInt handle, ConstSpiceDLADescr *dladsc, SpiceInt *nv, SpiceInt *np) {
  runRoutine("dskz02_c", [&](ToolkitState &) {
    requireOutput(nv, "nv");
    requireOutput(np, "np");
    DskSegment &segment = segmentOf(handle, dladsc);
    *nv = segment.vertexCount();
    *np = segment.plateCount();
  });
}

// Hands out vertices in batches. A caller with an array of fixed size repeats the call with start
// raised by n until the count from dskz02_c is reached; a start beyond that count is an error, not
// an empty batch.
void dskv02_c(SpiceInt handle, ConstSpiceDLADescr *dladsc, SpiceInt start, SpiceInt room, SpiceInt *n,
              SpiceDouble vrtces[][3]) {
  runRoutine("dskv02_c", [&](ToolkitState &) {
    requireOutput(n, "n");
    requireOutput(vrtces, "vrtces");
    DskSegment &segment = segmentOf(handle, dladsc);
    *n = copyRows("vertex", start, room, segment.vertexCount(), [&](int id) { return segment.vertex(id); }, vrtces);
  });
}

// Works in batches as dskv02_c does. The three numbers of a row are vertex IDs counted from 1, so
// they can serve directly as the start of a dskv02_c call.
void dskp02_c(SpiceInt handle, ConstSpiceDLADescr *dladsc, SpiceInt start, SpiceInt room, SpiceInt *n,
              SpiceInt plates[][3]) {
  runRoutine("dskp02_c", [&](ToolkitState &) {
    requireOutput(n, "n");
    requireOutput(plates, "plates");
    DskSegment &segment = segmentOf(handle, dladsc);
    *n = copyRows("plate", start, room, segment.plateCount(), [&](int id) { return segment.plate(id); }, plates);
  });
}

// Finds where a ray first meets the plates. A miss is reported through found alone, leaving plid
// and xpt as they were.
void dskx02_c(SpiceInt handle, ConstSpiceDLADescr *dladsc, ConstSpiceDouble vertex[3], ConstSpiceDouble raydir[3],
              SpiceInt *plid, SpiceDouble xpt[3], SpiceBoolean *found) {
  runRoutine("dskx02_c", [&](ToolkitState &) {
    requireOutput(plid, "plid");
    requireOutput(xpt, "xpt");
    requireOutput(found, "found");
    // A zero direction would make every distance along the ray give the same point, so it is
    // refused before the segment is fetched.
    if (raydir[0] == 0.0 && raydir[1] == 0.0 && raydir[2] == 0.0) {
      throw ToolkitError("SPICE(ZEROVECTOR)", "The direction of the ray is the zero vector.");
    }
    DskSegment &segment = segmentOf(handle, dladsc);
    double point[3];
    // Plate IDs start at 1, which leaves 0 free to mean that no plate was hit.
    const int plate = segment.intercept(vertex, raydir, point);
    *found = plate != 0 ? SPICETRUE : SPICEFALSE;
    if (plate != 0) {
      *plid = plate;
      std::copy(point, point + 3, xpt);
    }
  });
}

// Finds the surface point under each longitude and latitude, in radians, by shooting a ray from
// outside towards the origin. Results are written as the loop goes, so when one point has no plate
// under it the error leaves the earlier points filled in. With npoints 0 the loop does nothing.
void llgrid_pl02(SpiceInt handle, ConstSpiceDLADescr *dladsc, SpiceInt npoints, ConstSpiceDouble grid[][2],
                 SpiceDouble spoints[][3], SpiceInt plateIDs[]) {
  runRoutine("llgrid_pl02", [&](ToolkitState &) {
    requireOutput(spoints, "spoints");
    requireOutput(plateIDs, "plateIDs");
    DskSegment &segment = segmentOf(handle, dladsc);
    // A start beyond the body, whatever its size, so that every ray meets the
    // surface from outside.
    const double start = std::max(1.0, 2.0 * segment.outerRadius());
    for (SpiceInt i = 0; i < npoints; ++i) {
      const double longitude = grid[i][0], latitude = grid[i][1];
      // Longitude 0 and latitude 0 give the direction (1, 0, 0). With an outer radius of 3 the ray
      // then starts at (6, 0, 0) and runs along (-1, 0, 0).
      const double unit[3] = {std::cos(latitude) * std::cos(longitude), std::cos(latitude) * std::sin(longitude),
                              std::sin(latitude)};
      const double vertex[3] = {start * unit[0], start * unit[1], start * unit[2]};
      const double direction[3] = {-unit[0], -unit[1], -unit[2]};
      double point[3];
      const int plate = segment.intercept(vertex, direction, point);
      if (plate == 0) {
        throw ToolkitError("SPICE(NOINTERCEPT)", "No plate lies under the longitude " + std::to_string(longitude) +
                                                     " and latitude " + std::to_string(latitude) + " (radians).");
      }
      std::copy(point, point + 3, spoints[i]);
      plateIDs[i] = plate;
    }
  });
}

}
