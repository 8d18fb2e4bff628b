/*
 * Shows the network's points or the cube list's cubes as rows, narrows them by filters and starts
 * actions on the selected ones. Two lists of positions, one for points and one for cubes, are the
 * state behind the rows: resetList() fills them, the filters shorten them in place, and
 * filterList() draws the rows from the list of the current mode. Row and position must keep the
 * same order, since positionOfRow() turns one into the other. When the network changes,
 * refreshList() mends the positions and runs the active filter again. Requests to open or edit go
 * out as signals, while ignoring and deleting change the network here and then announce it.
 */
#include "PteditNavTool.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTabWidget>

#include "ControlNet.h"
#include "ControlPoint.h"
#include "FileName.h"
#include "FrontWindow.h"
#include "IException.h"
#include "PteditCubeDistanceFilter.h"
#include "PteditCubeNameFilter.h"
#include "PteditCubePointsFilter.h"
#include "PteditPointCubeNameFilter.h"
#include "PteditPointDistanceFilter.h"
#include "PteditPointGoodnessFilter.h"
#include "PteditPointIdFilter.h"
#include "PteditPointImagesFilter.h"
#include "PteditPointMeasureFilter.h"
#include "PteditPointRangeFilter.h"
#include "PteditPointRegistrationErrorFilter.h"
#include "PteditPointTrueupErrorFilter.h"
#include "PteditPointTypeFilter.h"
#include "PteditSetAprioriDialog.h"
#include "PteditTool.h"
#include "PteditWaitCursor.h"
#include "SerialNumberList.h"
#include "SettingsFile.h"

namespace Tavi {
  namespace {
    const char *const HelpV =
        "<b>Function: </b> Opens all selected images, or images                "
        "         that are associated with the given point or overlap.         "
        "                 <p><b>Hint: </b> You can select more than one item in"
        "                         the list by using the shift or control key.</"
        "p>";
    const char *const HelpM =
        "<b>Function: </b> Opens the tie tool to modify the                    "
        "      selected point from the list.  This option is only              "
        "            available when the nav tool is in point mode";
    const char *const HelpI =
        "<b>Function: </b> Sets the selected points                            "
        "    Ignore = True.  You will not be able to preview                   "
        "             in the Point Editor before their Ignore switch           "
        "                     is set to true.                                <p"
        "><b>Hint: </b> You can select more than one                           "
        "     item in the list by using the shift or control                   "
        "             key.</p>";
    const char *const HelpD =
        "<b>Function: </b> Delete the selected points                          "
        "      from control network.  You will not be able to                  "
        "              preview in the Point Editor before they are             "
        "                   deleted.                                <p><b>Hint:"
        " </b> You can select more than one                                item"
        " in the list by using the shift or control                            "
        "    key.</p>";
    const char *const HelpA =
        "<b>Function: </b> Set the apriori points                              "
        "  and sigmas.                                <p><b>Hint: </b> You can "
        "select more than one                                item in the list b"
        "y using the shift or control                                key.</p>";
    const char *const HelpF =
        "<b>Function: </b> Filters the current list by user                    "
        "         specifications made in the selected filter.                  "
        "           <p><b>Note: </b> Any filter options selected in a          "
        "                   filter that is not showing will be ignored.</p>";
    const char *const HelpS =
        "<b>Function: </b> Resets the list of points,                          "
        "overlaps, or images to the complete initial list.                     "
        "      Any filtering that has been done will be lost.";
    const char *const HelpT0 =
        "<b>Function: </b> Filter points list by                               "
        "       the bundle adjust error value at each                          "
        "             point.  You can filter for points that                   "
        "                   have an error greater than, or less than           "
        "                           the entered value.";
    const char *const HelpT1 =
        "<b>Function: </b> Filter points list by                               "
        "       the registration pixel shift value at each                     "
        "                  point.  You can filter for points that              "
        "                        have an error greater than, or less than      "
        "                                the entered value.  The maximum for al"
        "l                                      measures in the point is used";
    const char *const HelpT3 =
        "<b>Function: </b> Filter points list                                  "
        "    by the number of images that are in                               "
        "        each point. You can filter for                                "
        "              points that have more than the given                    "
        "                    number of images, or less than the                "
        "                      given number of images.  Points with            "
        "                            the exact number of images specified      "
        "                                will not be included in the filtered  "
        "                                    list.";
    const char *const HelpT4 =
        "<b>Function: </b> Filter points list by                               "
        "       their Point Type, Ignore status, or Held status properties";
    const char *const HelpT5 =
        "<b>Function: </b> Filters out points                                  "
        "    that are within a user set range lat/lon                          "
        "            range.";
    const char *const HelpT6 =
        "<b>Function: </b> Filter points list by                               "
        "       a user specified maximum distance from                         "
        "             any other point.";
    const char *const HelpT7 =
        "<b>Function: </b> Filter points list by                               "
        "       the properties of their measures. User may                     "
        "                 filter by Measure Type or Ignore status.             "
        "                         If one or more measure from a point is found "
        "to                                      match a selected measure type,"
        " and that measure                                      satisfies the i"
        "gnore status selected, the point                                      "
        "will be left in the filtered list.  More                              "
        "        than one measure type can be selected.                        "
        "              Only one Ignore status may be selected.";
    const char *const HelpT8 =
        "<b>Function: </b> Filter points list by                               "
        "       the goodness of fit.";
    const char *const HelpT9 =
        "<b>Function: </b> Filter points list by                               "
        "       the filenames of cubes. This filter will                       "
        "               show all points contained in a single                  "
        "                    image or all points contained in every            "
        "                          cube selected.";
    const char *const HelpC1 =
        "<b>Function: </b> Filter images list by                               "
        "      the number of points that are in each                           "
        "          image. You can filter for images that have                  "
        "                   more than the given number of points, or           "
        "                          less than the given number of point.        "
        "                              Images with the exact number of points  "
        "                                   specified will not be included in t"
        "he                                     filtered list.";
    const char *const HelpC2 =
        "<b>Function: </b> Filter images list by                               "
        "      a user specified distance between points                        "
        "             in the image. This may be calculated in                  "
        "                   meters or by pixel distance.";

