/*
 * Opens, creates, checks and closes the cubes of a processing run. InputCubes and OutputCubes list
 * the cubes in use, while p_ownedCubes holds those that are to be deleted here, so a cube handed
 * in by a caller can be listed without being owned. The first input is the model for the others:
 * new outputs take their default size, pixel type, range, labels and blobs from it, which is why
 * inputs have to be set before outputs. Ending the process closes the owned cubes, or passes the
 * outputs on to the caller.
 */
#include "Process.h"

#include <QDir>

#include <algorithm>

#include "Application.h"
#include "Blob.h"
#include "Cube.h"
#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "FileIdentity.h"
#include "FileName.h"
#include "History.h"
#include "IException.h"
#include "LineManager.h"
#include "Preference.h"
#include "Progress.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "Statistics.h"
#include "UserInterface.h"

namespace Tavi {
  namespace {
    // Every output gets this much label space beyond the first input's label,
    // so programs can add groups without the label overflowing into the pixels.
    const int extraLabelBytes = 6144;

    const QString cubeObjectName = "TaviCube";

    // File and line come from the caller's TAVI_FILEINFO, so the error names the check that failed
    // and not this helper.
    void failUser(const QString &message, const char *file, int line) {
      throw IException(IException::UserError, message, file, line);
    }

    void failProgrammer(const QString &message, const char *file, int line) {
      throw IException(IException::ProgrammerError, message, file, line);
    }

    //! One dimension a driver may need cubes to share, with the word its messages use.
    struct DimensionCheck {
      // A single bit, so that callers can combine several dimensions in one mask.
      int flag;
      const char *word;
      int (Cube::*count)() const;
    };

    // The flags are Process::SharedDimension's. Lines before samples before bands:
    // the order the checks have always been reported in.
    const DimensionCheck dimensionChecks[] = {
      {1, "lines", &Cube::lineCount},
      {2, "samples", &Cube::sampleCount},
      {4, "bands", &Cube::bandCount},
    };
  }


  Process::Process()
      : p_progress(new Tavi::Progress),
        p_propagateLabels(true),
        p_propagateTables(true),
        p_propagatePolygons(true),
        p_propagateHistory(true),
        p_propagateOriginalLabel(true) {
    p_progress->SetText("Working");
  }


  Process::~Process() {
    try {
      // The qualified name runs this class's own closing: by the time this destructor runs, any
      // derived part of the object is already gone.
      Process::EndProcess();
    }
    catch (IException &) {
      // A destructor cannot report; EndProcess() is the place to see close errors.
    }
  }


  void Process::StartProcess(void funct()) {
    funct();
  }


  void Process::EndProcess() {
    Process::Finalize();
  }


  void Process::Finalize() {
    ClearCubes();
  }


  std::vector<std::unique_ptr<Cube>> Process::EndProcessHandingOverOutputs() {
    std::vector<std::unique_ptr<Cube>> outputs;
    // ClearOutputCubes() looks at this pointer and, while it is set, moves owned outputs into the
    // vector instead of closing them. It points to a local variable, so it is reset on the error
    // path as well as on the normal one.
    p_handedOver = &outputs;
    try {
      EndProcess();
    }
    catch (IException &) {
      p_handedOver = nullptr;
      throw;
    }
    p_handedOver = nullptr;
    return outputs;
  }


  Cube *Process::SetInputCube(const QString &parameter, int requirements) {
    UserInterface &ui = Application::GetUserInterface();
    const QString fileName = ui.GetFileName(parameter, "");
    const CubeAttributeInput att = ui.GetInputAttribute(parameter);
    return SetInputCube(fileName, att, requirements);
  }


