#ifndef TemplateFileWrite_h
#define TemplateFileWrite_h

#include <QString>

class QWidget;

namespace Tavi {
  /**
   * Writes the text of a registration template to a file, as the match and
   * point editor tools save theirs: text that is no PVL is refused in an
   * "Error" box, and the file is replaced only once all of the text is
   * written, so a failed write ("IO Error" box) leaves the old template
   * whole. Returns whether the file now holds the text.
   */
  bool writeTemplateText(QWidget *parent, const QString &fileName, const QString &text);

  /**
   * Writes the text as writeTemplateText does, once it is known to make a
   * registrar: PVL the registration cannot take (no algorithm, one that is
   * not installed, an empty text) is refused in an "Error" box before the
   * file is touched, so it never takes the place of a working template.
   */
  bool writeRegistrationTemplate(QWidget *parent, const QString &fileName, const QString &text);

  /**
   * Whether the text is PVL; an "Error" box says why not. A save under a
   * new name asks this before the name, so that text to be refused is
   * refused before the question whether to replace a file.
   */
  bool isTemplateText(QWidget *parent, const QString &text);

  /**
   * Whether the text makes a registrar; an "Error" box says why not,
   * naming the file it was to be saved to, when one was chosen.
   */
  bool isRegistrationTemplate(QWidget *parent, const QString &text,
                              const QString &fileName = QString());
}

#endif
