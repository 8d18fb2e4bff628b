/*
 * Links sibling programs over the original inputs and works out the files that connect them before
 * anything runs. Inputs have to be set before programs are appended, because the first program
 * copies the input branches when it is created. Run and the stream operator both start with
 * Prepare, which has the programs build their commands in chain order and may add or drop a
 * band-selection step. Programs and identifiers sit in two lists of equal length, a pause being a
 * null entry, while input files, branch names and bands share one index, the branch number.
 */
#include "Pipeline.h"

#include <iostream>
#include <vector>

#include <QFile>

#include "Application.h"
#include "CubeAttributeInput.h"
#include "FileName.h"
#include "IException.h"
#include "PipelineApplication.h"
#include "Preference.h"
#include "ProgramLauncher.h"
#include "Progress.h"
#include "PvlGroup.h"
#include "TextFile.h"
#include "UserInterface.h"

namespace Tavi {
  namespace {
    // Appended to the end of the chain when bands were asked for and no enabled program in it can
    // take them.
    const char *const bandStepProgram = "bandpick";
    // AddToPipeline refuses duplicates, so a caller using this identifier for its own program
    // would make appending the band step throw.
    const char *const bandStepIdentifier = "~PIPELINE_RESERVED_FOR_BANDS~";
  }

  Pipeline::Pipeline(const QString &procAppName)
      : p_resumeIndex(-1), p_callerName(procAppName), p_keepTemporary(false),
        p_bandStepAppended(false), p_outputsFromInputNames(false), p_continueOnError(false) {
  }

  Pipeline::~Pipeline() = default;

  // Takes a string literal directly to the parameter-name overload, so that it is not read as a
  // file name.
  void Pipeline::SetInputFile(const char *inputParam) {
    SetInputFile(QString(inputParam));
  }

  // Adds an input rather than replacing the earlier ones: two calls give the pipeline two
  // branches, named after the two parameters.
  void Pipeline::SetInputFile(const QString &inputParam) {
    UserInterface &ui = Application::GetUserInterface();
    // The attribute text is empty, or "+" and the words joined by "+".
    appendInput(ui.GetFileName(inputParam, ""), inputParam,
                ui.GetInputAttribute(inputParam).toString());
  }

  // The bands stay empty when no second parameter is named or the user did not enter it, and
  // preparePass then sees no band request from this input.
  void Pipeline::SetInputFile(const QString &inputParam, const QString &virtualBandsParam) {
    UserInterface &ui = Application::GetUserInterface();
    QString bands;
    if (!virtualBandsParam.isEmpty() && ui.WasEntered(virtualBandsParam)) {
      bands = ui.GetAsString(virtualBandsParam);
    }
    appendInput(ui.GetAsString(inputParam), inputParam, bands);
  }

  void Pipeline::SetInputListFile(const char *inputParam) {
    SetInputListFile(QString(inputParam));
  }

  // Branches are named after the parameter and the line number: with FROMLIST and a list of two
  // files they are FROMLIST1 and FROMLIST2.
  void Pipeline::SetInputListFile(const QString &inputParam) {
    const QString listFile = Application::GetUserInterface().GetFileName(inputParam, "");
    appendListFileInputs(FileName(listFile).expanded(), inputParam);
  }

  void Pipeline::SetOutputFile(const char *outputParam) {
    SetOutputFile(QString(outputParam));
  }

  // When the parameter was not entered the list stays empty, and FinalOutput then derives the name
  // from the first original input.
  void Pipeline::SetOutputFile(const QString &outputParam) {
    UserInterface &ui = Application::GetUserInterface();
    p_finalOutputs.clear();
    if (ui.WasEntered(outputParam)) {
      p_finalOutputs << ui.GetAsString(outputParam);
    }
  }

  void Pipeline::SetOutputListFile(const char *outputFileNameParam) {
    SetOutputListFile(QString(outputFileNameParam));
  }

