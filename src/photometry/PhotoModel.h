#ifndef PhotoModel_h
#define PhotoModel_h

#include <string>
#include <vector>

#include <QString>

#include "NumericalApproximation.h"

namespace Tavi {
  class Pvl;

  /**
   * The base of surface photometric functions: the relative brightness of
   * a surface as a function of the phase, incidence and emission angles,
   * all in degrees. Concrete models live in plug-in libraries and are made
   * by PhotoModelFactory; the base keeps the parameters they and the
   * atmospheric models share (L and K first, which the atmospheric tables
   * read), the surface-albedo call and the topographic derivative built on
   * it.
   *
   * The base's parameter setters do nothing: a concrete model overrides
   * those it uses, checks the value and stores it.
   */
  class PhotoModel {
    public:
      //! Takes the algorithm name from "PhtName", else "Name", of PhotometricModel's Algorithm group.
      PhotoModel(Pvl &pvl);
      virtual ~PhotoModel();

      virtual void SetStandardConditions(bool standard);

      virtual void SetPhotoL(double l);
      virtual void SetPhotoK(double k);
      virtual void SetPhotoHg1(double hg1);
      virtual void SetPhotoHg2(double hg2);
      virtual void SetPhotoBh(double bh);
      virtual void SetPhotoCh(double ch);
      virtual void SetPhotoWh(double wh);
      virtual void SetPhotoHh(double hh);
      virtual void SetPhotoB0(double b0);
      virtual void SetPhotoTheta(double theta);
      virtual void SetOldTheta(double theta);

      virtual void SetPhoto0B0Standard(const std::string &b0standard);
      virtual void SetPhotoPhaseList(std::string phaseList);
      virtual void SetPhotoKList(std::string kList);
      virtual void SetPhotoLList(std::string lList);
      virtual void SetPhotoPhaseCurveList(std::string phaseCurveList);

      //! The concrete model's photometric function, angles in degrees.
      virtual double SurfaceFunction(double phase, double incidence, double emission) = 0;

      double CalcSurfAlbedo(double phase, double incidence, double emission);
      //! How fast the surface function changes when the surface tilts, the phase held fixed.
      double PhtTopder(double phase, double incidence, double emission);

      //! acos(x) inside [-1, 1]; 0 above it and for NaN, pi below it.
      static double PhtAcos(double x);

      QString GetAlgorithmName() const {
        return p_algName;
      }
      bool StandardConditions() const {
        return p_standardConditions;
      }

      double GetPhotoL() const {
        return p_photoL;
      }
      double GetPhotoK() const {
        return p_photoK;
      }
      double GetPhotoHg1() const {
        return p_photoHg1;
      }
      double GetPhotoHg2() const {
        return p_photoHg2;
      }
      double GetPhotoBh() const {
        return p_photoBh;
      }
      double GetPhotoCh() const {
        return p_photoCh;
      }
      double GetPhotoWh() const {
        return p_photoWh;
      }
      double GetPhotoHh() const {
        return p_photoHh;
      }
      double GetPhotoB0() const {
        return p_photoB0;
      }
      double GetPhotoTheta() const {
        return p_photoTheta;
      }
      double GetOldTheta() const {
        return p_oldTheta;
      }

    protected:
      // The photometric parameters, in the order of their setters. The base
      // gives them no meaning and starts them at zero.
      double p_photoL;
      double p_photoK;
      double p_photoHg1;
      double p_photoHg2;
      double p_photoBh;
      double p_photoCh;
      double p_photoWh;
      double p_photoHh;
      double p_photoB0;
      double p_photoTheta;
      double p_oldTheta;

      QString p_photo0B0Standard;
      std::string p_photoText;

      std::vector<double> p_photoPhaseList;
      std::vector<double> p_photoKList;
      std::vector<double> p_photoLList;
      std::vector<double> p_photoPhaseCurveList;

      NumericalApproximation p_photoKSpline;
      NumericalApproximation p_photoLSpline;
      NumericalApproximation p_photoPhaseCurveSpline;

    private:
      QString p_algName;
      bool p_standardConditions;
  };
}

#endif