  Cube *Process::SetInputCube(const QString &fileName, const CubeAttributeInput &att,
                              int requirements) {
    std::unique_ptr<Cube> cube(new Cube);
    if (!att.bands().empty()) {
      cube->setVirtualBands(att.bands());
    }
    cube->open(fileName, (requirements & ReadWrite) ? "rw" : "r");
    // The check comes before the cube is listed, so InputCubes[0] is still an earlier cube and the
    // first input is not compared with itself. If it fails, the unique_ptr deletes the cube and
    // the lists stay as they were.
    checkRequirements(*cube, fileName, requirements);

    // The plain pointer is taken before the move, which leaves the unique_ptr empty.
    Cube *opened = cube.get();
    p_ownedCubes.push_back(std::move(cube));
    InputCubes.push_back(opened);
    return opened;
  }


  // The cube stays the caller's: it is listed but not owned, so ending the process neither closes
  // nor deletes it. No size or band requirements are checked on this path.
  void Process::SetInputCube(Cube *inCube) {
    if (!inCube || !inCube->isOpen()) {
      throw IException(IException::UserError, "Input cube does not exist", TAVI_FILEINFO);
    }
    AddInputCube(inCube, false);
  }


  Cube *Process::SetOutputCube(const QString &parameter) {
    if (InputCubes.empty()) {
      throw IException(IException::ProgrammerError,
                       "No input images have been selected ... therefore"
                       "the output image size can not be determined",
                       TAVI_FILEINFO);
    }
    const Cube &first = *InputCubes[0];
    return SetOutputCube(parameter, first.sampleCount(), first.lineCount(), first.bandCount());
  }


  Cube *Process::SetOutputCube(const QString &parameter, int samples, int lines, int bands) {
    // Checked before the user interface is asked for anything; the overload called below checks
    // again because it can also be called directly.
    checkOutputSize(samples, lines, bands);
    UserInterface &ui = Application::GetUserInterface();
    const QString fileName = ui.GetFileName(parameter, "");
    const CubeAttributeOutput att = ui.GetOutputAttribute(parameter);
    return SetOutputCube(fileName, att, samples, lines, bands);
  }


  // Settings, range, label space and the file check all come before create(), so a refusal there
  // happens before the cube is created. Labels, blobs and history need the created cube and follow
  // it. The cube joins the lists last, once everything has succeeded.
  Cube *Process::SetOutputCube(const QString &fileName, const CubeAttributeOutput &att,
                               int samples, int lines, int bands) {
    checkOutputSize(samples, lines, bands);

    std::unique_ptr<Cube> cube(new Cube);
    cube->setDimensions(samples, lines, bands);
    cube->setByteOrder(att.byteOrder());
    cube->setFormat(att.fileFormat());
    cube->setLabelsAttached(att.labelAttachment() == Attached);

    if (att.propagatePixelType()) {
      if (InputCubes.empty()) {
        throw IException(IException::ProgrammerError,
                         "You told me to propagate PixelType from input to output"
                         " cube but there are no input cubes loaded",
                         TAVI_FILEINFO);
      }
      cube->setPixelType(InputCubes[0]->pixelType());
    }
    else {
      cube->setPixelType(att.pixelType());
    }

    // Has to follow setPixelType(), because the choice of base and multiplier depends on the
    // output's pixel type.
    applyPixelRange(*cube, att, fileName);
    reserveLabelSpace(*cube);
    CheckOutputFiles(cube->filesCreatedBy(fileName));
    cube->create(fileName);
    try {
      propagateFirstInput(*cube);
      WriteHistory(*cube);
    }
    catch (IException &) {
      // A cube left without what was to be copied into it is no output.
      cube->close(true);
      throw;
    }

    // From here the process owns the cube; the returned pointer is good until the cube is released
    // or handed over.
    Cube *created = cube.get();
    p_ownedCubes.push_back(std::move(cube));
    OutputCubes.push_back(created);
    return created;
  }


  void Process::CheckOutputFiles(const QStringList &outputFiles) const {
    FileIdentity::refuseOutputOverInput(outputFiles, inputFileNames());
  }


  QStringList Process::inputFileNames() const {
    QStringList files;
    for (const Cube *cube : InputCubes) {
      // One cube can contribute several files, and all of them count as inputs for the check.
      files += cube->fileNames();
    }
    return files;
  }


