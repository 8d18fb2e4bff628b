#ifndef NaifToolkit_h
#define NaifToolkit_h

/*
 * Tavi's navigation toolkit layer: the routines the library calls by the
 * toolkit's published names, with the toolkit's calling conventions.
 *
 * - Matrices of the routines ending in "_c" are row-major (m[i][j] is row i,
 *   column j); those ending in a bare "_" follow the Fortran convention: every
 *   argument by address and matrices column by column.
 * - Errors are not returned: a failing routine records the failure in the
 *   process-wide error state (failed_c, getmsg_c, reset_c); with the "RETURN"
 *   action every routine that can fail returns at once while one is pending.
 * - One kernel pool and one error state per process, guarded by one mutex.
 *
 * platform/naif/README.md lists the routines and kernel types provided.
 */

#ifdef __cplusplus
extern "C" {
#endif

typedef int SpiceInt;
typedef double SpiceDouble;
typedef int SpiceBoolean;
typedef char SpiceChar;
typedef const int ConstSpiceInt;
typedef const double ConstSpiceDouble;
typedef const int ConstSpiceBoolean;
typedef const char ConstSpiceChar;

#define SPICETRUE 1
#define SPICEFALSE 0

/* A plane {x : normal . x = constant}, normal a unit vector, constant >= 0. */
typedef struct {
  SpiceDouble normal[3];
  SpiceDouble constant;
} SpicePlane;
typedef const SpicePlane ConstSpicePlane;

/* ---- Error state ------------------------------------------------------ */
void erract_c(ConstSpiceChar *operation, SpiceInt lenout, SpiceChar *action);
void errprt_c(ConstSpiceChar *operation, SpiceInt lenout, SpiceChar *list);
SpiceBoolean failed_c(void);
void getmsg_c(ConstSpiceChar *option, SpiceInt lenout, SpiceChar *msg);
void reset_c(void);
void sigerr_c(ConstSpiceChar *message);
void setmsg_c(ConstSpiceChar *message);
void errint_c(ConstSpiceChar *marker, SpiceInt number);
void errdp_c(ConstSpiceChar *marker, SpiceDouble number);
void errch_c(ConstSpiceChar *marker, ConstSpiceChar *string);
void chkin_c(ConstSpiceChar *module);
void chkout_c(ConstSpiceChar *module);
SpiceBoolean return_c(void);
SpiceBoolean eqstr_c(ConstSpiceChar *a, ConstSpiceChar *b);

/* ---- Kernel files ----------------------------------------------------- */
void furnsh_c(ConstSpiceChar *file);
void unload_c(ConstSpiceChar *file);
void kclear_c(void);
void ktotal_c(ConstSpiceChar *kind, SpiceInt *count);
void kdata_c(SpiceInt which, ConstSpiceChar *kind, SpiceInt fillen, SpiceInt typlen,
             SpiceInt srclen, SpiceChar *file, SpiceChar *filtyp, SpiceChar *source,
             SpiceInt *handle, SpiceBoolean *found);
void kinfo_c(ConstSpiceChar *file, SpiceInt typlen, SpiceInt srclen, SpiceChar *filtyp,
             SpiceChar *source, SpiceInt *handle, SpiceBoolean *found);

/* ---- DAF files (SPK, CK and binary PCK) -------------------------------- */
/* Handles are those kdata_c and kinfo_c report. */
void dafbfs_c(SpiceInt handle);
void daffna_c(SpiceBoolean *found);
void dafgs_c(SpiceDouble sum[]);
void dafcs_c(SpiceInt handle);
/* Unpacks a summary of nd doubles and ni integers. */
void dafus_c(ConstSpiceDouble sum[], SpiceInt nd, SpiceInt ni, SpiceDouble dc[], SpiceInt ic[]);
/* Words begin..end (1-based, inclusive). */
void dafgda_c(SpiceInt handle, SpiceInt begin, SpiceInt end, SpiceDouble *data);
/* buffer is an array of bufsiz lines of lenout characters each. */
void dafec_c(SpiceInt handle, SpiceInt bufsiz, SpiceInt lenout, SpiceInt *n, void *buffer, SpiceBoolean *done);

/* ---- Ephemerides -------------------------------------------------------- */
/* abcorr: "NONE", "LT", "LT+S", "CN", "CN+S" or the transmission forms "XLT",
 * "XLT+S", "XCN", "XCN+S". States in km and km/s, light time in seconds. */
void spkez_c(SpiceInt targ, SpiceDouble et, ConstSpiceChar *ref, ConstSpiceChar *abcorr, SpiceInt obs,
             SpiceDouble starg[6], SpiceDouble *lt);
void spkezp_c(SpiceInt targ, SpiceDouble et, ConstSpiceChar *ref, ConstSpiceChar *abcorr, SpiceInt obs,
              SpiceDouble ptarg[3], SpiceDouble *lt);

/* ---- Frames ------------------------------------------------------------ */
/* M(from -> to) at et, row-major. */
void pxform_c(ConstSpiceChar *from, ConstSpiceChar *to, SpiceDouble et, SpiceDouble rotate[3][3]);
/* The 6x6 state transformation from -> to at et, row-major. */
void sxform_c(ConstSpiceChar *from, ConstSpiceChar *to, SpiceDouble et, SpiceDouble xform[6][6]);
/* M(ref -> body-fixed) of the body at et; ref is an inertial frame. */
void tipbod_c(ConstSpiceChar *ref, SpiceInt body, SpiceDouble et, SpiceDouble tipm[3][3]);
void frinfo_c(SpiceInt frcode, SpiceInt *cent, SpiceInt *frclss, SpiceInt *clssid, SpiceBoolean *found);
void cidfrm_c(SpiceInt cent, SpiceInt lenout, SpiceInt *frcode, SpiceChar *frname, SpiceBoolean *found);
/* 0 when the name is unknown. */
void namfrm_c(ConstSpiceChar *frname, SpiceInt *frcode);
/* An empty name when the code is unknown. */
void frmnam_c(SpiceInt frcode, SpiceInt lenout, SpiceChar *frname);
/* Column-major M(frame1 -> frame2) at et, and the 6x6 state transformation. */
int refchg_(SpiceInt *frame1, SpiceInt *frame2, SpiceDouble *et, SpiceDouble *rotate);
int frmchg_(SpiceInt *frame1, SpiceInt *frame2, SpiceDouble *et, SpiceDouble *xform);
/* Column-major M(C-kernel frame -> base frame) of the C-kernel ID at et (no
 * tolerance, angular velocity not needed); found is false without pointing. */
int ckfrot_(SpiceInt *inst, SpiceDouble *et, SpiceDouble *rotate, SpiceInt *ref, SpiceBoolean *found);
/* Column-major M(fixed-offset frame -> its relative frame); frame receives the relative frame. */
int tkfram_(SpiceInt *id, SpiceDouble *rot, SpiceInt *frame, SpiceBoolean *found);
/* Dynamic frames are not evaluated: signals SPICE(NOTSUPPORTED). */
int zzdynrot_(SpiceInt *infram, SpiceInt *center, SpiceDouble *et, SpiceDouble *rotate, SpiceInt *basfrm);

/* ---- Kernel pool ------------------------------------------------------ */
void gdpool_c(ConstSpiceChar *name, SpiceInt start, SpiceInt room, SpiceInt *n,
              SpiceDouble *values, SpiceBoolean *found);
void gipool_c(ConstSpiceChar *name, SpiceInt start, SpiceInt room, SpiceInt *n,
              SpiceInt *ivals, SpiceBoolean *found);
/* cvals is an array of `room` strings of `lenout` characters each. */
void gcpool_c(ConstSpiceChar *name, SpiceInt start, SpiceInt room, SpiceInt lenout,
              SpiceInt *n, void *cvals, SpiceBoolean *found);
/* type receives 'N' (numeric) or 'C' (character); 'X' when not found. */
void dtpool_c(ConstSpiceChar *name, SpiceBoolean *found, SpiceInt *n, SpiceChar type[1]);
void pdpool_c(ConstSpiceChar *name, SpiceInt n, ConstSpiceDouble *dvals);
void pipool_c(ConstSpiceChar *name, SpiceInt n, ConstSpiceInt *ivals);
/* cvals is an array of `n` strings of `lenvals` characters each. */
void pcpool_c(ConstSpiceChar *name, SpiceInt n, SpiceInt lenvals, const void *cvals);
void expool_c(ConstSpiceChar *name, SpiceBoolean *found);
void clpool_c(void);

/* ---- Time ------------------------------------------------------------- */
void str2et_c(ConstSpiceChar *str, SpiceDouble *et);
void utc2et_c(ConstSpiceChar *utcstr, SpiceDouble *et);
void timout_c(SpiceDouble et, ConstSpiceChar *pictur, SpiceInt lenout, SpiceChar *output);
void et2utc_c(SpiceDouble et, ConstSpiceChar *format, SpiceInt prec, SpiceInt lenout,
              SpiceChar *utcstr);
SpiceDouble unitim_c(SpiceDouble epoch, ConstSpiceChar *insys, ConstSpiceChar *outsys);
void deltet_c(SpiceDouble epoch, ConstSpiceChar *eptype, SpiceDouble *delta);
SpiceDouble j2000_c(void);
SpiceDouble j1950_c(void);
SpiceDouble b1950_c(void);
SpiceDouble spd_c(void);
SpiceDouble jyear_c(void);

/* ---- Spacecraft clocks (type 1) ----------------------------------------- */
/* sclkdp is in encoded ticks: continuous across partitions. */
void scs2e_c(SpiceInt sc, ConstSpiceChar *sclkch, SpiceDouble *et);
void sct2e_c(SpiceInt sc, SpiceDouble sclkdp, SpiceDouble *et);
void scencd_c(SpiceInt sc, ConstSpiceChar *sclkch, SpiceDouble *sclkdp);
void scdecd_c(SpiceInt sc, SpiceDouble sclkdp, SpiceInt lenout, SpiceChar *sclkch);
void sce2c_c(SpiceInt sc, SpiceDouble et, SpiceDouble *sclkdp);
void sce2s_c(SpiceInt sc, SpiceDouble et, SpiceInt lenout, SpiceChar *sclkch);

/* ---- Bodies and constants --------------------------------------------- */
void bodn2c_c(ConstSpiceChar *name, SpiceInt *code, SpiceBoolean *found);
void bodc2n_c(SpiceInt code, SpiceInt lenout, SpiceChar *name, SpiceBoolean *found);
void bods2c_c(ConstSpiceChar *name, SpiceInt *code, SpiceBoolean *found);
/* Writes every value of BODY<body>_<item>; values must have room for all. */
void bodvar_c(SpiceInt body, ConstSpiceChar *item, SpiceInt *dim, SpiceDouble *values);
void bodvcd_c(SpiceInt bodyid, ConstSpiceChar *item, SpiceInt maxn, SpiceInt *dim,
              SpiceDouble *values);
void bodvrd_c(ConstSpiceChar *bodynm, ConstSpiceChar *item, SpiceInt maxn, SpiceInt *dim,
              SpiceDouble *values);
SpiceDouble pi_c(void);
SpiceDouble halfpi_c(void);
SpiceDouble twopi_c(void);
SpiceDouble dpr_c(void);
SpiceDouble rpd_c(void);
SpiceDouble clight_c(void);
SpiceDouble dpmax_c(void);
SpiceDouble dpmin_c(void);
SpiceInt intmax_c(void);
SpiceInt intmin_c(void);

/* ---- Vectors (3-vectors unless the name ends in "g") ------------------- */
void vadd_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]);
void vaddg_c(ConstSpiceDouble *v1, ConstSpiceDouble *v2, SpiceInt ndim, SpiceDouble *vout);
void vsub_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]);
void vsubg_c(ConstSpiceDouble *v1, ConstSpiceDouble *v2, SpiceInt ndim, SpiceDouble *vout);
void vscl_c(SpiceDouble s, ConstSpiceDouble v1[3], SpiceDouble vout[3]);
void vsclg_c(SpiceDouble s, ConstSpiceDouble *v1, SpiceInt ndim, SpiceDouble *vout);
SpiceDouble vdot_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3]);
SpiceDouble vdotg_c(ConstSpiceDouble *v1, ConstSpiceDouble *v2, SpiceInt ndim);
void vcrss_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]);
void ucrss_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]);
SpiceDouble vnorm_c(ConstSpiceDouble v1[3]);
SpiceDouble vnormg_c(ConstSpiceDouble *v1, SpiceInt ndim);
void unorm_c(ConstSpiceDouble v1[3], SpiceDouble vout[3], SpiceDouble *vmag);
void vhat_c(ConstSpiceDouble v1[3], SpiceDouble vout[3]);
void vhatg_c(ConstSpiceDouble *v1, SpiceInt ndim, SpiceDouble *vout);
void vminus_c(ConstSpiceDouble v1[3], SpiceDouble vout[3]);
void vminug_c(ConstSpiceDouble *vin, SpiceInt ndim, SpiceDouble *vout);
void vequ_c(ConstSpiceDouble vin[3], SpiceDouble vout[3]);
void vequg_c(ConstSpiceDouble *vin, SpiceInt ndim, SpiceDouble *vout);
void vpack_c(SpiceDouble x, SpiceDouble y, SpiceDouble z, SpiceDouble v[3]);
void vupack_c(ConstSpiceDouble v[3], SpiceDouble *x, SpiceDouble *y, SpiceDouble *z);
void vzero_c(SpiceDouble v[3]);
SpiceBoolean vzerog_c(ConstSpiceDouble *v, SpiceInt ndim);
void vperp_c(ConstSpiceDouble a[3], ConstSpiceDouble b[3], SpiceDouble p[3]);
void vproj_c(ConstSpiceDouble a[3], ConstSpiceDouble b[3], SpiceDouble p[3]);
SpiceDouble vsep_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3]);
SpiceDouble vdist_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3]);
SpiceDouble vdistg_c(ConstSpiceDouble *v1, ConstSpiceDouble *v2, SpiceInt ndim);
SpiceDouble vrel_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3]);
void vlcom_c(SpiceDouble a, ConstSpiceDouble v1[3], SpiceDouble b, ConstSpiceDouble v2[3],
             SpiceDouble sum[3]);
