/*
 * Turns one program of a pipeline, with its branches and parameters, into the commands that run
 * it. The objects form a doubly linked chain, and most questions about files, branches or names
 * are passed along it, stepping over disabled programs. The pipeline calls BuildParamString in
 * chain order; that call clears and refills the outputs, temporary files and commands, and later
 * programs then read those outputs to find their inputs. Whether an output gets a temporary or a
 * final name depends on the programs that follow, so the chain has to be complete before commands
 * are built.
 */
#include "PipelineApplication.h"

#include "Application.h"
#include "FileName.h"
#include "IException.h"
#include "Pipeline.h"
#include "UserInterface.h"

namespace Tavi {
  // Used for the first program of the chain. The branch list is copied, so inputs added to the
  // pipeline afterwards do not reach this program.
  PipelineApplication::PipelineApplication(const QString &appName, Pipeline *pipe)
      : p_continueOnError(false), p_enabled(true), p_supportsVirtualBands(false),
        p_name(appName), p_previous(nullptr), p_next(nullptr), p_pipeline(pipe) {
    // A single input becomes one branch with an empty name, which keeps its name out of the file
    // names; AddBranch recognises the empty name and replaces it.
    if (pipe->OriginalBranches().size() == 1) {
      p_inputBranches << QString();
    }
    else {
      p_inputBranches = pipe->OriginalBranches();
    }
    p_outputBranches = p_inputBranches;
    p_branchEnabled.fill(true, p_outputBranches.size());
  }

  // Used for the programs after the first. The predecessor's output branches are copied at this
  // moment, so branches added to it later are not seen here.
  PipelineApplication::PipelineApplication(const QString &appName, PipelineApplication *previous)
      : p_continueOnError(false), p_enabled(true), p_supportsVirtualBands(false),
        p_name(appName), p_previous(previous), p_next(nullptr),
        p_pipeline(previous->p_pipeline) {
    p_inputBranches = previous->OutputBranches();
    p_outputBranches = p_inputBranches;
    p_branchEnabled.fill(true, p_outputBranches.size());
    // Completes the link in the other direction, through which the predecessor learns whether a
    // later program writes a file.
    previous->p_next = this;
  }

  // Replaces the input parameters set so far, while the overload with a special value adds to
  // them.
  void PipelineApplication::SetInputParameter(const QString &inputParamName,
                                              bool supportsVirtualBands) {
    p_inputParameters.clear();
    p_inputParameters.append(PipelineParameter(inputParamName));
    p_supportsVirtualBands = supportsVirtualBands;
  }

  void PipelineApplication::SetInputParameter(const QString &inputParamName,
                                              CustomParameterValue value,
                                              bool supportsVirtualBands) {
    // The choice between the two list values matters for the branches alone. Both are stored as
    // AllOutputsList, so the code that builds commands has one value to test.
    if (value == AllOutputsList) {
      // A list of every output merges the branches into one unnamed branch.
      p_outputBranches.clear();
      p_outputBranches << QString();
    }
    else if (value == AllOutputsListKeepBranches) {
      value = AllOutputsList;
    }
    p_inputParameters.append(PipelineParameter(inputParamName, value));
    p_supportsVirtualBands = supportsVirtualBands;
  }

  // Replaces earlier output parameters with one that is not tied to a branch.
  void PipelineApplication::SetOutputParameter(const QString &outputParamName,
                                               const QString &outNameModifier,
                                               const QString &outFileExtension) {
    p_outputParameters.clear();
    p_outputParameters.append(PipelineParameter(outputParamName));
    p_outputNameModifier = outNameModifier;
    p_outputExtension = outFileExtension;
  }

  // Adds a parameter for one branch, which AddBranch must already have created, or FindBranch
  // throws. Modifier and extension belong to the whole program, so with a call per branch the last
  // call decides them.
  void PipelineApplication::SetOutputParameter(const QString &branch,
                                               const QString &outputParamName,
                                               const QString &outNameModifier,
                                               const QString &outFileExtension) {
    p_outputParameters.append(PipelineParameter(FindBranch(branch, false), outputParamName));
    p_outputNameModifier = outNameModifier;
    p_outputExtension = outFileExtension;
  }

