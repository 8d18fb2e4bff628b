#ifndef PvlToken_h
#define PvlToken_h

#include <vector>

#include <QString>

namespace Tavi {
  /**
   * One token of the flat PVL reader: a keyword as written and its values.
   * Comments are tokens too, with the key "_COMMENT_" and the comment text
   * as their one value.
   */
  class PvlToken {
    public:
      PvlToken();
      explicit PvlToken(const QString &key);

      void setKey(const QString &key);
      QString key() const;
      QString keyUpper() const;

      void addValue(const QString &value);
      void valueClear();
      int valueSize() const;
      QString value(int index = 0) const;
      QString valueUpper(int index = 0) const;

    private:
      void checkIndex(int index) const;

      QString m_key;
      std::vector<QString> m_value;
  };
}

#endif
