#include "PanTool.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QStackedWidget>
#include <QToolButton>

#include "FileName.h"
#include "MdiCubeViewport.h"
#include "SettingsFile.h"
#include "ToolActions.h"
#include "ToolPad.h"
#include "Workspace.h"

namespace Tavi {
  namespace {
    const char *PanHelp = "<b>Function: </b>Pan cube in the active viewport %1       "
                          "<p><b>Shortcut:</b> Ctrl+%2</p>       <p><b>Mouse:</b> Hold "
                          "LeftButton and drag pointer %3</p>%4<p><b>Hint:</b> Arrow keys "
                          "without Ctrl modifier moves       the mouse pointer</p>";
  }


  PanTool::PanTool(QWidget *parent)
      : Tool(parent), m_panRateBox(nullptr), m_lineEdit(nullptr), m_dragging(false) {
    auto action = [this, parent](const QString &text, QKeySequence key, const char *icon,
                                 void (PanTool::*slot)()) {
      return toolMenuAction(parent, this, text, key, toolIconDir() + icon, slot);
    };
    m_panRight = action("&Pan Right", Qt::CTRL + Qt::Key_Right, "/forward.png", &PanTool::panRight);
    m_panLeft = action("&Pan Left", Qt::CTRL + Qt::Key_Left, "/back.png", &PanTool::panLeft);
    m_panUp = action("&Pan Up", Qt::CTRL + Qt::Key_Up, "/up.png", &PanTool::panUp);
    m_panDown = action("&Pan Down", Qt::CTRL + Qt::Key_Down, "/down.png", &PanTool::panDown);
  }


  QString PanTool::menuName() const {
    return "&View";
  }


  void PanTool::addTo(QMenu *menu) {
    menu->addAction(m_panLeft);
    menu->addAction(m_panRight);
    menu->addAction(m_panUp);
    menu->addAction(m_panDown);
  }


  QAction *PanTool::toolPadAction(ToolPad *pad) {
    return toolPadButton(pad, toolIconDir() + "/move.png", "Pan (P)", Qt::Key_P,
                         "<b>Function:</b>  View different areas of the cube.       "
                         "<p><b>Shortcut:</b>  P</p> ");
  }


  QWidget *PanTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *page = new QWidget(parent);
    auto button = [&](const char *icon, const char *tip, const QString &help,
                      void (PanTool::*slot)()) {
      QToolButton *b = toolBarButton(page, toolIconDir() + icon, tip, help);
      connect(b, &QToolButton::clicked, this, slot);
      return b;
    };
    const QString blanks = "       ";
    QToolButton *left = button("/back.png", "Pan Left",
                               QString(PanHelp).arg("to the left", "LeftArrow", "to the right",
                                                    blanks),
                               &PanTool::panLeft);
    QToolButton *right = button("/forward.png", "Pan Right",
                                QString(PanHelp).arg("to the right", "RightArrow", "to the left",
                                                     "      "),
                                &PanTool::panRight);
    QToolButton *up = button("/up.png", "Pan Up",
                             QString(PanHelp).arg("up", "UpArrow", "down", blanks),
                             &PanTool::panUp);
    QToolButton *down = button("/down.png", "Pan Down",
                               QString(PanHelp).arg("down", "DownArrow", "up", blanks),
                               &PanTool::panDown);

    m_panRateBox = new QComboBox(page);
    m_panRateBox->addItems({"1/4 Screen", "1/2 Screen", "3/4 Screen", "Full Screen", "Custom"});
    m_panRateBox->setToolTip("Pan Rate");
    m_panRateBox->setWhatsThis("<b>Function: </b>Change the rate of panning when using the pan "
                               "buttons       or Ctrl+ArrowKeys");
    connect(m_panRateBox, qOverload<int>(&QComboBox::activated), this, &PanTool::updateLineEdit);

    m_lineEdit = new QLineEdit(page);
    m_lineEdit->setFixedWidth(50);
    m_lineEdit->setValidator(new QIntValidator(1, 100, m_lineEdit));
    m_lineEdit->setToolTip("Custom Pan Rate");
    m_lineEdit->setWhatsThis("<b>Function: </b>Enter a custom percentage pan rate");
    connect(m_lineEdit, &QLineEdit::returnPressed, this, &PanTool::writeSettings);

