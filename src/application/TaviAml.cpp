#include "TaviAml.h"

#include <algorithm>
#include <functional>
#include <memory>

#include <QStringList>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "TaviXMLApplication.h"

using namespace xercesc;

namespace Tavi {
  namespace {
    //! The Xerces platform, initialised for one reading of a description.
    class XercesPlatform {
      public:
        XercesPlatform() {
          try {
            XMLPlatformUtils::Initialize();
          }
          catch (const XMLException &e) {
            throw IException(IException::ProgrammerError,
                             "Error during XML parser initialization" +
                                 TaviXMLHandler::toQString(e.getMessage()),
                             TAVI_FILEINFO);
          }
        }

        ~XercesPlatform() {
          XMLPlatformUtils::Terminate();
        }

        XercesPlatform(const XercesPlatform &) = delete;
        XercesPlatform &operator=(const XercesPlatform &) = delete;
    };

    /**
     * Answers every external entity and DTD a description names with empty
     * text, so that reading a description never opens another file or goes
     * to the network.
     */
    class NoExternalEntities : public EntityResolver {
      public:
        InputSource *resolveEntity(const XMLCh *const, const XMLCh *const systemId) override {
          static const XMLByte nothing[] = {0};
          return new MemBufInputSource(nothing, 0, systemId, false);
        }
    };

    bool contains(const std::vector<QString> &names, const QString &name) {
      return std::find(names.begin(), names.end(), name) != names.end();
    }

    bool hasValue(const TaviParameterData &param) {
      return !param.values.empty();
    }

    bool hasDefault(const TaviParameterData &param) {
      return !param.defaultValues.empty();
    }

    bool hasInternalDefault(const TaviParameterData &param) {
      return !param.internalDefault.isEmpty();
    }

    bool hasAnyValue(const TaviParameterData &param) {
      return hasValue(param) || hasDefault(param) || hasInternalDefault(param);
    }

    QString lowerBytes(const QString &text) {
      return IString::ToQt(IString::DownCase(IString::ToStd(text)));
    }

    int toInteger(const QString &text) {
      return IString::ToInteger(IString::ToStd(text));
    }

    double toDoubleValue(const QString &text) {
      return IString::ToDouble(IString::ToStd(text));
    }

    //! The attribute words of a file name's "+" part, empty words dropped.
    QStringList attributeWords(const QString &fileName) {
      return FileName(fileName).attributes().split("+", Qt::SkipEmptyParts);
    }

    const QStringList StringTypes = {"string", "combo"};
    const QStringList FileNameTypes = {"filename", "cube"};
    const QStringList IntegerTypes = {"integer"};
    const QStringList DoubleTypes = {"double"};
    const QStringList BooleanTypes = {"boolean"};

    QString notAType(const QString &what, const QString &paramName) {
      return "Parameter [" + paramName + "] is not " + what + ".";
    }
  }

  TaviAml::TaviAml(const QString &xmlFile) {
    StartParser(xmlFile);
  }

  TaviAml::~TaviAml() {
  }

  // The reader, the handler stack and the Xerces platform exist only while
  // the description is read, and are released however the reading ends.
  void TaviAml::StartParser(const QString &xmlFile) {
    XercesPlatform platform;
    NoExternalEntities noExternalEntities;
    std::unique_ptr<SAX2XMLReader> reader;
    std::unique_ptr<TaviXMLApplication> rootHandler;
    try {
      reader.reset(XMLReaderFactory::createXMLReader());
      reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
      reader->setFeature(XMLUni::fgXercesSchema, false);
      reader->setFeature(XMLUni::fgXercesSchemaFullChecking, false);
      reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
      reader->setEntityResolver(&noExternalEntities);
      rootHandler.reset(new TaviXMLApplication(reader.get(), &m_data));
      reader->parse(reinterpret_cast<const XMLCh *>(xmlFile.utf16()));
    }
    catch (const XMLException &e) {
      throw IException(IException::ProgrammerError,
                       "Error in application XML file: " + TaviXMLHandler::toQString(e.getMessage()),
                       TAVI_FILEINFO);
    }
    catch (const SAXException &e) {
      throw IException(IException::ProgrammerError,
                       "Error in application XML file: " + TaviXMLHandler::toQString(e.getMessage()),
                       TAVI_FILEINFO);
    }
  }

  QString TaviAml::ProgramName() const {
    return m_data.name;
  }

  QString TaviAml::Brief() const {
    return m_data.brief;
  }

  QString TaviAml::Description() const {
    return m_data.description;
  }

  QString TaviAml::Version() const {
    QString latest = "000-00-00";
    for (const TaviChangeData &change : m_data.changes) {
      if (latest < change.date) {
        latest = change.date;
      }
    }
    return latest;
  }

  int TaviAml::NumGroups() const {
    return static_cast<int>(m_data.groups.size());
  }

  QString TaviAml::GroupName(const int &group) const {
    return m_data.groups[group].name;
  }

  int TaviAml::GroupIndex(const QString &groupName) const {
    const QString wanted = lowerBytes(groupName);
    for (int g = 0; g < NumGroups(); g++) {
      if (lowerBytes(m_data.groups[g].name) == wanted) {
        return g;
      }
    }
    return -1;
  }

  int TaviAml::NumParams(const int &group) const {
    return static_cast<int>(m_data.groups[group].parameters.size());
  }

  const TaviParameterData &TaviAml::parameterAt(const int &group, const int &param) const {
    return m_data.groups[group].parameters[param];
  }

