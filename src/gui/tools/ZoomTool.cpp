/*
 * Turns menu actions, toolbar buttons, a typed percentage and rubber band figures into new scales
 * for the active viewport and those linked with it. The step and fit slots feed zoomBy or
 * zoomFitBy, while zoomManual and rubberBandComplete work out their own scales. Each path changes
 * the active viewport first, refreshes the scale field through updateTool, then repeats the change
 * for linkedOthers. The changes all pass through a setScale overload into guardedScale, which
 * reports a failed one in a message box and puts the old scale back.
 */
#include "ZoomTool.h"

#include <QAction>
#include <QApplication>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStackedWidget>
#include <QToolButton>

#include "IException.h"
#include "IString.h"
#include "MdiCubeViewport.h"
#include "RubberBandTool.h"
#include "ToolActions.h"
#include "ToolPad.h"
#include "Workspace.h"

namespace Tavi {
  namespace {
    //! A product of exactly 0 means one to one.
    double scaled(double factor, double scale) {
      // For a viewport at 0.35, a factor of 2 gives 0.7, while a factor of 0 gives 0 and so 1.0,
      // whatever the scale was.
      const double result = factor * scale;
      return result == 0.0 ? 1.0 : result;
    }

    const char *ZoomHelp =
        "<b>Function:</b> Zoom in 2X at the center of the active viewport       "
        "<p><b>Shortcut:</b>  +</p>       <p><b>Mouse:</b>  LeftButton zooms in 2X under "
        "pointer</p>       <p><b>Modifiers:</b>  Shortcuts and mouse clicks can be augmented    "
        "   using the Ctrl or Alt key for 4X and 8X zooms, respectively</p>       "
        "<p><b>Hint:</b>  Left click and drag for a local zoom which scales data       in the "
        "red marquee to the viewport</p>";
  }


  ZoomTool::ZoomTool(QWidget *parent) : Tool(parent), p_zoomLineEdit(nullptr) {
    auto action = [this, parent](const QString &text, QKeySequence key, const char *icon,
                                 void (ZoomTool::*slot)()) {
      // A null icon name becomes an empty path, as for the 4X and 8X steps, which addTo leaves out
      // of the menu.
      return toolMenuAction(parent, this, text, key, icon ? toolIconDir() + icon : QString(),
                            slot);
    };
    m_zoomIn2X = action("Zoom In", Qt::Key_Plus, "/viewmag+.png", &ZoomTool::zoomIn2X);
    m_zoomIn4X = action("Zoom In 4X", Qt::CTRL + Qt::Key_Plus, nullptr, &ZoomTool::zoomIn4X);
    m_zoomIn8X = action("Zoom In 8X", Qt::ALT + Qt::Key_Plus, nullptr, &ZoomTool::zoomIn8X);
    m_zoomOut2X = action("Zoom Out", Qt::Key_Minus, "/viewmag-.png", &ZoomTool::zoomOut2X);
    m_zoomOut4X = action("Zoom Out 4X", Qt::CTRL + Qt::Key_Minus, nullptr, &ZoomTool::zoomOut4X);
    m_zoomOut8X = action("Zoom Out 8X", Qt::ALT + Qt::Key_Minus, nullptr, &ZoomTool::zoomOut8X);
    m_zoomActual = action("&Actual Pixels", Qt::Key_Slash, "/viewmag1.png", &ZoomTool::zoomActual);
    m_zoomFit = action("&Fit in Window", Qt::Key_Asterisk, "/viewmagfit.png", &ZoomTool::zoomFit);
  }


  QString ZoomTool::menuName() const {
    return "&View";
  }


  void ZoomTool::addTo(QMenu *menu) {
    menu->addAction(m_zoomFit);
    menu->addAction(m_zoomActual);
    menu->addAction(m_zoomIn2X);
    menu->addAction(m_zoomOut2X);
  }


  QAction *ZoomTool::toolPadAction(ToolPad *pad) {
    return toolPadButton(pad, toolIconDir() + "/viewmag.png", "Zoom (Z)", Qt::Key_Z,
                         "<b>Function:</b>  Zoom in or out of the current cube.       "
                         "<p><b>Shortcut:</b>  Z</p> ");
  }


