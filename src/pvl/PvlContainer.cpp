#include "PvlContainer.h"

#include <algorithm>
#include <ostream>

#include "IException.h"
#include "IString.h"
#include "Message.h"
#include "PvlFormat.h"
#include "PvlObject.h"
#include "PvlWriteScope.h"

namespace Tavi {

  namespace {
    /**
     * Turns a wanted name into a keyword name, as every lookup does: blanks
     * around it go, and a blank inside it raises the keyword-name error
     * rather than letting the lookup answer "not found".
     */
    PvlKeyword lookupKeyword(const QString &name) {
      return PvlKeyword(name);
    }
  }


  PvlContainer::PvlContainer(const QString &type) {
    init();
    m_name.setName(type);
  }


  PvlContainer::PvlContainer(const QString &type, const QString &name) {
    init();
    m_name.setName(type);
    m_name.addValue(name);
  }


  void PvlContainer::init() {
    m_filename = "";
    m_formatTemplate = nullptr;
  }


  QString PvlContainer::fileName() const {
    return m_filename;
  }


  void PvlContainer::setFileName(const QString &filename) {
    m_filename = filename;
  }


  QString PvlContainer::name() const {
    return m_name[0];
  }


  QString PvlContainer::type() const {
    return m_name.name();
  }


  void PvlContainer::setName(const QString &name) {
    m_name.setValue(name);
  }


  int PvlContainer::keywords() const {
    return static_cast<int>(m_keywords.size());
  }


  bool PvlContainer::hasKeyword(const QString &name) const {
    return findKeyword(name, begin(), end()) != end();
  }


  PvlKeyword &PvlContainer::findKeyword(const QString &name) {
    return *existingKeyword(name);
  }


  //! The first keyword of that name, which the caller requires to be there.
  PvlContainer::PvlKeywordIterator PvlContainer::existingKeyword(const QString &name) {
    PvlKeywordIterator found = findKeyword(name, begin(), end());
    if (found == end()) {
      throw IException(IException::UnclassifiedError,
                       "PVL Keyword [" + name + "] does not exist in [" + type() + " = " +
                       this->name() + "]" + fileSuffix(),
                       TAVI_FILEINFO);
    }
    return found;
  }


  const PvlKeyword &PvlContainer::findKeyword(const QString &name) const {
    return const_cast<PvlContainer *>(this)->findKeyword(name);
  }


  PvlContainer::PvlKeywordIterator PvlContainer::findKeyword(const QString &name,
                                                             PvlKeywordIterator beg,
                                                             PvlKeywordIterator end) {
    const PvlKeyword wanted = lookupKeyword(name);
    for (PvlKeywordIterator it = beg; it != end; ++it) {
      if (*it == wanted) {
        return it;
      }
    }
    return end;
  }


  PvlContainer::ConstPvlKeywordIterator PvlContainer::findKeyword(const QString &name,
                                                                  ConstPvlKeywordIterator beg,
                                                                  ConstPvlKeywordIterator end) const {
    const PvlKeyword wanted = lookupKeyword(name);
    for (ConstPvlKeywordIterator it = beg; it != end; ++it) {
      if (*it == wanted) {
        return it;
      }
    }
    return end;
  }


  void PvlContainer::addKeyword(const PvlKeyword &keyword, InsertMode mode) {
    if (mode != Append) {
      PvlKeywordIterator found = begin();
      for (; found != end(); ++found) {
        if (*found == keyword) {
          break;
        }
      }
      if (found != end()) {
        *found = keyword;
        return;
      }
    }
    m_keywords.push_back(keyword);
  }


  PvlContainer::PvlKeywordIterator PvlContainer::addKeyword(const PvlKeyword &keyword,
                                                            PvlKeywordIterator pos) {
    return m_keywords.insert(pos, keyword);
  }


  void PvlContainer::operator+=(const PvlKeyword &keyword) {
    addKeyword(keyword, Append);
  }


  PvlKeyword &PvlContainer::operator[](int index) {
    if (index < 0 || index >= keywords()) {
      throw IException(IException::ProgrammerError, Message::ArraySubscriptNotInRange(index),
                       TAVI_FILEINFO);
    }
    return m_keywords[index];
  }


