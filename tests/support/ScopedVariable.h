/*
 * Reads the variable's earlier state before changing it and puts that state back on destruction,
 * so objects that share a name must end in reverse order.
 */
#ifndef ScopedVariable_h
#define ScopedVariable_h

#include <QByteArray>
#include <QtGlobal>

namespace Tavi {
  namespace Testing {
    //! Sets an environment variable, or unsets it for a null value, while the object lives.
    class ScopedVariable {
      public:
        ScopedVariable(const char *name, const QByteArray &value)
            : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
          if (value.isNull()) qunsetenv(name);
          else qputenv(name, value);
        }
        ~ScopedVariable() {
          if (m_wasSet) qputenv(m_name, m_old);
          else qunsetenv(m_name);
        }

      private:
        ScopedVariable(const ScopedVariable &) = delete;
        ScopedVariable &operator=(const ScopedVariable &) = delete;

        // Not copied: the characters must outlive the object, as the destructor reads them again.
        const char *m_name;
        // Tells a variable that was set but empty from one that was unset; m_old is empty for
        // both.
        bool m_wasSet;
        QByteArray m_old;
    };
  }
}

#endif
