/*
 * Keeps the text lines of a table in memory and splits them into fields anew each time a row,
 * column or header is asked for. Loading drops empty lines and, if asked to, comment lines; the
 * skip count and header flag then decide where the data rows begin among the kept lines. Skip,
 * header, delimiter and empty-field settings therefore act on lines already loaded, whereas the
 * comment setting has to be made before loading. Whole-table and column access are built on
 * getRow().
 */
#include "CSVReader.h"

#include <algorithm>
#include <fstream>
#include <istream>
#include <string>

#include <QFile>

#include "IException.h"
#include "IString.h"

namespace Tavi {
  CSVReader::CSVReader() : _header(false), _skip(0), _delimiter(','), _keepParts(true),
      _ignoreComments(true) {
  }


  CSVReader::CSVReader(const QString &csvfile, bool header, int skip, const char &delimiter,
                       const bool keepEmptyParts, const bool ignoreComments)
      : _header(header), _skip(0), _delimiter(delimiter), _keepParts(keepEmptyParts),
        _ignoreComments(ignoreComments) {
    // Goes through the setter so that a negative count is refused before the file is opened.
    setSkip(skip);
    read(csvfile);
  }


  CSVReader::~CSVReader() {
  }


  //! The number of kept lines, header and skipped lines included.
  int CSVReader::size() const {
    return static_cast<int>(_lines.size());
  }


  //! The number of data rows.
  int CSVReader::rows() const {
    // With 10 kept lines, 2 skipped and a header, rows start at index 3 and there are 7. The floor
    // of zero covers a skip count beyond the end of the lines.
    return std::max(0, size() - firstRowIndex());
  }


  int CSVReader::columns() const {
    // Splits every row again on each call, so a caller that loops should keep the result.
    return rows() == 0 ? 0 : columns(getTable());
  }


  //! The fewest fields any row of the table has.
  int CSVReader::columns(const CSVTable &table) const {
    if (table.dim() == 0) {
      return 0;
    }
    // Taking the minimum makes each index below the result valid in every row: rows of 5, 4 and 5
    // fields give 4.
    int fewest = table[0].dim();
    for (int row = 1; row < table.dim(); row++) {
      fewest = std::min(fewest, table[row].dim());
    }
    return fewest;
  }


  void CSVReader::setComment(const bool ignore) {
    // Takes effect at the next load; comment lines already dropped do not come back.
    _ignoreComments = ignore;
  }


  //! A negative count would put the header and the rows before the first line.
  void CSVReader::setSkip(int nskip) {
    if (nskip < 0) {
      throw IException(IException::ProgrammerError,
                       "Invalid number of lines to skip [" + QString::number(nskip) +
                           "]; it cannot be negative",
                       TAVI_FILEINFO);
    }
    _skip = nskip;
  }


  int CSVReader::getSkip() const {
    return _skip;
  }


  bool CSVReader::haveHeader() const {
    return _header;
  }


  void CSVReader::setHeader(const bool gotHeader) {
    _header = gotHeader;
  }


  void CSVReader::setDelimiter(const char &delimiter) {
    _delimiter = delimiter;
  }


  char CSVReader::getDelimiter() const {
    return _delimiter;
  }


  void CSVReader::setKeepEmptyParts() {
    _keepParts = true;
  }


  void CSVReader::setSkipEmptyParts() {
    _keepParts = false;
  }


  bool CSVReader::keepEmptyParts() const {
    return _keepParts;
  }


  void CSVReader::read(const QString &csvfile) {
    std::ifstream input(QFile::encodeName(csvfile).toStdString());
    if (!input.is_open()) {
      throw IException(IException::UserError, "Unable to open file " + csvfile, TAVI_FILEINFO);
    }
    // Cleared only once the file is open, so a failed open leaves the earlier table in place.
    // load() itself appends to the lines held.
    _lines.clear();
    load(input);
  }