    //! A confirmation with the buttons "&Yes" (the default) and "&No" and no escape; true for Yes.
    bool confirmed(QWidget *parent, const QString &title, const QString &text) {
      // This form of question() returns the index of the pressed button, so 0 is "&Yes".
      return QMessageBox::question(parent, title, text, "&Yes", "&No", QString(), 0, -1) == 0;
    }

    void information(QWidget *parent, const QString &title, const QString &text) {
      QMessageBox::information(parent, title, text, QMessageBox::Ok);
    }
  }


  PteditNavTool::PteditNavTool(PteditTool *pteditTool, QWidget *parent)
      : Tool(parent), m_pteditTool(pteditTool), m_filtered(false), m_aprioriDialog(nullptr),
        m_listedPointCount(0) {
    // The dialog comes first, because the slots joined here and later work on its widgets.
    createNavigationDialog(parent);
    // Joined here, before any outside listener can be, so after a delete the rows are renewed
    // before the other tools hear of it.
    connect(this, &PteditNavTool::deletedPoints, this, &PteditNavTool::refreshList);
  }


  // Size and place are stored when the navigator goes, so the next one opens where this one was
  // left.
  PteditNavTool::~PteditNavTool() {
    writeSettings();
  }


  // Handed out by reference on purpose: the filters shorten this very list, and filterList() then
  // draws from it.
  QList<int> &PteditNavTool::filteredPoints() {
    return m_filteredPoints;
  }


  const QList<int> &PteditNavTool::filteredPoints() const {
    return m_filteredPoints;
  }


  QList<int> &PteditNavTool::filteredImages() {
    return m_filteredImages;
  }


  const QList<int> &PteditNavTool::filteredImages() const {
    return m_filteredImages;
  }


  // The network stays with the point editor tool and is fetched at each use, so no pointer here
  // can go out of date.
  ControlNet *PteditNavTool::controlNet() {
    return m_pteditTool->controlNet();
  }


  const ControlNet *PteditNavTool::controlNet() const {
    return m_pteditTool->controlNet();
  }


  SerialNumberList *PteditNavTool::serialNumberList() {
    return m_pteditTool->serialNumberList();
  }


  const SerialNumberList *PteditNavTool::serialNumberList() const {
    return m_pteditTool->serialNumberList();
  }


