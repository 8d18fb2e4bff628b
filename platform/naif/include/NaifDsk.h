#ifndef NaifDsk_h
#define NaifDsk_h

/*
 * The plate-model routines of Tavi's navigation toolkit layer: DAS files
 * opened by handle, their segment list, and type 2 (triangular plate)
 * segments of DSK files. Conventions as in NaifToolkit.h: failures go to
 * the process-wide error state, and every routine returns at once while a
 * failure is pending in "RETURN" mode.
 */

#include "NaifToolkit.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A segment of a DLA file: its neighbours and the base addresses and sizes
 * of its integer, double and character components. */
typedef struct {
  SpiceInt bwdptr;
  SpiceInt fwdptr;
  SpiceInt ibase;
  SpiceInt isize;
  SpiceInt dbase;
  SpiceInt dsize;
  SpiceInt cbase;
  SpiceInt csize;
} SpiceDLADescr;
typedef const SpiceDLADescr ConstSpiceDLADescr;

/* The 24 doubles that open every DSK segment's double component. */
typedef struct {
  SpiceDouble surfce;
  SpiceDouble center;
  SpiceDouble dclass;
  SpiceDouble dtype;
  SpiceDouble frmcde;
  SpiceDouble corsys;
  SpiceDouble corpar[10];
  SpiceDouble co1min;
  SpiceDouble co1max;
  SpiceDouble co2min;
  SpiceDouble co2max;
  SpiceDouble co3min;
  SpiceDouble co3max;
  SpiceDouble start;
  SpiceDouble stop;
} SpiceDSKDescr;

/* ---- DAS files and their segment list --------------------------------- */
void dasopr_c(ConstSpiceChar *fname, SpiceInt *handle);
void dascls_c(SpiceInt handle);
void dlabfs_c(SpiceInt handle, SpiceDLADescr *dladsc, SpiceBoolean *found);

/* ---- DSK segments ------------------------------------------------------ */
void dskgd_c(SpiceInt handle, ConstSpiceDLADescr *dladsc, SpiceDSKDescr *dskdsc);
void dskz02_c(SpiceInt handle, ConstSpiceDLADescr *dladsc, SpiceInt *nv, SpiceInt *np);
void dskv02_c(SpiceInt handle, ConstSpiceDLADescr *dladsc, SpiceInt start, SpiceInt room, SpiceInt *n,
              SpiceDouble vrtces[][3]);
void dskp02_c(SpiceInt handle, ConstSpiceDLADescr *dladsc, SpiceInt start, SpiceInt room, SpiceInt *n,
              SpiceInt plates[][3]);
/* The plate nearest the vertex along the ray, and where the ray meets it. */
void dskx02_c(SpiceInt handle, ConstSpiceDLADescr *dladsc, ConstSpiceDouble vertex[3], ConstSpiceDouble raydir[3],
              SpiceInt *plid, SpiceDouble xpt[3], SpiceBoolean *found);
/* Surface points under planetocentric (longitude, latitude) pairs in radians. */
void llgrid_pl02(SpiceInt handle, ConstSpiceDLADescr *dladsc, SpiceInt npoints, ConstSpiceDouble grid[][2],
                 SpiceDouble spoints[][3], SpiceInt plateIDs[]);

#ifdef __cplusplus
}
#endif

#endif
