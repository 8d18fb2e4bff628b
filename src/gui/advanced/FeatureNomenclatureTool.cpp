/*
 * Draws feature names over open cube viewports and offers the found features in a tool bar list.
 * Enabling the tool leads to findMissingNomenclature, which starts one query per viewport that has
 * neither a display nor a running query; the answer returns through featuresIdentified, which
 * fills a ViewportFeatureDisplay and the list and then retires the query. m_nomenclatureSearchers
 * holds the queries under way, m_foundNomenclature the viewports already dealt with, including
 * those without features. The check box is the switch that the menu action and the code go
 * through, and toolStateChanged brings the controls in line after a change.
 */
#include "FeatureNomenclatureTool.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPen>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantMap>

#include "Camera.h"
#include "Cube.h"
#include "FileName.h"
#include "IException.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MdiCubeViewport.h"
#include "NomenclatureToolConfigDialog.h"
#include "Preference.h"
#include "Projection.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SettingsFile.h"
#include "Target.h"
#include "ToolActions.h"
#include "ToolPad.h"
#include "UniversalGroundMap.h"
#include "Workspace.h"

namespace Tavi {
  namespace {
    //! The combo items carry features and viewports under these meta type names.
    void registerItemTypes() {
      // The static is initialized once, on the first call, so later tools skip the registration.
      // The cast to void keeps the compiler from warning about an unused variable.
      static const bool registered = [] {
        qRegisterMetaType<FeatureNomenclature::Feature>("Tavi::FeatureNomenclature::Feature");
        qRegisterMetaType<MdiCubeViewport *>("Tavi::MdiCubeViewport *");
        return true;
      }();
      (void)registered;
    }

    //! The nomenclature site the disclaimer points to: the preference Nomenclature, Website.
    QString websiteLink() {
      Preference &preferences = Preference::Preferences();
      if (!preferences.hasGroup("Nomenclature")) return QString();
      const PvlGroup &group = preferences.findGroup("Nomenclature");
      if (!group.hasKeyword("Website")) return QString();
      const QString text = group["Website"];
      const QUrl site(text.trimmed(), QUrl::StrictMode);
      // The text ends up in a clickable link, so schemes other than http and https are refused.
      // The disclaimer then ends without a link.
      if (!site.isValid() || (site.scheme() != "http" && site.scheme() != "https")) {
        return QString();
      }
      const QString address = site.toString(QUrl::FullyEncoded).toHtmlEscaped();
      return "<a href=\"" + address + "\">" + address + "</a>";
    }

    MdiCubeViewport *itemViewport(const QVariantMap &item) {
      return item.value("Viewport").value<MdiCubeViewport *>();
    }
  }


  FeatureNomenclatureTool::FeatureNomenclatureTool(QWidget *parent)
      : Tool(parent), m_nomenclatureEnabled(false), m_fontSize(12),
        m_fontColor(237, 170, 171, 255), m_defaultEnabled(false), m_disclaimedAlready(false),
        m_extentType(None), m_showApprovedOnly(true) {
    // The types are registered before a list item can be made. readSettings comes after the
    // members have their defaults, because it falls back on them, and the enabled state is taken
    // from the stored default last.
    registerItemTypes();
    m_disclaimerText =
        "The nomenclature cubescope tool will label named features in your opened cube files. "
        "This tool <strong>requires</strong> an active internet connection, projection or "
        "camera information, and a calculatable ground range to function. The larger the "
        "ground range (covered area on a planet), the longer it will take to populate the "
        "nomenclature for a particular cube.<br/><br/><font color='red'>**WARNING**</font> "
        "The accuracy of this tool is not perfect, features <strong>can and will be "
        "mislabeled</strong> if you have not properly controlled your images to the control "
        "network that identifies the latitude/longitude values of a feature. Please use the "
        "nomenclature website to verify a label is correct for a feature. <br/><br/>"
        "For more information on the named features and how they are chosen, please visit "
        "the nomenclature web site.<br/>" +
        websiteLink();
    connect(this, &Tool::toolActivated, this, &FeatureNomenclatureTool::onToolActivated);
    readSettings();
    m_nomenclatureEnabled = m_defaultEnabled;
  }


  // Queries are deleted at once, not later, so none of them can deliver a result to a tool that is
  // half destroyed.
  FeatureNomenclatureTool::~FeatureNomenclatureTool() {
    m_foundNomenclature.clear();
    for (Searcher &searcher : m_nomenclatureSearchers) {
      delete searcher.query;
    }
    m_nomenclatureSearchers.clear();
  }