  // Setting a name again replaces the first parameter of that name, whichever branch it was given
  // for, and keeps its position on the command line.
  void PipelineApplication::AddConstParameter(const QString &name, const QString &value) {
    for (PipelineParameter &parameter : p_parameters) {
      if (parameter.Name() == name) {
        parameter = PipelineParameter(name, value);
        return;
      }
    }
    p_parameters.append(PipelineParameter(name, value));
  }

  // Appends without looking for an earlier value, since the same name can be needed with different
  // values on different branches.
  void PipelineApplication::AddConstParameter(const QString &branch, const QString &name,
                                              const QString &value) {
    p_parameters.append(PipelineParameter(FindBranch(branch, false), name, value));
  }

  void PipelineApplication::AddParameter(const QString &name, CustomParameterValue value) {
    p_parameters.append(PipelineParameter(name, value));
  }

  void PipelineApplication::AddParameter(const QString &branch, const QString &name,
                                         CustomParameterValue value) {
    p_parameters.append(PipelineParameter(FindBranch(branch, false), name, value));
  }

  // Passes on a parameter of the calling program, read at the time of this call. When the user did
  // not enter it nothing is added. The second argument is a parameter name; a fixed value goes
  // through AddConstParameter.
  void PipelineApplication::AddParameter(const QString &inputParamName,
                                         const QString &appParamName) {
    UserInterface &ui = Application::GetUserInterface();
    if (ui.WasEntered(inputParamName)) {
      p_parameters.append(PipelineParameter(appParamName, ui.GetAsString(inputParamName)));
    }
  }

  // The branch name is looked up only when the parameter was entered, so a wrong name raises its
  // error only in such runs.
  void PipelineApplication::AddParameter(const QString &branch, const QString &inputParamName,
                                         const QString &appParamName) {
    UserInterface &ui = Application::GetUserInterface();
    if (ui.WasEntered(inputParamName)) {
      p_parameters.append(PipelineParameter(FindBranch(branch, false), appParamName,
                                            ui.GetAsString(inputParamName)));
    }
  }

  // The first parameter that applies wins, so the order of the SetInputParameter calls decides
  // when several cover the same branch.
  PipelineParameter PipelineApplication::GetInputParameter(int branch) const {
    for (const PipelineParameter &parameter : p_inputParameters) {
      if (parameter.AppliesToBranch(branch)) {
        return parameter;
      }
    }

    // An unnamed branch would give a message with empty brackets, so that case has its own text.
    if (p_inputBranches.isEmpty() || p_inputBranches.first().isEmpty()) {
      throw IException(IException::ProgrammerError,
                       "Application [" + p_name + "] in the pipeline does not have an input",
                       TAVI_FILEINFO);
    }
    throw IException(IException::ProgrammerError,
                     "Application [" + p_name + "] in the pipeline does not have an input for "
                     "branch [" + p_inputBranches.value(branch) + "]",
                     TAVI_FILEINFO);
  }

