/*
 * Turns pixel ranges into brightness stretches and hands them to the viewports. A range is found
 * in two passes over the same pixels, from the cube or from a viewport buffer: statistics give the
 * ends of a histogram, and the histogram's 0.5 and 99.5 percent points become the DNs shown as 0
 * and 255. Slots that change a stretch copy it from the viewport, alter its pairs and set it back;
 * most then call stretchChanged(), which refills the fields and the advanced dialog from the
 * active viewport. updateTool() does the wider refresh after a change of viewport, colour mode or
 * dialog visibility. The page's widgets stay null until createToolBarWidget() has run, so both of
 * these test for that first.
 */
#include "StretchTool.h"

#include <cfloat>
#include <cmath>

#include <QAction>
#include <QComboBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include "AdvancedStretchDialog.h"
#include "Brick.h"
#include "Cube.h"
#include "Histogram.h"
#include "IException.h"
#include "IString.h"
#include "MdiCubeViewport.h"
#include "RubberBandTool.h"
#include "Statistics.h"
#include "ToolActions.h"
#include "ToolPad.h"
#include "ViewportBuffer.h"
#include "ViewportMainWindow.h"
#include "Workspace.h"

namespace Tavi {
  namespace {
    // An absolute tolerance, not one scaled to the values. From 2 upward neighbouring doubles lie
    // further apart than this, so there differ() amounts to a plain inequality test.
    const double Epsilon = 2.220446049250313e-16;

    bool differ(double a, double b) {
      return std::fabs(a - b) > Epsilon;
    }

    //! The pairs every band gets when its pixels give no range.
    void addExtremePairs(Stretch &stretch) {
      // Even a band without a range needs pairs: stretchChanged() reads the input of pair 0 and of
      // pair PairCount() - 1, which must exist.
      stretch.AddPair(-DBL_MAX, 0.0);
      stretch.AddPair(DBL_MAX, 255.0);
    }

    /**
     * Every line of one band that can be read, through a brick of one line
     * in the cube's pixel type. A line of a damaged cube that cannot be read
     * gives no values: the viewport says once that pixels it shows could
     * not be read, and a second box from here would say it again.
     */
    template <typename Sink> void eachLine(Cube *cube, int band, Sink sink) {
      // One brick serves all the lines, so memory use grows with the width of the cube and not
      // with its number of lines.
      Brick brick(cube->sampleCount(), 1, 1, cube->sampleCount(), 1, 1, cube->pixelType());
      // Cube lines count from 1, so the last one is lineCount() itself.
      for (int line = 1; line <= cube->lineCount(); line++) {
        brick.SetBasePosition(1, line, band);
        try {
          cube->read(brick);
        }
        catch (IException &e) {
          // Other kinds of error still reach the caller; I/O errors alone are passed over.
          if (e.errorType() != IException::IoError) throw;
          // Leaves before the sink is called. The brick is reused, so going on could count values
          // left from an earlier line a second time.
          continue;
        }
        sink(brick.DoubleData(), brick.size());
      }
    }

    //! The part of rect that the buffer holds, as rows of its lines.
    template <typename Sink> void eachBufferRow(ViewportBuffer *buffer, QRect rect, Sink sink) {
      const QRect held = buffer->bufferXYRect();
      // Both rectangles are in viewport pixels. Clipping keeps the row and column offsets below
      // inside the buffer, even when rect reaches past the image.
      const QRect area = held.intersected(rect);
      // Without an overlap the sink is not called at all, so the caller's statistics or histogram
      // stay empty.
      if (area.isEmpty()) return;
      for (int y = area.top(); y <= area.bottom(); y++) {
        // getLine() counts from the first row the buffer holds, hence the subtraction of
        // held.top().
        const std::vector<double> &line = buffer->getLine(y - held.top());
        // With held covering x 10 to 109 and rect covering x 25 to 44, the sink gets 20 values
        // starting at index 15 of the line.
        sink(line.data() + (area.left() - held.left()), area.width());
      }
    }

    Stretch stretchOf(CubeViewport *viewport, int band) {
      switch (band) {
        case StretchTool::Red: return viewport->redStretch();
        case StretchTool::Green: return viewport->greenStretch();
        case StretchTool::Blue: return viewport->blueStretch();
        // Gray lands here, and so would All. Callers in this code therefore split All into the
        // three colours, or leave, before they ask for a band's stretch; the same goes for
        // setStretchOf() and bufferOf().
        default: return viewport->grayStretch();
      }
    }

    void setStretchOf(CubeViewport *viewport, int band, const Stretch &stretch) {
      switch (band) {
        case StretchTool::Red: viewport->stretchRed(stretch); break;
        case StretchTool::Green: viewport->stretchGreen(stretch); break;
        case StretchTool::Blue: viewport->stretchBlue(stretch); break;
        default: viewport->stretchGray(stretch); break;
      }
    }

    ViewportBuffer *bufferOf(CubeViewport *viewport, int band) {
      switch (band) {
        case StretchTool::Red: return viewport->redBuffer();
        case StretchTool::Green: return viewport->greenBuffer();
        case StretchTool::Blue: return viewport->blueBuffer();
        default: return viewport->grayBuffer();
      }
    }

  }


