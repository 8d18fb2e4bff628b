/*
 * Holds a parameter as a name with either constant text or a custom number; the shorter
 * constructors delegate to the two that set the fields, with -1 standing for every branch.
 */
#include "PipelineParameter.h"

namespace Tavi {
  PipelineParameter::PipelineParameter(const QString &paramName)
      : PipelineParameter(-1, paramName, QString()) {
  }

  PipelineParameter::PipelineParameter(const QString &paramName, const QString &value)
      : PipelineParameter(-1, paramName, value) {
  }

  PipelineParameter::PipelineParameter(const QString &paramName, int customValue)
      : PipelineParameter(-1, paramName, customValue) {
  }

  PipelineParameter::PipelineParameter(int branch, const QString &paramName)
      : PipelineParameter(branch, paramName, QString()) {
  }

  // The -1 in p_special marks the value as constant, even when the text is empty.
  PipelineParameter::PipelineParameter(int branch, const QString &paramName,
                                       const QString &value)
      : p_branch(branch), p_name(paramName), p_value(value), p_special(-1) {
  }

  // Value() stays empty here; passing -1 as customValue would make the parameter read as a
  // constant.
  PipelineParameter::PipelineParameter(int branch, const QString &paramName, int customValue)
      : p_branch(branch), p_name(paramName), p_special(customValue) {
  }

  QString PipelineParameter::Name() const {
    return p_name;
  }

  QString PipelineParameter::Value() const {
    return p_value;
  }

  int PipelineParameter::Branch() const {
    return p_branch;
  }

  // Branch 1 matches only index 1, while -1 matches 0, 1 and beyond.
  bool PipelineParameter::AppliesToBranch(int branch) const {
    return p_branch == -1 || p_branch == branch;
  }

  // Compares with -1 because 0 is a real custom value, PreviousOutput.
  bool PipelineParameter::IsSpecial() const {
    return p_special != -1;
  }

  int PipelineParameter::Special() const {
    return p_special;
  }
}
