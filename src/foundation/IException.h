#ifndef IException_h
#define IException_h

#include <exception>
#include <string>
#include <vector>

#include <QString>

//! The raise site's own source file and line, passed to every IException.
#define TAVI_FILEINFO __FILE__, __LINE__

namespace Tavi {
  class Pvl;

  /**
   * The one exception type of the system. It carries an error type, a
   * message and the source file and line that raised it; context is added by
   * raising a new exception built on a caught one, so a failure reaches the
   * top as a chain from its first cause to its last context. The chain is
   * rendered one line per exception, newest first, and a program's exit
   * status is the error type of the exception that ended it.
   */
  class IException : public std::exception {
    public:
      // A fixed underlying type, because an exit status or a stored number
      // may name a type that is not listed; it is rendered without a name.
      enum ErrorType : int {
        UnclassifiedError = 1,
        UserError,
        ProgrammerError,
        IoError
      };

      IException();
      IException(ErrorType type, const QString &message, const char *fileName, int lineNumber);
      IException(ErrorType type, const std::string &message, const char *fileName, int lineNumber);
      IException(ErrorType type, const char *message, const char *fileName, int lineNumber);

      IException(const IException &caught, ErrorType type, const QString &message,
                 const char *fileName, int lineNumber);
      IException(const IException &caught, ErrorType type, const std::string &message,
                 const char *fileName, int lineNumber);
      IException(const IException &caught, ErrorType type, const char *message,
                 const char *fileName, int lineNumber);

      IException(const IException &other);
      IException &operator=(const IException &other);
      ~IException() noexcept override;

      //! The rendering made when this exception was built or last appended to.
      const char *what() const noexcept override;

      ErrorType errorType() const;

      //! The rendering as the installation's error preferences ask for it.
      QString toString() const;
      //! The rendering with the source file and line shown only when asked.
      QString toString(bool includeFileInfo) const;
      //! One "Error" group per entry, newest first, for session logs and parent programs.
      Pvl toPvl() const;

      void print() const;
      void print(bool includeFileInfo) const;

      //! Adds another exception, and the chain it wraps, to this one's chain.
      void append(const IException &other);
      void swap(IException &other);

      static ErrorType stringToErrorType(const QString &text);
      static QString errorTypeToString(ErrorType type);
      static IException createStackTrace();

    private:
      void initialise(ErrorType type, const QString &message, const char *fileName,
                      int lineNumber);
      void deleteEmptyMemberStrings();
      std::string buildWhat() const;
      QString entryText(bool includeFileInfo) const;
      static void writeToStandardError(const QString &text);

      // The installation's ErrorFacility preferences decide how toString()
      // renders: with or without file and line, as text or as PVL groups.
      QString renderByPreference() const;
      static QString errorFacilityValue(const QString &keyword);
      QString plainText(bool includeFileInfo) const;
      QString pvlText() const;
      void appendErrorGroup(Pvl &errors) const;

      std::string m_what;
      ErrorType m_errorType;
      QString m_message;
      QString m_fileName;
      int m_lineNumber;
      std::vector<IException> m_previousExceptions;
  };
}

#endif