  /**
   * Closes and removes every output cube the process created, for a run
   * that failed part-way: a half-written cube must not pass for a product.
   * Outputs handed in by the caller stay as they are.
   */
  void Process::discardOutputCubes() {
    std::vector<Cube *> kept;
    for (Cube *cube : OutputCubes) {
      // The unique_ptr lives for one pass of the loop, so an owned cube is deleted at its end even
      // when close() throws. A null result marks a cube that belongs to the caller, which stays in
      // the list.
      const std::unique_ptr<Cube> owned = takeOwned(cube);
      if (!owned) {
        kept.push_back(cube);
        continue;
      }
      try {
        owned->close(true);
      }
      catch (IException &) {
        // The run's own error is the one to report.
      }
    }
    OutputCubes = kept;
  }


  // With owned set, the process takes over deletion. A cube may be passed as owned only once,
  // since two owners would both delete it.
  void Process::AddInputCube(Cube *cube, bool owned) {
    if (owned) {
      p_ownedCubes.emplace_back(cube);
    }
    InputCubes.push_back(cube);
  }


  void Process::AddOutputCube(Cube *cube, bool owned) {
    if (owned) {
      p_ownedCubes.emplace_back(cube);
    }
    OutputCubes.push_back(cube);
  }


  // The propagation switches are read while SetOutputCube() creates an output, so they must be set
  // before that call; changing them later does not affect outputs that already exist.
  void Process::PropagateLabels(bool propagate) {
    p_propagateLabels = propagate;
  }


  void Process::PropagateTables(bool propagate) {
    p_propagateTables = propagate;
  }


  void Process::PropagatePolygons(bool propagate) {
    p_propagatePolygons = propagate;
  }


  void Process::PropagateHistory(bool propagate) {
    p_propagateHistory = propagate;
  }


  void Process::PropagateOriginalLabel(bool propagate) {
    p_propagateOriginalLabel = propagate;
  }


  // Unlike the switch of the same name, this works at once and on the outputs listed so far, so it
  // must follow SetOutputCube(). With no outputs it only reads the file. The p_propagateLabels
  // switch plays no part here.
  void Process::PropagateLabels(const QString &fileName) {
    Pvl label(fileName);
    const PvlObject &source = label.findObject(cubeObjectName);
    for (Cube *output : OutputCubes) {
      PvlObject &target = output->label()->findObject(cubeObjectName);
      for (int g = 0; g < source.groups(); g++) {
        target.addGroup(source.group(g));
      }
      if (label.hasObject("NaifKeywords")) {
        output->label()->addObject(label.findObject("NaifKeywords"));
      }
    }
  }


  // Adds the file's tables to each output that exists at the time of the call, whatever the table
  // switch says.
  void Process::PropagateTables(const QString &fileName) {
    Cube source;
    source.open(fileName);
    for (Cube *output : OutputCubes) {
      copyBlobs(source, *output, "Table");
    }
  }


  /**
   * A first input with histories passes each on with this run's entry added;
   * otherwise the cube gets a history of its own with the one entry. Without
   * an application object there is no run to record.
   */
  void Process::WriteHistory(Cube &cube) {
    if (!p_propagateHistory || !iApp) {
      return;
    }

    bool written = false;
    if (!InputCubes.empty()) {
      // Histories of further inputs are not carried over.
      const Cube &first = *InputCubes[0];
      const Pvl &label = *first.label();
      for (int o = 0; o < label.objects(); o++) {
        const PvlObject &object = label.object(o);
        if (!PvlKeyword::stringEqual(object.name(), "History")) {
          continue;
        }
        History history(object["Name"][0]);
        first.read(history);
        history.AddEntry();
        cube.write(history);
        written = true;
      }
    }

    if (!written) {
      History history(cubeObjectName);
      history.AddEntry();
      cube.write(history);
    }
  }