  QWidget *PteditNavTool::parentWidget() const {
    return qobject_cast<QWidget *>(parent());
  }


  // The combo box is the one place that holds the mode: index 0 is Points, index 1 is Cubes.
  bool PteditNavTool::pointsMode() const {
    return m_listCombo->currentIndex() == 0;
  }


  QPushButton *PteditNavTool::createButton(const QString &text, const QString &toolTip,
                                           const QString &whatsThis) {
    QPushButton *button = new QPushButton(text);
    button->setToolTip(toolTip);
    button->setWhatsThis(whatsThis);
    // Push buttons in a dialog are auto-default by themselves, so Enter in a filter's field could
    // press one of the action buttons; this turns that off.
    button->setAutoDefault(false);
    return button;
  }


  // Builds the widgets without parents first; the grid and the button row then hand them to the
  // dialog. The steps at the end depend on this order, because the filters go into the stack and
  // the window's size is worked out from the finished layout.
  void PteditNavTool::createNavigationDialog(QWidget *parent) {
    m_listCombo = new QComboBox;
    // The order of the two entries must match the pages of m_filterStack, which is switched by the
    // same index.
    m_listCombo->addItem("Points");
    m_listCombo->addItem("Cubes");
    m_listWidget = new QListWidget;
    m_listWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QLabel *filtersLabel = new QLabel("Filters");
    filtersLabel->setAlignment(Qt::AlignHCenter);
    m_filterStack = new QStackedWidget;

    // The three slots run in this order when the user picks an entry: the filter tabs change, the
    // rows are redrawn for the new mode, and the buttons follow. Setting the index from code does
    // not send activated(), so such a change would need these calls made by hand.
    connect(m_listCombo, qOverload<int>(&QComboBox::activated), m_filterStack,
            &QStackedWidget::setCurrentIndex);
    connect(m_listCombo, qOverload<int>(&QComboBox::activated), this,
            &PteditNavTool::filterList);
    connect(m_listCombo, qOverload<int>(&QComboBox::activated), this,
            &PteditNavTool::enableButtons);

    m_filterCountLabel = new QLabel("Filter Count: ");

    QPushButton *view = createButton("&View Cube(s)", "Open Selected Images", HelpV);
    connect(view, &QPushButton::clicked, this, qOverload<>(&PteditNavTool::load));
    m_tieButton = createButton("&Modify Point", "Modify Selected Point", HelpM);
    connect(m_tieButton, &QPushButton::clicked, this, &PteditNavTool::tie);
    m_ignoreButton = createButton("&Ignore Points", "Set selected points to Ignore", HelpI);
    connect(m_ignoreButton, &QPushButton::clicked, this, &PteditNavTool::ignorePoints);
    m_deleteButton = createButton("&Delete Points", "Set selected points to Delete", HelpD);
    connect(m_deleteButton, &QPushButton::clicked, this, &PteditNavTool::deletePoints);
    m_aprioriButton = createButton("&Set Apriori/Sigmas", "Set selected points apriori/sigmas",
                                   HelpA);
    connect(m_aprioriButton, &QPushButton::clicked, this, &PteditNavTool::aprioriDialog);
    m_filterButton = createButton("&Filter", "Filter Current List", HelpF);
    // Turned back on for this one button of the row, so Enter applies the filter.
    m_filterButton->setAutoDefault(true);
    connect(m_filterButton, &QPushButton::clicked, this, &PteditNavTool::filter);
    QPushButton *showAll = createButton(
        "&Show All", "Reset the Current List to show all the values in the list", HelpS);
    // Listing everything again also clears m_filtered, so later refreshes no longer run a filter.
    connect(showAll, &QPushButton::clicked, this, &PteditNavTool::resetList);
    connect(showAll, &QPushButton::clicked, this, &PteditNavTool::resetFilter);

    QHBoxLayout *buttons = new QHBoxLayout;
    for (QPushButton *button : {view, m_tieButton, m_ignoreButton, m_deleteButton,
                                m_aprioriButton, m_filterButton, showAll}) {
      buttons->addWidget(button);
    }

    createFilters();
    m_filterStack->adjustSize();

    m_navDialog = new QDialog(parent);
    m_navDialog->setWindowTitle("Control Network Navigator");
    QGridLayout *grid = new QGridLayout(m_navDialog);
    grid->addWidget(m_listCombo, 0, 0);
    grid->addWidget(filtersLabel, 0, 1);
    grid->addWidget(m_listWidget, 1, 0);
    grid->addWidget(m_filterStack, 1, 1);
    grid->addWidget(m_filterCountLabel, 2, 0);
    grid->addLayout(buttons, 3, 0, 1, 2);

    // Comes last because it also shows the window: its size and centring need the complete layout.
    readSettings(parent);
  }


