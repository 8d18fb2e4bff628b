#ifndef CSVReader_h
#define CSVReader_h

#include <iosfwd>
#include <vector>

#include <QString>

#include "CSVParser.h"
#include "CollectorMap.h"
#include "tnt/tnt_array1d.h"

namespace Tavi {
  /**
   * Reads a small delimited text table (comma-separated by default) into
   * memory and hands it out by row, by column (by position or header name)
   * or whole, with a summary of how many fields its rows have. Calibration
   * and spectral-definition files are read this way. Out-of-range rows and
   * columns give empty arrays, never errors.
   */
  class CSVReader {
    public:
      using CSVAxis = TNT::Array1D<QString>;
      using CSVTable = TNT::Array1D<CSVAxis>;
      using CSVColumnSummary = CollectorMap<int, int>;

      CSVReader();
      CSVReader(const QString &csvfile, bool header = false, int skip = 0,
                const char &delimiter = ',', const bool keepEmptyParts = true,
                const bool ignoreComments = true);
      virtual ~CSVReader();

      int size() const;
      int rows() const;
      int columns() const;
      int columns(const CSVTable &table) const;

      void setComment(const bool ignore = true);
      void setSkip(int nskip);
      int getSkip() const;
      bool haveHeader() const;
      void setHeader(const bool gotHeader = true);
      void setDelimiter(const char &delimiter);
      char getDelimiter() const;
      void setKeepEmptyParts();
      void setSkipEmptyParts();
      bool keepEmptyParts() const;

      void read(const QString &fname);
      void load(std::istream &ifile);

      CSVAxis getHeader() const;
      CSVAxis getRow(int index) const;
      CSVAxis getColumn(int index) const;
      CSVAxis getColumn(const QString &hname) const;
      CSVTable getTable() const;

      bool isTableValid(const CSVTable &table) const;
      CSVColumnSummary getColumnSummary(const CSVTable &table) const;

    private:
      int firstRowIndex() const;
      CSVAxis split(const QString &line) const;

      bool _header;
      int _skip;
      char _delimiter;
      bool _keepParts;
      std::vector<QString> _lines;
      bool _ignoreComments;
  };

  std::istream &operator>>(std::istream &is, CSVReader &csv);
}

#endif
