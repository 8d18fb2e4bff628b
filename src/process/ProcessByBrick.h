#ifndef ProcessByBrick_h
#define ProcessByBrick_h

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrentMap>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

#include "Brick.h"
#include "Cube.h"
#include "Process.h"
#include "Progress.h"
#include "ThreadHandOff.h"

namespace Tavi {
  class Buffer;

  /**
   * The pixel loop under almost every program: it steps a brick (a block of
   * samples x lines x bands) over the cubes of a run and hands each brick to
   * the program. Plain functions run serially in three shapes (one cube in
   * place, one input to one output, many inputs to many outputs); function
   * objects run in place or one input to one output, and may spread the
   * bricks over Qt's global thread pool. A threaded run writes exactly what
   * a serial run writes, because every brick covers its own pixels.
   *
   * With wrap off every brick of a run walks the same space, the largest
   * extent among the cubes, so bricks of different cubes stay on the same
   * pixels; with wrap on each brick walks its own cube and starts again
   * when it has covered it.
   */
  class ProcessByBrick : public Process {
    public:
      enum ProcessingDirection {
        LinesFirst = 0,  //!< samples vary fastest, then lines, then bands
        BandsFirst = 1   //!< bands vary fastest, then lines, then samples
      };

      /**
       * Positions of a function-object run, 0 to steps - 1. Random access,
       * so that Qt's concurrent map knows the run's length and advances the
       * future's progress as the bricks are done.
       */
      class ProcessIterator {
        public:
          using iterator_category = std::random_access_iterator_tag;
          using value_type = int;
          using difference_type = std::ptrdiff_t;
          using pointer = const int *;
          using reference = const int &;

          explicit ProcessIterator(int position) : m_position(position) {}
          ProcessIterator(const ProcessIterator &other) = default;
          ProcessIterator &operator=(const ProcessIterator &other) = default;
          virtual ~ProcessIterator() {
            m_position = -1;
          }

          reference operator*() const {
            return m_position;
          }
          value_type operator[](difference_type offset) const {
            return m_position + int(offset);
          }

          ProcessIterator &operator++() {
            ++m_position;
            return *this;
          }
          ProcessIterator operator++(int) {
            ProcessIterator before(*this);
            ++m_position;
            return before;
          }
          ProcessIterator &operator--() {
            --m_position;
            return *this;
          }
          ProcessIterator operator--(int) {
            ProcessIterator before(*this);
            --m_position;
            return before;
          }
          ProcessIterator &operator+=(difference_type offset) {
            m_position += int(offset);
            return *this;
          }
          ProcessIterator &operator-=(difference_type offset) {
            m_position -= int(offset);
            return *this;
          }
          ProcessIterator operator+(difference_type offset) const {
            return ProcessIterator(m_position + int(offset));
          }
          friend ProcessIterator operator+(difference_type offset, const ProcessIterator &it) {
            return it + offset;
          }
          ProcessIterator operator-(difference_type offset) const {
            return ProcessIterator(m_position - int(offset));
          }
          difference_type operator-(const ProcessIterator &other) const {
            return difference_type(m_position) - other.m_position;
          }

          bool operator==(const ProcessIterator &other) const {
            return m_position == other.m_position;
          }
          bool operator!=(const ProcessIterator &other) const {
            return m_position != other.m_position;
          }
          bool operator<(const ProcessIterator &other) const {
            return m_position < other.m_position;
          }
          bool operator>(const ProcessIterator &other) const {
            return m_position > other.m_position;
          }
          bool operator<=(const ProcessIterator &other) const {
            return m_position <= other.m_position;
          }
          bool operator>=(const ProcessIterator &other) const {
            return m_position >= other.m_position;
          }

        private:
          int m_position;
      };

      /**
       * The bricks the steps of one function-object run work in: a set of
       * copies of the run's template bricks, one per cube. A step leases a
       * set, moves it to its position and gives it back when it ends, so a
       * serial run makes one set and a threaded run one per worker busy at
       * once; later steps allocate nothing. A leased set is its step's
       * alone. What a set held in an earlier step is never read back: a
       * read fills every pixel of a brick (Null where it lies outside the
       * cube), and the program fills the bricks it writes.
       */
      class BrickPool {
        public:
          using BrickSet = std::vector<std::unique_ptr<Brick>>;

          explicit BrickPool(std::vector<const Brick *> templates);
          BrickPool(const BrickPool &) = delete;
          BrickPool &operator=(const BrickPool &) = delete;

          //! One step's set of bricks, at the step's position; given back on destruction.
          class Lease {
            public:
              Lease(BrickPool &pool, int position);
              ~Lease();
              Lease(const Lease &) = delete;
              Lease &operator=(const Lease &) = delete;

              //! The brick of the cube at this index of the templates.
              Brick &operator[](size_t cube) const {
                return *m_bricks[cube];
              }