  // Creates the filters from two tables, one row per tab, in the order the tabs appear. The
  // filters are made without a parent, and the tab widgets take them over when they are inserted.
  void PteditNavTool::createFilters() {
    struct Tab {
      PteditFilter *filter;
      const char *title;
      const char *toolTip;
      const char *whatsThis;
    };
    // Kept in a variable of its own because this filter needs one more connection in the loop
    // below.
    PteditPointCubeNameFilter *cubeNames = new PteditPointCubeNameFilter(this);
    const Tab pointTabs[] = {
        {new PteditPointTrueupErrorFilter(this), "&Trueup Errors",
         "Filter Points by Trueup Error", HelpT0},
        {new PteditPointRegistrationErrorFilter(this), "&Registration Errors",
         "Filter Points by Registration Error", HelpT1},
        {new PteditPointIdFilter(this), "&Point ID", "Filter Points by PointID", nullptr},
        {new PteditPointImagesFilter(this), "&Number of Measures",
         "Filter Points by Number of Images", HelpT3},
        {new PteditPointTypeFilter(this), "Point Properties",
         "Filter Points by Listed Properties", HelpT4},
        {new PteditPointRangeFilter(this), "&Range", "Filter Points by Range", HelpT5},
        {new PteditPointDistanceFilter(this), "Dist&ance", "Filter Points by Distance", HelpT6},
        {new PteditPointMeasureFilter(this), "Measure Properties",
         "Filter Points by Listed Measure Properties", HelpT7},
        {new PteditPointGoodnessFilter(this), "&Goodness of Fit",
         "Filter Points by the Goodness of Fit of its measures", HelpT8},
        {cubeNames, "&Cube Name(s)", "Filter Points by Cube FileName(s)", HelpT9},
    };
    const Tab cubeTabs[] = {
        {new PteditCubeNameFilter(this), "&Cube Name", "Filter Images by Cube Name", nullptr},
        {new PteditCubePointsFilter(this), "&Number of Points",
         "Filter Images by Number of Points", HelpC1},
        {new PteditCubeDistanceFilter(this), "Dist&ance",
         "Filter Images by Distance between Points", HelpC2},
    };

    QTabWidget *points = new QTabWidget;
    // The bound is the number of rows in pointTabs; a tab added to the table needs it raised, as
    // the 3 of the cube loop does for cubeTabs.
    for (int i = 0; i < 10; i++) {
      const Tab &tab = pointTabs[i];
      // A filter shortens the position list and sends this signal; the rows change through
      // filterList() in answer to it.
      connect(tab.filter, &PteditFilter::filteredListModified, this, &PteditNavTool::filterList);
      if (tab.filter == cubeNames) {
        // This filter offers cubes to choose from, so it has to hear when another cube list is
        // opened; resetCubeList() sends the signal.
        connect(this, &PteditNavTool::serialListModified, cubeNames,
                &PteditPointCubeNameFilter::createCubeList);
      }
      points->insertTab(i, tab.filter, tab.title);
      points->setTabToolTip(i, tab.toolTip);
      // Some tabs have no help text, marked by a null pointer.
      if (tab.whatsThis) points->setTabWhatsThis(i, tab.whatsThis);
    }
    QTabWidget *cubes = new QTabWidget;
    for (int i = 0; i < 3; i++) {
      const Tab &tab = cubeTabs[i];
      connect(tab.filter, &PteditFilter::filteredListModified, this, &PteditNavTool::filterList);
      cubes->insertTab(i, tab.filter, tab.title);
      cubes->setTabToolTip(i, tab.toolTip);
      if (tab.whatsThis) cubes->setTabWhatsThis(i, tab.whatsThis);
    }
    // Page 0 is for points and page 1 for cubes, the same numbers as in the combo box;
    // currentFilter() counts on it too.
    m_filterStack->insertWidget(0, points);
    m_filterStack->insertWidget(1, cubes);
  }


