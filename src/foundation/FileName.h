#ifndef FileName_h
#define FileName_h

#include <QDate>
#include <QDir>
#include <QPair>
#include <QSharedDataPointer>
#include <QString>

namespace Tavi {
  /**
   * The name of a file as the system knows it. It keeps the text a user or a
   * program wrote and, worked out once when the value is made, the expanded
   * text in which every "$" variable has been replaced. It splits off the
   * attributes that cube parameters write after a "+", builds related names
   * (other extension, other version), finds the highest existing version of
   * a versioned name (numeric versions as runs of "?", date versions as date
   * formats in braces), creates unique temporary files and compares names by
   * the files they denote.
   *
   * Values are immutable and share their data, so copies are cheap and may
   * be read from any thread.
   */
  class FileName {
    public:
      FileName();
      FileName(const char *fileName);
      FileName(const QString &fileName);
      FileName(const FileName &other);
      ~FileName();

      FileName &operator=(const FileName &other);

      //! The text as it was given, attributes included.
      QString original() const;
      //! The text with its variables replaced, attributes left out.
      QString expanded() const;
      QString toString() const;
      //! The text after the first "+" of the last path component.
      QString attributes() const;
      QString name() const;
      QString baseName() const;
      QString extension() const;
      QString originalPath() const;
      QString path() const;
      QDir dir() const;
      bool fileExists() const;

      FileName removeExtension() const;
      FileName addExtension(const QString &extension) const;
      FileName setExtension(const QString &extension) const;

      bool isVersioned() const;
      bool isNumericallyVersioned() const;
      bool isDateVersioned() const;
      //! Fails when the name's version sequences cannot be used.
      void validateVersioningState() const;

      FileName version(long number) const;
      FileName version(QDate date) const;
      FileName highestVersion() const;
      FileName newVersion() const;

      long highestVersionNum() const;
      QDate highestVersionDate() const;
      QString fileNameQDatePattern() const;
      //! The version name's text before its first "?" and after its last.
      QPair<QString, QString> splitNameAroundVersionNum() const;

      //! Creates a new empty file with a unique name shaped like the template.
      static FileName createTempFile(FileName templateFileName);

      //! Whether both names denote the same file.
      bool operator==(const FileName &other) const;
      bool operator!=(const FileName &other) const;

    private:
      class Data;

      QString versionName() const;

      QSharedDataPointer<Data> m_d;
  };
}

#endif