  // An entered parameter names a list file and is handled by the FileName overload. Otherwise the
  // names come from the inputs known at this moment, so the inputs must be set before this call.
  void Pipeline::SetOutputListFile(const QString &outputFileNameParam) {
    UserInterface &ui = Application::GetUserInterface();
    if (ui.WasEntered(outputFileNameParam)) {
      SetOutputListFile(FileName(ui.GetFileName(outputFileNameParam, "")));
      return;
    }
    p_finalOutputs.clear();
    for (const QString &input : p_inputFiles) {
      p_finalOutputs << FileName(input).name();
    }
    p_outputsFromInputNames = true;
  }

  // The file name doubles as the branch name, so a branch can contain slashes; BranchNameInFile
  // replaces them before the branch becomes part of a file name.
  void Pipeline::SetInputFile(const FileName &inputFile) {
    appendInput(inputFile.original(), inputFile.original(), QString());
  }

  void Pipeline::SetInputListFile(const FileName &inputFileName) {
    appendListFileInputs(inputFileName.expanded(), inputFileName.expanded() + " ");
  }

  void Pipeline::SetOutputFile(const FileName &outputFile) {
    p_finalOutputs.clear();
    p_finalOutputs << outputFile.expanded();
  }

  // Line n of the list names the output of branch n - 1. Clearing the flag makes FinalOutput
  // return two or more such names exactly as listed, without modifiers.
  void Pipeline::SetOutputListFile(const FileName &outputFileNameList) {
    p_finalOutputs = readListFile(outputFileNameList.expanded());
    p_outputsFromInputNames = false;
  }

  void Pipeline::KeepTemporaryFiles(bool keep) {
    p_keepTemporary = keep;
  }

  void Pipeline::SetContinueOnError(bool continueOnError) {
    p_continueOnError = continueOnError;
  }

  // The three lists grow together here, which keeps one index valid for all of them.
  void Pipeline::appendInput(const QString &file, const QString &branch, const QString &bands) {
    p_inputFiles << file;
    p_inputBranchNames << branch;
    p_inputBands << bands;
  }

  // Besides the inputs this appends a default output name for each line. The SetOutput methods
  // clear or replace those names, so an output set before the list file would end up mixed with
  // them.
  void Pipeline::appendListFileInputs(const QString &listFile, const QString &branchPrefix) {
    const QStringList lines = readListFile(listFile);
    for (int line = 0; line < lines.size(); line++) {
      appendInput(lines[line], branchPrefix + QString::number(line + 1), QString());
      p_finalOutputs << FileName(lines[line]).name();
    }
    p_outputsFromInputNames = true;
  }

  QStringList Pipeline::readListFile(const QString &listFile) {
    TextFile file(listFile, "input", "");
    // Read whole, so that a last line without its line feed is a name too.
    std::vector<QString> lines;
    file.GetFile(lines, 0, false);
    return QStringList(lines.begin(), lines.end());
  }

  // The program name serves as identifier here, so a program that occurs twice in the chain needs
  // the two-argument overload for its second occurrence.
  void Pipeline::AddToPipeline(const QString &appname) {
    if (p_identifiers.contains(appname)) {
      throw IException(IException::ProgrammerError,
                       "The application identifier [" + appname + "] is not unique. Please use "
                       "the other AddToPipeline method providing a unique identifier",
                       TAVI_FILEINFO);
    }
    AddToPipeline(appname, appname);
  }

