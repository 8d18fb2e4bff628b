#ifndef PipelineCommand_h
#define PipelineCommand_h

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace Tavi {
  /**
   * One step of a pipeline application's work: either a run of its program
   * with named parameter values, or the writing of a list file naming the
   * files that a merging run reads.
   *
   * The step is kept as a record (names and values, list file and entries)
   * rather than as a command text, so that a blank or quote inside a file
   * name can never split a value, add an option or name another file. The
   * texts made from it are for people only: the parameter string and the
   * listing line quote values the way a shell would need them.
   */
  class PipelineCommand {
    public:
      //! A program run; its parameters are added with AddParameter.
      PipelineCommand();
      //! A list-file request: the file and the file names to write into it.
      static PipelineCommand ListFile(const QString &listFile, const QStringList &entries);

      void AddParameter(const QString &name, const QString &value);

      bool IsListFile() const;
      QString ListFileName() const;
      QStringList ListEntries() const;
      //! The lines a list file holds: one empty line, then one line per entry.
      QStringList ListFileLines() const;
      QVector<QPair<QString, QString>> Parameters() const;

      //! The program's arguments: one NAME=value argument per parameter.
      QStringList Arguments() const;
      //! NAME="value" NAME2="value2", or ">>LIST " with the list file and its entries.
      QString ParameterString() const;
      //! The line of the pipeline's listing: the program run or an echo recreating the list file.
      QString ListingLine(const QString &programName) const;
      //! The listing line that removes a temporary file.
      static QString RemovalLine(const QString &file);

    private:
      bool p_isListFile;
      QString p_listFile;
      QStringList p_entries;
      QVector<QPair<QString, QString>> p_parameters;
  };
}

#endif
