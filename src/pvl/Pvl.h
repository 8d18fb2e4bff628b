#ifndef Pvl_h
#define Pvl_h

#include <iosfwd>
#include <memory>
#include <string>

#include <QString>

#include "PvlObject.h"

namespace Tavi {
  /**
   * A whole PVL text: the root object (never written as an Object line) that
   * holds the top-level keywords, groups and objects of one file, the
   * terminator that ends the file, the path it was read from and an optional
   * format template. Labels, preference files, templates and translation
   * tables are all read through it.
   *
   * Reading stops at the keyword End, so a label may be followed by binary
   * data in the same file.
   */
  class Pvl : public PvlObject {
    public:
      Pvl();
      explicit Pvl(const QString &file);
      Pvl(const Pvl &other);
      ~Pvl();

      Pvl &operator=(const Pvl &other);

      void read(const QString &file);

      using PvlObject::setFormatTemplate;
      void setFormatTemplate(Pvl &temp);
      void setFormatTemplate(const QString &file);

      QString terminator() const;
      void setTerminator(const QString &term);

      void validatePvl(const Pvl &pvl, Pvl &results) const;

      void write(const QString &file);
      /**
       * Writes the label as write() does, into a new file beside the named
       * one that is renamed over it once complete, so that a write that
       * fails leaves the old file as it was.
       */
      void replace(const QString &file);
      void append(const QString &file);

    private:
      void init();
      //! The text write() puts into a file; a failure to render it names the file.
      std::string fileText(const QString &path);

      //! A template this label read from a file itself; the only one it owns.
      std::unique_ptr<Pvl> m_ownedTemplate;
      QString m_terminator;
  };

  std::istream &operator>>(std::istream &is, Pvl &result);
  std::ostream &operator<<(std::ostream &os, Pvl &pvl);
}

#endif
