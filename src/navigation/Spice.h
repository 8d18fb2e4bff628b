#ifndef Spice_h
#define Spice_h

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariant>

#include "Distance.h"
#include "iTime.h"
#include "Longitude.h"
#include "PvlObject.h"

namespace Tavi {
  class Cube;
  class Pvl;
  class PvlKeyword;
  class SpacecraftPosition;
  class SpicePosition;
  class SpiceRotation;
  class Target;

  /**
   * The navigation state of one cube: the codes of spacecraft, instrument,
   * clock, body and body frame, the target, and four time-dependent states
   * (the instrument's position and rotation, the sun's position and the
   * body's rotation), all owned here.
   *
   * In kernel mode the label's Kernels group names kernel files, which are
   * loaded into the toolkit's pool and unloaded again when the state goes or
   * its caches are made; every text-kernel value read is also written into a
   * "NaifKeywords" object, which a cube can keep. In stored mode the cube
   * holds that object and the states' cache tables, and no kernel is loaded:
   * every value is answered from the stored object. The mode never changes
   * after construction.
   *
   * One state per cube, on one thread. The toolkit's pool is one per
   * process; construction, pool queries, caching and destruction hold the
   * kernel pool's lock (KernelPoolLock), so that states built on several
   * threads at once each see their own kernels.
   */
  class Spice {
    public:
      enum SpiceValueType : int { DoubleValue = 0, StringValue = 1, IntegerValue = 2, HexBytesValue = 3 };

      explicit Spice(Cube &cube);
      Spice(Cube &cube, bool ignoreTables);
      virtual ~Spice();

      Spice(const Spice &) = delete;
      Spice &operator=(const Spice &) = delete;

      //! Moves the four states to the time and recomputes the sun vector and the solar longitude.
      void setTime(const iTime &time);
      //! Samples the four states over the padded range once, then unloads the cube's kernels.
      void createCache(iTime startTime, iTime endTime, const int size, double tol);

      iTime cacheStartTime() const;
      iTime cacheEndTime() const;
      iTime time() const;
      bool isTimeSet() const;

      // The states and the target are read for every pixel, so their readers are inline.
      SpacecraftPosition *instrumentPosition() const { return m_instrumentPosition.get(); }
      SpiceRotation *instrumentRotation() const { return m_instrumentRotation.get(); }
      SpicePosition *sunPosition() const { return m_sunPosition.get(); }
      SpiceRotation *bodyRotation() const { return m_bodyRotation.get(); }

      //! Body-fixed, in kilometres and kilometres per second, at the current time.
      void instrumentBodyFixedPosition(double p[3]) const;
      void instrumentPosition(double p[3]) const;
      void instrumentBodyFixedVelocity(double v[3]) const;
      void sunPosition(double p[3]) const;
      double targetCenterDistance() const;

      //! Planetocentric latitude and positive-east longitude (0 to 360), in degrees.
      void subSpacecraftPoint(double &lat, double &lon);
      void subSolarPoint(double &lat, double &lon);

      Longitude solarLongitude();
      void computeSolarLongitude(iTime et);

      void radii(Distance r[3]) const;
      Target *target() const { return m_target.get(); }
      QString targetName() const;
      int naifBodyCode() const;
      int naifSpkCode() const;
      int naifCkCode() const;
      int naifIkCode() const;
      int naifSclkCode() const;
      //! The body frame's code; 0 for the sky, which has none.
      int naifBodyFrameCode() const;

      //! The size of what a pixel sees; a camera answers its pixel resolution.
      virtual double resolution();

      //! Whether the label names real kernel files for every navigation item.
      bool hasKernels(Pvl &label);
      bool isUsingNaifKeywords() const;

      double getDouble(const QString &key, int index = 0);
      //! The first count values of a variable, read from the pool at once so that they belong together.
      std::vector<double> getDoubles(const QString &key, int count);
      int getInteger(const QString &key, int index = 0);
      QString getString(const QString &key, int index = 0);
      //! The spacecraft clock string as ephemeris time; -1 means the state's own clock.
      iTime getClockTime(QString clockValue, int sclkCode = -1);

      PvlObject getStoredNaifKeywords() const;

    protected:
      QVariant readValue(QString key, SpiceValueType type, int index = 0);
      void storeValue(QString key, int index, SpiceValueType type, QVariant value);
      QVariant readStoredValue(QString key, SpiceValueType type, int index);
      void storeResult(QString name, SpiceValueType type, QVariant value);
      QVariant getStoredResult(QString name, SpiceValueType type);

    private:
      void init(Cube &cube, bool ignoreTables);
      void loadKernels(const PvlGroup &kernels, bool ignoreTables);
      void load(const PvlKeyword &key, bool ignoreTables);
      void readCodes(const PvlGroup &kernels);
      void makeBodyRotation();
      void makeStates(Cube &cube, const PvlGroup &kernels);
      void requireTime() const;
      void unloadKernels();
      QVariant readPool(const QString &key, SpiceValueType type, int index);
      void subPoint(const double direction[3], double &lat, double &lon) const;
      //! Whether a loaded SPK kernel says its positions take no aberration correction.
      static bool spkKernelsAskForNoCorrection();

      double m_uB[3];
      Longitude m_solarLongitude;
      std::optional<iTime> m_et;
      QStringList m_kernels;
      std::unique_ptr<Target> m_target;
      iTime m_startTime;
      iTime m_endTime;
      double m_cacheSize;
      double m_startTimePadding;
      double m_endTimePadding;
      std::unique_ptr<SpacecraftPosition> m_instrumentPosition;
      std::unique_ptr<SpiceRotation> m_instrumentRotation;
      std::unique_ptr<SpicePosition> m_sunPosition;
      std::unique_ptr<SpiceRotation> m_bodyRotation;
      int m_spkCode;
      int m_ckCode;
      int m_ikCode;
      int m_sclkCode;
      int m_spkBodyCode;
      int m_bodyFrameCode;
      PvlObject m_naifKeywords;
      bool m_usingNaif;
  };
}

#endif
