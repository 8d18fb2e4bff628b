/*
 * Passes the data of one or more cubes, brick by brick, through a program's function and writes
 * the bricks it fills. Brick sizes live in lists whose entry 0 is the default and whose entry n
 * belongs to the nth cube; the Prep methods complete these lists just before a run and make the
 * bricks from them. For threaded runs a pool lends out copies of the bricks, while a shared run
 * record counts ended steps and keeps the first failure for the calling thread, which waits and
 * reports progress. Sizes must be set before each run, since ending one clears them.
 */
#include "ProcessByBrick.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "Buffer.h"
#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "IException.h"

namespace Tavi {
  namespace {
    void failProgrammer(const QString &message, const char *file, int line) {
      throw IException(IException::ProgrammerError, message, file, line);
    }

    // How often the calling thread of a threaded run looks at its progress.
    const int progressPollMilliseconds = 100;
  }


  ProcessByBrick::ProcessByBrick()
      : p_reverse(false),
        p_wrapOption(false),
        p_inputBrickSizeSet(false),
        p_outputBrickSizeSet(false) {
  }


  ProcessByBrick::~ProcessByBrick() = default;


  // The added bit lets an input differ from the first one only by having 1 in a dimension, so a
  // one-band or one-line cube can run beside a full one.
  Cube *ProcessByBrick::SetInputCube(const QString &parameter, int requirements) {
    return Process::SetInputCube(parameter, requirements | AllMatchOrOne);
  }


  Cube *ProcessByBrick::SetInputCube(const QString &fileName, const CubeAttributeInput &att,
                                     int requirements) {
    return Process::SetInputCube(fileName, att, requirements | AllMatchOrOne);
  }


  Cube *ProcessByBrick::SetOutputCube(const QString &fileName, const CubeAttributeOutput &att) {
    if (InputCubes.empty()) {
      failProgrammer("No input images have been selected ... therefore"
                     "the output image size can not be determined",
                     TAVI_FILEINFO);
    }
    const Cube &first = *InputCubes[0];
    return Process::SetOutputCube(fileName, att, first.sampleCount(), first.lineCount(),
                                  first.bandCount());
  }


  void ProcessByBrick::SetBrickSize(int samples, int lines, int bands) {
    SetInputBrickSize(samples, lines, bands);
    SetOutputBrickSize(samples, lines, bands);
  }


  // Overwrites every entry, including sizes given for single cubes, so those have to be set after
  // this call. With two inputs present each list gets three entries; inputs added later take entry
  // 0 when the run is prepared.
  void ProcessByBrick::SetInputBrickSize(int samples, int lines, int bands) {
    const size_t entries = InputCubes.size() + 1;
    p_inputBrickSamples.assign(entries, samples);
    p_inputBrickLines.assign(entries, lines);
    p_inputBrickBands.assign(entries, bands);
    p_inputBrickSizeSet = true;
  }


  void ProcessByBrick::SetInputBrickSize(int samples, int lines, int bands, int cube) {
    setBrickSize(p_inputBrickSamples, p_inputBrickLines, p_inputBrickBands, samples, lines,
                 bands, cube, InputCubes.size());
    p_inputBrickSizeSet = true;
  }


  void ProcessByBrick::SetOutputBrickSize(int samples, int lines, int bands) {
    const size_t entries = OutputCubes.size() + 1;
    p_outputBrickSamples.assign(entries, samples);
    p_outputBrickLines.assign(entries, lines);
    p_outputBrickBands.assign(entries, bands);
    p_outputBrickSizeSet = true;
  }


  void ProcessByBrick::SetOutputBrickSize(int samples, int lines, int bands, int cube) {
    setBrickSize(p_outputBrickSamples, p_outputBrickLines, p_outputBrickBands, samples, lines,
                 bands, cube, OutputCubes.size());
    p_outputBrickSizeSet = true;
  }


  // A brick gets its direction when it is made, so a change counts from the next run prepared.
  void ProcessByBrick::SetProcessingDirection(ProcessingDirection direction) {
    p_reverse = (direction == BandsFirst);
  }


  ProcessByBrick::ProcessingDirection ProcessByBrick::GetProcessingDirection() const {
    return p_reverse ? BandsFirst : LinesFirst;
  }


  void ProcessByBrick::SetWrap(bool wrap) {
    p_wrapOption = wrap;
  }


  bool ProcessByBrick::Wraps() const {
    return p_wrapOption;
  }


