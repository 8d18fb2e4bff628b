/*
 * Measures a box of pixels around a left click in a cube viewport and shows the figures, with an
 * optional picture of the box, in its own dialog. A mouse release leads to getStatistics, which
 * reads the box from the viewport's gray band, hands the values to the visual display and writes
 * the labels. The box size comes from the tool bar fields and takes effect on the figures at the
 * next click. hideDisplay and the event filter both size the dialog through fitDialog and share
 * p_presetSize.
 */
#include "StatisticsTool.h"

#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "Brick.h"
#include "Cube.h"
#include "MdiCubeViewport.h"
#include "SpecialPixel.h"
#include "Statistics.h"
#include "ToolActions.h"
#include "ToolPad.h"
#include "VisualDisplay.h"

namespace Tavi {
  StatisticsTool::StatisticsTool(QWidget *parent)
      : Tool(parent), p_sampsEdit(nullptr), p_linesEdit(nullptr), p_boxSamps(3), p_boxLines(3),
        p_ulSamp(-1), p_ulLine(-1) {
    p_dialog = new QDialog(parent);
    p_dialog->setWindowTitle("Statistics");

    QCheckBox *hide = new QCheckBox("Hide Display");
    connect(hide, &QCheckBox::toggled, this, &StatisticsTool::hideDisplay);
    p_boxLabel = new QLabel(QString("%1x%2").arg(p_boxSamps).arg(p_boxLines));
    QHBoxLayout *top = new QHBoxLayout;
    top->addWidget(hide);
    top->addStretch(1);
    top->addWidget(new QLabel("Box Size:"));
    top->addWidget(p_boxLabel);

    p_visualBox = new QGroupBox("Visual Display");
    p_scrollArea = new QScrollArea;
    p_scrollArea->setBackgroundRole(QPalette::Dark);
    p_visualDisplay = new VisualDisplay(p_scrollArea);
    p_visualDisplay->setObjectName("dnDisplay");
    p_scrollArea->setWidget(p_visualDisplay);

    QSlider *slider = new QSlider(Qt::Vertical);
    slider->setRange(2, 18);
    // Set before the connections below, so this starting value is not sent to the display.
    slider->setValue(10);
    slider->setSingleStep(1);
    slider->setTickInterval(1);
    slider->setTickPosition(QSlider::TicksRight);
    // Slots run in the order they were connected: the display takes its new cell size first, and
    // the scroll bars are centred afterwards.
    connect(slider, &QSlider::valueChanged, p_visualDisplay, &VisualDisplay::setBoxSize);
    connect(slider, &QSlider::valueChanged, this, &StatisticsTool::resizeScrollbars);

    QHBoxLayout *picture = new QHBoxLayout;
    picture->addWidget(p_scrollArea);
    picture->addWidget(slider);

    QGroupBox *modes = new QGroupBox("Display Mode");
    QRadioButton *text = new QRadioButton("Show Text");
    text->setToolTip("Display the pixels of a region as text");
    QRadioButton *pixels = new QRadioButton("Show Pixel Values");
    pixels->setToolTip("Display the pixels of a region");
    QRadioButton *deviation = new QRadioButton("Show Deviation");
    deviation->setToolTip("Display standard deviation over a region,\n where red denotes a larger deviation");
    connect(text, &QRadioButton::toggled, p_visualDisplay, &VisualDisplay::showText);
    // toggled carries the new state, so the slider is disabled while text is shown and enabled
    // again once another mode is picked.
    connect(text, &QRadioButton::toggled, slider, &QSlider::setDisabled);
    connect(pixels, &QRadioButton::toggled, p_visualDisplay, &VisualDisplay::showPixels);
    connect(deviation, &QRadioButton::toggled, p_visualDisplay, &VisualDisplay::showDeviation);
    QHBoxLayout *modeLayout = new QHBoxLayout(modes);
    modeLayout->addWidget(text);
    modeLayout->addWidget(pixels);
    modeLayout->addWidget(deviation);
    // Checked only after the connections, so that this first toggle already puts the display in
    // text mode and disables the slider.
    text->setChecked(true);

    QVBoxLayout *visual = new QVBoxLayout(p_visualBox);
    visual->addLayout(picture);
    visual->addWidget(modes);

    QGroupBox *statistics = new QGroupBox("Statistics");
    QGridLayout *grid = new QGridLayout(statistics);
    auto panel = [](const QString &text) {
      QLabel *label = new QLabel(text);
      label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      label->setLineWidth(1);
      label->setMargin(10);
      label->setAlignment(Qt::AlignLeft);
      // Never squeezed below its text, in either direction.
      label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
      return label;
    };
    p_minLabel = panel("Minimum: n/a");
    p_maxLabel = panel("Maximum: n/a");
    p_avgLabel = panel("Average: n/a");
    p_stdevLabel = panel("Standard Dev: n/a");
    auto small = [](const QString &text, Qt::Alignment alignment) {
      QLabel *label = new QLabel(text);
      QFont font = label->font();
      font.setPointSize(8);
      label->setFont(font);
      label->setAlignment(alignment);
      return label;
    };
    p_sampLabel = small("Sample: n/a", Qt::AlignLeft);
    p_lineLabel = small("Line: n/a", Qt::AlignCenter);
    p_dnLabel = small("DN: n/a", Qt::AlignRight);
    connect(p_visualDisplay, &VisualDisplay::setSample, p_sampLabel, &QLabel::setText);
    connect(p_visualDisplay, &VisualDisplay::setLine, p_lineLabel, &QLabel::setText);
    connect(p_visualDisplay, &VisualDisplay::setDn, p_dnLabel, &QLabel::setText);
    // The grid has four columns: the value panels take two each, and the small labels below take
    // one, two and one, which keeps the line label in the middle.
    grid->addWidget(p_minLabel, 0, 0, 1, 2);
    grid->addWidget(p_maxLabel, 1, 0, 1, 2);
    grid->addWidget(p_avgLabel, 0, 2, 1, 2);
    grid->addWidget(p_stdevLabel, 1, 2, 1, 2);
    grid->addWidget(p_sampLabel, 2, 0);
    grid->addWidget(p_lineLabel, 2, 1, 1, 2);
    grid->addWidget(p_dnLabel, 2, 3);

    QVBoxLayout *layout = new QVBoxLayout(p_dialog);
    layout->addLayout(top);
    layout->addWidget(p_visualBox);
    layout->addWidget(statistics);

    // This first toggle runs hideDisplay, which needs the picture box, the small labels and the
    // dialog's layout, so it must follow all of them. It also sets p_presetSize before the event
    // filter, installed next, can use it.
    hide->setChecked(true);
    p_dialog->installEventFilter(this);
  }


