/*
 * Lets the user choose the colours in which special pixels and the background are drawn, and
 * applies them to the cube viewports of the workspace. The palettes of the eight swatch buttons
 * hold the pending choice: the default and colour slots only repaint swatches, and apply reads
 * them back into each viewport's red, green and blue stretches. A flag records whether the colour
 * scheme or black and white was chosen last. Only under the colour scheme does apply also copy the
 * swatches to the colour members and save them to the settings file that readSettings loads at
 * construction.
 */
#include "SpecialPixelTool.h"

#include <QAction>
#include <QColorDialog>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "ColorSwatch.h"
#include "FileName.h"
#include "MainWindow.h"
#include "MdiCubeViewport.h"
#include "SettingsFile.h"
#include "Stretch.h"
#include "Workspace.h"

namespace Tavi {
  // The order of the steps matters: the dialog's title is part of the settings file name, the
  // swatches must exist before the default colours are painted, and the dialog and its title must
  // be there before readSettings runs.
  SpecialPixelTool::SpecialPixelTool(QWidget *parent)
      : Tool(parent), m_action(nullptr), m_parent(parent), m_useColorScheme(false) {
    m_dialog = new QDialog(parent);
    m_dialog->setWindowTitle("Special Pixel Tool");
    m_dialog->setSizeGripEnabled(true);

    QVBoxLayout *layout = new QVBoxLayout(m_dialog);

    QHBoxLayout *defaults = new QHBoxLayout;
    // "&&" shows the ampersand itself rather than making W a mnemonic.
    QPushButton *blackAndWhite = new QPushButton("Default B&&W", m_dialog);
    connect(blackAndWhite, &QPushButton::released, this, &SpecialPixelTool::defaultBW);
    QPushButton *colors = new QPushButton("Default Color", m_dialog);
    connect(colors, &QPushButton::released, this, &SpecialPixelTool::defaultColor);
    defaults->addWidget(blackAndWhite);
    defaults->addWidget(colors);
    layout->addLayout(defaults);

    // Swatches on the left, their labels on the right, in one order.
    QHBoxLayout *kinds = new QHBoxLayout;
    QVBoxLayout *swatches = new QVBoxLayout;
    QVBoxLayout *labels = new QVBoxLayout;
    // The button is taken by reference so that the lambda fills in the member itself. Swatch and
    // label sit in separate columns, and the common height of 25 keeps the rows level.
    auto kind = [&](QToolButton *&button, const char *label, void (SpecialPixelTool::*slot)()) {
      button = new QToolButton(m_dialog);
      button->setFixedSize(25, 25);
      button->setAutoFillBackground(true);
      connect(button, &QToolButton::released, this, slot);
      swatches->addWidget(button);
      QLabel *text = new QLabel(label, m_dialog);
      text->setFixedHeight(25);
      labels->addWidget(text);
    };
    kind(m_nullButton, "Null", &SpecialPixelTool::setNullColor);
    kind(m_lisButton, "Low Instrument Saturation", &SpecialPixelTool::setLisColor);
    kind(m_hisButton, "High Instrument Saturation", &SpecialPixelTool::setHisColor);
    kind(m_lrsButton, "Low Representation Saturation", &SpecialPixelTool::setLrsColor);
    kind(m_hrsButton, "High Representation Saturation", &SpecialPixelTool::setHrsColor);
    kind(m_ldsButton, "Low Display Saturation", &SpecialPixelTool::setLdsColor);
    kind(m_hdsButton, "High Display Saturation", &SpecialPixelTool::setHdsColor);
    kind(m_bgButton, "Background", &SpecialPixelTool::setBgColor);
    kinds->addLayout(swatches);
    kinds->addLayout(labels);
    layout->addLayout(kinds);

    QHBoxLayout *buttons = new QHBoxLayout;
    QPushButton *ok = new QPushButton("Ok", m_dialog);
    // The keypad's Enter, so that Return in the dialog does not close it.
    ok->setShortcut(Qt::KeypadModifier + Qt::Key_Enter);
    // Connected before hide, so the colours are applied first and the dialog closes afterwards.
    connect(ok, &QPushButton::released, this, &SpecialPixelTool::apply);
    connect(ok, &QPushButton::released, m_dialog, &QDialog::hide);
    QPushButton *applyButton = new QPushButton("Apply", m_dialog);
    connect(applyButton, &QPushButton::released, this, &SpecialPixelTool::apply);
    QPushButton *cancel = new QPushButton("Cancel", m_dialog);
    connect(cancel, &QPushButton::released, m_dialog, &QDialog::hide);
    buttons->addWidget(ok);
    buttons->addWidget(applyButton);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(this, &SpecialPixelTool::setDefaultColors, this, &SpecialPixelTool::defaultBW);
    // The signal runs defaultBW at once, so the swatches start in black and white. That needs no
    // stored colours, which are only read at the end of the constructor.
    emit setDefaultColors();

    m_action = new QAction(parent);
    m_action->setText("&Special Pixel Tool ...");
    m_action->setIcon(QPixmap(toolIconDir() + "/colorize.png"));
    m_action->setToolTip("SpecialPixelTool");
    m_action->setWhatsThis("<b>Function:</b> Opens a window that allows you to chose what color "
                           "to        display each different type of special pixel        "
                           "<p><b>Shortcut:</b> Ctrl+C</p>");
    // Stays disabled until updateTool finds a current viewport.
    m_action->setEnabled(false);
    connect(m_action, &QAction::triggered, m_dialog, &QDialog::show);

    readSettings();
  }