  // The chip stretch is allocated once and later only assigned to, so the pointer sent with
  // stretchChipViewport stays valid as long as the tool does, while the values behind it change
  // with the next gray stretch.
  StretchTool::StretchTool(QWidget *parent)
      : Tool(parent), m_copyButton(nullptr), m_resetButton(nullptr), m_regionalButton(nullptr),
        m_flashButton(nullptr), m_copyBands(nullptr), m_stretchBandComboBox(nullptr),
        m_stretchMinEdit(nullptr), m_stretchMaxEdit(nullptr), m_stretchBand(All),
        m_chipStretch(new Stretch) {
    // The parent widget owns the dialog and may delete it before the tool goes; the QPointer then
    // reads as null, which several methods test for.
    m_advancedStretch = new AdvancedStretchDialog(parent);
    connect(m_advancedStretch.data(), &AdvancedStretchDialog::stretchChanged, this,
            &StretchTool::advancedStretchChanged);
    // Opening or closing the dialog has to run updateTool(), because the minimum and maximum
    // fields are enabled only while the dialog is hidden.
    connect(m_advancedStretch.data(), &AdvancedStretchDialog::visibilityChanged, this,
            &StretchTool::updateTool);

    // Both slots are overloaded. The empty qOverload picks the form without arguments, which looks
    // up the active viewport when the action is triggered.
    m_stretchGlobal = toolMenuAction(parent, this, "Global Stretch", Qt::CTRL + Qt::Key_G,
                                     QString(), qOverload<>(&StretchTool::stretchGlobal));
    m_stretchRegional = toolMenuAction(parent, this, "Regional Stretch", Qt::CTRL + Qt::Key_R,
                                       QString(), qOverload<>(&StretchTool::stretchRegional));

    // With any other kind of parent the cast gives null and warningSignal is left unconnected
    // here.
    if (ViewportMainWindow *window = qobject_cast<ViewportMainWindow *>(parent)) {
      connect(this, &StretchTool::warningSignal, window, &ViewportMainWindow::displayWarning);
    }
  }


  StretchTool::~StretchTool() = default;


  QString StretchTool::menuName() const {
    return "&View";
  }


  void StretchTool::addTo(QMenu *menu) {
    menu->addAction(m_stretchGlobal);
    menu->addAction(m_stretchRegional);
  }


  QAction *StretchTool::toolPadAction(ToolPad *pad) {
    return toolPadButton(pad, toolIconDir() + "/stretch_global.png", "Stretch (S)", Qt::Key_S,
                         "<b>Function:</b>  Change the stretch range of the cube.      "
                         "<p><b>Shortcut:</b>  S</p> ");
  }


  // Builds the page and fills the widget pointers the other methods rely on. Every widget, action
  // and menu ends up under the page, so Qt deletes them together with it.
  QWidget *StretchTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *page = new QWidget(parent);

    QAction *copyAll = new QAction(page);
    copyAll->setIcon(QPixmap(toolIconDir() + "/copy_stretch.png"));
    copyAll->setText("to All Viewports");
    connect(copyAll, &QAction::triggered, this, &StretchTool::setStretchAllViewports);
    m_copyBands = new QAction(page);
    m_copyBands->setText("to All Bands");
    connect(m_copyBands, &QAction::triggered, this, &StretchTool::setStretchAcrossBands);
    QMenu *copyMenu = new QMenu(page);
    copyMenu->addAction(copyAll);
    copyMenu->addAction(m_copyBands);
    m_copyButton = toolBarButton(page, QString(), QString(), QString());
    // A click on the button itself runs the default action, while the arrow beside it opens the
    // menu with the other choices.
    m_copyButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_copyButton->setMenu(copyMenu);
    // setDefaultAction() takes the button's icon, text and tool tip from the action. The button's
    // own tool tip has to be set after it or it would be replaced by the action's.
    m_copyButton->setDefaultAction(copyAll);
    m_copyButton->setIcon(QPixmap(toolIconDir() + "/copy_stretch.png"));
    m_copyButton->setToolTip("Copy");
    m_copyButton->setWhatsThis(
        "<b>Function:</b> Copy the current stretch to all the       active viewports. Or use "
        "the drop down menu to copy the current stretch       to all the  bands in the active "
        "viewport.       <p><b>Hint:</b>  Can reset the stretch to an automaticaly computed    "
        "   stretch by using the 'Reset' stretch button option. </p>");

    QAction *resetActive = new QAction(page);
    resetActive->setIcon(QPixmap(toolIconDir() + "/global_stretch.png"));
    resetActive->setText("Active Viewport");
    connect(resetActive, &QAction::triggered, this, qOverload<>(&StretchTool::stretchGlobal));
    QAction *resetViewports = new QAction(page);
    resetViewports->setText("All Viewports");
    connect(resetViewports, &QAction::triggered, this, &StretchTool::stretchGlobalAllViewports);
    QAction *resetBands = new QAction(page);
    resetBands->setText("All Bands");
    connect(resetBands, &QAction::triggered, this, &StretchTool::stretchGlobalAllBands);
    QMenu *resetMenu = new QMenu(page);
    resetMenu->addAction(resetActive);
    resetMenu->addAction(resetViewports);
    resetMenu->addAction(resetBands);
    m_resetButton = toolBarButton(page, QString(), QString(), QString());
    m_resetButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_resetButton->setMenu(resetMenu);
    m_resetButton->setDefaultAction(resetActive);
    m_resetButton->setToolTip("Reset");
    m_resetButton->setWhatsThis(
        "<b>Function:</b> Reset the stretch to be automatically computed using the statisics "
        "from the entire image. Use the drop down menu to reset the stretch for all the bands "
        "in the active viewport or to reset the stretch for all the viewports.");