  void CSVReader::load(std::istream &ifile) {
    int kept = 0;
    std::string line;
    while (std::getline(ifile, line)) {
      // A comment needs its '#' as the very first character; after a leading space the line is
      // kept as data. Dropped lines do not count towards the skip number.
      if (line.empty() || (_ignoreComments && line[0] == '#')) {
        continue;
      }
      _lines.push_back(fromEightBit(line));
      kept++;
    }

    // Reading to the end sets eof, so a loop that stopped without it means the stream failed.
    // Lines read before the failure stay in memory.
    if (!ifile.eof()) {
      throw IException(IException::UserError, "Error reading line " + QString::number(kept + 1),
                       TAVI_FILEINFO);
    }
  }


  CSVReader::CSVAxis CSVReader::getHeader() const {
    // The header is the first line after the skipped ones; without that line, or with the header
    // flag off, the result is empty.
    if (_header && size() > _skip) {
      return split(_lines[_skip]);
    }
    return CSVAxis();
  }


  CSVReader::CSVAxis CSVReader::getRow(int index) const {
    // The bound is the number of data rows, so neither the header nor a skipped line can be
    // returned as a row.
    if (index < 0 || index >= rows()) {
      return CSVAxis();
    }
    return split(_lines[firstRowIndex() + index]);
  }


  CSVReader::CSVAxis CSVReader::getColumn(int index) const {
    if (index < 0) {
      return CSVAxis();
    }

    const int nrows = rows();
    // One entry per data row, so positions match getRow(). A row too short for this column leaves
    // an empty string in its place, and the result is empty only if no row reaches the column.
    CSVAxis column(nrows);
    bool anyRowHasField = false;
    for (int row = 0; row < nrows; row++) {
      CSVAxis fields = getRow(row);
      if (index < fields.dim()) {
        column[row] = fields[index];
        anyRowHasField = true;
      }
    }
    return anyRowHasField ? column : CSVAxis();
  }


  CSVReader::CSVAxis CSVReader::getColumn(const QString &hname) const {
    CSVAxis header = getHeader();
    // Names match without regard to case or surrounding blanks, and the first match wins. With no
    // header the loop does not run and the result is empty.
    const QString wanted = hname.trimmed().toLower();
    for (int index = 0; index < header.dim(); index++) {
      if (header[index].trimmed().toLower() == wanted) {
        return getColumn(index);
      }
    }
    return CSVAxis();
  }


  CSVReader::CSVTable CSVReader::getTable() const {
    const int nrows = rows();
    CSVTable table(nrows);
    for (int row = 0; row < nrows; row++) {
      table[row] = getRow(row);
    }
    return table;
  }


  bool CSVReader::isTableValid(const CSVTable &table) const {
    // Each row is compared with the first, so a table of one row or none is valid.
    for (int row = 1; row < table.dim(); row++) {
      if (table[row].dim() != table[0].dim()) {
        return false;
      }
    }
    return true;
  }


  //! For each number of fields that occurs, how many rows have it.
  CSVReader::CSVColumnSummary CSVReader::getColumnSummary(const CSVTable &table) const {
    CSVColumnSummary summary(CSVColumnSummary::UniqueKeys);
    for (int row = 0; row < table.dim(); row++) {
      const int fields = table[row].dim();
      if (summary.exists(fields)) {
        // get() returns a reference, so the count is raised in place. Rows of 5, 4 and 5 fields
        // end as 4 once and 5 twice.
        summary.get(fields)++;
      }
      else {
        summary.add(fields, 1);
      }
    }
    return summary;
  }


  int CSVReader::firstRowIndex() const {
    return _skip + (_header ? 1 : 0);
  }


  CSVReader::CSVAxis CSVReader::split(const QString &line) const {
    // With empty parts kept, "a,,b" gives three fields; with them skipped it gives two, and b
    // moves into the second column.
    return CSVParser<QString>(line, _delimiter, _keepParts).result();
  }


  std::istream &operator>>(std::istream &is, CSVReader &csv) {
    // Adds to the lines already held, as load() does, and reads the stream to its end.
    csv.load(is);
    return is;
  }
}