  void PipelineApplication::AddBranch(const QString &modString, NameModifierType) {
    if (modString.isEmpty()) {
      throw IException(IException::ProgrammerError, "Can not add empty branch to pipeline",
                       TAVI_FILEINFO);
    }

    // The empty name stands for no branches yet. It and its enabled flag give way to the first
    // named branch.
    if (!p_outputBranches.isEmpty() && p_outputBranches.first().isEmpty()) {
      p_outputBranches.clear();
      p_branchEnabled.clear();
    }

    // With one unnamed input, adding red and then blue gives the branches red and blue.
    if (p_inputBranches.size() == 1) {
      p_outputBranches << modString;
      p_branchEnabled << true;
    }
    else if (p_inputBranches.size() == p_outputBranches.size()) {
      // The walk runs from the last index, so that the branches appended for
      // a second modifier do not shift the ones still to be visited.
      for (int i = p_inputBranches.size() - 1; i >= 0; i--) {
        // Take inputs A and B. The first modifier red renames in place and gives A.red, B.red. The
        // second, blue, matches neither and is appended from the back, giving A.red, B.red,
        // B.blue, A.blue. Output file positions follow this order.
        const QString branch = p_inputBranches[i] + "." + modString;
        if (p_inputBranches[i] == p_outputBranches[i]) {
          p_outputBranches[i] = branch;
        }
        else {
          p_outputBranches << branch;
          p_branchEnabled << true;
        }
      }
    }
    else {
      // Reached when the two counts differ, as for a third modifier in the example above or after
      // a merged branch was cleared; here the inputs are taken from first to last.
      for (const QString &input : p_inputBranches) {
        p_outputBranches << input + "." + modString;
        p_branchEnabled << true;
      }
    }
  }

  // The full branch name is compared, so with inputs A and B the modifier red is found as A.red
  // and not as red.
  int PipelineApplication::FindBranch(const QString &name, bool input) const {
    const int index = (input ? p_inputBranches : p_outputBranches).indexOf(name);
    if (index < 0) {
      throw IException(IException::ProgrammerError,
                       "Branch [" + name + "] does not exist in the pipeline application [" +
                       p_name + "]",
                       TAVI_FILEINFO);
    }
    return index;
  }

  void PipelineApplication::EnableBranch(const QString &branch, bool enabled) {
    const int index = FindBranch(branch, false);
    if (index >= p_branchEnabled.size()) {
      p_branchEnabled.resize(index + 1);
    }
    p_branchEnabled[index] = enabled;
  }

  // An index outside the list counts as disabled, so callers may ask about a branch this program
  // does not have.
  bool PipelineApplication::BranchEnabled(int branch) const {
    return branch >= 0 && branch < p_branchEnabled.size() && p_branchEnabled[branch];
  }

  // A slash in a branch name would be taken for a folder: data/a.cub becomes data_a.cub.
  QString PipelineApplication::BranchNameInFile(const QString &branch) {
    return QString(branch).replace('/', '_');
  }

  // A disabled program is transparent: the branches leaving it are those of the nearest enabled
  // program before it, or its own inputs when there is none.
  QStringList PipelineApplication::OutputBranches() const {
    if (p_enabled) {
      return p_outputBranches;
    }
    if (Previous()) {
      return Previous()->OutputBranches();
    }
    return p_inputBranches;
  }

  QStringList PipelineApplication::InputBranches() const {
    return p_inputBranches;
  }

  // Disabled programs stay linked and are stepped over here, so enabling one again needs no
  // relinking.
  PipelineApplication *PipelineApplication::Previous() const {
    PipelineApplication *previous = p_previous;
    while (previous && !previous->Enabled()) {
      previous = previous->p_previous;
    }
    return previous;
  }

  PipelineApplication *PipelineApplication::Next() const {
    PipelineApplication *next = p_next;
    while (next && !next->Enabled()) {
      next = next->p_next;
    }
    return next;
  }

  // A program that recorded no outputs passes on those of its predecessor, so the next program
  // still finds the most recent files.
  QStringList PipelineApplication::GetOutputs() const {
    if (p_enabled && !p_outputs.isEmpty()) {
      return p_outputs;
    }
    if (Previous()) {
      return Previous()->GetOutputs();
    }
    return p_outputs;
  }

  // Falls back to the predecessor, so that a last program without an output of its own still gives
  // FinalOutput something to build the name from. The extension below works the same way.
  QString PipelineApplication::OutputNameModifier() const {
    if (!p_outputNameModifier.isEmpty() || !Previous()) {
      return p_outputNameModifier;
    }
    return Previous()->OutputNameModifier();
  }

  QString PipelineApplication::OutputExtension() const {
    if (!p_outputExtension.isEmpty() || !Previous()) {
      return p_outputExtension;
    }
    return Previous()->OutputExtension();
  }

