/*
 * Keeps a tool bar page and the current viewport in step, in both directions. updateTool() cuts
 * the page's connections, loads the viewport's bands and mode into the widgets and connects them
 * again; from then on a user's edit reaches changeView(), which applies the page's choice to the
 * viewport. The BandBin side runs from setBandBin(), which fills the combo box, through setList(),
 * which collects the chosen keyword's values, to setDisplay(), which writes one value per spin
 * box. The copy actions apply the same choice to other viewports by way of copyTo(), and
 * showsChoice() spares viewports that already match.
 */
#include "BandTool.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

#include "Cube.h"
#include "MdiCubeViewport.h"
#include "ToolActions.h"
#include "ToolPad.h"

namespace Tavi {
  namespace {
    //! A stack page holding the widgets, left to right, with no margin.
    QWidget *stackPage(QStackedWidget *stack, const QList<QWidget *> &widgets, bool stretch) {
      // The widgets may arrive without a parent; adding them to the page's layout hands them to
      // the page. Pages are numbered in the order of the calls, and the rest of the tool relies on
      // gray being 0 and RGB being 1.
      QWidget *page = new QWidget(stack);
      QHBoxLayout *layout = new QHBoxLayout(page);
      layout->setContentsMargins(0, 0, 0, 0);
      for (QWidget *widget : widgets) layout->addWidget(widget);
      if (stretch) layout->addStretch(1);
      stack->addWidget(page);
      return page;
    }

    //! The BandBin keywords of a label, in label order; empty without the group.
    const PvlGroup *bandBin(const Pvl &label) {
      // The result points into the given label, so the label has to outlive it; callers here pass
      // the tool's own copy.
      const PvlObject &cube = label.findObject("TaviCube");
      return cube.hasGroup("BandBin") ? &cube.findGroup("BandBin") : nullptr;
    }
  }


  // The widgets stay null until createToolBarWidget() has run, which updateTool() checks for
  // through p_keywordCombo.
  BandTool::BandTool(QWidget *parent)
      : Tool(parent), p_rgbButton(nullptr), p_grayButton(nullptr), p_graySpin(nullptr),
        p_redSpin(nullptr), p_greenSpin(nullptr), p_blueSpin(nullptr), p_grayValue(nullptr),
        p_redValue(nullptr), p_greenValue(nullptr), p_blueValue(nullptr),
        p_keywordCombo(nullptr), p_spinStack(nullptr), p_valueStack(nullptr), p_bandCount(0) {
  }


  BandTool::~BandTool() = default;


  QString BandTool::menuName() const {
    return "&View";
  }


  QAction *BandTool::toolPadAction(ToolPad *pad) {
    return toolPadButton(pad, toolIconDir() + "/rgb.png", "Band Selection (B)", Qt::Key_B,
                         "<b>Function:</b>  Change the view of the cube from gray scale to RGB."
                         "      <p><b>Shortcut:</b>  B</p> ");
  }


  QWidget *BandTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *page = new QWidget(parent);

    const QString radioHelp = "<b>Function:</b> Toggle the active viewport between color or "
                              "      grayscale display of the cube.  Color display is only "
                              "possible if       the cube has two or more bands";
    p_rgbButton = new QRadioButton(page);
    p_rgbButton->setText("RGB");
    p_rgbButton->setIcon(QPixmap(toolIconDir() + "/rgb.png"));
    p_rgbButton->setToolTip("Change to RGB");
    p_grayButton = new QRadioButton(page);
    p_grayButton->setText("Gray");
    p_grayButton->setIcon(QPixmap(toolIconDir() + "/gray.png"));
    p_grayButton->setToolTip("Change to grayscale");
    for (QRadioButton *button : {p_rgbButton, p_grayButton}) {
      button->setIconSize(QSize(22, 22));
      button->setWhatsThis(radioHelp);
    }

