#ifndef AtmosModel_h
#define AtmosModel_h

#include <string>
#include <vector>

#include "NumericalApproximation.h"

namespace Tavi {
  class PhotoModel;
  class Pvl;

  /**
   * The base of atmospheric scattering models, which correct a pixel's
   * brightness for the light the target's atmosphere scatters. It reads
   * and checks the shared atmospheric parameters of a definition's
   * "AtmosphericModel" object, keeps the standard-conditions switch, and
   * builds the tables concrete models interpolate: the hemispheric albedo
   * of the surface model by incidence (the Ah table) and the
   * Henyey-Greenstein single-scattering integrals (the Hahg tables), by
   * integrating the surface model over the sky (NumericalAtmosApprox).
   * It also holds the exponential integrals the models use.
   *
   * Concrete models live in plug-in libraries, made by AtmosModelFactory.
   * They read the members through the accessors, leave their five results
   * and the Tau and Wha their tables were built with in the protected
   * members, and rebuild their tables only when TauOrWhaChanged says so,
   * since a table costs tens of thousands of surface-function evaluations.
   * The surface model is not owned.
   */
  class AtmosModel {
    public:
      AtmosModel(Pvl &pvl, PhotoModel &pmodel);
      virtual ~AtmosModel();

      //! When true, Tau is put aside and Tauref used; when false, Tau comes back.
      virtual void SetStandardConditions(bool standard);

      /**
       * The concrete model's algorithm, angles in degrees: leaves its five
       * results in the result members.
       */
      virtual void AtmosphereFunction(double phase, double incidence, double emission) = 0;

      /**
       * Runs the model and hands results 1, 2 and 3 to out1 to out3, result
       * 5 to out4 and result 4 to out5: the order its callers rely on.
       */
      void CalcAtmEffect(double phase, double incidence, double emission, double *out1,
                         double *out2, double *out3, double *out4, double *out5);

      void SetAtmosTau(double tau);
      void SetAtmosTauref(double tauref);
      void SetAtmosWha(double wha);
      void SetAtmosHga(double hga);
      void SetAtmosBha(double bha);
      void SetAtmosInc(double inc);
      void SetAtmosPhi(double phi);
      void SetAtmosHnorm(double hnorm);
      void SetAtmosAtmSwitch(int atmswitch);
      void SetAtmosIord(std::string offset);
      void SetAtmosNulneg(std::string nulneg);
      void SetAtmosEstTau(std::string estTau);

      //! Whether Tau or Wha differ from the values the tables were last built with.
      bool TauOrWhaChanged() const;

      void GenerateAhTable();
      void GenerateHahgTables();
      //! The coarse form: the Hahg sum alone, over incidences 5 degrees apart.
      void GenerateHahgTablesShadow();

      //! The exponential integral E_n(x).
      static double En(unsigned int n, double x);
      //! The exponential integral Ei(x), for x > 0.
      static double Ei(double x);
      static double G11Prime(double tau);

      int AtmosAtmSwitch() const {
        return p_atmosAtmSwitch;
      }
      int AtmosNinc() const {
        return p_atmosNinc;
      }
      double AtmosBha() const {
        return p_atmosBha;
      }
      double AtmosBharef() const {
        return p_atmosBharef;
      }
      double AtmosHgaref() const {
        return p_atmosHgaref;
      }
      double AtmosTauref() const {
        return p_atmosTauref;
      }
      double AtmosTauold() const {
        return p_atmosTauold;
      }
      double AtmosWharef() const {
        return p_atmosWharef;
      }
      //! Result 1 to 5 of the last AtmosphereFunction.
      double AtmosResult(int which) const;
      double AtmosHga() const {
        return p_atmosHga;
      }
      double AtmosTau() const {
        return p_atmosTau;
      }
      double AtmosWha() const {
        return p_atmosWha;
      }
      //! The hemispheric albedo of the surface model, from the last Ah table.
      double AtmosAb() const {
        return p_atmosAb;
      }
      double AtmosHnorm() const {
        return p_atmosHnorm;
      }
      bool AtmosAdditiveOffset() const {
        return p_atmosAddOffset;
      }
      bool AtmosEstTau() const {
        return p_atmosEstTau;
      }
      const std::vector<double> &AtmosIncTable() const {
        return p_atmosIncTable;
      }
      const std::vector<double> &AtmosAhTable() const {
        return p_atmosAhTable;
      }
      double AtmosHahgsb() const {
        return p_atmosHahgsb;
      }
      const std::vector<double> &AtmosHahgtTable() const {
        return p_atmosHahgtTable;
      }
      const std::vector<double> &AtmosHahgt0Table() const {
        return p_atmosHahgt0Table;
      }
      double AtmosInc() const {
        return p_atmosInc;
      }
      double AtmosPhi() const {
        return p_atmosPhi;
      }
      double AtmosCosinc() const {
        return p_atmosCosinc;
      }
      double AtmosSininc() const {
        return p_atmosSininc;
      }
      double AtmosCosphi() const {
        return p_atmosCosphi;
      }
      double AtmosEulgam() const {
        return p_atmosEulgam;
      }
      bool StandardConditions() const {
        return p_standardConditions;
      }
      std::string AlgorithmName() const {
        return p_atmosAlgName;
      }
      PhotoModel *GetPhotoModel() const {
        return p_atmosPM;
      }
      bool AtmosNulneg() const {
        return p_atmosNulneg;
      }
      double AtmosTauAtLastTables() const {
        return p_atmosTauTables;
      }
      double AtmosWhaAtLastTables() const {
        return p_atmosWhaTables;
      }

    protected:
      int p_atmosAtmSwitch;
      int p_atmosNinc;
      double p_atmosBha;
      double p_atmosBharef;
      double p_atmosHgaref;
      double p_atmosTauref;
      double p_atmosTauold;
      double p_atmosWharef;
      double p_atmosResults[5];
      double p_atmosHga;
      double p_atmosTau;
      double p_atmosWha;
      double p_atmosAb;
      double p_atmosHnorm;
      bool p_atmosAddOffset;
      bool p_atmosEstTau;
      std::vector<double> p_atmosIncTable;
      std::vector<double> p_atmosAhTable;
      double p_atmosHahgsb;
      std::vector<double> p_atmosHahgtTable;
      std::vector<double> p_atmosHahgt0Table;
      double p_atmosInc;
      double p_atmosPhi;
      double p_atmosCosinc;
      double p_atmosSininc;
      double p_atmosCosphi;
      double p_atmosEulgam;
      NumericalApproximation p_atmosAhSpline;
      NumericalApproximation p_atmosHahgtSpline;
      NumericalApproximation p_atmosHahgt0Spline;
      bool p_standardConditions;
      std::string p_atmosAlgName;
      PhotoModel *p_atmosPM;
      bool p_atmosNulneg;
      double p_atmosTauTables;
      double p_atmosWhaTables;

    private:
      //! The integrands write the azimuth of the integration as they go.
      friend class NumericalAtmosApprox;

      void setIncidence(double inc);
  };
}

#endif
