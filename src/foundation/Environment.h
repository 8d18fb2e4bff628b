#ifndef Environment_h
#define Environment_h

#include <QString>

namespace Tavi {
  /**
   * The library's door to the process environment for named values (the
   * user, the host, the installation root) and the source of the product's
   * version text. Constructing one points Qt's plug-in search at the
   * installation; one is constructed while the library loads, so that this
   * happens before any program code runs.
   */
  class Environment {
    public:
      Environment();
      ~Environment();

      //! USER, or without it the name of the running user's account ("Unknown" when it has none).
      static QString userName();
      //! HOST, or without it the system's host name ("Unknown" when it has none).
      static QString hostName();
      //! The value of an environment variable, or the default when it is not set at all.
      static QString getEnvironmentValue(QString variable, QString defaultValue);
      static QString taviVersion();

    private:
      static Environment automaticEnvironmentSetup;
  };
}

#endif
