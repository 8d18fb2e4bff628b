#include "FileName.h"

#include <cmath>

#include <QFileInfo>
#include <QObject>
#include <QRegExp>
#include <QRegularExpression>
#include <QTemporaryFile>

#include "IException.h"
#include "IString.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  /**
   * The two texts a name is made of: the original, as given, and the
   * expanded one, both with their attributes.
   */
  class FileName::Data : public QSharedData {
    public:
      void setOriginal(const QString &original);

      QString original(bool includeAttributes) const;
      QString expanded(bool includeAttributes) const;

    private:
      static QString withoutAttributes(const QString &text);
      static QString variableValue(const QString &name);
      static QString dataAreaValue(const QString &name);

      QString m_originalFileName;
      QString m_expandedFileName;
  };

  namespace {
    // A variable whose value refers back to itself, directly or through
    // others, would expand without end; no real name needs this many.
    const int MaximumVariableReplacements = 256;

    // The first date that a two-digit year below 58 can stand for after it
    // has been moved into this century.
    const QDate TwoDigitYearPivot(1957, 10, 4);

    QString fileNameOnly(const QString &path) {
      return QFileInfo(path).fileName();
    }
  }

  void FileName::Data::setOriginal(const QString &original) {
    m_originalFileName = original;

    static const QRegularExpression nameEnd("[^a-zA-Z{}0-9]");
    QString expanded = original;
    int replacements = 0;
    int position = 0;
    int dollar;
    while ((dollar = expanded.indexOf('$', position)) != -1) {
      const QRegularExpressionMatch end = nameEnd.match(expanded, dollar + 1);
      const int length = (end.hasMatch() ? end.capturedStart() : expanded.size()) - dollar;
      QString variable = expanded.mid(dollar + 1, length - 1);
      if (variable.startsWith('{') && variable.endsWith('}')) {
        variable = variable.mid(1, variable.size() - 2);
      }

      const QString value = variable.isEmpty() ? QString() : variableValue(variable);
      if (value.isEmpty()) {
        position = dollar + 1;
        continue;
      }

      if (++replacements > MaximumVariableReplacements) {
        throw IException(IException::UserError,
                         "Unable to expand the variables of the file name [" + original +
                             "]: the variable [" + variable + "] refers back to itself",
                         TAVI_FILEINFO);
      }
      // The value is scanned again, so variables inside it expand in turn.
      expanded.replace(dollar, length, value);
      position = dollar;
    }
    m_expandedFileName = expanded;
  }

  QString FileName::Data::original(bool includeAttributes) const {
    return includeAttributes ? m_originalFileName : withoutAttributes(m_originalFileName);
  }

  QString FileName::Data::expanded(bool includeAttributes) const {
    return includeAttributes ? m_expandedFileName : withoutAttributes(m_expandedFileName);
  }

  // Attributes start at the first "+" anywhere in the text, folders included.
  QString FileName::Data::withoutAttributes(const QString &text) {
    const int plus = text.indexOf('+');
    return plus == -1 ? text : text.left(plus);
  }

  // A data-area variable wins over an environment variable of the same name.
  QString FileName::Data::variableValue(const QString &name) {
    const QString dataArea = dataAreaValue(name);
    if (!dataArea.isEmpty()) {
      return dataArea;
    }
    const QByteArray variable = name.toLatin1();
    if (!qEnvironmentVariableIsSet(variable.constData())) {
      return QString();
    }
    return qEnvironmentVariable(variable.constData());
  }

  // The data-area variables (such as $base) come from the preferences'
  // DataDirectory group, so a site sets its data areas in the system
  // preference file and a user can move one in their own. While the
  // preferences load, the groups read so far are seen.
  QString FileName::Data::dataAreaValue(const QString &name) {
    const Preference &preferences = Preference::Preferences();
    if (!preferences.hasGroup("DataDirectory")) {
      return QString();
    }
    const PvlGroup &dataDirectory = preferences.findGroup("DataDirectory");
    if (!dataDirectory.hasKeyword(name)) {
      return QString();
    }
    return dataDirectory.findKeyword(name)[0];
  }

  FileName::FileName() : m_d(new Data) {
  }

  FileName::FileName(const char *fileName) : m_d(new Data) {
    m_d->setOriginal(fromEightBit(fileName));
  }

  FileName::FileName(const QString &fileName) : m_d(new Data) {
    m_d->setOriginal(fileName);
  }

  FileName::FileName(const FileName &other) : m_d(other.m_d) {
  }

  FileName::~FileName() {
  }

  FileName &FileName::operator=(const FileName &other) {
    m_d = other.m_d;
    return *this;
  }

  QString FileName::original() const {
    return m_d->original(true);
  }

  QString FileName::expanded() const {
    return m_d->expanded(false);
  }

  QString FileName::toString() const {
    return expanded();
  }

  QString FileName::attributes() const {
    const QString lastComponent = fileNameOnly(m_d->original(true));
    const int plus = lastComponent.indexOf('+');
    return plus == -1 ? QString() : lastComponent.mid(plus + 1);
  }

  QString FileName::name() const {
    return fileNameOnly(m_d->original(false));
  }

  QString FileName::baseName() const {
    return QFileInfo(m_d->original(false)).completeBaseName();
  }

  QString FileName::extension() const {
    return QFileInfo(m_d->original(false)).suffix();
  }

  QString FileName::originalPath() const {
    return QFileInfo(m_d->original(false)).path();
  }

  QString FileName::path() const {
    return QFileInfo(expanded()).path();
  }

  QDir FileName::dir() const {
    return QFileInfo(expanded()).dir();
  }

  bool FileName::fileExists() const {
    return QFileInfo::exists(expanded());
  }

  FileName FileName::removeExtension() const {
    QString result = originalPath() + "/" + baseName();
    if (!attributes().isEmpty()) {
      result += "+" + attributes();
    }
    return FileName(result);
  }

  FileName FileName::addExtension(const QString &newExtension) const {
    if (extension() == newExtension) {
      return *this;
    }
    QString result = originalPath() + "/" + name() + "." + newExtension;
    if (!attributes().isEmpty()) {
      result += "+" + attributes();
    }
    return FileName(result);
  }

  FileName FileName::setExtension(const QString &newExtension) const {
    if (extension() == newExtension) {
      return *this;
    }
    return removeExtension().addExtension(newExtension);
  }

  bool FileName::isVersioned() const {
    validateVersioningState();
    return isNumericallyVersioned() || isDateVersioned();
  }

  bool FileName::isNumericallyVersioned() const {
    return versionName().contains('?');
  }

  bool FileName::isDateVersioned() const {
    return versionName().contains(QRegExp("\\{.*\\}"));
  }

  void FileName::validateVersioningState() const {
    const QString fileName = versionName();
    if (fileName.contains(QRegExp("\\?\\?*[^?][^?]*\\?"))) {
      throw IException(IException::UnclassifiedError,
                       QObject::tr("Only one numerical version sequence is allowed in a filename; "
                                   "there are multiple in [%1]")
                           .arg(fileName),
                       TAVI_FILEINFO);
    }

    if (isDateVersioned()) {
      QString checkPattern = fileName;
      checkPattern.replace('{', '\'').replace('}', '\'');
      checkPattern = "'" + checkPattern + "'";
      const QString today = QDate::currentDate().toString(checkPattern);

      if (fileName.contains('\'')) {
        throw IException(IException::UnclassifiedError,
                         QObject::tr("Date version sequenced file names cannot have single quotes "
                                     "in them; the file named [%1] is not usable")
                             .arg(fileName),
                         TAVI_FILEINFO);
      }
      if (today == checkPattern.remove('\'')) {
        throw IException(IException::UnclassifiedError,
                         QObject::tr("The date version sequences are not recognized in the file "
                                     "named [%1]")
                             .arg(fileName),
                         TAVI_FILEINFO);
      }
    }
  }

  FileName FileName::version(long number) const {
    const QString fileName = versionName();
    const int digits = fileName.count('?');
    const QString shownName = originalPath() + "/" + fileName;

    if (number < 0) {
      throw IException(IException::UnclassifiedError,
                       QObject::tr("FileName does not support negative version numbers in the file "
                                   "name, tried to get version [%1] in file named [%2]")
                           .arg(QString::number(number), shownName),
                       TAVI_FILEINFO);
    }
    if (static_cast<double>(number) >= std::pow(10.0, digits)) {
      throw IException(IException::UnclassifiedError,
                       QObject::tr("FileName does not support version numbers greater than what "
                                   "would fit in the file name, tried to get version [%1] in file "
                                   "named [%2]")
                           .arg(QString::number(number), shownName),
                       TAVI_FILEINFO);
    }

    const QPair<QString, QString> around = splitNameAroundVersionNum();
    return FileName(originalPath() + "/" + around.first +
                    QString::number(number).rightJustified(digits, '0') + around.second);
  }

  FileName FileName::version(QDate date) const {
    return FileName(originalPath() + "/" + date.toString(fileNameQDatePattern()));
  }

  FileName FileName::highestVersion() const {
    validateVersioningState();
    if (!isNumericallyVersioned() && !isDateVersioned()) {
      throw IException(IException::UnclassifiedError,
                       QObject::tr("Asked for highest version of file named [%1] in [%2] but there "
                                   "are no version sequences in the name")
                           .arg(name(), originalPath()),
                       TAVI_FILEINFO);
    }

    FileName result = *this;
    if (isDateVersioned()) {
      result = version(highestVersionDate());
    }
    // The number is searched among the files of the date just found.
    if (isNumericallyVersioned()) {
      result = result.version(result.highestVersionNum());
    }
    return result;
  }

  FileName FileName::newVersion() const {
    validateVersioningState();
    if (!isNumericallyVersioned() && !isDateVersioned()) {
      throw IException(IException::UnclassifiedError,
                       QObject::tr("Asked for new version of file named [%1] in [%2] but there are "
                                   "no version sequences in the name")
                           .arg(name(), originalPath()),
                       TAVI_FILEINFO);
    }

    FileName result = *this;
    if (isDateVersioned()) {
      result = version(QDate::currentDate());
    }
    if (isNumericallyVersioned()) {
      try {
        result = result.version(result.highestVersionNum() + 1);
      }
      catch (IException &) {
        result = result.version(1);
      }
    }

    if (result.fileExists()) {
      throw IException(IException::UnclassifiedError,
                       QObject::tr("Could not generate unique new version of file named [%1] in "
                                   "[%2] because the file [%3] exists")
                           .arg(name(), originalPath(), result.name()),
                       TAVI_FILEINFO);
    }
    return result;
  }

  long FileName::highestVersionNum() const {
    const QString fileName = versionName();
    const int digits = fileName.count('?');
    const QPair<QString, QString> around = splitNameAroundVersionNum();

    const QStringList filter(around.first + QString(digits, '?') + around.second);
    const QStringList entries =
        dir().entryList(filter, QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);

    // Among names of equal length the last in name order is the highest;
    // entries whose sequence characters are not a number are passed over.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
      bool isNumber = false;
      const long number = entry->mid(around.first.size(), digits).toLong(&isNumber);
      if (isNumber) {
        return static_cast<int>(number);
      }
    }

    throw IException(IException::UnclassifiedError,
                     QObject::tr("No existing files found with a numerial version matching [%1] "
                                 "in [%2]")
                         .arg(fileName, path()),
                     TAVI_FILEINFO);
  }

  QDate FileName::highestVersionDate() const {
    QString datePattern = fileNameQDatePattern();
    int firstMark = -1;
    int lastMark = -1;
    if (datePattern.contains('?')) {
      QString unbraced = name();
      unbraced.remove('{').remove('}');
      firstMark = unbraced.indexOf('?');
      lastMark = unbraced.lastIndexOf('?');
      datePattern.remove('?');
    }

    const QString fileName = name();
    const QString before = fileName.left(fileName.indexOf('{'));
    const QString after = fileName.mid(fileName.lastIndexOf('}') + 1);
    const QStringList entries = dir().entryList(QStringList(before + "*" + after),
                                                QDir::AllEntries | QDir::NoDotAndDotDot,
                                                QDir::Unsorted);

    QDate latest;
    for (QString entry : entries) {
      if (firstMark != -1) {
        entry.remove(firstMark, lastMark - firstMark + 1);
      }
      QDate date = QDate::fromString(entry, datePattern);
      if (!date.isValid()) {
        continue;
      }
      // Two-digit years 00 to 57 mean 2000 to 2057.
      if (date < TwoDigitYearPivot) {
        date = date.addYears(100);
      }
      if (!latest.isValid() || date > latest) {
        latest = date;
      }
    }

    if (!latest.isValid()) {
      throw IException(IException::UnclassifiedError,
                       QObject::tr("No existing files found with a date version matching [%1] in "
                                   "[%2]")
                           .arg(versionName(), path()),
                       TAVI_FILEINFO);
    }
    return latest;
  }

  // Text outside braces becomes quoted literal text of a date format, text
  // inside braces the format itself.
  QString FileName::fileNameQDatePattern() const {
    QString pattern = versionName();
    pattern.replace('{', '\'').replace('}', '\'');

    if (pattern.startsWith('\'')) {
      pattern.remove(0, 1);
    }
    else {
      pattern.prepend('\'');
    }

    if (pattern.endsWith('\'')) {
      pattern.chop(1);
    }
    else {
      pattern.append('\'');
    }
    return pattern;
  }

  QPair<QString, QString> FileName::splitNameAroundVersionNum() const {
    const QString fileName = versionName();
    if (!fileName.contains('?')) {
      return qMakePair(fileName, QString());
    }
    return qMakePair(fileName.left(fileName.indexOf('?')),
                     fileName.mid(fileName.lastIndexOf('?') + 1));
  }

  FileName FileName::createTempFile(FileName templateFileName) {
    const QString pattern = QString("%1/%2XXXXXX.%3")
                                .arg(templateFileName.path(), templateFileName.baseName(),
                                     templateFileName.extension());
    QTemporaryFile file(pattern);
    file.setAutoRemove(false);
    if (!file.open()) {
      throw IException(IException::IoError,
                       QObject::tr("Could not create a unique temporary file name based on [%1]")
                           .arg(templateFileName.original()),
                       TAVI_FILEINFO);
    }
    const QString createdName = fileNameOnly(file.fileName());
    file.close();
    // The folder keeps the template's own, unexpanded form.
    return FileName(templateFileName.originalPath() + "/" + createdName);
  }

  bool FileName::operator==(const FileName &other) const {
    const QString canonical = QFileInfo(expanded()).canonicalFilePath();
    const QString otherCanonical = QFileInfo(other.expanded()).canonicalFilePath();
    if (!canonical.isEmpty()) {
      return canonical == otherCanonical;
    }
    if (!otherCanonical.isEmpty()) {
      return false;
    }
    return expanded() == other.expanded();
  }

  bool FileName::operator!=(const FileName &other) const {
    return !(*this == other);
  }

  // Every version operation works on the last component of the expanded name.
  QString FileName::versionName() const {
    return fileNameOnly(expanded());
  }
}
