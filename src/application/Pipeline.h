#ifndef Pipeline_h
#define Pipeline_h

#include <iosfwd>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

namespace Tavi {
  class FileName;
  class PipelineApplication;

  /**
   * A chain of runs of sibling programs over one or more input files. The
   * calling program names the original inputs and the final outputs, appends
   * the programs in order and gives them their parameters; the pipeline
   * works out every intermediate file (in the temporary-data folder) and
   * every command, and then runs the chain or prints it as shell lines.
   *
   * Pauses split a run: each Run goes up to the next pause, and the next
   * Run continues after it. After a failed step, the next Run starts again
   * at that step.
   */
  class Pipeline {
    public:
      explicit Pipeline(const QString &procAppName = QString());
      ~Pipeline();

      Pipeline(const Pipeline &) = delete;
      Pipeline &operator=(const Pipeline &) = delete;

      //! The file-name value of the calling program's parameter, with its band attributes.
      void SetInputFile(const char *inputParam);
      void SetInputFile(const QString &inputParam);
      //! The text value of the parameter, the bands from a second parameter when entered.
      void SetInputFile(const QString &inputParam, const QString &virtualBandsParam);
      void SetInputFile(const FileName &inputFile);
      void SetInputListFile(const char *inputParam);
      void SetInputListFile(const QString &inputParam);
      void SetInputListFile(const FileName &inputFileName);

      void SetOutputFile(const char *outputParam);
      void SetOutputFile(const QString &outputParam);
      void SetOutputFile(const FileName &outputFile);
      void SetOutputListFile(const char *outputFileNameParam);
      void SetOutputListFile(const QString &outputFileNameParam);
      void SetOutputListFile(const FileName &outputFileNameList);

      void KeepTemporaryFiles(bool keep);
      void SetContinueOnError(bool continueOnError);

      void AddToPipeline(const QString &appname);
      void AddToPipeline(const QString &appname, const QString &identifier);
      void AddPause();

      //! The entry at the index; null for a pause.
      PipelineApplication *Application(int index);
      PipelineApplication *Application(const QString &identifier);
      void SetFirstApplication(const QString &appname);
      void SetLastApplication(const QString &appname);
      void EnableAllApplications();

      //! Builds every command and checks the chain.
      void Prepare();
      //! Runs the chain up to the next pause or to its end.
      void Run();

      //! The final name of a branch's output.
      QString FinalOutput(int branch = 0, bool addModifiers = true);
      //! The folder of intermediate files (preference DataDirectory/Temporary).
      QString TemporaryFolder() const;

      QString OriginalInput(int branch) const;
      QStringList OriginalBranches() const;

      friend std::ostream &operator<<(std::ostream &os, Pipeline &pipeline);

    private:
      void appendInput(const QString &file, const QString &branch, const QString &bands);
      void appendListFileInputs(const QString &listFile, const QString &branchPrefix);
      static QStringList readListFile(const QString &listFile);
      //! The last application, trailing pauses skipped, or null.
      PipelineApplication *lastApplication() const;
      void removeBandStep();
      void appendBandStep();
      bool preparePass();
      void checkTemporaryNames(const QStringList &names) const;
      void runEntry(PipelineApplication &app);
      void removeTemporaryFiles();

      int p_resumeIndex;
      QString p_callerName;
      QStringList p_inputFiles;
      QStringList p_inputBranchNames;
      QStringList p_finalOutputs;
      QStringList p_inputBands;
      bool p_keepTemporary;
      bool p_bandStepAppended;
      std::vector<std::unique_ptr<PipelineApplication>> p_applications;
      QStringList p_identifiers;
      bool p_outputsFromInputNames;
      bool p_continueOnError;
  };

  std::ostream &operator<<(std::ostream &os, Pipeline &pipeline);
}

#endif