            private:
              BrickPool &m_pool;
              BrickSet m_bricks;
          };

        private:
          BrickSet take();
          void giveBack(BrickSet bricks);

          const std::vector<const Brick *> m_templates;
          std::mutex m_mutex;
          size_t m_setsMade;
          std::vector<BrickSet> m_spare;
      };

      /**
       * One step of a one-input, one-output function-object run. Concurrent
       * calls work in bricks of their own (see BrickPool), so they share
       * only the cubes (which lock their own I/O) and the program's function
       * object (which must be safe to call from several threads).
       */
      template <typename Functor>
      class ProcessCubeFunctor {
        public:
          ProcessCubeFunctor(Cube *inputCube, const Brick *inputTemplate, Cube *outputCube,
                             const Brick *outputTemplate, const Functor &functor)
              : m_inputCube(inputCube),
                m_outputCube(outputCube),
                m_bricks({inputTemplate, outputTemplate}),
                m_functor(functor) {}
          virtual ~ProcessCubeFunctor() = default;

          void *operator()(const int &position) const {
            const BrickPool::Lease bricks(m_bricks, position);
            Brick &in = bricks[0];
            Brick &out = bricks[1];
            m_inputCube->read(in);
            m_functor(in, out);
            m_outputCube->write(out);
            return nullptr;
          }

        private:
          Cube *m_inputCube;
          Cube *m_outputCube;
          mutable BrickPool m_bricks;
          const Functor &m_functor;
      };

      //! One step of an in-place function-object run; see ProcessCubeFunctor.
      template <typename Functor>
      class ProcessCubeInPlaceFunctor {
        public:
          ProcessCubeInPlaceFunctor(Cube *cube, const Brick *templateBrick, bool readFirst,
                                    bool writeAfter, const Functor &functor)
              : m_cube(cube),
                m_bricks({templateBrick}),
                m_readFirst(readFirst),
                m_writeAfter(writeAfter),
                m_functor(functor) {}
          virtual ~ProcessCubeInPlaceFunctor() = default;

          void *operator()(const int &position) const {
            const BrickPool::Lease bricks(m_bricks, position);
            Brick &brick = bricks[0];
            if (m_readFirst) {
              m_cube->read(brick);
            }
            m_functor(brick);
            if (m_writeAfter) {
              m_cube->write(brick);
            }
            return nullptr;
          }

        private:
          Cube *m_cube;
          mutable BrickPool m_bricks;
          bool m_readFirst;
          bool m_writeAfter;
          const Functor &m_functor;
      };

      ProcessByBrick();
      ~ProcessByBrick() override;

      using Process::SetInputCube;
      using Process::SetOutputCube;
      using Process::StartProcess;

      //! Inputs of a brick driver match the first input, or are one, in each dimension.
      Cube *SetInputCube(const QString &parameter, int requirements = 0) override;
      Cube *SetInputCube(const QString &fileName, const CubeAttributeInput &att,
                         int requirements = 0) override;
      //! An output with the first input's dimensions.
      virtual Cube *SetOutputCube(const QString &fileName, const CubeAttributeOutput &att);

      void SetBrickSize(int samples, int lines, int bands);
      void SetInputBrickSize(int samples, int lines, int bands);
      //! The size for one input, counted from 1; 0 sets the default for all.
      void SetInputBrickSize(int samples, int lines, int bands, int cube);
      void SetOutputBrickSize(int samples, int lines, int bands);
      //! The size for one output, counted from 1; 0 sets the default for all.
      void SetOutputBrickSize(int samples, int lines, int bands, int cube);

      void SetProcessingDirection(ProcessingDirection direction);
      ProcessingDirection GetProcessingDirection() const;

      void SetWrap(bool wrap);
      bool Wraps() const;

      virtual void StartProcess(void funct(Buffer &in));
      virtual void StartProcess(void funct(Buffer &in, Buffer &out));
      virtual void StartProcess(void funct(std::vector<Buffer *> &in,
                                           std::vector<Buffer *> &out));

      void EndProcess() override;
      void Finalize() override;

      /**
       * Runs a function object callable as f(Buffer &in, Buffer &out) over
       * the bricks of the one input and the one output. With threaded true
       * and more than one thread in the global pool the bricks run
       * concurrently; a failure in any of them stops the run and is raised
       * here, on the calling thread.
       */
      template <typename Functor>
      void ProcessCube(const Functor &functor, bool threaded = true) {
        std::unique_ptr<Brick> inputBrick;
        std::unique_ptr<Brick> outputBrick;
        const int steps = PrepProcessCube(inputBrick, outputBrick);
        ProcessCubeFunctor<Functor> wrapper(InputCubes[0], inputBrick.get(), OutputCubes[0],
                                            outputBrick.get(), functor);
        RunProcess(wrapper, steps, threaded);
      }

