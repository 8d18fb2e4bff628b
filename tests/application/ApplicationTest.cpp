#include <gtest/gtest.h>

#include "QtPrinting.h"

#include "Application.h"

using namespace Tavi;

TEST(Application, NameIsUnknownBeforeAnyApplicationObject) {
  EXPECT_EQ("Unknown", Application::Name());
  EXPECT_EQ(nullptr, iApp);
}

TEST(Application, NameIsTheFirstArgumentAndIAppLivesWithTheObject) {
  char program[] = "./bin/crop";
  char option[] = "from=a.cub";
  char *argv[] = {program, option, nullptr};
  int argc = 2;
  {
    Application app(argc, argv);
    EXPECT_EQ(&app, iApp);
    EXPECT_EQ("./bin/crop", Application::Name());
  }
  EXPECT_EQ(nullptr, iApp);
}

TEST(Application, TerminalProgressReports) {
  char program[] = "/usr/local/bin/crop";
  char *argv[] = {program, nullptr};
  int argc = 1;
  Application app(argc, argv);

  testing::internal::CaptureStdout();
  Application::UpdateProgress(99, true);
  Application::UpdateProgress(100, true);
  Application::UpdateProgress(50, false);
  Application::UpdateProgress("Cropping", true);
  Application::UpdateProgress("Silent", false);
  EXPECT_EQ("99% Processed\r100% Processed\ncrop: Cropping\n",
            testing::internal::GetCapturedStdout());
}
