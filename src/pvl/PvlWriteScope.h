#ifndef PvlWriteScope_h
#define PvlWriteScope_h

#include <memory>

#include <QString>

namespace Tavi {
  class PvlContainer;
  class PvlFormat;
  class PvlKeyword;
  class PvlObject;

  /**
   * The writer's temporary changes to one element being written: its format,
   * indent, width and format template are set for the write and put back
   * when the scope ends, also when the write fails. A default plain format
   * made for an element without one lives exactly as long as the scope, so a
   * failed write never leaves a freed format attached to the label.
   */
  class PvlWriteScope {
    public:
      //! Gives a container without a format a default plain one for the write.
      explicit PvlWriteScope(PvlContainer &container);
      //! Attaches the writer's settings to a nested element for its write.
      PvlWriteScope(PvlContainer &container, PvlFormat *format, int indent,
                    PvlContainer *formatTemplate);
      //! Attaches the writer's settings to a keyword for its write.
      PvlWriteScope(PvlKeyword &keyword, PvlFormat *format, int indent, int width);
      ~PvlWriteScope();

      PvlWriteScope(const PvlWriteScope &) = delete;
      PvlWriteScope &operator=(const PvlWriteScope &) = delete;

      PvlFormat &format() const;

      static PvlObject effectiveTemplate(const PvlContainer *formatTemplate, bool withBlocks,
                                         const QString &missingFileMessage);

    private:
      std::unique_ptr<PvlFormat> m_defaultFormat;
      PvlContainer *m_container;
      PvlKeyword *m_keyword;
      PvlFormat *m_format;
      bool m_restoreNested;
      int m_savedIndent;
  };
}

#endif