  bool PipelineApplication::SupportsVirtualBands() const {
    return p_enabled && p_supportsVirtualBands;
  }

  void PipelineApplication::SetVirtualBands(const QStringList &bands) {
    p_virtualBands = bands;
  }

  // True when this program or an enabled one after it has an output parameter; the search runs to
  // the end of the chain.
  bool PipelineApplication::FutureOutputFileCreated() const {
    if (!p_outputParameters.isEmpty()) {
      return true;
    }
    return Next() && Next()->FutureOutputFileCreated();
  }

  // With a program following, the answer rests on the followers alone; the program's own output
  // parameters are consulted just at the end of the chain. In a, b, c where only a and b write
  // files, b is the last one with output and a is not.
  bool PipelineApplication::LastApplicationWithOutput() const {
    if (Next()) {
      return !Next()->FutureOutputFileCreated();
    }
    return !p_outputParameters.isEmpty();
  }

  // The outputs of the last writing program are the final products and must survive the cleanup;
  // its list files are still temporary.
  QStringList PipelineApplication::TemporaryFiles() const {
    if (!LastApplicationWithOutput()) {
      return p_outputs + p_temporaryFiles;
    }
    return p_temporaryFiles;
  }

  QString PipelineApplication::Name() const {
    return p_name;
  }

  bool PipelineApplication::Enabled() const {
    return p_enabled;
  }

  void PipelineApplication::Enable(bool enabled) {
    p_enabled = enabled;
  }

  void PipelineApplication::SetContinueOnError(bool continueOnError) {
    p_continueOnError = continueOnError;
  }

  bool PipelineApplication::ContinueOnError() const {
    return p_continueOnError;
  }

  QStringList PipelineApplication::ParamStrings() const {
    QStringList strings;
    for (const PipelineCommand &command : p_paramStrings) {
      strings << command.ParameterString();
    }
    return strings;
  }

  QVector<PipelineCommand> PipelineApplication::Commands() const {
    return p_paramStrings;
  }

  // Changes one side of the link. The caller has to set the matching side with SetPrevious on the
  // other program.
  void PipelineApplication::SetNext(PipelineApplication *next) {
    p_next = next;
  }

  void PipelineApplication::SetPrevious(PipelineApplication *previous) {
    p_previous = previous;
  }

  // Looks for the branch's file in the nearest enabled predecessor, then further back, and last
  // among the original inputs. A parameter asking for the previous output overrides the result.
  QString PipelineApplication::CalculateInputFile(int branch) {
    QString file;
    PipelineApplication *previous = Previous();
    if (previous) {
      // The enabled test is needed because a disabled branch has a placeholder name at its
      // position in the outputs.
      if (branch < previous->GetOutputs().size() && previous->BranchEnabled(branch)) {
        file = previous->GetOutputs()[branch];
      }
      while (file.isEmpty() && previous) {
        // A program that creates branches is where this branch begins, so there is no earlier file
        // to fall back on. If it makes red and blue, blue is disabled there and this program still
        // wants blue, that is an error. Where no branches are created, a disabled branch just
        // takes the file from further back.
        const bool createsBranches =
            previous->p_inputBranches.size() < previous->p_outputBranches.size();
        if (createsBranches && !previous->BranchEnabled(branch)) {
          throw IException(IException::ProgrammerError, "Application branches but branch is disabled",
                           TAVI_FILEINFO);
        }
        if (previous->BranchEnabled(branch) && branch < previous->GetOutputs().size()) {
          file = previous->GetOutputs()[branch];
        }
        else {
          previous = previous->Previous();
        }
      }
    }

    if (file.isEmpty()) {
      file = p_pipeline->OriginalInput(branch);
    }

    // This runs before the current branch's output is recorded. Branch 0 therefore gets the last
    // file of the programs before, and branch 1 the file this program made for branch 0, so that
    // the runs build on each other.
    for (const PipelineParameter &parameter : p_inputParameters) {
      if (parameter.AppliesToBranch(branch) && parameter.Special() == PreviousOutput) {
        file = GetRealLastOutput(false);
      }
    }
    return file;
  }

