/*
 * Routes the children of a parameter to where their content belongs. A start tag is matched first
 * against the elements with special treatment, then against the text fields, then against the
 * lists, and what is left is swallowed. Child handlers write straight into the parameter record,
 * so the record must stay in place until the end tag hands control back.
 */
#include "TaviXMLParameter.h"

#include "TaviParameterData.h"
#include "TaviXMLHelpers.h"
#include "TaviXMLIgnore.h"
#include "TaviXMLList.h"
#include "TaviXMLMultipleValues.h"

namespace Tavi {
  TaviXMLParameter::TaviXMLParameter(xercesc::SAX2XMLReader *reader, TaviParameterData *parameter)
      : TaviXMLHandler(reader), m_parameter(parameter) {
  }

  TaviXMLParameter::~TaviXMLParameter() {
  }

  void TaviXMLParameter::characters(const XMLCh *, const XMLSize_t) {
  }

  void TaviXMLParameter::startElement(const XMLCh *, const XMLCh *localname, const XMLCh *,
                                      const xercesc::Attributes &attributes) {
    const QString name = toQString(localname);

    // No child handler is set, so the options inside keep arriving here.
    if (name == "list") {
      return;
    }
    if (name == "option") {
      m_parameter->listOptions.emplace_back();
      // Option values are stored in capitals: `mean` becomes MEAN.
      m_parameter->listOptions.back().value = firstAttributeValue(attributes).toUpper();
      // The address holds while this option is read: an `option` nested in it goes to TaviXMLList,
      // which ignores it, so the vector cannot grow meanwhile.
      m_optionHandler.reset(new TaviXMLList(reader(), &m_parameter->listOptions.back()));
      return;
    }
    if (name == "helpers") {
      m_helpersHandler.reset(new TaviXMLHelpers(reader(), &m_parameter->helpers));
      return;
    }
    if (name == "odd") {
      // The presence of the element is what counts; its text is given no field to go to.
      m_parameter->odd = "TRUE";
      m_textHandler.reset(new TaviXMLHandler(reader()));
      return;
    }
    // The attribute says whether the bound is inclusive and the text is the bound itself, so these
    // two go on to textField below instead of returning.
    if (name == "minimum") {
      m_parameter->minimumInclusive = firstAttributeValue(attributes).toLower();
    }
    else if (name == "maximum") {
      m_parameter->maximumInclusive = firstAttributeValue(attributes).toLower();
    }

    // A null pointer from both lookups means an unknown element.
    if (QString *field = textField(name)) {
      m_textHandler.reset(new TaviXMLHandler(reader(), field));
    }
    else if (std::vector<QString> *list = listField(name)) {
      m_itemsHandler.reset(new TaviXMLMultipleValues(reader(), list));
    }
    else {
      m_ignoreHandler.reset(new TaviXMLIgnore(reader(), name));
    }
  }

  // The end tag of a transparent `list` is passed over; any other end tag
  // that reaches this handler is the parameter's own.
  void TaviXMLParameter::endElement(const XMLCh *, const XMLCh *localname, const XMLCh *) {
    if (toQString(localname) == "list") {
      return;
    }
    handBack();
  }

  // Maps an element name, in the exact case written here, to the field that takes its text. The
  // method is const for the handler only: the pointer leads to the writable record.
  QString *TaviXMLParameter::textField(const QString &elementName) const {
    TaviParameterData &p = *m_parameter;
    if (elementName == "type") return &p.type;
    if (elementName == "brief") return &p.brief;
    if (elementName == "description") return &p.description;
    if (elementName == "internalDefault") return &p.internalDefault;
    if (elementName == "count") return &p.count;
    if (elementName == "minimum") return &p.minimum;
    if (elementName == "maximum") return &p.maximum;
    if (elementName == "filter") return &p.filter;
    if (elementName == "defaultPath") return &p.defaultPath;
    if (elementName == "fileMode") return &p.fileMode;
    if (elementName == "pixelType") return &p.pixelType;
    return nullptr;
  }

  // The counterpart of textField for elements made of `item` children; `default` is among them
  // because a parameter can have several default values.
  std::vector<QString> *TaviXMLParameter::listField(const QString &elementName) const {
    TaviParameterData &p = *m_parameter;
    if (elementName == "default") return &p.defaultValues;
    if (elementName == "greaterThan") return &p.greaterThan;
    if (elementName == "greaterThanOrEqual") return &p.greaterThanOrEqual;
    if (elementName == "lessThan") return &p.lessThan;
    if (elementName == "lessThanOrEqual") return &p.lessThanOrEqual;
    if (elementName == "notEqual") return &p.notEqual;
    if (elementName == "exclusions") return &p.exclusions;
    if (elementName == "inclusions") return &p.inclusions;
    return nullptr;
  }
}
