#ifndef SpiceRotation_h
#define SpiceRotation_h

#include <QString>

#include <vector>

namespace Tavi {
  class Table;

  /**
   * The rotation from J2000 to one reference frame (an instrument or a body)
   * at a settable ephemeris time, held as a constant matrix times a
   * time-based matrix: the frame chain is traced once and split where its
   * links stop being fixed offsets, so that only the time-dependent part
   * (J2000 to the first frame that moves) is asked of the toolkit, cached,
   * interpolated and fitted by Euler-angle polynomials for the bundle
   * adjustment. The cache goes into the cube as a table, so that the cube
   * can be processed later without kernels.
   *
   * Matrices are nine doubles row by row and rotate column vectors from
   * J2000 into the frame; quaternions are scalar first. Setting the time it
   * already holds computes nothing; the time bias shifts toolkit queries
   * only.
   */
  class SpiceRotation {
    public:
      //! Where the time-based matrix comes from; stored and compared by value.
      enum Source {
        Spice = 0,
        Nadir = 1,
        Memcache = 2,
        PolyFunction = 3,
        PolyFunctionOverSpice = 4
      };

      //! Whether a loaded cache is to be thinned to the records linear interpolation needs.
      enum DownsizeStatus {
        Wanted = 0,
        Done = 1,
        NotWanted = 2
      };

      //! The Euler angle a partial derivative refers to.
      enum PartialType {
        PartialAngle1 = 0,
        PartialAngle2 = 1,
        PartialAngle3 = 2
      };

      explicit SpiceRotation(int frameCode);
      //! Nadir pointing of an instrument frame at the target body, from the spacecraft's state.
      SpiceRotation(int frameCode, int targetCode);
      SpiceRotation(const SpiceRotation &rotToCopy);
      SpiceRotation &operator=(const SpiceRotation &) = delete;
      virtual ~SpiceRotation();

      void SetFrame(int frameCode);
      int Frame() const;
      void SetTimeBias(double timeBias);
      void SetEphemerisTime(double et);
      double EphemerisTime() const;
      Source GetSource() const;
      void SetSource(Source source);

      std::vector<double> Matrix();
      std::vector<double> ConstantRotation();
      std::vector<double> TimeBasedRotation();
      std::vector<double> &ConstantMatrix();
      std::vector<double> &TimeBasedMatrix();
      void SetConstantMatrix(std::vector<double> constantMatrix);
      void SetTimeBasedMatrix(std::vector<double> timeBasedMatrix);
      std::vector<int> ConstantFrameChain() const;
      std::vector<int> TimeFrameChain() const;
      std::vector<double> AngularVelocity() const;
      /**
       * Grows whenever the matrices or the angular velocity may have changed
       * (a new time, new data or coefficients, a matrix handed out to be
       * written), so that what was derived from them can tell it is stale.
       */
      unsigned long long changeCount() const { return m_changes; }
      bool HasAngularVelocity() const;

      std::vector<double> ReferenceVector(const std::vector<double> &jVec);
      std::vector<double> J2000Vector(const std::vector<double> &rVec);
      std::vector<double> StateTJ();
      double WrapAngle(double compareAngle, double angle);

      void InitConstantRotation(double et);

      // Caches and the rotation table.
      void LoadCache(double startTime, double endTime, int size);
      void LoadCache(double time);
      void LoadCache(Table &table);
      Table Cache(const QString &tableName);
      Table LineCache(const QString &tableName);
      void CacheLabel(Table &table);
      void ReloadCache();
      void LoadTimeCache();
      std::vector<double> GetFullCacheTime();
      void SetFullCacheParameters(double startTime, double endTime, int cacheSize);
      void MinimizeCache(DownsizeStatus status);
      bool IsCached() const;

