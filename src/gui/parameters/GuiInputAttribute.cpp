/*
 * Lets the user pick all bands or type a band list, and converts between that choice and attribute
 * text. The static GetAttributes fills the shared dialog through SetAttributes, then runs it with
 * a callback that reads the result through the member GetAttributes. The enabled state of the line
 * edit doubles as the record of which radio button is checked.
 */
#include "GuiInputAttribute.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <vector>

#include "CubeAttributeInput.h"
#include "FileName.h"
#include "GuiAttributeDialogs.h"

namespace Tavi {
  QPointer<GuiInputAttribute> GuiInputAttribute::p_dialog;


  GuiInputAttribute::GuiInputAttribute(QWidget *parent) : QDialog(parent) {
    auto *allBands = new QRadioButton("&All Bands");
    allBands->setToolTip("Select all bands from the input cube");
    auto *bandList = new QRadioButton("&Band List");
    bandList->setToolTip("Select any bands from the input cube");

    p_buttonGroup = new QButtonGroup(this);
    p_buttonGroup->addButton(allBands, 0);
    p_buttonGroup->addButton(bandList, 1);

    p_lineEdit = new QLineEdit;
    connect(allBands, &QRadioButton::toggled, p_lineEdit, &QLineEdit::setDisabled);

    auto *grid = new QGridLayout;
    grid->addWidget(allBands, 0, 0);
    grid->addWidget(bandList, 1, 0);
    grid->addWidget(p_lineEdit, 1, 1);

    auto *layout = new QVBoxLayout;
    layout->addLayout(grid);
    layout->addLayout(GuiAttributeDialogs::okCancelRow(this));
    setLayout(layout);

    // Checked only after the connection above exists, so that the toggled signal disables the line
    // edit from the start.
    allBands->setChecked(true);
  }


  GuiInputAttribute::~GuiInputAttribute() {
  }


  void GuiInputAttribute::SetAttributes(const QString &value) {
    const CubeAttributeInput attribute{FileName(value)};
    const std::vector<QString> bands = attribute.bands();
    if (bands.empty()) {
      p_buttonGroup->button(0)->setChecked(true);
      p_lineEdit->setText("");
    }
    else {
      p_buttonGroup->button(1)->setChecked(true);
      p_lineEdit->setText(attribute.toString());
    }
  }


  QString GuiInputAttribute::GetAttributes() {
    if (!p_lineEdit->isEnabled()) {
      return QString();
    }
    QString text = p_lineEdit->text().simplified().trimmed();
    // Leading plus signs are dropped and a single one is put back: "++1,3-5" gives "+1,3-5", and
    // "+" alone gives an empty text.
    while (text.startsWith("+")) {
      text.remove(0, 1);
    }
    return text.isEmpty() ? QString() : "+" + text;
  }


  int GuiInputAttribute::GetAttributes(const QString &currentAttributes,
                                       QString &editedAttributes, const QString &title,
                                       QWidget *parent) {
    if (!p_dialog) {
      p_dialog = new GuiInputAttribute(parent);
    }
    p_dialog->setWindowTitle(title);
    p_dialog->SetAttributes(currentAttributes);
    // A guarded pointer turns null if the parent deletes the dialog while it is running.
    QPointer<QDialog> dialog(p_dialog.data());
    return GuiAttributeDialogs::run(
        dialog, [] { return p_dialog->GetAttributes(); }, currentAttributes, editedAttributes);
  }
}
