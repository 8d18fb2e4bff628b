#ifndef TaviAml_h
#define TaviAml_h

#include <vector>

#include <QString>
#include <QStringList>

#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "IException.h"
#include "TaviAmlData.h"

namespace Tavi {
  class Pvl;

  /**
   * The parameter store of one running program. It is built from the
   * program's XML description and holds, for each parameter, what the
   * description says about it and the values entered for the current run.
   *
   * Entered values are texts. They come from the command line or the
   * parameter window through PutAsString, or from the program through the
   * typed setters, which verify at once; the typed getters convert them back,
   * falling back on the description's defaults. Parameters are found by
   * name without regard to letter case, by the exact name or by a unique
   * beginning of it. Before a run VerifyAll checks every parameter against
   * its description and against the parameters it names.
   *
   * The store takes no lock; it is used from one thread at a time.
   */
  class TaviAml {
    public:
      //! Reads the description; a malformed one is a programmer error and no store is made.
      explicit TaviAml(const QString &xmlFile);
      ~TaviAml();

      QString ProgramName() const;
      QString Brief() const;
      QString Description() const;
      //! The latest date of the change history, or "000-00-00" without one.
      QString Version() const;

      int NumGroups() const;
      QString GroupName(const int &group) const;
      //! Index of the group of that name in any letter case, or -1.
      int GroupIndex(const QString &groupName) const;
      int NumParams(const int &group) const;

      // Queries by index. The indexes must lie below the sizes the matching
      // size queries give; they are not checked.
      QString ParamName(const int &group, const int &param) const;
      QString ParamBrief(const int &group, const int &param) const;
      QString ParamDescription(const int &group, const int &param) const;
      QString ParamType(const int &group, const int &param) const;
      QString ParamMinimum(const int &group, const int &param) const;
      QString ParamMinimumInclusive(const int &group, const int &param) const;
      QString ParamMaximum(const int &group, const int &param) const;
      QString ParamMaximumInclusive(const int &group, const int &param) const;
      QString ParamOdd(const int &group, const int &param) const;
      QString PixelType(const int &group, const int &param) const;

      //! The first default, or an empty text.
      QString ParamDefault(const int &group, const int &param) const;
      QString ParamInternalDefault(const int &group, const int &param) const;
      QString ParamFilter(const int &group, const int &param) const;
      QString ParamPath(const int &group, const int &param) const;
      QString ParamFileMode(const int &group, const int &param) const;

      int ParamGreaterThanSize(const int &group, const int &param) const;
      QString ParamGreaterThan(const int &group, const int &param, const int &great) const;
      int ParamGreaterThanOrEqualSize(const int &group, const int &param) const;
      QString ParamGreaterThanOrEqual(const int &group, const int &param,
                                      const int &great) const;
      int ParamLessThanSize(const int &group, const int &param) const;
      QString ParamLessThan(const int &group, const int &param, const int &les) const;
      int ParamLessThanOrEqualSize(const int &group, const int &param) const;
      QString ParamLessThanOrEqual(const int &group, const int &param, const int &les) const;
      int ParamNotEqualSize(const int &group, const int &param) const;
      QString ParamNotEqual(const int &group, const int &param, const int &notEq) const;
      int ParamExcludeSize(const int &group, const int &param) const;
      QString ParamExclude(const int &group, const int &param, const int &exclude) const;
      int ParamIncludeSize(const int &group, const int &param) const;
      QString ParamInclude(const int &group, const int &param, const int &include) const;

      int ParamListSize(const int &group, const int &param) const;
      QString ParamListValue(const int &group, const int &param, const int &option) const;
      QString ParamListBrief(const int &group, const int &param, const int &option) const;
      QString ParamListDescription(const int &group, const int &param, const int &option) const;
      int ParamListExcludeSize(const int &group, const int &param, const int &option) const;
      QString ParamListExclude(const int &group, const int &param, const int &option,
                               const int &exclude) const;
      int ParamListIncludeSize(const int &group, const int &param, const int &option) const;
      QString ParamListInclude(const int &group, const int &param, const int &option,
                               const int &include) const;

      int HelpersSize(const int &group, const int &param) const;
      QString HelperButtonName(const int &group, const int &param, const int &helper) const;
      QString HelperFunction(const int &group, const int &param, const int &helper) const;
      QString HelperBrief(const int &group, const int &param, const int &helper) const;
      QString HelperDescription(const int &group, const int &param, const int &helper) const;
      QString HelperIcon(const int &group, const int &param, const int &helper) const;

      //! Whether the name is one of the listed names, in any letter case.
      bool IsParamInPvlInclude(QString &paramName, std::vector<QString> &include) const;

      //! The parameter of that name or unique abbreviation, in any letter case.
      const TaviParameterData *ReturnParam(const QString &paramName) const;
      //! Whether a value was entered; defaults do not count.
      bool WasEntered(const QString &paramName) const;
      //! Forgets the entered values and resets the cube attributes.
      void Clear(const QString &paramName);

      // Untyped setters for the command line and the parameter window: the
      // text is stored unchecked, and VerifyAll checks it before the run.
      void PutAsString(const QString &paramName, const QString &value);
      void PutAsString(const QString &paramName, const std::vector<QString> &value);

