#ifndef PvlSequence_h
#define PvlSequence_h

#include <vector>

#include <QString>

namespace Tavi {
  class PvlKeyword;

  /**
   * A small table of text, one row per parenthesised value of a keyword:
   * the bridge between keywords such as (1.0, 2.0) (3.0, 4.0) and code that
   * wants the numbers row by row (camera coefficient tables, for one).
   */
  class PvlSequence {
    public:
      PvlSequence &operator=(PvlKeyword &key);
      PvlSequence &operator+=(const QString &array);
      PvlSequence &operator+=(std::vector<QString> &array);
      PvlSequence &operator+=(std::vector<int> &array);
      PvlSequence &operator+=(std::vector<double> &array);

      int Size() const;
      std::vector<QString> &operator[](int index);
      const std::vector<QString> &operator[](int index) const;

    private:
      std::vector<std::vector<QString>> m_sequence;
  };
}

#endif
