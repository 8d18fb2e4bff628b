#ifndef NormModel_h
#define NormModel_h

#include <string>

namespace Tavi {
  class AtmosModel;
  class PhotoModel;
  class Pvl;

  /**
   * The base of normalization models: from a pixel's phase, incidence and
   * emission angles in degrees (in the long form two more angles follow)
   * and one more input value, a model computes three results, the first
   * the normalized albedo. It works over a surface model and, optionally,
   * an atmospheric model, neither of which it owns. Concrete models live
   * in plug-in libraries, made by NormModelFactory.
   */
  class NormModel {
    public:
      NormModel(Pvl &pvl, PhotoModel &pmodel);
      NormModel(Pvl &pvl, PhotoModel &pmodel, AtmosModel &amodel);
      virtual ~NormModel();

      virtual void SetNormWavelength(double wavelength);

      //! The short form: the angles, then the input value; the results through the references.
      void CalcNrmAlbedo(double phase, double incidence, double emission, double dn,
                         double &albedo, double &mult, double &base);
      //! The long form: the angles, two further angles, then the input value.
      void CalcNrmAlbedo(double phase, double incidence, double emission, double demincidence,
                         double dememission, double dn, double &albedo, double &mult,
                         double &base);

      double GetNormWavelength() const {
        return p_normWavelength;
      }
      std::string AlgorithmName() const {
        return p_normAlgName;
      }
      PhotoModel *GetPhotoModel() const {
        return p_normPM;
      }
      //! Null when the model was made without an atmospheric model.
      AtmosModel *GetAtmosModel() const {
        return p_normAM;
      }

    protected:
      virtual void NormalizeFunction(double phase, double incidence, double emission, double dn,
                                     double &albedo, double &mult, double &base) = 0;
      virtual void NormalizeFunction(double phase, double incidence, double emission,
                                     double demincidence, double dememission, double dn,
                                     double &albedo, double &mult, double &base) = 0;

      double p_normWavelength;
      std::string p_normAlgName;

    private:
      PhotoModel *p_normPM;
      AtmosModel *p_normAM;
  };
}

#endif