      // Angle polynomials and their derivatives.
      void SetAxes(int axis1, int axis2, int axis3);
      std::vector<double> Angles(int axis3, int axis2, int axis1);
      std::vector<double> GetCenterAngles();
      void SetPolynomial(Source type = PolyFunction);
      void SetPolynomial(const std::vector<double> &abcAng1, const std::vector<double> &abcAng2,
                         const std::vector<double> &abcAng3, Source type = PolyFunction);
      void GetPolynomial(std::vector<double> &abcAng1, std::vector<double> &abcAng2,
                         std::vector<double> &abcAng3) const;
      void SetPolynomialDegree(int degree);
      int GetPolynomialDegree() const;
      void ComputeBaseTime();
      void SetOverrideBaseTime(double baseTime, double timeScale);
      double GetBaseTime() const;
      double GetTimeScale() const;
      std::vector<double> EvaluatePolyFunction();
      double DPolynomial(int coeffIndex);
      std::vector<double> ToReferencePartial(std::vector<double> &lookJ, PartialType partialVar, int coeffIndex);
      /**
       * The derivative, by one angle's coefficient at the current time, of
       * the time-based rotation: what ToReferencePartial turns a J2000 look
       * with. It depends on the rotation's state alone, so one matrix serves
       * every look at that state.
       */
      std::vector<double> partialMatrix(PartialType partialVar, int coeffIndex);
      //! ToReferencePartial's look derivative from a matrix of partialMatrix.
      void applyPartialMatrix(const std::vector<double> &partial, const double lookJ[3],
                              double result[3]) const;
      void DCJdt(std::vector<double> &dCJ);
      void ComputeAv();
      std::vector<double> Extrapolate(double timeEt);

    protected:
      void SetEphemerisTimeMemcache();
      void SetEphemerisTimeSpice();
      void SetEphemerisTimeNadir();
      void SetEphemerisTimePolyFunction();
      void SetEphemerisTimePolyFunctionOverSpice();

    private:
      void init();
      void FrameTrace(double et);
      void reevaluate();
      double scaledTime() const;
      void setFromAngles(const std::vector<double> &angles);
      std::vector<double> chainWithDerivative(const std::vector<double> &angles, int derived, double factor) const;
      void downsampleCache();
      void appendCacheEntry(const double *quaternion);
      void appendCacheMatrix(const std::vector<double> &matrix);
      void clearCacheEntries();
      bool cacheTimesFromKernel(double observationStart, double observationEnd);
      void loadPolynomialTable(Table &table);
      void loadQuaternionTable(Table &table, bool withAngularVelocity);
      Table quaternionTable(const QString &tableName);
      Table polynomialTable(const QString &tableName);
      std::vector<std::vector<double>> fittedCoefficients();

      std::vector<double> m_cacheTime;
      std::vector<std::vector<double>> m_cache;
      //! The quaternion of each cached matrix, as the table stores it; the matrix is made from it.
      std::vector<std::vector<double>> m_cacheQuaternion;
      int m_degree;
      int m_axis1;
      int m_axis2;
      int m_axis3;
      std::vector<int> m_constantFrames;
      std::vector<int> m_timeFrames;
      double m_timeBias;
      double m_currentTime;
      Source m_source;
      int m_positionAxis;
      int m_velocityAxis;
      int m_targetCode;
      double m_baseTime;
      double m_timeScale;
      bool m_degreeApplied;
      std::vector<double> m_coefficients[3];
      bool m_noOverride;
      double m_overrideBaseTime;
      double m_overrideTimeScale;
      DownsizeStatus m_minimizeCache;
      double m_fullCacheStartTime;
      double m_fullCacheEndTime;
      int m_fullCacheSize;
      std::vector<double> m_constantMatrix;
      std::vector<double> m_timeBasedMatrix;
      std::vector<std::vector<double>> m_cacheAngularVelocity;
      std::vector<double> m_angularVelocity;
      bool m_hasAngularVelocity;
      //! Set when the one pointing kernel ran out before the observation did: which kernel, and where.
      QString m_kernelCoverageShortfall;
      unsigned long long m_changes = 0;
  };
}

#endif