    QToolButton *copyButton = new QToolButton(page);
    copyButton->setAutoRaise(true);
    copyButton->setIconSize(QSize(22, 22));
    copyButton->setPopupMode(QToolButton::MenuButtonPopup);
    QMenu *copyMenu = new QMenu(copyButton);
    QAction *copyLinked = new QAction(copyMenu);
    copyLinked->setText("to Linked Viewports");
    connect(copyLinked, &QAction::triggered, this, &BandTool::copyLinkedViewports);
    QAction *copyAll = new QAction(copyMenu);
    copyAll->setText("to All Viewports");
    connect(copyAll, &QAction::triggered, this, &BandTool::copyAllViewports);
    copyMenu->addAction(copyLinked);
    copyMenu->addAction(copyAll);
    copyButton->setMenu(copyMenu);
    // A plain click therefore copies to all viewports. setDefaultAction() also takes over the
    // action's icon and tool tip, so the button's own have to be set after it.
    copyButton->setDefaultAction(copyAll);
    copyButton->setIcon(QPixmap(toolIconDir() + "/copy_bands.png"));
    copyButton->setToolTip("Copy");
    copyButton->setWhatsThis("<b>Function:</b>");

    p_spinStack = new QStackedWidget(page);
    p_graySpin = new QSpinBox;
    p_graySpin->setToolTip("Change gray band");
    // The trailing stretch keeps the single gray spin box at the left instead of letting it fill a
    // page sized for three.
    stackPage(p_spinStack, {p_graySpin}, true);
    p_redSpin = new QSpinBox;
    p_redSpin->setToolTip("Change red band");
    p_greenSpin = new QSpinBox;
    p_greenSpin->setToolTip("Change green band");
    p_blueSpin = new QSpinBox;
    p_blueSpin->setToolTip("Change blue band");
    stackPage(p_spinStack, {p_redSpin, p_greenSpin, p_blueSpin}, false);

