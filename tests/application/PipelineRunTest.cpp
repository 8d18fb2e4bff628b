/*
 * Runs whole pipelines with the real stage program and checks the files left on disk, and lists
 * two pipelines that take their inputs from the caller's parameters. The fixture points the
 * Temporary preference at its own folder, so intermediate and final files lie side by side and
 * leftovers can be found. The stage program copies its input and appends its MARK, which makes the
 * content of an output a record of the steps that produced it, in order. Tests with relative input
 * names change the working directory for the run and put it back afterwards.
 */
#include <gtest/gtest.h>

#include <sstream>

#include <QFile>

#include "ErrorExpectations.h"
#include "FileName.h"
#include "IException.h"
#include "LaunchFixture.h"
#include "Pipeline.h"
#include "PipelineApplication.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Tavi;
using Tavi::Testing::expectFailure;

namespace {
  // The internal default None lets a test give just the parameters it needs on the caller's
  // command line.
  const char *const callerParameters =
      "<parameter name=\"FROM\"><type>cube</type><fileMode>input</fileMode>"
      "<internalDefault>None</internalDefault></parameter>"
      "<parameter name=\"FROMLIST\"><type>filename</type>"
      "<internalDefault>None</internalDefault></parameter>"
      "<parameter name=\"TO\"><type>cube</type><fileMode>output</fileMode>"
      "<internalDefault>None</internalDefault></parameter>";

  // The preferences are shared by the whole process and keep this value after a test, so each test
  // must set the folder it relies on. Replace keeps a single Temporary keyword, however often this
  // is called.
  void setTemporaryFolder(const QString &folder) {
    Preference::Preferences().findGroup("DataDirectory")
        .addKeyword(PvlKeyword("Temporary", folder), PvlContainer::Replace);
  }

  // Streaming works out the commands itself, so a test needs no Prepare before it.
  std::string listing(Pipeline &pipeline) {
    std::ostringstream text;
    text << pipeline;
    return text.str();
  }

  QByteArray contents(const QString &name) {
    QFile file(name);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }

  void write(const QString &name, const QByteArray &bytes) {
    QFile file(name);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
  }

  //! A stage that copies its input and adds a mark line (and writes it to a trace).
  PipelineApplication *addStage(Pipeline &pipeline, const QString &identifier,
                                const QString &modifier) {
    // The program name is the same for each stage, so the identifier is what tells the steps apart
    // and must be unique in the pipeline.
    pipeline.AddToPipeline("stage", identifier);
    PipelineApplication *app = pipeline.Application(identifier);
    app->SetInputParameter("FROM", false);
    app->SetOutputParameter("TO", modifier, "cub");
    // The identifier doubles as the mark, so steps "one" and "two" turn "data" into the lines
    // data, one, two.
    app->AddConstParameter("MARK", identifier);
    return app;
  }

  class PipelineRunTest : public ::testing::Test {
    protected:
      void SetUp() override {
        setTemporaryFolder(caller.folder());
        write(input, "data\n");
      }

      // Must stay the first member: the three paths below are initialized in declaration order and
      // call caller.folder().
      Testing::LaunchFixture caller{callerParameters, "TO=out.cub"};
      QString input = caller.folder() + "/in.cub";
      QString output = caller.folder() + "/out.cub";
      QString trace = caller.folder() + "/trace";
  };
}

TEST_F(PipelineRunTest, ARunLeavesOnlyTheFinalOutput) {
  Pipeline pipeline("caller");
  pipeline.SetInputFile(FileName(input));
  pipeline.SetOutputFile(FileName(output));
  addStage(pipeline, "one", "lev1");
  addStage(pipeline, "two", "lev2");

  pipeline.Run();
  EXPECT_EQ(contents(output), "data\none\ntwo\n");
  // The intermediate name is the final output's base name plus the modifier of the step that wrote
  // it: out, lev1, cub.
  EXPECT_FALSE(QFile::exists(caller.folder() + "/out.lev1.cub"));
}

