/*
 * Grabs a widget's picture and stores it as a PNG whose name joins the test and the caller's
 * label, so repeating a label within one test writes to the same file.
 */
#include "GuiScreenshot.h"

#include <QDir>
#include <QPixmap>
#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

namespace Tavi {
  namespace Testing {
    QString GuiScreenshot::folder() {
      const QString chosen = qEnvironmentVariable("TAVI_GUI_SCREENSHOTS");
      return chosen.isEmpty() ? QStringLiteral(TAVI_GUI_SCREENSHOT_DIR) : chosen;
    }


    QImage GuiScreenshot::save(QWidget *widget, const QString &name, QString *path) {
      // A program that a test starts names its pictures after that test.
      QString test = qEnvironmentVariable("TAVI_GUI_SCREENSHOT_TEST", "program");
      // Null when no test is running in this process, in which case the environment's name stays.
      if (const ::testing::TestInfo *info =
              ::testing::UnitTest::GetInstance()->current_test_info()) {
        test = QString(info->test_suite_name()) + "." + info->name();
      }
      QString file = test + "-" + name;
      // Parameterised test names contain slashes, which would otherwise act as folders:
      // "A/B.c/0-main" becomes "A_B.c_0-main".
      file.replace(QRegularExpression("[^A-Za-z0-9._-]+"), "_");
      QDir().mkpath(folder());
      const QString where = folder() + "/" + file + ".png";
      const QImage image = widget->grab().toImage();
      image.save(where);
      if (path) {
        *path = where;
      }
      return image;
    }
  }
}
