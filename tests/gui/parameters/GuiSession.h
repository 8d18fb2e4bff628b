#ifndef GuiSession_h
#define GuiSession_h

#include <gtest/gtest.h>

#include "GuiDriver.h"

namespace Tavi {
  namespace Testing {
    /**
     * What the driver's "session" scenario must have seen: values typed in
     * every kind of row, a run that logs them, a stopped run, a failure
     * with red names, the history, a helper, both help entries and the cube
     * viewer reaching their recorders, and the texts of menus and status.
     */
    inline void expectSession(const GuiDriver &driver, const DriverRun &run) {
      ASSERT_FALSE(run.crashed) << run.err.toStdString();
      EXPECT_EQ(run.status, 0) << run.err.toStdString();
      EXPECT_EQ(run.last("end"), "session");
      EXPECT_EQ(run.last("menus"),
                "&File(&Run,&Stop,&Exit) "
                "&Options(&Reset,&Previous,&Next,&Save Log...,&Clear Log) "
                "&View(Controls,Command Line) "
                "&Help(&What's This,About this program,About Tavi)");
      // Help, helper and viewer leave the status of the last run.
      EXPECT_EQ(run.report.value("status"),
                QStringList({"Ready", "Done", "Stopped", "Error", "Error"}));

      const QStringList commandLines = run.report.value("command line");
      ASSERT_EQ(commandLines.size(), 2);
      // Empty until the first change; the FLAG default "OFF" built its row.
      EXPECT_EQ(commandLines[0], "");
      EXPECT_EQ(commandLines[1], "guidriver from=" + driver.cube() +
                                     " to=out.lis count=4 scale=2.5 title=\"two  words\" "
                                     "flag=yes");
      // Choosing EXACT hid SCALE's row.
      EXPECT_EQ(run.last("scale enabled"), "no");

      const QString log = run.last("log");
      EXPECT_TRUE(log.contains("Group = Results")) << log.toStdString();
      EXPECT_TRUE(log.contains("TITLE = \"two words\"")) << log.toStdString();
      EXPECT_TRUE(log.contains("COUNT = 4"));
      EXPECT_TRUE(log.contains("FLAG  = YES"));

      // The stopped run ended at the step after the press.
      EXPECT_EQ(run.report.value("step"), QStringList({"0", "1", "2", "3"}));
      EXPECT_EQ(run.last("warning"),
                "**USER ERROR** Cannot read [<font color=#ff0000>" + driver.cube() +
                    "</font>] with [<font color=#ff0000>COUNT</font>].");

      EXPECT_EQ(run.last("after reset"), "untitled,3");
      EXPECT_EQ(run.last("history"),
                "Fail (FAIL),Report progress (PROGRESS),Log the parameters (LOG)");
      EXPECT_EQ(run.last("helper"), "filled from 3");
      EXPECT_EQ(run.last("unanswered"), "");

      ASSERT_TRUE(GuiDriver::waitForRun(driver.viewer()));
      EXPECT_EQ(driver.viewer().arguments(), QStringList(driver.cube()));
      ASSERT_TRUE(GuiDriver::waitForRun(driver.browser()));
    }
  }
}

#endif