  QWidget *ZoomTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *page = new QWidget(parent);
    auto button = [&](const char *icon, const char *tip, const QString &help) {
      return toolBarButton(page, toolIconDir() + icon, tip, help);
    };
    QToolButton *zoomIn = button("/viewmag+.png", "Zoom In", ZoomHelp);
    connect(zoomIn, &QToolButton::clicked, this, &ZoomTool::zoomIn2X);
    // The zoom-out help is made from ZoomHelp by swapping phrases. Each phrase must match that
    // text to the letter, double spaces included; after a rewording there, replace would find
    // nothing and leave the zoom-in wording in place without any error.
    QString outHelp = ZoomHelp;
    outHelp.replace("Zoom in 2X", "Zoom out 2X")
        .replace("<b>Shortcut:</b>  +", "<b>Shortcut:</b>  -")
        .replace("LeftButton zooms in 2X under pointer", "RightButton zooms out 2X under pointer");
    QToolButton *zoomOut = button("/viewmag-.png", "Zoom Out", outHelp);
    connect(zoomOut, &QToolButton::clicked, this, &ZoomTool::zoomOut2X);
    QToolButton *actual = button(
        "/viewmag1.png", "Zoom 1:1",
        "<b>Function:</b> Zoom the active viewport to 1:1 such that one       viewport pixel "
        "represents one cube pixel. That is, 100% scale.       <p><b>Shortcut:</b> /</p>       "
        "<p><b>Mouse:</b>  Ctrl+MiddleButton zooms 1:1 under pointer</p>       <p><b>Hint:</b>  "
        "MiddleButton (without Ctrl) retains current       scale but moves the pixel under the "
        "pointer to the center of the       viewport</p>");
    connect(actual, &QToolButton::clicked, this, &ZoomTool::zoomActual);
    QToolButton *fit = button(
        "/viewmagfit.png", "Fit in viewport",
        "<b>Function:</b> Fit the entire cube inside the active viewport. For       extremely "
        "large cubes, this may not be possible.       <p><b>Shortcut:</b> *</p>       "
        "<p><b>Hint:</b>  Many shortcuts for the zoom tool and other tools       are easily "
        "available on the numeric keypad </p>");
    connect(fit, &QToolButton::clicked, this, &ZoomTool::zoomFit);
    QMenu *fitMenu = new QMenu(page);
    QAction *fitWidth = new QAction("Fit Width", this);
    connect(fitWidth, &QAction::triggered, this, &ZoomTool::zoomFitWidth);
    QAction *fitHeight = new QAction("Fit Height", this);
    connect(fitHeight, &QAction::triggered, this, &ZoomTool::zoomFitHeight);
    fitMenu->addAction(fitWidth);
    fitMenu->addAction(fitHeight);
    fit->setMenu(fitMenu);
    // Clicking the button itself runs zoomFit; only the arrow beside it opens the menu with the
    // width and height fits.
    fit->setPopupMode(QToolButton::MenuButtonPopup);

    p_zoomLineEdit = new QLineEdit(page);
    p_zoomLineEdit->setText("");
    p_zoomLineEdit->setMaxLength(8);
    p_zoomLineEdit->setMaximumWidth(80);
    p_zoomLineEdit->setSizePolicy(QSizePolicy::Fixed, p_zoomLineEdit->sizePolicy().verticalPolicy());
    // With a validator set, returnPressed is emitted only for acceptable input, so an empty field
    // never reaches zoomManual. No range is given, so zero and negative numbers do get through and
    // are refused in guardedScale.
    p_zoomLineEdit->setValidator(new QDoubleValidator(p_zoomLineEdit));
    p_zoomLineEdit->setToolTip("Scale");
    p_zoomLineEdit->setWhatsThis("<b>Function:</b> Shows the scale of the active viewport.  "
                                 "Additionally,       you can manually enter the scale.");
    connect(p_zoomLineEdit, &QLineEdit::returnPressed, this, &ZoomTool::zoomManual);