    m_regionalButton = toolBarButton(page, QString(), QString(), QString());
    m_regionalButton->setIcon(QPixmap(toolIconDir() + "/regional_stretch-2.png"));
    m_regionalButton->setToolTip("Stretch");
    m_regionalButton->setWhatsThis(
        "<b>Function:</b> Automatically compute min/max stretch using viewed       pixels in "
        "the band(s) of the active viewport.  That is, only pixels       that are visible in "
        "the viewport are used.       If the viewport is in RGB color all three bands will be "
        "stretched.       <p><b>Shortcut:</b>  Ctrl+R</p>       <p><b>Mouse:</b>  Left click   "
        "    <p><b>Hint:</b>  Left click and drag for a local stretch.  Uses only       pixels "
        "in the red marquee</p>");
    connect(m_regionalButton, &QToolButton::clicked, this,
            qOverload<>(&StretchTool::stretchRegional));

    m_stretchBandComboBox = new QComboBox(page);
    m_stretchBandComboBox->setEditable(false);
    // Each entry carries its StretchBand value as data. stretchBandChanged() reads that data, so
    // the entries can be reordered without touching the slot.
    m_stretchBandComboBox->addItem("Red Band", Red);
    m_stretchBandComboBox->addItem("Green Band", Green);
    m_stretchBandComboBox->addItem("Blue Band", Blue);
    m_stretchBandComboBox->addItem("All Bands", All);
    m_stretchBandComboBox->setToolTip("Select Color");
    m_stretchBandComboBox->setWhatsThis(
        "<b>Function:</b> Selecting the color will allow the appropriate       min/max to be "
        "seen and/or edited in text fields to the right.");
    m_stretchBand = All;
    // The selection is made before the signal is connected. stretchBandChanged() uses the minimum
    // and maximum fields, which are still null at this point.
    m_stretchBandComboBox->setCurrentIndex(m_stretchBandComboBox->findData(All));
    connect(m_stretchBandComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &StretchTool::stretchBandChanged);

    // With a validator set, returnPressed is emitted only for text that reads as a complete
    // number, so half-typed input does not reach changeStretch() from the field being edited. The
    // other field can still be empty.
    QDoubleValidator *validator = new QDoubleValidator(page);
    const QString fieldHelp =
        "<b>Function:</b> Shows the current %1 pixel value.  Pixel values       below minimum "
        "are shown as black.  Pixel values above the maximum       are shown as white or the "
        "highest intensity of red/green/blue       if in color. Pixel values between the "
        "minimum and maximum are stretched       linearly between black and white (or color "
        "component).       <p><b>Hint:</b>  You can manually edit the %1 but it must be       %2";
    m_stretchMinEdit = new QLineEdit(page);
    m_stretchMinEdit->setValidator(validator);
    m_stretchMinEdit->setMaximumWidth(100);
    m_stretchMinEdit->setToolTip("Minimum");
    m_stretchMinEdit->setWhatsThis(fieldHelp.arg("minimum", "less than the maximum."));
    connect(m_stretchMinEdit, &QLineEdit::returnPressed, this, &StretchTool::changeStretch);
    m_stretchMaxEdit = new QLineEdit(page);
    m_stretchMaxEdit->setValidator(validator);
    m_stretchMaxEdit->setMaximumWidth(100);
    m_stretchMaxEdit->setToolTip("Maximum");
    m_stretchMaxEdit->setWhatsThis(fieldHelp.arg("maximum", "greater than the minimum"));
    connect(m_stretchMaxEdit, &QLineEdit::returnPressed, this, &StretchTool::changeStretch);

    QPushButton *advanced = new QPushButton("Advanced", page);
    connect(advanced, &QPushButton::clicked, this, &StretchTool::showAdvancedDialog);

    m_flashButton = new QPushButton("Show Global", page);
    m_flashButton->setWhatsThis(
        "<b>Function:</b> While this button is pressed down, the visible stretch will be the "
        "automatically computed stretch using the statisics from the entire image. The original "
        "stretch is restored once you let up on this button.");
    // Press and release share one slot; stretchChanged() tells them apart by asking the button
    // whether it is down.
    connect(m_flashButton, &QPushButton::pressed, this, &StretchTool::stretchChanged);
    connect(m_flashButton, &QPushButton::released, this, &StretchTool::stretchChanged);

