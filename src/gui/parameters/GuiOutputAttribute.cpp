/*
 * Offers the storage choices of an output cube as radio buttons and converts between them and
 * attribute text. The static GetAttributes reuses or makes the shared dialog, sets its title and
 * propagation, loads the current text with SetAttributes and then runs it with a callback to the
 * member GetAttributes. Each set of buttons has a button group of its own, so one button per set
 * can be checked. The two range edits follow the pixel type and count only for unsigned byte and
 * signed word.
 */
#include "GuiOutputAttribute.h"

#include <QButtonGroup>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "ByteOrder.h"
#include "FileName.h"
#include "GuiAttributeDialogs.h"
#include "PixelType.h"

namespace Tavi {
  QPointer<GuiOutputAttribute> GuiOutputAttribute::p_dialog;

  namespace {
    /**
     * A range bound as attribute text. Attributes are separated by "+", so
     * the sign of an exponent (2.5e+06) or a leading plus would cut the
     * range in two; the number is the same without it.
     */
    QString rangeBound(QString text) {
      // Every plus goes, wherever it stands: "+1e+3" becomes "1e3".
      return text.remove('+');
    }

    QRadioButton *radioButton(const QString &text, const QString &toolTip) {
      auto *button = new QRadioButton(text);
      button->setToolTip(toolTip);
      return button;
    }

    //! A group box of exclusive choices, one under the other.
    QGroupBox *choiceBox(const QString &title, QDialog *dialog,
                         std::initializer_list<QRadioButton *> buttons) {
      auto *box = new QGroupBox(title);
      auto *layout = new QVBoxLayout;
      // The group keeps the choices exclusive and belongs to the dialog, which deletes it.
      auto *group = new QButtonGroup(dialog);
      for (QRadioButton *button : buttons) {
        group->addButton(button);
        layout->addWidget(button);
      }
      box->setLayout(layout);
      return box;
    }
  }


  GuiOutputAttribute::GuiOutputAttribute(QWidget *parent)
      : QDialog(parent), p_propagation(true) {
    p_propagate = radioButton("&Propagate", "Propagate pixel type from input cube");
    p_unsignedByte = radioButton("&Unsigned Byte", "Unsigned 8-bit pixels");
    p_signedWord = radioButton("&Signed Word", "Signed 16-bit pixels");
    p_real = radioButton("&Real", "Floating point 32-bit pixels");
    auto *pixelTypes = new QButtonGroup(this);
    for (QRadioButton *button : {p_propagate, p_unsignedByte, p_signedWord, p_real}) {
      pixelTypes->addButton(button);
    }

    p_minEdit = new QLineEdit;
    p_minEdit->setValidator(new QDoubleValidator(p_minEdit));
    p_maxEdit = new QLineEdit;
    p_maxEdit->setValidator(new QDoubleValidator(p_maxEdit));
    // The range means something for 8- and 16-bit pixels only.
    for (QLineEdit *edit : {p_minEdit, p_maxEdit}) {
      // When the choice changes, the old button's toggled(false) arrives before the new button's
      // toggled(true), so the new button's slot has the last word. From unsigned byte to signed
      // word, the edits are disabled and at once enabled again.
      connect(p_propagate, &QRadioButton::toggled, edit, &QLineEdit::setDisabled);
      connect(p_real, &QRadioButton::toggled, edit, &QLineEdit::setDisabled);
      connect(p_unsignedByte, &QRadioButton::toggled, edit, &QLineEdit::setEnabled);
      connect(p_signedWord, &QRadioButton::toggled, edit, &QLineEdit::setEnabled);
    }

    auto *pixelGrid = new QGridLayout;
    pixelGrid->addWidget(p_propagate, 0, 0);
    pixelGrid->addWidget(p_unsignedByte, 1, 0);
    pixelGrid->addWidget(p_signedWord, 2, 0);
    pixelGrid->addWidget(p_real, 3, 0);
    pixelGrid->addWidget(new QLabel("Minimum"), 0, 1);
    pixelGrid->addWidget(p_minEdit, 1, 1);
    pixelGrid->addWidget(new QLabel("Maximum"), 2, 1);
    pixelGrid->addWidget(p_maxEdit, 3, 1);
    auto *pixelBox = new QGroupBox("Pixel Type");
    pixelBox->setLayout(pixelGrid);

    p_attached = radioButton("&Attached", "Save labels and image data in one file");
    p_detached = radioButton("&Detached", "Save labels and image data in separate files");
    p_tiled = radioButton("&Tiled", "Save image data in tiled format");
    p_bsq = radioButton("&BSQ", "Save image data in band sequential format");
    p_lsb = radioButton("&LSB", "Save image data in little endian format");
    p_msb = radioButton("&MSB", "Save image data in big endian format");

    auto *layout = new QVBoxLayout;
    layout->addWidget(pixelBox);
    layout->addWidget(choiceBox("Label Format", this, {p_attached, p_detached}));
    layout->addWidget(choiceBox("Cube Format", this, {p_tiled, p_bsq}));
    layout->addWidget(choiceBox("Byte Order", this, {p_lsb, p_msb}));
    layout->addLayout(GuiAttributeDialogs::okCancelRow(this));
    setLayout(layout);

    // The other sets have no button checked until SetAttributes fills them, so it has to run
    // before GetAttributes can give a full text.
    p_attached->setChecked(true);
  }