  void ProcessByBrick::StartProcess(void funct(Buffer &in)) {
    Cube *cube = nullptr;
    std::unique_ptr<Brick> brick;
    const bool isInput = PrepProcessCubeInPlace(&cube, brick);
    // An output is written in any case, an input only if it was opened for reading and writing; a
    // read-only input can thus be scanned.
    const bool writeBack = !isInput || cube->isReadWrite();

    p_progress->SetMaximumSteps(brick->Bricks());
    p_progress->CheckStatus();
    for (brick->first(); !brick->atEnd(); brick->advance()) {
      // Nothing is read for a lone output: the function has to fill the brick itself.
      if (isInput) {
        cube->read(*brick);
      }
      funct(*brick);
      if (writeBack) {
        cube->write(*brick);
      }
      p_progress->CheckStatus();
    }
  }


  void ProcessByBrick::StartProcess(void funct(Buffer &in, Buffer &out)) {
    std::unique_ptr<Brick> in;
    std::unique_ptr<Brick> out;
    const int steps = PrepProcessCube(in, out);
    Cube &inputCube = *InputCubes[0];
    Cube &outputCube = *OutputCubes[0];

    p_progress->SetMaximumSteps(steps);
    p_progress->CheckStatus();
    in->first();
    out->first();
    // Both bricks move in lockstep, so the nth input brick is paired with the nth output brick.
    for (int step = 0; step < steps; step++) {
      inputCube.read(*in);
      funct(*in, *out);
      outputCube.write(*out);
      p_progress->CheckStatus();
      in->advance();
      out->advance();
    }
  }


  void ProcessByBrick::StartProcess(void funct(std::vector<Buffer *> &in,
                                               std::vector<Buffer *> &out)) {
    std::vector<Buffer *> inputBuffers;
    std::vector<Buffer *> outputBuffers;
    std::vector<std::unique_ptr<Brick>> inputBricks;
    std::vector<std::unique_ptr<Brick>> outputBricks;
    const int steps = PrepProcessCubes(inputBuffers, outputBuffers, inputBricks, outputBricks);

    p_progress->SetMaximumSteps(steps);
    p_progress->CheckStatus();
    for (int step = 0; step < steps; step++) {
      for (size_t i = 0; i < inputBricks.size(); i++) {
        InputCubes[i]->read(*inputBricks[i]);
      }

      // The buffer lists point at the very bricks read above and written below, so no data is
      // copied between them.
      funct(inputBuffers, outputBuffers);

      for (size_t o = 0; o < outputBricks.size(); o++) {
        OutputCubes[o]->write(*outputBricks[o]);
        outputBricks[o]->advance();
      }

      // Inputs with the first input's band count stay on its band; one-band
      // inputs are read again for every band of the others.
      for (size_t i = 0; i < inputBricks.size(); i++) {
        Brick &brick = *inputBricks[i];
        brick.advance();
        // With wrap a brick walks only its own cube; a smaller cube runs out early and starts over
        // to serve the remaining steps.
        if (p_wrapOption && brick.atEnd()) {
          brick.first();
        }
        // Input 0 is handled first and has already advanced and wrapped here, so the others are
        // matched to the band of the coming step.
        const int firstBand = inputBricks[0]->Band();
        if (brick.Band() != firstBand && InputCubes[i]->bandCount() != 1) {
          brick.SetBasePosition(brick.Sample(), brick.Line(), firstBand);
        }
      }
      p_progress->CheckStatus();
    }
  }


  void ProcessByBrick::EndProcess() {
    p_inputBrickSizeSet = false;
    p_outputBrickSizeSet = false;
    Process::EndProcess();
  }


  void ProcessByBrick::Finalize() {
    EndProcess();
  }


  // Each dimension is maximised on its own, so the result may fit no single cube: 100x1x7 and
  // 1x50x1 give 100x50x7. The order is samples, lines, bands, as makeBrick() expects it.
  std::vector<int> ProcessByBrick::CalculateMaxDimensions(const std::vector<Cube *> &cubes) const {
    std::vector<int> largest(3, 0);
    for (const Cube *cube : cubes) {
      largest[0] = std::max(largest[0], cube->sampleCount());
      largest[1] = std::max(largest[1], cube->lineCount());
      largest[2] = std::max(largest[2], cube->bandCount());
    }
    return largest;
  }


