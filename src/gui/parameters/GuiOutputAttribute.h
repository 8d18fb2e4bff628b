#ifndef GuiOutputAttribute_h
#define GuiOutputAttribute_h

#include <QDialog>
#include <QPointer>
#include <QString>

class QLineEdit;
class QRadioButton;

namespace Tavi {
  /**
   * The modal dialog in which the user chooses how an output cube is
   * stored instead of typing it after the cube's name: the pixel type (or
   * the input's, propagated) with the range of 8- and 16-bit pixels, the
   * label attachment, the tiled or band-sequential layout and the byte
   * order. Its text carries one attribute for each of these choices.
   *
   * One dialog serves every call of the static GetAttributes and keeps its
   * state (the range texts among it) from one use to the next; it is held
   * in a guarded pointer and made again once its parent has gone.
   */
  class GuiOutputAttribute : public QDialog {
      Q_OBJECT

    public:
      explicit GuiOutputAttribute(QWidget *parent);
      ~GuiOutputAttribute() override;

      //! Whether the input's pixel type may be propagated; enables that choice.
      void SetPropagation(bool enabled);
      void SetAttributes(const QString &value);
      //! The choices as the output attribute reader writes them back.
      QString GetAttributes();

      /**
       * Runs the shared dialog titled title on currentAttributes. Accepted: 1,
       * with the dialog's text in editedAttributes; rejected: 0, with
       * currentAttributes there.
       */
      static int GetAttributes(const QString &currentAttributes, QString &editedAttributes,
                               const QString &title, bool allowProp, QWidget *parent);

    private:
      QRadioButton *p_propagate;
      QRadioButton *p_unsignedByte;
      QRadioButton *p_signedWord;
      QRadioButton *p_real;
      QLineEdit *p_minEdit;
      QLineEdit *p_maxEdit;
      QRadioButton *p_attached;
      QRadioButton *p_detached;
      QRadioButton *p_tiled;
      QRadioButton *p_bsq;
      QRadioButton *p_lsb;
      QRadioButton *p_msb;
      bool p_propagation;

      static QPointer<GuiOutputAttribute> p_dialog;
  };
}

#endif