  // The program's name is part of the path, so programs that share the navigator keep separate
  // window settings.
  QString PteditNavTool::settingsFileName() const {
    return FileName("$HOME/.Tavi/" + QCoreApplication::applicationName() + "/NavTool.config")
        .expanded();
  }


  void PteditNavTool::readSettings(QWidget *parent) {
    QSettings settings(SettingsFile::checked(settingsFileName()), QSettings::NativeFormat);
    // No stored size reads as an invalid one: the window takes its layout's smallest size,
    // which the layout gives it here as it would when shown.
    m_navDialog->resize(settings.value("size").toSize());
    // Run before the centring below, which uses the window's width and height.
    m_navDialog->layout()->activate();
    // Centred on the parent's own area, which stays where it is when the parent's window
    // is made (its frame, which pos() gives, is known only then).
    QPoint position;
    if (parent) {
      // For a parent of 1000 by 800 at (100, 50) on the screen and a window of 600 by 400, the
      // middle is (600, 450) and the corner lands at (300, 250). Without a parent the place stays
      // (0, 0), and a stored place wins over both.
      position = parent->mapToGlobal(QPoint(parent->width() / 2, parent->height() / 2)) -
                 QPoint(m_navDialog->width() / 2, m_navDialog->height() / 2);
    }
    // Placed before it shows, the place is the frame's: moved once shown, a window partly
    // off the screen is pushed in by its frame, and every reading of the place it was left
    // at put it elsewhere.
    m_navDialog->move(settings.value("pos", position).toPoint());
    m_navDialog->show();
  }


  void PteditNavTool::writeSettings() const {
    // The window belongs to the parent widget and may be deleted before the navigator; then there
    // is nothing left to measure.
    if (!m_navDialog) return;
    QSettings settings(SettingsFile::checked(settingsFileName()), QSettings::NativeFormat);
    settings.setValue("size", m_navDialog->size());
    // pos() includes the frame, as move() in readSettings() expects, so the window does not creep
    // by the frame's size from one run to the next.
    settings.setValue("pos", m_navDialog->pos());
  }


  // Makes both lists complete again, whichever mode is showing, so switching between points and
  // cubes after a reset finds the other list complete as well.
  void PteditNavTool::resetList() {
    // Cleared before the early return, so even without a cube list a former filter is no longer
    // counted as active.
    m_filtered = false;
    if (!serialNumberList()) return;
    m_listWidget->setCurrentRow(-1);
    m_listWidget->clear();
    listAllPoints();
    m_filteredImages.clear();
    for (int i = 0; i < serialNumberList()->size(); i++) m_filteredImages << i;
    // Draws the rows and the count for the mode that is showing.
    filterList();
  }