  int ProcessByBrick::PrepProcessCube(std::unique_ptr<Brick> &inputBrick,
                                      std::unique_ptr<Brick> &outputBrick) {
    if (InputCubes.size() != 1) {
      failProgrammer("You must specify exactly one input cube", TAVI_FILEINFO);
    }
    if (OutputCubes.size() != 1) {
      failProgrammer("You must specify exactly one output cube", TAVI_FILEINFO);
    }
    if (!p_inputBrickSizeSet || !p_outputBrickSizeSet) {
      failProgrammer("Use the SetBrickSize(), SetInputBrickSize(), or "
                     "SetOutputBrickSize() method to set the brick sizes",
                     TAVI_FILEINFO);
    }

    fillSizeLists(p_inputBrickSamples, p_inputBrickLines, p_inputBrickBands, 1);
    fillSizeLists(p_outputBrickSamples, p_outputBrickLines, p_outputBrickBands, 1);
    // Without wrap both bricks walk this common space, so equal brick sizes give equal counts even
    // if one cube has fewer bands.
    const std::vector<int> space = CalculateMaxDimensions({InputCubes[0], OutputCubes[0]});
    inputBrick = makeBrick(*InputCubes[0], p_inputBrickSamples[1], p_inputBrickLines[1],
                           p_inputBrickBands[1], space);
    outputBrick = makeBrick(*OutputCubes[0], p_outputBrickSamples[1], p_outputBrickLines[1],
                            p_outputBrickBands[1], space);
    return std::max(inputBrick->Bricks(), outputBrick->Bricks());
  }


  // Returns true for an input and false for an output. With a single cube there is no common space
  // to agree on, so the brick is made on the cube itself and the wrap option plays no part.
  bool ProcessByBrick::PrepProcessCubeInPlace(Cube **cube, std::unique_ptr<Brick> &brick) {
    if (InputCubes.size() + OutputCubes.size() != 1) {
      failProgrammer("You can only specify exactly one input or output cube", TAVI_FILEINFO);
    }

    const bool isInput = !InputCubes.empty();
    if (isInput) {
      if (!p_inputBrickSizeSet) {
        failProgrammer("Use the SetBrickSize() or SetInputBrickSize() method to set the "
                       "input brick size",
                       TAVI_FILEINFO);
      }
      fillSizeLists(p_inputBrickSamples, p_inputBrickLines, p_inputBrickBands, 1);
      *cube = InputCubes[0];
      brick.reset(new Brick(**cube, p_inputBrickSamples[1], p_inputBrickLines[1],
                            p_inputBrickBands[1], p_reverse));
    }
    else {
      if (!p_outputBrickSizeSet) {
        failProgrammer("Use the SetBrickSize() or SetOutputBrickSize() method to set the "
                       "output brick size",
                       TAVI_FILEINFO);
      }
      fillSizeLists(p_outputBrickSamples, p_outputBrickLines, p_outputBrickBands, 1);
      *cube = OutputCubes[0];
      brick.reset(new Brick(**cube, p_outputBrickSamples[1], p_outputBrickLines[1],
                            p_outputBrickBands[1], p_reverse));
    }
    return isInput;
  }


