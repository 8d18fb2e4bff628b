#include "PipelineCommand.h"

#include <QRegularExpression>

namespace Tavi {
  namespace {
    //! Characters a shell reads specially even inside double quotes.
    bool needsSingleQuotes(const QString &text) {
      static const QRegularExpression special(QStringLiteral("[\"\\\\$`!\\n]"));
      return text.contains(special);
    }

    QString singleQuoted(QString text) {
      text.replace(QLatin1String("'"), QLatin1String("'\\''"));
      return "'" + text + "'";
    }

    //! A word for a shell command line: as it stands when plain, else single-quoted.
    QString shellWord(const QString &text) {
      static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+,:=@%^~-]+$"));
      return plain.match(text).hasMatch() ? text : singleQuoted(text);
    }

    //! A value enclosed in double quotes, or in single quotes where double ones would not hold it.
    QString quotedValue(const QString &value) {
      return needsSingleQuotes(value) ? singleQuoted(value) : "\"" + value + "\"";
    }
  }

  PipelineCommand::PipelineCommand() : p_isListFile(false) {
  }

  PipelineCommand PipelineCommand::ListFile(const QString &listFile, const QStringList &entries) {
    PipelineCommand command;
    command.p_isListFile = true;
    command.p_listFile = listFile;
    command.p_entries = entries;
    return command;
  }

  void PipelineCommand::AddParameter(const QString &name, const QString &value) {
    p_parameters.append(qMakePair(name, value));
  }

  bool PipelineCommand::IsListFile() const {
    return p_isListFile;
  }

  QString PipelineCommand::ListFileName() const {
    return p_listFile;
  }

  QStringList PipelineCommand::ListEntries() const {
    return p_entries;
  }

  QStringList PipelineCommand::ListFileLines() const {
    return QStringList(QString()) + p_entries;
  }

  QVector<QPair<QString, QString>> PipelineCommand::Parameters() const {
    return p_parameters;
  }

  QStringList PipelineCommand::Arguments() const {
    QStringList arguments;
    for (const auto &parameter : p_parameters) {
      QString value = parameter.second;
      if (value.startsWith("(") || value.startsWith("\\(") || value.startsWith("\\\\(")) {
        // A leading parenthesis opens an array on the command line; one more
        // backslash keeps the value the text it is.
        value = "\\" + value;
      }
      if (value.isEmpty() || value.endsWith("=")) {
        // An argument that ends with "=" names a parameter whose value is the
        // next argument: "NAME=" would take that one, and "NAME=a=" would
        // take it for a parameter "NAME=a". NAME, = and the value as three
        // arguments give the parameter the value as it stands.
        arguments << parameter.first << "=" << value;
      }
      else {
        arguments << parameter.first + "=" + value;
      }
    }
    return arguments;
  }

  QString PipelineCommand::ParameterString() const {
    if (p_isListFile) {
      QString request = ">>LIST " + p_listFile + " ";
      for (const QString &entry : p_entries) {
        request += " " + entry;
      }
      return request;
    }

    QStringList parts;
    for (const auto &parameter : p_parameters) {
      parts << parameter.first + "=" + quotedValue(parameter.second);
    }
    return parts.join(" ");
  }

  QString PipelineCommand::ListingLine(const QString &programName) const {
    if (!p_isListFile) {
      return shellWord(programName) + " " + ParameterString();
    }

    QStringList lines = ListFileLines();
    bool plain = true;
    for (QString &line : lines) {
      plain = plain && !needsSingleQuotes(line);
      // echo -e reads a backslash as the start of an escape.
      line.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    }
    const QString text = lines.join("\\n");
    const QString echoed = plain ? "\"" + text + "\"" : singleQuoted(text);
    return "echo -e " + echoed + " > " + shellWord(p_listFile);
  }

  QString PipelineCommand::RemovalLine(const QString &file) {
    return "rm " + shellWord(file);
  }
}