  SpecialPixelTool::~SpecialPixelTool() = default;


  QString SpecialPixelTool::menuName() const {
    return "&Options";
  }


  void SpecialPixelTool::addTo(QMenu *menu) {
    // Menu and toolbar share one action, so enabling it in updateTool covers both.
    menu->addAction(m_action);
  }


  void SpecialPixelTool::addToPermanent(QToolBar *toolBar) {
    toolBar->addAction(m_action);
  }


  void SpecialPixelTool::addTo(Workspace *workspace) {
    Tool::addTo(workspace);
    // A newly added viewport takes on the colours at once, without the dialog being opened. The
    // slot goes through all viewports, not just the new one.
    connect(workspace, &Workspace::cubeViewportAdded, this, &SpecialPixelTool::apply);
  }


  void SpecialPixelTool::updateTool() {
    m_action->setEnabled(cubeViewport() != nullptr);
  }


  void SpecialPixelTool::apply() {
    // Before the tool has been added to a workspace there is nothing to colour.
    if (!workspace()) return;
    // The list is asked anew for every viewport: painting may run events.
    for (int i = 0; i < cubeViewportList()->size(); i++) {
      MdiCubeViewport *viewport = (*cubeViewportList())[i];
      // These are local copies: new targets show only once the stretches are handed back below,
      // and whatever else each stretch holds is carried along.
      Stretch red = viewport->redStretch();
      Stretch green = viewport->greenStretch();
      Stretch blue = viewport->blueStretch();

      using Target = void (Stretch::*)(double);
      // Pairs each swatch with the stretch setter for its kind of pixel. Low and high display
      // saturation go to the below and above targets. The background has no stretch target and is
      // set on the viewport separately.
      const struct {
        QToolButton *swatch;
        Target target;
      } kinds[] = {{m_nullButton, &Stretch::SetNullTarget}, {m_lisButton, &Stretch::SetLisTarget},
                   {m_lrsButton, &Stretch::SetLrsTarget},   {m_ldsButton, &Stretch::SetBelowTarget},
                   {m_hisButton, &Stretch::SetHisTarget},   {m_hrsButton, &Stretch::SetHrsTarget},
                   {m_hdsButton, &Stretch::SetAboveTarget}};
      for (const auto &kind : kinds) {
        // Each stretch takes its own component of the colour: yellow sets the target to 255 in
        // red, 255 in green and 0 in blue.
        const QColor color = swatchColor(kind.swatch);
        (red.*kind.target)(color.red());
        (green.*kind.target)(color.green());
        (blue.*kind.target)(color.blue());
      }
      viewport->setBackground(swatchColor(m_bgButton));
      viewport->stretchRed(red);
      viewport->stretchGreen(green);
      viewport->stretchBlue(blue);

      // With black and white in force, hand-picked swatches still colour the viewports but leave
      // the stored colour scheme as it was.
      if (m_useColorScheme) {
        m_nullColor = swatchColor(m_nullButton);
        m_lisColor = swatchColor(m_lisButton);
        m_lrsColor = swatchColor(m_lrsButton);
        m_ldsColor = swatchColor(m_ldsButton);
        m_hisColor = swatchColor(m_hisButton);
        m_hrsColor = swatchColor(m_hrsButton);
        m_hdsColor = swatchColor(m_hdsButton);
        m_bgColor = swatchColor(m_bgButton);
        writeSettings();
      }
    }
  }


  // Changes only the swatch; the viewports follow at the next apply. The colour dialog opens at
  // white whatever the swatch shows, and cancelling it gives an invalid colour that leaves the
  // swatch alone.
  void SpecialPixelTool::setColor(QToolButton *button) {
    const QColor chosen = QColorDialog::getColor(Qt::white, nullptr);
    if (chosen.isValid()) paintSwatch(button, chosen);
  }


  void SpecialPixelTool::setNullColor() {
    setColor(m_nullButton);
  }


  void SpecialPixelTool::setLisColor() {
    setColor(m_lisButton);
  }


  void SpecialPixelTool::setLrsColor() {
    setColor(m_lrsButton);
  }