TEST_F(PipelineRunTest, AValueEndingInAnEqualsSignReachesTheProgramAsItStands) {
  Pipeline pipeline;
  pipeline.SetInputFile(FileName(input));
  pipeline.SetOutputFile(FileName(output));
  // The second MARK replaces the one set by addStage. A value ending in an equals sign goes to the
  // child as three arguments, here MARK, = and a=b=, instead of one.
  addStage(pipeline, "one", "lev1")->AddConstParameter("MARK", "a=b=");

  pipeline.Run();
  EXPECT_EQ(contents(output), "data\na=b=\n");
}

TEST_F(PipelineRunTest, PausesSplitTheRunAndTemporaryFilesGoAtTheEnd) {
  Pipeline pipeline;
  pipeline.SetInputFile(FileName(input));
  pipeline.SetOutputFile(FileName(output));
  addStage(pipeline, "one", "lev1")->AddConstParameter("TRACE", trace);
  pipeline.AddPause();
  addStage(pipeline, "two", "lev2")->AddConstParameter("TRACE", trace);

  // The first call stops at the pause. The intermediate file has to survive it, because step two
  // reads that file in the next call.
  pipeline.Run();
  EXPECT_EQ(contents(trace), "one\n");
  EXPECT_TRUE(QFile::exists(caller.folder() + "/out.lev1.cub"));
  // The second call goes on behind the pause. The trace gains only "two", so step one did not run
  // again.
  pipeline.Run();
  EXPECT_EQ(contents(trace), "one\ntwo\n");
  EXPECT_FALSE(QFile::exists(caller.folder() + "/out.lev1.cub"));
  EXPECT_EQ(contents(output), "data\none\ntwo\n");
}

TEST_F(PipelineRunTest, ARerunAfterAFailureStartsAtTheFailedStep) {
  Pipeline pipeline;
  pipeline.SetInputFile(FileName(input));
  pipeline.SetOutputFile(FileName(output));
  addStage(pipeline, "one", "lev1")->AddConstParameter("TRACE", trace);
  PipelineApplication *two = addStage(pipeline, "two", "lev2");
  two->AddConstParameter("TRACE", trace);
  // The gate file does not exist yet, which makes step two fail with status 2 after step one has
  // finished.
  two->AddConstParameter("GATE", caller.folder() + "/gate");

  expectFailure([&] { pipeline.Run(); }, IException::UnclassifiedError,
                "**ERROR** Running Tavi program [stage] failed with return status [2].\n"
                "**USER ERROR** Gate [" + caller.folder() + "/gate] is closed.");
  EXPECT_EQ(contents(trace), "one\n");

  // An empty file is enough to open the gate.
  write(caller.folder() + "/gate", "");
  pipeline.Run();
  // A single "one" in the trace proves that the rerun used the intermediate file of the first
  // attempt.
  EXPECT_EQ(contents(trace), "one\ntwo\n");
  EXPECT_EQ(contents(output), "data\none\ntwo\n");
}

TEST_F(PipelineRunTest, ContinuingOnErrorsRunsTheRestAndCleansUp) {
  Pipeline pipeline;
  // The names are relative on purpose, since a branch is named after its input as given and a full
  // path would end up in the output name. They resolve only after the change of directory below.
  pipeline.SetInputFile(FileName("missing.cub"));
  pipeline.SetInputFile(FileName("in.cub"));
  pipeline.SetOutputFile(FileName(output));
  addStage(pipeline, "one", "lev1");
  addStage(pipeline, "two", "lev2");
  pipeline.SetContinueOnError(true);

  const QString cwd = QDir::currentPath();
  QDir::setCurrent(caller.folder());
  // With continuing switched on, Run reports the failure of the missing input on standard error
  // and does not throw.
  testing::internal::CaptureStderr();
  pipeline.Run();
  const std::string err = testing::internal::GetCapturedStderr();
  QDir::setCurrent(cwd);

  EXPECT_NE(err.find("Unable to read [missing.cub]"), std::string::npos) << err;
  EXPECT_NE(err.find("Continuing ......\n"), std::string::npos) << err;
  // Built from the output's base name, the branch name in.cub and the extension: out + in.cub +
  // cub.
  EXPECT_EQ(contents(caller.folder() + "/out.in.cub.cub"), "data\none\ntwo\n");
  // No lev1 file may remain, neither from the good branch nor from the failed one.
  EXPECT_EQ(QDir(caller.folder()).entryList(QStringList("*lev1*"), QDir::Files), QStringList());
}

