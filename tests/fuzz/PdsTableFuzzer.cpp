// A PDS table: a label, and the rows in a file of their own after a "%%"
// line, or attached to the label when the input has no such line. The
// label's first object is the table read; its columns are listed and typed,
// and the whole table and its columns in reverse order are imported.
#include <string>
#include <vector>

#include <QStringList>

#include "FuzzEnvironment.h"
#include "IException.h"
#include "ImportPdsTable.h"
#include "Pvl.h"
#include "PvlObject.h"
#include "Table.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  QString tableNameOf(const Pvl &label) {
    return label.objects() > 0 ? label.object(0).name() : QString("TABLE");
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
  Pvl label;
  if (!FuzzEnvironment::readLabel(reinterpret_cast<const uint8_t *>(parts[0].data()), parts[0].size(), label)) {
    return 0;
  }
  const bool attached = size < parts[0].size() + 4;
  const QString labelFile = FuzzEnvironment::writeScratchFile("table.lbl", attached ? FuzzEnvironment::text(data, size)
                                                                                    : parts[0]);
  const QString tableFile = attached ? QString() : FuzzEnvironment::writeScratchFile("table.tab", parts[1]);
  try {
    ImportPdsTable table;
    table.load(labelFile, tableFile, tableNameOf(label));
    importEveryWay(table);
  }
  catch (IException &) {
  }
  return 0;
}