  void SpecialPixelTool::setLdsColor() {
    setColor(m_ldsButton);
  }


  void SpecialPixelTool::setHisColor() {
    setColor(m_hisButton);
  }


  void SpecialPixelTool::setHrsColor() {
    setColor(m_hrsButton);
  }


  void SpecialPixelTool::setHdsColor() {
    setColor(m_hdsButton);
  }


  void SpecialPixelTool::setBgColor() {
    setColor(m_bgButton);
  }


  void SpecialPixelTool::defaultBW() {
    // Clearing the flag keeps the next apply from overwriting the saved colours with black and
    // white.
    m_useColorScheme = false;
    // The low kinds, null and the background become black, the high kinds white.
    for (QToolButton *button : {m_nullButton, m_lisButton, m_lrsButton, m_ldsButton, m_bgButton}) {
      paintSwatch(button, Qt::black);
    }
    for (QToolButton *button : {m_hisButton, m_hrsButton, m_hdsButton}) {
      paintSwatch(button, Qt::white);
    }
  }


  void SpecialPixelTool::defaultColor() {
    // From here on apply saves the swatches, including any changed by hand afterwards. The members
    // painted below hold the colours loaded at construction or those of the last apply under this
    // scheme.
    m_useColorScheme = true;
    paintSwatch(m_nullButton, m_nullColor);
    paintSwatch(m_lisButton, m_lisColor);
    paintSwatch(m_lrsButton, m_lrsColor);
    paintSwatch(m_ldsButton, m_ldsColor);
    paintSwatch(m_hisButton, m_hisColor);
    paintSwatch(m_hrsButton, m_hrsColor);
    paintSwatch(m_hdsButton, m_hdsColor);
    paintSwatch(m_bgButton, m_bgColor);
  }


  void SpecialPixelTool::paintSwatch(QToolButton *button, const QColor &color) {
    // The Button role is where swatchColor looks the colour up again, so the two must agree. The
    // palette is set before the chip is drawn, since that call is given no colour.
    QPalette palette;
    palette.setBrush(QPalette::Button, QBrush(color, Qt::SolidPattern));
    button->setPalette(palette);
    showColorSwatch(button, QSize(17, 17));
  }


  QColor SpecialPixelTool::swatchColor(const QToolButton *button) {
    return button->palette().color(QPalette::Button);
  }


  QString SpecialPixelTool::settingsFileName() const {
    // The path is built anew on each call from the current window titles, so changing either title
    // leads to another file. Without a parent an empty title is used.
    const QString title = m_parent ? m_parent->windowTitle() : QString();
    return FileName("$HOME/.Tavi/" + MainWindow::settingsComponent(title) + "/" +
                    m_dialog->windowTitle() + ".config")
        .expanded();
  }


  void SpecialPixelTool::readSettings() {
    m_settings.reset(
        new QSettings(SettingsFile::checked(settingsFileName()), QSettings::NativeFormat));
    // Each row ties a key to the member it fills and to the colour used when nothing is saved. The
    // keys must match those in writeSettings.
    const struct {
      const char *key;
      QColor *stored;
      Qt::GlobalColor fallback;
    } kinds[] = {{"defaultNull", &m_nullColor, Qt::blue},   {"defaultLis", &m_lisColor, Qt::cyan},
                 {"defaultLrs", &m_lrsColor, Qt::yellow},   {"defaultLds", &m_ldsColor, Qt::black},
                 {"defaultHis", &m_hisColor, Qt::magenta},  {"defaultHrs", &m_hrsColor, Qt::green},
                 {"defaultHds", &m_hdsColor, Qt::white},    {"defaultBg", &m_bgColor, Qt::black}};
    // A saved colour does not convert to a number, so toInt gives 0 and the value is read as a
    // colour. If defaultNull is missing, the 1 selects its fallback, blue.
    for (const auto &kind : kinds) {
      // A number other than 0 (the key's absence reads as 1) means the fixed default.
      if (m_settings->value(kind.key, 1).toInt() != 0) {
        *kind.stored = kind.fallback;
      }
      else {
        *kind.stored = m_settings->value(kind.key).value<QColor>();
      }
    }
  }


  void SpecialPixelTool::writeSettings() {
    // A separate settings object for the same file; its destructor writes any pending changes when
    // the method returns.
    QSettings settings(SettingsFile::checked(settingsFileName()), QSettings::NativeFormat);
    settings.setValue("defaultNull", m_nullColor);
    settings.setValue("defaultLis", m_lisColor);
    settings.setValue("defaultLrs", m_lrsColor);
    settings.setValue("defaultLds", m_ldsColor);
    settings.setValue("defaultHis", m_hisColor);
    settings.setValue("defaultHrs", m_hrsColor);
    settings.setValue("defaultHds", m_hdsColor);
    settings.setValue("defaultBg", m_bgColor);
  }
}