  // Reads every input completely, line by line, and feeds each line to two accumulators, one for
  // its band and one for the whole cube. Results are appended in input order, so after a single
  // call index i in both result lists belongs to InputCubes[i].
  void Process::CalculateStatistics() {
    const int inputs = int(InputCubes.size());
    for (int i = 0; i < inputs; i++) {
      Cube &cube = *InputCubes[i];
      std::unique_ptr<Statistics> cubeStats(new Statistics);
      LineManager line(cube);

      // The namespace is spelled out because inside this class the plain name Progress means the
      // member function.
      Tavi::Progress progress;
      progress.SetText("Calculating statistics for cube " + QString::number(i + 1) + " of " +
                       QString::number(inputs));
      // One step for each line of each band: 1000 lines and 3 bands give 3000 steps. CheckStatus()
      // is called once before the loops and then once per line.
      progress.SetMaximumSteps(cube.lineCount() * cube.bandCount());
      progress.CheckStatus();

      std::vector<std::unique_ptr<Statistics>> bandStats;
      for (int band = 1; band <= cube.bandCount(); band++) {
        std::unique_ptr<Statistics> stats(new Statistics);
        for (int l = 1; l <= cube.lineCount(); l++) {
          line.SetLine(l, band);
          cube.read(line);
          stats->AddData(line.DoubleData(), line.size());
          cubeStats->AddData(line.DoubleData(), line.size());
          progress.CheckStatus();
        }
        // Bands count from 1 but the vector from 0, so band 1 is found at index 0.
        bandStats.push_back(std::move(stats));
      }
      p_bandStats.push_back(std::move(bandStats));
      p_cubeStats.push_back(std::move(cubeStats));
    }
  }


  // The pointers remain the process's property and must not be deleted by the caller. An index
  // without statistics, including any index before CalculateStatistics() has run, gives an empty
  // list.
  std::vector<Statistics *> Process::BandStatistics(unsigned int index) const {
    std::vector<Statistics *> stats;
    if (index < p_bandStats.size()) {
      for (const std::unique_ptr<Statistics> &band : p_bandStats[index]) {
        stats.push_back(band.get());
      }
    }
    return stats;
  }


  // Gives null for an index without statistics; otherwise the object stays owned by the process.
  Statistics *Process::CubeStatistics(unsigned int index) const {
    return index < p_cubeStats.size() ? p_cubeStats[index].get() : nullptr;
  }


  QString Process::MissionData(const QString &mission, const QString &file,
                               bool highestVersion) {
    PvlGroup &dataDirectory = Preference::Preferences().findGroup("DataDirectory");
    const QString directory = dataDirectory[mission][0];
    // The directory is tested in expanded form, since the preference may hold a name that needs
    // expanding. Only the directory is tested here, not the requested file.
    if (!QDir(FileName(directory).expanded()).exists()) {
      throw IException(IException::IoError,
                       "Data directory for mission [" + mission + "] " +
                           "is not installed at your site",
                       TAVI_FILEINFO);
    }
    FileName missionFile(directory + "/" + file);
    if (highestVersion) {
      missionFile = missionFile.highestVersion();
    }
    return missionFile.expanded();
  }


  Tavi::Progress *Process::Progress() {
    return p_progress.get();
  }


  // The two lists are released first, so that their cubes are closed with errors reported. The
  // last step deletes owned cubes that were in neither list.
  void Process::ClearCubes() {
    ClearInputCubes();
    ClearOutputCubes();
    p_ownedCubes.clear();
  }


  void Process::ClearInputCubes() {
    releaseCubes(InputCubes);
  }


  void Process::ClearOutputCubes() {
    // During a handover the owned outputs move to the caller's vector still unclosed. Outputs that
    // already belong to the caller are just dropped from the list.
    if (p_handedOver) {
      for (Cube *cube : OutputCubes) {
        std::unique_ptr<Cube> owned = takeOwned(cube);
        if (owned) p_handedOver->push_back(std::move(owned));
      }
      OutputCubes.clear();
      return;
    }
    releaseCubes(OutputCubes);
  }