  const PvlKeyword &PvlContainer::operator[](int index) const {
    return const_cast<PvlContainer *>(this)->operator[](index);
  }


  PvlKeyword &PvlContainer::operator[](const QString &name) {
    return findKeyword(name);
  }


  PvlKeyword PvlContainer::operator[](const QString &name) const {
    return findKeyword(name);
  }


  void PvlContainer::deleteKeyword(const QString &name) {
    m_keywords.erase(existingKeyword(name));
  }


  void PvlContainer::deleteKeyword(int index) {
    if (index < 0 || index >= keywords()) {
      throw IException(IException::UnclassifiedError,
                       "The specified index is out of bounds in PVL [" + type() + " = " +
                       name() + "]" + fileSuffix(),
                       TAVI_FILEINFO);
    }
    m_keywords.erase(m_keywords.begin() + index);
  }


  //! Keeps the first keyword of each name, in its place.
  bool PvlContainer::cleanDuplicateKeywords() {
    bool removed = false;
    for (size_t i = 0; i < m_keywords.size(); i++) {
      size_t j = i + 1;
      while (j < m_keywords.size()) {
        if (m_keywords[j] == m_keywords[i]) {
          m_keywords.erase(m_keywords.begin() + j);
          removed = true;
        }
        else {
          ++j;
        }
      }
    }
    return removed;
  }


  void PvlContainer::clear() {
    m_keywords.clear();
  }


  PvlContainer::PvlKeywordIterator PvlContainer::begin() {
    return m_keywords.begin();
  }


  PvlContainer::ConstPvlKeywordIterator PvlContainer::begin() const {
    return m_keywords.begin();
  }


  PvlContainer::PvlKeywordIterator PvlContainer::end() {
    return m_keywords.end();
  }


  PvlContainer::ConstPvlKeywordIterator PvlContainer::end() const {
    return m_keywords.end();
  }


  void PvlContainer::addComment(const QString &comment) {
    m_name.addComment(comment);
  }


  int PvlContainer::comments() const {
    return m_name.comments();
  }


  QString PvlContainer::comment(int index) const {
    return m_name.comment(index);
  }


  bool PvlContainer::hasFormatTemplate() const {
    return m_formatTemplate != nullptr;
  }


  PvlContainer *PvlContainer::formatTemplate() const {
    return m_formatTemplate;
  }


  void PvlContainer::setFormatTemplate(PvlContainer &ins) {
    m_formatTemplate = &ins;
  }


  void PvlContainer::setFormatTemplate(PvlContainer *ins) {
    m_formatTemplate = ins;
  }


  PvlFormat *PvlContainer::format() const {
    return m_name.format();
  }


  void PvlContainer::setFormat(PvlFormat *format) {
    m_name.setFormat(format);
  }


  void PvlContainer::setIndent(int indent) {
    m_name.setIndent(indent);
  }


  int PvlContainer::indent() const {
    return m_name.indent();
  }


  const PvlKeyword &PvlContainer::nameKeyword() const {
    return m_name;
  }


  PvlKeyword &PvlContainer::nameKeyword() {
    return m_name;
  }


  namespace {
    //! Template keywords that qualify another keyword rather than stand for one.
    bool isOptionKeyword(const QString &name) {
      static const char *const suffixes[] = {"__Required", "__Repeated", "__Range", "__Value",
                                              "__Type"};
      for (const char *suffix : suffixes) {
        if (name.contains(suffix)) {
          return true;
        }
      }
      return false;
    }
  }


  //! Whether the option keyword for a name exists with the exact value "true".
  bool PvlContainer::optionIsTrue(const QString &name, const QString &suffix) const {
    return hasKeyword(name + suffix) && findKeyword(name + suffix)[0] == "true";
  }