    QHBoxLayout *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : std::initializer_list<QWidget *>{left, right, up, down, m_panRateBox,
                                                              m_lineEdit}) {
      layout->addWidget(widget);
    }
    layout->addWidget(new QLabel("%", page));
    layout->addStretch(1);
    readSettings();
    return page;
  }


  QString PanTool::settingsFile() {
    return FileName("$HOME/.Tavi/cubescope/Pan Tool.config").expanded();
  }


  void PanTool::updateLineEdit() {
    const char *rates[] = {"25", "50", "75", "100", ""};
    const int index = m_panRateBox->currentIndex();
    if (index >= 0 && index < 5) m_lineEdit->setText(rates[index]);
  }


  void PanTool::setCustom() {
    m_panRateBox->setCurrentIndex(4);
  }


  void PanTool::writeSettings() {
    QSettings settings(SettingsFile::checked(settingsFile()), QSettings::NativeFormat);
    settings.setValue("rate", m_lineEdit->text());
  }


  void PanTool::readSettings() {
    QSettings settings(SettingsFile::checked(settingsFile()), QSettings::NativeFormat);
    const QString rate = settings.value("rate", "75").toString();
    m_lineEdit->setText(rate);
    const QStringList known = {"25", "50", "75", "100"};
    const int index = known.indexOf(rate);
    m_panRateBox->setCurrentIndex(index >= 0 ? index : 4);
  }


  bool PanTool::panRate(bool horizontal, int &step) {
    step = 0;
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) return true;
    if (!m_lineEdit || m_lineEdit->text().isEmpty()) {
      QMessageBox::information(m_panRateBox, "Invalid Value",
                               "You must enter a value in the text box \n to use the Custom pan "
                               "percentage option",
                               QMessageBox::Ok);
      return false;
    }
    const int rate = m_lineEdit->text().toInt(nullptr, 10);
    const int extent = horizontal ? vp->viewport()->width() : vp->viewport()->height();
    step = int(rate * 0.01 * extent);
    return true;
  }


  void PanTool::panRight() {
    int step = 0;
    if (panRate(true, step)) pan(step, 0);
  }


  void PanTool::panLeft() {
    int step = 0;
    if (panRate(true, step)) pan(-step, 0);
  }


  void PanTool::panUp() {
    int step = 0;
    if (panRate(false, step)) pan(0, -step);
  }


  void PanTool::panDown() {
    int step = 0;
    if (panRate(false, step)) pan(0, step);
  }


  void PanTool::pan(int x, int y) {
    MdiCubeViewport *active = cubeViewport();
    if (!active) return;
    active->scrollBy(x, y);
    if (!active->isLinked() || !workspace()) return;
    for (MdiCubeViewport *vp : *cubeViewportList()) {
      if (vp != active && vp->isLinked()) vp->scrollBy(x, y);
    }
  }


  void PanTool::mouseButtonPress(QPoint p, Qt::MouseButton s) {
    Tool::mouseButtonPress(p, s);
    if (s == Qt::LeftButton) {
      m_dragging = true;
      m_lastPoint = p;
    }
  }


  void PanTool::mouseMove(QPoint p) {
    if (!m_dragging) return;
    pan(m_lastPoint.x() - p.x(), m_lastPoint.y() - p.y());
    m_lastPoint = p;
  }


  void PanTool::mouseButtonRelease(QPoint p, Qt::MouseButton s) {
    Tool::mouseButtonRelease(p, s);
    m_dragging = false;
    MdiCubeViewport *active = cubeViewport();
    if (s != Qt::RightButton || !active) return;
    double sample = 0.0, line = 0.0;
    active->viewportToCube(p.x(), p.y(), sample, line);
    active->center(sample, line);
    if (!active->isLinked() || !workspace()) return;
    for (MdiCubeViewport *vp : *cubeViewportList()) {
      if (vp == active || !vp->isLinked()) continue;
      vp->viewportToCube(p.x(), p.y(), sample, line);
      vp->center(sample, line);
    }
  }
}
