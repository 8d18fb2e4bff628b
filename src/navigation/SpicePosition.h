#ifndef SpicePosition_h
#define SpicePosition_h

#include <QString>

#include <memory>
#include <vector>

namespace Tavi {
  class NumericalApproximation;
  class Table;

  /**
   * The position, and where the kernels give it the velocity, of one body
   * (the target) relative to another (the observer) in J2000, as a function
   * of ephemeris time. A position starts by asking the navigation toolkit at
   * every time; over an image's exposure it is sampled once into a cache
   * (interpolated linearly, or by cubic Hermite splines through down-sampled
   * knots), fitted by one polynomial per axis for the bundle adjustment, and
   * written into the cube as a table, so that the cube can be processed
   * later without kernels. Kilometres and kilometres per second throughout.
   *
   * Setting the time it already holds evaluates nothing; operations that
   * change the source or the data re-evaluate at the current time. The time
   * bias shifts toolkit queries only: caches and polynomials are kept in the
   * observation's own, unbiased time.
   */
  class SpicePosition {
    public:
      //! Where the current coordinate comes from; the values are stored in tables' CacheType.
      enum Source {
        Spice = 0,
        Memcache = 1,
        HermiteCache = 2,
        PolyFunction = 3,
        PolyFunctionOverHermiteConstant = 4
      };

      //! The axis whose polynomial coefficients a partial derivative refers to.
      enum PartialType {
        PartialX = 0,
        PartialY = 1,
        PartialZ = 2
      };

      //! How the polynomials' time origin and unit are chosen.
      enum BaseTimeOverride {
        NoOverride = 0,
        ScaleOnly = 1,
        BaseAndScale = 2
      };

      SpicePosition(int targetCode, int observerCode);
      SpicePosition(int targetCode, int observerCode, bool swapObserverTarget);
      virtual ~SpicePosition();
      SpicePosition(const SpicePosition &) = delete;
      SpicePosition &operator=(const SpicePosition &) = delete;

      virtual void SetAberrationCorrection(const QString &correction);
      virtual QString GetAberrationCorrection() const;

      const std::vector<double> &SetEphemerisTime(double et);
      double EphemerisTime() const { return m_currentTime; }
      double getAdjustedEphemerisTime() const;
      void SetTimeBias(double timeBias);
      double GetTimeBias() const;
      double GetLightTime() const;

      int getTargetCode() const { return m_targetCode; }
      int getObserverCode() const { return m_observerCode; }

      const std::vector<double> &Coordinate() const { return m_coordinate; }
      const std::vector<double> &Velocity() const;
      bool HasVelocity() const { return m_hasVelocity; }
      /**
       * Grows whenever the coordinate or the velocity may have changed (each
       * evaluation: a new time, a new source, new data or coefficients), so
       * that what was derived from them can tell it is stale.
       */
      unsigned long long changeCount() const { return m_changes; }
      const std::vector<double> &GetCenterCoordinate();

      Source GetSource() const { return m_source; }
      bool IsCached() const { return !m_cache.empty(); }

      // Caches and the position table.
      void LoadCache(double startTime, double endTime, int size);
      void LoadCache(double time);
      void LoadCache(Table &table);
      void ReloadCache();
      void ReloadCache(Table &table);
      Table Cache(const QString &tableName);
      Table LineCache(const QString &tableName);
      Table LoadHermiteCache(const QString &tableName);
      void CacheLabel(Table &table);
      void Memcache2HermiteCache(double tolerance);

      // Polynomials and their partial derivatives.
      void SetPolynomial(Source type = PolyFunction);
      void SetPolynomial(const std::vector<double> &XC, const std::vector<double> &YC,
                         const std::vector<double> &ZC, Source type = PolyFunction);
      void GetPolynomial(std::vector<double> &XC, std::vector<double> &YC, std::vector<double> &ZC) const;
      void SetPolynomialDegree(int degree);
      int GetPolynomialDegree() const { return m_degree; }
      void ComputeBaseTime();
      void SetOverrideBaseTime(double baseTime, double timeScale);
      double GetBaseTime() const { return m_baseTime; }
      double GetTimeScale() const { return m_timeScale; }

      double DPolynomial(int coefficientIndex) const;
      std::vector<double> CoordinatePartial(PartialType partialVar, int coefficientIndex) const;
      std::vector<double> VelocityPartial(PartialType partialVar, int coefficientIndex) const;
      double ComputeVelocityInTime(PartialType var) const;
      std::vector<double> Extrapolate(double timeEt) const;
      std::vector<double> HermiteCoordinate();

    protected:
      virtual void SetEphemerisTimeSpice();
      void computeStateVector(double et, int target, int observer, const QString &refFrame,
                              const QString &abcorr, double state[6], bool &hasVelocity,
                              double &lightTime) const;
      void setStateVector(const double state[6], const bool &hasVelocity);
      void setLightTime(const double &lightTime);

      void SetEphemerisTimeMemcache();
      void SetEphemerisTimeHermiteCache();
      void SetEphemerisTimePolyFunction();
      void SetEphemerisTimePolyFunctionOverHermiteConstant();

      void LoadTimeCache();
      std::vector<int> HermiteIndices(double tolerance, std::vector<int> indexList);
      void ClearCache();

    private:
      void reevaluate();
      double scaledTime(double et) const;
      void loadPolynomialTable(Table &table);
      void loadSampleTable(Table &table);
      Table sampleTable(const QString &tableName);
      Table polynomialTable(const QString &tableName);
      void buildHermiteInterpolators();
      void releaseHermiteInterpolators();
      std::vector<double> coordinateAxis(int axis) const;
      std::vector<double> velocityAxis(int axis) const;
      std::vector<std::vector<double>> fittedCoefficients();
      void installPolynomials(int degree, std::vector<double> XC, std::vector<double> YC,
                              std::vector<double> ZC);
      std::vector<double> extremumTimes() const;

      int m_targetCode;
      int m_observerCode;
      double m_timeBias;
      QString m_aberrationCorrection;
      double m_currentTime;
      std::vector<double> m_coordinate;
      std::vector<double> m_velocity;
      std::unique_ptr<NumericalApproximation> m_xhermite;
      std::unique_ptr<NumericalApproximation> m_yhermite;
      std::unique_ptr<NumericalApproximation> m_zhermite;
      //! The time origin the Hermite interpolators were built with; later fits may move the polynomials'.
      double m_hermiteBaseTime;
      Source m_source;
      std::vector<double> m_cacheTime;
      std::vector<std::vector<double>> m_cache;
      std::vector<std::vector<double>> m_cacheVelocity;
      std::vector<double> m_coefficients[3];
      double m_baseTime;
      double m_timeScale;
      bool m_degreeApplied;
      int m_degree;
      double m_fullCacheStartTime;
      double m_fullCacheEndTime;
      double m_fullCacheSize;
      bool m_hasVelocity;
      BaseTimeOverride m_override;
      double m_overrideBaseTime;
      double m_overrideTimeScale;
      bool m_swapObserverTarget;
      double m_lightTime;
      unsigned long long m_changes = 0;
  };
}

#endif
