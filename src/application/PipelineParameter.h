#ifndef PipelineParameter_h
#define PipelineParameter_h

#include <QString>

namespace Tavi {
  /**
   * One parameter of a program in a pipeline: the sibling program's
   * parameter name, and either a constant value or a custom value that the
   * pipeline computes per run (the previous output, a list of all outputs).
   * A parameter belongs to one branch (by index) or, with branch -1, to
   * every branch.
   */
  class PipelineParameter {
    public:
      //! A parameter for every branch with no value.
      explicit PipelineParameter(const QString &paramName);
      PipelineParameter(const QString &paramName, const QString &value);
      PipelineParameter(const QString &paramName, int customValue);
      PipelineParameter(int branch, const QString &paramName);
      PipelineParameter(int branch, const QString &paramName, const QString &value);
      PipelineParameter(int branch, const QString &paramName, int customValue);

      QString Name() const;
      QString Value() const;
      //! The branch index, or -1 for every branch.
      int Branch() const;
      bool AppliesToBranch(int branch) const;
      //! Whether the value is computed by the pipeline rather than given.
      bool IsSpecial() const;
      //! The custom value, -1 when the parameter has none.
      int Special() const;

    private:
      int p_branch;
      QString p_name;
      QString p_value;
      int p_special;
  };
}

#endif
