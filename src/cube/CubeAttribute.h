#ifndef CubeAttribute_h
#define CubeAttribute_h

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "FileName.h"
#include "IException.h"

namespace Tavi {
  /**
   * The attribute words of a cube file name: what follows a "+" in the last
   * part of the name, each word separated by a further "+" (in.cub+1,3-5,
   * out.cub+8bit+0:255+detached). A concrete kind supplies the tests that say
   * which words it understands; the list keeps the user's letter case, while
   * tests and queries see upper-case text, so attributes are case-insensitive.
   */
  template <typename ChildClass> class CubeAttribute {
    public:
      //! One attribute test of the concrete kind; it sees the word upper-cased.
      typedef bool (ChildClass::*TestFunction)(QString) const;

      explicit CubeAttribute(QList<TestFunction> testFunctions)
          : m_attributeTypeTests(testFunctions) {
      }

      virtual ~CubeAttribute() {
      }

      //! Empty without words, else "+" and the words joined by "+".
      QString toString() const {
        return m_attributes.isEmpty() ? QString() : "+" + m_attributes.join("+");
      }

      void addAttribute(QString attribute) {
        if (attribute.contains("+")) {
          throw IException(IException::UnclassifiedError,
                           "Individual attributes (for example, BSQ) cannot contain the '+' "
                           "character because that is used to denote the separation of "
                           "individual attributes",
                           TAVI_FILEINFO);
        }
        if (!passesExactlyOneTest(attribute)) {
          return;
        }
        m_attributes.append(attribute);
      }

      void addAttributes(const FileName &fileNameWithAttributes) {
        addAttributes(fileNameWithAttributes.attributes());
      }

      //! Rebuilds the word list from the current words and the new ones, testing them all.
      void addAttributes(const QString &attributesString) {
        setAttributes(toString() + "+" + attributesString);
      }

    protected:
      //! The upper-cased words that the test accepts, in stored order.
      QStringList attributeList(TestFunction testFunction) const {
        QStringList matching;
        for (const QString &attribute : m_attributes) {
          const QString upper = attribute.toUpper();
          if ((child()->*testFunction)(upper)) {
            matching.append(upper);
          }
        }
        return matching;
      }

      //! Replaces the words of one kind by newValue, or removes them when it is empty.
      void setAttribute(QString newValue, TestFunction testFunction) {
        bool found = false;
        for (int i = 0; i < m_attributes.size();) {
          if ((child()->*testFunction)(m_attributes[i].toUpper())) {
            if (!found && !newValue.isEmpty()) {
              m_attributes[i] = newValue;
              i++;
            }
            else {
              m_attributes.removeAt(i);
            }
            found = true;
          }
          else {
            i++;
          }
        }
        if (!found && !newValue.isEmpty()) {
          m_attributes.append(newValue);
        }
      }

      //! Replaces every word by those of a "+"-separated text; stops at the first bad one.
      void setAttributes(const QString &attributesString) {
        m_attributes.clear();
        const QStringList words = attributesString.split("+", Qt::SkipEmptyParts);
        for (const QString &word : words) {
          addAttribute(word);
        }
      }

      //! Removes every word.
      void clearAttributes() {
        m_attributes.clear();
      }

      QStringList attributes() const {
        return m_attributes;
      }

    private:
      const ChildClass *child() const {
        return static_cast<const ChildClass *>(this);
      }

      //! True when exactly one test accepts the word; raises otherwise.
      bool passesExactlyOneTest(const QString &attribute) const {
        const QString upper = attribute.toUpper();
        bool passed = false;
        for (TestFunction test : m_attributeTypeTests) {
          if ((child()->*test)(upper)) {
            if (passed) {
              throw IException(IException::UnclassifiedError,
                               QObject::tr("Attribute [%1] is ambiguous").arg(attribute),
                               TAVI_FILEINFO);
            }
            passed = true;
          }
        }
        if (!passed) {
          throw IException(IException::UnclassifiedError,
                           QObject::tr("Attribute [%1] is not recognized").arg(attribute),
                           TAVI_FILEINFO);
        }
        return true;
      }

      QStringList m_attributes;
      QList<TestFunction> m_attributeTypeTests;
  };
}

#endif