  // Fills the brick lists, which own the bricks, and the buffer lists, which only point into them;
  // the brick lists must therefore live as long as the buffers are used. Each brick is already at
  // its first position on return, and the result is the largest brick count of all cubes.
  int ProcessByBrick::PrepProcessCubes(std::vector<Buffer *> &inputBuffers,
                                       std::vector<Buffer *> &outputBuffers,
                                       std::vector<std::unique_ptr<Brick>> &inputBricks,
                                       std::vector<std::unique_ptr<Brick>> &outputBricks) {
    if (InputCubes.empty() && OutputCubes.empty()) {
      failProgrammer("You have not specified any input or output cubes", TAVI_FILEINFO);
    }
    if (!InputCubes.empty() && !p_inputBrickSizeSet) {
      failProgrammer("Use the SetBrickSize() or SetInputBrick() method to set the input "
                     "brick size(s)",
                     TAVI_FILEINFO);
    }
    if (!OutputCubes.empty() && !p_outputBrickSizeSet) {
      failProgrammer("Use the SetBrickSize() or SetOutputBrick() method to set the output "
                     "brick size(s)",
                     TAVI_FILEINFO);
    }

    std::vector<Cube *> allCubes(InputCubes);
    allCubes.insert(allCubes.end(), OutputCubes.begin(), OutputCubes.end());
    const std::vector<int> space = CalculateMaxDimensions(allCubes);

    int steps = 0;
    // Without inputs their size lists may still be empty, and filling them would read a default
    // that is not there.
    if (!InputCubes.empty()) {
      fillSizeLists(p_inputBrickSamples, p_inputBrickLines, p_inputBrickBands,
                    InputCubes.size());
    }
    for (size_t i = 0; i < InputCubes.size(); i++) {
      inputBricks.push_back(makeBrick(*InputCubes[i], p_inputBrickSamples[i + 1],
                                      p_inputBrickLines[i + 1], p_inputBrickBands[i + 1], space));
      inputBricks.back()->first();
      inputBuffers.push_back(inputBricks.back().get());
      steps = std::max(steps, inputBricks.back()->Bricks());
    }

    if (!OutputCubes.empty()) {
      fillSizeLists(p_outputBrickSamples, p_outputBrickLines, p_outputBrickBands,
                    OutputCubes.size());
    }
    for (size_t o = 0; o < OutputCubes.size(); o++) {
      outputBricks.push_back(makeBrick(*OutputCubes[o], p_outputBrickSamples[o + 1],
                                       p_outputBrickLines[o + 1], p_outputBrickBands[o + 1],
                                       space));
      outputBricks.back()->first();
      outputBuffers.push_back(outputBricks.back().get());
      steps = std::max(steps, outputBricks.back()->Bricks());
    }
    return steps;
  }


  // The templates are only pointed to, so they must stay alive as long as sets may be taken.
  ProcessByBrick::BrickPool::BrickPool(std::vector<const Brick *> templates)
      : m_templates(std::move(templates)), m_setsMade(0) {
  }