  // The flag tells whether the current output has already been recorded and must be left out. With
  // own outputs x1 and x2 the result is x1; with fewer than two it is the predecessor's last
  // output, or empty without one.
  QString PipelineApplication::GetRealLastOutput(bool skipOwnOutput) const {
    if (!skipOwnOutput) {
      const QStringList outputs = GetOutputs();
      return outputs.isEmpty() ? QString() : outputs.last();
    }

    if (p_outputs.size() >= 2) {
      const QStringList outputs = GetOutputs();
      return outputs[outputs.size() - 2];
    }

    const PipelineApplication *before = Previous();
    if (!before) {
      return QString();
    }
    const QStringList outputs = before->GetOutputs();
    return outputs.isEmpty() ? QString() : outputs.last();
  }

  // Besides returning a name this records it in p_outputs, from which later programs take their
  // inputs, so it has to run for the branches in ascending order.
  QString PipelineApplication::CalculateOutputFile(int branch) {
    const QString folder = p_pipeline->TemporaryFolder();
    if (p_outputBranches.isEmpty()) {
      return QString();
    }

    // N: the output branches that write a file; K: those of them before this branch.
    int writing = 0;
    int writingBefore = 0;
    bool branchWrites = false;
    // With three output branches and parameters for 0 and 2, a call for branch 2 counts two
    // writing branches, one of them before it.
    for (int outputBranch = 0; outputBranch < p_outputBranches.size(); outputBranch++) {
      bool hasParameter = false;
      for (const PipelineParameter &parameter : p_outputParameters) {
        hasParameter = hasParameter || parameter.AppliesToBranch(outputBranch);
      }
      if (hasParameter) {
        if (outputBranch < branch) {
          writingBefore++;
        }
        if (outputBranch == branch) {
          branchWrites = true;
        }
        writing++;
      }
    }
    // The empty name goes with addOutputParameters returning false, which drops the command,
    // unless the program has no output parameters at all.
    if (!branchWrites) {
      return QString();
    }

    const bool last = LastApplicationWithOutput();
    QString name;
    if (last) {
      // Branch names are needed in the final name only when several branches write; otherwise
      // their files would collide.
      name = p_pipeline->FinalOutput(branch, writing > 1);
    }
    else {
      // With temporary folder T, input a.cub, no output entered, modifier cal and extension cub
      // this gives T/a.cal.cub.
      name = folder + "/" + FileName(p_pipeline->FinalOutput(branch, false)).baseName() + ".";
      if (!p_outputNameModifier.isEmpty()) {
        name += p_outputNameModifier + ".";
      }
      name += p_outputExtension;
    }

    const bool createsBranches = p_inputBranches.size() < p_outputBranches.size();
    // Several branches writing temporary files would share the name built so far, so the branch
    // name is worked in as well.
    if (!last && writing != 1) {
      if (p_outputNameModifier.isEmpty()) {
        return name;
      }
      const QString branchName = folder + "/" + FileName(name).baseName() + "." +
                                 BranchNameInFile(p_outputBranches[branch]) + "." +
                                 p_outputExtension;
      // Appending only when the size equals the count before this branch keeps each file at its
      // place and stops a repeated call from recording it twice: for the second writing branch the
      // size must be 1.
      if (writingBefore == p_outputs.size()) {
        p_outputs << branchName;
      }
      if (branch == 0 && createsBranches) {
        calculateCreatedBranches();
      }
      // A branching program with one output parameter receives the common name, while the names
      // recorded for its branches are the ones later programs read.
      return createsBranches ? name : branchName;
    }

    // The name is recorded only if a modifier was given; without one, later programs go on seeing
    // the outputs of the programs before.
    if (!p_outputNameModifier.isEmpty()) {
      if (writingBefore == p_outputs.size()) {
        p_outputs << name;
      }
      if (branch == 0 && createsBranches) {
        calculateCreatedBranches();
      }
    }
    return name;
  }

