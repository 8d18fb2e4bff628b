/*
 * Converts date-time text to ephemeris seconds through the NAIF toolkit, and those seconds back to
 * calendar text and numbers. Text given to the constructor or an assignment goes through
 * convertText(), which loads the leap-second kernel and then fills p_et; setUtc() loads it too and
 * stores through setEt(). The calendar getters go the other way through formatted(), each with its
 * own picture, and cache nothing. Comparison and arithmetic work on p_et alone. The kernel flag is
 * shared by the whole process and guarded by a mutex.
 */
#include "iTime.h"

#include <QFile>
#include <QRegExp>

#include <ctime>
#include <iomanip>
#include <mutex>
#include <sstream>
#include <vector>

#include "FileName.h"
#include "IString.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

namespace Tavi {
  // Read and written under leapSecondMutex(); once true it stays true, as the kernel is never
  // unloaded.
  bool iTime::p_lpInitialized = false;

  namespace {
    // The toolkit keeps one kernel pool for the process; the mutex makes
    // sure two threads converting their first time load the kernel once.
    std::mutex &leapSecondMutex() {
      static std::mutex mutex;
      return mutex;
    }

    // The caller chooses the time zone by passing localtime_r or gmtime_r, which fill the struct
    // given here and not a shared one. The text has whole seconds and no zone mark.
    QString currentTime(struct tm *(*breakDown)(const time_t *, struct tm *)) {
      const time_t now = time(nullptr);
      struct tm brokenDown;
      char buffer[80];
      breakDown(&now, &brokenDown);
      strftime(buffer, sizeof(buffer), "%Y-%m-%dT%H:%M:%S", &brokenDown);
      return QString(buffer);
    }

    //! Trailing zeros of the seconds go, and the point with them when only zeros follow it.
    void removeTrailingZeros(QString &text) {
      // The text must hold a decimal point: "10.0000000" becomes "10" and "9.5000000" becomes
      // "9.5", but a bare "20" would lose its zero.
      text.remove(QRegExp("(\\.0*|0*)$"));
    }
  }

  iTime::iTime() : p_et(0.0) {
  }

  iTime::iTime(const QString &time) : p_et(0.0) {
    convertText(time);
  }

  iTime &iTime::operator=(const QString &time) {
    convertText(time);
    return *this;
  }

  iTime &iTime::operator=(const char *time) {
    convertText(QString(time));
    return *this;
  }

  iTime &iTime::operator=(double time) {
    // Nothing is converted here, but the calendar getters need the kernel later and do not load it
    // themselves.
    LoadLeapSecondKernel();
    p_et = time;
    return *this;
  }

  bool iTime::operator==(const iTime &time) const {
    // Exact comparison of doubles, with no tolerance: times that differ in the last bit are
    // unequal.
    return p_et == time.p_et;
  }

  bool iTime::operator!=(const iTime &time) const {
    return p_et != time.p_et;
  }

  bool iTime::operator<(const iTime &time) const {
    return p_et < time.p_et;
  }

  bool iTime::operator>(const iTime &time) const {
    return p_et > time.p_et;
  }

  bool iTime::operator<=(const iTime &time) const {
    return p_et <= time.p_et;
  }

  bool iTime::operator>=(const iTime &time) const {
    return p_et >= time.p_et;
  }

  iTime &iTime::operator+=(const double &secondsToAdd) {
    // Special values lie below ValidMinimum, so one test on each operand keeps them out of the
    // sum.
    if (secondsToAdd >= ValidMinimum && p_et >= ValidMinimum) {
      p_et += secondsToAdd;
    }
    return *this;
  }

  iTime &iTime::operator-=(const double &secondsToSubtract) {
    if (secondsToSubtract >= ValidMinimum && p_et >= ValidMinimum) {
      p_et -= secondsToSubtract;
    }
    return *this;
  }

  iTime iTime::operator+(const double &secondsToAdd) const {
    iTime moved(*this);
    moved += secondsToAdd;
    return moved;
  }

  iTime iTime::operator-(const double &secondsToSubtract) const {
    iTime moved(*this);
    moved -= secondsToSubtract;
    return moved;
  }

  double iTime::operator-(const iTime &timeToSubtract) const {
    return p_et - timeToSubtract.p_et;
  }

  double iTime::Et() const {
    return p_et;
  }

  QString iTime::EtString() const {
    return toString(p_et, 14);
  }

  void iTime::setEt(double et) {
    p_et = et < ValidMinimum ? 0.0 : et;
  }

  void iTime::setUtc(QString utcString) {
    NaifStatus::CheckErrors();
    LoadLeapSecondKernel();

    // Starts from the stored time, so that a conversion that writes nothing keeps a valid time as
    // it was.
    double et = p_et;
    const QByteArray text = utcString.toLatin1();
    utc2et_c(text.constData(), &et);
    setEt(et);
    NaifStatus::CheckErrors();
  }