  QString FeatureNomenclatureTool::menuName() const {
    return "&Options";
  }


  void FeatureNomenclatureTool::addTo(QMenu *menu) {
    m_nomenclatureAction = new QAction("Show Nomenclature", this);
    m_nomenclatureAction->setCheckable(true);
    m_nomenclatureAction->setChecked(m_nomenclatureEnabled);
    // Reacts to triggered, which a user's click sends but setChecked does not. toolStateChanged
    // can therefore update the check mark without starting the cycle again. The click is passed to
    // the check box, whose handler does the actual switching.
    connect(m_nomenclatureAction, &QAction::triggered, this, [this](bool checked) {
      if (m_nomenclatureEnabledCheckBox) m_nomenclatureEnabledCheckBox->setChecked(checked);
    });
    menu->addAction(m_nomenclatureAction);
  }


  // A viewport without a display has no answer yet, and nothing is drawn on it. The font and pen
  // are set here because the display paints with whatever the painter carries.
  void FeatureNomenclatureTool::paintViewport(MdiCubeViewport *vp, QPainter *painter) {
    if (!m_nomenclatureEnabled) return;
    const ViewportFeatureDisplay *display = viewportFeatureDisplay(vp);
    if (!display) return;
    QFont font;
    font.setPointSize(m_fontSize);
    painter->setFont(font);
    painter->setPen(QPen(m_fontColor));
    display->paint(painter, m_extentType != None, m_extentType, m_showApprovedOnly);
  }


  // Clicks reach the display of the current viewport. With no current viewport the lookup gives
  // null and the click is ignored.
  void FeatureNomenclatureTool::mouseButtonRelease(QPoint p, Qt::MouseButton s) {
    if (!m_nomenclatureEnabled) return;
    ViewportFeatureDisplay *display = viewportFeatureDisplay(cubeViewport());
    if (display) display->handleMouseClicked(this, p, s);
  }


  // Brings the displays in line with the viewports now open: new ones are queried, closed ones
  // dropped. While nomenclature is off, this does nothing.
  void FeatureNomenclatureTool::updateTool() {
    findMissingNomenclature();
  }


  QAction *FeatureNomenclatureTool::toolPadAction(ToolPad *pad) {
    QAction *action = toolPadButton(
        pad, toolIconDir() + "/nomenclature.png", "Nomenclature (N)", Qt::Key_N,
        "<b>Function:</b>  Display nomenclature on the visible images.\n"
        "<p/><b>Hint:</b>  While this tool is active, you can left and right click on any of "
        "the named features for additional options.<p/><b>Shortcut:</b> N");
    action->setObjectName("nomenclatureToolButton");
    return action;
  }


  QWidget *FeatureNomenclatureTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *page = new QWidget(parent);
    QHBoxLayout *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    m_nomenclatureEnabledCheckBox = new QCheckBox("Name Features", page);
    // The state is set before the signal is connected, so that building the tool bar does not
    // start a search.
    m_nomenclatureEnabledCheckBox->setChecked(m_nomenclatureEnabled);
    connect(m_nomenclatureEnabledCheckBox, &QCheckBox::stateChanged, this,
            &FeatureNomenclatureTool::findNomenclatureStateChanged);
    layout->addWidget(m_nomenclatureEnabledCheckBox);

    layout->addWidget(new QLabel("Found Features:", page));
    m_foundFeaturesCombo = new QComboBox(page);
    m_foundFeaturesCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Entry 0 is a blank one that stands for "no feature chosen". insertFeature relies on it and
    // looks for places from entry 1 on.
    m_foundFeaturesCombo->addItem("");
    connect(m_foundFeaturesCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &FeatureNomenclatureTool::featureSelected);
    layout->addWidget(m_foundFeaturesCombo);

    m_nomenclatureCenterButton = new QPushButton("Center on Feature", page);
    m_nomenclatureCenterButton->setEnabled(false);
    connect(m_nomenclatureCenterButton, &QPushButton::clicked, this,
            &FeatureNomenclatureTool::centerOnSelectedFeature);
    layout->addWidget(m_nomenclatureCenterButton);

    m_nomenclatureOptionsButton = new QPushButton("Tool Options", page);
    connect(m_nomenclatureOptionsButton, &QPushButton::clicked, this,
            &FeatureNomenclatureTool::configure);
    layout->addWidget(m_nomenclatureOptionsButton);

