#include "PvlWriteScope.h"

#include "FileName.h"
#include "IException.h"
#include "Pvl.h"
#include "PvlContainer.h"
#include "PvlFormat.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {

  PvlWriteScope::PvlWriteScope(PvlContainer &container)
      : m_container(&container), m_keyword(nullptr), m_format(container.format()),
        m_restoreNested(false) {
    if (!m_format) {
      m_defaultFormat.reset(new PvlFormat);
      m_format = m_defaultFormat.get();
      container.setFormat(m_format);
    }
    m_savedIndent = container.indent();
  }


  PvlWriteScope::PvlWriteScope(PvlContainer &container, PvlFormat *format, int indent,
                               PvlContainer *formatTemplate)
      : m_container(&container), m_keyword(nullptr), m_format(format), m_restoreNested(true),
        m_savedIndent(0) {
    container.setFormat(format);
    container.setIndent(indent);
    container.setFormatTemplate(formatTemplate);
  }


  PvlWriteScope::PvlWriteScope(PvlKeyword &keyword, PvlFormat *format, int indent, int width)
      : m_container(nullptr), m_keyword(&keyword), m_format(format), m_restoreNested(true),
        m_savedIndent(0) {
    keyword.setFormat(format);
    keyword.setIndent(indent);
    keyword.setWidth(width);
  }


  PvlWriteScope::~PvlWriteScope() {
    if (m_keyword) {
      m_keyword->setFormat(nullptr);
      m_keyword->setIndent(0);
      m_keyword->setWidth(0);
    }
    else if (m_restoreNested) {
      m_container->setFormat(nullptr);
      m_container->setIndent(0);
      m_container->setFormatTemplate(nullptr);
    }
    else {
      if (m_defaultFormat) {
        m_container->setFormat(nullptr);
      }
      m_container->setIndent(m_savedIndent);
    }
  }


  PvlFormat &PvlWriteScope::format() const {
    return *m_format;
  }


  namespace {
    //! The include keyword of a template: its first value names another template file.
    const char *const includeKeyword = "Tavi:PvlTemplate:File";
  }


  /**
   * The template the writer follows: the keywords (and, for objects and
   * files, the objects and groups) of the element's format template, with
   * the root entries of each included template file taken in at the place of
   * its include keyword. Includes are one level deep.
   */
  PvlObject PvlWriteScope::effectiveTemplate(const PvlContainer *formatTemplate, bool withBlocks,
                                             const QString &missingFileMessage) {
    PvlObject result("DEFAULT");
    if (!formatTemplate) {
      return result;
    }
    if (formatTemplate->nameKeyword().size() > 0) {
      result.setName(formatTemplate->name());
    }
    for (int i = 0; i < formatTemplate->comments(); i++) {
      result.addComment(formatTemplate->comment(i));
    }

    // Only an object template has objects and groups to follow; a group given
    // as the template of an object lends it its keywords alone.
    withBlocks = withBlocks && formatTemplate->type() == "Object";

    for (PvlContainer::ConstPvlKeywordIterator it = formatTemplate->begin();
         it != formatTemplate->end(); ++it) {
      if (!it->isNamed(includeKeyword)) {
        if (!result.hasKeyword(it->name())) {
          result.addKeyword(*it);
        }
        continue;
      }

      const QString includeName = (*it)[0];
      FileName includeFile(includeName);
      if (!includeFile.fileExists()) {
        throw IException(IException::IoError, missingFileMessage.arg(includeName), TAVI_FILEINFO);
      }
      Pvl include(includeFile.expanded());
      for (PvlContainer::ConstPvlKeywordIterator inc = include.begin(); inc != include.end(); ++inc) {
        if (!result.hasKeyword(inc->name())) {
          result.addKeyword(*inc);
        }
      }
      if (withBlocks) {
        for (int o = 0; o < include.objects(); o++) {
          if (!result.hasObject(include.object(o).name())) {
            result.addObject(include.object(o));
          }
        }
        for (int g = 0; g < include.groups(); g++) {
          if (!result.hasGroup(include.group(g).name())) {
            result.addGroup(include.group(g));
          }
        }
      }
    }

    if (withBlocks) {
      const PvlObject *templateObject = static_cast<const PvlObject *>(formatTemplate);
      for (int o = 0; o < templateObject->objects(); o++) {
        if (!result.hasObject(templateObject->object(o).name())) {
          result.addObject(templateObject->object(o));
        }
      }
      for (int g = 0; g < templateObject->groups(); g++) {
        if (!result.hasGroup(templateObject->group(g).name())) {
          result.addGroup(templateObject->group(g));
        }
      }
    }
    return result;
  }
}
