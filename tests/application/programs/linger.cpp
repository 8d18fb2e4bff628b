// A linked child for the launcher tests that closes its connection before it
// ends, as a program that goes on working after its last report would. Given
// a number it then ends with that status; given HANG and a file name, it
// writes its process id to the file and runs on until it is stopped.
#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QStringList>

#include <unistd.h>

#include "Environment.h"

int main(int argc, char *argv[]) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  // The launcher adds "-pid=" and its process id as the last argument.
  const QString parentPid = arguments.last().section('=', 1);
  const bool hang = arguments.value(1) == "HANG";
  if (hang) {
    QFile pidFile(arguments.value(2));
    if (!pidFile.open(QIODevice::WriteOnly)) {
      return 5;
    }
    pidFile.write(QByteArray::number(getpid()));
  }

  QLocalSocket link;
  link.connectToServer("tavi_" + Tavi::Environment::userName() + "_" + parentPid);
  if (!link.waitForConnected(30000)) {
    return 6;
  }
  link.disconnectFromServer();
  if (link.state() != QLocalSocket::UnconnectedState) {
    link.waitForDisconnected(30000);
  }

  if (!hang) {
    return arguments.value(1).toInt();
  }
  // Blocks until a signal stops the process.
  while (true) {
    pause();
  }
}
