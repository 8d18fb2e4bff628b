/*
 * Runs a small made-up program "crop", described by an XML file in a temporary folder, and checks
 * what its application object reports and prints. Most tests build the object through one fixture;
 * the batch test constructs a UserInterface directly from its own argument vector. Terminal output
 * is captured and compared to the byte. The application pointer and Qt's locale codec are
 * process-wide, so each object must go before the next test and a changed codec must be put back.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTextCodec>

#include "QtPrinting.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"

#include "Application.h"
#include "IException.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "UserInterface.h"

using namespace Tavi;
using Tavi::Testing::TemporaryFolder;

namespace {
  //! An application object of a program "crop" whose description lies beside it.
  class CropProgram {
    public:
      // Only the description is written; no file "crop" exists, and argv[0] just names the path
      // beside crop.xml. The path is stored in the member before its data pointer is taken,
      // because the argument vector points into that buffer.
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
      // Members are destroyed in reverse order, so the application, declared last, goes while its
      // arguments and folder still exist. Keep it last.
      TemporaryFolder m_folder;
      QByteArray m_path;
      // A writable array, since argv takes char pointers: 10 characters and the terminating null
      // use 11 of the 12 bytes.
      char m_argument[12] = "FROM=a.cub";
      char *m_argv[3] = {nullptr, nullptr, nullptr};
      int m_argc = 2;
      std::unique_ptr<Application> m_application;
  };

  // Never called; its address alone shows which function a lookup returned.
  void helper() {
  }
}

// Stands first because gtest runs a file's tests in order unless shuffled, and it needs a process
// where no application object has been made.
TEST(Application, NameIsUnknownBeforeAnyApplicationObject) {
  EXPECT_EQ("Unknown", Application::Name());
  EXPECT_EQ(nullptr, iApp);
  EXPECT_FALSE(Application::HasParent());
}

TEST(Application, ObjectHoldsTheCommandLineAndIAppLivesWithIt) {
  {
    // The inner scope destroys the application before the last check, which expects the pointer to
    // be null again.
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
  // 99 ends in a carriage return, so the next report overwrites it on a terminal, while 100 ends
  // the line. The calls passing false add nothing to the captured text.
  Application::UpdateProgress(99, true);
  Application::UpdateProgress(100, true);
  Application::UpdateProgress(50, false);
  Application::UpdateProgress("Cropping", true);
  Application::UpdateProgress("Silent", false);
  EXPECT_EQ("99% Processed\r100% Processed\ncrop: Cropping\n",
            testing::internal::GetCapturedStdout());
}

// Logs, progress and errors reach the terminal as UTF-8 whatever codec the
// locale gives Qt: under a Latin-1 one, "Ω" went out as "?" and "é" as a
// Latin-1 byte.
TEST(Application, TerminalTextIsUtf8WhateverTheLocalesCodec) {
  // The session log's entry names the installation's version.
  QFile version(Testing::TestEnvironment::instance().taviRoot() + "/version");
  // An existing version file is kept; one written here stays after the test.
  if (!version.exists() && version.open(QIODevice::WriteOnly)) {
    version.write("7.1.0\nstable\nnotes\n2024-05-06\n");
  }
  version.close();
  CropProgram crop;
  QTextCodec *const localeCodec = QTextCodec::codecForLocale();
  QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
  // Mixes characters of two, three and four UTF-8 bytes; only the é also exists in Latin-1.
  const QString name = QString::fromUtf8("caf\xc3\xa9 \xce\xa9mega \xe5\x9c\xb0 \xf0\x9f\x99\x82");

  testing::internal::CaptureStdout();
  PvlGroup results("Results");
  results += PvlKeyword("From", name);
  Application::Log(results);
  Application::UpdateProgress("Cropping " + name, true);
  const std::string out = testing::internal::GetCapturedStdout();

  testing::internal::CaptureStderr();
  IException failure(IException::UserError, "Unable to read [" + name + "]", "crop.cpp", 3);
  EXPECT_EQ(IException::UserError, crop.application().FunctionError(failure));
  const std::string err = testing::internal::GetCapturedStderr();
  // Restored before the output is compared, so later tests run under the codec they started with.
  QTextCodec::setCodecForLocale(localeCodec);

  EXPECT_EQ(("Group = Results\n  From = \"" + name + "\"\nEnd_Group\ncrop: Cropping " + name +
             "\n").toStdString(),
            out);
  EXPECT_EQ(("**USER ERROR** Unable to read [" + name + "] in crop.cpp at 3.\n").toStdString(),
            err);
}

// A batch row's echo on the terminal and the error list a failed row goes
// to are UTF-8 under any locale, so that the error list reads back as the
// batch list it came from.
TEST(Application, BatchRowsKeepTheirTextOnTheTerminalAndInTheErrorList) {
  TemporaryFolder folder;
  const QString description = folder.writeFile(
      "crop.xml", "<application name=\"crop\"><brief>Crops</brief><groups><group name=\"G\">"
                  "<parameter name=\"FROM\"><type>string</type></parameter></group></groups>"
                  "</application>");
  const QString name = QString::fromUtf8("\xce\xa9mega \xe5\x9c\xb0\xe5\x9b\xb3 caf\xc3\xa9.cub");
  // The quotes keep a name with spaces in one column, so that $1 in FROM=$1 stands for the whole
  // name.
  const QString rows = folder.writeFile("rows.lis", ("\"" + name + "\"\n").toUtf8());
  const QString errors = folder.filePath("errors.lis");
  // These byte arrays own the text argv points to and must outlive the interface. They are encoded
  // before the codec changes, and the program path is decoded again only after it is restored.
  QByteArray program = folder.filePath("crop").toLocal8Bit();
  QByteArray from("FROM=$1");
  QByteArray batch = ("-BATCHLIST=" + rows).toLocal8Bit();
  QByteArray errorList = ("-ERRLIST=" + errors).toLocal8Bit();
  char *argv[] = {program.data(), from.data(), batch.data(), errorList.data(), nullptr};
  int argc = 4;

  QTextCodec *const localeCodec = QTextCodec::codecForLocale();
  QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
  UserInterface ui(description, argc, argv);
  testing::internal::CaptureStdout();
  ui.SetBatchList(0);
  const std::string out = testing::internal::GetCapturedStdout();
  ui.SetErrorList(0);
  QTextCodec::setCodecForLocale(localeCodec);

  EXPECT_EQ(ui.GetAsString("FROM"), name);
  EXPECT_EQ((QString::fromLocal8Bit(program) + " FROM=" + name + " \n").toStdString(), out);
  // The row comes back with its quotes and a trailing space, whereas the terminal echo shows the
  // name unquoted.
  EXPECT_EQ(Testing::contentsOf(errors), ("\"" + name + "\" \n").toUtf8());
}

TEST(Application, DateTimeAndAccountingFormats) {
  CropProgram crop;
  // Starts at zero so that a nonzero value afterwards proves the call filled it in.
  time_t seconds = 0;
  const QString now = Application::DateTime(&seconds);
  EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$").match(now).hasMatch())
      << now.toStdString();
  EXPECT_NE(0, seconds);

  const PvlGroup accounting = crop.application().Accounting();
  EXPECT_EQ("Accounting", accounting.name());
  // An assertion that ends the test, since the lines below look the keywords up. Durations have
  // two-digit fields and one decimal, as in 00:00:01.5.
  ASSERT_EQ(2, accounting.keywords());
  const QRegularExpression duration("^\\d\\d:\\d\\d:\\d\\d\\.\\d$");
  EXPECT_TRUE(duration.match(accounting["ConnectTime"][0]).hasMatch());
  EXPECT_TRUE(duration.match(accounting["CpuTime"][0]).hasMatch());
}
