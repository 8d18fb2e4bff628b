// A small program on the application framework that the launcher and
// pipeline tests run as a linked child. What its run does is chosen with
// ACTION.
#include <QFile>

#include "Application.h"
#include "IException.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "UserInterface.h"

using namespace Tavi;

namespace {
  // A parameter that was not entered gives an empty string, so callers can test optional ones with
  // isEmpty alone.
  QString entered(const QString &name) {
    UserInterface &ui = Application::GetUserInterface();
    return ui.WasEntered(name) ? ui.GetAsString(name) : QString();
  }

  QByteArray readFile(const QString &name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
      throw IException(IException::UserError, "Unable to read [" + name + "]", TAVI_FILEINFO);
    }
    return file.readAll();
  }

  void appendTo(const QString &name, const QByteArray &bytes) {
    QFile file(name);
    // Append creates a missing file and keeps what an existing one holds.
    if (!file.open(QIODevice::Append)) {
      throw IException(IException::IoError, "Unable to write [" + name + "]", TAVI_FILEINFO);
    }
    file.write(bytes);
  }

  // The order decides what a failed run leaves behind: a closed gate leaves no trace line, while
  // an unreadable input leaves the trace line and an untouched TO. With FROM holding "a\n" and
  // MARK=x, TO becomes "a\nx\n".
  void copy() {
    const QString gate = entered("GATE");
    if (!gate.isEmpty() && !QFile::exists(gate)) {
      throw IException(IException::UserError, "Gate [" + gate + "] is closed", TAVI_FILEINFO);
    }
    const QByteArray mark = entered("MARK").toUtf8() + "\n";
    if (!entered("TRACE").isEmpty()) {
      appendTo(entered("TRACE"), mark);
    }

    QByteArray contents;
    if (!entered("FROMLIST").isEmpty()) {
      for (const QByteArray &line : readFile(entered("FROMLIST")).split('\n')) {
        // A list ending in a newline splits into a last empty piece, which is not a file name.
        if (!line.isEmpty()) {
          contents += readFile(QString::fromUtf8(line));
        }
      }
    }
    else {
      contents = readFile(entered("FROM"));
    }
    // appendTo would add to an earlier run's output. Removal waits until the inputs are read, so
    // TO may also be one of them.
    QFile::remove(entered("TO"));
    appendTo(entered("TO"), contents + mark);
  }

  void report() {
    Application::UpdateProgress(37, true);
    Application::UpdateProgress("Working", true);
    PvlGroup result("Result");
    result += PvlKeyword("From", entered("FROM"));
    Application::Log(result);
  }

  // An ACTION that matches no branch does nothing and returns normally.
  void stage() {
    const QString action = Application::GetUserInterface().GetString("ACTION");
    if (action == "COPY") {
      copy();
    }
    else if (action == "REPORT") {
      report();
    }
    else if (action == "FAIL") {
      // The first exception is passed as the cause of the second, giving a chain of two errors of
      // different types.
      IException first(IException::IoError, "First problem", "stage.cpp", 10);
      throw IException(first, IException::UserError, "Second problem", "stage.cpp", 20);
    }
    else if (action == "SENDERROR") {
      PvlObject errors("Errors");
      PvlGroup error("Error");
      error += PvlKeyword("Code", "2");
      error += PvlKeyword("Message", "Only a warning");
      errors.addGroup(error);
      // Nothing is thrown here, so the errors are sent while the function itself still returns
      // normally.
      iApp->SendParentErrors(errors);
    }
  }
}

int main(int argc, char *argv[]) {
  Application app(argc, argv);
  return app.Run(stage);
}
