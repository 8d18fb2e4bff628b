#ifndef PvlContainer_h
#define PvlContainer_h

#include <iosfwd>
#include <vector>

#include <QString>

#include "PvlKeyword.h"

namespace Tavi {
  class PvlFormat;

  /**
   * The named, ordered list of keywords that every PVL group, object and
   * whole label is built on. Its type ("Group", "Object"), name, comments and
   * output format all live on one name keyword: the keyword's own name is the
   * type, its first value the name. Keywords keep their insertion order,
   * which is also the order of output, and several may share a name; lookups
   * answer with the first match.
   *
   * Neither the format template nor the output format is owned.
   */
  class PvlContainer {
    public:
      enum InsertMode {
        Append = 0,
        Replace = 1
      };

      typedef std::vector<PvlKeyword>::iterator PvlKeywordIterator;
      typedef std::vector<PvlKeyword>::const_iterator ConstPvlKeywordIterator;

      explicit PvlContainer(const QString &type);
      PvlContainer(const QString &type, const QString &name);

      QString fileName() const;
      void setFileName(const QString &filename);

      QString name() const;
      QString type() const;
      void setName(const QString &name);

      int keywords() const;
      bool hasKeyword(const QString &name) const;
      PvlKeyword &findKeyword(const QString &name);
      const PvlKeyword &findKeyword(const QString &name) const;
      PvlKeywordIterator findKeyword(const QString &name,
                                     PvlKeywordIterator beg, PvlKeywordIterator end);
      ConstPvlKeywordIterator findKeyword(const QString &name,
                                          ConstPvlKeywordIterator beg,
                                          ConstPvlKeywordIterator end) const;

      void addKeyword(const PvlKeyword &keyword, InsertMode mode = Append);
      PvlKeywordIterator addKeyword(const PvlKeyword &keyword, PvlKeywordIterator pos);
      void operator+=(const PvlKeyword &keyword);

      PvlKeyword &operator[](int index);
      const PvlKeyword &operator[](int index) const;
      PvlKeyword &operator[](const QString &name);
      PvlKeyword operator[](const QString &name) const;

      void deleteKeyword(const QString &name);
      void deleteKeyword(int index);
      bool cleanDuplicateKeywords();
      void clear();

      void validateAllKeywords(PvlContainer &pvlCont) const;
      void validateRepeatOption(const PvlKeyword &templateKeyword, PvlContainer &pvlCont) const;

      PvlKeywordIterator begin();
      ConstPvlKeywordIterator begin() const;
      PvlKeywordIterator end();
      ConstPvlKeywordIterator end() const;

      void addComment(const QString &comment);
      int comments() const;
      QString comment(int index) const;

      bool hasFormatTemplate() const;
      PvlContainer *formatTemplate() const;
      void setFormatTemplate(PvlContainer &ins);
      void setFormatTemplate(PvlContainer *ins);

      PvlFormat *format() const;
      void setFormat(PvlFormat *format);

      void setIndent(int indent);
      int indent() const;

      const PvlKeyword &nameKeyword() const;
      PvlKeyword &nameKeyword();

    protected:
      QString fileSuffix() const;
      bool optionIsTrue(const QString &name, const QString &suffix) const;

    private:
      void init();
      PvlKeywordIterator existingKeyword(const QString &name);

      friend std::ostream &operator<<(std::ostream &os, PvlContainer &container);

      QString m_filename;
      PvlKeyword m_name;
      std::vector<PvlKeyword> m_keywords;
      //! Not owned: the container whose order and comments the writer follows.
      PvlContainer *m_formatTemplate;
  };

  std::ostream &operator<<(std::ostream &os, PvlContainer &container);
}

#endif