  // BuildParamString loops over input branches, so outputs beyond them are recorded from here.
  // Branch 0 is being handled by the caller, and since only branch 0 triggers this call, it does
  // not recurse further.
  void PipelineApplication::calculateCreatedBranches() {
    const int count = OutputBranches().size();
    for (int outputBranch = 1; outputBranch < count; outputBranch++) {
      CalculateOutputFile(outputBranch);
    }
  }

  // One command is enough when several inputs are merged into one branch, or when the sole input
  // parameter is a list and no general parameter differs by branch. Three merged inputs thus give
  // one command instead of three.
  bool PipelineApplication::runsOnce() const {
    if (p_inputBranches.size() >= 2 && p_outputBranches.size() == 1) {
      return true;
    }
    if (p_inputParameters.size() != 1 || p_inputParameters.first().Special() != AllOutputsList) {
      return false;
    }
    for (const PipelineParameter &parameter : p_parameters) {
      const bool listed = parameter.Special() == AllOutputsList;
      // Branch -1 marks a parameter that was not tied to a branch.
      const bool everyBranch = !parameter.IsSpecial() && parameter.Branch() == -1;
      if (!listed && !everyBranch) {
        return false;
      }
    }
    return true;
  }

  // Prepares the list without writing it; the file is created when the pipeline runs the request.
  // Without an output name the program's name is used for the file.
  PipelineCommand PipelineApplication::listFileRequest(const QString &outputFile) const {
    const QString base = outputFile.isEmpty() ? p_name : FileName(outputFile).baseName();
    const QString listFile = p_pipeline->TemporaryFolder() + "/" + base + ".lis";

    QStringList entries;
    for (const PipelineApplication *app = Previous(); app; app = app->Previous()) {
      const QStringList outputs = app->GetOutputs();
      const int branches = app->OutputBranches().size();
      for (int branch = 0; branch < branches && branch < outputs.size(); branch++) {
        if (app->BranchEnabled(branch)) {
          entries << outputs[branch];
        }
      }
      // Goes back through the chain until there is an entry for each input branch, so files from
      // further back fill up what the nearest program does not supply.
      if (entries.size() >= p_inputBranches.size()) {
        break;
      }
    }
    return PipelineCommand::ListFile(listFile, entries);
  }

  // Returns false when the program has output parameters but none for this branch, which tells the
  // caller to drop the command. A program without any output parameter is still run.
  bool PipelineApplication::addOutputParameters(PipelineCommand &command, int branch,
                                                const QString &outputFile) {
    if (p_outputParameters.isEmpty()) {
      return true;
    }

    const bool createsBranches = p_inputBranches.size() < p_outputBranches.size();
    // Here one command names the files of all branches it creates, taken from the outputs recorded
    // while branch 0 was calculated.
    if (createsBranches && p_outputParameters.size() > 1) {
      for (int outputBranch = 0; outputBranch < p_outputBranches.size(); outputBranch++) {
        // With several inputs, a run supplies just the branches that grew out of its own input:
        // the run for A takes A.red and leaves out B.red.
        if (p_inputBranches.size() >= 2 &&
            !p_outputBranches[outputBranch].startsWith(p_inputBranches[branch])) {
          continue;
        }
        const QString prefix = "Application [" + p_name + "] in the pipeline branches with an "
                               "output parameter for each branch, but branch [" +
                               p_outputBranches[outputBranch] + "] has ";
        // Exactly one parameter per created branch is allowed; none or two stop the preparation
        // with an error.
        bool found = false;
        for (const PipelineParameter &parameter : p_outputParameters) {
          if (!parameter.AppliesToBranch(outputBranch)) {
            continue;
          }
          if (found) {
            throw IException(IException::ProgrammerError,
                             prefix + "multiple output files specified.", TAVI_FILEINFO);
          }
          command.AddParameter(parameter.Name(), p_outputs.value(outputBranch));
          found = true;
        }
        if (!found) {
          throw IException(IException::ProgrammerError, prefix + "no output files specified.",
                           TAVI_FILEINFO);
        }
      }
      return true;
    }

    bool found = false;
    for (const PipelineParameter &parameter : p_outputParameters) {
      if (parameter.AppliesToBranch(branch)) {
        command.AddParameter(parameter.Name(), outputFile);
        found = true;
      }
    }
    return found;
  }