    QHBoxLayout *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : std::initializer_list<QWidget *>{zoomIn, zoomOut, actual, fit,
                                                              p_zoomLineEdit}) {
      layout->addWidget(widget);
    }
    layout->addStretch(1);
    return page;
  }


  void ZoomTool::updateTool() {
    // The field exists only once createToolBarWidget has built the page, and an update may come
    // before that.
    if (!p_zoomLineEdit) return;
    if (MdiCubeViewport *d = cubeViewport()) {
      // The field holds percent while viewports hold a factor: a scale of 0.35 reads 35, and one
      // third reads 33.3333 with six significant digits. zoomManual divides by 100 to go back.
      p_zoomLineEdit->setText(QString::number(d->scale() * 100.0, 'g', 6));
    }
    else {
      p_zoomLineEdit->setText("");
    }
  }


  void ZoomTool::enableRubberBandTool() {
    RubberBandTool *band = qobject_cast<RubberBandTool *>(rubberBandTool());
    if (!band) return;
    // These settings must agree with rubberBandComplete, which handles points as well as
    // rectangles and tells the left, right and middle buttons apart.
    band->enable(RubberBandTool::RectangleMode, false);
    band->enablePoints(2);
    band->enableAllClicks();
    band->setDrawActiveViewportOnly(false);
  }


  QList<MdiCubeViewport *> ZoomTool::linkedOthers() const {
    QList<MdiCubeViewport *> others;
    MdiCubeViewport *active = cubeViewport();
    // An unlinked active viewport zooms alone, even when others are linked among themselves.
    // Callers can loop over the empty list without a test of their own.
    if (!active || !active->isLinked() || !workspace()) return others;
    for (MdiCubeViewport *vp : *cubeViewportList()) {
      if (vp != active && vp->isLinked()) others << vp;
    }
    return others;
  }


  void ZoomTool::zoomBy(double factor) {
    MdiCubeViewport *d = cubeViewport();
    if (!d) return;
    // The factor is applied to each viewport's own scale, so linked viewports keep their ratio:
    // 0.5 and 0.25 zoomed by 2 become 1.0 and 0.5.
    setScale(d, scaled(factor, d->scale()));
    updateTool();
    for (MdiCubeViewport *vp : linkedOthers()) setScale(vp, scaled(factor, vp->scale()));
  }


  void ZoomTool::zoomIn2X() {
    zoomBy(2.0);
  }


  void ZoomTool::zoomIn4X() {
    zoomBy(4.0);
  }


  void ZoomTool::zoomIn8X() {
    zoomBy(8.0);
  }


  void ZoomTool::zoomOut2X() {
    zoomBy(0.5);
  }


  void ZoomTool::zoomOut4X() {
    zoomBy(0.25);
  }


  void ZoomTool::zoomOut8X() {
    zoomBy(0.125);
  }


  void ZoomTool::zoomActual() {
    // A factor of 1.0 would leave the scale as it is; zero is the marker that scaled turns into
    // one to one.
    zoomBy(0.0);
  }


  // Fit is called once for each viewport, so linked cubes or windows of different sizes each get a
  // scale of their own rather than the active one's.
  template <typename Fit> void ZoomTool::zoomFitBy(Fit fit) {
    MdiCubeViewport *d = cubeViewport();
    if (!d) return;
    // Multiplying by 0.5 yields doubles, which select the setScale overload taking a sample and
    // line, here the middle of the cube. Integer arguments would select the one taking x and y.
    setScale(d, fit(d), d->cubeSamples() * 0.5, d->cubeLines() * 0.5);
    updateTool();
    for (MdiCubeViewport *vp : linkedOthers()) {
      setScale(vp, fit(vp), vp->cubeSamples() * 0.5, vp->cubeLines() * 0.5);
    }
  }


  void ZoomTool::zoomFit() {
    zoomFitBy([](MdiCubeViewport *vp) { return vp->fitScale(); });
  }


  void ZoomTool::zoomFitWidth() {
    zoomFitBy([](MdiCubeViewport *vp) { return vp->fitScaleWidth(); });
  }


  void ZoomTool::zoomFitHeight() {
    zoomFitBy([](MdiCubeViewport *vp) { return vp->fitScaleHeight(); });
  }


  void ZoomTool::zoomManual() {
    MdiCubeViewport *d = cubeViewport();
    if (!d) return;
    // Typing 50 gives 0.5. Linked viewports below receive this same scale, not a factor, so they
    // end up equal whatever they had before. The field cannot be null here, as this slot is
    // connected only to its own signal.
    const double newScale = p_zoomLineEdit->text().toDouble() / 100.0;
    setScale(d, newScale);
    // Takes the keyboard away from the field, so that the next keys are not typed into it.
    d->setFocus();
    // Rewrites the field from the scale in force, which replaces a refused entry with the old
    // value.
    updateTool();
    for (MdiCubeViewport *vp : linkedOthers()) setScale(vp, newScale);
  }


  void ZoomTool::rubberBandComplete() {
    // Pending events are handled before the band and the active viewport are looked up, so both
    // reflect whatever those events changed.
    QApplication::processEvents();
    RubberBandTool *band = qobject_cast<RubberBandTool *>(rubberBandTool());
    MdiCubeViewport *d = cubeViewport();
    if (!band || !d || !band->isValid()) return;
    // The value carries mouse buttons and keyboard modifiers together, and both are tested in it
    // below.
    const int button = band->mouseButton();
    const bool right = button & Qt::RightButton;

    if (band->figureIsPoint()) {
      // Later lines override earlier ones, so their order matters. A left click gives 2, with Ctrl
      // 4 and with Shift 8, even if Ctrl is held too; the right button inverts this, so Ctrl and
      // right give 0.25.
      double factor = (button & Qt::ControlModifier) ? 4.0 : 2.0;
      if (button & Qt::ShiftModifier) factor = 8.0;
      if (right) factor = 1.0 / factor;
      // A factor of 1.0 keeps the scale and only moves the view to the clicked point. The next
      // test is for equality, so only the middle button with Ctrl and nothing else gives one to
      // one.
      if (button & Qt::MiddleButton) factor = 1.0;
      if (button == (int(Qt::MiddleButton) | int(Qt::ControlModifier))) factor = 0.0;
      const QPoint p = band->vertices()[0];
      setScale(d, scaled(factor, d->scale()), p.x(), p.y());
      updateTool();
      for (MdiCubeViewport *vp : linkedOthers()) {
        // The linked viewports use the same x and y as the active one, each zooming from its own
        // scale.
        setScale(vp, scaled(factor, vp->scale()), p.x(), p.y());
      }
      return;
    }

    const QRect r = band->rectangle();
    // A rectangle of 4 pixels or less on a side is ignored, which also keeps the divisions in
    // factorFor away from zero.
    if (r.width() <= 4 || r.height() <= 4) return;
    const int x = r.left() + r.width() / 2;
    const int y = r.top() + r.height() / 2;
    auto factorFor = [&r, right](MdiCubeViewport *vp) {
      // The smaller ratio lets the whole rectangle fit: 200 by 100 drawn in a viewport of 800 by
      // 600 gives min(4, 6) = 4, so a scale of 0.5 becomes 2.0. Drawn with the right button it
      // gives 0.25 and 0.125. The viewport's size is read for each one, as linked windows may
      // differ.
      const double factor = std::min(double(vp->viewport()->width()) / r.width(),
                                     double(vp->viewport()->height()) / r.height());
      return right ? 1.0 / factor : factor;
    };
    setScale(d, factorFor(d) * d->scale(), x, y);
    updateTool();
    for (MdiCubeViewport *vp : linkedOthers()) setScale(vp, factorFor(vp) * vp->scale(), x, y);
  }


  // Shared by the setScale overloads, which differ only in the callable that passes the scale on
  // with its centre. It returns the scale asked for, or the old one after an IException; other
  // exceptions pass through.
  template <typename Set>
  double ZoomTool::guardedScale(MdiCubeViewport *d, double newScale, Set set) {
    // Read before set runs, since a set that fails midway could leave another value behind.
    const double oldScale = d->scale();
    try {
      // Thrown inside the try so that a bad value takes the same route as an error raised by the
      // viewport: wrapped, shown and undone.
      if (newScale <= 0.0) {
        throw IException(IException::UserError, "Scale value must be greater than 0.",
                         TAVI_FILEINFO);
      }
      set(newScale);
      return newScale;
    }
    catch (IException &e) {
      const IException wrapped(e, IException::UserError,
                               "Unable to rescale image to [" + toString(newScale * 100.0) + "]",
                               TAVI_FILEINFO);
      // The box blocks until it is closed, and only then is the old scale set again. That second
      // set lies outside the try, so an exception from it reaches the caller.
      QMessageBox::warning(qobject_cast<QWidget *>(parent()), "Warning", wrapped.toString(),
                           QMessageBox::Ok);
      set(oldScale);
      return oldScale;
    }
  }


  // Passes no centre, leaving that to the viewport.
  double ZoomTool::setScale(MdiCubeViewport *d, double newScale) {
    return guardedScale(d, newScale, [d](double scale) { d->setScale(scale); });
  }


  // Chosen when the position is given as int, as rubberBandComplete does with points and rectangle
  // centres in viewport pixels.
  double ZoomTool::setScale(MdiCubeViewport *d, double newScale, int x, int y) {
    return guardedScale(d, newScale, [d, x, y](double scale) { d->setScale(scale, x, y); });
  }


  // Chosen when the position is given as double, in cube samples and lines, as zoomFitBy does.
  double ZoomTool::setScale(MdiCubeViewport *d, double newScale, double samp, double line) {
    return guardedScale(d, newScale,
                        [d, samp, line](double scale) { d->setScale(scale, samp, line); });
  }
}
