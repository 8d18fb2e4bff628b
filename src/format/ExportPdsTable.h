#ifndef ExportPdsTable_h
#define ExportPdsTable_h

#include <QString>

#include "PvlObject.h"
#include "Table.h"

namespace Tavi {
  class EndianSwapper;
  class TableRecord;

  /**
   * A cube table as a binary PDS3 table: every record packed in a chosen
   * byte order into a fixed-length record of the PDS file (zero bytes after
   * the fields), and the TABLE object that describes those records.
   */
  class ExportPdsTable {
    public:
      explicit ExportPdsTable(Table table);
      ~ExportPdsTable();

      ExportPdsTable(const ExportPdsTable &) = delete;
      ExportPdsTable &operator=(const ExportPdsTable &) = delete;

      //! Fills the buffer (row count times the record bytes) and returns the TABLE object.
      PvlObject exportTable(char *pdsTableBuffer, int pdsFileRecordBytes, QString pdsByteOrder);

      QString formatPdsTableName();
      static QString formatPdsTableName(QString tableName);

    protected:
      void Pack(TableRecord record, char *buffer, EndianSwapper *swapper);
      PvlObject fillMetaData();

    private:
      //! Refuses a table or field name the PDS label could not hold.
      void requireAsciiNames();

      Table m_outputTable;
      int m_numRows;
      int m_outputRecordBytes;
      int m_rowBytes;
      QString m_pdsByteOrder;
  };
}

#endif