  GuiOutputAttribute::~GuiOutputAttribute() {
  }


  void GuiOutputAttribute::SetPropagation(bool enabled) {
    p_propagation = enabled;
    p_propagate->setEnabled(enabled);
  }


  void GuiOutputAttribute::SetAttributes(const QString &value) {
    // The braces matter: with parentheses this line would declare a function named attribute
    // instead of an object.
    const CubeAttributeOutput attribute{FileName(value)};

    (attribute.fileFormat() == Cube::Tile ? p_tiled : p_bsq)->setChecked(true);
    (attribute.byteOrder() == Lsb ? p_lsb : p_msb)->setChecked(true);
    (attribute.labelAttachment() == Attached ? p_attached : p_detached)->setChecked(true);

    if (attribute.propagatePixelType()) {
      p_propagate->setChecked(true);
    }
    else if (attribute.pixelType() == UnsignedByte) {
      p_unsignedByte->setChecked(true);
    }
    else if (attribute.pixelType() == SignedWord) {
      p_signedWord->setChecked(true);
    }
    else {
      // A pixel type other than the two tested above shows as Real.
      p_real->setChecked(true);
    }

    // When the minimum and maximum are propagated, the edits keep the texts of the last use.
    if (!attribute.propagateMinimumMaximum()) {
      // Six significant digits turn 2500000 into "2.5e+06", which rangeBound makes "2.5e06".
      p_minEdit->setText(rangeBound(QString::number(attribute.minimum(), 'g', 6)));
      p_maxEdit->setText(rangeBound(QString::number(attribute.maximum(), 'g', 6)));
    }
  }


  QString GuiOutputAttribute::GetAttributes() {
    QString text;
    // Propagate has no entry, so choosing it adds no pixel type here. The order of the entries is
    // the order in the text: little endian, tiled, attached and unsigned byte give
    // "+Lsb+Tile+Attached+UnsignedByte".
    const std::pair<QRadioButton *, const char *> choices[] = {
        {p_lsb, "+Lsb"},          {p_msb, "+Msb"},           {p_tiled, "+Tile"},
        {p_bsq, "+BandSequential"}, {p_attached, "+Attached"}, {p_detached, "+Detached"},
        {p_real, "+Real"},         {p_unsignedByte, "+UnsignedByte"},
        {p_signedWord, "+SignedWord"}};
    for (const auto &choice : choices) {
      if (choice.first->isChecked()) {
        text += choice.second;
      }
    }
    // A range needs both bounds; with one edit empty it is left out. With 0 and 255 the text gains
    // "+0:255".
    if ((p_unsignedByte->isChecked() || p_signedWord->isChecked()) &&
        !p_minEdit->text().isEmpty() && !p_maxEdit->text().isEmpty()) {
      text += "+" + rangeBound(p_minEdit->text()) + ":" + rangeBound(p_maxEdit->text());
    }
    // The text goes through the attribute reader, so the caller gets that class's own form of it,
    // not the one assembled above.
    return CubeAttributeOutput(FileName(text)).toString();
  }


  int GuiOutputAttribute::GetAttributes(const QString &currentAttributes,
                                        QString &editedAttributes, const QString &title,
                                        bool allowProp, QWidget *parent) {
    if (!p_dialog) {
      p_dialog = new GuiOutputAttribute(parent);
    }
    p_dialog->setWindowTitle(title);
    p_dialog->SetPropagation(allowProp);
    p_dialog->SetAttributes(currentAttributes);
    // The runner is given a guarded pointer to the QDialog base; like p_dialog, it turns null if
    // the dialog is deleted.
    QPointer<QDialog> dialog(p_dialog.data());
    return GuiAttributeDialogs::run(
        dialog, [] { return p_dialog->GetAttributes(); }, currentAttributes, editedAttributes);
  }
}