  QString TaviAml::ParamName(const int &group, const int &p) const {
    return parameterAt(group, p).name;
  }

  QString TaviAml::ParamBrief(const int &group, const int &p) const {
    return parameterAt(group, p).brief;
  }

  QString TaviAml::ParamDescription(const int &group, const int &p) const {
    return parameterAt(group, p).description;
  }

  QString TaviAml::ParamType(const int &group, const int &p) const {
    return parameterAt(group, p).type;
  }

  QString TaviAml::ParamMinimum(const int &group, const int &p) const {
    return parameterAt(group, p).minimum;
  }

  QString TaviAml::ParamMinimumInclusive(const int &group, const int &p) const {
    return parameterAt(group, p).minimumInclusive;
  }

  QString TaviAml::ParamMaximum(const int &group, const int &p) const {
    return parameterAt(group, p).maximum;
  }

  QString TaviAml::ParamMaximumInclusive(const int &group, const int &p) const {
    return parameterAt(group, p).maximumInclusive;
  }

  QString TaviAml::ParamOdd(const int &group, const int &p) const {
    return parameterAt(group, p).odd;
  }

  QString TaviAml::PixelType(const int &group, const int &p) const {
    return parameterAt(group, p).pixelType;
  }

  QString TaviAml::ParamDefault(const int &group, const int &p) const {
    const std::vector<QString> &defaults = parameterAt(group, p).defaultValues;
    return defaults.empty() ? QString("") : defaults.front();
  }

  QString TaviAml::ParamInternalDefault(const int &group, const int &p) const {
    const QString &text = parameterAt(group, p).internalDefault;
    return text.isEmpty() ? QString("") : text;
  }

  QString TaviAml::ParamFilter(const int &group, const int &p) const {
    const QString &text = parameterAt(group, p).filter;
    return text.isEmpty() ? QString("") : text;
  }

  QString TaviAml::ParamPath(const int &group, const int &p) const {
    const QString &text = parameterAt(group, p).defaultPath;
    return text.isEmpty() ? QString("") : text;
  }

  QString TaviAml::ParamFileMode(const int &group, const int &p) const {
    const QString &text = parameterAt(group, p).fileMode;
    return text.isEmpty() ? QString("") : text;
  }

  int TaviAml::ParamGreaterThanSize(const int &group, const int &p) const {
    return static_cast<int>(parameterAt(group, p).greaterThan.size());
  }

  QString TaviAml::ParamGreaterThan(const int &group, const int &p, const int &i) const {
    return parameterAt(group, p).greaterThan[i];
  }

  int TaviAml::ParamGreaterThanOrEqualSize(const int &group, const int &p) const {
    return static_cast<int>(parameterAt(group, p).greaterThanOrEqual.size());
  }

  QString TaviAml::ParamGreaterThanOrEqual(const int &group, const int &p, const int &i) const {
    return parameterAt(group, p).greaterThanOrEqual[i];
  }

  int TaviAml::ParamLessThanSize(const int &group, const int &p) const {
    return static_cast<int>(parameterAt(group, p).lessThan.size());
  }

  QString TaviAml::ParamLessThan(const int &group, const int &p, const int &i) const {
    return parameterAt(group, p).lessThan[i];
  }

  int TaviAml::ParamLessThanOrEqualSize(const int &group, const int &p) const {
    return static_cast<int>(parameterAt(group, p).lessThanOrEqual.size());
  }

  QString TaviAml::ParamLessThanOrEqual(const int &group, const int &p, const int &i) const {
    return parameterAt(group, p).lessThanOrEqual[i];
  }

  int TaviAml::ParamNotEqualSize(const int &group, const int &p) const {
    return static_cast<int>(parameterAt(group, p).notEqual.size());
  }

  QString TaviAml::ParamNotEqual(const int &group, const int &p, const int &i) const {
    return parameterAt(group, p).notEqual[i];
  }

  int TaviAml::ParamExcludeSize(const int &group, const int &p) const {
    return static_cast<int>(parameterAt(group, p).exclusions.size());
  }

  QString TaviAml::ParamExclude(const int &group, const int &p, const int &i) const {
    return parameterAt(group, p).exclusions[i];
  }

  int TaviAml::ParamIncludeSize(const int &group, const int &p) const {
    return static_cast<int>(parameterAt(group, p).inclusions.size());
  }

  QString TaviAml::ParamInclude(const int &group, const int &p, const int &i) const {
    return parameterAt(group, p).inclusions[i];
  }

  int TaviAml::ParamListSize(const int &group, const int &p) const {
    return static_cast<int>(parameterAt(group, p).listOptions.size());
  }

  QString TaviAml::ParamListValue(const int &group, const int &p, const int &o) const {
    return parameterAt(group, p).listOptions[o].value;
  }

  QString TaviAml::ParamListBrief(const int &group, const int &p, const int &o) const {
    return parameterAt(group, p).listOptions[o].brief;
  }

  QString TaviAml::ParamListDescription(const int &group, const int &p, const int &o) const {
    return parameterAt(group, p).listOptions[o].description;
  }

  int TaviAml::ParamListExcludeSize(const int &group, const int &p, const int &o) const {
    return static_cast<int>(parameterAt(group, p).listOptions[o].exclusions.size());
  }

  QString TaviAml::ParamListExclude(const int &group, const int &p, const int &o,
                                    const int &i) const {
    return parameterAt(group, p).listOptions[o].exclusions[i];
  }

