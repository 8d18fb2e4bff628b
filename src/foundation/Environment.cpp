#include "Environment.h"

#include <QCoreApplication>
#include <QRegExp>
#include <QStringList>

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

#include "IString.h"
#include "TextFile.h"

namespace Tavi {
  Environment Environment::automaticEnvironmentSetup;


  Environment::Environment() {
    QString taviRoot = getEnvironmentValue("TAVIROOT", "");
    // Qt must find its image-format and SQL-driver plug-ins in the
    // installation. The folder is added, not put in place of the list, so
    // that Qt still finds its own platform plug-ins; without an installation
    // root nothing is changed (the application framework refuses to start
    // without one).
    if (!taviRoot.isEmpty()) {
      QCoreApplication::addLibraryPath(taviRoot + "/3rdParty/plugins");
    }
  }


  Environment::~Environment() {
  }


  QString Environment::userName() {
    // Shells started without a login (cron, containers, su -c) leave USER
    // unset; the account of the running user still names them.
    if (std::getenv("USER")) return getEnvironmentValue("USER", "");
    // The reentrant form: names are read from any thread.
    passwd entry;
    passwd *account = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &account) != 0 || !account ||
        !account->pw_name || !account->pw_name[0]) {
      return "Unknown";
    }
    return QString::fromLocal8Bit(account->pw_name);
  }


  QString Environment::hostName() {
    // HOST is set by csh alone; bash sets HOSTNAME without exporting it.
    if (std::getenv("HOST")) return getEnvironmentValue("HOST", "");
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0 || !name[0]) return "Unknown";
    return QString::fromLocal8Bit(name);
  }


  QString Environment::getEnvironmentValue(QString variable, QString defaultValue) {
    const char *value = std::getenv(variable.toLatin1().constData());
    return value ? fromEightBit(value) : defaultValue;
  }


  QString Environment::taviVersion() {
    TextFile versionFile("$TAVIROOT/version");
    QString line1, line2, line3, line4;
    versionFile.GetLine(line1);
    versionFile.GetLine(line2);
    versionFile.GetLine(line3);
    versionFile.GetLine(line4);

    // Each line holds its word first; a blank or "#" starts a remark.
    QRegExp leadingWord("[^ #]*");
    auto wordOf = [&leadingWord](const QString &line) {
      leadingWord.indexIn(line);
      return leadingWord.cap(0);
    };
    return wordOf(line1) + " " + wordOf(line4) + " | " + wordOf(line2);
  }
}