    QFrame *separator = new QFrame(page);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);

    p_keywordCombo = new QComboBox(page);
    p_keywordCombo->setEditable(false);
    p_keywordCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Stands in only until setBandBin() clears the list and fills it from a cube's label.
    p_keywordCombo->addItem("Wavelength");
    p_keywordCombo->setToolTip("Select BandBin keyword");
    p_keywordCombo->setWhatsThis(
        "<b>Function:</b> The default option shows the number of the band that is      "
        "displayed. Many cube labels hold a BandBin group whose keywords (wavelength,      "
        "filter, temperature, time and so on) describe the bands; choosing one of them      "
        "shows its value for each displayed band next to the band numbers.");

    p_valueStack = new QStackedWidget(page);
    p_grayValue = new QLabel;
    stackPage(p_valueStack, {p_grayValue}, true);
    p_redValue = new QLabel;
    p_greenValue = new QLabel;
    p_blueValue = new QLabel;
    stackPage(p_valueStack, {p_redValue, p_greenValue, p_blueValue}, false);
    const std::pair<QLabel *, const char *> labels[] = {{p_grayValue, "grayValue"},
                                                        {p_redValue, "redValue"},
                                                        {p_greenValue, "greenValue"},
                                                        {p_blueValue, "blueValue"}};
    for (const auto &[label, name] : labels) {
      label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      label->setObjectName(name);
    }

    QHBoxLayout *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(p_rgbButton);
    layout->addWidget(p_grayButton);
    layout->addWidget(copyButton);
    layout->addWidget(p_spinStack);
    layout->addWidget(separator);
    layout->addWidget(p_keywordCombo);
    layout->addWidget(p_valueStack);
    layout->addStretch(1);

    p_spinStack->setCurrentIndex(0);
    p_valueStack->setCurrentIndex(0);
    // Radio buttons with the same parent exclude each other, so this also leaves RGB unchecked.
    // The edit signals are not connected here; updateTool() does that once there is a viewport to
    // act on.
    p_grayButton->setChecked(true);
    return page;
  }


  void BandTool::updateTool() {
    if (!p_keywordCombo) return;
    // The changes below are the viewport's own state, not the user's choice.
    p_keywordCombo->disconnect(this);
    // Left connected, the first spin box to change would run changeView() and send the viewport a
    // mix of new and old bands.
    for (QSpinBox *spin : {p_graySpin, p_redSpin, p_greenSpin, p_blueSpin}) spin->disconnect(this);
    p_rgbButton->disconnect(this);

    MdiCubeViewport *viewport = cubeViewport();
    if (!viewport) {
      // The page stays disconnected without a viewport, and forgetting the loaded one makes the
      // next viewport reload its label.
      p_loadedViewport = nullptr;
      return;
    }
    // The label is read again only on a change of viewport. The QPointer turns null when its
    // viewport is deleted, so a new viewport at the same address is not taken for the old one.
    if (viewport != p_loadedViewport) setBandBin(viewport->cube());

    const bool color = viewport->isColor();
    // Unchecking the checked button of an exclusive pair has no effect in Qt; the call that passes
    // true is the one that switches the pair.
    p_rgbButton->setChecked(color);
    p_grayButton->setChecked(!color);
    p_spinStack->setCurrentIndex(color ? 1 : 0);
    p_valueStack->setCurrentIndex(color ? 1 : 0);

    const int bands[] = {viewport->grayBand(), viewport->redBand(), viewport->greenBand(),
                         viewport->blueBand()};
    QSpinBox *spins[] = {p_graySpin, p_redSpin, p_greenSpin, p_blueSpin};
    for (int i = 0; i < 4; i++) {
      // The spin boxes clamp to their range, so setBandBin() must already have set it to this
      // cube's band count.
      spins[i]->setValue(bands[i]);
      spins[i]->updateGeometry();
    }
    // Called by hand because the signals are off. With the page now equal to the viewport, it only
    // refreshes the value labels.
    changeView();

    // Slots run in the order they were connected: setList() has to refill p_valueList before
    // setDisplay() reads it. The activated signal comes from the user's choice only, not from
    // setCurrentIndex().
    connect(p_keywordCombo, qOverload<int>(&QComboBox::activated), this, &BandTool::setList);
    connect(p_keywordCombo, qOverload<int>(&QComboBox::activated), this, &BandTool::setDisplay);
    for (QSpinBox *spin : spins) {
      connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, &BandTool::changeView);
    }
    // One connection covers both buttons, since RGB toggles whenever Gray is chosen as well.
    connect(p_rgbButton, &QRadioButton::toggled, this, &BandTool::changeView);
    p_loadedViewport = viewport;
  }


  void BandTool::setBandBin(Cube *cube) {
    // A copy, so setList() can look up another keyword later without going back to the cube.
    p_cubeLabel = *cube->label();
    p_bandCount = cube->bandCount();

    // Resetting to 1 first keeps the value inside the old and the new range. updateTool() has cut
    // the connections by now, so the reset does not reach the viewport.
    p_graySpin->setValue(1);
    p_graySpin->adjustSize();
    p_graySpin->setMinimum(1);
    p_graySpin->setMaximum(p_bandCount);
    for (QSpinBox *spin : {p_redSpin, p_blueSpin, p_greenSpin}) {
      spin->setValue(1);
      spin->setMinimum(1);
      spin->setMaximum(p_bandCount);
    }

    p_keywordCombo->clear();
    if (const PvlGroup *group = bandBin(p_cubeLabel)) {
      for (int k = 0; k < group->keywords(); k++) {
        // Only keywords with one value per band are offered, so a band number less one can index
        // the values; for a 4-band cube, a keyword of 4 values is listed and one of a single value
        // is left out.
        if ((*group)[k].size() == p_bandCount) p_keywordCombo->addItem((*group)[k].name());
      }
      MdiCubeViewport *viewport = cubeViewport();
      // A positive count means this viewport has had its keyword list stored before, so its
      // remembered choice comes back rather than the default.
      if (viewport && viewport->bandBinKeywordCount() > 0) {
        p_keywordCombo->setCurrentIndex(viewport->bandBinKeywordIndex());
      }
      else {
        const int center = p_keywordCombo->findText("Center", Qt::MatchExactly | Qt::MatchCaseSensitive);
        // Index 0 needs no action because the first item added is already current, and -1 means
        // there is no such keyword.
        if (center > 0) p_keywordCombo->setCurrentIndex(center);
      }
      if (viewport) {
        viewport->setBandBinKeywordCount(p_keywordCombo->count());
        viewport->setBandBinKeywordIndex(p_keywordCombo->currentIndex());
      }
    }
    setList();
  }


  void BandTool::setList() {
    // Stores the choice in the viewport for its next visit. An empty list stores a count of 0,
    // which makes setBandBin() choose afresh.
    if (MdiCubeViewport *viewport = cubeViewport()) {
      viewport->setBandBinKeywordCount(p_keywordCombo->count());
      viewport->setBandBinKeywordIndex(p_keywordCombo->currentIndex());
    }
    const PvlGroup *group = bandBin(p_cubeLabel);
    QList<QWidget *> shown = {p_keywordCombo, p_grayValue, p_redValue, p_greenValue, p_blueValue};
    if (group && p_keywordCombo->count() > 0) {
      for (QWidget *widget : shown) widget->show();
      for (int k = 0; k < group->keywords(); k++) {
        const PvlKeyword &keyword = (*group)[k];
        if (keyword.name() != p_keywordCombo->currentText()) continue;
        p_valueList.clear();
        for (int i = 0; i < keyword.size(); i++) p_valueList.append(keyword[i]);
      }
    }
    else {
      // Without a keyword to show, the values fall back to the band numbers, "1", "2", "3" for
      // three bands, and the combo box and labels are hidden as they would only repeat the spin
      // boxes.
      p_valueList.clear();
      for (int band = 1; band <= p_bandCount; band++) p_valueList.append(QString::number(band));
      for (QWidget *widget : shown) widget->hide();
    }
  }


  void BandTool::setDisplay() {
    const std::pair<QSpinBox *, QLabel *> pairs[] = {{p_graySpin, p_grayValue},
                                                     {p_redSpin, p_redValue},
                                                     {p_greenSpin, p_greenValue},
                                                     {p_blueSpin, p_blueValue}};
    for (const auto &[spin, label] : pairs) {
      // Bands count from 1 and the list from 0, so band 3 reads entry 2; a band outside the list
      // shows "N/A".
      const int index = spin->value() - 1;
      label->setText(index >= 0 && index < p_valueList.size() ? p_valueList[index] : "N/A");
      label->adjustSize();
    }
  }


  bool BandTool::showsChoice(MdiCubeViewport *viewport) const {
    // Only the bands of the chosen mode are compared: in gray mode, differing colour spin boxes do
    // not count as a difference.
    if (p_rgbButton->isChecked()) {
      return viewport->isColor() && viewport->redBand() == p_redSpin->value() &&
             viewport->greenBand() == p_greenSpin->value() &&
             viewport->blueBand() == p_blueSpin->value();
    }
    return !viewport->isColor() && viewport->grayBand() == p_graySpin->value();
  }


  void BandTool::changeView() {
    MdiCubeViewport *viewport = cubeViewport();
    if (!viewport) return;
    const bool color = p_rgbButton->isChecked();
    p_spinStack->setCurrentIndex(color ? 1 : 0);
    p_valueStack->setCurrentIndex(color ? 1 : 0);
    // This test is what lets updateTool() call here without the viewport being told to show what
    // it already shows.
    if (!showsChoice(viewport)) {
      if (color) viewport->viewRGB(p_redSpin->value(), p_greenSpin->value(), p_blueSpin->value());
      else viewport->viewGray(p_graySpin->value());
    }
    setDisplay();
  }


  void BandTool::copyTo(bool linkedOnly) {
    MdiCubeViewport *current = cubeViewport();
    const bool color = p_rgbButton->isChecked();
    for (MdiCubeViewport *viewport : *cubeViewportList()) {
      // The current viewport is left out explicitly only when copying to linked ones; when copying
      // to all, it is passed over if it already shows the choice.
      if (linkedOnly && (!viewport->isLinked() || viewport == current)) continue;
      if (showsChoice(viewport)) continue;
      if (color) {
        const int red = p_redSpin->value(), green = p_greenSpin->value(), blue = p_blueSpin->value();
        // A cube lacking any of the bands is skipped whole, never given a nearby band: for bands
        // 30, 20 and 10, a 25-band cube keeps its view.
        if (viewport->cubeBands() < red || viewport->cubeBands() < green ||
            viewport->cubeBands() < blue) {
          continue;
        }
        viewport->viewRGB(red, green, blue);
      }
      else {
        if (viewport->cubeBands() < p_graySpin->value()) continue;
        viewport->viewGray(p_graySpin->value());
      }
    }
  }


  void BandTool::copyAllViewports() {
    if (!workspace()) return;
    copyTo(false);
  }


  void BandTool::copyLinkedViewports() {
    MdiCubeViewport *current = cubeViewport();
    // The current viewport has to be linked itself, otherwise there is no linked group for it to
    // copy to.
    if (!current || !current->isLinked() || !workspace()) return;
    copyTo(true);
  }
}