void vlcom3_c(SpiceDouble a, ConstSpiceDouble v1[3], SpiceDouble b, ConstSpiceDouble v2[3],
              SpiceDouble c, ConstSpiceDouble v3[3], SpiceDouble sum[3]);
void vrotv_c(ConstSpiceDouble v[3], ConstSpiceDouble axis[3], SpiceDouble theta,
             SpiceDouble r[3]);

/* ---- Matrices --------------------------------------------------------- */
void mxm_c(ConstSpiceDouble m1[3][3], ConstSpiceDouble m2[3][3], SpiceDouble mout[3][3]);
void mxmt_c(ConstSpiceDouble m1[3][3], ConstSpiceDouble m2[3][3], SpiceDouble mout[3][3]);
void mtxm_c(ConstSpiceDouble m1[3][3], ConstSpiceDouble m2[3][3], SpiceDouble mout[3][3]);
void mxv_c(ConstSpiceDouble m[3][3], ConstSpiceDouble vin[3], SpiceDouble vout[3]);
void mtxv_c(ConstSpiceDouble m[3][3], ConstSpiceDouble vin[3], SpiceDouble vout[3]);
/* m1 is nr1 x nc1r2 row-major, v2 has nc1r2 elements, vout nr1. */
void mxvg_c(const void *m1, const void *v2, SpiceInt nr1, SpiceInt nc1r2, void *vout);
void mxmg_c(const void *m1, const void *m2, SpiceInt nr1, SpiceInt nc1r2, SpiceInt nc2,
            void *mout);
