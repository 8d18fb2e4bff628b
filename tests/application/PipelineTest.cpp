/*
 * Checks the planning side of Pipeline without starting a program: which commands result, how
 * temporary and final files are named, how branches multiply, and which errors a wrong chain
 * raises. Most tests set inputs, an optional output and a chain of made-up programs, then compare
 * the printed listing, which has one line per command in run order, followed by the removals. Two
 * tests look at PipelineCommand alone, for the arguments a child receives and the shell quoting of
 * a line. The temporary folder is a process-wide preference that the fixture sets before each
 * test.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "ErrorExpectations.h"
#include "FileName.h"
#include "IException.h"
#include "Pipeline.h"
#include "PipelineApplication.h"
#include "PipelineCommand.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using Tavi::Testing::expectError;

namespace {
  // Replace overwrites the Temporary keyword, so a value left by another test of the same process
  // does not remain beside the new one.
  void setTemporaryFolder(const QString &folder) {
    Preference::Preferences().findGroup("DataDirectory")
        .addKeyword(PvlKeyword("Temporary", folder), PvlContainer::Replace);
  }

  // The pipeline is taken by non-const reference because printing also prepares it: names and
  // commands are worked out at this point, from the settings made so far.
  std::string listing(Pipeline &pipeline) {
    std::ostringstream text;
    text << pipeline;
    return text.str();
  }

  class PipelineTest : public ::testing::Test {
    protected:
      void SetUp() override {
        setTemporaryFolder("/tmp");
      }
  };

  //! Two programs in a row over one input, as a calling program would chain them.
  void addTwoLevels(Pipeline &pipeline) {
    // A program added without an identifier is known by its own name, which is why adding the same
    // name twice is refused.
    pipeline.AddToPipeline("progA");
    pipeline.Application("progA")->SetInputParameter("FROM", false);
    // The modifier lev1 shows up in a file name only while a later program still writes an output;
    // the last one writes the final output instead.
    pipeline.Application("progA")->SetOutputParameter("TO", "lev1", "cub");
    pipeline.AddToPipeline("progB");
    pipeline.Application("progB")->SetInputParameter("FROM", false);
    pipeline.Application("progB")->SetOutputParameter("TO", "lev2", "cub");
  }
}

TEST_F(PipelineTest, TwoProgramsWriteAnIntermediateFileAndTheFinalOutput) {
  Pipeline pipeline("demo");
  pipeline.SetInputFile(FileName("/data/in.cub"));
  pipeline.SetOutputFile(FileName("out.cub"));
  addTwoLevels(pipeline);

  // Only progB writes out.cub. The output of progA goes to the temporary folder under the final
  // base name with lev1 inserted, and is removed after its last use. The frame lines appear
  // because the pipeline has a title.
  EXPECT_EQ(listing(pipeline),
            "PIPELINE -------> demo <------- PIPELINE\n"
            "progA FROM=\"/data/in.cub\" TO=\"/tmp/out.lev1.cub\"\n"
            "progB FROM=\"/tmp/out.lev1.cub\" TO=\"out.cub\"\n"
            "rm /tmp/out.lev1.cub\n"
            "PIPELINE -------> demo <------- PIPELINE\n");
  EXPECT_EQ(pipeline.Application("progA")->TemporaryFiles(), QStringList("/tmp/out.lev1.cub"));

  // The setting works on an already listed pipeline: the same commands come out again, just
  // without the removal.
  pipeline.KeepTemporaryFiles(true);
  EXPECT_EQ(listing(pipeline),
            "PIPELINE -------> demo <------- PIPELINE\n"
            "progA FROM=\"/data/in.cub\" TO=\"/tmp/out.lev1.cub\"\n"
            "progB FROM=\"/tmp/out.lev1.cub\" TO=\"out.cub\"\n"
            "PIPELINE -------> demo <------- PIPELINE\n");
}

TEST_F(PipelineTest, WithoutAFinalOutputTheNameComesFromTheInput) {
  Pipeline pipeline;
  pipeline.SetInputFile(FileName("/data/in.cub"));
  addTwoLevels(pipeline);

  // The base name is taken from the input, but its folder is not: the result goes to the current
  // folder, so /data is never written to.
  EXPECT_EQ(listing(pipeline),
            "progA FROM=\"/data/in.cub\" TO=\"/tmp/in.lev1.cub\"\n"
            "progB FROM=\"/tmp/in.lev1.cub\" TO=\"./in.cub\"\n"
            "rm /tmp/in.lev1.cub\n");
  EXPECT_EQ(pipeline.FinalOutput(0, false), "./in.cub");
}

TEST_F(PipelineTest, BranchesOfSeveralInputsAreNamedAfterTheFinalOutput) {
  Pipeline pipeline;
  pipeline.SetInputFile(FileName("a.cub"));
  pipeline.SetInputFile(FileName("b.cub"));
  pipeline.SetOutputFile(FileName("/o/out.cub"));
  addTwoLevels(pipeline);

  // One program handles all branches before the next one starts. The branch name is added before
  // the extension, so input a.cub gives out.a.cub.cub, and the two inputs cannot overwrite each
  // other's files.
  EXPECT_EQ(listing(pipeline),
            "progA FROM=\"a.cub\" TO=\"/tmp/out.lev1.a.cub.cub\"\n"
            "progA FROM=\"b.cub\" TO=\"/tmp/out.lev1.b.cub.cub\"\n"
            "progB FROM=\"/tmp/out.lev1.a.cub.cub\" TO=\"/o/out.a.cub.cub\"\n"
            "progB FROM=\"/tmp/out.lev1.b.cub.cub\" TO=\"/o/out.b.cub.cub\"\n"
            "rm /tmp/out.lev1.a.cub.cub\n"
            "rm /tmp/out.lev1.b.cub.cub\n");
}

TEST_F(PipelineTest, InputPathsInBranchNamesBecomeOneWordOfTheFileNames) {
  Pipeline pipeline;
  pipeline.SetInputFile(FileName("/d1/in.cub"));
  pipeline.SetInputFile(FileName("/d2/in.cub"));
  addTwoLevels(pipeline);

  // The branch names keep their slashes here; they are replaced only when a file name is built.
  EXPECT_EQ(pipeline.OriginalBranches(), QStringList({"/d1/in.cub", "/d2/in.cub"}));
  // Both inputs are called in.cub, so the folder part is what keeps the names apart: /d1/in.cub
  // becomes _d1_in.cub. A slash left in place would point into folders that do not exist.
  EXPECT_EQ(listing(pipeline),
            "progA FROM=\"/d1/in.cub\" TO=\"/tmp/in.lev1._d1_in.cub.cub\"\n"
            "progA FROM=\"/d2/in.cub\" TO=\"/tmp/in.lev1._d2_in.cub.cub\"\n"
            "progB FROM=\"/tmp/in.lev1._d1_in.cub.cub\" TO=\"./in._d1_in.cub.cub\"\n"
            "progB FROM=\"/tmp/in.lev1._d2_in.cub.cub\" TO=\"./in._d2_in.cub.cub\"\n"
            "rm /tmp/in.lev1._d1_in.cub.cub\n"
            "rm /tmp/in.lev1._d2_in.cub.cub\n");
}

TEST_F(PipelineTest, AMergingProgramReadsAListFileOfAllOutputs) {
  Pipeline pipeline("mosaic");
  pipeline.SetInputFile(FileName("a.cub"));
  pipeline.SetInputFile(FileName("b.cub"));
  pipeline.SetOutputFile(FileName("/o/mos.cub"));
  pipeline.AddToPipeline("progA");
  pipeline.Application("progA")->SetInputParameter("FROM", false);
  pipeline.Application("progA")->SetOutputParameter("TO", "lev1", "cub");
  pipeline.AddToPipeline("automos");
  PipelineApplication *merge = pipeline.Application("automos");
  // AllOutputsList joins the branches: the program runs once and gets the name of a list file
  // instead of one input per run.
  merge->SetInputParameter("FROMLIST", PipelineApplication::AllOutputsList, false);
  merge->SetOutputParameter("MOSAIC", "mos", "cub");

  // The list is written after the last progA run and before automos reads it. It counts as a
  // temporary file, so it is removed with the others.
  EXPECT_EQ(listing(pipeline),
            "PIPELINE -------> mosaic <------- PIPELINE\n"
            "progA FROM=\"a.cub\" TO=\"/tmp/mos.lev1.a.cub.cub\"\n"
            "progA FROM=\"b.cub\" TO=\"/tmp/mos.lev1.b.cub.cub\"\n"
            "echo -e \"\\n/tmp/mos.lev1.a.cub.cub\\n/tmp/mos.lev1.b.cub.cub\" > /tmp/mos.lis\n"
            "automos FROMLIST=\"/tmp/mos.lis\" MOSAIC=\"/o/mos.cub\"\n"
            "rm /tmp/mos.lev1.a.cub.cub\n"
            "rm /tmp/mos.lev1.b.cub.cub\n"
            "rm /tmp/mos.lis\n"
            "PIPELINE -------> mosaic <------- PIPELINE\n");

  const QVector<PipelineCommand> commands = merge->Commands();
  // Writing the list is a command of its own, placed in front of the program's run.
  ASSERT_EQ(commands.size(), 2);
  EXPECT_TRUE(commands[0].IsListFile());
  EXPECT_EQ(commands[0].ListFileName(), "/tmp/mos.lis");
  // The leading empty line mirrors the \\n with which the echo line starts its text.
  EXPECT_EQ(commands[0].ListFileLines(),
            QStringList({"", "/tmp/mos.lev1.a.cub.cub", "/tmp/mos.lev1.b.cub.cub"}));
  // The empty first line also explains the two blanks after the list's name.
  EXPECT_EQ(merge->ParamStrings().first(),
            ">>LIST /tmp/mos.lis  /tmp/mos.lev1.a.cub.cub /tmp/mos.lev1.b.cub.cub");
}

TEST_F(PipelineTest, NamesThatNeedQuotingAreShellQuotedAndPassedWhole) {
  Pipeline pipeline;
  // The first name holds double quotes and the second an apostrophe, so neither style of shell
  // quoting fits both.
  pipeline.SetInputFile(FileName("my \"odd\" file.cub"));
  pipeline.SetInputFile(FileName("it's here.cub"));
  pipeline.SetOutputFile(FileName("/o/all.cub"));
  pipeline.AddToPipeline("progA");
  pipeline.Application("progA")->SetInputParameter("FROM", false);
  pipeline.Application("progA")->SetOutputParameter("TO", "lev1", "cub");
  pipeline.AddToPipeline("automos");
  pipeline.Application("automos")->SetInputParameter("FROMLIST",
                                                    PipelineApplication::AllOutputsList, false);
  pipeline.Application("automos")->SetOutputParameter("MOSAIC", "mos", "cub");

  // Double quotes are the normal style, and a name with double quotes inside gets single quotes.
  // The echo line holds both kinds, so it is single-quoted and the apostrophe is written as '\\'':
  // close the quotes, add an escaped apostrophe, open them again.
  EXPECT_EQ(listing(pipeline),
            "progA FROM='my \"odd\" file.cub' TO='/tmp/all.lev1.my \"odd\" file.cub.cub'\n"
            "progA FROM=\"it's here.cub\" TO=\"/tmp/all.lev1.it's here.cub.cub\"\n"
            "echo -e '\\n/tmp/all.lev1.my \"odd\" file.cub.cub\\n/tmp/all.lev1.it'\\''s here.cub.cub'"
            " > /tmp/all.lis\n"
            "automos FROMLIST=\"/tmp/all.lis\" MOSAIC=\"/o/all.cub\"\n"
            "rm '/tmp/all.lev1.my \"odd\" file.cub.cub'\n"
            "rm '/tmp/all.lev1.it'\\''s here.cub.cub'\n"
            "rm /tmp/all.lis\n");

  // Each parameter is one argument of the child, whatever the name holds.
  const QVector<PipelineCommand> commands = pipeline.Application("progA")->Commands();
  // Quoting belongs to the listing only. The child gets the bare name, as no shell takes the
  // arguments apart.
  EXPECT_EQ(commands[0].Arguments(),
            QStringList({"FROM=my \"odd\" file.cub", "TO=/tmp/all.lev1.my \"odd\" file.cub.cub"}));
  // ListEntries holds just the file names, without the leading empty line of ListFileLines.
  EXPECT_EQ(pipeline.Application("automos")->Commands()[0].ListEntries(),
            QStringList({"/tmp/all.lev1.my \"odd\" file.cub.cub",
                         "/tmp/all.lev1.it's here.cub.cub"}));
}

TEST(PipelineCommandTest, ArgumentsKeepValuesWhole) {
  struct Case {
    QString value;
    QStringList arguments;
  };
  // Two kinds of value need care. An opening bracket at the start gets a backslash, and a value
  // that already starts with backslash and bracket gets one more, so the two stay distinct. An
  // empty value or one ending in an equals sign is split into name, equals sign and value; (a=
  // needs both treatments.
  const QVector<Case> cases = {
    {"a b.cub", {"P=a b.cub"}},
    {"x -pid=1", {"P=x -pid=1"}},
    {"(a,b)", {"P=\\(a,b)"}},
    {"\\(a", {"P=\\\\(a"}},
    {"", {"P", "=", ""}},
    {"a=", {"P", "=", "a="}},
    {"=", {"P", "=", "="}},
    {"(a=", {"P", "=", "\\(a="}},
  };
  for (const Case &c : cases) {
    PipelineCommand command;
    command.AddParameter("P", c.value);
    EXPECT_EQ(command.Arguments(), c.arguments) << c.value.toStdString();
  }
}

TEST(PipelineCommandTest, ListingLinesQuoteOnlyWhatNeedsIt) {
  struct Case {
    PipelineCommand command;
    QString line;
  };
  PipelineCommand run;
  // A shell would expand $HOME inside double quotes and could read the backslash below as an
  // escape, so both values must come out in single quotes.
  run.AddParameter("FROM", "$HOME/in.cub");
  run.AddParameter("TO", "back\\slash.cub");
  // The list text passes through echo -e, which interprets backslashes even inside single quotes.
  // The single backslash in c:\\d.cub is therefore doubled, whereas the one in the TO value is
  // left alone. The target file is quoted only if its name needs it, here for the blank.
  const QVector<Case> cases = {
    {run, "prog FROM='$HOME/in.cub' TO='back\\slash.cub'"},
    {PipelineCommand::ListFile("/t/my list.lis", {"a.cub"}),
     "echo -e \"\\na.cub\" > '/t/my list.lis'"},
    {PipelineCommand::ListFile("/t/l.lis", {"c:\\d.cub"}), "echo -e '\\nc:\\\\d.cub' > /t/l.lis"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.command.ListingLine("prog"), c.line);
  }
  EXPECT_EQ(PipelineCommand::RemovalLine("/t/a b.cub"), "rm '/t/a b.cub'");
}

TEST_F(PipelineTest, ADisabledBranchLeavesAPlaceholderAndNoRun) {
  Pipeline pipeline;
  pipeline.SetInputFile(FileName("a.cub"));
  pipeline.SetInputFile(FileName("b.cub"));
  pipeline.SetOutputFile(FileName("/o/out.cub"));
  pipeline.AddToPipeline("prog");
  PipelineApplication *prog = pipeline.Application("prog");
  prog->SetInputParameter("FROM", false);
  prog->SetOutputParameter("TO", "lev1", "cub");
  // The branch is addressed by its name, which is the input as given.
  prog->EnableBranch("b.cub", false);

  EXPECT_EQ(listing(pipeline), "prog FROM=\"a.cub\" TO=\"/o/out.a.cub.cub\"\n");
  // The placeholder keeps the position of the disabled branch, 1 counted from 0, so later outputs
  // still line up with their branches.
  EXPECT_EQ(prog->GetOutputs(), QStringList({"/o/out.a.cub.cub", "prog.1.blank"}));
}

TEST_F(PipelineTest, BranchesCreatedByAnApplicationAreNamedInOrder) {
  Pipeline pipeline;
  pipeline.SetInputFile(FileName("in.cub"));
  pipeline.AddToPipeline("split");
  PipelineApplication *split = pipeline.Application("split");
  // The constant strings give the branches their names directly. The program has one input, and
  // from here on two branches leave it.
  split->AddBranch("red", PipelineApplication::ConstantStrings);
  split->AddBranch("blue", PipelineApplication::ConstantStrings);
  EXPECT_EQ(split->OutputBranches(), QStringList({"red", "blue"}));

  pipeline.AddToPipeline("next");
  PipelineApplication *next = pipeline.Application("next");
  next->AddBranch("x", PipelineApplication::ConstantStrings);
  // A new branch is combined with each incoming one, so red and blue become red.x and blue.x.
  EXPECT_EQ(next->OutputBranches(), QStringList({"red.x", "blue.x"}));
  next->AddBranch("y", PipelineApplication::ConstantStrings);
  // A further call appends one name per incoming branch behind the existing ones. The order within
  // the added pair alternates: y gives blue then red, z gives red then blue. Code that relies on
  // positions must take them from this list and not compute them.
  EXPECT_EQ(next->OutputBranches(), QStringList({"red.x", "blue.x", "blue.y", "red.y"}));
  next->AddBranch("z", PipelineApplication::ConstantStrings);
  EXPECT_EQ(next->OutputBranches(),
            QStringList({"red.x", "blue.x", "blue.y", "red.y", "red.z", "blue.z"}));

  // An empty name is refused, and a parameter for an unknown branch is refused with the name of
  // the application.
  expectError([&] { next->AddBranch("", PipelineApplication::ConstantStrings); },
              IException::ProgrammerError, "Can not add empty branch to pipeline");
  expectError([&] { next->AddConstParameter("green", "P", "1"); }, IException::ProgrammerError,
              "Branch [green] does not exist in the pipeline application [next]");
}

TEST_F(PipelineTest, ABranchingProgramNamesOneOutputPerBranch) {
  Pipeline pipeline;
  pipeline.SetInputFile(FileName("/d/in.cub"));
  pipeline.SetOutputFile(FileName("/o/out.cub"));
  pipeline.AddToPipeline("split");
  PipelineApplication *split = pipeline.Application("split");
  split->SetInputParameter("FROM", false);
  split->AddBranch("red", PipelineApplication::ConstantStrings);
  split->AddBranch("blue", PipelineApplication::ConstantStrings);
  // Each branch gets its own parameter, so a single run of split writes both files. Their names
  // differ by the branch and not by the modifier, which is the same for both.
  split->SetOutputParameter("red", "TO1", "split", "cub");
  split->SetOutputParameter("blue", "TO2", "split", "cub");
  pipeline.AddToPipeline("stretch");
  // No branch is named here: stretch takes over both branches of split and runs once for each.
  pipeline.Application("stretch")->SetInputParameter("FROM", false);
  pipeline.Application("stretch")->SetOutputParameter("TO", "str", "cub");
  pipeline.Application("stretch")->AddConstParameter("PAIRS", "0:0 255:255");

  // Two programs give three commands: split runs once with two outputs, then stretch once per
  // branch. PAIRS goes to both stretch runs, quoted because of its blank.
  EXPECT_EQ(listing(pipeline),
            "split FROM=\"/d/in.cub\" TO1=\"/tmp/out.split.red.cub\" "
            "TO2=\"/tmp/out.split.blue.cub\"\n"
            "stretch FROM=\"/tmp/out.split.red.cub\" TO=\"/o/out.red.cub\" "
            "PAIRS=\"0:0 255:255\"\n"
            "stretch FROM=\"/tmp/out.split.blue.cub\" TO=\"/o/out.blue.cub\" "
            "PAIRS=\"0:0 255:255\"\n"
            "rm /tmp/out.split.red.cub\n"
            "rm /tmp/out.split.blue.cub\n");
}

TEST_F(PipelineTest, ChainNavigationSkipsDisabledApplications) {
  Pipeline pipeline;
  pipeline.SetInputFile(FileName("in.cub"));
  addTwoLevels(pipeline);
  pipeline.AddToPipeline("progC");
  PipelineApplication *a = pipeline.Application("progA");
  PipelineApplication *b = pipeline.Application("progB");
  PipelineApplication *c = pipeline.Application("progC");
  c->SetInputParameter("FROM", false);

  // progC sets no output of its own, so the extension comes from the nearest program before it
  // that has one.
  EXPECT_EQ(c->OutputExtension(), "cub");
  // Although progC follows, it writes nothing, so progB counts as the last application with an
  // output.
  EXPECT_TRUE(b->LastApplicationWithOutput());
  b->Enable(false);
  // The links step over the disabled progB in both directions, and the modifier below now comes
  // from progA.
  EXPECT_EQ(c->Previous(), a);
  EXPECT_EQ(a->Next(), c);
  EXPECT_TRUE(a->LastApplicationWithOutput());
  EXPECT_EQ(c->OutputNameModifier(), "lev1");

  // Setting a constant again replaces the value, so X appears once in the listing, with 2.
  c->AddConstParameter("X", "1");
  c->AddConstParameter("X", "2");
  pipeline.SetLastApplication("progC");
  // With progB disabled, progA is the last one to write a file. Its output is therefore the final
  // one, progC reads it from there, and no temporary file has to be removed.
  EXPECT_EQ(listing(pipeline),
            "progA FROM=\"in.cub\" TO=\"./in.cub\"\n"
            "progC FROM=\"./in.cub\" X=\"2\"\n");
}

TEST_F(PipelineTest, PreviousOutputGivesTheOutputBeforeTheRun) {
  Pipeline pipeline;
  pipeline.SetInputFile(FileName("a.cub"));
  pipeline.SetInputFile(FileName("b.cub"));
  pipeline.SetOutputFile(FileName("/o/out.cub"));
  pipeline.AddToPipeline("progA");
  pipeline.Application("progA")->SetInputParameter("FROM", false);
  pipeline.Application("progA")->SetOutputParameter("TO", "lev1", "cub");
  pipeline.AddToPipeline("progB");
  pipeline.Application("progB")->SetInputParameter("FROM", false);
  pipeline.Application("progB")->SetOutputParameter("TO", "lev2", "cub");
  // PreviousOutput refers to the output written just before the current run, whichever program
  // wrote it.
  pipeline.Application("progB")->AddParameter("MATCH", PipelineApplication::PreviousOutput);
  pipeline.Prepare();

  // Before the first progB run, the latest output is that of progA for b.cub. Before the second
  // run it is progB's own first result, /o/out.a.cub.cub, so MATCH chains each run to the one
  // before.
  EXPECT_EQ(pipeline.Application("progB")->ParamStrings(),
            QStringList({"FROM=\"/tmp/out.lev1.a.cub.cub\" TO=\"/o/out.a.cub.cub\" "
                         "MATCH=\"/tmp/out.lev1.b.cub.cub\"",
                         "FROM=\"/tmp/out.lev1.b.cub.cub\" TO=\"/o/out.b.cub.cub\" "
                         "MATCH=\"/o/out.a.cub.cub\""}));
}

TEST_F(PipelineTest, FaultsOfTheChainAreNamed) {
  {
    Pipeline pipeline;
    pipeline.SetInputFile(FileName("in.cub"));
    pipeline.AddToPipeline("prog");
    pipeline.AddPause();
    // The pause in between makes no difference: the identifier must be unique in the whole
    // pipeline and not just next to its namesake.
    expectError([&] { pipeline.AddToPipeline("prog"); }, IException::ProgrammerError,
                "The application identifier [prog] is not unique. Please use the other "
                "AddToPipeline method providing a unique identifier");
    expectError([&] { pipeline.AddToPipeline("other", "prog"); }, IException::ProgrammerError,
                "The application identifier [prog] is not unique. Please providing a unique "
                "identifier");
    // One program and one pause have been added, so 2 lies beyond the end; a negative index is
    // refused in the same way.
    expectError([&] { pipeline.Application(2); }, IException::ProgrammerError,
                "Index [2] out of bounds");
    expectError([&] { pipeline.Application(-1); }, IException::ProgrammerError,
                "Index [-1] out of bounds");
    // A null name yields a null pointer without an error, while an unknown name throws.
    EXPECT_EQ(pipeline.Application(QString()), nullptr);
    expectError([&] { pipeline.Application("none"); }, IException::ProgrammerError,
                "Application identified by [none] has not been added to the pipeline");
    // Prepare reports one fault at a time. The missing input comes first, and once that is set,
    // the missing output shows up.
    expectError([&] { pipeline.Prepare(); }, IException::ProgrammerError,
                "Application [prog] in the pipeline does not have an input");
    pipeline.Application("prog")->SetInputParameter("FROM", false);
    expectError([&] { pipeline.Prepare(); }, IException::ProgrammerError,
                "There are no outputted files in the pipeline. At least one program must "
                "generate an output file");
    // The applications in front of the wanted one are disabled during the search. With an unknown
    // name that is the whole chain, so prog stays disabled after the throw and Prepare then finds
    // nothing to run.
    expectError([&] { pipeline.SetFirstApplication("none"); }, IException::ProgrammerError,
                "Pipeline could not find application [none]");
    EXPECT_FALSE(pipeline.Application("prog")->Enabled());
    expectError([&] { pipeline.Prepare(); }, IException::ProgrammerError,
                "No applications are enabled in the pipeline");
  }
  {
    Pipeline pipeline;
    pipeline.SetInputFile(FileName("in.cub"));
    addTwoLevels(pipeline);
    // progB now has the same modifier as progA, and progC makes both of their outputs temporary.
    // Both would be /tmp/in.lev1.cub, with progB reading and writing one file.
    pipeline.Application("progB")->SetOutputParameter("TO", "lev1", "cub");
    pipeline.AddToPipeline("progC");
    pipeline.Application("progC")->SetInputParameter("FROM", false);
    pipeline.Application("progC")->SetOutputParameter("TO", "lev3", "cub");
    expectError([&] { pipeline.Prepare(); }, IException::ProgrammerError,
                "There is a conflict with the temporary file naming. The temporary file "
                "[/tmp/in.lev1.cub] is created twice");
  }
  {
    Pipeline pipeline;
    pipeline.SetInputFile(FileName("a.cub"));
    pipeline.SetOutputFile(FileName("/o/out.cub"));
    pipeline.AddToPipeline("prog");
    pipeline.Application("prog")->SetInputParameter("FROM", false);
    pipeline.Application("prog")->SetOutputParameter("TO", "lev1", "cub");
    // The second input arrives after prog was set up for a single one, so its branch has no input
    // parameter. Inputs must be given before the first program is configured.
    pipeline.SetInputFile(FileName("b.cub"));
    expectError([&] { pipeline.Prepare(); }, IException::ProgrammerError,
                "The program [prog] can not be the first in the pipeline because it must be "
                "run multiple times with unspecified varying inputs");
  }
}

TEST_F(PipelineTest, ListFilesGiveInputsBranchesAndDerivedOutputs) {
  Testing::TemporaryFolder folder;
  const QString list = folder.writeFile("in.lis", "/d/a.cub\n/d/b.cub\n/d/c.cub\n");
  // A last line without its line feed is a name too.
  const QString outputs = folder.writeFile("out.lis", "/o/x.cub\n/o/y.cub\n/o/z.cub");
  Pipeline pipeline;
  pipeline.SetInputListFile(FileName(list));
  pipeline.AddToPipeline("prog");
  pipeline.Application("prog")->SetInputParameter("FROM", false);
  pipeline.Application("prog")->SetOutputParameter("TO", "lev1", "cub");

  // Branches are named by the list file and a line number counted from 1.
  EXPECT_EQ(pipeline.OriginalBranches(), QStringList({list + " 1", list + " 2", list + " 3"}));
  // FinalOutput counts from 0, so 2 asks for the third line. The modifier lev1 stays in the name,
  // as no output was set.
  EXPECT_EQ(pipeline.FinalOutput(2, false), "./c.lev1.cub");
  // Three lines allow the indexes 0 to 2, so 3 is the first one refused.
  expectError([&] { pipeline.FinalOutput(3, false); }, IException::ProgrammerError,
              "Output not set for branch [3]");

  // An output list can be set after the chain is built. Its lines pair with the inputs by position
  // and replace the derived names completely, modifier included.
  pipeline.SetOutputListFile(FileName(outputs));
  EXPECT_EQ(listing(pipeline),
            "prog FROM=\"/d/a.cub\" TO=\"/o/x.cub\"\n"
            "prog FROM=\"/d/b.cub\" TO=\"/o/y.cub\"\n"
            "prog FROM=\"/d/c.cub\" TO=\"/o/z.cub\"\n");
}

TEST_F(PipelineTest, AnEmptyPipelineRunsNothing) {
  Pipeline pipeline;
  // A pipeline without programs is not a fault, unlike one whose programs are disabled.
  EXPECT_NO_THROW(pipeline.Prepare());
  EXPECT_NO_THROW(pipeline.Run());
  EXPECT_EQ(listing(pipeline), "");
  EXPECT_EQ(pipeline.FinalOutput(0, false), "");
}