  /**
   * Closes and deletes the listed cubes this process owns and empties the
   * list. Every cube is released even when closing one fails; the first
   * failure is raised afterwards, so a label that could not be written is
   * never passed over in silence.
   */
  void Process::releaseCubes(std::vector<Cube *> &cubes) {
    // The list is emptied before anything is closed, so even if an error is raised at the end it
    // holds no pointers to deleted cubes.
    std::vector<Cube *> released;
    released.swap(cubes);
    std::unique_ptr<IException> firstFailure;
    for (Cube *cube : released) {
      // Being local to the loop body, this pointer deletes the cube at the end of the pass whether
      // or not close() succeeded. Cubes of the caller come back null and are skipped without being
      // closed.
      const std::unique_ptr<Cube> closing = takeOwned(cube);
      if (!closing) {
        continue;
      }
      try {
        closing->close(false);
      }
      catch (IException &e) {
        if (!firstFailure) {
          // The error is copied because the caught one ends with its handler, while this one is
          // raised after the remaining cubes have been released.
          firstFailure.reset(new IException(e));
        }
      }
    }
    if (firstFailure) {
      throw *firstFailure;
    }
  }


  //! The cube, no longer the process's, when the process owns it; null otherwise.
  std::unique_ptr<Cube> Process::takeOwned(Cube *cube) {
    auto owned = std::find_if(p_ownedCubes.begin(), p_ownedCubes.end(),
                              [cube](const std::unique_ptr<Cube> &c) { return c.get() == cube; });
    if (owned == p_ownedCubes.end()) return nullptr;
    // Moved out before the erase: erasing an element that still held the cube would delete it.
    std::unique_ptr<Cube> taken = std::move(*owned);
    p_ownedCubes.erase(owned);
    return taken;
  }


  // Most requirements compare the new cube with the first input, so for the first cube itself only
  // OneBand can fail. SizeMatch covers lines, samples and bands; SpatialMatch leaves the bands
  // out.
  void Process::checkRequirements(const Cube &cube, const QString &fileName,
                                  int requirements) const {
    const bool haveFirst = !InputCubes.empty();
    // AllMatchOrOne takes the place of the other requirements: once there is a first input, flags
    // given along with it are not looked at.
    if ((requirements & AllMatchOrOne) && haveFirst) {
      checkMatchOrOne(cube);
      return;
    }

    if (haveFirst) {
      const Cube &first = *InputCubes[0];
      if (requirements & (SizeMatch | SpatialMatch)) {
        if (cube.lineCount() != first.lineCount()) {
          failUser("The number of lines in the input cubes must match", TAVI_FILEINFO);
        }
        if (cube.sampleCount() != first.sampleCount()) {
          failUser("The number of samples in the input cubes must match", TAVI_FILEINFO);
        }
      }
      if ((requirements & SizeMatch) && cube.bandCount() != first.bandCount()) {
        failUser("The number of bands in the input cubes must match", TAVI_FILEINFO);
      }
    }

    if ((requirements & OneBand) && cube.bandCount() != 1) {
      failUser("Input cube [" + fileName + "] must have one band", TAVI_FILEINFO);
    }

    // With a first input of 3 bands, later cubes may have 3 bands or 1, but not 2.
    if ((requirements & BandMatchOrOne) && cube.bandCount() != 1 && haveFirst &&
        cube.bandCount() != InputCubes[0]->bandCount()) {
      failUser("The number of bands in the secondary input cubes must match"
               " the primary input cube or be exactly one",
               TAVI_FILEINFO);
    }
  }


  // Each dimension is judged by itself. Against a first input of 500 samples, 400 lines and 3
  // bands, a cube of 1 sample, 400 lines and 1 band passes, while one of 250 samples does not. At
  // least one input must already be listed.
  void Process::checkMatchOrOne(const Cube &cube) const {
    const Cube &first = *InputCubes[0];
    if (cube.lineCount() != 1 && cube.lineCount() != first.lineCount()) {
      failUser("The number of lines in the secondary input cubes must match"
               " the primary input cube or be exactly one",
               TAVI_FILEINFO);
    }
    if (cube.sampleCount() != 1 && cube.sampleCount() != first.sampleCount()) {
      failUser("The number of samples in the secondary input cubes must match"
               " the primary input cube or be exactly one",
               TAVI_FILEINFO);
    }
    if (cube.bandCount() != 1 && cube.bandCount() != first.bandCount()) {
      failUser("The number of bands in the secondary input cubes must match"
               " the primary input cube or be exactly one",
               TAVI_FILEINFO);
    }
  }


