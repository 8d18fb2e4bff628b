#ifndef Table_h
#define Table_h

#include <QString>

#include <istream>
#include <ostream>
#include <vector>

#include "Blob.h"
#include "TableRecord.h"

namespace Tavi {
  class Pvl;

  /**
   * A blob of fixed-size records sharing one layout: navigation caches,
   * mosaic tracking, camera statistics, imported tables and programs' own
   * results. Records are kept packed, one byte image per record, and are
   * unpacked into the layout record only when indexed. The label object
   * carries the layout as one Field group per field, so that a reader can
   * rebuild it before reading the bytes.
   */
  class Table : public Blob {
    public:
      //! What the records run along.
      enum Association {
        None = 0,
        Samples = 1,
        Lines = 2,
        Bands = 3
      };

      explicit Table(const QString &tableName);
      Table(const QString &tableName, const QString &file);
      Table(const QString &tableName, const QString &file, const Pvl &fileHeader);
      Table(const QString &tableName, const TableRecord &record);
      Table(const Table &other);
      Table &operator=(const Table &other);
      ~Table() override;

      void operator+=(const TableRecord &record);
      //! Unpacks a record into the layout record; the same record object serves every index.
      TableRecord &operator[](int index);
      void Update(const TableRecord &record, int index);
      void Delete(int index);
      void Clear();

      int Records() const { return int(m_records.size()); }
      int RecordFields() const { return m_record.Fields(); }
      int RecordSize() const { return m_record.RecordSize(); }

      void SetAssociation(Association association) { m_assoc = association; }
      bool IsSampleAssociated() const { return m_assoc == Samples; }
      bool IsLineAssociated() const { return m_assoc == Lines; }
      bool IsBandAssociated() const { return m_assoc == Bands; }

      static QString toString(const Table &table, const QString &delimiter = ",");

    protected:
      void ReadInit() override;
      void ReadData(std::istream &stream) override;
      void WriteInit() override;
      void WriteData(std::ostream &stream) override;

    private:
      void checkIndex(int index) const;

      TableRecord m_record;
      std::vector<std::vector<char>> m_records;
      int m_recordsToRead;
      Association m_assoc;
      bool m_swap;
  };
}

#endif
