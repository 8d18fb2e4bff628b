/*
 * Connects a scene widget's mouse signals to virtual slots that do nothing by default, and manages
 * a tool's active state, pad button and tool-bar widget. Toggling the pad button calls activate,
 * which shows or hides the tool-bar widget, stores the state and then emits activated, which runs
 * updateTool. Mouse slots are called for inactive tools too, so an override that should work only
 * while active has to check isActive itself. The ground helpers share the scene's projection:
 * clickedGround sets its position and showGround reads it.
 */
#include "MosaicTool.h"

#include <QAction>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QWidget>

#include "FileName.h"
#include "IException.h"
#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"
#include "TProjection.h"
#include "ToolPad.h"

namespace Tavi {
  MosaicTool::MosaicTool(MosaicSceneWidget *widget)
      : QObject(widget), m_active(false), m_widget(widget), m_primaryAction(nullptr),
        m_toolBarAction(nullptr) {
    // The slots are virtual, so these connections, though made in the base constructor, reach a
    // derived class's overrides once the object is built.
    connect(this, SIGNAL(activated(bool)), this, SLOT(updateTool()));
    // A tool without a widget gets no mouse signals, and triaxialProjection gives null for it.
    if (!widget) {
      return;
    }
    connect(widget, SIGNAL(mouseEnter()), this, SLOT(mouseEnter()));
    connect(widget, SIGNAL(mouseLeave()), this, SLOT(mouseLeave()));
    connect(widget, SIGNAL(mouseMove(QPointF)), this, SLOT(mouseMove(QPointF)));
    connect(widget, SIGNAL(mouseDoubleClick(QPointF)), this, SLOT(mouseDoubleClick(QPointF)));
    connect(widget, SIGNAL(mouseButtonPress(QPointF, Qt::MouseButton)), this,
            SLOT(mouseButtonPress(QPointF, Qt::MouseButton)));
    connect(widget, SIGNAL(mouseButtonRelease(QPointF, Qt::MouseButton)), this,
            SLOT(mouseButtonRelease(QPointF, Qt::MouseButton)));
    connect(widget, SIGNAL(mouseWheel(QPointF, int)), this, SLOT(mouseWheel(QPointF, int)));
    connect(widget, SIGNAL(rubberBandComplete(QRectF, Qt::MouseButton)), this,
            SLOT(rubberBandComplete(QRectF, Qt::MouseButton)));
  }

  MosaicTool::~MosaicTool() {
    delete m_toolBarAction;
  }

  // Asking for the present state does nothing, so activated is emitted only on a real change.
  // m_active is set before the signal because updateTool overrides read isActive.
  void MosaicTool::activate(bool active) {
    if (m_active == active) {
      return;
    }
    if (active) {
      enableToolBar();
    }
    else {
      disableToolBar();
    }
    m_active = active;
    emit activated(m_active);
  }

  void MosaicTool::addTo(QMenu *) {
  }

  // The primary action is made on the first call and reused for later pads; the unique connection
  // keeps one toggle from calling activate twice. A tool whose getPrimaryAction gives null gets no
  // button.
  void MosaicTool::addTo(ToolPad *toolPad) {
    if (!m_primaryAction) {
      m_primaryAction = getPrimaryAction();
      if (!m_primaryAction) {
        return;
      }
      m_primaryAction->setCheckable(true);
      m_primaryAction->setChecked(m_active);
    }
    // Joined after the check state is set, so that setting it activates nothing.
    connect(m_primaryAction, SIGNAL(toggled(bool)), this, SLOT(activate(bool)), Qt::UniqueConnection);
    m_primaryAction->setCheckable(true);
    toolPad->addAction(m_primaryAction);
  }

  // A tool sits on one tool bar at a time: further calls are ignored until that bar's action is
  // destroyed.
  void MosaicTool::addTo(QToolBar *toolBar) {
    if (m_toolBarAction) {
      return;
    }
    QWidget *widget = getToolBarWidget();
    if (!widget) {
      return;
    }
    m_toolBarAction = toolBar->addWidget(widget);
    connect(m_toolBarAction, SIGNAL(destroyed(QObject *)), this, SLOT(toolBarDestroyed(QObject *)));
    // Shown only by an activation after this.
    disableToolBar();
  }

  QList<QAction *> MosaicTool::getViewActions() {
    return {};
  }

