#ifndef GuiInputAttribute_h
#define GuiInputAttribute_h

#include <QDialog>
#include <QPointer>
#include <QString>

class QButtonGroup;
class QLineEdit;

namespace Tavi {
  /**
   * The modal dialog in which the user chooses the bands of an input cube
   * instead of typing them after the cube's name: all bands, or a band list
   * such as +1,3-5. An attribute text here is empty or "+" followed by the
   * attributes joined by "+".
   *
   * One dialog serves every call of the static GetAttributes and keeps its
   * state from one use to the next. It is a child of the widget that first
   * asked for it; it is held in a guarded pointer and made again with the
   * asking widget as parent once that parent has gone, so a later call
   * never reaches a deleted dialog.
   */
  class GuiInputAttribute : public QDialog {
      Q_OBJECT

    public:
      explicit GuiInputAttribute(QWidget *parent);
      ~GuiInputAttribute() override;

      void SetAttributes(const QString &value);
      //! Empty for all bands; else the band list with one leading "+".
      QString GetAttributes();

      /**
       * Runs the shared dialog titled title on currentAttributes. Accepted: 1,
       * with the dialog's text in editedAttributes; rejected: 0, with
       * currentAttributes there.
       */
      static int GetAttributes(const QString &currentAttributes, QString &editedAttributes,
                               const QString &title, QWidget *parent);

    private:
      QLineEdit *p_lineEdit;
      QButtonGroup *p_buttonGroup;

      static QPointer<GuiInputAttribute> p_dialog;
  };
}

#endif