  void Pipeline::AddToPipeline(const QString &appname, const QString &identifier) {
    if (p_identifiers.contains(identifier)) {
      throw IException(IException::ProgrammerError,
                       "The application identifier [" + identifier + "] is not unique. "
                       "Please providing a unique identifier",
                       TAVI_FILEINFO);
    }

    // The band-selection step always stays last: take it off, append, put it back.
    std::unique_ptr<PipelineApplication> bandStep;
    if (p_bandStepAppended) {
      bandStep = std::move(p_applications.back());
      p_applications.pop_back();
      p_identifiers.removeLast();
      // The program before the detached step must not keep pointing at it while the new one is
      // linked in.
      if (PipelineApplication *last = lastApplication()) {
        last->SetNext(nullptr);
      }
    }

    // Pauses are skipped, so programs on both sides of a pause are still linked and pass files on.
    // The new program copies the output branches of its predecessor now, so the predecessor's
    // branches have to be added before this call.
    PipelineApplication *last = lastApplication();
    if (last) {
      p_applications.push_back(std::make_unique<PipelineApplication>(appname, last));
    }
    else {
      p_applications.push_back(std::make_unique<PipelineApplication>(appname, this));
    }
    p_identifiers << identifier;

    // The constructor has already linked the new program to its predecessor; what remains is the
    // link between the new program and the band step, in both directions.
    if (bandStep) {
      PipelineApplication *added = p_applications.back().get();
      bandStep->SetPrevious(added);
      added->SetNext(bandStep.get());
      p_applications.push_back(std::move(bandStep));
      p_identifiers << bandStepIdentifier;
    }
  }

  // The empty identifier keeps both lists equally long, so an index found in p_identifiers is also
  // right for p_applications.
  void Pipeline::AddPause() {
    p_applications.push_back(nullptr);
    p_identifiers << QString();
  }

  // Pauses count as entries: after one program, a pause and a second program, the second program
  // has index 2.
  PipelineApplication *Pipeline::Application(int index) {
    if (index < 0 || index >= static_cast<int>(p_applications.size())) {
      throw IException(IException::ProgrammerError,
                       "Index [" + QString::number(index) + "] out of bounds", TAVI_FILEINFO);
    }
    return p_applications[index].get();
  }

  PipelineApplication *Pipeline::Application(const QString &identifier) {
    const int index = p_identifiers.indexOf(identifier);
    if (index < 0) {
      throw IException(IException::ProgrammerError,
                       "Application identified by [" + identifier +
                       "] has not been added to the pipeline",
                       TAVI_FILEINFO);
    }
    return p_applications[index].get();
  }

  // Disables the programs ahead of the first one with this program name, not identifier. In a
  // chain a, b, c the name b disables a. Nothing is enabled here, and when the name is not found
  // the whole chain has been disabled by the time the exception is thrown.
  void Pipeline::SetFirstApplication(const QString &appname) {
    for (const auto &app : p_applications) {
      if (!app) {
        continue;
      }
      if (app->Name() == appname) {
        return;
      }
      app->Enable(false);
    }
    throw IException(IException::ProgrammerError,
                     "Pipeline could not find application [" + appname + "]", TAVI_FILEINFO);
  }

  // Works like SetFirstApplication from the other end, so with a program that occurs twice the
  // later occurrence becomes the last one.
  void Pipeline::SetLastApplication(const QString &appname) {
    for (auto app = p_applications.rbegin(); app != p_applications.rend(); ++app) {
      if (!*app) {
        continue;
      }
      if ((*app)->Name() == appname) {
        return;
      }
      (*app)->Enable(false);
    }
    throw IException(IException::ProgrammerError,
                     "Pipeline could not find application [" + appname + "]", TAVI_FILEINFO);
  }

  // Undoes SetFirstApplication and SetLastApplication, and also any program the caller disabled
  // directly.
  void Pipeline::EnableAllApplications() {
    for (const auto &app : p_applications) {
      if (app) {
        app->Enable(true);
      }
    }
  }

  // Disabled programs count too; a caller that needs an enabled one has to step back with
  // Previous, as FinalOutput does.
  PipelineApplication *Pipeline::lastApplication() const {
    for (auto app = p_applications.rbegin(); app != p_applications.rend(); ++app) {
      if (*app) {
        return app->get();
      }
    }
    return nullptr;
  }

  // Drops the last entry without looking at what it is, so the caller must know that the band step
  // is there.
  void Pipeline::removeBandStep() {
    p_applications.pop_back();
    p_identifiers.removeLast();
    if (PipelineApplication *last = lastApplication()) {
      last->SetNext(nullptr);
    }
    p_bandStepAppended = false;
  }