  void PipelineApplication::addGeneralParameters(PipelineCommand &command, int branch,
                                                 const QString &listFile) {
    for (const PipelineParameter &parameter : p_parameters) {
      if (!parameter.AppliesToBranch(branch)) {
        continue;
      }
      if (!parameter.IsSpecial()) {
        command.AddParameter(parameter.Name(), parameter.Value());
      }
      else if (parameter.Special() == PreviousOutput) {
        // The current output is already recorded at this point, so it is skipped to reach the one
        // before it.
        command.AddParameter(parameter.Name(), GetRealLastOutput(true));
      }
      else if (parameter.Special() == AllOutputsList) {
        command.AddParameter(parameter.Name(), listFile);
      }
    }
  }

  // Clearing comes before the enabled test, so a program disabled since the last pass keeps no
  // commands or files from it.
  void PipelineApplication::BuildParamString() {
    p_paramStrings.clear();
    p_outputs.clear();
    p_temporaryFiles.clear();
    if (!p_enabled) {
      return;
    }

    QString listFile;
    bool listWritten = false;
    const bool once = runsOnce();

    for (int branch = 0; branch < p_inputBranches.size() && !(once && branch > 0); branch++) {
      if (!BranchEnabled(branch)) {
        // A placeholder keeps the outputs of later branches at their positions.
        p_outputs << p_name + "." + QString::number(branch) + ".blank";
        continue;
      }

      // The input has to be calculated first: CalculateOutputFile records this branch's file, and
      // a previous-output parameter would then pick that file as its own input.
      const QString inputFile = CalculateInputFile(branch);
      const QString outputFile = CalculateOutputFile(branch);
      const PipelineParameter input = GetInputParameter(branch);

      bool wantsList = input.Special() == AllOutputsList;
      for (const PipelineParameter &parameter : p_parameters) {
        wantsList = wantsList || parameter.Special() == AllOutputsList;
      }
      // One list serves all branches. Its request is stored ahead of the first command that uses
      // it, so the file exists when the program starts.
      if (!listWritten && wantsList) {
        const PipelineCommand request = listFileRequest(outputFile);
        listFile = request.ListFileName();
        p_temporaryFiles << listFile;
        p_paramStrings << request;
        listWritten = true;
      }

      PipelineCommand command;
      if (input.Special() == AllOutputsList) {
        command.AddParameter(input.Name(), listFile);
      }
      else {
        QString bands;
        // A single band entry applies to all branches, otherwise entries are matched by branch.
        // Bands 3 for a.cub make the input a.cub+3.
        if (p_virtualBands.size() == 1) {
          bands = "+" + p_virtualBands.first();
        }
        else if (p_virtualBands.size() == p_inputBranches.size() &&
                 !p_virtualBands[branch].isEmpty()) {
          bands = "+" + p_virtualBands[branch];
        }
        command.AddParameter(input.Name(), inputFile + bands);
      }

      // No output belongs to this branch, so the program is not run for it.
      if (!addOutputParameters(command, branch, outputFile)) {
        continue;
      }
      addGeneralParameters(command, branch, listFile);

      // This also applies to programs that read a list, although the file name itself is not on
      // their command line.
      if (inputFile.isEmpty()) {
        throw IException(IException::ProgrammerError,
                         "There was a problem with calculating the inputs for program [" +
                         p_name + "]. Please verify your program is not setting outputs for "
                         "branches that don't have input.",
                         TAVI_FILEINFO);
      }
      p_paramStrings << command;
    }
  }
}
