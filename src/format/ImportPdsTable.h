#ifndef ImportPdsTable_h
#define ImportPdsTable_h

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

namespace Tavi {
  class EndianSwapper;

  class IException;
  class PvlKeyword;
  class PvlObject;

  /**
   * Reads a table of a PDS3 product, ASCII or binary, into a cube Table. The
   * TABLE object of the label describes the columns by position and width;
   * the rows lie in a table file or in the label file itself. ASCII rows are
   * held as text from loading on; binary rows are read at each import, one
   * record at a time into one buffer.
   */
  class ImportPdsTable {
    public:
      struct ColumnDescr {
        QString m_name;
        int m_colnum;
        QString m_dataType;
        int m_startByte;
        int m_numBytes;
        int m_itemBytes;
        int m_items;
        //! Bytes from the start of one item to the next: ITEM_OFFSET, else the item bytes.
        int m_itemOffset;
      };

      ImportPdsTable();
      ImportPdsTable(QString labelFile, QString tableFile, QString tableName);
      virtual ~ImportPdsTable();

      void load(QString labelFile, QString tableFile = "", QString tableName = "");

      QString name() const;
      void setName(QString name);
      int columns() const;
      int rows() const;
      bool hasColumn(QString name) const;
      QString getColumnName(const unsigned int &index = 0, const bool &formatted = true) const;
      QStringList getColumnNames(const bool &formatted = true) const;
      QString getType(QString name) const;
      bool setType(QString name, QString dataType);
      QString getFormattedName(QString text) const;

      Table importTable(QString tableName);
      Table importTable(QStringList columnNames, QString tableName);
      Table importTable(QString columnNames, QString tableName);

    protected:
      virtual bool processRow(const int &row, const QString &line);

      void init();
      void loadLabel(QString labelFile, QString &tableFile, QString tableName);
      void loadTable(QString tableFile);
      ColumnDescr getColumnDescription(PvlObject &column, int index) const;
      ColumnDescr *findColumn(QString name);
      const ColumnDescr *findColumn(QString name) const;
      const ColumnDescr &getColumnDescriptor(const int &index) const;
      QString getColumnValue(QString line, const ColumnDescr &column,
                             QString delimiter = "") const;
      QStringList getColumnFields(QString line, const ColumnDescr &column,
                                  QString delimiter = "") const;
      QString getGenericType(QString dataType) const;
      TableField makeField(const ColumnDescr &column);
      TableField makeFieldFromBinaryTable(const ColumnDescr &column);
      TableRecord makeRecord(const std::vector<ColumnDescr> &columns);
      Table &fillTable(Table &table, const std::vector<ColumnDescr> &columns,
                       TableRecord &record) const;
      TableField &extract(const QStringList &row, const ColumnDescr &column,
                          TableField &field) const;
      TableRecord &extract(const QStringList &row, const std::vector<ColumnDescr> &columns,
                           TableRecord &record) const;
      TableRecord extractBinary(char *row, TableRecord &record) const;
      static void extractItems(EndianSwapper &swapper, char *bytes, int itemOffset,
                               TableField &field);
      void setPdsByteOrder(QString order);

    private:
      bool isAscii() const;
      void readPointerOffset(const PvlKeyword &pointer);
      void locateTableFile(const QString &labelFile);
      //! Where the first row begins in the table file.
      qint64 firstRowByte() const;
      IException tableEndsBefore(int row) const;
      void fillBinaryTable(Table &table, TableRecord &record) const;
      //! Hands each binary row to the action in turn.
      void forEachBinaryRow(const std::function<void(char *row)> &action) const;
      void widenTextFields(TableRecord &record, const std::vector<ColumnDescr> &columns) const;
      std::vector<ColumnDescr> requestedColumns(const QStringList &columnNames) const;

      int m_trows;
      std::vector<ColumnDescr> m_coldesc;
      std::vector<QStringList> m_rows;
      QString m_pdsTableType;
      int m_rowBytes;
      int m_recordBytes;
      QString m_tableName;
      QString m_pdsTableFile;
      int m_pdsTableStart;
      int m_pointerOffset;
      bool m_offsetInBytes;
      QString m_byteOrder;
  };
}

#endif
