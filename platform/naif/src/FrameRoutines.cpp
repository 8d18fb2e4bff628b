// The frame routines of the C interface (row-major matrices) and the
// Fortran-style frame-chain routines the library calls directly (every
// argument by address, matrices column by column).

#include "FixedOffsetFrame.h"
#include "PointingData.h"
#include "FrameSystem.h"
#include "NaifToolkit.h"
#include "RoutineGuard.h"
#include "TextTools.h"

using namespace TaviNaif;

extern "C" {

// Both names are resolved before anything is evaluated, so an unknown name is reported as such and
// not as missing data. Without derivatives, C-kernel segments that lack angular velocity are
// usable as well.
void pxform_c(ConstSpiceChar *from, ConstSpiceChar *to, SpiceDouble et, SpiceDouble rotate[3][3]) {
  runRoutine("pxform_c", [&](ToolkitState &state) {
    requireOutput(rotate, "rotate");
    FrameSystem frames(state);
    int fromId = frames.idOf(from), toId = frames.idOf(to);
    frames.transform(fromId, toId, et, false).rotation.toRows(rotate);
  });
}

// The state version of pxform_c: the 6x6 matrix needs rates, so a C-kernel frame in the chain must
// have a segment with angular velocity at et, and can fail here where pxform_c succeeds.
void sxform_c(ConstSpiceChar *from, ConstSpiceChar *to, SpiceDouble et, SpiceDouble xform[6][6]) {
  runRoutine("sxform_c", [&](ToolkitState &state) {
    requireOutput(xform, "xform");
    FrameSystem frames(state);
    int fromId = frames.idOf(from), toId = frames.idOf(to);
    frames.transform(fromId, toId, et, true).toRows(xform);
  });
}

// Takes frame IDs where pxform_c takes names, and stores the matrix column by column; swapping the
// two layouts would hand the caller the inverse rotation. The return value is a constant 0 and
// carries no status.
int refchg_(SpiceInt *frame1, SpiceInt *frame2, SpiceDouble *et, SpiceDouble *rotate) {
  runRoutine("refchg_", [&](ToolkitState &state) {
    requireOutput(rotate, "rotate");
    FrameSystem(state).transform(*frame1, *frame2, *et, false).rotation.toColumnMajor(rotate);
  });
  return 0;
}

int frmchg_(SpiceInt *frame1, SpiceInt *frame2, SpiceDouble *et, SpiceDouble *xform) {
  runRoutine("frmchg_", [&](ToolkitState &state) {
    requireOutput(xform, "xform");
    FrameSystem(state).transform(*frame1, *frame2, *et, true).toColumnMajor(xform);
  });
  return 0;
}

// Gives M(ref -> body frame). The body number goes straight to the orientation data as their class
// ID, so no frame has to be catalogued for the body.
void tipbod_c(ConstSpiceChar *ref, SpiceInt body, SpiceDouble et, SpiceDouble tipm[3][3]) {
  runRoutine("tipbod_c", [&](ToolkitState &state) {
    requireOutput(tipm, "tipm");
    FrameSystem frames(state);
    int inertial = frames.idOf(ref);
    // The class is checked, not the name, so an inertial frame defined in a frame kernel passes
    // this test too.
    if (frames.frame(inertial).frameClass != FrameCatalog::Inertial) {
      throw ToolkitError("SPICE(IRFNOTREC)", "The frame [" + TextTools::trim(ref) +
                                                 "] is not an inertial frame; tipbod_c needs one.");
    }
    frames.bodyOrientation(body, inertial, et, false).rotation.toRows(tipm);
  });
}

void frinfo_c(SpiceInt frcode, SpiceInt *cent, SpiceInt *frclss, SpiceInt *clssid, SpiceBoolean *found) {
  runRoutine("frinfo_c", [&](ToolkitState &state) {
    requireOutput(found, "found");
    // An unknown ID is an answer, not an error: found becomes false and the other outputs are left
    // untouched, which is why their pointers are checked only once there is a frame.
    const FrameCatalog::Frame *frame = state.frames().find(frcode);
    *found = frame != nullptr ? SPICETRUE : SPICEFALSE;
    if (frame != nullptr) {
      requireOutput(cent, "cent");
      requireOutput(frclss, "frclss");
      requireOutput(clssid, "clssid");
      *cent = frame->centre;
      *frclss = frame->frameClass;
      *clssid = frame->classId;
    }
  });
}

void cidfrm_c(SpiceInt cent, SpiceInt lenout, SpiceInt *frcode, SpiceChar *frname, SpiceBoolean *found) {
  runRoutine("cidfrm_c", [&](ToolkitState &state) {
    requireOutput(found, "found");
    // May return a frame chosen by a kernel's OBJECT_ variable in place of the built-in one; the
    // outputs follow the same rule as in frinfo_c.
    const FrameCatalog::Frame *frame = state.frames().frameOfBody(cent);
    *found = frame != nullptr ? SPICETRUE : SPICEFALSE;
    if (frame != nullptr) {
      requireOutput(frcode, "frcode");
      *frcode = frame->id;
      TextTools::copyOut(frame->name, lenout, frname);
    }
  });
}

// An unknown name yields 0 without an error, unlike FrameSystem::idOf, which throws.
void namfrm_c(ConstSpiceChar *frname, SpiceInt *frcode) {
  runRoutine("namfrm_c", [&](ToolkitState &state) {
    requireOutput(frcode, "frcode");
    *frcode = state.frames().idOf(TextTools::input(frname, "frname"));
  });
}

void frmnam_c(SpiceInt frcode, SpiceInt lenout, SpiceChar *frname) {
  runRoutine("frmnam_c", [&](ToolkitState &state) {
    requireOutput(frname, "frname");
    const FrameCatalog::Frame *frame = state.frames().find(frcode);
    // An unknown ID is answered with an empty string, so the caller's buffer does not keep an
    // earlier name.
    TextTools::copyOut(frame != nullptr ? frame->name : std::string(), lenout, frname);
  });
}

// Pointing of the C-kernel ID at et, exact in time (tolerance 0) and
// without angular velocity: rot = M(CK frame -> base frame), column-major.
int ckfrot_(SpiceInt *inst, SpiceDouble *et, SpiceDouble *rotate, SpiceInt *ref, SpiceBoolean *found) {
  runRoutine("ckfrot_", [&](ToolkitState &state) {
    requireOutput(found, "found");
    PointingData pointing(state);
    // Pointing is searched by clock ticks, not by ephemeris time, so et is first converted with
    // the clock that belongs to the instrument.
    double ticks = state.etToClock(state.instrumentClock(*inst), *et);
    CkSegment::Pointing result;
    int base = 0;
    *found = pointing.find(*inst, ticks, 0.0, false, result, base) ? SPICETRUE : SPICEFALSE;
    if (*found) {
      // The C-matrix turns base coordinates into instrument coordinates; its transpose is the
      // inverse asked for here. When nothing is found, rotate and ref keep their old contents.
      result.cmatrix.transposed().toColumnMajor(rotate);
      *ref = base;
    }
  });
  return 0;
}

int tkfram_(SpiceInt *id, SpiceDouble *rot, SpiceInt *frame, SpiceBoolean *found) {
  runRoutine("tkfram_", [&](ToolkitState &state) {
    requireOutput(found, "found");
    requireOutput(rot, "rot");
    requireOutput(frame, "frame");
    *found = SPICEFALSE;
    // Comes after found was cleared, so that an error thrown while the definition is fetched
    // leaves found false.
    const FixedOffsetFrame &offset = state.fixedOffset(*id);
    offset.toRelative.toColumnMajor(rot);
    *frame = offset.relative;
    *found = SPICETRUE;
  });
  return 0;
}

// The centre, time and outputs of a dynamic frame are never used: such
// frames are not evaluated.
int zzdynrot_(SpiceInt *infram, SpiceInt *, SpiceDouble *, SpiceDouble *, SpiceInt *) {
  runRoutine("zzdynrot_", [&](ToolkitState &state) {
    // The lookup serves only the message: an ID the catalogue does not know is shown as a number.
    // Both cases end in the error of refuseDynamic.
    const FrameCatalog::Frame *frame = state.frames().find(*infram);
    FrameSystem::refuseDynamic(frame != nullptr ? frame->name : std::to_string(*infram));
  });
  return 0;
}

}
