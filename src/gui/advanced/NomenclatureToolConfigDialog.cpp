/*
 * Builds the settings form by hand and moves values between its controls and the nomenclature
 * tool. readSettings fills the controls from the tool, applySettings pushes them to the tool and
 * reads them back, and askUserForColor changes only the form. The colour button's palette holds
 * the pending font colour, so picking a colour has no effect on the tool until Ok or Apply is
 * clicked.
 */
#include "NomenclatureToolConfigDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSize>
#include <QVBoxLayout>

#include "ColorSwatch.h"
#include "FeatureNomenclatureTool.h"

namespace Tavi {
  namespace {
    //! The font colour's chip, covering most of the button's face.
    const QSize FontColorChip(80, 16);
  }


  // The tool must not be null, because the constructor ends by reading its settings. That call
  // comes last since it needs all the controls to exist.
  NomenclatureToolConfigDialog::NomenclatureToolConfigDialog(FeatureNomenclatureTool *tool,
                                                             QWidget *parent)
      : QDialog(parent), m_tool(tool) {
    QVBoxLayout *layout = new QVBoxLayout(this);
    QGridLayout *grid = new QGridLayout;
    layout->addLayout(grid);

    m_fontSizeCombo = new QComboBox(this);
    // The list holds the 13 sizes from 8 to 20, each with its number both as text, which
    // readSettings searches, and as data, which applySettings reads.
    for (int size = 8; size <= 20; size++) {
      m_fontSizeCombo->addItem(QString::number(size), size);
    }
    grid->addWidget(new QLabel("Font Size", this), 0, 0);
    grid->addWidget(m_fontSizeCombo, 0, 1);

    m_fontColorButton = new QPushButton(this);
    connect(m_fontColorButton, &QPushButton::clicked, this,
            &NomenclatureToolConfigDialog::askUserForColor);
    grid->addWidget(new QLabel("Font Color", this), 1, 0);
    grid->addWidget(m_fontColorButton, 1, 1);

    m_vectorTypeCombo = new QComboBox(this);
    // Each entry carries its enum value as data, so the order and wording of the entries can
    // change without affecting what is stored.
    m_vectorTypeCombo->addItem("None", FeatureNomenclatureTool::None);
    m_vectorTypeCombo->addItem("4 Arrows", FeatureNomenclatureTool::Arrows4);
    m_vectorTypeCombo->addItem("8 Arrows", FeatureNomenclatureTool::Arrows8);
    m_vectorTypeCombo->addItem("Box", FeatureNomenclatureTool::Box);
    grid->addWidget(new QLabel("Show feature extents", this), 2, 0);
    grid->addWidget(m_vectorTypeCombo, 2, 1);

    m_showApprovedCheckBox = new QCheckBox(this);
    grid->addWidget(new QLabel("Show IAU approved only", this), 3, 0);
    grid->addWidget(m_showApprovedCheckBox, 3, 1);

    m_defaultEnabledCheckBox = new QCheckBox(this);
    grid->addWidget(
        new QLabel("Enabled when " + QApplication::applicationName() + " starts", this), 4, 0);
    grid->addWidget(m_defaultEnabledCheckBox, 4, 1);

    QHBoxLayout *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *ok = new QPushButton(QIcon::fromTheme("dialog-ok"), "&Ok", this);
    // Qt calls slots in the order they were connected, so the values reach the tool before accept
    // closes the dialog.
    connect(ok, &QPushButton::clicked, this, &NomenclatureToolConfigDialog::applySettings);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok);
    QPushButton *apply = new QPushButton(QIcon::fromTheme("dialog-ok-apply"), "&Apply", this);
    connect(apply, &QPushButton::clicked, this, &NomenclatureToolConfigDialog::applySettings);
    buttons->addWidget(apply);
    QPushButton *cancel = new QPushButton(QIcon::fromTheme("dialog-cancel"), "&Cancel", this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    readSettings();
  }


  NomenclatureToolConfigDialog::~NomenclatureToolConfigDialog() = default;


  void NomenclatureToolConfigDialog::applySettings() {
    // A font size outside the list leaves the box without a current item:
    // the tool's own size is then handed back unchanged.
    const int size = m_fontSizeCombo->currentIndex() >= 0 ? m_fontSizeCombo->currentData().toInt()
                                                          : m_tool->fontSize();
    m_tool->setFontSize(size);
    // The colour is taken from the Button role of the palette, where readSettings and
    // askUserForColor put it; all three must use the same role.
    m_tool->setFontColor(m_fontColorButton->palette().color(QPalette::Button));
    m_tool->setDefaultEnabled(m_defaultEnabledCheckBox->isChecked());
    m_tool->setShowApprovedOnly(m_showApprovedCheckBox->isChecked());
    m_tool->setVectorType(static_cast<FeatureNomenclatureTool::VectorType>(
        m_vectorTypeCombo->currentData().toInt()));
    // Reading back makes the form show what the tool now holds, which matters after Apply, when
    // the dialog stays open.
    readSettings();
  }


  void NomenclatureToolConfigDialog::readSettings() {
    // A size of 12 is found at index 4. A size of 24 is not found, and the resulting index of -1
    // clears the selection, the case applySettings checks for.
    m_fontSizeCombo->setCurrentIndex(
        m_fontSizeCombo->findText(QString::number(m_tool->fontSize())));
    QPalette fresh;
    fresh.setBrush(QPalette::Button, QBrush(m_tool->fontColor(), Qt::SolidPattern));
    m_fontColorButton->setPalette(fresh);
    // The chip is redrawn after the palette is set, because the call passes the button and a size
    // but no colour.
    showColorSwatch(m_fontColorButton, FontColorChip);
    m_defaultEnabledCheckBox->setChecked(m_tool->defaultEnabled());
    m_showApprovedCheckBox->setChecked(m_tool->showApprovedOnly());
    m_vectorTypeCombo->setCurrentIndex(
        m_vectorTypeCombo->findData(static_cast<int>(m_tool->vectorType())));
  }


  void NomenclatureToolConfigDialog::askUserForColor() {
    const QColor chosen =
        QColorDialog::getColor(m_fontColorButton->palette().color(QPalette::Button), this);
    // Cancelling the colour dialog returns an invalid colour, and the pending one then stays.
    if (!chosen.isValid()) return;
    QPalette palette = m_fontColorButton->palette();
    palette.setBrush(QPalette::Button, QBrush(chosen, Qt::SolidPattern));
    m_fontColorButton->setPalette(palette);
    showColorSwatch(m_fontColorButton, FontColorChip);
  }
}
