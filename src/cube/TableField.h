#ifndef TableField_h
#define TableField_h

#include <QByteArray>
#include <QString>

#include <vector>

namespace Tavi {
  class PvlGroup;

  /**
   * One named column of a table record: a fixed number of 4-byte integers,
   * 8-byte doubles, 4-byte floats ("Real") or a fixed-length text. The field
   * describes itself as the "Field" group of a table's label and is rebuilt
   * from that group when a table is read, so that the record layout travels
   * with the table's bytes.
   */
  class TableField {
    public:
      //! The stored value types; the numbers are part of the table format's vocabulary.
      enum Type {
        Integer = 0,
        Double = 1,
        Text = 2,
        Real = 3
      };

      TableField(const QString &name, Type type, int size = 1);
      explicit TableField(PvlGroup &field);

      QString name() const { return m_name; }
      Type type() const { return m_type; }
      int size() const { return m_size; }
      int bytes() const { return m_bytes; }
      bool isInteger() const { return m_type == Integer; }
      bool isDouble() const { return m_type == Double; }
      bool isText() const { return m_type == Text; }
      bool isReal() const { return m_type == Real; }

      operator int() const;
      operator double() const;
      operator float() const;
      operator QString() const;
      operator std::vector<int>() const;
      operator std::vector<double>() const;
      operator std::vector<float>() const;

      void operator=(int value);
      void operator=(double value);
      void operator=(float value);
      void operator=(const QString &value);
      void operator=(const char *value);
      void operator=(const std::vector<int> &values);
      void operator=(const std::vector<double> &values);
      void operator=(const std::vector<float> &values);
      //! Takes the field's values from a packed record image at this address.
      void operator=(const void *packedBytes);

      //! Packs the field's bytes at the given address (bytes() long).
      void pack(char *target) const;

      PvlGroup pvlGroup() const;

      static QString toString(const TableField &field, const QString &delimiter = ",");

    private:
      void checkSize() const;
      void initializeValues();
      //! The stored text up to its first NUL character.
      QString textUpToNul() const;

      QString m_name;
      Type m_type;
      int m_size;
      int m_bytes;
      std::vector<int> m_ivalues;
      std::vector<double> m_dvalues;
      std::vector<float> m_rvalues;
      QString m_svalue;
      //! The bytes a Text field was unpacked from, up to their first NUL, while
      //! its text is unchanged: packed again as they were, so that a text a
      //! table stored in Latin-1 is neither cut nor grown by a round trip.
      QByteArray m_storedText;
      bool m_textAsStored = false;
  };
}

#endif