void xpose_c(ConstSpiceDouble m1[3][3], SpiceDouble mout[3][3]);
void xpose6_c(ConstSpiceDouble m1[6][6], SpiceDouble mout[6][6]);
void xposeg_c(const void *matrix, SpiceInt nrow, SpiceInt ncol, void *xposem);
void ident_c(SpiceDouble matrix[3][3]);
void mequ_c(ConstSpiceDouble m1[3][3], SpiceDouble mout[3][3]);
SpiceDouble det_c(ConstSpiceDouble m1[3][3]);
SpiceDouble trace_c(ConstSpiceDouble matrix[3][3]);
/* Copies ndim doubles. */
int moved_(SpiceDouble *arrfrm, SpiceInt *ndim, SpiceDouble *arrto);

/* ---- Rotations -------------------------------------------------------- */
void rotate_c(SpiceDouble angle, SpiceInt iaxis, SpiceDouble mout[3][3]);
void rotmat_c(ConstSpiceDouble m1[3][3], SpiceDouble angle, SpiceInt iaxis,
              SpiceDouble mout[3][3]);
void axisar_c(ConstSpiceDouble axis[3], SpiceDouble angle, SpiceDouble r[3][3]);
void raxisa_c(ConstSpiceDouble matrix[3][3], SpiceDouble axis[3], SpiceDouble *angle);
void m2q_c(ConstSpiceDouble r[3][3], SpiceDouble q[4]);
void q2m_c(ConstSpiceDouble q[4], SpiceDouble r[3][3]);
void qxq_c(ConstSpiceDouble q1[4], ConstSpiceDouble q2[4], SpiceDouble qout[4]);
void m2eul_c(ConstSpiceDouble r[3][3], SpiceInt axis3, SpiceInt axis2, SpiceInt axis1,
             SpiceDouble *angle3, SpiceDouble *angle2, SpiceDouble *angle1);