      //! Runs a function object callable as f(Buffer &brick) over the one cube of the run.
      template <typename Functor>
      void ProcessCubeInPlace(const Functor &functor, bool threaded = true) {
        Cube *cube = nullptr;
        std::unique_ptr<Brick> brick;
        const bool isInput = PrepProcessCubeInPlace(&cube, brick);
        const bool writeAfter = !isInput || cube->isReadWrite();
        ProcessCubeInPlaceFunctor<Functor> wrapper(cube, brick.get(), isInput, writeAfter,
                                                   functor);
        RunProcess(wrapper, brick->Bricks(), threaded);
      }

    protected:
      //! The largest sample, line and band counts among the cubes.
      std::vector<int> CalculateMaxDimensions(const std::vector<Cube *> &cubes) const;

      int PrepProcessCube(std::unique_ptr<Brick> &inputBrick, std::unique_ptr<Brick> &outputBrick);
      //! Picks the one cube of an in-place run; true when it is an input.
      bool PrepProcessCubeInPlace(Cube **cube, std::unique_ptr<Brick> &brick);
      int PrepProcessCubes(std::vector<Buffer *> &inputBuffers,
                           std::vector<Buffer *> &outputBuffers,
                           std::vector<std::unique_ptr<Brick>> &inputBricks,
                           std::vector<std::unique_ptr<Brick>> &outputBricks);

      /**
       * The common body of the function-object runs: serial in position
       * order, or mapped over the global thread pool while this thread
       * alone reports progress.
       */
      template <typename Wrapper>
      void RunProcess(const Wrapper &wrapper, int steps, bool threaded) {
        p_progress->SetMaximumSteps(steps);
        p_progress->CheckStatus();

        if (threaded && QThreadPool::globalInstance()->maxThreadCount() > 1) {
          ThreadedRun run(steps);
          auto guardedStep = [&wrapper, &run](const int &position) {
            run.perform([&wrapper, position]() { wrapper(position); });
          };
          QFuture<void> future =
              QtConcurrent::map(ProcessIterator(0), ProcessIterator(steps), guardedStep);
          BlockingReportProgress(future, run);
          run.rethrowFailure();
        }
        else {
          for (int position = 0; position < steps; position++) {
            wrapper(position);
            p_progress->CheckStatus();
          }
        }
      }

      /**
       * What the workers of one threaded run share besides the cubes: the
       * number of steps done and the first failure. Once a step has failed
       * the remaining steps do nothing, so the run ends soon and no partial
       * output is passed off as a finished one.
       */
      class ThreadedRun {
        public:
          explicit ThreadedRun(int steps);

          template <typename Step>
          void perform(const Step &step) {
            handOffTo(startToken());
            if (!m_failed.load()) {
              try {
                step();
              }
              catch (...) {
                recordFailure(std::current_exception());
              }
            }
            stepEnded();
            handOffFrom(endToken());
          }

          bool failed() const;
          //! Waits until every step has ended or one failed, at most the given time.
          void waitForEnd(int milliseconds);
          bool ended() const;
          //! Called once the future has finished: the steps' work is the caller's now.
          void takeOverSteps() const;
          void rethrowFailure();

        private:
          void recordFailure(std::exception_ptr failure);
          void stepEnded();

          /*
           * Qt's pool hands the steps to its workers and tells the future of
           * their end inside Qt, where the thread sanitizer cannot see. What
           * the caller prepared reaches each step through the start token;
           * what the steps did reaches the caller through the end token.
           * Two tokens, so that the steps stay unordered among themselves.
           */
          const void *startToken() const {
            return &m_steps;
          }
          const void *endToken() const {
            return &m_stepsEnded;
          }

          const int m_steps;
          std::atomic<int> m_stepsEnded;
          std::atomic<bool> m_failed;
          std::exception_ptr m_failure;
          mutable std::mutex m_mutex;
          std::condition_variable m_endOrFailure;
      };

      //! Reports the future's progress every 100 ms until the run is over.
      void BlockingReportProgress(QFuture<void> &future, ThreadedRun &run);

    private:
      void fillSizeLists(std::vector<int> &samples, std::vector<int> &lines,
                         std::vector<int> &bands, size_t cubes) const;
      std::unique_ptr<Brick> makeBrick(const Cube &cube, int samples, int lines, int bands,
                                       const std::vector<int> &space) const;
      static void setBrickSize(std::vector<int> &samples, std::vector<int> &lines,
                               std::vector<int> &bands, int ns, int nl, int nb, int cube,
                               size_t cubes);

      bool p_reverse;
      bool p_wrapOption;
      bool p_inputBrickSizeSet;
      bool p_outputBrickSizeSet;
      std::vector<int> p_inputBrickSamples;
      std::vector<int> p_inputBrickLines;
      std::vector<int> p_inputBrickBands;
      std::vector<int> p_outputBrickSamples;
      std::vector<int> p_outputBrickLines;
      std::vector<int> p_outputBrickBands;
  };
}

#endif
