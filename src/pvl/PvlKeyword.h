#ifndef PvlKeyword_h
#define PvlKeyword_h

#include <iosfwd>
#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

namespace Tavi {
  class PvlFormat;
  class PvlSequence;

  /**
   * One PVL keyword: a name with an ordered list of text values, an optional
   * unit per value and the comment lines written before it. Every label,
   * template, preference file and translation table is a tree of containers
   * holding these.
   *
   * Values stay text; numbers are converted when asked for. Names compare
   * loosely (letter case, blanks and underscores do not count), so
   * SpacecraftName, SPACECRAFT_NAME and "spacecraft name" are one name.
   *
   * A keyword with one value and no units or comments needs no allocation
   * beyond its name: the first value lives inside the keyword and the unit
   * and comment lists are made only when first needed.
   */
  class PvlKeyword {
    public:
      PvlKeyword();
      explicit PvlKeyword(QString name);
      PvlKeyword(QString name, QString value, QString unit = "");
      PvlKeyword(const PvlKeyword &other);
      ~PvlKeyword();

      PvlKeyword &operator=(const PvlKeyword &other);

      void setName(QString name);
      QString name() const;
      bool isNamed(const QString &name) const;

      bool operator==(const PvlKeyword &other) const;
      bool operator!=(const PvlKeyword &other) const;

      static bool stringEqual(const QString &string1, const QString &string2);
      bool isEquivalent(QString string1, int index = 0) const;

      static QString toPvl(const QString &text);
      static QString toIPvl(const QString &text);
      static QString reform(const QString &text);

      void addValue(QString value, QString unit = "");
      PvlKeyword &operator+=(QString value);
      PvlKeyword &operator=(QString value);
      PvlKeyword &operator=(PvlSequence &sequence);
      void setValue(QString value, QString unit = "");
      void setUnits(QString units);
      void setUnits(QString value, QString units);
      QString unit(int index = 0) const;

      QString &operator[](int index);
      const QString &operator[](int index) const;
      int size() const;
      bool isNull(int index = 0) const;
      void clear();

      operator QString() const;
      operator int() const;
      operator double() const;

      void addComment(QString comment);
      void addComments(const std::vector<QString> &comments);
      void addCommentWrapped(QString comment);
      int comments() const;
      QString comment(int index) const;
      void clearComment();

      void setFormat(PvlFormat *format);
      PvlFormat *format() const;
      void setWidth(int width);
      int width() const;
      void setIndent(int indent);
      int indent() const;

      void validateKeyword(PvlKeyword &pvlKwrd, QString psValueType = "",
                           const PvlKeyword *pvlKwrdRange = nullptr) const;

      static void writeSpaces(std::ostream &os, int count);
      std::ostream &writeWithWrap(std::ostream &os, const QString &textToWrite,
                                  int startColumn, PvlFormat &format) const;

      static QString readLine(std::istream &is, bool insideComment);
      static QString readValue(QString &keyword, bool &quoteProblem);
      static QString readValue(QString &keyword, bool &quoteProblem,
                               const std::vector<std::pair<char, char>> &otherDelimiters);
      static bool readCleanKeyword(QString keyword,
                                   std::vector<QString> &keywordComments,
                                   QString &keywordName,
                                   std::vector<std::pair<QString, QString>> &keywordValues);

      /**
       * Reads the next keyword as operator>> does, but parses the keyword
       * text whole again at every line joined to it: the plain reading,
       * whose keyword, errors and stream position operator>> gives in time
       * linear in the keyword's length, where this one takes time growing
       * with the square of its lines. The tests hold operator>> to it.
       */
      static std::istream &readParsingEveryLine(std::istream &is, PvlKeyword &keyword);

    private:
      friend class PvlFormat;

      void init();
      void checkValueIndex(int index) const;
      bool unitsAlike() const;
      QString firstUnit() const;
      void countUnitsUnlikeFirst();

      //! Not owned: the writer's flavour for this keyword, shared by copies.
      PvlFormat *m_formatP;
      QByteArray m_name;
      QVarLengthArray<QString, 1> m_values;
      std::unique_ptr<std::vector<QString>> m_units;
      std::unique_ptr<std::vector<QString>> m_comments;
      int m_width;
      int m_indent;
      /**
       * How many values after the first carry a unit unlike the first one's,
       * kept as units change: the writer asks for every value whether the
       * units are all alike, and counting them each time would make writing
       * a long array quadratic.
       */
      int m_unitsUnlikeFirst;
  };

  std::istream &operator>>(std::istream &is, PvlKeyword &keyword);
  std::ostream &operator<<(std::ostream &os, const PvlKeyword &keyword);
}

#endif