void eul2m_c(SpiceDouble angle3, SpiceDouble angle2, SpiceDouble angle1, SpiceInt axis3,
             SpiceInt axis2, SpiceInt axis1, SpiceDouble r[3][3]);
void twovec_c(ConstSpiceDouble axdef[3], SpiceInt indexa, ConstSpiceDouble plndef[3],
              SpiceInt indexp, SpiceDouble mout[3][3]);
SpiceBoolean isrot_c(ConstSpiceDouble m[3][3], SpiceDouble ntol, SpiceDouble dtol);
void rav2xf_c(ConstSpiceDouble rot[3][3], ConstSpiceDouble av[3], SpiceDouble xform[6][6]);
void xf2rav_c(ConstSpiceDouble xform[6][6], SpiceDouble rot[3][3], SpiceDouble av[3]);
/* Column-major 3x3 derivative of the frame rotation [angle]_iaxis. */
int drotat_(SpiceDouble *angle, SpiceInt *iaxis, SpiceDouble *dmout);
/* Column-major inverse of a 6x6 state transformation. */
int invstm_(SpiceDouble *mat, SpiceDouble *invmat);

/* ---- Coordinates, ellipsoids and planes ------------------------------- */
void reclat_c(ConstSpiceDouble rectan[3], SpiceDouble *radius, SpiceDouble *longitude,
              SpiceDouble *latitude);
