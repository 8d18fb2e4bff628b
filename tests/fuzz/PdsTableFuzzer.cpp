// A PDS table: a label, and the rows in a file of their own after a "%%"
// line, or attached to the label when the input has no such line. The
// label's first object is the table read (found by a look at the text, so
// that the label is read once, by the importer); its columns are listed and
// typed, and the whole table and its columns in reverse order are imported.
#include <cctype>
#include <string>
#include <vector>

#include <QStringList>

#include "FuzzEnvironment.h"
#include "IException.h"
#include "ImportPdsTable.h"
#include "Table.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  //! The name after the first "OBJECT =", else the importer's default.
  QString tableNameOf(const std::string &label) {
    size_t at = label.find("OBJECT");
    if (at == std::string::npos) {
      return "TABLE";
    }
    at = label.find_first_not_of(" \t", at + 6);
    if (at == std::string::npos || label[at] != '=') {
      return "TABLE";
    }
    at = label.find_first_not_of(" \t", at + 1);
    size_t end = at;
    while (end < label.size() && (std::isalnum(static_cast<unsigned char>(label[end])) || label[end] == '_')) {
      end++;
    }
    return end > at && at != std::string::npos ? QString::fromStdString(label.substr(at, end - at)) : "TABLE";
  }

  void importEveryWay(ImportPdsTable &table) {
    const QStringList names = table.getColumnNames();
    for (const QString &name : names) {
      table.getType(name);
    }
    table.importTable("Whole");
    QStringList reversed;
    for (auto name = names.crbegin(); name != names.crend(); ++name) {
      reversed += *name;
    }
    if (!reversed.isEmpty()) {
      table.importTable(reversed, "Reversed");
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::vector<std::string> parts = FuzzEnvironment::parts(FuzzEnvironment::text(data, size), 2);
  const bool attached = size < parts[0].size() + 4;
  const QString labelFile = FuzzEnvironment::writeScratchFile("table.lbl", attached ? FuzzEnvironment::text(data, size)
                                                                                    : parts[0]);
  const QString tableFile = attached ? QString() : FuzzEnvironment::writeScratchFile("table.tab", parts[1]);
  try {
    ImportPdsTable table;
    table.load(labelFile, tableFile, tableNameOf(parts[0]));
    importEveryWay(table);
  }
  catch (IException &) {
  }
  return 0;
}