  // The flag is set after AddToPipeline has returned. Were it set before, AddToPipeline would take
  // the caller's last program for the band step and detach it.
  void Pipeline::appendBandStep() {
    AddToPipeline(bandStepProgram, bandStepIdentifier);
    PipelineApplication *bandStep = p_applications.back().get();
    // Declaring band support lets the next pass hand the bands to this step, which ends the
    // request.
    bandStep->SetInputParameter("FROM", true);
    bandStep->SetOutputParameter("TO", "final", "cub");
    p_bandStepAppended = true;
  }

  // A pass asks for a repeat only after it added or removed the band step. Each pass rebuilds the
  // names and commands from nothing, so calling this again, as each Run does, leaves no leftovers.
  void Pipeline::Prepare() {
    if (p_applications.empty()) {
      return;
    }
    while (!preparePass()) {
    }
  }

  //! One preparation pass; false when the chain changed and the pass must be made again.
  bool Pipeline::preparePass() {
    // One input with bands is enough to make a request for the whole chain.
    bool bandsRequested = false;
    for (const QString &bands : p_inputBands) {
      bandsRequested = bandsRequested || !bands.isEmpty();
    }

    QStringList temporaryNames;
    bool restart = false;
    bool enabledSeen = false;
    for (int index = 0; index < static_cast<int>(p_applications.size()) && !restart; index++) {
      PipelineApplication *app = p_applications[index].get();
      if (!app) {
        continue;
      }

      // The first enabled program that supports bands takes the complete list and clears the
      // request, so the bands are applied once and later programs get an empty list.
      if (bandsRequested && app->SupportsVirtualBands()) {
        // With several inputs only the entry at index 0 may select bands. This also stops an
        // appended band step that follows other programs.
        if (index != 0 && p_inputFiles.size() > 1) {
          throw IException(IException::ProgrammerError,
                           "If multiple original inputs were set in the pipeline, the first "
                           "application must support virtual bands.",
                           TAVI_FILEINFO);
        }
        app->SetVirtualBands(p_inputBands);
        if (p_bandStepAppended && index != static_cast<int>(p_applications.size()) - 1) {
          // An earlier program selects the bands now; the appended step is not needed.
          removeBandStep();
          restart = true;
          continue;
        }
        bandsRequested = false;
      }
      else {
        // Removes bands that an earlier pass may have given to this program.
        app->SetVirtualBands(QStringList());
      }

      // Chain order matters: a program works out its inputs from the outputs its predecessors have
      // just recorded.
      app->BuildParamString();
      for (const QString &name : app->TemporaryFiles()) {
        // Placeholders for disabled branches are not files and must not count as naming conflicts.
        if (!name.contains("blank")) {
          temporaryNames << name;
        }
      }

      // The first enabled program reads the original inputs, so it needs one branch for each of
      // them. If program a merges three inputs into one and b follows, starting at b gives one
      // branch against three inputs and throws.
      if (!enabledSeen && app->Enabled()) {
        if (app->InputBranches().size() != p_inputFiles.size()) {
          throw IException(IException::ProgrammerError,
                           "The program [" + app->Name() + "] can not be the first in the "
                           "pipeline because it must be run multiple times with unspecified "
                           "varying inputs",
                           TAVI_FILEINFO);
        }
        enabledSeen = true;
      }
    }

    if (!restart) {
      if (!enabledSeen) {
        throw IException(IException::ProgrammerError, "No applications are enabled in the pipeline",
                         TAVI_FILEINFO);
      }
      checkTemporaryNames(temporaryNames);
      // The request is still open, so no program took the bands; the band step is added and the
      // pass repeated to give it its commands.
      if (bandsRequested) {
        appendBandStep();
        restart = true;
      }
    }

    // A band step appended just above has no outputs yet; GetOutputs then answers with those of
    // the enabled programs before it.
    PipelineApplication *last = lastApplication();
    if (!last || last->GetOutputs().isEmpty()) {
      throw IException(IException::ProgrammerError,
                       "There are no outputted files in the pipeline. At least one program must "
                       "generate an output file.",
                       TAVI_FILEINFO);
    }
    return !restart;
  }