  int TaviAml::ParamListIncludeSize(const int &group, const int &p, const int &o) const {
    return static_cast<int>(parameterAt(group, p).listOptions[o].inclusions.size());
  }

  QString TaviAml::ParamListInclude(const int &group, const int &p, const int &o,
                                    const int &i) const {
    return parameterAt(group, p).listOptions[o].inclusions[i];
  }

  int TaviAml::HelpersSize(const int &group, const int &p) const {
    return static_cast<int>(parameterAt(group, p).helpers.size());
  }

  QString TaviAml::HelperButtonName(const int &group, const int &p, const int &h) const {
    return parameterAt(group, p).helpers[h].name;
  }

  QString TaviAml::HelperFunction(const int &group, const int &p, const int &h) const {
    return parameterAt(group, p).helpers[h].function;
  }

  QString TaviAml::HelperBrief(const int &group, const int &p, const int &h) const {
    return parameterAt(group, p).helpers[h].brief;
  }

  QString TaviAml::HelperDescription(const int &group, const int &p, const int &h) const {
    return parameterAt(group, p).helpers[h].description;
  }

  QString TaviAml::HelperIcon(const int &group, const int &p, const int &h) const {
    return parameterAt(group, p).helpers[h].icon;
  }

  bool TaviAml::IsParamInPvlInclude(QString &paramName, std::vector<QString> &include) const {
    const QString wanted = lowerBytes(paramName);
    for (const QString &name : include) {
      if (lowerBytes(name) == wanted) {
        return true;
      }
    }
    return false;
  }

  // An exact name wins over any number of longer names that begin with it;
  // without one, the beginning must be unique.
  const TaviParameterData *TaviAml::ReturnParam(const QString &paramName) const {
    const std::string wanted = IString::UpCase(IString::ToStd(paramName));
    const TaviParameterData *found = nullptr;
    bool exactFound = false;
    int partialMatches = 0;

    for (const TaviGroupData &group : m_data.groups) {
      for (const TaviParameterData &candidate : group.parameters) {
        const std::string name = IString::UpCase(IString::ToStd(candidate.name));
        if (name.compare(0, wanted.size(), wanted) != 0) {
          continue;
        }
        if (name.size() == wanted.size()) {
          if (exactFound) {
            throw IException(IException::UserError,
                             "Parameter [" + paramName + "] is not unique.", TAVI_FILEINFO);
          }
          found = &candidate;
          exactFound = true;
          partialMatches = 0;
        }
        else if (!exactFound) {
          partialMatches++;
          found = &candidate;
        }
      }
    }

    if (!found) {
      throw IException(IException::UserError, "Unknown parameter [" + paramName + "].",
                       TAVI_FILEINFO);
    }
    if (!exactFound && partialMatches > 1) {
      throw IException(IException::UserError, "Parameter [" + paramName + "] is not unique.",
                       TAVI_FILEINFO);
    }
    return found;
  }

  TaviParameterData *TaviAml::findParam(const QString &paramName) {
    return const_cast<TaviParameterData *>(ReturnParam(paramName));
  }

  bool TaviAml::WasEntered(const QString &paramName) const {
    return hasValue(*ReturnParam(paramName));
  }

  void TaviAml::Clear(const QString &paramName) {
    TaviParameterData *param = findParam(paramName);
    param->values.clear();

    param->outputAttribute = CubeAttributeOutput();
    for (const QString &word : attributeWords("+" + param->pixelType)) {
      param->outputAttribute.addAttribute(word);
    }
    param->inputAttribute = CubeAttributeInput();
  }

  void TaviAml::PutAsString(const QString &paramName, const QString &value) {
    PutAsString(paramName, std::vector<QString>{value});
  }

  void TaviAml::PutAsString(const QString &paramName, const std::vector<QString> &value) {
    TaviParameterData *param = findParam(paramName);
    if (hasValue(*param)) {
      throw IException(IException::UserError,
                       "A value for this parameter [" + paramName + "] has already been entered.",
                       TAVI_FILEINFO);
    }
    param->values = value;
  }

  void TaviAml::putTyped(const QString &paramName, const QStringList &acceptedTypes,
                         const QString &typeMessage, const std::vector<QString> &texts) {
    TaviParameterData *param = findParam(paramName);
    if (!acceptedTypes.contains(param->type)) {
      throw IException(IException::ProgrammerError, typeMessage, TAVI_FILEINFO);
    }
    if (hasValue(*param)) {
      throw IException(IException::ProgrammerError,
                       "A value for this parameter [" + paramName +
                           "] has already been saved (possibly by TaviGui). If you need to "
                           "change the value use \"Clear\" before the Put.",
                       TAVI_FILEINFO);
    }
    param->values = texts;
    Verify(param);
  }

  void TaviAml::PutString(const QString &paramName, const QString &value) {
    PutString(paramName, std::vector<QString>{value});
  }

  void TaviAml::PutString(const QString &paramName, const std::vector<QString> &value) {
    putTyped(paramName, StringTypes, notAType("a string", paramName), value);
  }

  void TaviAml::PutFileName(const QString &paramName, const QString &value) {
    PutFileName(paramName, std::vector<QString>{value});
  }

  void TaviAml::PutFileName(const QString &paramName, const std::vector<QString> &value) {
    putTyped(paramName, FileNameTypes, notAType("a filename", paramName), value);
  }

  void TaviAml::PutInteger(const QString &paramName, const int &value) {
    PutInteger(paramName, std::vector<int>{value});
  }

