// Puts a plot curve on the clipboard of the X display it runs on, writes the
// curve's bytes in hexadecimal as one line, and serves the clipboard until
// its standard input closes (or 60 seconds pass), as a second viewer
// program holding a copied curve would.
#include <cstdio>

#include <QApplication>
#include <QClipboard>
#include <QSocketNotifier>
#include <QTimer>

#include <qwt_point_data.h>

#include <unistd.h>

#include "CubePlotCurve.h"

using namespace Tavi;

int main(int argc, char **argv) {
  QApplication application(argc, argv);
  CubePlotCurve curve(PlotCurve::Band, PlotCurve::PixelValue);
  curve.setTitle(QString::fromUtf8("Copied – Δ"));
  curve.setColor(QColor(30, 200, 90, 200));
  curve.setPen(QPen(Qt::black, 2, Qt::DashLine));
  curve.setData(new QwtPointSeriesData({{1, 0.1}, {2, 1.0 / 3.0}, {3, -7e-300}}));
  QApplication::clipboard()->setMimeData(curve.createMimeData());
  std::printf("%s\n", curve.toByteArray().toHex().constData());
  std::fflush(stdout);

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[64];
    if (read(STDIN_FILENO, buffer, sizeof(buffer)) <= 0) application.quit();
  });
  QTimer::singleShot(60000, &application, &QApplication::quit);
  return application.exec();
}
