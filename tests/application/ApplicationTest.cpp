#include <gtest/gtest.h>

#include <QRegularExpression>

#include "QtPrinting.h"
#include "TemporaryFolder.h"

#include "Application.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "UserInterface.h"

using namespace Tavi;
using Tavi::Testing::TemporaryFolder;

namespace {
  //! An application object of a program "crop" whose description lies beside it.
  class CropProgram {
    public:
      CropProgram() {
        m_folder.writeFile("crop.xml", "<application name=\"crop\"><brief>Crops</brief><groups>"
                                       "<group name=\"G\"><parameter name=\"FROM\"><type>string"
                                       "</type></parameter></group></groups></application>");
        m_path = m_folder.filePath("crop").toLocal8Bit();
        m_argv[0] = m_path.data();
        m_argv[1] = m_argument;
        m_application.reset(new Application(m_argc, m_argv));
      }

      Application &application() {
        return *m_application;
      }

      QString path() const {
        return QString::fromLocal8Bit(m_path);
      }

    private:
      TemporaryFolder m_folder;
      QByteArray m_path;
      char m_argument[12] = "FROM=a.cub";
      char *m_argv[3] = {nullptr, nullptr, nullptr};
      int m_argc = 2;
      std::unique_ptr<Application> m_application;
  };

  void helper() {
  }
}

TEST(Application, NameIsUnknownBeforeAnyApplicationObject) {
  EXPECT_EQ("Unknown", Application::Name());
  EXPECT_EQ(nullptr, iApp);
  EXPECT_FALSE(Application::HasParent());
}

TEST(Application, ObjectHoldsTheCommandLineAndIAppLivesWithIt) {
  {
    CropProgram crop;
    EXPECT_EQ(&crop.application(), iApp);
    EXPECT_EQ(crop.path(), Application::Name());
    EXPECT_EQ("a.cub", Application::GetUserInterface().GetAsString("FROM"));
    EXPECT_FALSE(Application::HasParent());
    EXPECT_EQ(0, crop.application().DirectIO());

    crop.application().AddHelperFunctions({{"helperFill", helper}});
    EXPECT_EQ(&helper, crop.application().FindHelperFunction("helperFill"));
    EXPECT_EQ(nullptr, crop.application().FindHelperFunction("helperView"));
  }
  EXPECT_EQ(nullptr, iApp);
}

TEST(Application, TerminalProgressReportsNameTheDescribedProgram) {
  CropProgram crop;
  testing::internal::CaptureStdout();
  Application::UpdateProgress(99, true);
  Application::UpdateProgress(100, true);
  Application::UpdateProgress(50, false);
  Application::UpdateProgress("Cropping", true);
  Application::UpdateProgress("Silent", false);
  EXPECT_EQ("99% Processed\r100% Processed\ncrop: Cropping\n",
            testing::internal::GetCapturedStdout());
}

TEST(Application, DateTimeAndAccountingFormats) {
  CropProgram crop;
  time_t seconds = 0;
  const QString now = Application::DateTime(&seconds);
  EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$").match(now).hasMatch())
      << now.toStdString();
  EXPECT_NE(0, seconds);

  const PvlGroup accounting = crop.application().Accounting();
  EXPECT_EQ("Accounting", accounting.name());
  ASSERT_EQ(2, accounting.keywords());
  const QRegularExpression duration("^\\d\\d:\\d\\d:\\d\\d\\.\\d$");
  EXPECT_TRUE(duration.match(accounting["ConnectTime"][0]).hasMatch());
  EXPECT_TRUE(duration.match(accounting["CpuTime"][0]).hasMatch());
}