  void TaviAml::PutInteger(const QString &paramName, const std::vector<int> &value) {
    std::vector<QString> texts;
    for (int number : value) {
      texts.push_back(toString(number));
    }
    putTyped(paramName, IntegerTypes, notAType("an integer", paramName), texts);
  }

  void TaviAml::PutDouble(const QString &paramName, const double &value) {
    PutDouble(paramName, std::vector<double>{value});
  }

  void TaviAml::PutDouble(const QString &paramName, const std::vector<double> &value) {
    std::vector<QString> texts;
    for (double number : value) {
      texts.push_back(toString(number, 14));
    }
    putTyped(paramName, DoubleTypes, notAType("a double", paramName), texts);
  }

  void TaviAml::PutBoolean(const QString &paramName, const bool &value) {
    PutBoolean(paramName, std::vector<bool>{value});
  }

  void TaviAml::PutBoolean(const QString &paramName, const std::vector<bool> &value) {
    std::vector<QString> texts;
    for (bool flag : value) {
      texts.push_back(flag ? "YES" : "NO");
    }
    putTyped(paramName, BooleanTypes, notAType("a boolean", paramName), texts);
  }

  const std::vector<QString> &TaviAml::valuesInUse(const TaviParameterData &param) const {
    return hasValue(param) ? param.values : param.defaultValues;
  }

  const std::vector<QString> &TaviAml::requiredValues(const QString &paramName,
                                                      const TaviParameterData &param,
                                                      IException::ErrorType errorType) const {
    const std::vector<QString> &values = valuesInUse(param);
    if (values.empty()) {
      throw IException(errorType, "Parameter [" + paramName + "] has no value.", TAVI_FILEINFO);
    }
    return values;
  }

  const TaviParameterData *TaviAml::typedParam(const QString &paramName,
                                               const QStringList &acceptedTypes,
                                               const QString &typeMessage) const {
    const TaviParameterData *param = ReturnParam(paramName);
    if (!acceptedTypes.contains(param->type)) {
      throw IException(IException::ProgrammerError, typeMessage, TAVI_FILEINFO);
    }
    return param;
  }

  QString TaviAml::GetAsString(const QString &paramName) const {
    const TaviParameterData *param = ReturnParam(paramName);
    return requiredValues(paramName, *param, IException::ProgrammerError).front();
  }

  void TaviAml::GetAsString(const QString &paramName, std::vector<QString> &values) const {
    values.clear();
    const TaviParameterData *param = ReturnParam(paramName);
    values = requiredValues(paramName, *param, IException::UserError);
  }

  QString TaviAml::GetFileName(const QString &paramName, QString extension) const {
    const TaviParameterData *param =
        typedParam(paramName, FileNameTypes, notAType("a filename", paramName));
    FileName name(requiredValues(paramName, *param, IException::UserError).front());
    if (!extension.isEmpty()) {
      name = name.addExtension(extension);
    }
    return name.expanded();
  }

  void TaviAml::GetFileName(const QString &paramName, std::vector<QString> &values) const {
    values.clear();
    const TaviParameterData *param =
        typedParam(paramName, FileNameTypes, notAType("a filename", paramName));
    for (const QString &text : requiredValues(paramName, *param, IException::UserError)) {
      values.push_back(FileName(text).expanded());
    }
  }

  // An entry may abbreviate an option, or run on past it: with options
  // LINEAR and CUBIC both "lin" and "linearx" choose LINEAR. Defaults are
  // returned as the description writes them.
  QString TaviAml::GetString(const QString &paramName) const {
    const TaviParameterData *param =
        typedParam(paramName, StringTypes, notAType("a string", paramName));
    const QString &first = requiredValues(paramName, *param, IException::UserError).front();
    if (!hasValue(*param) || param->listOptions.empty()) {
      return first;
    }

    const QString entry = first.toUpper();
    int partialMatches = 0;
    const TaviListOptionData *partial = nullptr;
    for (const TaviListOptionData &option : param->listOptions) {
      const QString optionValue = option.value.toUpper();
      if (entry == optionValue) {
        return entry;
      }
      if (entry.startsWith(optionValue) || optionValue.startsWith(entry)) {
        partialMatches++;
        partial = &option;
      }
    }

    if (partialMatches == 1) {
      return partial->value;
    }
    const QString problem = partialMatches > 1 ? "is not unique." : "is not a valid value.";
    throw IException(IException::UserError,
                     "Value [" + entry + "] for parameter [" + paramName + "] " + problem,
                     TAVI_FILEINFO);
  }

  void TaviAml::GetString(const QString &paramName, std::vector<QString> &values) const {
    values.clear();
    const TaviParameterData *param =
        typedParam(paramName, StringTypes, notAType("a string", paramName));
    values = requiredValues(paramName, *param, IException::UserError);
  }

  int TaviAml::GetInteger(const QString &paramName) const {
    const TaviParameterData *param =
        typedParam(paramName, IntegerTypes, notAType("an integer", paramName));
    return toInteger(requiredValues(paramName, *param, IException::UserError).front());
  }

  void TaviAml::GetInteger(const QString &paramName, std::vector<int> &values) const {
    values.clear();
    const TaviParameterData *param =
        typedParam(paramName, IntegerTypes, notAType("an integer", paramName));
    for (const QString &text : requiredValues(paramName, *param, IException::UserError)) {
      values.push_back(toInteger(text));
    }
  }