  QAction *StatisticsTool::toolPadAction(ToolPad *pad) {
    QAction *action = new QAction(pad);
    action->setText("Statistics");
    action->setIcon(QPixmap(toolIconDir() + "/statistics.png"));
    action->setToolTip("Statistics");
    action->setWhatsThis(QString());
    connect(action, &QAction::triggered, p_dialog, &QDialog::show);
    return action;
  }


  QWidget *StatisticsTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *page = new QWidget(parent);
    // Both fields share the validator. With it, editingFinished is held back while the text is
    // outside 1 to 100, so the change slots get usable numbers.
    QIntValidator *validator = new QIntValidator(1, 100, page);
    p_sampsEdit = new QLineEdit(page);
    p_sampsEdit->setMaximumWidth(50);
    p_sampsEdit->setText(QString::number(p_boxSamps));
    p_sampsEdit->setValidator(validator);
    connect(p_sampsEdit, &QLineEdit::editingFinished, this, &StatisticsTool::changeBoxSamples);
    p_linesEdit = new QLineEdit(page);
    p_linesEdit->setMaximumWidth(50);
    p_linesEdit->setText(QString::number(p_boxLines));
    p_linesEdit->setValidator(validator);
    connect(p_linesEdit, &QLineEdit::editingFinished, this, &StatisticsTool::changeBoxLines);
    QToolButton *show = new QToolButton(page);
    show->setText("Show");
    show->setToolTip(QString());
    show->setWhatsThis(QString());
    connect(show, &QToolButton::clicked, p_dialog, &QDialog::show);