    m_disclaimerButton = new QPushButton("Disclaimer", page);
    connect(m_disclaimerButton, &QPushButton::clicked, this,
            &FeatureNomenclatureTool::showDisclaimer);
    layout->addWidget(m_disclaimerButton);

    m_queryingProgress = new QProgressBar(page);
    m_queryingProgress->setObjectName("nomenclatureQueryProgress");
    m_queryingProgress->setVisible(false);
    // A range of 0 to 0 makes the bar a busy indicator, since the length of a query is not known.
    m_queryingProgress->setRange(0, 0);
    layout->addWidget(m_queryingProgress);

    layout->addStretch(1);
    return page;
  }


  bool FeatureNomenclatureTool::defaultEnabled() const {
    return m_defaultEnabled;
  }


  QColor FeatureNomenclatureTool::fontColor() const {
    return m_fontColor;
  }


  int FeatureNomenclatureTool::fontSize() const {
    return m_fontSize;
  }


  bool FeatureNomenclatureTool::showApprovedOnly() const {
    return m_showApprovedOnly;
  }


  FeatureNomenclatureTool::VectorType FeatureNomenclatureTool::vectorType() const {
    return m_extentType;
  }


  // Concerns the state in which later tools start; the check box of this one does not change. As
  // in the other setters, an unchanged value returns early and spares a write of the settings
  // file.
  void FeatureNomenclatureTool::setDefaultEnabled(bool defaultEnabled) {
    if (defaultEnabled == m_defaultEnabled) return;
    m_defaultEnabled = defaultEnabled;
    writeSettings();
  }


  // A new color leaves the labels where they are, so a repaint is enough. setFontSize has to
  // report the positions as outdated as well.
  void FeatureNomenclatureTool::setFontColor(QColor color) {
    if (color == m_fontColor) return;
    m_fontColor = color;
    writeSettings();
    repaintViewports();
  }


  void FeatureNomenclatureTool::setFontSize(int newFontSize) {
    if (newFontSize == m_fontSize) return;
    m_fontSize = newFontSize;
    writeSettings();
    nomenclaturePositionsOutdated();
    repaintViewports();
  }


  void FeatureNomenclatureTool::setShowApprovedOnly(bool approvedOnly) {
    if (approvedOnly == m_showApprovedOnly) return;
    m_showApprovedOnly = approvedOnly;
    writeSettings();
    // The list leaves out features that are not approved, so it is filled again from the displays,
    // which hold the features of both kinds. No new query is sent.
    rebuildFeaturesCombo();
    nomenclaturePositionsOutdated();
    repaintViewports();
  }


  void FeatureNomenclatureTool::setVectorType(VectorType vectorType) {
    if (vectorType == m_extentType) return;
    m_extentType = vectorType;
    writeSettings();
    for (const std::unique_ptr<ViewportFeatureDisplay> &display : m_foundNomenclature) {
      // A display of a closed viewport would project through its freed ground map.
      if (display->sourceViewport()) display->applyExtentType(m_extentType);
    }
    nomenclaturePositionsOutdated();
    repaintViewports();
  }


  // The flag changes before toolStateChanged, which reads it. When switching on, that call also
  // comes before the search, so a first-time user sees the disclaimer before a query is sent.
  // Switching off keeps the displays, and switching on again does not query those viewports anew.
  void FeatureNomenclatureTool::findNomenclatureStateChanged(int state) {
    if (state == Qt::Unchecked) {
      m_nomenclatureEnabled = false;
      toolStateChanged();
    }
    else if (state == Qt::Checked) {
      m_nomenclatureEnabled = true;
      toolStateChanged();
      findMissingNomenclature();
    }
    repaintViewports();
  }


  void FeatureNomenclatureTool::onToolActivated() {
    if (m_nomenclatureEnabledCheckBox && !m_nomenclatureEnabledCheckBox->isChecked()) {
      // Goes through the check box so that its signal does the switching and the control shows the
      // new state.
      m_nomenclatureEnabledCheckBox->setChecked(true);
    }
  }


  void FeatureNomenclatureTool::configure() {
    NomenclatureToolConfigDialog *dialog = new NomenclatureToolConfigDialog(this, dialogParent());
    // The dialog is shown without waiting for it and deletes itself when closed, so no pointer to
    // it is kept.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
  }


  void FeatureNomenclatureTool::showDisclaimer() {
    QMessageBox::warning(dialogParent(), "Nomenclature Disclaimer", m_disclaimerText,
                         QMessageBox::Ok);
    // Stored after the box has closed, so that the automatic notice does not come back in later
    // sessions. The button still opens it at will.
    m_disclaimedAlready = true;
    writeSettings();
  }


  // The blank entry, the target headers and the separator lines carry no viewport. Choosing one of
  // them switches the button off, since there is nothing to center on.
  void FeatureNomenclatureTool::featureSelected() {
    if (!m_nomenclatureCenterButton) return;
    bool featureItem = false;
    if (m_foundFeaturesCombo && m_foundFeaturesCombo->currentIndex() >= 0) {
      featureItem = itemViewport(m_foundFeaturesCombo->currentData().toMap()) != nullptr;
    }
    m_nomenclatureCenterButton->setEnabled(m_nomenclatureEnabled && featureItem);
  }


  void FeatureNomenclatureTool::centerOnSelectedFeature() {
    if (!m_foundFeaturesCombo || m_foundFeaturesCombo->currentIndex() < 0) return;
    const QVariantMap item = m_foundFeaturesCombo->currentData().toMap();
    MdiCubeViewport *viewport = itemViewport(item);
    // An item may outlive its viewport while nomenclature is off.
    if (viewport && isOpen(viewport)) {
      centerOnFeature(viewport, item.value("Feature").value<FeatureNomenclature::Feature>());
    }
  }


  // Ends one query. A searcher that is no longer listed has been discarded meanwhile, and its late
  // signal is ignored.
  void FeatureNomenclatureTool::featuresIdentified(FeatureNomenclature *searcher) {
    auto entry = std::find_if(m_nomenclatureSearchers.begin(), m_nomenclatureSearchers.end(),
                              [searcher](const Searcher &s) { return s.query == searcher; });
    if (entry == m_nomenclatureSearchers.end()) return;
    // The viewport is copied out of the entry because filling the list runs events, which can
    // change the vector and make the iterator invalid. For the same reason the entry is looked up
    // again below.
    MdiCubeViewport *viewport = entry->viewport;
    const bool open = viewport && isOpen(viewport);

    if (open) featuresForViewportFound(viewport);

    // Whatever the enabled flag, a finished query ends its viewport, so that
    // no failed query keeps the tool busy. A cancel in the projection above
    // has already discarded the query and everything found.
    entry = std::find_if(m_nomenclatureSearchers.begin(), m_nomenclatureSearchers.end(),
                         [searcher](const Searcher &s) { return s.query == searcher; });
    if (entry != m_nomenclatureSearchers.end()) {
      // The signal comes from the query itself, which goes on using its members after the slots
      // return, so it has to live until the event loop takes over.
      entry->query->deleteLater();
      m_nomenclatureSearchers.erase(entry);
      // For an open viewport viewportDone completes the bookkeeping and updates the controls. For
      // a closed one just the controls are left to update, such as the progress bar when this was
      // the last query.
      if (open) viewportDone(viewport);
      else toolStateChanged();
    }

    // Asked again because the viewport may have closed during the progress dialog or a message box
    // opened on the way here.
    if (open && isOpen(viewport)) repaintViewport(viewport);
  }


  // Serves as the slot for screen changes of a viewport and as a plain call from the setters. It
  // goes through the displays of all viewports, not just the one that changed.
  void FeatureNomenclatureTool::nomenclaturePositionsOutdated() {
    if (!m_nomenclatureEnabled) return;
    for (const std::unique_ptr<ViewportFeatureDisplay> &display : m_foundNomenclature) {
      if (display->sourceViewport()) display->handleViewChanged(this);
    }
  }


  // Builds a dialog that closes and deletes itself. The details widget arrives without a parent
  // and is given to the dialog, so it is destroyed along with it.
  void FeatureNomenclatureTool::showFeatureDetails(FeatureNomenclature::Feature feature) {
    QDialog *dialog = new QDialog(dialogParent());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QVBoxLayout *layout = new QVBoxLayout(dialog);
    QWidget *details = feature.toWidget();
    details->setParent(dialog);
    layout->addWidget(details);

    QHBoxLayout *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *ok = new QPushButton(QIcon::fromTheme("dialog-ok"), "&Ok", dialog);
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    dialog->show();
  }


  void FeatureNomenclatureTool::showFeatureWebsite(FeatureNomenclature::Feature feature) {
    const QUrl page = feature.referenceUrl();
    // An invalid address means that no service host is set; the desktop is then not asked to open
    // anything.
    if (page.isValid() && (page.scheme() == "http" || page.scheme() == "https")) {
      QDesktopServices::openUrl(page);
    }
  }


  // Centers the given viewport and, if it is linked, the other linked ones that have a display. An
  // unlinked viewport moves alone. The viewport must not be null.
  void FeatureNomenclatureTool::centerOnFeature(MdiCubeViewport *viewport,
                                                FeatureNomenclature::Feature feature) {
    for (MdiCubeViewport *candidate : viewportsWithFoundNomenclature()) {
      if (candidate == viewport || (viewport->isLinked() && candidate->isLinked())) {
        ViewportFeatureDisplay *display = viewportFeatureDisplay(candidate);
        if (display) display->centerFeature(feature);
      }
    }
  }


  FeatureNomenclatureTool::ViewportFeatureDisplay *
  FeatureNomenclatureTool::viewportFeatureDisplay(MdiCubeViewport *viewport) {
    // Without this test, null would match the display of a destroyed viewport, whose source
    // viewport is null too.
    if (!viewport) return nullptr;
    for (const std::unique_ptr<ViewportFeatureDisplay> &display : m_foundNomenclature) {
      if (display->sourceViewport() == viewport) return display.get();
    }
    return nullptr;
  }


  const FeatureNomenclatureTool::ViewportFeatureDisplay *
  FeatureNomenclatureTool::viewportFeatureDisplay(MdiCubeViewport *viewport) const {
    if (!viewport) return nullptr;
    for (const std::unique_ptr<ViewportFeatureDisplay> &display : m_foundNomenclature) {
      if (display->sourceViewport() == viewport) return display.get();
    }
    return nullptr;
  }


  bool FeatureNomenclatureTool::viewportFeaturesFound(MdiCubeViewport *viewport) const {
    return viewportFeatureDisplay(viewport) != nullptr;
  }


  // Returns a list of its own, so callers can add and remove displays while walking it. Displays
  // of destroyed viewports are left out.
  QList<MdiCubeViewport *> FeatureNomenclatureTool::viewportsWithFoundNomenclature() {
    QList<MdiCubeViewport *> viewports;
    for (const std::unique_ptr<ViewportFeatureDisplay> &display : m_foundNomenclature) {
      if (display->sourceViewport()) viewports.append(display->sourceViewport());
    }
    return viewports;
  }


  QString FeatureNomenclatureTool::settingsFileName() {
    return FileName("$HOME/.Tavi/cubescope/nomenclature.config").expanded();
  }


  // Gives null when the parent is not a widget, and the dialogs then open without a parent.
  QWidget *FeatureNomenclatureTool::dialogParent() const {
    return qobject_cast<QWidget *>(parent());
  }


  // The workspace is tested first because the viewport list is reached through it.
  void FeatureNomenclatureTool::repaintViewports() {
    if (!workspace()) return;
    for (MdiCubeViewport *viewport : *cubeViewportList()) {
      repaintViewport(viewport);
    }
  }


  void FeatureNomenclatureTool::repaintViewport(MdiCubeViewport *viewport) {
    // The drawing surface is the inner widget of the scroll area, so that one is updated. update
    // schedules a paint, and several calls in a row are merged into one.
    viewport->viewport()->update();
  }


  bool FeatureNomenclatureTool::isOpen(MdiCubeViewport *viewport) {
    return viewport && workspace() && cubeViewportList()->contains(viewport);
  }


  // Returns the end iterator if no query runs for the viewport. findMissingNomenclature starts
  // none for a viewport that has one, so there is at most one to find.
  std::vector<FeatureNomenclatureTool::Searcher>::iterator
  FeatureNomenclatureTool::findSearcher(MdiCubeViewport *viewport) {
    return std::find_if(m_nomenclatureSearchers.begin(), m_nomenclatureSearchers.end(),
                        [viewport](const Searcher &s) { return s.viewport == viewport; });
  }


  // Compares the displays with the open viewports. "left" starts with the viewports that have a
  // display and loses the open ones, so what remains has been closed. With displays for A and B
  // and with B and C open, C is queried and the display of A is removed.
  void FeatureNomenclatureTool::findMissingNomenclature() {
    if (!m_nomenclatureEnabled || !workspace()) return;
    QList<MdiCubeViewport *> left = viewportsWithFoundNomenclature();
    // A copy is walked because the call below can open the disclaimer box, and its event loop may
    // change the workspace's list.
    const QVector<MdiCubeViewport *> open = *cubeViewportList();
    for (MdiCubeViewport *viewport : open) {
      left.removeAll(viewport);
      if (!viewportFeaturesFound(viewport) && findSearcher(viewport) == m_nomenclatureSearchers.end()) {
        findMissingNomenclature(viewport);
      }
    }

    bool removed = false;
    for (MdiCubeViewport *viewport : left) {
      removeFeatureDisplay(viewport);
      removed = true;
    }
    // Displays whose viewports were destroyed have no viewport left to name them.
    const size_t before = m_foundNomenclature.size();
    removeClosedDisplays();
    removed = removed || m_foundNomenclature.size() != before;
    // The list is filled again just when a display went, since that means projecting the features
    // of the remaining viewports once more.
    if (removed) rebuildFeaturesCombo();
  }


  // Starts the query for one viewport. If there is no ground map, no ground range or no target
  // name, the viewport is marked as done with an empty display, so that later updates do not try
  // it again and again.
  void FeatureNomenclatureTool::findMissingNomenclature(MdiCubeViewport *viewport) {
    try {
      UniversalGroundMap *groundMap = viewport->universalGroundMap();
      if (!groundMap) {
        viewportDone(viewport);
        return;
      }

      QString target;
      // The camera's target is preferred; a projected cube without a camera has its target in the
      // mapping group.
      if (viewport->camera()) {
        target = viewport->camera()->target()->name();
      }
      else if (viewport->projection()) {
        const PvlGroup mapping = viewport->projection()->Mapping();
        if (mapping.hasKeyword("TargetName")) target = mapping["TargetName"][0];
      }

      Latitude minLat, maxLat;
      Longitude minLon, maxLon;
      if (!groundMap->GroundRange(viewport->cube(), minLat, maxLat, minLon, maxLon, true) ||
          target.isEmpty()) {
        viewportDone(viewport);
        return;
      }

      FeatureNomenclature *query = new FeatureNomenclature;
      connect(query, &FeatureNomenclature::featuresIdentified, this,
              &FeatureNomenclatureTool::featuresIdentified);
      // The query is listed before it is sent, because featuresIdentified ignores a searcher it
      // cannot find. toolStateChanged then shows the progress bar and locks the check box.
      m_nomenclatureSearchers.push_back({viewport, query});
      toolStateChanged();
      query->queryFeatures(target.toUpper(), minLat, minLon, maxLat, maxLon);
    }
    catch (IException &) {
      // The exception may come before or after the query was listed. viewportDone handles both, as
      // it removes an entry if there is one.
      viewportDone(viewport);
    }
  }


  // Marks a viewport as dealt with, whether or not a query ran for it. Afterwards an open viewport
  // has a display, and that keeps findMissingNomenclature from asking for it again.
  void FeatureNomenclatureTool::viewportDone(MdiCubeViewport *viewport) {
    auto entry = findSearcher(viewport);
    if (entry != m_nomenclatureSearchers.end()) {
      if (entry->query) entry->query->deleteLater();
      m_nomenclatureSearchers.erase(entry);
    }

    if (isOpen(viewport)) {
      if (viewportFeaturesFound(viewport)) {
        // The positions depend on the visible part of the cube, so a change of the screen reports
        // them as outdated. The unique connection keeps repeated calls from adding a second one;
        // Qt supports this for member functions but not for lambdas.
        connect(viewport, &CubeViewport::screenPixelsChanged, this,
                &FeatureNomenclatureTool::nomenclaturePositionsOutdated, Qt::UniqueConnection);
      }
      else {
        m_foundNomenclature.emplace_back(new ViewportFeatureDisplay(
            this, viewport, QList<FeatureNomenclature::Feature>(), m_extentType));
      }
    }
    toolStateChanged();
  }


  // Fills the list with the features of one viewport. It has two callers: featuresIdentified, with
  // a finished query from which a display is made, and rebuildFeaturesCombo, where the query is
  // long gone and the existing display supplies the features.
  void FeatureNomenclatureTool::featuresForViewportFound(MdiCubeViewport *viewport) {
    if (!viewport) return;

    QList<FeatureNomenclature::Feature> features;
    auto entry = findSearcher(viewport);
    if (entry != m_nomenclatureSearchers.end()) {
      if (entry->query->hasResult()) {
        features = entry->query->features();
      }
      else if (m_nomenclatureEnabledCheckBox) {
        // No result means that the request or its XML failed, not that the area has no features.
        // Nomenclature is switched off through the check box, while the code below still adds an
        // empty display for the viewport.
        m_nomenclatureEnabledCheckBox->setChecked(false);
      }
    }

    ViewportFeatureDisplay *display = viewportFeatureDisplay(viewport);
    if (!display) {
      m_foundNomenclature.emplace_back(
          new ViewportFeatureDisplay(this, viewport, features, m_extentType));
      display = m_foundNomenclature.back().get();
    }
    // The loop works on this local copy, since a cancel or an event during the dialog can destroy
    // the display.
    features = display->features();

    // The dialog runs events, in which the viewport may close and let its
    // cube go: its names are read first, and the loop ends with it.
    const QString cubeName = viewport->cube()->fileName();
    const QString itemCubeName = FileName(cubeName).name();
    const QPointer<MdiCubeViewport> guarded(viewport);
    QProgressDialog progress(
        tr("Projecting Features for [%1]").arg(cubeName.mid(cubeName.lastIndexOf('/') + 1)),
        QString(), 0, 100, nullptr);
    progress.setWindowModality(Qt::WindowModal);

    for (int i = 0; i < features.size(); i++) {
      // Whole percents, so that the dialog is touched at most a hundred times: of 250 features,
      // numbers 0 to 2 give 0 and numbers 3 and 4 give 1. An empty list does not enter the loop,
      // so there is no division by zero.
      const int percent = static_cast<int>(std::floor(i * 100.0 / features.size()));
      if (percent != progress.value()) progress.setValue(percent);

      if (progress.wasCanceled()) {
        // A cancel discards the queries and displays of all viewports, not just this one. The
        // searchers go before the check box is cleared, because its handler calls
        // toolStateChanged, which unlocks the controls only when no query is left.
        clearSearchers();
        m_foundNomenclature.clear();
        if (m_foundFeaturesCombo) m_foundFeaturesCombo->clear();
        if (m_nomenclatureEnabledCheckBox) m_nomenclatureEnabledCheckBox->setChecked(false);
        return;
      }

      if (!isOpen(guarded) || !guarded->cube()) return;
      // Unapproved features stay in the display and are left out of the list alone, so a later
      // change of the setting can bring them back.
      if (m_showApprovedOnly && features[i].status() != FeatureNomenclature::Approved) continue;
      insertFeature(viewport, itemCubeName, features[i]);
    }
  }


  // Keeps the list sorted by target and, within a target, by text without regard to case. The
  // first feature of a target also brings a gray header and a separator line. Without a tool bar
  // there is no list, and nothing happens.
  void FeatureNomenclatureTool::insertFeature(MdiCubeViewport *viewport, const QString &cubeName,
                                              const FeatureNomenclature::Feature &feature) {
    QComboBox *combo = m_foundFeaturesCombo;
    if (!combo) return;
    const QString text = feature.cleanName() + " (" + cubeName + ")";
    const QString target = feature.target().toUpper();

    // Finds the first entry the new one must precede. Say entries 1 to 3 are the MARS header, the
    // line and "Gale (a.cub)". "Apollo (a.cub)" passes 1 and 2, which have no viewport, and stops
    // at 3. A MOON feature passes them all and goes to the end.
    int j = 1;
    if (combo->count() > 0) {
      for (; j < combo->count(); j++) {
        const QVariantMap item = combo->itemData(j).toMap();
        const QString itemTarget = item.value("Target").toString();
        if (target < itemTarget) break;
        if (target == itemTarget && itemViewport(item) &&
            text.compare(combo->itemText(j), Qt::CaseInsensitive) < 0) {
          break;
        }
      }
    }

    const QString previousTarget =
        j - 1 < combo->count() ? combo->itemData(j - 1).toMap().value("Target").toString()
                               : QString();
    // A different target just before the chosen place means that this is the first feature of its
    // group. After the MARS entries 1 to 3, a MOON feature gets its header at 4, its line at 5 and
    // itself at 6. Headers carry the target too, so the comparison also works right behind them.
    if (previousTarget != target) {
      QVariantMap group;
      group["Target"] = target;
      QString header = target;
      if (!feature.controlNet().isEmpty()) header += " (" + feature.controlNet() + ")";
      combo->insertItem(j, header, group);
      combo->insertItem(j + 1, "-----------", group);
      combo->setItemData(j, QColor(Qt::gray), Qt::ForegroundRole);
      combo->setItemData(j + 1, QColor(Qt::gray), Qt::ForegroundRole);
      j += 2;
    }

    QVariantMap item;
    // The item holds what centerOnSelectedFeature needs later. The viewport is also the mark by
    // which feature entries are told from headers.
    item["Feature"] = QVariant::fromValue(feature);
    item["Viewport"] = QVariant::fromValue(viewport);
    item["Target"] = target;
    combo->insertItem(j, text, item);
  }


  void FeatureNomenclatureTool::rebuildFeaturesCombo() {
    if (!m_foundFeaturesCombo) return;
    m_foundFeaturesCombo->clear();
    // Clearing took the blank first entry away as well; it has to be back before insertFeature
    // runs.
    m_foundFeaturesCombo->addItem("");
    for (MdiCubeViewport *viewport : viewportsWithFoundNomenclature()) {
      // A cancel in one viewport's projection discards every display.
      if (!viewportFeaturesFound(viewport)) break;
      featuresForViewportFound(viewport);
    }
  }


  void FeatureNomenclatureTool::removeFeatureDisplay(MdiCubeViewport *viewport) {
    // Walks from the back, so that erasing an entry does not shift one still to be visited. The
    // test before the decrement lets the unsigned index stop after 0.
    for (size_t i = m_foundNomenclature.size(); i-- > 0;) {
      if (m_foundNomenclature[i]->sourceViewport() == viewport) {
        m_foundNomenclature.erase(m_foundNomenclature.begin() + i);
      }
    }
  }


  void FeatureNomenclatureTool::removeClosedDisplays() {
    // The display of a destroyed viewport reports null as its source, so null selects exactly
    // these.
    removeFeatureDisplay(nullptr);
  }


  // Deletion is deferred because this can run inside a signal of one of these queries, when the
  // progress dialog is canceled.
  void FeatureNomenclatureTool::clearSearchers() {
    for (Searcher &searcher : m_nomenclatureSearchers) {
      if (searcher.query) searcher.query->deleteLater();
    }
    m_nomenclatureSearchers.clear();
  }


  // Sets the controls from the list of running queries and the enabled flag. While a query runs,
  // the check box is locked and the busy bar shows. It must be called after a change to either,
  // and it may open the modal disclaimer when nothing is running.
  void FeatureNomenclatureTool::toolStateChanged() {
    if (m_nomenclatureSearchers.empty()) {
      if (m_nomenclatureEnabledCheckBox) m_nomenclatureEnabledCheckBox->setEnabled(true);
      if (m_queryingProgress) m_queryingProgress->setVisible(false);
      if (m_nomenclatureCenterButton) m_nomenclatureCenterButton->setEnabled(m_nomenclatureEnabled);
      if (m_nomenclatureEnabled && !m_disclaimedAlready) showDisclaimer();
    }
    else {
      if (m_nomenclatureEnabledCheckBox) m_nomenclatureEnabledCheckBox->setEnabled(false);
      if (m_queryingProgress) m_queryingProgress->setVisible(true);
    }
    if (m_nomenclatureAction) m_nomenclatureAction->setChecked(m_nomenclatureEnabled);
    // Comes last, so that the center button ends up matching the chosen entry.
    featureSelected();
  }


  // Each value falls back on the member's present content when its key is absent, so a first start
  // without a settings file keeps the constructor's defaults.
  void FeatureNomenclatureTool::readSettings() {
    QSettings settings(SettingsFile::checked(settingsFileName()), QSettings::NativeFormat);
    bool converted = false;
    const int size = settings.value("fontSize", m_fontSize).toInt(&converted);
    // A size no font can take would warn at every paint; the current one stays.
    if (converted && size > 0) m_fontSize = size;
    m_fontColor = settings.value("fontColor", m_fontColor).value<QColor>();
    m_defaultEnabled = settings.value("defaultEnabled", m_defaultEnabled).toBool();
    m_disclaimedAlready = settings.value("disclaimerShown", m_disclaimedAlready).toBool();
    m_showApprovedOnly = settings.value("showApprovedOnly", m_showApprovedOnly).toBool();
    const int type = settings.value("vectorsShown", static_cast<int>(m_extentType)).toInt();
    // The number is checked before it becomes an enumerator; one outside None to Box means None.
    m_extentType = type >= None && type <= Box ? static_cast<VectorType>(type) : None;
  }


  // Writes the full set of values at each change. The keys must match those in readSettings, or a
  // value silently returns to its default at the next start.
  void FeatureNomenclatureTool::writeSettings() {
    QSettings settings(SettingsFile::checked(settingsFileName()), QSettings::NativeFormat);
    settings.setValue("fontSize", m_fontSize);
    settings.setValue("fontColor", m_fontColor);
    settings.setValue("defaultEnabled", m_defaultEnabled);
    settings.setValue("disclaimerShown", m_disclaimedAlready);
    settings.setValue("showApprovedOnly", m_showApprovedOnly);
    settings.setValue("vectorsShown", static_cast<int>(m_extentType));
  }
}