  double TaviAml::GetDouble(const QString &paramName) const {
    const TaviParameterData *param =
        typedParam(paramName, DoubleTypes, notAType("a double", paramName));
    return toDoubleValue(requiredValues(paramName, *param, IException::UserError).front());
  }

  void TaviAml::GetDouble(const QString &paramName, std::vector<double> &values) const {
    values.clear();
    const TaviParameterData *param =
        typedParam(paramName, DoubleTypes, notAType("a double", paramName));
    for (const QString &text : requiredValues(paramName, *param, IException::UserError)) {
      values.push_back(toDoubleValue(text));
    }
  }

  bool TaviAml::GetBoolean(const QString &paramName) const {
    const TaviParameterData *param =
        typedParam(paramName, BooleanTypes, notAType("a boolean", paramName));
    return toBool(requiredValues(paramName, *param, IException::UserError).front());
  }

  void TaviAml::GetBoolean(const QString &paramName, std::vector<bool> &values) const {
    values.clear();
    const TaviParameterData *param =
        typedParam(paramName, BooleanTypes, notAType("a boolean", paramName));
    for (const QString &text : requiredValues(paramName, *param, IException::UserError)) {
      values.push_back(StringToBool(text.toUpper()));
    }
  }

  CubeAttributeInput &TaviAml::GetInputAttribute(const QString &paramName) {
    TaviParameterData *param = findParam(paramName);
    if (param->type != "cube") {
      throw IException(IException::ProgrammerError,
                       "Unable to get input cube attributes.  Parameter [" + paramName +
                           "] is not a cube. Parameter type = [" + param->type + "].",
                       TAVI_FILEINFO);
    }
    const std::vector<QString> &values = valuesInUse(*param);
    const QString value = values.empty() ? QString("") : values.front();
    if (param->fileMode != "input") {
      throw IException(IException::ProgrammerError,
                       "Unable to get input cube attributes.  Parameter [" + paramName +
                           "] is not an input. Parameter fileMode = [" + param->fileMode + "].",
                       TAVI_FILEINFO);
    }

    param->inputAttribute = CubeAttributeInput();
    for (const QString &word : attributeWords(value)) {
      param->inputAttribute.addAttribute(word);
    }
    return param->inputAttribute;
  }

  CubeAttributeOutput &TaviAml::GetOutputAttribute(const QString &paramName) {
    TaviParameterData *param = findParam(paramName);
    if (param->type != "cube") {
      throw IException(IException::ProgrammerError,
                       "Unable to get output cube attributes.  Parameter [" + paramName +
                           "] is not a cube. Parameter type = [" + param->type + "].",
                       TAVI_FILEINFO);
    }
    const std::vector<QString> &values = valuesInUse(*param);
    const QString value = values.empty() ? QString("") : values.front();
    if (param->fileMode != "output") {
      throw IException(IException::ProgrammerError,
                       "Unable to get output cube attributes.  Parameter [" + paramName +
                           "] is not an output. Parameter fileMode = [" + param->fileMode + "].",
                       TAVI_FILEINFO);
    }

    param->outputAttribute = CubeAttributeOutput();
    for (const QString &word : attributeWords("+" + param->pixelType)) {
      param->outputAttribute.addAttribute(word);
    }
    param->outputAttribute.addAttributes(FileName(value));
    return param->outputAttribute;
  }

  // Only the keywords are built here; the group reaches the label only when
  // every value has been read, so a failure leaves the label as it was. The
  // type is matched without regard to case, so the values are converted here
  // as the typed getters convert them, rather than through their exact type
  // checks.
  void TaviAml::CreatePVL(Pvl &pvl, QString guiGroupName, QString objectName,
                          QString pvlGroupName, std::vector<QString> &include) {
    const int group = GroupIndex(guiGroupName);
    if (pvlGroupName.isEmpty() || group == -1) {
      throw IException(IException::UserError, "Must provide Group Name\n", TAVI_FILEINFO);
    }

    PvlGroup values(pvlGroupName);
    for (const TaviParameterData &param : m_data.groups[group].parameters) {
      QString name = param.name;
      if (!IsParamInPvlInclude(name, include)) {
        continue;
      }
      const QString type = lowerBytes(param.type);
      const bool numberOrBoolean = type == "double" || type == "integer" || type == "boolean";
      if (!numberOrBoolean && type != "string" && type != "filename" && type != "combo") {
        continue;
      }

      const QString &text =
          requiredValues(name, param,
                         numberOrBoolean ? IException::UserError : IException::ProgrammerError)
              .front();
      QString value = text;
      if (type == "double") {
        value = toString(toDoubleValue(text), 14);
      }
      else if (type == "integer") {
        value = toString(toInteger(text));
      }
      else if (type == "boolean") {
        value = toString(toBool(text));
      }
      values.addKeyword(PvlKeyword(name, value));
    }

    if (objectName.isEmpty()) {
      pvl.addGroup(values);
      return;
    }
    PvlObject object(objectName);
    object.addGroup(values);
    pvl.addObject(object);
  }

  // Deliberately its own short word list, untrimmed: the words the parameter
  // window and the command line have always accepted for a boolean.
  bool TaviAml::StringToBool(QString value) const {
    value = value.toUpper();
    if (value.isEmpty() || value == "NO" || value == "FALSE" || value == "F" || value == "N") {
      return false;
    }
    if (value == "YES" || value == "TRUE" || value == "Y" || value == "T") {
      return true;
    }
    throw IException(IException::ProgrammerError, "Invalid boolean value [" + value + "].",
                     TAVI_FILEINFO);
  }

