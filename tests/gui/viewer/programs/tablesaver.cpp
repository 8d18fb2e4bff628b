// Saves a table window's table as the user would, under the file size limit
// the program was started with, and writes on standard output the title and
// text of each box the save showed. Then, with its own limit lifted as a
// user would save elsewhere, it saves the same table under the second name:
// the edits outlived the failed save. The first argument names the file
// saved past the limit, the second the one saved after. Started by a
// PausedChild, it stops inside the first save's write past the test's count.
#include <iostream>

#include <QTableWidget>

#include <sys/resource.h>

#include "GuiServiceRecorder.h"
#include "ModalAnswerer.h"
#include "PausedChild.h"
#include "QTaviApplication.h"
#include "TableMainWindow.h"

using namespace Tavi;
using namespace Tavi::Testing;

int main(int argc, char **argv) {
  QTaviApplication application(argc, argv);
  if (argc != 3) return 2;
  TableMainWindow window("Saved Table");
  window.addToTable(true, "Id");
  window.addToTable(true, "Sample:Line", "Sample:Line");
  QTableWidget *table = window.table();
  table->setRowCount(1);
  const QStringList values = {"1", "10.5", "20.25"};
  for (int column = 0; column < values.size(); column++) {
    table->setItem(0, column, new QTableWidgetItem(values[column]));
  }

  GuiServiceRecorder recorder;
  recorder.choose(QString::fromLocal8Bit(argv[1])).choose(QString::fromLocal8Bit(argv[2]));
  ModalAnswerer answerer;
  answerer.answer("OK");
  PausedChild::stopAsTheTestAsks();
  window.saveAsTable();
  for (const ModalAnswerer::Seen &seen : answerer.seen()) {
    std::cout << (seen.title + ": " + seen.text).toLocal8Bit().constData() << std::endl;
  }

  rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_FSIZE, &limit);
  window.saveAsTable();
  return answerer.seen().size() == 1 ? 0 : 1;
}