  int iTime::Year() const {
    // The buffer length counts the closing null: four digits of the year need 5, as two-digit
    // fields need 3.
    return IString::ToInteger(formatted("YYYY", 5).toStdString());
  }

  int iTime::Month() const {
    return IString::ToInteger(formatted("MM", 3).toStdString());
  }

  int iTime::Day() const {
    return IString::ToInteger(formatted("DD", 3).toStdString());
  }

  int iTime::Hour() const {
    return IString::ToInteger(formatted("HR", 3).toStdString());
  }

  int iTime::Minute() const {
    return IString::ToInteger(formatted("MN", 3).toStdString());
  }

  double iTime::Second() const {
    // Rounded to seven decimals, so 59.99999997 seconds read as 0, while Minute() still gives the
    // minute that is ending.
    return IString::ToDouble(formatted("SC.#######::RND", 256).toStdString());
  }

  int iTime::DayOfYear() const {
    return IString::ToInteger(formatted("DOY", 4).toStdString());
  }

  QString iTime::YearString() const {
    return toString(Year());
  }

  QString iTime::MonthString() const {
    return toString(Month());
  }

  QString iTime::DayString() const {
    return toString(Day());
  }

  QString iTime::HourString() const {
    return toString(Hour());
  }

  QString iTime::MinuteString() const {
    return toString(Minute());
  }

  QString iTime::SecondString() const {
    std::ostringstream seconds;
    // Fixed notation keeps small values out of exponent form and guarantees the point that
    // removeTrailingZeros() needs: 9.5 is written "9.50000000" and cut to "9.5".
    seconds << std::fixed << std::setprecision(8) << Second();
    QString text = QString::fromStdString(seconds.str());
    removeTrailingZeros(text);
    return text.isEmpty() ? QString("0") : text;
  }

  QString iTime::DayOfYearString() const {
    return toString(DayOfYear());
  }

  /**
   * All fields come from one rounded picture: seconds rounded on their own
   * carry a time just short of a full minute into the next one, which a
   * minute, hour or date read apart never see.
   */
  QString iTime::UTC() const {
    QString utc = formatted("YYYY-MM-DDTHR:MN:SC.#######::RND", 256);
    removeTrailingZeros(utc);
    return utc;
  }

  QString iTime::CurrentLocalTime() {
    return currentTime(localtime_r);
  }

  QString iTime::CurrentGMT() {
    return currentTime(gmtime_r);
  }

  void iTime::LoadLeapSecondKernel() {
    // Held through the whole load, so a second thread waits until the kernel is in the pool and
    // then returns at the flag.
    std::lock_guard<std::mutex> lock(leapSecondMutex());
    if (p_lpInitialized) {
      return;
    }

    PvlGroup &dataDirectory = Preference::Preferences().findGroup("DataDirectory");
    const QString baseDirectory = dataDirectory["Base"][0];
    FileName leapSecondPattern(baseDirectory + "/kernels/lsk/" + "naif????.tls");

    NaifStatus::CheckErrors();
    // The encoded path is kept in a named array, as furnsh_c() reads it through a bare pointer.
    const QByteArray leapSecondKernel =
        QFile::encodeName(leapSecondPattern.highestVersion().expanded());
    furnsh_c(leapSecondKernel.constData());
    NaifStatus::CheckErrors();

    // Set last: an exception on the way here leaves it false, and the next conversion tries the
    // load again.
    p_lpInitialized = true;
  }

  void iTime::UnloadLeapSecondKernel() {
  }

  void iTime::convertText(const QString &time) {
    LoadLeapSecondKernel();
    // Checked before the toolkit call as well as after it, so that an error left by earlier work
    // is met before this conversion starts.
    NaifStatus::CheckErrors();

    const QByteArray text = time.toLatin1();
    str2et_c(text.constData(), &p_et);
    NaifStatus::CheckErrors();
  }

  QString iTime::formatted(const char *picture, int bufferLength) const {
    NaifStatus::CheckErrors();
    // The length handed to timout_c() is the buffer's own size, so a picture's output has to fit
    // in bufferLength - 1 characters.
    std::vector<char> buffer(bufferLength, '\0');
    timout_c(p_et, picture, bufferLength, buffer.data());
    NaifStatus::CheckErrors();
    return QString(buffer.data());
  }

  iTime operator+(const double &secondsToAdd, iTime time) {
    return time + secondsToAdd;
  }

  iTime operator-(const double &secondsToSubtract, iTime time) {
    return time - secondsToSubtract;
  }
}
