#ifndef TextFile_h
#define TextFile_h

#include <fstream>
#include <vector>

#include <QString>

namespace Tavi {
  /**
   * A line-oriented 8-bit text file opened by (expanded) name in one of the
   * modes "input", "output", "overwrite" or "append". It reads lines one at
   * a time, optionally passing over comment lines, writes lines followed by
   * a configurable terminator, and reads or writes a whole file of lines in
   * one call. The version file, batch and cube lists and PDS tables are read
   * through it.
   */
  class TextFile {
    public:
      TextFile();
      TextFile(const QString &fileName, const char *openMode = "input", const char *extension = "");
      TextFile(const QString &fileName, const char *openMode, QString *lines,
               const int &maxLines = 0, const bool skipComments = true);
      TextFile(const QString &fileName, const char *openMode, std::vector<QString> &lines,
               const int &maxLines = 0, const bool skipComments = true);
      TextFile(const char *fileName, const char *openMode = "input", const char *extension = "");
      TextFile(const char *fileName, const char *openMode, QString *lines,
               const int &maxLines = 0, const bool skipComments = true);
      TextFile(const char *fileName, const char *openMode, std::vector<QString> &lines,
               const int &maxLines = 0, const bool skipComments = true);
      ~TextFile();

      TextFile(const TextFile &) = delete;
      TextFile &operator=(const TextFile &) = delete;

      void Open(const QString &fileName, const char *openMode = "input", const char *extension = "");
      void Open(const char *fileName, const char *openMode = "input", const char *extension = "");
      bool OpenChk(bool bailIfNotOpen = false);
      void Rewind();
      void Close();

      void GetFile(QString *lines, const int &maxLinesToRead = 0, const bool skipComments = true);
      void GetFile(std::vector<QString> &lines, const int &maxLinesToRead = 0,
                   const bool skipComments = true);
      void PutFile(const QString *lines, const int &maxLinesToWrite = 0);
      void PutFile(std::vector<QString> &lines, const int &maxLinesToWrite = 0);

      bool GetLine(QString &line, const bool skipComments = true);
      bool GetLineNoFilter(QString &line);
      bool GetLine(const bool skipComments = true);
      bool GetLineNoFilter();

      void PutLine(const QString &line);
      void PutLine(const char *line = "");
      void PutLineComment(const QString &line);
      void PutLineComment(const char *line = "");

      QString GetComment();
      QString GetNewLine();
      void SetComment(const char *commentString = "");
      void SetNewLine(const char *newLineString = "\n");

      int LineCount(const int &maxLinesToRead = 0);
      std::streamoff Size();

      //! Whether the line is a comment: the comment string first, or after blanks alone.
      bool isCommentLine(const QString &line) const;

    protected:
      //! The one reading step behind every GetLine form.
      bool p_GetLine(QString &line, bool skipComments);

    private:
      void useFileDefaults();
      template <typename Lines>
      void openAndTransfer(const QString &fileName, const char *openMode, Lines &lines,
                           int maxLines, bool skipComments);
      bool readPendingLine(QString &line, bool skipComments);
      void restoreEndOfFile(bool wasAtEnd);
      void passByteOrderMark();

      std::fstream p_stream;
      int p_openmode;             //!< 1 input, 2 output, 3 overwrite, 4 append, 0 while opening
      QString p_filename;         //!< expanded name of the file last given to Open
      QString p_commentString;
      QString p_newLineString;
  };
}

#endif
