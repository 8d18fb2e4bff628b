#ifndef Process_h
#define Process_h

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Tavi {
  class Cube;
  class CubeAttributeInput;
  class CubeAttributeOutput;
  class Progress;
  class Statistics;

  /**
   * The base of every processing driver: it opens the input cubes of a run,
   * checks each against the first input, creates the outputs shaped like the
   * first input and carries the first input's labels, tables, footprints,
   * original label and processing history across to each new output. At the
   * end it closes and deletes exactly the cubes it opened or created itself;
   * cubes handed in already open stay with their owner.
   *
   * The first input is the reference for every size check and every
   * propagation, so inputs are named first, then outputs.
   */
  class Process {
    public:
      //! Requirement bits of SetInputCube; a sum of them, 0 asks for nothing.
      enum Requirement {
        AllMatchOrOne = 0x80,   //!< each dimension 1 or the first input's; drops the others
        ReadWrite = 0x40,       //!< open for reading and writing
        BandMatchOrOne = 0x20,  //!< one band or the first input's band count
        OneBand = 0x10,         //!< exactly one band, the first input too
        SpatialMatch = 0x02,    //!< lines and samples of the first input
        SizeMatch = 0x01        //!< lines, samples and bands of the first input
      };

      Process();
      virtual ~Process();

      Process(const Process &) = delete;
      Process &operator=(const Process &) = delete;

      //! Calls the program's function once; for programs with a loop of their own.
      virtual void StartProcess(void funct());
      virtual void EndProcess();
      virtual void Finalize();
      /**
       * Ends the run as EndProcess() does, but hands the output cubes the
       * process created to the caller complete and still open, in the order
       * they were made, for a program that checks its result before it keeps
       * it: a cube closed takes its names, and one closed with removal
       * (close(true)) leaves the files of those names as they were.
       */
      std::vector<std::unique_ptr<Cube>> EndProcessHandingOverOutputs();

      //! An input named by a cube parameter of the program: its file name and attributes.
      virtual Cube *SetInputCube(const QString &parameter, int requirements = 0);
      virtual Cube *SetInputCube(const QString &fileName, const CubeAttributeInput &att,
                                 int requirements = 0);
      //! An input the caller opened and keeps; no requirement is tested.
      virtual void SetInputCube(Cube *inCube);

      //! An output named by a cube parameter, with the first input's dimensions.
      virtual Cube *SetOutputCube(const QString &parameter);
      virtual Cube *SetOutputCube(const QString &parameter, int samples, int lines, int bands);
      virtual Cube *SetOutputCube(const QString &fileName, const CubeAttributeOutput &att,
                                  int samples, int lines, int bands);

      /**
       * Refuses, with a user error naming both, an output file that is one
       * of the files the run reads (the same path, another spelling of it
       * or a link to it). Outputs are checked before they are opened for
       * writing, since opening truncates.
       */
      void CheckOutputFiles(const QStringList &outputFiles) const;

      void AddInputCube(Cube *cube, bool owned = true);
      void AddOutputCube(Cube *cube, bool owned = true);

      void PropagateLabels(bool propagate);
      //! Appends the cube groups and navigation keywords of a label file to every output.
      void PropagateLabels(const QString &fileName);
      void PropagateTables(bool propagate);
      //! Copies every table of the named cube into every output.
      void PropagateTables(const QString &fileName);
      void PropagatePolygons(bool propagate);
      void PropagateHistory(bool propagate);
      void PropagateOriginalLabel(bool propagate);

      //! Writes the processing history, with this run's entry, into the cube.
      void WriteHistory(Cube &cube);

      //! Per input, per band statistics and whole-cube statistics.
      void CalculateStatistics();
      //! The band statistics of an input (0 the first); the process keeps them.
      std::vector<Statistics *> BandStatistics(unsigned int index) const;
      //! The statistics of all bands of an input (0 the first); the process keeps them.
      Statistics *CubeStatistics(unsigned int index) const;

      //! The expanded path of a file in a mission's data area.
      QString MissionData(const QString &mission, const QString &file,
                          bool highestVersion = false);

      //! The reporter the drivers advance; programs may change its text.
      Tavi::Progress *Progress();

      void ClearCubes();
      void ClearInputCubes();
      void ClearOutputCubes();

      // What a new output takes over from an input, for code that creates its output itself.
      //! Base and multiplier (or the range the attributes name) of an output of input.
      static void applyPixelRange(Cube &cube, const Cube &input, const CubeAttributeOutput &att,
                                  const QString &fileName);
      //! The groups of the input's cube object, and its NaifKeywords.
      static void copyCubeGroups(const Cube &from, Cube &to);
      static void copyBlobs(const Cube &from, Cube &to, const QString &type);

    protected:
      //! The dimensions a driver needs its cubes to share; combine with |.
      enum SharedDimension { SameLines = 1, SameSamples = 2, SameBands = 4 };

      // Checks the drivers make before a run, failing with a programmer error.
      void requireOneInputAndOneOutput() const;
      //! Exactly one cube in all, for runs in place; returns it.
      const Cube &requireOneCube() const;
      void requireSomeCube() const;
      void requireSameDimensions(const Cube &in, const Cube &out, int dimensions) const;
      //! Every output cube shares the given dimensions with the first cube of the run.
      void requireOutputsLike(const Cube &first, int dimensions) const;

      //! The files the run reads: those of the input cubes; importers add the files they import.
      virtual QStringList inputFileNames() const;
      //! Closes and removes the output cubes the process created, after a failed run.
      void discardOutputCubes();

      std::unique_ptr<Tavi::Progress> p_progress;
      bool p_propagateLabels;
      bool p_propagateTables;
      bool p_propagatePolygons;
      bool p_propagateHistory;
      bool p_propagateOriginalLabel;
      std::vector<std::vector<std::unique_ptr<Statistics>>> p_bandStats;
      std::vector<std::unique_ptr<Statistics>> p_cubeStats;
      std::vector<Cube *> InputCubes;
      std::vector<Cube *> OutputCubes;

    private:
      void checkRequirements(const Cube &cube, const QString &fileName, int requirements) const;
      void checkMatchOrOne(const Cube &cube) const;
      void checkOutputSize(int samples, int lines, int bands) const;
      void applyPixelRange(Cube &cube, const CubeAttributeOutput &att,
                           const QString &fileName) const;
      void reserveLabelSpace(Cube &cube) const;
      void propagateFirstInput(Cube &cube);
      void releaseCubes(std::vector<Cube *> &cubes);
      std::unique_ptr<Cube> takeOwned(Cube *cube);

      std::vector<std::unique_ptr<Cube>> p_ownedCubes;
      //! Where the end of the run puts the outputs it hands over; null when it closes them.
      std::vector<std::unique_ptr<Cube>> *p_handedOver = nullptr;
  };
}

#endif