TEST_F(PipelineRunTest, AMergingRunReadsTheListFileItWrote) {
  const QString second = caller.folder() + "/second.cub";
  write(second, "more\n");
  Pipeline pipeline;
  pipeline.SetInputFile(FileName("in.cub"));
  pipeline.SetInputFile(FileName("second.cub"));
  pipeline.SetOutputFile(FileName(output));
  pipeline.AddToPipeline("stage", "copy");
  pipeline.Application("copy")->SetInputParameter("FROM", false);
  pipeline.Application("copy")->SetOutputParameter("TO", "lev1", "cub");
  pipeline.Application("copy")->AddConstParameter("MARK", "copied");
  pipeline.AddToPipeline("stage", "merge");
  PipelineApplication *merge = pipeline.Application("merge");
  // All outputs of the copy step go into one list file, so merge runs once and not once per input.
  merge->SetInputParameter("FROMLIST", PipelineApplication::AllOutputsList, false);
  merge->SetOutputParameter("TO", "mos", "cub");
  merge->AddConstParameter("MARK", "merged");

  const QString cwd = QDir::currentPath();
  QDir::setCurrent(caller.folder());
  pipeline.Run();
  QDir::setCurrent(cwd);
  // The merge step appends the listed files in the order of the inputs, then its own mark: data,
  // copied, more, copied, merged.
  EXPECT_EQ(contents(output), "data\ncopied\nmore\ncopied\nmerged\n");
  EXPECT_FALSE(QFile::exists(caller.folder() + "/out.lis"));
}

TEST_F(PipelineRunTest, InputsGivenWithFoldersRunToOutputsNamedPerBranch) {
  // Two inputs of one name in different folders: only their paths tell the branches apart.
  QDir(caller.folder()).mkpath("d1");
  QDir(caller.folder()).mkpath("d2");
  write(caller.folder() + "/d1/in.cub", "first\n");
  write(caller.folder() + "/d2/in.cub", "second\n");
  Pipeline pipeline;
  pipeline.SetInputFile(FileName("d1/in.cub"));
  pipeline.SetInputFile(FileName("d2/in.cub"));
  pipeline.SetOutputFile(FileName(output));
  addStage(pipeline, "one", "lev1");
  addStage(pipeline, "two", "lev2");

  const QString cwd = QDir::currentPath();
  QDir::setCurrent(caller.folder());
  // Names are fixed before anything runs, so TemporaryFiles can be compared while no output exists
  // yet.
  pipeline.Prepare();
  const QString temporary = caller.folder() + "/out.lev1.";
  // The slash of the branch name d1/in.cub becomes an underscore, which keeps the whole name
  // inside the temporary folder: out.lev1. + d1_in.cub + .cub.
  EXPECT_EQ(pipeline.Application("one")->TemporaryFiles(),
            QStringList({temporary + "d1_in.cub.cub", temporary + "d2_in.cub.cub"}));
  pipeline.Run();
  QDir::setCurrent(cwd);

  EXPECT_EQ(contents(caller.folder() + "/out.d1_in.cub.cub"), "first\none\ntwo\n");
  EXPECT_EQ(contents(caller.folder() + "/out.d2_in.cub.cub"), "second\none\ntwo\n");
  EXPECT_EQ(QDir(caller.folder()).entryList(QStringList("*lev1*"), QDir::Files), QStringList());
}

TEST_F(PipelineRunTest, AListFileInAFolderRunsEachLineToItsDerivedOutput) {
  QDir(caller.folder()).mkpath("lists");
  write(caller.folder() + "/a.cub", "first\n");
  write(caller.folder() + "/b.cub", "second\n");
  write(caller.folder() + "/lists/in.lis", "a.cub\nb.cub\n");
  const QString cwd = QDir::currentPath();
  // Both the relative names in the list and the outputs, for which no folder is given, resolve
  // against this directory.
  QDir::setCurrent(caller.folder());
  Pipeline pipeline;
  pipeline.SetInputListFile(FileName("lists/in.lis"));
  addStage(pipeline, "one", "lev1");
  addStage(pipeline, "two", "lev2");

  pipeline.Prepare();
  const QString temporary = caller.folder() + "/";
  EXPECT_EQ(pipeline.Application("one")->TemporaryFiles(),
            QStringList({temporary + "a.lev2.lev1.lists_in.lis 1.cub",
                         temporary + "b.lev2.lev1.lists_in.lis 2.cub"}));
  pipeline.Run();
  QDir::setCurrent(cwd);

  EXPECT_EQ(contents(caller.folder() + "/a.lev2.cub"), "first\none\ntwo\n");
  EXPECT_EQ(contents(caller.folder() + "/b.lev2.cub"), "second\none\ntwo\n");
  EXPECT_EQ(QDir(caller.folder()).entryList(QStringList("*lev1*"), QDir::Files), QStringList());
}

