#ifndef iTime_h
#define iTime_h

#include <QString>

namespace Tavi {
  /**
   * An instant, held as ephemeris seconds as the navigation toolkit counts
   * them (seconds past J2000 in barycentric dynamical time). Date-time text
   * is converted to and from ephemeris seconds through the toolkit, which
   * needs a leap-second kernel: the newest one of the base data area is
   * loaded once per process, before the first conversion. Text output is a
   * UTC calendar form such as "2004-03-07T05:04:09.5".
   */
  class iTime {
    public:
      iTime();
      iTime(const QString &time);

      iTime &operator=(const QString &time);
      iTime &operator=(const char *time);
      //! Stores the ephemeris seconds unchanged, special values included.
      iTime &operator=(double time);

      bool operator==(const iTime &time) const;
      bool operator!=(const iTime &time) const;
      bool operator<(const iTime &time) const;
      bool operator>(const iTime &time) const;
      bool operator<=(const iTime &time) const;
      bool operator>=(const iTime &time) const;

      //! Seconds that are special values, or a special stored time, change nothing.
      iTime &operator+=(const double &secondsToAdd);
      iTime &operator-=(const double &secondsToSubtract);
      iTime operator+(const double &secondsToAdd) const;
      iTime operator-(const double &secondsToSubtract) const;
      //! The difference of the two times in seconds.
      double operator-(const iTime &timeToSubtract) const;

      //! The stored ephemeris seconds.
      double Et() const;
      QString EtString() const;
      //! Stores the ephemeris seconds; a special value stores 0.
      void setEt(double et);
      void setUtc(QString utcString);

      int Year() const;
      int Month() const;
      int Day() const;
      int Hour() const;
      int Minute() const;
      double Second() const;
      int DayOfYear() const;

      QString YearString() const;
      QString MonthString() const;
      QString DayString() const;
      QString HourString() const;
      QString MinuteString() const;
      QString SecondString() const;
      QString DayOfYearString() const;

      //! The calendar text YYYY-MM-DDTHH:MM:SS with up to seven decimals.
      QString UTC() const;

      static QString CurrentLocalTime();
      static QString CurrentGMT();

      //! Loads the base data area's newest leap-second kernel, once per process.
      static void LoadLeapSecondKernel();
      //! Does nothing: the kernel stays loaded for the life of the process.
      static void UnloadLeapSecondKernel();

    private:
      void convertText(const QString &time);
      QString formatted(const char *picture, int bufferLength) const;

      double p_et;

      static bool p_lpInitialized;
  };

  iTime operator+(const double &secondsToAdd, iTime time);
  //! The time moved back by the seconds, as time - seconds is.
  iTime operator-(const double &secondsToSubtract, iTime time);
}

#endif