  void TaviAml::Verify(const TaviParameterData *param) const {
    verifyConversions(*param);
    verifyListOptions(*param);
    verifyLimit(*param, Limit::Minimum);
    verifyLimit(*param, Limit::Maximum);
    verifyOdd(*param);
  }

  // Entered values are the user's to fix; a default that does not convert is
  // a fault of the description, except for booleans, which the user can
  // always override.
  void TaviAml::verifyConversions(const TaviParameterData &param) const {
    const bool testingDefaults = !hasValue(param);
    for (const QString &text : valuesInUse(param)) {
      if (param.type == "filename") {
        verifyOverwrite(param, text);
        continue;
      }

      const QString quoted = testingDefaults ? "default [" + text + "]" : "[" + text + "]";
      const IException::ErrorType numberError =
          testingDefaults ? IException::ProgrammerError : IException::UserError;
      try {
        if (param.type == "integer") {
          toInteger(text);
        }
        else if (param.type == "double") {
          toDoubleValue(text);
        }
        else if (param.type == "boolean") {
          StringToBool(text.toUpper());
        }
      }
      catch (IException &e) {
        if (param.type == "integer") {
          throw IException(e, numberError,
                           "Unable to convert " + quoted + " to an integer, parameter [" +
                               param.name + "].",
                           TAVI_FILEINFO);
        }
        if (param.type == "double") {
          throw IException(e, numberError,
                           "Unable to convert " + quoted + " to a double, parameter [" +
                               param.name + "].",
                           TAVI_FILEINFO);
        }
        throw IException(e, IException::UserError,
                         QString(testingDefaults ? "Illegal default value" : "Illegal value") +
                             " for [" + param.name + "], [" + text + "].",
                         TAVI_FILEINFO);
      }
    }
  }

  void TaviAml::verifyOverwrite(const TaviParameterData &param, const QString &text) const {
    const FileName file(text);
    if (file.fileExists() && param.fileMode == "output") {
      CheckFileNamePreference(file.expanded(), param.name);
    }
  }

  void TaviAml::CheckFileNamePreference(QString fileName, QString parameterName) const {
    const PvlGroup fileCustomization =
        Preference::Preferences().findGroup("FileCustomization", PvlObject::None);
    const QString overwrite =
        fileCustomization.findKeyword("Overwrite")[0].simplified().trimmed();
    const QString choice = overwrite.toUpper();

    if (choice == "ERROR") {
      throw IException(IException::UserError,
                       "Invalid output filename for [" + parameterName + "]. The file [" +
                           fileName + "] already exists.  The user preference file "
                           "customization group is set to disallow file overwrites.",
                       TAVI_FILEINFO);
    }
    if (choice != "ALLOW") {
      throw IException(IException::UserError,
                       "Invalid entry in user preference file FileCustomization group.  "
                       "Overwrite = [" + overwrite + "].  Valid values: [Allow] or [Error].",
                       TAVI_FILEINFO);
    }
  }

  // A value selects the option it equals, else the one option it abbreviates
  // or runs on past.
  void TaviAml::verifyListOptions(const TaviParameterData &param) const {
    if (param.listOptions.empty()) {
      return;
    }
    for (const QString &text : param.values) {
      const QString value = text.toUpper();
      bool equalFound = false;
      int partialMatches = 0;
      for (const TaviListOptionData &option : param.listOptions) {
        const QString optionValue = option.value.toUpper();
        if (value == optionValue) {
          if (equalFound) {
            throw IException(IException::ProgrammerError,
                             "Duplicate list options [" + option.value + "] in parameter [" +
                                 param.name + "].",
                             TAVI_FILEINFO);
          }
          equalFound = true;
        }
        else if (value.startsWith(optionValue) || optionValue.startsWith(value)) {
          partialMatches++;
        }
      }

      if (equalFound || partialMatches == 1) {
        continue;
      }
      if (partialMatches == 0) {
        QStringList options;
        for (const TaviListOptionData &option : param.listOptions) {
          options.append(option.value);
        }
        throw IException(IException::UserError,
                         "Value of [" + param.name + "] must be one of [" + options.join(", ") +
                             "].",
                         TAVI_FILEINFO);
      }
      throw IException(IException::ProgrammerError,
                       "Value of [" + param.name + "] does not match a list option uniquely.",
                       TAVI_FILEINFO);
    }
  }

  void TaviAml::verifyLimit(const TaviParameterData &param, Limit limit) const {
    const bool isMinimum = limit == Limit::Minimum;
    const QString &limitText = isMinimum ? param.minimum : param.maximum;
    const QString &inclusiveText = isMinimum ? param.minimumInclusive : param.maximumInclusive;
    if (limitText.isEmpty() || (param.type != "integer" && param.type != "double")) {
      return;
    }

    const bool testingDefaults = !hasValue(param);
    for (const QString &text : valuesInUse(param)) {
      double number = 0.0;
      double bound = 0.0;
      if (param.type == "integer") {
        const std::function<int(const QString &)> convert =
            testingDefaults ? toInteger : static_cast<int (*)(const QString &)>(toInt);
        number = convert(text);
        bound = convert(limitText);
      }
      else {
        number = toDoubleValue(text);
        bound = toDoubleValue(limitText);
      }

      const bool inclusive = StringToBool(inclusiveText);
      // Written so that a NaN on either side never fails.
      const bool fails = isMinimum ? (inclusive ? number < bound : number <= bound)
                                   : (inclusive ? number > bound : number >= bound);
      if (fails) {
        const QString relation = isMinimum ? "greater than" : "less than";
        throw IException(IException::UserError,
                         "Parameter [" + param.name + "] must be " + relation +
                             (inclusive ? " or equal to [" : " [") + limitText + "].",
                         TAVI_FILEINFO);
      }
    }
  }