  // Two steps writing the same temporary file would overwrite each other's data, for example two
  // programs given the same name modifier and extension.
  void Pipeline::checkTemporaryNames(const QStringList &names) const {
    for (int first = 0; first < names.size(); first++) {
      if (names.indexOf(names[first], first + 1) >= 0) {
        throw IException(IException::ProgrammerError,
                         "There is a conflict with the temporary file naming. The temporary file [" +
                         names[first] + "] is created twice.",
                         TAVI_FILEINFO);
      }
    }
  }

  // p_resumeIndex holds the last entry dealt with, -1 before a fresh start. For a, pause, b the
  // first Run starts at 0 and stops with 1, the second starts at 2 and resets to -1. Prepare comes
  // before the increment, so an exception from it leaves the resume position unchanged.
  void Pipeline::Run() {
    Prepare();

    p_resumeIndex++;
    Progress pipelineProgress;
    pipelineProgress.SetText(p_callerName);
    pipelineProgress.SetMaximumSteps(1);
    pipelineProgress.CheckStatus();

    for (int index = p_resumeIndex; index < static_cast<int>(p_applications.size()); index++) {
      PipelineApplication *app = p_applications[index].get();
      // Returning here skips the removal below, because programs after the pause still need the
      // temporary files.
      if (!app) {
        p_resumeIndex = index;
        return;
      }
      if (!app->Enabled()) {
        continue;
      }

      // If entry 2 fails, 1 is stored and the increment in the next Run leads back to 2.
      try {
        runEntry(*app);
      }
      catch (...) {
        // The next Run starts again with the step that failed.
        p_resumeIndex = index - 1;
        throw;
      }
    }

    // Reached once the end of the chain is passed, so this also covers files made before an
    // earlier pause.
    if (!p_keepTemporary) {
      removeTemporaryFiles();
    }
    p_resumeIndex = -1;
  }

  // A program can have several commands, such as one per branch, and they run in the order
  // BuildParamString stored them.
  void Pipeline::runEntry(PipelineApplication &app) {
    Progress appProgress;
    appProgress.SetText("Running " + app.Name());
    appProgress.SetMaximumSteps(1);
    appProgress.CheckStatus();

    for (const PipelineCommand &command : app.Commands()) {
      // The request stands ahead of the command that reads the list. It is handled outside the try
      // block, so a failure to write the list stops the run even when errors are to be continued.
      if (command.IsListFile()) {
        TextFile listFile(command.ListFileName(), "overwrite", "");
        for (const QString &line : command.ListFileLines()) {
          listFile.PutLine(line);
        }
        // Closed here, so that a list the disk did not take stops the pipeline.
        listFile.Close();
        continue;
      }

      // Either the pipeline's or the program's own setting is enough to go on with the next
      // command. Exceptions of types other than IException still end the run.
      try {
        ProgramLauncher::RunTaviProgram(app.Name(), command.Arguments());
      }
      catch (IException &e) {
        if (!p_continueOnError && !app.ContinueOnError()) {
          throw;
        }
        e.print();
        std::cerr << "Continuing ......" << std::endl;
      }
    }
  }

  void Pipeline::removeTemporaryFiles() {
    for (const auto &app : p_applications) {
      if (!app || !app->Enabled()) {
        continue;
      }
      // QFile::remove reports a missing file through its return value, which is ignored, so
      // placeholders and files a failed program did not write cause no error.
      for (const QString &name : app->TemporaryFiles()) {
        QFile::remove(name);
      }
    }
  }

