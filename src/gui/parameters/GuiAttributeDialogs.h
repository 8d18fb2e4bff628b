#ifndef GuiAttributeDialogs_h
#define GuiAttributeDialogs_h

#include <functional>

#include <QPointer>
#include <QString>

class QDialog;
class QHBoxLayout;

namespace Tavi {
  /**
   * What the input and output attribute dialogs share: their row of "Ok"
   * and "Cancel", and the modal run of the one dialog each keeps for the
   * process, which hands back either the dialog's text or the incoming one.
   */
  class GuiAttributeDialogs {
    public:
      //! "Ok" (accepts) and "Cancel" (rejects), side by side.
      static QHBoxLayout *okCancelRow(QDialog *dialog);

      /**
       * Runs the dialog modally. Accepted: 1, with read()'s text in edited;
       * rejected: 0, with current there. A dialog whose parent went while it
       * was open went with it, which counts as rejected.
       */
      static int run(const QPointer<QDialog> &dialog, const std::function<QString()> &read,
                     const QString &current, QString &edited);
  };
}

#endif