TEST(PipelineCallerTest, AListOfInputsNamesBranchesAfterTheParameter) {
  Testing::TemporaryFolder lists;
  const QString list = lists.writeFile("in.lis", "/d/a.cub\n/d/b.cub\n");
  const QByteArray argument = ("FROMLIST=" + list).toLocal8Bit();
  // The argument holds a path known only at run time, so the caller is built here and not as a
  // fixture member.
  Testing::LaunchFixture caller(callerParameters, argument.constData());
  setTemporaryFolder("/tmp");

  Pipeline pipeline("caller");
  // A plain string names a parameter of the caller, whereas a FileName names the list file itself.
  // Branches then take the parameter's name and a number from 1.
  pipeline.SetInputListFile("FROMLIST");
  addStage(pipeline, "lev1", "lev1");
  addStage(pipeline, "lev2", "lev2");

  EXPECT_EQ(pipeline.OriginalBranches(), QStringList({"FROMLIST1", "FROMLIST2"}));
  EXPECT_EQ(listing(pipeline),
            "PIPELINE -------> caller <------- PIPELINE\n"
            "stage FROM=\"/d/a.cub\" TO=\"/tmp/a.lev2.lev1.FROMLIST1.cub\" MARK=\"lev1\"\n"
            "stage FROM=\"/d/b.cub\" TO=\"/tmp/b.lev2.lev1.FROMLIST2.cub\" MARK=\"lev1\"\n"
            "stage FROM=\"/tmp/a.lev2.lev1.FROMLIST1.cub\" TO=\"./a.lev2.cub\" MARK=\"lev2\"\n"
            "stage FROM=\"/tmp/b.lev2.lev1.FROMLIST2.cub\" TO=\"./b.lev2.cub\" MARK=\"lev2\"\n"
            "rm /tmp/a.lev2.lev1.FROMLIST1.cub\n"
            "rm /tmp/b.lev2.lev1.FROMLIST2.cub\n"
            "PIPELINE -------> caller <------- PIPELINE\n");
}

TEST(PipelineCallerTest, BandsOfTheInputAddABandSelectionStepOnce) {
  // The part after the plus sign selects bands 2 and 4 of the input.
  Testing::LaunchFixture caller(callerParameters, "FROM=in.cub+2,4");
  setTemporaryFolder("/tmp");

  Pipeline pipeline;
  // FROM is looked up in the caller's parameters, which is how the band selection reaches the
  // pipeline.
  pipeline.SetInputFile("FROM");
  pipeline.SetOutputFile(FileName("out.cub"));
  pipeline.AddToPipeline("stage");
  // The false says that stage does not handle band selections itself, so the pipeline appends a
  // bandpick step, and stage's output turns into a temporary file.
  pipeline.Application("stage")->SetInputParameter("FROM", false);
  pipeline.Application("stage")->SetOutputParameter("TO", "lev1", "cub");

  const std::string expected = "stage FROM=\"in.cub\" TO=\"/tmp/out.lev1.cub\"\n"
                               "bandpick FROM=\"/tmp/out.lev1.cub++2,4\" TO=\"out.cub\"\n"
                               "rm /tmp/out.lev1.cub\n";
  EXPECT_EQ(listing(pipeline), expected);
  // Listing twice must not append a second bandpick step.
  EXPECT_EQ(listing(pipeline), expected);

  // Once the program itself selects bands, the extra step goes again.
  pipeline.Application("stage")->SetInputParameter("FROM", true);
  EXPECT_EQ(listing(pipeline), "stage FROM=\"in.cub++2,4\" TO=\"out.cub\"\n");
}