  // Redraws the rows from the stored positions without changing them. Each position must be valid
  // for the current network or cube list, so after a deletion listAllPoints() has to run first.
  void PteditNavTool::filterList() {
    if (!serialNumberList()) return;
    // With no current row, setAprioriDialogPoints() returns at once if clearing the rows changes
    // the selection, so the dialog is not handed rows that are about to go.
    m_listWidget->setCurrentRow(-1);
    m_listWidget->clear();
    if (pointsMode()) {
      // A double-click edits a point but opens a cube, so the meaning of the other mode is taken
      // off before this one is joined.
      disconnect(m_listWidget, &QListWidget::itemDoubleClicked, this,
                 qOverload<QListWidgetItem *>(&PteditNavTool::load));
      // This method runs many times in the same mode; without the unique connection one
      // double-click would call the slot once per run.
      connect(m_listWidget, &QListWidget::itemDoubleClicked, this, &PteditNavTool::editPoint,
              Qt::UniqueConnection);
      ControlNet *net = controlNet();
      for (int position : m_filteredPoints) {
        const ControlPoint *point = (*net)[position];
        // The row's text is the point id, which updateEditPoint() searches for and deletePoints()
        // deletes by.
        QListWidgetItem *row = new QListWidgetItem(point->GetId());
        row->setToolTip(QString::number(point->GetNumMeasures()) + " image(s) in point");
        m_listWidget->addItem(row);
      }
      // Shows rows against the whole network: 12 listed points out of 340 read "12 / 340".
      m_filterCountLabel->setText("Filter Count: " + QString::number(m_listWidget->count()) +
                                  " / " + QString::number(net->GetNumPoints()));
      // Clearing the rows lost the selection, so the row of the point being edited is looked up
      // and selected again.
      updateEditPoint(m_editPointId);
    }
    else {
      disconnect(m_listWidget, &QListWidget::itemDoubleClicked, this,
                 &PteditNavTool::editPoint);
      connect(m_listWidget, &QListWidget::itemDoubleClicked, this,
              qOverload<QListWidgetItem *>(&PteditNavTool::load), Qt::UniqueConnection);
      SerialNumberList *cubes = serialNumberList();
      for (int position : m_filteredImages) {
        // The folder is left off here, so two cubes may show the same text; a row is therefore
        // traced back by its position and not by its name.
        m_listWidget->addItem(FileName(cubes->fileName(position)).name());
      }
      m_filterCountLabel->setText("Filter Count: " + QString::number(m_listWidget->count()) +
                                  " / " + QString::number(cubes->size()));
    }
  }


  // Picks the tab widget by the list's mode and then its front tab, so settings made on hidden
  // tabs play no part in a run.
  PteditFilter *PteditNavTool::currentFilter() const {
    QTabWidget *tabs = qobject_cast<QTabWidget *>(m_filterStack->widget(pointsMode() ? 0 : 1));
    return tabs ? qobject_cast<PteditFilter *>(tabs->currentWidget()) : nullptr;
  }


  // Runs the front filter on the list as it stands, so runs add up until resetList(). The filter
  // reports back through filteredListModified(), which redraws the rows.
  void PteditNavTool::filter() {
    // Set before the run, because refreshList() uses it to decide whether the filter has to be
    // applied again.
    m_filtered = true;
    PteditWaitCursor wait;
    m_filterButton->setEnabled(false);
    // The button comes back on every way out, an error of the network's included.
    struct Enable {
      QPushButton *button;
      ~Enable() {
        button->setEnabled(true);
      }
    } enable{m_filterButton};
    try {
      if (PteditFilter *current = currentFilter()) current->filter();
    }
    catch (...) {
      // A run that fails leaves the lists whole and unfiltered: kept filtered, every
      // refresh would run the same filter again and fail again.
      resetList();
      // Passed on after the lists are whole again: refreshList() catches it, while an error from
      // the button's click goes on to the caller of the slot.
      throw;
    }
  }


  // Gives the positions 0 to n-1 in network order and notes n, against which refreshList() detects
  // that points have gone.
  void PteditNavTool::listAllPoints() {
    m_filteredPoints.clear();
    for (int i = 0; i < controlNet()->GetNumPoints(); i++) m_filteredPoints << i;
    m_listedPointCount = controlNet()->GetNumPoints();
  }


  void PteditNavTool::refreshList() {
    // A point the editor deleted shifts the positions of those after it, so the
    // positions left stand for other points or for none: they are taken afresh
    // from the points left, as after a delete here, and the rows with them, so
    // that rows and positions still agree when the filter refuses to run. Added
    // points go at the end and shift nothing.
    if (controlNet()->GetNumPoints() < m_listedPointCount) {
      // With 10 points listed and one deleted, the network holds 9, which is less than 10, so the
      // positions become 0 to 8.
      listAllPoints();
      filterList();
    }
    // Noted after growth too: if the network goes from 10 to 11 and back to 10, the second change
    // is seen as a loss only because 11 was stored here.
    m_listedPointCount = controlNet()->GetNumPoints();
    // Without a filter the full list is simply built again, which also brings in added points.
    if (!m_filtered) {
      resetList();
      return;
    }
    try {
      filter();
    }
    catch (IException &e) {
      // A refresh is one step of a save or a delete, whose other listeners must
      // still hear of it: the error is told once that operation is done.
      const IException error(e);
      // The lambda carries its own copy, because e is gone by the time the event loop runs it.
      QMetaObject::invokeMethod(this, [error]() { throw error; }, Qt::QueuedConnection);
    }
  }