    QHBoxLayout *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : std::initializer_list<QWidget *>{
             m_copyButton, m_resetButton, m_regionalButton, m_stretchBandComboBox,
             m_stretchMinEdit, m_stretchMaxEdit, advanced, m_flashButton}) {
      layout->addWidget(widget);
    }
    layout->addStretch(1);
    return page;
  }


  // The recipes.

  Statistics StretchTool::statsFromCube(Cube *cube, int band) {
    // First pass of the cube recipe. Lines that eachLine() passes over add nothing, so a partly
    // readable band still gives statistics from the rest.
    Statistics stats;
    eachLine(cube, band, [&stats](const double *values, int count) {
      stats.AddData(values, unsigned(count));
    });
    return stats;
  }


  Histogram StretchTool::histFromCube(Cube *cube, int band, double min, double max) {
    // The histogram needs its range before the first value goes in, which is why the statistics
    // must be gathered earlier and the band is read a second time here.
    Histogram hist(min, max, 1024);
    eachLine(cube, band, [&hist](const double *values, int count) {
      hist.AddData(values, unsigned(count));
    });
    return hist;
  }


  // Reads the whole band twice on the calling thread, so it is the slow way to a stretch;
  // stretchRequested() turns to it when the buffer does not hold the entire cube.
  Stretch StretchTool::stretchBand(CubeViewport *viewport, StretchBand band) {
    Stretch stretch = stretchOf(viewport, band);
    const int cubeBand = band == Red     ? viewport->redBand()
                         : band == Green ? viewport->greenBand()
                         : band == Blue  ? viewport->blueBand()
                                         : viewport->grayBand();
    Cube *cube = viewport->cube();
    const Statistics stats = statsFromCube(cube, cubeBand);
    // These two values set the ends of the histogram and are not the final pairs; those come from
    // its percentiles.
    const double upper = stats.BestMaximum(99.5);
    const double lower = stats.BestMinimum(99.5);
    const Histogram hist = histFromCube(cube, cubeBand, lower, upper);
    // The copy still carries the viewport's present pairs, which would otherwise stay among the
    // new ones. Its other settings are kept.
    stretch.RemoveAllPairs();
    // Equal percentiles would put outputs 0 and 255 on the same input. With 120 and 880 instead,
    // the pairs are (120, 0) and (880, 255), and a DN of 500 lands halfway, at 127.5.
    if (differ(hist.Percent(0.5), hist.Percent(99.5))) {
      stretch.AddPair(hist.Percent(0.5), 0.0);
      stretch.AddPair(hist.Percent(99.5), 255.0);
    }
    else {
      addExtremePairs(stretch);
    }
    return stretch;
  }


  Statistics StretchTool::statsFromBuffer(ViewportBuffer *buffer, QRect rect) {
    // A buffer that is still being filled would give the range of just part of its pixels.
    // stretchRegional() turns this exception into a message box, and the code that feeds the
    // dialog's histograms tests loading() beforehand.
    if (buffer->working()) {
      throw IException(IException::UserError, "Cannot stretch while the cube is still loading",
                       TAVI_FILEINFO);
    }
    Statistics stats;
    eachBufferRow(buffer, rect, [&stats](const double *values, int count) {
      stats.AddData(values, unsigned(count));
    });
    return stats;
  }


  Histogram StretchTool::histFromBuffer(ViewportBuffer *buffer, QRect rect, double min,
                                        double max) {
    // A range the histogram rejects is reported again with its minimum and maximum in the text,
    // and the first exception is passed along as the cause.
    try {
      Histogram hist(min, max, 1024);
      eachBufferRow(buffer, rect, [&hist](const double *values, int count) {
        hist.AddData(values, unsigned(count));
      });
      return hist;
    }
    catch (IException &e) {
      throw IException(e, IException::UnclassifiedError,
                       "Insufficient data Min [" + toString(min) + "], Max [" + toString(max) +
                           "]" + " in the stretch area.",
                       TAVI_FILEINFO);
    }
  }


  Histogram StretchTool::histFromBuffer(ViewportBuffer *buffer) {
    // Takes all the pixels the buffer holds and goes over them twice, for the range and then for
    // the counts. The buffer must exist and have finished loading, so callers check loading()
    // first.
    const Statistics stats = statsFromBuffer(buffer, buffer->bufferXYRect());
    return histFromBuffer(buffer, buffer->bufferXYRect(), stats.BestMinimum(99.5),
                          stats.BestMaximum(99.5));
  }


  // Returns a fresh stretch with exactly two pairs in every case. It knows nothing of the
  // viewport's settings for special pixels, so callers take its pairs with CopyPairs() and do not
  // set it directly.
  Stretch StretchTool::stretchBuffer(ViewportBuffer *buffer, QRect rect) {
    const Statistics stats = statsFromBuffer(buffer, rect);
    Stretch stretch;
    // An area with no valid pixel, a single one, or one value throughout has no range to build a
    // histogram on, so it goes straight to the fallback below.
    if (stats.ValidPixels() > 1 && differ(stats.Minimum(), stats.Maximum())) {
      const double upper = stats.BestMaximum(99.5);
      const double lower = stats.BestMinimum(99.5);
      const Histogram hist = histFromBuffer(buffer, rect, lower, upper);
      // Different extremes do not ensure different percentiles. If 999 of 1000 pixels are 7 and
      // one is 900, both percentiles fall in the bin that holds 7, and no pairs are added here.
      if (differ(hist.Percent(0.5), hist.Percent(99.5))) {
        stretch.AddPair(hist.Percent(0.5), 0.0);
        stretch.AddPair(hist.Percent(99.5), 255.0);
      }
    }
    // Catches both ways of ending up without pairs: the area had no range, or its percentiles
    // coincided.
    if (stretch.PairCount() == 0) addExtremePairs(stretch);
    return stretch;
  }


  // Starts at (0, 0) because it is in the coordinates of the scroll area's inner widget. It may be
  // larger than the image shown; eachBufferRow() clips it.
  QRect StretchTool::visibleArea(CubeViewport *viewport) {
    return QRect(0, 0, viewport->viewport()->width(), viewport->viewport()->height());
  }


  bool StretchTool::loading(ViewportBuffer *buffer) {
    // A missing buffer counts as loading, so one test covers both reasons not to read from it.
    return !buffer || buffer->working();
  }


  // Framework requests and resets.

  void StretchTool::stretchRequested(MdiCubeViewport *viewport, int band) {
    // A viewport can ask for stretches many times. The unique connection keeps updateHistograms()
    // from running once for every past request each time the pixels change.
    connect(viewport, &CubeViewport::screenPixelsChanged, this, &StretchTool::updateHistograms,
            Qt::UniqueConnection);
    const QRect rect = visibleArea(viewport);
    QList<int> bands;
    if (band == All) bands = {Red, Green, Blue};
    else bands = {band};
    for (int b : bands) {
      ViewportBuffer *buffer = bufferOf(viewport, b);
      Stretch stretch;
      // A buffer with just part of the cube would make the stretch depend on the current scroll
      // position and zoom, so in that case the whole cube band is read instead.
      if (buffer && buffer->hasEntireCube()) {
        stretch = stretchOf(viewport, b);
        // stretchBuffer() supplies pairs alone, so they go into a copy of the viewport's stretch.
        // stretchBand() in the other branch already returns such a copy.
        stretch.CopyPairs(stretchBuffer(buffer, rect));
      }
      else {
        stretch = stretchBand(viewport, StretchBand(b));
      }
      setStretchOf(viewport, b, stretch);
    }
    // Refreshes the page from the active viewport, which need not be the one that made the
    // request.
    stretchChanged();
  }


  void StretchTool::stretchGlobal() {
    if (cubeViewport()) stretchGlobal(cubeViewport());
  }


  void StretchTool::stretchGlobal(CubeViewport *viewport) {
    // No pixels are read by this tool here; the viewport is asked to apply the global stretch it
    // has at hand.
    viewport->stretchKnownGlobal();
    stretchChanged();
  }


  void StretchTool::stretchGlobalAllBands() {
    if (!cubeViewport()) return;
    // Comes before the reset, so that the viewport's remembered stretches are dropped by the time
    // the global one is applied.
    cubeViewport()->forgetStretches();
    stretchGlobal(cubeViewport());
  }


  void StretchTool::stretchGlobalAllViewports() {
    // The list below belongs to the workspace and is dereferenced at once, so the tool must have a
    // workspace first.
    if (!workspace()) return;
    for (MdiCubeViewport *viewport : *cubeViewportList()) stretchGlobal(viewport);
  }


  void StretchTool::stretchRegional() {
    if (cubeViewport()) stretchRegional(cubeViewport());
  }


  void StretchTool::stretchRegional(CubeViewport *viewport) {
    // Reached from a menu action or a button, so a buffer that is still loading is answered with a
    // message to the user instead of an exception leaving the slot.
    try {
      stretchRect(viewport, visibleArea(viewport));
    }
    catch (std::exception &) {
      QMessageBox::warning(qobject_cast<QWidget *>(parent()), "Warning",
                           "Cannot stretch while the cube is still loading", QMessageBox::Ok);
    }
  }


  void StretchTool::stretchRect(CubeViewport *viewport, QRect rect) {
    if (viewport->isColor()) {
      for (int band : {Red, Green, Blue}) {
        // In colour the band list on the page limits the work: one selected colour changes alone,
        // and All changes the three.
        if (m_stretchBand != band && m_stretchBand != All) continue;
        Stretch stretch = stretchOf(viewport, band);
        stretch.RemoveAllPairs();
        // The range is worked out before the viewport is touched, so if this throws, the band
        // keeps the stretch it had.
        stretch.CopyPairs(stretchBuffer(bufferOf(viewport, band), rect));
        setStretchOf(viewport, band, stretch);
      }
    }
    else {
      Stretch stretch = viewport->grayStretch();
      stretch.RemoveAllPairs();
      stretch.CopyPairs(stretchBuffer(viewport->grayBuffer(), rect));
      viewport->stretchGray(stretch);
      *m_chipStretch = stretch;
      // Sent for gray stretches only. The receiver gets a pointer to the tool's own copy, which
      // the next gray change overwrites, so it must neither delete it nor count on its values
      // staying the same.
      emit stretchChipViewport(m_chipStretch.get(), viewport);
    }
    stretchChanged();
  }


  void StretchTool::rubberBandComplete() {
    RubberBandTool *band = qobject_cast<RubberBandTool *>(rubberBandTool());
    if (!cubeViewport() || !band || !band->isValid()) return;
    const QRect rect = band->rectangle();
    // A rectangle without width or height covers no pixels and is ignored, which leaves the
    // current stretch alone.
    if (rect.width() != 0 && rect.height() != 0) stretchRect(cubeViewport(), rect);
  }


  void StretchTool::enableRubberBandTool() {
    if (RubberBandTool *band = qobject_cast<RubberBandTool *>(rubberBandTool())) {
      band->enable(RubberBandTool::RectangleMode, false);
      band->setDrawActiveViewportOnly(true);
    }
  }


  void StretchTool::mouseButtonRelease(QPoint p, Qt::MouseButton button) {
    MdiCubeViewport *viewport = cubeViewport();
    if (!viewport) return;
    Tool::mouseButtonRelease(p, button);
    // The right button resets to the global stretch. Dragging with the left button arrives through
    // rubberBandComplete() instead.
    if (int(button) & Qt::RightButton) {
      stretchGlobal(viewport);
      // A null stretch marks the reset, so receivers of this signal have to handle a null pointer.
      emit stretchChipViewport(nullptr, viewport);
      enableRubberBandTool();
    }
  }


  void StretchTool::screenPixelsChanged() {
    updateHistograms();
  }


  // The page.

  void StretchTool::changeStretch() {
    MdiCubeViewport *viewport = cubeViewport();
    if (!viewport) return;
    const double minimum = m_stretchMinEdit->text().toDouble();
    const double maximum = m_stretchMaxEdit->text().toDouble();
    if (minimum < maximum && !m_stretchMinEdit->text().isEmpty() &&
        !m_stretchMaxEdit->text().isEmpty()) {
      auto replacePairs = [minimum, maximum](Stretch &stretch) {
        stretch.RemoveAllPairs();
        stretch.AddPair(minimum, 0.0);
        stretch.AddPair(maximum, 255.0);
      };
      if (viewport->isColor()) {
        Stretch red = viewport->redStretch(), green = viewport->greenStretch(),
                blue = viewport->blueStretch();
        // With All selected none of the three tests holds, and the stretches go back unchanged.
        // stretchBandChanged() hides the fields in that state.
        if (m_stretchBand == Red) replacePairs(red);
        if (m_stretchBand == Green) replacePairs(green);
        if (m_stretchBand == Blue) replacePairs(blue);
        viewport->stretchRed(red);
        viewport->stretchGreen(green);
        viewport->stretchBlue(blue);
      }
      else {
        Stretch gray = viewport->grayStretch();
        replacePairs(gray);
        *m_chipStretch = gray;
        emit stretchChipViewport(m_chipStretch.get(), viewport);
        viewport->stretchGray(gray);
      }
      stretchChanged();
    }
    else {
      // Refused input is replaced in the fields by the range now in use, since updateTool() ends
      // up in stretchChanged().
      updateTool();
    }
  }


  void StretchTool::setStretchAcrossBands() {
    MdiCubeViewport *viewport = cubeViewport();
    if (!viewport) return;
    // The range comes from the text of the fields and not from the viewport's pairs, so the copies
    // carry the numbers at the precision shown there.
    const double minimum = m_stretchMinEdit->text().toDouble();
    const double maximum = m_stretchMaxEdit->text().toDouble();
    // The copies take these pairs in place of their own.
    auto withPairs = [minimum, maximum](Stretch stretch) {
      stretch.RemoveAllPairs();
      stretch.AddPair(minimum, 0.0);
      stretch.AddPair(maximum, 255.0);
      return stretch;
    };
    Stretch stretch;
    if (viewport->isColor()) {
      // With All selected there is no single source band to copy from, and the fields are hidden.
      if (m_stretchBand == All) return;
      stretch = withPairs(stretchOf(viewport, m_stretchBand));
      for (int band : {Red, Green, Blue}) {
        // The other two colours take over the selected band's whole stretch with the new pairs,
        // not just the pairs.
        if (band != m_stretchBand) setStretchOf(viewport, band, stretch);
      }
    }
    else {
      stretch = withPairs(viewport->grayStretch());
    }
    viewport->setAllBandStretches(stretch);
  }


  void StretchTool::setStretchAllViewports() {
    MdiCubeViewport *active = cubeViewport();
    if (!active || !workspace()) return;
    for (MdiCubeViewport *viewport : *cubeViewportList()) {
      // Gray and colour viewports keep their stretches in different bands, so copies go only to
      // viewports in the same mode as the active one.
      if (viewport->isColor() != active->isColor()) continue;
      const QList<int> bands = active->isColor() ? QList<int>{Red, Green, Blue} : QList<int>{Gray};
      for (int band : bands) {
        Stretch stretch = stretchOf(viewport, band);
        // Copies the pairs alone; each target keeps its other settings. The active viewport, when
        // it is in the list, gets its own pairs back.
        stretch.CopyPairs(stretchOf(active, band));
        setStretchOf(viewport, band, stretch);
      }
    }
    stretchChanged();
  }


  void StretchTool::stretchBandChanged(int) {
    // The index argument is not used. updateTool() also calls this slot directly, with the
    // selection unchanged, to bring the fields' visibility up to date.
    m_stretchBand = StretchBand(m_stretchBandComboBox->currentData().toInt());
    // With All there are three ranges and no single minimum and maximum to show.
    const bool fields = m_stretchBand != All;
    m_stretchMinEdit->setVisible(fields);
    m_stretchMaxEdit->setVisible(fields);
    stretchChanged();
  }


  // The common last step after a stretch changes. It first settles the state of the "Show Global"
  // button, then copies the active viewport's range into the fields and the dialog. It can be
  // called at any time, even with the button held.
  void StretchTool::stretchChanged() {
    MdiCubeViewport *viewport = cubeViewport();
    if (!viewport || !m_flashButton) return;

    if (m_flashButton->isDown()) {
      // Saved once per press. This method may run again while the button is held, for instance
      // after a stretch request, and saving then would replace the user's stretches with the
      // global ones.
      if (!m_preGlobalStretches) {
        m_preGlobalStretches = std::make_unique<std::array<Stretch, 4>>(std::array<Stretch, 4>{
            viewport->grayStretch(), viewport->redStretch(), viewport->greenStretch(),
            viewport->blueStretch()});
      }
      viewport->stretchKnownGlobal();
      // Returns before the fields are filled, so during the press they go on showing the user's
      // range and not the global one.
      return;
    }
    if (m_preGlobalStretches) {
      // Given back once: the press that saved them has ended.
      const std::unique_ptr<std::array<Stretch, 4>> saved = std::move(m_preGlobalStretches);
      // The indexes follow the order in which the stretches were saved: 0 gray, 1 red, 2 green, 3
      // blue. Just the bands of the current mode are put back.
      if (viewport->isColor()) {
        viewport->stretchRed((*saved)[1]);
        viewport->stretchGreen((*saved)[2]);
        viewport->stretchBlue((*saved)[3]);
      }
      else {
        viewport->stretchGray((*saved)[0]);
      }
    }

    if (!(viewport->isColor() && m_stretchBand == All)) {
      const Stretch shown = viewport->isColor() ? stretchOf(viewport, m_stretchBand)
                                                : viewport->grayStretch();
      // Six significant digits: 1234.5678 appears as 1234.57, and pressing Return on the field
      // applies that rounded number.
      m_stretchMinEdit->setText(QString::number(shown.Input(0), 'g', 6));
      // The fields show the first and last pairs. Pairs between them, such as those made in the
      // advanced dialog, are not visible here, and typing a new range removes them.
      m_stretchMaxEdit->setText(QString::number(shown.Input(shown.PairCount() - 1), 'g', 6));
    }

    if (m_advancedStretch && m_advancedStretch->isVisible()) {
      // The three-band update is needed only when all colours are selected; it returns by itself
      // if the viewport is gray or a buffer is loading.
      if (m_stretchBand == All) updateAdvStretchDialogforAll();
      m_advancedStretch->updateStretch(viewport);
    }
  }


  void StretchTool::updateAdvStretchDialogforAll() {
    MdiCubeViewport *viewport = cubeViewport();
    if (!viewport || !m_advancedStretch || !m_advancedStretch->isVisible() ||
        !viewport->isColor()) {
      return;
    }
    // histFromBuffer() throws on a buffer that is still loading, so all three must be ready before
    // the first histogram is made.
    if (loading(viewport->redBuffer()) || loading(viewport->greenBuffer()) ||
        loading(viewport->blueBuffer())) {
      return;
    }
    Histogram red = histFromBuffer(viewport->redBuffer());
    Histogram green = histFromBuffer(viewport->greenBuffer());
    Histogram blue = histFromBuffer(viewport->blueBuffer());
    Stretch redStretch = viewport->redStretch(), greenStretch = viewport->greenStretch(),
            blueStretch = viewport->blueStretch();
    m_advancedStretch->updateForRGBMode(redStretch, red, greenStretch, green, blueStretch, blue);
  }


  void StretchTool::showAdvancedDialog() {
    if (m_advancedStretch->isVisible()) return;
    if (MdiCubeViewport *viewport = cubeViewport()) {
      m_advancedStretch->updateStretch(viewport);
      m_advancedStretch->show();
    }
    // Has to follow show(): setCubeViewport(), reached from here, builds the dialog's editors only
    // when the dialog is visible.
    updateTool();
  }


  void StretchTool::advancedStretchChanged() {
    MdiCubeViewport *viewport = cubeViewport();
    if (!viewport) return;
    // The dialog's own mode decides which of its stretches are read.
    if (m_advancedStretch->isRgbMode()) {
      Stretch red = viewport->redStretch(), green = viewport->greenStretch(),
              blue = viewport->blueStretch();
      // The dialog supplies the pairs; everything else in the copy remains as the viewport had it.
      red.CopyPairs(m_advancedStretch->getRedStretch());
      green.CopyPairs(m_advancedStretch->getGrnStretch());
      blue.CopyPairs(m_advancedStretch->getBluStretch());
      viewport->stretchRed(red);
      viewport->stretchGreen(green);
      viewport->stretchBlue(blue);
    }
    else {
      Stretch gray = viewport->grayStretch();
      gray.CopyPairs(m_advancedStretch->getGrayStretch());
      viewport->stretchGray(gray);
      *m_chipStretch = gray;
      emit stretchChipViewport(m_chipStretch.get(), viewport);
    }
    stretchChanged();
  }


  void StretchTool::setCubeViewport(CubeViewport *viewport) {
    if (!m_advancedStretch || !m_advancedStretch->isVisible() || !viewport) {
      // Clearing the flag makes the next updateTool() with a viewport come back here and try to
      // build the editors again.
      if (m_advancedStretch) m_advancedStretch->setBuilt(false);
      return;
    }
    // Set ahead of the work and taken back in the last branch if a buffer is still loading, so a
    // later updateTool() repeats the attempt.
    m_advancedStretch->setBuilt(true);
    if (!viewport->isColor() && !loading(viewport->grayBuffer())) {
      Stretch gray = viewport->grayStretch();
      Histogram hist = histFromBuffer(viewport->grayBuffer());
      m_advancedStretch->enableGrayMode(gray, hist);
    }
    else if (viewport->isColor() && !loading(viewport->redBuffer()) &&
             !loading(viewport->greenBuffer()) && !loading(viewport->blueBuffer())) {
      Stretch red = viewport->redStretch(), green = viewport->greenStretch(),
              blue = viewport->blueStretch();
      Histogram redHist = histFromBuffer(viewport->redBuffer());
      Histogram greenHist = histFromBuffer(viewport->greenBuffer());
      Histogram blueHist = histFromBuffer(viewport->blueBuffer());
      m_advancedStretch->enableRgbMode(red, redHist, green, greenHist, blue, blueHist);
    }
    else {
      m_advancedStretch->setBuilt(false);
    }
  }


  void StretchTool::updateHistograms() {
    MdiCubeViewport *viewport = cubeViewport();
    if (!viewport || !m_advancedStretch || !m_advancedStretch->isVisible()) return;
    if (!viewport->isColor()) {
      // This test must stay ahead of the mode test. While the buffer loads, setCubeViewport() does
      // not switch the dialog's mode, so updateTool() and this method would keep calling each
      // other.
      if (loading(viewport->grayBuffer())) return;
      if (m_advancedStretch->isRgbMode()) {
        // The dialog still has colour editors for what is now a gray viewport. updateTool()
        // rebuilds them and itself ends with updateHistograms(), so nothing is left to do here.
        updateTool();
        return;
      }
      const Histogram hist = histFromBuffer(viewport->grayBuffer());
      // With no valid pixels in the buffer, the dialog keeps the histogram it already shows.
      if (hist.ValidPixels() > 0) m_advancedStretch->updateHistogram(hist);
      return;
    }
    if (loading(viewport->redBuffer()) || loading(viewport->greenBuffer()) ||
        loading(viewport->blueBuffer())) {
      return;
    }
    if (!m_advancedStretch->isRgbMode()) {
      updateTool();
      return;
    }
    const Histogram red = histFromBuffer(viewport->redBuffer());
    const Histogram green = histFromBuffer(viewport->greenBuffer());
    const Histogram blue = histFromBuffer(viewport->blueBuffer());
    // The three are replaced together or not at all, so one band without valid pixels leaves all
    // the histograms as they were.
    if (red.ValidPixels() > 0 && green.ValidPixels() > 0 && blue.ValidPixels() > 0) {
      m_advancedStretch->updateHistograms(red, green, blue);
    }
  }


  void StretchTool::updateTool() {
    if (!m_stretchBandComboBox) return;
    MdiCubeViewport *viewport = cubeViewport();
    if (viewport) {
      // Editors are built for one mode, gray or colour, so they are made anew when missing or when
      // the viewport has changed mode.
      if (!m_advancedStretch->isBuilt() || m_advancedStretch->isRgbMode() != viewport->isColor()) {
        setCubeViewport(viewport);
      }
      m_copyBands->setEnabled(true);
      if (viewport->isColor()) {
        m_stretchBandComboBox->show();
        // Called directly because showing the list does not change its index, and the fields must
        // still be shown or hidden to suit the selected band.
        stretchBandChanged(m_stretchBandComboBox->currentIndex());
      }
      else {
        m_stretchBandComboBox->hide();
        // An earlier colour viewport with All selected may have left the fields hidden, while a
        // gray viewport has a single range to show.
        m_stretchMinEdit->show();
        m_stretchMaxEdit->show();
      }
    }
    else {
      if (m_advancedStretch->isVisible()) m_advancedStretch->hide();
      m_copyBands->setEnabled(false);
      m_stretchBandComboBox->hide();
    }
    // While the dialog is open the pairs are edited there, so the fields display the range but
    // take no input.
    m_stretchMinEdit->setEnabled(!m_advancedStretch->isVisible());
    m_stretchMaxEdit->setEnabled(!m_advancedStretch->isVisible());
    stretchChanged();
    updateHistograms();
  }
}
