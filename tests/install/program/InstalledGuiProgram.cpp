// What a program needs of the installed widget library: the loader finds
// libtavigui beside libtavi, loading it made the parameter window every
// program's, and its widgets draw (on Qt's offscreen platform, since the
// test's environment has no display).
#include <QApplication>
#include <QTextEdit>

#include <cstdlib>
#include <iostream>

#include "Gui.h"
#include "GuiLog.h"
#include "ParameterWindowInterface.h"

int main(int argc, char *argv[]) {
  if (!Tavi::ParameterWindowInterface::hasFactory()) {
    std::cerr << "Loading the widget library registered no parameter window" << std::endl;
    return 1;
  }
  // Naming the window keeps the library on the link line whatever the linker drops.
  Tavi::Gui::registerParameterWindow();

  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  Tavi::GuiLog log;
  log.Write("Installed Tavi widgets work");
  const QString text = log.findChild<QTextEdit *>()->toPlainText();
  std::cout << text.toStdString() << std::endl;
  return text == "Installed Tavi widgets work" ? 0 : 1;
}