  // Remembers the id even when no row shows it at present; a later filterList() selects it once
  // its row is back.
  void PteditNavTool::updateEditPoint(QString pointId) {
    m_editPointId = pointId;
    // An empty id means no point is being edited, and the user's selection is left as it is.
    if (pointId.isEmpty()) return;
    // The match is for the whole text and its letter case, so "P1" does not find "P10" or "p1".
    const QList<QListWidgetItem *> rows =
        m_listWidget->findItems(pointId, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (rows.isEmpty()) {
      m_listWidget->clearSelection();
    }
    else {
      // Making the row current also selects it, which in turn passes the point on to an open
      // apriori dialog.
      m_listWidget->setCurrentItem(rows.first());
    }
  }


  // These four buttons act on points and are off in cube mode; viewing, filtering and showing all
  // work in both modes.
  void PteditNavTool::enableButtons() {
    const bool points = pointsMode();
    for (QPushButton *button : {m_tieButton, m_ignoreButton, m_deleteButton, m_aprioriButton}) {
      button->setEnabled(points);
    }
    // The apriori dialog works on selected points, which cube mode does not have.
    if (!points && m_aprioriDialog) m_aprioriDialog->close();
  }


  // Passes the news of another cube list on to the cube name filter of the points tabs.
  void PteditNavTool::resetCubeList() {
    emit serialListModified();
  }


  void PteditNavTool::showNavTool() {
    FrontWindow::show(m_navDialog);
  }


  void PteditNavTool::resetFilter() {
  }


  // Turns a row into a position in the network or the cube list. With the points 2, 5 and 9 left
  // by a filter, row 1 gives position 5; when the list is empty, the row number itself is
  // returned.
  int PteditNavTool::positionOfRow(int row) const {
    const QList<int> &positions = pointsMode() ? m_filteredPoints : m_filteredImages;
    return positions.isEmpty() ? row : positions[row];
  }


  // Sends one signal per selected row, with the point itself in point mode and the serial number
  // in cube mode. The file tool answers by activating or opening the cubes.
  void PteditNavTool::load() {
    if (!serialNumberList()) return;
    const QList<QListWidgetItem *> selected = m_listWidget->selectedItems();
    if (selected.isEmpty()) {
      information(parentWidget(), "Error", "No file selected to load.");
      return;
    }
    PteditWaitCursor wait;
    for (QListWidgetItem *item : selected) {
      const int position = positionOfRow(m_listWidget->row(item));
      if (pointsMode()) {
        emit loadPointImages((*controlNet())[position]);
      }
      else {
        emit loadImage(serialNumberList()->serialNumber(position));
      }
    }
  }


  // Uses the selection and not the item passed in, so a double-click does the same as the View
  // button.
  void PteditNavTool::load(QListWidgetItem *) {
    load();
  }


  // Editing takes one point at a time, so none or several selected rows end in a message and no
  // signal.
  void PteditNavTool::tie() {
    const QList<QListWidgetItem *> selected = m_listWidget->selectedItems();
    if (selected.size() > 1) {
      information(parentWidget(), "Error", "Only one point can be modified at a time");
      return;
    }
    if (selected.isEmpty()) {
      information(parentWidget(), "Error", "No point selected to modify.");
      return;
    }
    emit modifyPoint((*controlNet())[positionOfRow(m_listWidget->row(selected.first()))]);
  }


  // Takes the row that was double-clicked, whatever else is selected, so the checks of tie() are
  // not needed.
  void PteditNavTool::editPoint(QListWidgetItem *item) {
    emit modifyPoint((*controlNet())[positionOfRow(m_listWidget->row(item))]);
  }


  // Asks first, then tries each selected point. The rows stay as they are, since ignoring a point
  // shifts no positions.
  void PteditNavTool::ignorePoints() {
    if (!serialNumberList()) return;
    if (m_listWidget->currentRow() < 0) {
      information(parentWidget(), "Error", "No point selected to ignore");
      return;
    }
    const QList<QListWidgetItem *> selected = m_listWidget->selectedItems();
    const int chosen = selected.size();
    if (!confirmed(parentWidget(), "Control Network Navigator - Ignore Points",
                   "You have chosen to set " + QString::number(chosen) +
                       " point(s) to ignore. Do you want to continue?")) {
      return;
    }
    PteditWaitCursor wait;
    int locked = 0;
    for (QListWidgetItem *item : selected) {
      ControlPoint *point = (*controlNet())[positionOfRow(m_listWidget->row(item))];
      // An edit-locked point refuses the change and is counted for the message.
      if (point->SetIgnored(true) == ControlPoint::PointLocked) locked++;
      // Sent for each selected point, locked ones included, so the editor can renew what it shows
      // of them.
      emit pointChanged(point->GetId());
    }
    if (locked > 0) {
      information(parentWidget(), "EditLocked Points",
                  QString::number(locked) + " / " + QString::number(chosen) +
                      " points are EditLocked and were not set to Ignored.");
    }
    wait.restore();
    // With 2 of 5 points locked, three have changed and the network counts as modified; with 5 of
    // 5 locked nothing has changed, and no signal is sent.
    if (locked != chosen) emit netChanged();
  }


  // Deletes by id after a confirmation, then rebuilds the positions before anyone is told.
  // Edit-locked points stay in the network and are reported.
  void PteditNavTool::deletePoints() {
    if (!serialNumberList()) return;
    const QList<QListWidgetItem *> selected = m_listWidget->selectedItems();
    if (selected.isEmpty()) {
      information(parentWidget(), "Error", "No point selected to delete");
      return;
    }
    const int chosen = selected.size();
    if (!confirmed(parentWidget(), "Control Network Navigator - Delete Points",
                   "You have chosen to delete " + QString::number(chosen) +
                       " point(s). Do you want to continue?")) {
      return;
    }
    // By id: the positions of later rows shift as points go.
    QStringList ids;
    for (QListWidgetItem *item : selected) ids << item->text();
    int locked = 0;
    for (const QString &id : ids) {
      if (controlNet()->DeletePoint(id) == ControlPoint::PointLocked) locked++;
    }
    if (locked > 0) {
      information(parentWidget(), "EditLocked Points",
                  QString::number(locked) + " / " + QString::number(chosen) +
                      " points are EditLocked and were not deleted.");
    }
    // Deleting has shifted the positions, so they are taken afresh before the signal. This stores
    // the new count as well, so refreshList() goes straight on to either a full list or a new run
    // of the filter over all remaining points.
    listAllPoints();
    // Leads to refreshList() first and then to the listeners joined from outside.
    emit deletedPoints();
    emit netChanged();
  }


  // The dialog is made at the first call and kept; later calls bring the same one forward, so its
  // connections are made once.
  void PteditNavTool::aprioriDialog() {
    if (!serialNumberList()) return;
    if (!m_aprioriDialog) {
      m_aprioriDialog = new PteditSetAprioriDialog(m_pteditTool);
      // It outlives the navigator, not the editor's windows it works for.
      QPointer<PteditSetAprioriDialog> dialog(m_aprioriDialog);
      // The guarded pointer turns null if the dialog is already gone, and deleting null does
      // nothing.
      connect(m_navDialog.data(), &QObject::destroyed, [dialog]() { delete dialog.data(); });
      // Called by hand once, because rows selected before the dialog existed send no further
      // signal; the connection below covers later changes.
      setAprioriDialogPoints();
      connect(m_listWidget, &QListWidget::itemSelectionChanged, this,
              &PteditNavTool::setAprioriDialogPoints);
      // The dialog's signals are passed on as the navigator's own, so outside listeners need to
      // join the navigator alone.
      connect(m_aprioriDialog, &PteditSetAprioriDialog::pointChanged, this,
              &PteditNavTool::pointChanged);
      connect(m_aprioriDialog, &PteditSetAprioriDialog::netChanged, this,
              &PteditNavTool::netChanged);
    }
    FrontWindow::show(m_aprioriDialog);
  }


  void PteditNavTool::setAprioriDialogPoints() {
    // Without a current row in point mode the dialog keeps the points it had, for instance while
    // filterList() is clearing the rows.
    if (!m_aprioriDialog || !pointsMode() || m_listWidget->currentRow() < 0) return;
    m_aprioriDialog->setPoints(m_listWidget->selectedItems());
  }
}