  void Process::checkOutputSize(int samples, int lines, int bands) const {
    if (samples <= 0 || lines <= 0 || bands <= 0) {
      throw IException(IException::ProgrammerError,
                       "Invalid cube size specifications [ns=" + QString::number(samples) +
                           ",nl=" + QString::number(lines) + ",nb=" + QString::number(bands) +
                           "]",
                       TAVI_FILEINFO);
    }
  }


  /**
   * Base and multiplier of a new output. Without a range in the attribute
   * they come from the first input, which only works when the output type
   * holds at least what the input's type holds; a narrower type needs the
   * user to say which values it should cover.
   */
  void Process::applyPixelRange(Cube &cube, const CubeAttributeOutput &att,
                                const QString &fileName) const {
    if (!att.propagateMinimumMaximum()) {
      cube.setMinMax(att.minimum(), att.maximum());
      return;
    }

    if (cube.pixelType() != Real && InputCubes.empty()) {
      throw IException(IException::ProgrammerError,
                       "You told me to propagate base/multiplier from input to output"
                       " cube but there are no input cubes loaded",
                       TAVI_FILEINFO);
    }
    // For a Real output the cube stands in as its own input: the overload sets base and multiplier
    // without looking at that argument, so Real outputs work with no inputs at all.
    applyPixelRange(cube, cube.pixelType() == Real ? cube : *InputCubes[0], att, fileName);
  }


  // Takes the input as an argument and uses no member lists, so the range can be worked out
  // against any cube. The pixel type of the output must already be set. The order of the tests
  // matters: an explicit range comes first, then Real, and only then are the two types compared.
  void Process::applyPixelRange(Cube &cube, const Cube &input, const CubeAttributeOutput &att,
                                const QString &fileName) {
    if (!att.propagateMinimumMaximum()) {
      cube.setMinMax(att.minimum(), att.maximum());
    }
    else if (cube.pixelType() == Real) {
      cube.setBaseMultiplier(0.0, 1.0);
    }
    else if (cube.pixelType() >= input.pixelType()) {
      // The comparison relies on the pixel type enumerators rising with the range they hold; an
      // enumerator added out of that order would let a narrower type inherit a range it cannot
      // hold.
      cube.setBaseMultiplier(input.base(), input.multiplier());
    }
    else if (cube.pixelType() == UnsignedByte || cube.pixelType() == SignedWord) {
      throw IException(IException::UserError,
                       "You've chosen to reduce your output PixelType for [" + fileName +
                           "] you must specify the output pixel range too",
                       TAVI_FILEINFO);
    }
    else {
      throw IException(IException::ProgrammerError,
                       "Looks like your refactoring to add different pixel types"
                       " you'll need to make changes here",
                       TAVI_FILEINFO);
    }
  }


  void Process::reserveLabelSpace(Cube &cube) const {
    if (InputCubes.empty()) {
      return;
    }
    // A first input whose label takes 20000 bytes asks for 26144. The size is raised when it falls
    // short of that and is left alone when it is already larger.
    const int needed = InputCubes[0]->labelSize(true) + extraLabelBytes;
    if (cube.labelSize(false) < needed) {
      cube.setLabelSize(needed);
    }
  }


  // Each kind of content has its own switch, and blobs of types not named here are not copied.
  // History is left to WriteHistory(), because it gains an entry on the way instead of being
  // copied unchanged.
  void Process::propagateFirstInput(Cube &cube) {
    if (InputCubes.empty()) {
      return;
    }
    const Cube &first = *InputCubes[0];
    if (p_propagateLabels) {
      copyCubeGroups(first, cube);
    }
    if (p_propagateTables) {
      copyBlobs(first, cube, "Table");
    }
    if (p_propagatePolygons) {
      copyBlobs(first, cube, "Polygon");
    }
    if (p_propagateOriginalLabel) {
      copyBlobs(first, cube, "OriginalLabel");
    }
  }