  void TaviAml::verifyOdd(const TaviParameterData &param) const {
    if (param.odd.isEmpty()) {
      return;
    }
    if (param.type != "integer") {
      throw IException(IException::ProgrammerError,
                       "Parameter [" + param.name +
                           "] must be of type integer to have an [odd] test.",
                       TAVI_FILEINFO);
    }
    for (const QString &text : param.values) {
      if (toInteger(text) % 2 == 0) {
        throw IException(IException::UserError, "Value for [" + param.name + "] must be odd.",
                         TAVI_FILEINFO);
      }
    }
  }

  void TaviAml::VerifyAll() const {
    for (const TaviGroupData &group : m_data.groups) {
      for (const TaviParameterData &param : group.parameters) {
        Verify(&param);
        verifyInclusions(param);
        verifyExclusions(param);
        verifyRelations(param);
        verifyListOptionRelations(param);
        verifyRequired(param);
      }
    }
  }

  TaviAml::Truth TaviAml::truthOf(const TaviParameterData &param) const {
    const std::vector<QString> &values = valuesInUse(param);
    if (param.type != "boolean" || values.empty()) {
      return Truth::Neither;
    }
    return StringToBool(values.front()) ? Truth::True : Truth::False;
  }

  void TaviAml::verifyInclusions(const TaviParameterData &param) const {
    const bool paramIsBoolean = param.type == "boolean";
    for (const QString &name : param.inclusions) {
      if (paramIsBoolean) {
        if (truthOf(param) != Truth::True) {
          continue;
        }
        const TaviParameterData *other = ReturnParam(name);
        if (!hasAnyValue(*other)) {
          throw IException(IException::UserError,
                           "Parameter [" + other->name + "] must be used if parameter [" +
                               param.name + "] equates to true.",
                           TAVI_FILEINFO);
        }
        continue;
      }

      const TaviParameterData *other = ReturnParam(name);
      if (other->type == "boolean") {
        // Requiring a boolean means: when it is true, this one must be used.
        if (truthOf(*other) == Truth::True && !hasAnyValue(param)) {
          throw IException(IException::UserError,
                           "Parameter [" + param.name + "] must be used if parameter [" +
                               other->name + "] equates to true.",
                           TAVI_FILEINFO);
        }
      }
      else if (hasValue(param) && !hasAnyValue(*other)) {
        throw IException(IException::UserError,
                         "Parameter [" + other->name + "] must be used if parameter [" +
                             param.name + "] is used.",
                         TAVI_FILEINFO);
      }
    }
  }

  // Only entered values count as use here; defaults never conflict.
  void TaviAml::verifyExclusions(const TaviParameterData &param) const {
    const bool paramIsBoolean = param.type == "boolean";
    for (const QString &name : param.exclusions) {
      if (paramIsBoolean) {
        if (truthOf(param) != Truth::True) {
          continue;
        }
        const TaviParameterData *other = ReturnParam(name);
        if (hasValue(*other)) {
          throw IException(IException::UserError,
                           "Parameter [" + other->name + "] must NOT be used if parameter [" +
                               param.name + "] equates to true.",
                           TAVI_FILEINFO);
        }
        continue;
      }

      const TaviParameterData *other = ReturnParam(name);
      const bool conflict = other->type == "boolean"
                                ? truthOf(*other) == Truth::True && hasValue(param)
                                : hasValue(param) && hasValue(*other);
      if (conflict) {
        throw IException(IException::UserError,
                         "Parameter [" + other->name + "] must NOT be used if parameter [" +
                             param.name + "] is used.",
                         TAVI_FILEINFO);
      }
    }
  }

  void TaviAml::verifyRelations(const TaviParameterData &param) const {
    if (!hasValue(param)) {
      return;
    }

    struct Relation {
      const std::vector<QString> &names;
      std::function<bool(double, double)> fails;
      QString wording;
    };
    const Relation relations[] = {
        {param.greaterThan, [](double p, double o) { return p <= o; }, "be greater than"},
        {param.greaterThanOrEqual, [](double p, double o) { return p < o; },
         "be greater than or equal to"},
        {param.lessThan, [](double p, double o) { return p >= o; }, "be less than"},
        {param.lessThanOrEqual, [](double p, double o) { return p > o; },
         "be less than or equal to"},
        {param.notEqual, [](double p, double o) { return p == o; }, "NOT be equal to"},
    };

    for (const Relation &relation : relations) {
      for (const QString &name : relation.names) {
        const TaviParameterData *other = ReturnParam(name);
        if (!hasValue(*other)) {
          continue;
        }
        const double mine = relationNumber(param);
        const double theirs = relationNumber(*other);
        if (relation.fails(mine, theirs)) {
          throw IException(IException::UserError,
                           "Parameter [" + param.name + "] must " + relation.wording +
                               " parameter [" + other->name + "].",
                           TAVI_FILEINFO);
        }
      }
    }
  }

  double TaviAml::relationNumber(const TaviParameterData &param) const {
    if (param.type == "integer") {
      return GetInteger(param.name);
    }
    if (param.type == "double") {
      return GetDouble(param.name);
    }
    throw IException(IException::ProgrammerError,
                     "Parameter is not INTEGER or DOUBLE type [" + param.name + "]",
                     TAVI_FILEINFO);
  }