      // Typed setters for programs: the type is checked, the value stored as
      // text and the parameter verified at once.
      void PutString(const QString &paramName, const QString &value);
      void PutString(const QString &paramName, const std::vector<QString> &value);
      void PutFileName(const QString &paramName, const QString &value);
      void PutFileName(const QString &paramName, const std::vector<QString> &value);
      void PutInteger(const QString &paramName, const int &value);
      void PutInteger(const QString &paramName, const std::vector<int> &value);
      void PutDouble(const QString &paramName, const double &value);
      void PutDouble(const QString &paramName, const std::vector<double> &value);
      void PutBoolean(const QString &paramName, const bool &value);
      void PutBoolean(const QString &paramName, const std::vector<bool> &value);

      // Typed getters: the entered values, else the defaults. The list forms
      // empty the given list first.
      QString GetAsString(const QString &paramName) const;
      void GetAsString(const QString &paramName, std::vector<QString> &values) const;
      //! The file name expanded, attributes removed, the extension added when missing.
      QString GetFileName(const QString &paramName, QString extension = "") const;
      void GetFileName(const QString &paramName, std::vector<QString> &values) const;
      //! The entry resolved against the list options; a default is returned as written.
      QString GetString(const QString &paramName) const;
      void GetString(const QString &paramName, std::vector<QString> &values) const;
      int GetInteger(const QString &paramName) const;
      void GetInteger(const QString &paramName, std::vector<int> &values) const;
      double GetDouble(const QString &paramName) const;
      void GetDouble(const QString &paramName, std::vector<double> &values) const;
      bool GetBoolean(const QString &paramName) const;
      void GetBoolean(const QString &paramName, std::vector<bool> &values) const;

      // The cube attributes of an input or output cube parameter, rebuilt from
      // its current value. The reference stays valid as long as the store; it
      // changes with the next call for the same parameter and with Clear.
      CubeAttributeInput &GetInputAttribute(const QString &paramName);
      //! The declared pixel type, then the attributes the value names after its "+".
      CubeAttributeOutput &GetOutputAttribute(const QString &paramName);

      //! Adds a group, or an object holding it, with the values of the listed parameters.
      void CreatePVL(Pvl &pvl, QString guiGroupName, QString objectName, QString pvlGroupName,
                     std::vector<QString> &include);

      //! Empties pvl and fills it with one group "UserParameters" of the current parameters.
      void CommandLine(Pvl &pvl) const;

      //! Reads "YES", "TRUE", "Y", "T" as true and "NO", "FALSE", "F", "N" and "" as false.
      bool StringToBool(QString value) const;

      //! Checks one parameter against its own description.
      void Verify(const TaviParameterData *param) const;
      //! Checks every parameter, then its relations to the parameters it names.
      void VerifyAll() const;
      //! Fails when the user preferences forbid overwriting the existing file.
      void CheckFileNamePreference(QString fileName, QString parameterName) const;

    private:
      //! ReturnParam for the operations that change the record.
      TaviParameterData *findParam(const QString &paramName);

      void StartParser(const QString &xmlFile);

      const TaviParameterData &parameterAt(const int &group, const int &param) const;

      //! The entered values when there are any, else the defaults.
      const std::vector<QString> &valuesInUse(const TaviParameterData &param) const;
      //! The values in use; fails with the given type when there are none.
      const std::vector<QString> &requiredValues(const QString &paramName,
                                                 const TaviParameterData &param,
                                                 IException::ErrorType errorType) const;
      //! The record of a typed getter or setter, after the type check.
      const TaviParameterData *typedParam(const QString &paramName,
                                          const QStringList &acceptedTypes,
                                          const QString &typeMessage) const;
      void putTyped(const QString &paramName, const QStringList &acceptedTypes,
                    const QString &typeMessage, const std::vector<QString> &texts);

      void verifyConversions(const TaviParameterData &param) const;
      void verifyOverwrite(const TaviParameterData &param, const QString &text) const;
      void verifyListOptions(const TaviParameterData &param) const;
      enum class Limit { Minimum, Maximum };
      void verifyLimit(const TaviParameterData &param, Limit limit) const;
      void verifyOdd(const TaviParameterData &param) const;

      enum class Truth { Neither, True, False };
      //! What a boolean parameter's first value, else its first default, says.
      Truth truthOf(const TaviParameterData &param) const;
      void verifyInclusions(const TaviParameterData &param) const;
      void verifyExclusions(const TaviParameterData &param) const;
      void verifyRelations(const TaviParameterData &param) const;
      double relationNumber(const TaviParameterData &param) const;
      //! The texts that select a list option: the parameter's and the option's.
      QString selectedOptionText(const TaviParameterData &param) const;
      QString optionSelectorText(const TaviParameterData &param,
                                 const TaviListOptionData &option) const;
      void verifyListOptionRelations(const TaviParameterData &param) const;
      void verifyRequired(const TaviParameterData &param) const;
      bool isExcusedFromEntry(const TaviParameterData &param) const;
      //! Whether the history entry counts the option as the parameter's choice.
      bool isChosenInHistory(const TaviParameterData &param,
                             const TaviListOptionData &option) const;

      TaviAmlData m_data;
  };
}

#endif