  // Two or more explicit output names are returned as they are. Names taken from an input list, or
  // a missing output, are rebuilt from the original input in the current folder, and a single
  // given output keeps its folder and gains the branch name when modifiers are wanted.
  QString Pipeline::FinalOutput(int branch, bool addModifiers) {
    QString output = p_finalOutputs.isEmpty() ? QString() : p_finalOutputs.first();
    if (p_applications.empty()) {
      return output;
    }

    const int finalCount = p_finalOutputs.size();
    if (finalCount >= 2) {
      if (branch < 0 || branch >= finalCount) {
        throw IException(IException::ProgrammerError,
                         "Output not set for branch [" + QString::number(branch) + "]",
                         TAVI_FILEINFO);
      }
      if (!p_outputsFromInputNames) {
        return p_finalOutputs[branch];
      }
      output = p_finalOutputs[branch];
      addModifiers = true;
    }

    // A disabled last program writes nothing, so the nearest enabled one before it supplies
    // branches, modifier and extension.
    PipelineApplication *naming = lastApplication();
    if (naming && !naming->Enabled()) {
      naming = naming->Previous();
    }
    if (!naming) {
      return output;
    }

    const QStringList branches = naming->OutputBranches();
    // With input a.cub, no output and extension cub the name is ./a.cub, or ./a.red.cub for a
    // branch red among several. With a list of a.cub and b.cub and modifier cal, branch 1 gives
    // ./b.cal.cub.
    if (output.isEmpty() || finalCount >= 2) {
      const QString input = output.isEmpty() ? OriginalInput(0) : OriginalInput(branch);
      output = "./" + FileName(input).baseName();
      if (addModifiers) {
        if (branches.size() != 1) {
          output += "." + (finalCount < 2
                               ? PipelineApplication::BranchNameInFile(branches.value(branch))
                               : naming->OutputNameModifier());
        }
        else if (finalCount >= 2) {
          output += "." + naming->OutputNameModifier();
        }
      }
      return output + "." + naming->OutputExtension();
    }

    if (!addModifiers) {
      return output;
    }
    // For out.cub and branch red this gives out.red.cub in the folder of out.cub.
    const FileName file(output);
    return file.path() + "/" + file.baseName() + "." +
           PipelineApplication::BranchNameInFile(branches.value(branch)) + "." +
           naming->OutputExtension();
  }

  QString Pipeline::TemporaryFolder() const {
    return Preference::Preferences().findGroup("DataDirectory")["Temporary"][0];
  }

  // A branch beyond the inputs yields an empty string, which BuildParamString turns into an error
  // about the program's inputs.
  QString Pipeline::OriginalInput(int branch) const {
    return p_inputFiles.value(branch);
  }

  QStringList Pipeline::OriginalBranches() const {
    return p_inputBranchNames;
  }

  // Prints the commands of the whole chain, past any pauses, without running them. Prepare can
  // change the chain, so the pipeline is not const.
  std::ostream &operator<<(std::ostream &os, Pipeline &pipeline) {
    pipeline.Prepare();

    const QString banner =
        "PIPELINE -------> " + pipeline.p_callerName + " <------- PIPELINE";
    if (!pipeline.p_callerName.isEmpty()) {
      os << banner.toStdString() << std::endl;
    }

    for (const auto &app : pipeline.p_applications) {
      if (!app || !app->Enabled()) {
        continue;
      }
      for (const PipelineCommand &command : app->Commands()) {
        os << command.ListingLine(app->Name()).toStdString() << std::endl;
      }
    }

    if (!pipeline.p_keepTemporary) {
      for (const auto &app : pipeline.p_applications) {
        if (!app || !app->Enabled()) {
          continue;
        }
        for (const QString &name : app->TemporaryFiles()) {
          // Unlike the real removal, a listing would show the placeholders, so they are filtered
          // out.
          if (!name.contains("blank")) {
            os << PipelineCommand::RemovalLine(name).toStdString() << std::endl;
          }
        }
      }
    }

    if (!pipeline.p_callerName.isEmpty()) {
      os << banner.toStdString() << std::endl;
    }
    return os;
  }
}