  QString TaviAml::selectedOptionText(const TaviParameterData &param) const {
    if (StringTypes.contains(param.type)) {
      return GetString(param.name).toUpper();
    }
    if (param.type == "integer") {
      return GetAsString(param.name).trimmed();
    }
    return "";
  }

  QString TaviAml::optionSelectorText(const TaviParameterData &param,
                                      const TaviListOptionData &option) const {
    if (StringTypes.contains(param.type)) {
      return option.value.toUpper();
    }
    if (param.type == "integer") {
      return option.value.trimmed();
    }
    return "";
  }

  // The selected option may shut out other parameters or require them. Only
  // entered values shut out; a default is enough to satisfy a requirement.
  void TaviAml::verifyListOptionRelations(const TaviParameterData &param) const {
    if (param.listOptions.empty() || (!hasValue(param) && !hasDefault(param))) {
      return;
    }
    const QString selected = selectedOptionText(param);

    for (const TaviListOptionData &option : param.listOptions) {
      if (optionSelectorText(param, option) != selected) {
        continue;
      }
      for (const QString &name : option.exclusions) {
        const TaviParameterData *other = ReturnParam(name);
        if (hasValue(*other)) {
          throw IException(IException::UserError,
                           "Parameter [" + other->name + "] can not be entered if parameter [" +
                               param.name + "] is equal to [" + selected + "]",
                           TAVI_FILEINFO);
        }
      }
    }

    for (const TaviListOptionData &option : param.listOptions) {
      if (optionSelectorText(param, option) != selected) {
        continue;
      }
      for (const QString &name : option.inclusions) {
        const TaviParameterData *other = ReturnParam(name);
        if (!hasValue(*other) && !hasDefault(*other)) {
          throw IException(IException::UserError,
                           "Parameter [" + other->name + "] must be entered if parameter [" +
                               param.name + "] is equal to [" + selected + "]",
                           TAVI_FILEINFO);
        }
      }
    }
  }

  void TaviAml::verifyRequired(const TaviParameterData &param) const {
    if (hasAnyValue(param) || isExcusedFromEntry(param)) {
      return;
    }
    throw IException(IException::UserError, "Parameter [" + param.name + "] must be entered.",
                     TAVI_FILEINFO);
  }

  // Every rule is looked at, in a fixed order, so that a broken boolean or a
  // name that finds no parameter is reported whichever rule would excuse.
  bool TaviAml::isExcusedFromEntry(const TaviParameterData &param) const {
    bool excused = false;

    for (const TaviGroupData &group : m_data.groups) {
      for (const TaviParameterData &other : group.parameters) {
        for (const TaviListOptionData &option : other.listOptions) {
          excused = excused || contains(option.exclusions, param.name);
        }
        if (other.type != "boolean") {
          continue;
        }
        const Truth truth = truthOf(other);
        if (truth == Truth::False) {
          excused = excused || contains(other.inclusions, param.name);
        }
        else if (truth == Truth::True) {
          excused = excused || contains(other.exclusions, param.name);
        }
      }
    }

    for (const QString &name : param.exclusions) {
      const TaviParameterData *other = ReturnParam(name);
      const bool otherInUse = hasAnyValue(*other) &&
                              (other->type != "boolean" || truthOf(*other) == Truth::False);
      excused = excused || otherInUse;
    }

    for (const QString &name : param.inclusions) {
      const TaviParameterData *other = ReturnParam(name);
      excused = excused || (other->type == "boolean" && truthOf(*other) == Truth::False);
    }

    return excused;
  }


  void TaviAml::CommandLine(Pvl &pvl) const {
    PvlGroup parameters("UserParameters");
    for (const TaviGroupData &group : m_data.groups) {
      for (const TaviParameterData &param : group.parameters) {
        const std::vector<QString> &values =
            param.values.empty() ? param.defaultValues : param.values;
        if (values.empty()) {
          continue;
        }
        PvlKeyword keyword(param.name);
        for (const QString &value : values) {
          keyword.addValue(value);
        }
        parameters += keyword;
      }
    }

    // A chosen list option drops the parameters it excludes from the entry.
    for (const TaviGroupData &group : m_data.groups) {
      for (const TaviParameterData &param : group.parameters) {
        if ((param.values.empty() && param.defaultValues.empty()) || param.listOptions.empty()) {
          continue;
        }
        for (const TaviListOptionData &option : param.listOptions) {
          if (!isChosenInHistory(param, option)) {
            continue;
          }
          for (const QString &excluded : option.exclusions) {
            const QString name = ReturnParam(excluded)->name;
            if (parameters.hasKeyword(name)) {
              parameters.deleteKeyword(name);
            }
          }
        }
      }
    }

    pvl.clear();
    pvl.addGroup(parameters);
  }


  bool TaviAml::isChosenInHistory(const TaviParameterData &param,
                                  const TaviListOptionData &option) const {
    const QString type = param.type.toLower();
    if (type == "string" || type == "combo") {
      return GetAsString(param.name).toUpper() == option.value.toUpper();
    }
    if (type == "integer") {
      // Only control characters are trimmed here; blanks stay significant.
      const std::string controls = "\n\r\t\f\v\b";
      return IString::Trim(controls, IString::ToStd(GetAsString(param.name))) ==
             IString::Trim(controls, IString::ToStd(option.value));
    }
    // Other types have no comparable value, so each of their options counts as chosen.
    return true;
  }
}