  ProcessByBrick::BrickPool::BrickSet ProcessByBrick::BrickPool::take() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (!m_spare.empty()) {
        BrickSet bricks = std::move(m_spare.back());
        m_spare.pop_back();
        return bricks;
      }
      // Every set is busy: this worker's first step makes its own. Room
      // for it among the spare sets is made now, so that giving it back
      // (in a destructor) cannot fail.
      m_spare.reserve(++m_setsMade);
    }
    // The templates are only read, by any number of workers at once.
    BrickSet bricks;
    // Copying happens outside the lock, so workers making their first sets do not hold each other
    // up.
    for (const Brick *brick : m_templates) {
      bricks.emplace_back(new Brick(*brick));
    }
    return bricks;
  }


  void ProcessByBrick::BrickPool::giveBack(BrickSet bricks) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_spare.push_back(std::move(bricks));
  }


  ProcessByBrick::BrickPool::Lease::Lease(BrickPool &pool, int position)
      : m_pool(pool), m_bricks(pool.take()) {
    // A set from the pool stands wherever its last user left it; placing it here makes steps
    // independent of the order they run in.
    for (const std::unique_ptr<Brick> &brick : m_bricks) {
      brick->setpos(position);
    }
  }


  // Runs as well when the step leaves by an exception, so the set goes back to the pool in either
  // case.
  ProcessByBrick::BrickPool::Lease::~Lease() {
    m_pool.giveBack(std::move(m_bricks));
  }


  //! Made on the calling thread just before the steps are queued.
  ProcessByBrick::ThreadedRun::ThreadedRun(int steps)
      : m_steps(steps), m_stepsEnded(0), m_failed(false) {
    handOffFrom(startToken());
  }


  void ProcessByBrick::ThreadedRun::takeOverSteps() const {
    handOffTo(endToken());
  }


  bool ProcessByBrick::ThreadedRun::failed() const {
    return m_failed.load();
  }


  // A failure ends the run for the waiting thread even while other steps are still busy. A run of
  // 0 steps has ended from the start.
  bool ProcessByBrick::ThreadedRun::ended() const {
    return m_failed.load() || m_stepsEnded.load() >= m_steps;
  }


  // Returns at the end, at a failure or when the time is up, so the caller has to ask which it
  // was.
  void ProcessByBrick::ThreadedRun::waitForEnd(int milliseconds) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_endOrFailure.wait_for(lock, std::chrono::milliseconds(milliseconds),
                            [this]() { return ended(); });
  }


  void ProcessByBrick::ThreadedRun::rethrowFailure() {
    std::exception_ptr failure;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      failure = m_failure;
    }
    // Thrown after the lock is released; without a recorded failure the call does nothing.
    if (failure) {
      std::rethrow_exception(failure);
    }
  }


  // Several workers may fail at once; the first failure is kept and later ones are dropped.
  void ProcessByBrick::ThreadedRun::recordFailure(std::exception_ptr failure) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_failure) {
      m_failure = failure;
    }
    m_failed.store(true);
    m_endOrFailure.notify_all();
  }


  void ProcessByBrick::ThreadedRun::stepEnded() {
    // fetch_add gives the count before this step, hence the + 1: of 100 steps, only the one that
    // finds 99 wakes the waiting thread.
    if (m_stepsEnded.fetch_add(1) + 1 >= m_steps) {
      // The waiting thread holds this mutex between testing for the end and falling asleep. Taking
      // it here keeps the notification out of that gap, where it would be lost and the wait would
      // last its full time.
      std::lock_guard<std::mutex> lock(m_mutex);
      m_endOrFailure.notify_all();
    }
  }


  /**
   * Waits for a threaded run on the calling thread, which alone touches the
   * progress reporter. After a failure the remaining steps are cancelled and
   * the workers still busy are waited for, so that no worker outlives the
   * run's bricks; the progress is then left where the failure found it.
   */
  void ProcessByBrick::BlockingReportProgress(QFuture<void> &future, ThreadedRun &run) {
    int reported = 0;
    // Makes up the difference since the last look, one CheckStatus() per step: if 5 steps were
    // reported and 12 are done, it is called 7 times.
    auto reportUpTo = [this, &reported](int done) {
      while (reported < done) {
        p_progress->CheckStatus();
        reported++;
      }
    };

    while (!run.ended()) {
      run.waitForEnd(progressPollMilliseconds);
      if (!run.failed()) {
        reportUpTo(future.progressValue());
      }
    }

    if (run.failed()) {
      future.cancel();
    }
    // Cancelling only stops steps that have not begun, so the wait is needed after a failure too.
    future.waitForFinished();
    run.takeOverSteps();
    if (!run.failed()) {
      // The last look may have come before the final steps were counted, so a successful run is
      // topped up to its full number here.
      reportUpTo(p_progress->MaximumSteps());
    }
  }


  /**
   * Brings the size lists to one default entry and one entry per cube:
   * entries already given stay, missing ones take the default.
   */
  void ProcessByBrick::fillSizeLists(std::vector<int> &samples, std::vector<int> &lines,
                                     std::vector<int> &bands, size_t cubes) const {
    for (std::vector<int> *list : {&samples, &lines, &bands}) {
      // Needs at least one entry to take the default from, which callers ensure by checking that
      // sizes were set. A list that is already long enough is left alone.
      if (list->size() < cubes + 1) {
        list->resize(cubes + 1, list->front());
      }
    }
  }


  // With wrap the brick covers the cube's own dimensions, otherwise the common space. For line
  // bricks, a cube of 50 lines and 1 band beside one of 50 lines and 7 bands gets 50 positions
  // with wrap and 350 without.
  std::unique_ptr<Brick> ProcessByBrick::makeBrick(const Cube &cube, int samples, int lines,
                                                   int bands,
                                                   const std::vector<int> &space) const {
    if (p_wrapOption) {
      return std::unique_ptr<Brick>(new Brick(cube, samples, lines, bands, p_reverse));
    }
    return std::unique_ptr<Brick>(new Brick(space[0], space[1], space[2], samples, lines, bands,
                                            cube.pixelType(), p_reverse));
  }


  // Cube 0 means the default, 1 the first cube. Changing the default leaves entries that already
  // exist as they are; only entries added later take it.
  void ProcessByBrick::setBrickSize(std::vector<int> &samples, std::vector<int> &lines,
                                    std::vector<int> &bands, int ns, int nl, int nb, int cube,
                                    size_t cubes) {
    if (cube < 0 || size_t(cube) > cubes) {
      failProgrammer("The specified cube is out of range", TAVI_FILEINFO);
    }
    const int values[3] = {ns, nl, nb};
    std::vector<int> *lists[3] = {&samples, &lines, &bands};
    for (int k = 0; k < 3; k++) {
      std::vector<int> &list = *lists[k];
      // The first size given also serves as default and for all other cubes: with two cubes, 10
      // for cube 2 gives 10, 10, 10, and then 5 for cube 1 gives 10, 5, 10.
      if (list.empty()) {
        list.assign(cubes + 1, values[k]);
      }
      else {
        list.resize(cubes + 1, list.front());
      }
      list[cube] = values[k];
    }
  }
}
