// A list file's bytes, read by every reader of lists: the whole-line reader
// over the whole text (pointgrid), footmap's and the workbench's reader over
// the file (ListFileLines, line by line through the text file service) and
// FileList, whose names end at their first blank. The whole-line readers
// must give the same names; FileList must give one name for each of theirs,
// the start of it, and refuse the list as empty exactly when they find none.
// No whole-line name is empty, begins or ends in white space or holds a line
// end; no FileList name holds white space.
#include <algorithm>
#include <sstream>
#include <string>

#include <QString>
#include <QStringList>

#include "FileList.h"
#include "FuzzEnvironment.h"
#include "IException.h"
#include "IString.h"
#include "ListFileLines.h"
#include "ListLineReader.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  bool isWhiteSpace(QChar c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v';
  }

  std::string shown(const QStringList &names) {
    return ("[" + names.join("] [") + "]").toStdString();
  }

  void checkWholeLineNames(const QStringList &names) {
    for (const QString &name : names) {
      if (name.isEmpty() || isWhiteSpace(name.front()) || isWhiteSpace(name.back()) ||
          name.contains('\n') || name.contains('\r')) {
        FuzzEnvironment::fail("a whole-line name is empty, unstripped or holds a line end",
                              name.toStdString());
      }
    }
  }

  QStringList fileListNames(const std::string &bytes, bool &refusedAsEmpty) {
    FileList list;
    refusedAsEmpty = false;
    try {
      std::istringstream in(bytes);
      list.read(in);
    }
    catch (IException &) {
      refusedAsEmpty = true;
    }
    QStringList names;
    for (const FileName &name : list) names << name.original();
    return names;
  }

  void checkFileListAgainst(const QStringList &words, bool refusedAsEmpty,
                            const QStringList &lines) {
    if (refusedAsEmpty != lines.isEmpty() || words.size() != lines.size()) {
      FuzzEnvironment::fail("FileList reads other lines than the whole-line readers",
                            shown(words) + " against " + shown(lines));
    }
    for (int i = 0; i < words.size(); i++) {
      if (!lines[i].startsWith(words[i]) ||
          std::any_of(words[i].begin(), words[i].end(), isWhiteSpace)) {
        FuzzEnvironment::fail("a FileList name is no first word of its line",
                              words[i].toStdString() + " of " + lines[i].toStdString());
      }
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string bytes = FuzzEnvironment::text(data, size);
  const QStringList whole = ListLineReader(ListLineReader::WholeLine).read(fromEightBit(bytes));
  checkWholeLineNames(whole);

  const QString file = FuzzEnvironment::writeScratchFile("cubes.lis", bytes);
  QStringList fromFile;
  try {
    fromFile = ListFileLines::read(file);
  }
  catch (IException &) {
    FuzzEnvironment::fail("the list file cannot be read", bytes);
  }
  if (fromFile != whole) {
    FuzzEnvironment::fail("the readers of whole lines read the list apart",
                          shown(fromFile) + " against " + shown(whole));
  }

  bool refusedAsEmpty = false;
  const QStringList words = fileListNames(bytes, refusedAsEmpty);
  checkFileListAgainst(words, refusedAsEmpty, whole);
  return 0;
}
