// The stereo tool's elevation file (comma-separated, one header line and a
// line a point) as the library's CSV reader reads it back: with and without
// the header, its rows, its table and summary, its first twelve columns and
// its last by position (the first and last of a large table), and its header
// names. A row handed out alone must equal the table's row, and a column's
// field the row's field; only the library's own errors may end any of this.
// The tool writes these files and never reads them; this reader is the one a
// program reading them would use.
#include <algorithm>
#include <sstream>

#include "CSVReader.h"
#include "FuzzEnvironment.h"
#include "IException.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  // Each column asked for splits every row again: the tool's twelve columns
  // are asked for in a table of up to LongestSide rows and fields, and only
  // the first and last in a larger one, so that no input becomes a quadratic walk.
  const int ColumnsAsked = 12;
  const int LongestSide = 1000;

  bool sameAxis(const CSVReader::CSVAxis &a, const CSVReader::CSVAxis &b) {
    if (a.dim() != b.dim()) return false;
    for (int i = 0; i < a.dim(); i++) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

  void checkColumn(const CSVReader &reader, const CSVReader::CSVTable &table, int index) {
    const CSVReader::CSVAxis column = reader.getColumn(index);
    if (column.dim() == 0) return;
    if (column.dim() != table.dim()) {
      FuzzEnvironment::fail("a column's length differs from the table's",
                            std::to_string(column.dim()) + " / " + std::to_string(table.dim()));
    }
    for (int row = 0; row < table.dim(); row++) {
      if (index < table[row].dim() && column[row] != table[row][index]) {
        FuzzEnvironment::fail("a column's field differs from its row's",
                              std::to_string(row) + ", " + std::to_string(index));
      }
    }
  }

  void readAll(const std::string &text, bool header) {
    CSVReader reader;
    reader.setHeader(header);
    std::istringstream input(text);
    try {
      reader.load(input);
    }
    catch (IException &) {
      return;
    }
    const CSVReader::CSVTable table = reader.getTable();
    if (table.dim() != std::max(reader.rows(), 0)) {
      FuzzEnvironment::fail("the table's rows differ from rows()", std::to_string(table.dim()));
    }
    if (!reader.isTableValid(table)) {
      reader.getColumnSummary(table);
    }
    for (int row = 0; row < table.dim(); row++) {
      if (!sameAxis(reader.getRow(row), table[row])) {
        FuzzEnvironment::fail("a row differs from the table's", std::to_string(row));
      }
    }
    reader.getRow(-1);
    reader.getRow(table.dim());

    int widest = 0;
    for (int row = 0; row < table.dim(); row++) widest = std::max(widest, table[row].dim());
    const bool small = table.dim() <= LongestSide && widest <= LongestSide;
    const int asked = small ? ColumnsAsked : 1;
    for (int index = 0; index < std::min(widest, asked); index++) {
      checkColumn(reader, table, index);
    }
    if (widest > 0) checkColumn(reader, table, widest - 1);
    checkColumn(reader, table, widest);

    const CSVReader::CSVAxis names = reader.getHeader();
    for (int index = 0; index < std::min(names.dim(), asked); index++) {
      reader.getColumn(names[index]);
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text = FuzzEnvironment::text(data, size);
  readAll(text, true);
  readAll(text, false);
  return 0;
}