  void Process::copyCubeGroups(const Cube &from, Cube &to) {
    const Pvl &source = *from.label();
    const PvlObject &sourceCube = source.findObject(cubeObjectName);
    PvlObject &targetCube = to.label()->findObject(cubeObjectName);
    // Only groups directly inside the cube object are copied; objects nested in it are not, so the
    // output keeps its own.
    for (int g = 0; g < sourceCube.groups(); g++) {
      targetCube.addGroup(sourceCube.group(g));
    }
    // This object sits at the top level of the label, beside the cube object, so the loop over
    // groups does not reach it.
    if (source.hasObject("NaifKeywords")) {
      to.label()->addObject(source.findObject("NaifKeywords"));
    }
  }


  /**
   * Copies every blob of one type from a cube's label into another cube, in
   * label order. The bytes travel unchanged together with the label object
   * that describes them (record layout, byte order, ...), so a copy reads
   * back exactly as the original does.
   */
  void Process::copyBlobs(const Cube &from, Cube &to, const QString &type) {
    const Pvl &label = *from.label();
    for (int o = 0; o < label.objects(); o++) {
      const PvlObject &object = label.object(o);
      if (!PvlKeyword::stringEqual(object.name(), type)) {
        continue;
      }
      // The first value of the Name keyword tells blobs of one type apart, so a label with several
      // tables yields one copy of each under its own name.
      Blob blob(object["Name"][0], object.name());
      from.read(blob);
      to.write(blob);
    }
  }


  // Once this returns, index 0 is valid in both lists. Too many cubes are refused just like none.
  void Process::requireOneInputAndOneOutput() const {
    if (InputCubes.size() != 1) {
      failProgrammer("You must specify exactly one input cube", TAVI_FILEINFO);
    }
    if (OutputCubes.size() != 1) {
      failProgrammer("You must specify exactly one output cube", TAVI_FILEINFO);
    }
  }


  // Counts both lists together, so one input plus one output is already too many. The reference
  // returned is to the single cube, whichever list holds it.
  const Cube &Process::requireOneCube() const {
    const size_t cubes = InputCubes.size() + OutputCubes.size();
    if (cubes > 1) {
      failProgrammer("You can only specify exactly one input or output cube", TAVI_FILEINFO);
    }
    if (cubes == 0) {
      failProgrammer("You haven't specified an input or output cube", TAVI_FILEINFO);
    }
    return InputCubes.empty() ? *OutputCubes[0] : *InputCubes[0];
  }


  void Process::requireSomeCube() const {
    if (InputCubes.empty() && OutputCubes.empty()) {
      failProgrammer("You have not specified any input or output cubes", TAVI_FILEINFO);
    }
  }


  // The dimensions argument is a sum of flags: 5 is 1 + 4 and compares lines and bands but not
  // samples. The first mismatch raises the error, so at most one dimension is reported.
  void Process::requireSameDimensions(const Cube &in, const Cube &out, int dimensions) const {
    for (const DimensionCheck &check : dimensionChecks) {
      if ((dimensions & check.flag) && (in.*check.count)() != (out.*check.count)()) {
        // The text starts as a QString because two plain character pointers cannot be joined with
        // a plus sign.
        failProgrammer(QString("The number of ") + check.word +
                           " in the input and output cubes must match",
                       TAVI_FILEINFO);
      }
    }
  }


  // Compares every output with the given cube under the same mask of flags. With no outputs listed
  // there is nothing to compare and the check passes.
  void Process::requireOutputsLike(const Cube &first, int dimensions) const {
    for (const Cube *out : OutputCubes) {
      for (const DimensionCheck &check : dimensionChecks) {
        if ((dimensions & check.flag) && (out->*check.count)() != (first.*check.count)()) {
          failProgrammer(QString("All output cubes must have the same number of ") + check.word +
                             " as the first input cube or output cube",
                         TAVI_FILEINFO);
        }
      }
    }
  }
}