  // A tool that names a PVL object must override both toPvl and fromPvl, or these defaults throw.
  // For a tool without a name the result is only a placeholder called "Invalid".
  PvlObject MosaicTool::toPvl() const {
    if (!projectPvlObjectName().isEmpty()) {
      throw IException(IException::ProgrammerError, "Please re-implement toPvl in your tool",
                       TAVI_FILEINFO);
    }
    return PvlObject("Invalid");
  }

  void MosaicTool::fromPvl(const PvlObject &) {
    if (!projectPvlObjectName().isEmpty()) {
      throw IException(IException::ProgrammerError, "Please re-implement fromPvl in your tool",
                       TAVI_FILEINFO);
    }
  }

  QString MosaicTool::projectPvlObjectName() const {
    return QString();
  }

  QWidget *MosaicTool::getToolBarWidget() {
    return new QWidget;
  }

  // Visibility goes through the action because a QToolBar lays out its widgets by their actions;
  // showing the widget itself would not be enough.
  void MosaicTool::enableToolBar() {
    if (m_toolBarAction) {
      m_toolBarAction->setVisible(true);
    }
  }

  void MosaicTool::disableToolBar() {
    if (m_toolBarAction) {
      m_toolBarAction->setVisible(false);
    }
  }

  // Nulling the pointer keeps the destructor from deleting the action a second time and lets addTo
  // put the tool on another bar.
  void MosaicTool::toolBarDestroyed(QObject *) {
    m_toolBarAction = nullptr;
  }

  QPixmap MosaicTool::getIcon(QString iconName) const {
    return QPixmap(FileName("$base/icons").expanded() + "/" + iconName);
  }

  TProjection *MosaicTool::triaxialProjection() const {
    Projection *projection = m_widget ? m_widget->getProjection() : nullptr;
    if (!projection || projection->projectionType() != Projection::Triaxial) {
      return nullptr;
    }
    return dynamic_cast<TProjection *>(projection);
  }

  // Works on a copy of the text because validate may change its arguments. The field must have a
  // validator. Unfinished input counts as not acceptable: an empty field is merely Intermediate to
  // a QDoubleValidator, so the result is false.
  bool MosaicTool::isAcceptable(const QLineEdit *field) {
    QString text = field->text();
    int position = 0;
    return field->validator()->validate(text, position) == QValidator::Acceptable;
  }

  // The validators are children of the tool, since a line edit does not take ownership of its
  // validator. Longitude has no range limit.
  void MosaicTool::addGroundFields(QHBoxLayout *layout, QLineEdit **latitude, QLineEdit **longitude) {
    *latitude = new QLineEdit;
    (*latitude)->setValidator(new QDoubleValidator(-90.0, 90.0, 99, this));
    *longitude = new QLineEdit;
    (*longitude)->setValidator(new QDoubleValidator(this));
    layout->addWidget(new QLabel("Latitude"));
    layout->addWidget(*latitude);
    layout->addWidget(new QLabel("Longitude"));
    layout->addWidget(*longitude);
  }

  // SetCoordinate comes last because it moves the projection, so a click refused by an earlier
  // test leaves the position alone. Scene y grows downward and projection y upward, hence the sign
  // change: scene point (100, -250) becomes x 100, y 250.
  TProjection *MosaicTool::clickedGround(QPointF point, Qt::MouseButton button) const {
    TProjection *projection = triaxialProjection();
    if (!m_active || button != Qt::LeftButton || !projection ||
        !m_widget->getView()->sceneRect().contains(point) ||
        !projection->SetCoordinate(point.x(), -point.y())) {
      return nullptr;
    }
    return projection;
  }

  // Reads the projection's current position, so call it after a successful SetCoordinate. Nothing
  // is shown when either field is null.
  void MosaicTool::showGround(TProjection *projection, QLineEdit *latitude, QLineEdit *longitude) {
    if (latitude && longitude) {
      latitude->setText(QString::number(projection->Latitude(), 'g', 10));
      longitude->setText(QString::number(projection->Longitude(), 'g', 10));
    }
  }

  void MosaicTool::updateTool() {
  }

  void MosaicTool::mouseEnter() {
  }

  void MosaicTool::mouseMove(QPointF) {
  }

  void MosaicTool::mouseLeave() {
  }

  void MosaicTool::mouseDoubleClick(QPointF) {
  }

  void MosaicTool::mouseButtonPress(QPointF, Qt::MouseButton) {
  }

  void MosaicTool::mouseButtonRelease(QPointF, Qt::MouseButton) {
  }

  void MosaicTool::mouseWheel(QPointF, int) {
  }

  void MosaicTool::rubberBandComplete(QRectF, Qt::MouseButton) {
  }
}