void latrec_c(SpiceDouble radius, SpiceDouble longitude, SpiceDouble latitude,
              SpiceDouble rectan[3]);
void recrad_c(ConstSpiceDouble rectan[3], SpiceDouble *range, SpiceDouble *ra,
              SpiceDouble *dec);
void radrec_c(SpiceDouble range, SpiceDouble ra, SpiceDouble dec, SpiceDouble rectan[3]);
void surfpt_c(ConstSpiceDouble positn[3], ConstSpiceDouble u[3], SpiceDouble a,
              SpiceDouble b, SpiceDouble c, SpiceDouble point[3], SpiceBoolean *found);
void surfnm_c(SpiceDouble a, SpiceDouble b, SpiceDouble c, ConstSpiceDouble point[3],
              SpiceDouble normal[3]);
void nvc2pl_c(ConstSpiceDouble normal[3], SpiceDouble constant, SpicePlane *plane);
void pl2nvc_c(ConstSpicePlane *plane, SpiceDouble normal[3], SpiceDouble *constant);
void inrypl_c(ConstSpiceDouble vertex[3], ConstSpiceDouble dir[3], ConstSpicePlane *plane,
              SpiceInt *nxpts, SpiceDouble xpt[3]);

/* ---- Searches and sorts (indices are 0-based) ------------------------- */
SpiceInt bsrchd_c(SpiceDouble value, SpiceInt ndim, ConstSpiceDouble *array);
void orderd_c(ConstSpiceDouble *array, SpiceInt ndim, SpiceInt *iorder);
void reordd_c(ConstSpiceInt *iorder, SpiceInt ndim, SpiceDouble *array);
SpiceDouble brcktd_c(SpiceDouble number, SpiceDouble end1, SpiceDouble end2);

#ifdef __cplusplus
}

/* ---- Pointing down-sampling (C++) --------------------------------------
 * Thins records of interpolated pointing (times ascending, quaternions
 * scalar first, optional angular velocities) in interpolation intervals so
 * that linear interpolation between the kept records reproduces every
 * dropped one within the tolerance (radians). Works in place; recordCount
 * becomes the number kept, which lead the arrays in time order. The work
 * arrays hold recordCount values each. Failures go to the error state.
 */
int ck3sdn(double tolerance, bool withAngularVelocity, int *recordCount, double *times, double *quaternions,
           double *angularVelocities, int intervalCount, double *intervalStarts, double *workDoubles,
           int *workIntegers);
/* The quaternion a fraction of the way from initial to final about the fixed axis between them. */
int qmini(double *initial, double *final, double fraction, double *result);
#endif

#endif