    QHBoxLayout *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel("Box Samples:", page));
    layout->addWidget(p_sampsEdit);
    layout->addWidget(new QLabel("Box Lines:", page));
    layout->addWidget(p_linesEdit);
    layout->addWidget(show);
    layout->addStretch(1);
    return page;
  }


  void StatisticsTool::mouseButtonRelease(QPoint p, Qt::MouseButton s) {
    if (s == Qt::LeftButton) getStatistics(p);
  }


  void StatisticsTool::getStatistics(QPoint p) {
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) return;
    double s, l;
    vp->viewportToCube(p.x(), p.y(), s, l);
    Cube *cube = vp->cube();
    const int samples = cube->sampleCount();
    const int lines = cube->lineCount();
    // Pixel centres lie on whole numbers, so pixel 1 spans 0.5 to 1.5 and the cube ends half a
    // pixel past its last sample and line. A click outside leaves the previous figures standing.
    if (s < 0.5 || l < 0.5 || s > samples + 0.5 || l > lines + 0.5) return;

    // Rounds to the clicked pixel and steps back half a box. A click at sample 10.7 with 3 samples
    // gives 11 - 1 = 10, so the box covers 10 to 12; with 4 samples it starts at 9, and the
    // clicked pixel is the third of the four.
    p_ulSamp = int(std::floor(s + 0.5)) - p_boxSamps / 2;
    p_ulLine = int(std::floor(l + 0.5)) - p_boxLines / 2;

    Statistics stats;
    // Rows are lines and columns are samples. Positions outside the cube are never read and stay
    // Null.
    QVector<QVector<double> > data(p_boxLines, QVector<double>(p_boxSamps, Null));
    // A buffer of a single pixel, moved to and read at each position of the box in turn.
    Brick brick(samples, lines, 1, 1, 1, 1, cube->pixelType());
    for (int i = 0; i < p_boxLines; i++) {
      const int line = p_ulLine + i;
      if (line < 1 || line > lines) continue;
      for (int j = 0; j < p_boxSamps; j++) {
        const int sample = p_ulSamp + j;
        if (sample < 1 || sample > samples) continue;
        brick.SetBasePosition(sample, line, vp->grayBand());
        cube->read(brick);
        stats.AddData(brick.at(0));
        data[i][j] = brick.at(0);
      }
    }
    p_visualDisplay->setPixelData(data, p_ulSamp, p_ulLine);

    if (stats.ValidPixels() > 0) {
      p_minLabel->setText(QString("Minimum: %1").arg(stats.Minimum()));
      p_maxLabel->setText(QString("Maximum: %1").arg(stats.Maximum()));
      p_avgLabel->setText(QString("Average: %1").arg(stats.Average()));
      // The deviation can be a special value even when there are valid pixels, and is then shown
      // as n/a instead of as a number.
      const double deviation = stats.StandardDeviation();
      p_stdevLabel->setText(IsSpecial(deviation)
                                ? QString("Standard Dev: n/a")
                                : QString("Standard Dev: %1").arg(deviation, 0, 'f', 6));
    }
    else {
      p_minLabel->setText("Minimum: n/a");
      p_maxLabel->setText("Maximum: n/a");
      p_avgLabel->setText("Average: n/a");
      p_stdevLabel->setText("Standard Dev: n/a");
    }
    resizeScrollbars();
  }


  void StatisticsTool::changeBoxSamples() {
    const QString text = p_sampsEdit->text();
    const int value = text.toInt();
    // The field also reports when it merely loses focus, so an unchanged size is ignored. Text
    // that is no number converts to 0 and is refused with it.
    if (text.isEmpty() || value <= 0 || value == p_boxSamps) return;
    p_boxSamps = value;
    p_boxLabel->setText(text + "x" + QString::number(p_boxLines));
    // The display follows at once, but the statistics labels keep the old box's figures until the
    // next click.
    p_visualDisplay->setSamples(p_boxSamps);
    resizeScrollbars();
  }


  void StatisticsTool::changeBoxLines() {
    const QString text = p_linesEdit->text();
    const int value = text.toInt();
    if (text.isEmpty() || value <= 0 || value == p_boxLines) return;
    p_boxLines = value;
    // The label reads samples first, then lines, so here the new text goes last.
    p_boxLabel->setText(QString::number(p_boxSamps) + "x" + text);
    p_visualDisplay->setLines(p_boxLines);
    resizeScrollbars();
  }


  void StatisticsTool::hideDisplay(bool hide) {
    p_visualBox->setVisible(!hide);
    p_sampLabel->setVisible(!hide);
    p_lineLabel->setVisible(!hide);
    p_dnLabel->setVisible(!hide);
    // Kept in a member because the event filter fits the dialog to the same preset later.
    p_presetSize = hide ? QSize(350, 165) : QSize(565, 765);
    fitDialog(p_presetSize, true);
  }


  //! Longer texts in the labels make the dialog larger rather than being cut.
  bool StatisticsTool::eventFilter(QObject *watched, QEvent *event) {
    // A layout request arrives when a label's text changes the size it needs. Passing false lets
    // the dialog grow but keeps any larger size the user gave it.
    if (watched == p_dialog &&
        (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)) {
      fitDialog(p_presetSize, false);
    }
    return Tool::eventFilter(watched, event);
  }


  /**
   * Makes the size the dialog's least, or the larger one its layout needs,
   * so that the value labels are never cut whatever their texts; resized
   * to it when asked, else only grown where it is smaller.
   */
  void StatisticsTool::fitDialog(const QSize &size, bool resize) {
    // Drops the cached sizes, so that the minimum below is worked out from the current texts.
    p_dialog->layout()->invalidate();
    // Width and height are compared separately: a preset of 350x165 and a layout needing 400x150
    // give 400x165.
    const QSize fitting = size.expandedTo(p_dialog->layout()->totalMinimumSize());
    p_dialog->setMinimumSize(fitting);
    p_dialog->resize(resize ? fitting : p_dialog->size().expandedTo(fitting));
  }


  void StatisticsTool::resizeScrollbars() {
    QScrollBar *h = p_scrollArea->horizontalScrollBar();
    QScrollBar *v = p_scrollArea->verticalScrollBar();
    // The middle of the range brings the centre of the box into view: a bar running from 0 to 200
    // goes to 100.
    h->setValue((h->minimum() + h->maximum()) / 2);
    v->setValue((v->minimum() + v->maximum()) / 2);
  }
}
