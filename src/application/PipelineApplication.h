#ifndef PipelineApplication_h
#define PipelineApplication_h

#include <QString>
#include <QStringList>
#include <QVector>

#include "PipelineCommand.h"
#include "PipelineParameter.h"

namespace Tavi {
  class Pipeline;

  /**
   * One sibling program in a Pipeline: its name, its parameters, the
   * branches (streams of files) that enter and leave it, and its neighbours
   * in the chain. At every preparation of the pipeline it works out, branch
   * by branch, the file it reads, the file it writes and the command that
   * runs it; a program that merges branches also gets a list file of its
   * inputs.
   *
   * An application does not own its neighbours or its pipeline; the
   * pipeline owns every application.
   */
  class PipelineApplication {
    public:
      enum CustomParameterValue {
        PreviousOutput = 0,
        AllOutputsList = 1,
        AllOutputsListKeepBranches = 2
      };

      //! How AddBranch's modifier was given; it does not change what AddBranch does.
      enum NameModifierType {
        ConstantStrings
      };

      //! The first application of a pipeline: its branches are the pipeline's original inputs.
      PipelineApplication(const QString &appName, Pipeline *pipe);
      //! An application after previous, taking over its output branches.
      PipelineApplication(const QString &appName, PipelineApplication *previous);

      PipelineApplication(const PipelineApplication &) = delete;
      PipelineApplication &operator=(const PipelineApplication &) = delete;

      void SetInputParameter(const QString &inputParamName, bool supportsVirtualBands);
      void SetInputParameter(const QString &inputParamName, CustomParameterValue value,
                             bool supportsVirtualBands);
      void SetOutputParameter(const QString &outputParamName, const QString &outNameModifier,
                              const QString &outFileExtension);
      void SetOutputParameter(const QString &branch, const QString &outputParamName,
                              const QString &outNameModifier, const QString &outFileExtension);

      void AddConstParameter(const QString &name, const QString &value);
      void AddConstParameter(const QString &branch, const QString &name, const QString &value);
      void AddParameter(const QString &name, CustomParameterValue value);
      void AddParameter(const QString &branch, const QString &name, CustomParameterValue value);
      //! Passes the calling program's parameter on under the sibling's name, when it was entered.
      void AddParameter(const QString &inputParamName, const QString &appParamName);
      void AddParameter(const QString &branch, const QString &inputParamName,
                        const QString &appParamName);

      //! The first input parameter for the input branch (or for every branch).
      PipelineParameter GetInputParameter(int branch) const;

      void AddBranch(const QString &modString, NameModifierType type);
      //! The index of the branch among the input (true) or output (false) branches.
      int FindBranch(const QString &name, bool input = true) const;
      //! Creates or leaves out one output branch (by name); every branch starts created.
      void EnableBranch(const QString &branch, bool enabled);
      //! Whether output branch index is created; false beyond the branches.
      bool BranchEnabled(int branch) const;

      /**
       * The branch name as it stands inside a file name. A branch named after
       * an input file carries that file's path; its folder separators would
       * send the file into folders that do not exist, so they become
       * underscores.
       */
      static QString BranchNameInFile(const QString &branch);

      //! The output branches; a disabled application passes its branches through.
      QStringList OutputBranches() const;
      QStringList InputBranches() const;

      //! The nearest enabled application before this one, or null.
      PipelineApplication *Previous() const;
      //! The nearest enabled application after this one, or null.
      PipelineApplication *Next() const;

      //! Own outputs, or those of the nearest enabled application before that has some.
      QStringList GetOutputs() const;
      QString OutputNameModifier() const;
      QString OutputExtension() const;
      bool SupportsVirtualBands() const;
      void SetVirtualBands(const QStringList &bands);
      bool FutureOutputFileCreated() const;
      //! Whether no later enabled application writes an output.
      bool LastApplicationWithOutput() const;
      //! The files of this application that the pipeline removes after its run.
      QStringList TemporaryFiles() const;

      QString Name() const;
      bool Enabled() const;
      void Enable(bool enabled);
      void SetContinueOnError(bool continueOnError);
      bool ContinueOnError() const;
      //! One text per run, as built by BuildParamString.
      QStringList ParamStrings() const;
      //! The runs and list files of the last preparation, in order.
      QVector<PipelineCommand> Commands() const;

      QString CalculateInputFile(int branch);
      QString CalculateOutputFile(int branch);
      QString GetRealLastOutput(bool skipOwnOutput = false) const;
      void BuildParamString();

      //! Sets the link to the following application (the pipeline maintains the links).
      void SetNext(PipelineApplication *next);
      void SetPrevious(PipelineApplication *previous);

    private:
      bool runsOnce() const;
      PipelineCommand listFileRequest(const QString &outputFile) const;
      bool addOutputParameters(PipelineCommand &command, int branch, const QString &outputFile);
      void addGeneralParameters(PipelineCommand &command, int branch, const QString &listFile);
      void calculateCreatedBranches();

      bool p_continueOnError;
      bool p_enabled;
      bool p_supportsVirtualBands;
      QString p_name;
      QStringList p_outputs;
      QStringList p_temporaryFiles;
      QVector<PipelineCommand> p_paramStrings;
      QStringList p_inputBranches;
      QStringList p_outputBranches;
      QVector<bool> p_branchEnabled;
      QVector<PipelineParameter> p_outputParameters;
      QString p_outputNameModifier;
      QString p_outputExtension;
      QStringList p_virtualBands;
      QVector<PipelineParameter> p_inputParameters;
      QVector<PipelineParameter> p_parameters;
      PipelineApplication *p_previous;
      PipelineApplication *p_next;
      Pipeline *p_pipeline;
  };
}

#endif
