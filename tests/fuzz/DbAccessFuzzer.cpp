// A database access-configuration file read by DbAccess, as the database
// factory reads the files its preferences name. Every profile is asked for by position, by
// name and as the default, and every keyword of each for each of its
// values; a profile's own keywords stand over the general ones. Whatever
// the file, an error that ends its reading never quotes a Password the file
// gives. Only the library's own errors may end any of these.
#include <string>

#include <QFile>
#include <QRegularExpression>
#include <QString>

#include "DbAccess.h"
#include "DbProfile.h"
#include "FuzzEnvironment.h"
#include "IException.h"
#include "IString.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  void askEverything(const DbProfile &profile) {
    profile.isValid();
    profile.Name();
    for (int k = 0; k < profile.size(); k++) {
      const QString key = profile.key(k);
      const int values = profile.count(key);
      for (int v = 0; v < values; v++) {
        profile.value(key, v);
      }
      if (!profile.exists(key)) {
        FuzzEnvironment::fail("a profile's own keyword does not exist", key.toStdString());
      }
    }
  }

  //! The values of the file's Password lines long enough to tell in a text, and given only there.
  QStringList passwordsOf(const QString &input) {
    QStringList passwords;
    static const QRegularExpression line("^\\s*password\\s*=\\s*\"?([^\"\\s]{6,})",
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::MultilineOption);
    QStringList onPasswordLines;
    auto matches = line.globalMatch(input);
    while (matches.hasNext()) {
      onPasswordLines << matches.next().captured(1);
    }
    // A value the file also gives elsewhere (a comment, another keyword) may
    // be quoted from there: only the Password lines are kept out of reports.
    for (const QString &password : onPasswordLines) {
      if (input.count(password) == onPasswordLines.count(password)) {
        passwords << password;
      }
    }
    return passwords;
  }

  //! The report of reading a file, less the file's own path, which a value may happen to spell.
  QString reportOf(const IException &e, const QString &path) {
    return e.toString(false).remove(path);
  }

  //! What reading the file reports, or nothing when it reads.
  QString readingReport(const QString &path) {
    try {
      DbAccess access(path, "");
    }
    catch (IException &e) {
      return reportOf(e, path);
    }
    return QString();
  }

  /**
   * A password the report holds is quoted from the file when the same file
   * with that password spelled otherwise reports without it: the library's
   * own words may spell a short one ("tabase" in "Database").
   */
  void checkQuiet(const IException &e, const QString &input, const QString &path) {
    const QString report = reportOf(e, path);
    for (const QString &password : passwordsOf(input)) {
      if (!report.contains(password)) {
        continue;
      }
      const QChar other = password.contains('q') ? 'z' : 'q';
      const QString masked = FuzzEnvironment::writeScratchFile(
          "masked-access.conf",
          toEightBit(QString(input).replace(password, QString(password.size(), other)))
              .toStdString());
      QFile::setPermissions(masked, QFile::ReadOwner | QFile::WriteOwner);
      if (!readingReport(masked).contains(password)) {
        FuzzEnvironment::fail("an access file's error quotes its Password",
                              report.toStdString());
      }
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString path = FuzzEnvironment::writeScratchFile("access.conf", data, size);
  // Only its owner reads it, so a Password in it brings no warning.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  // Read as the library reads it, so that the masked copy differs from it in the password alone.
  const QString input = fromEightBit(reinterpret_cast<const char *>(data), int(size));

  try {
    DbAccess access(path, "");
    for (int p = 0; p < access.profileCount(); p++) {
      const DbProfile profile = access.getProfile(p);
      askEverything(profile);
      if (!access.profileExists(profile.Name())) {
        FuzzEnvironment::fail("a profile is not found by its own name",
                              profile.Name().toStdString());
      }
      askEverything(access.getProfile(profile.Name()));
    }
    askEverything(access.getProfile(""));
    askEverything(access.getProfile(access.getDefaultProfileName()));
    askEverything(access);
  }
  catch (IException &e) {
    checkQuiet(e, input, path);
  }

  return 0;
}
