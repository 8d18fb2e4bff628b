#include "DbAccess.h"

#include <algorithm>
#include <iostream>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "FileIdentity.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {
  namespace {
    //! How a configuration is named in messages: by its file when it came from one.
    QString described(const PvlObject &object) {
      return object.fileName().isEmpty()
                 ? QString("Database access configuration")
                 : "Database access file [" + object.fileName() + "]";
    }

    //! Whether connection options ("key=value" pairs) give a password.
    bool optionsGivePassword(const PvlContainer &keywords) {
      static const QRegularExpression password("(^|[;\\s])password\\s*=",
                                               QRegularExpression::CaseInsensitiveOption);
      if (!keywords.hasKeyword("Options")) {
        return false;
      }
      const PvlKeyword &options = keywords["Options"];
      for (int value = 0; value < options.size(); value++) {
        if (options[value].contains(password)) {
          return true;
        }
      }
      return false;
    }

    //! A Password keyword, or a password among the connection options.
    bool givesPassword(const PvlContainer &keywords) {
      return keywords.hasKeyword("Password") || optionsGivePassword(keywords);
    }

    //! Whether the file's text names a password anywhere, in any case.
    bool mentionsPassword(const QString &file) {
      QFile text(file);
      return text.open(QIODevice::ReadOnly) &&
             text.readAll().toLower().contains("password");
    }

    /**
     * The reader's report of a file it could not read, cut off above the
     * first entry that mentions a password: the reader quotes the text it
     * stumbled on, and the entries beneath go into the details of that text,
     * which in an access file may be a profile's Password. A quotation may
     * run on over later lines (a keyword's value may stand on the line after
     * its name), so in a file that names a password anywhere the report
     * ends at the line number, before the first quotation of the text. The
     * file's own path is no quotation, whatever it says.
     */
    IException withoutPasswordText(const IException &failure, bool fileMentionsPassword,
                                   const QString &path) {
      const Pvl report = failure.toPvl();
      auto message = [&](int index) {
        const PvlGroup &entry = report.group(index);
        return entry.hasKeyword("Message") ? QString(entry["Message"]) : QString();
      };
      auto quotesPassword = [&](int index) {
        return message(index).remove(path).contains("password", Qt::CaseInsensitive);
      };
      int kept = 0;
      bool lineNumberGiven = false;
      while (kept < report.groups() && !lineNumberGiven && !quotesPassword(kept)) {
        lineNumberGiven = fileMentionsPassword &&
                          message(kept).startsWith("Error in PVL file on line [");
        kept++;
      }
      // Without a line number nothing tells where the quotations begin.
      if (fileMentionsPassword && !lineNumberGiven) kept = std::min(kept, 1);
      IException chain;
      for (int index = kept - 1; index >= 0; index--) {
        const PvlGroup &entry = report.group(index);
        const QString message = entry.hasKeyword("Message") ? QString(entry["Message"]) : "";
        const auto type = IException::ErrorType(QString(entry["Code"]).toInt());
        const QByteArray file = entry.hasKeyword("File") ? toEightBit(QString(entry["File"])) : "";
        const int line = entry.hasKeyword("Line") ? QString(entry["Line"]).toInt() : -1;
        const char *source = file.isEmpty() ? nullptr : file.constData();
        chain = index < kept - 1 ? IException(chain, type, message, source, line)
                                 : IException(type, message, source, line);
      }
      return chain;
    }
  }


  DbAccess::DbAccess(const QString &defaultName)
      : DbProfile("Database"), _defProfName(defaultName), _profiles(ProfileList::UniqueKeys) {
  }


  DbAccess::DbAccess(const QString &file, const QString &defaultName) : DbAccess(defaultName) {
    load(file);
  }


  DbAccess::DbAccess(PvlObject &object, const QString &defaultName) : DbAccess(defaultName) {
    load(object);
  }


  DbAccess::~DbAccess() {
  }


  void DbAccess::load(const QString &file) {
    // A FIFO would block the read for ever and a device never end it.
    FileIdentity::requireRegularFile(file, "database access file");
    Pvl pvl;
    try {
      pvl.read(file);
    }
    catch (IException &failure) {
      throw withoutPasswordText(failure, mentionsPassword(file), FileName(file).expanded());
    }
    load(pvl.findObject("Database"));
  }


  void DbAccess::load(PvlObject &object) {
    refuseSharedPassword(object);
    warnOfReadablePassword(object);
    loadkeys(object);
    for (int index = 0; index < object.groups(); index++) {
      PvlGroup &group = object.group(index);
      if (PvlKeyword::stringEqual(group.name(), "Profile")) {
        DbProfile profile(group);
        _profiles.add(IString(profile.Name()), profile);
      }
    }
  }


  int DbAccess::profileCount() const {
    return _profiles.size();
  }


  bool DbAccess::profileExists(const QString &name) const {
    return _profiles.exists(IString(name));
  }


  DbProfile DbAccess::getProfile(const QString &name) const {
    if (!name.isEmpty() && !profileExists(name)) {
      return DbProfile(name);
    }
    const QString wanted = name.isEmpty() ? getDefaultProfileName() : name;
    if (!wanted.isEmpty() && profileExists(wanted)) {
      return DbProfile(*this, _profiles.get(IString(wanted)), wanted);
    }
    return DbProfile(*this, DbProfile(), wanted.isEmpty() ? QString("Database") : wanted);
  }


  DbProfile DbAccess::getProfile(int index) const {
    const DbProfile &profile = _profiles.getNth(index);
    return DbProfile(*this, profile, profile.Name());
  }


  QString DbAccess::getDefaultProfileName() const {
    if (!_defProfName.isEmpty()) {
      return _defProfName;
    }
    return exists("DefaultProfile") ? value("DefaultProfile") : QString();
  }


  void DbAccess::refuseSharedPassword(const PvlObject &object) const {
    if (givesPassword(object)) {
      throw IException(IException::UserError,
                       described(object) + " holds a Password among its general keywords, "
                       "which every profile would send to the host it names; give the "
                       "Password only in the profile it belongs to",
                       TAVI_FILEINFO);
    }
  }


  void DbAccess::warnOfReadablePassword(const PvlObject &object) const {
    if (object.fileName().isEmpty()) {
      return;
    }
    bool holdsPassword = false;
    for (int index = 0; index < object.groups() && !holdsPassword; index++) {
      holdsPassword = PvlKeyword::stringEqual(object.group(index).name(), "Profile") &&
                      givesPassword(object.group(index));
    }
    const QFileInfo file(object.fileName());
    if (holdsPassword &&
        (file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther))) {
      std::cerr << "**WARNING** " << toEightBit(described(object)).constData()
                << " holds a Password and can be read by its group or by others; "
                   "make it readable by its owner only" << std::endl;
    }
  }
}