  /**
   * Checks the label container's keywords that this template names and
   * removes each checked one, so that what stays is what the template does
   * not cover.
   */
  void PvlContainer::validateAllKeywords(PvlContainer &pvlCont) const {
    for (const PvlKeyword &templateKeyword : m_keywords) {
      const QString name = templateKeyword.name();
      if (isOptionKeyword(name)) {
        continue;
      }

      if (pvlCont.hasKeyword(name)) {
        PvlKeyword &labelKeyword = pvlCont.findKeyword(name);
        const QString sign = hasKeyword(name + "__Type") ? findKeyword(name + "__Type")[0] : "";
        if (hasKeyword(name + "__Range")) {
          templateKeyword.validateKeyword(labelKeyword, sign, &findKeyword(name + "__Range"));
        }
        else if (hasKeyword(name + "__Value")) {
          templateKeyword.validateKeyword(labelKeyword, sign, &findKeyword(name + "__Value"));
        }
        else {
          templateKeyword.validateKeyword(labelKeyword, sign);
        }
        pvlCont.deleteKeyword(labelKeyword.name());
      }
      else if (optionIsTrue(name, "__Required")) {
        throw IException(IException::UserError,
                         "Keyword \"" + name + "\" Not Found in the Template File\n",
                         TAVI_FILEINFO);
      }

      validateRepeatOption(templateKeyword, pvlCont);
    }
  }


  /**
   * With "__Repeated" set to "true", checks and removes every further
   * occurrence written exactly like the template keyword.
   */
  void PvlContainer::validateRepeatOption(const PvlKeyword &templateKeyword,
                                          PvlContainer &pvlCont) const {
    const QString name = templateKeyword.name();
    const QString sign = hasKeyword(name + "__Type") ? findKeyword(name + "__Type")[0] : "";
    if (!optionIsTrue(name, "__Repeated")) {
      return;
    }
    for (int i = pvlCont.keywords() - 1; i >= 0; i--) {
      if (pvlCont[i].name() == name) {
        templateKeyword.validateKeyword(pvlCont[i], sign);
        pvlCont.deleteKeyword(i);
      }
    }
  }


  //! The end of a lookup message: the file, for a container read from one.
  QString PvlContainer::fileSuffix() const {
    return m_filename.isEmpty() ? QString() : " in file [" + m_filename + "]";
  }
  /**
   * Writes the container's keywords, one per line with their equals signs in
   * one column: first those the format template names, in its order and
   * with its comments, then the others in stored order.
   */
  std::ostream &operator<<(std::ostream &os, PvlContainer &container) {
    PvlWriteScope scope(container);
    PvlFormat &format = scope.format();
    const std::string eol = format.formatEOL().toStdString();
    const PvlObject outTemplate = PvlWriteScope::effectiveTemplate(
        container.formatTemplate(), false, "Could not open the template file [%1]");

    int width = 0;
    for (const PvlKeyword &keyword : container.m_keywords) {
      width = std::max(width, static_cast<int>(keyword.name().size()));
    }

    const int count = container.keywords();
    int written = 0;
    for (PvlContainer::ConstPvlKeywordIterator entry = outTemplate.begin();
         entry != outTemplate.end(); ++entry) {
      for (PvlKeyword &keyword : container.m_keywords) {
        if (keyword != *entry) {
          continue;
        }
        PvlWriteScope keywordScope(keyword, &format, container.indent(), width);
        if (entry->comments() + keyword.comments() > 0) {
          os << eol;
        }
        for (int c = 0; c < entry->comments(); c++) {
          PvlKeyword::writeSpaces(os, entry->indent() + keyword.indent());
          os << toEightBit(entry->comment(c)).constData() << eol;
        }
        os << keyword;
        if (++written < count) {
          os << eol;
        }
      }
    }

    for (int i = 0; i < count; i++) {
      PvlKeyword &keyword = container.m_keywords[i];
      if (outTemplate.hasKeyword(keyword.name())) {
        continue;
      }
      {
        PvlWriteScope keywordScope(keyword, &format, container.indent(), width);
        os << keyword;
      }
      if (++written < count) {
        if (i + 1 < count && container.m_keywords[i + 1].comments() > 0) {
          os << eol;
        }
        os << eol;
      }
    }
    return os;
  }
}
