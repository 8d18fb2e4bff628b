/*
 * Runs the nomenclature tool in a workspace with real viewports, while a loopback service stands
 * in for the database. A case usually opens cubes, sets the service's replies, queues answers for
 * the modal boxes, checks the tool's box, waits until the tool is idle and then compares the
 * feature list, the displays, the settings file and the recorded requests. Answers have to be
 * queued before the step that opens a box, since that step does not return until the box is
 * closed. Settings and preferences are read by the tool itself, so cases that start a second tool
 * write them first.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMetaType>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "GuiScreenshot.h"
#include "NomenclatureToolConfigDialog.h"
#include "NomenclatureToolTesting.h"
#include "ToolPad.h"
#include "../viewer/GroundCubes.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! Records the pages the desktop is asked to open, in place of a browser.
  class PageRecorder : public QObject {
      Q_OBJECT

    public:
      // QDesktopServices calls the handler by the name of its slot, so the class needs Q_OBJECT
      // and open() has to remain a slot. The handlers apply to the whole process.
      PageRecorder() {
        QDesktopServices::setUrlHandler("http", this, "open");
        QDesktopServices::setUrlHandler("https", this, "open");
      }

      // The handlers have to go before the object does, or the next page opened would be sent to a
      // deleted receiver.
      ~PageRecorder() override {
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("https");
        // The application's own handler again, as it set it up.
        QDesktopServices::setUrlHandler("http", qApp, "openUrl");
      }

      QList<QUrl> opened;

    public slots:
      void open(const QUrl &url) {
        opened << url;
      }
  };

  /**
   * Gives every progress dialog made while it lives a minimum duration of
   * zero, so that it shows at its second step (Qt shows one only once a
   * long run is expected). It acts when the dialog's own timer joins it:
   * the progress bar exists by then and the duration is not yet in use.
   */
  class ProgressDialogHurry : public QObject {
    public:
      // A filter on the application object sees the events of the objects in its thread, so it
      // also catches dialogs that the tool creates deep inside a call.
      ProgressDialogHurry() {
        qApp->installEventFilter(this);
      }

      ~ProgressDialogHurry() override {
        qApp->removeEventFilter(this);
      }

      bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::ChildAdded) {
          auto *dialog = qobject_cast<QProgressDialog *>(watched);
          // ChildAdded is sent to the parent, so the watched object is the dialog itself. Other
          // objects fail the cast, and children added before the progress bar exists are passed
          // over.
          if (dialog && dialog->findChild<QProgressBar *>()) dialog->setMinimumDuration(0);
        }
        // Returning false lets the event go on to its receiver; this filter looks on and holds
        // nothing back.
        return false;
      }
  };

  // Adds to the window fixture the sets of features and the ways to read positions, labels and
  // menus that several cases share.
  class NomenclatureToolTest : public NomenclatureWindow {
    protected:
      //! Three features of Mars near the middle of a map and one of status 6.
      template <typename Map> QList<ReplyFeature> marsFeatures(Map vp) {
        // The positions are sample and line of the cube; the centring cases expect them back, for
        // example 120 and 40 for gamma. The features are deliberately not in alphabetical order,
        // so that a sorted list can be told from one in reply order.
        ReplyFeature beta = featureAtCube(vp, 100, 50, "beta", 5);
        ReplyFeature alpha = featureAtCube(vp, 140, 70, "Alpha", 20);
        ReplyFeature gamma = featureAtCube(vp, 120, 40, "gamma", 3);
        ReplyFeature hidden = featureAtCube(vp, 110, 80, "Hidden", 8);
        // Status 6 is not an approved one, so this feature is missing from the list until the
        // approval filter is turned off.
        hidden.statusId = "6";
        return {beta, alpha, gamma, hidden};
      }

      //! Forty features along a line of the map, so that their projection takes a while.
      QList<ReplyFeature> fortyFeatures(MdiCubeViewport *vp) {
        QList<ReplyFeature> many;
        for (int i = 0; i < 40; i++) {
          many << featureAtCube(vp, 60 + 3 * i, 60, QString("F%1").arg(i));
        }
        return many;
      }

      //! The feature items' viewports of the combo, in item order.
      QList<MdiCubeViewport *> itemViewports() const {
        QList<MdiCubeViewport *> viewports;
        for (int i = 0; i < combo->count(); i++) {
          // The blank item and the header items have no viewport in their data, so they give a
          // null pointer here and keep their place in the list.
          viewports << combo->itemData(i).toMap().value("Viewport").value<MdiCubeViewport *>();
        }
        return viewports;
      }

      //! The cube position at the middle of the viewport's drawing area.
      static QPointF middle(MdiCubeViewport *vp) {
        double sample = 0, line = 0;
        // The middle is taken in whole pixels and scrolling moves in pixels too, so the cases
        // compare the result with a tolerance of one cube pixel.
        vp->viewportToCube(vp->viewport()->width() / 2, vp->viewport()->height() / 2, sample,
                           line);
        return QPointF(sample, line);
      }

      //! The viewport point of a feature's label centre, from its display.
      QPoint labelCentre(MdiCubeViewport *vp, const QString &name) {
        FeatureNomenclatureTool::ViewportFeatureDisplay *display = tool->viewportFeatureDisplay(vp);
        // Features and display positions are parallel lists: the entry at one index in both
        // belongs to the same feature.
        const QList<FeatureNomenclature::Feature> features = display->features();
        for (int i = 0; i < features.size(); i++) {
          if (features[i].name() == name) return display->displayPositions()[i].textArea().center();
        }
        // ASSERT macros need a void function, so the failure is recorded by hand and a null point
        // is returned.
        ADD_FAILURE() << "no label " << name.toStdString();
        return QPoint();
      }

      /**
       * Right-clicks the point and, once the menu is up, records its entries
       * and picks the one of that text (none for an empty text).
       */
      QStringList chooseFromMenu(MdiCubeViewport *vp, QPoint point, const QString &choice,
                                 const QString &screenshot = QString()) {
        QStringList entries;
        QRect menuGeometry;
        // The timer has to be set before the click. The menu runs its own event loop inside the
        // emit below, and the timer fires in that loop. The emit returns only after the menu has
        // closed, so the captured locals are still alive when the lambda runs.
        QTimer::singleShot(0, [&] {
          QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
          // Without a menu both the entries and the rectangle stay empty, and the geometry check
          // after the click reports it.
          if (!menu) return;
          menuGeometry = menu->geometry();
          QAction *pick = nullptr;
          for (QAction *action : menu->actions()) {
            // A separator is noted as a bar and a disabled entry in parentheses, so one list of
            // texts shows order, grouping and state together.
            entries << (action->isSeparator()  ? QString("|")
                        : action->isEnabled() ? action->text()
                                               : "(" + action->text() + ")");
            if (action->text() == choice) pick = action;
          }
          // The picture has to be taken before an entry is picked, because the click closes the
          // menu.
          if (!screenshot.isEmpty()) GuiScreenshot::save(menu, screenshot);
          if (pick) {
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                              menu->actionGeometry(pick).center());
          }
          else {
            // The menu has to be closed even if nothing is picked, or its event loop would keep
            // the case from going on.
            menu->close();
          }
        });
        // The viewport's signal is emitted directly, so the tool sees the click without a real
        // mouse event passing through the window.
        emit vp->mouseButtonRelease(point, Qt::RightButton);
        // The menu must cover the point 20 pixels below the click, which shows that it opened at
        // the click and that the point was mapped to screen coordinates.
        const QPoint expected = vp->viewport()->mapToGlobal(point) + QPoint(0, 20);
        EXPECT_TRUE(menuGeometry.contains(expected));
        return entries;
      }
  };
}


// Checks the state before any use: the pad button, the controls of the page in their order, the
// menu entry, and the default settings.
TEST_F(NomenclatureToolTest, PadPageAndMenuHoldTheToolsControls) {
  QAction *pad = tool->padAction();
  EXPECT_EQ(pad->toolTip(), "Nomenclature (N)");
  EXPECT_EQ(pad->shortcut(), QKeySequence(Qt::Key_N));
  EXPECT_EQ(pad->objectName(), "nomenclatureToolButton");
  EXPECT_EQ(pad->whatsThis(),
            "<b>Function:</b>  Display nomenclature on the visible images.\n<p/><b>Hint:</b>  "
            "While this tool is active, you can left and right click on any of the named "
            "features for additional options.<p/><b>Shortcut:</b> N");
  EXPECT_FALSE(pad->icon().isNull());

  QStringList widgets;
  QLayout *layout = page->layout();
  EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));
  // Turns each layout item into a short text, so that a single comparison covers the kind, order,
  // caption and state of all the controls.
  for (int i = 0; i < layout->count(); i++) {
    QWidget *widget = layout->itemAt(i)->widget();
    // An item without a widget is either a spacer, noted as a stretch, or something unexpected,
    // noted as a question mark.
    if (!widget) {
      widgets << (layout->itemAt(i)->spacerItem() ? "stretch" : "?");
    }
    else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
      widgets << "box " + check->text() + (check->isChecked() ? " on" : " off");
    }
    else if (auto *label = qobject_cast<QLabel *>(widget)) {
      widgets << "label " + label->text();
    }
    else if (auto *list = qobject_cast<QComboBox *>(widget)) {
      widgets << "combo " + QString::number(list->count());
    }
    else if (auto *button = qobject_cast<QPushButton *>(widget)) {
      // isEnabledTo(page) ignores the state of the page itself, so the result is the button's own
      // state even while the page is disabled or not shown.
      widgets << "button " + button->text() + (button->isEnabledTo(page) ? "" : " disabled");
    }
    else if (qobject_cast<QProgressBar *>(widget)) {
      widgets << "progress";
    }
  }
  EXPECT_EQ(widgets, QStringList({"box Name Features off", "label Found Features:", "combo 1",
                                  "button Center on Feature disabled", "button Tool Options",
                                  "button Disclaimer", "progress", "stretch"}));
  EXPECT_EQ(combo->itemText(0), "");
  EXPECT_FALSE(combo->itemData(0).isValid());
  EXPECT_EQ(combo->sizeAdjustPolicy(), QComboBox::AdjustToContents);
  EXPECT_FALSE(busy->isVisibleTo(page));
  // With minimum and maximum both 0, QProgressBar shows a moving busy bar and no percentage, which
  // suits a search of unknown length.
  EXPECT_EQ(busy->minimum(), 0);
  EXPECT_EQ(busy->maximum(), 0);

  EXPECT_EQ(tool->menuName(), "&Options");
  ASSERT_EQ(menu.actions().size(), 1);
  EXPECT_EQ(menu.actions()[0]->text(), "Show Nomenclature");
  EXPECT_TRUE(menu.actions()[0]->isCheckable());
  EXPECT_FALSE(menu.actions()[0]->isChecked());

  EXPECT_EQ(tool->fontSize(), 12);
  EXPECT_EQ(tool->fontColor(), QColor(237, 170, 171, 255));
  EXPECT_FALSE(tool->defaultEnabled());
  EXPECT_TRUE(tool->showApprovedOnly());
  EXPECT_EQ(tool->vectorType(), FeatureNomenclatureTool::None);
  // QMetaType::type() gives 0 for a name that is not registered. Registration by name is needed
  // wherever Qt looks a type up by its text, as queued connections do.
  EXPECT_NE(QMetaType::type("Tavi::FeatureNomenclature::Feature"), 0);
  EXPECT_NE(QMetaType::type("Tavi::MdiCubeViewport *"), 0);
}


TEST_F(NomenclatureToolTest, TheDisclaimerComesOnceBeforeAnyQueryAndTheBusyStateFollowsIt) {
  MdiCubeViewport *vp = open(mapCube("mars.cub", "Mars"));
  const QList<ReplyFeature> features = marsFeatures(vp);
  // The features are captured by value, so the responder does not depend on the local list. The
  // delay of 300 ms leaves time to look at the searching state before the reply arrives.
  service.respondWith([features](const LoopbackHttpService::Request &) {
    return LoopbackHttpService::Reply(200, searchResults(features)).delayed(300);
  });
  // An update with the box unchecked must send nothing, even though a viewport that could be
  // searched is open.
  tool->updateTool();
  EXPECT_TRUE(service.requests().empty());

  // The 99 cannot come from this run, so it would show that the callback was not called.
  size_t requestsAtDisclaimer = 99;
  answerer.answer("OK", [&](QDialog *) { requestsAtDisclaimer = service.requests().size(); });
  // setChecked() returns only after the disclaimer has been answered, so the box is already
  // recorded on the next line.
  box->setChecked(true);
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Nomenclature Disclaimer");
  EXPECT_TRUE(answerer.seen()[0].text.startsWith(
      "The nomenclature cubescope tool will label named features in your opened cube files."));
  EXPECT_TRUE(answerer.seen()[0].modal);
  EXPECT_EQ(requestsAtDisclaimer, 0u);

  // Enabled and searching: the box is locked, the busy bar shows, the menu follows.
  QAction *show = menu.actions()[0];
  // The box is locked against clicks during a search, but its checked state can still be changed
  // by code, which is how the menu entry reaches it.
  EXPECT_FALSE(box->isEnabledTo(page));
  EXPECT_TRUE(busy->isVisibleTo(page));
  EXPECT_TRUE(show->isChecked());
  GuiScreenshot::save(page, "nomenclature-page-searching");

  // The menu entry still toggles the box while it is locked.
  show->trigger();
  EXPECT_FALSE(box->isChecked());
  EXPECT_FALSE(box->isEnabledTo(page));
  EXPECT_TRUE(busy->isVisibleTo(page));
  EXPECT_FALSE(show->isChecked());
  show->trigger();
  EXPECT_TRUE(box->isChecked());

  waitIdle();
  EXPECT_TRUE(show->isChecked());
  // Switching off and on again during the search started no second one: the viewport was already
  // being searched.
  EXPECT_EQ(service.requests().size(), 1u);
  // The list starts with a blank item, followed by two header rows for the target and then the
  // features by name. Hidden is left out because its status is not an approved one.
  EXPECT_EQ(comboTexts(), QStringList({"", "MARS (Mars Reference Network)", "-----------",
                                       "Alpha (mars.cub)", "beta (mars.cub)", "gamma (mars.cub)"}));
  EXPECT_TRUE(QSettings(FeatureNomenclatureTool::settingsFileName(), QSettings::NativeFormat)
                  .value("disclaimerShown")
                  .toBool());

  // A later start reads that the disclaimer was shown and goes straight to the query.
  FeatureNomenclatureTool *later = addTool(new FeatureNomenclatureTool(workspace));
  later->toolBarWidget()->findChild<QCheckBox *>()->setChecked(true);
  EXPECT_EQ(answerer.seen().size(), 1u);
  EXPECT_TRUE(QTest::qWaitFor([&] { return later->viewportFeaturesFound(vp); }, 20000));
  // The second tool sends a search of its own: what one tool has found is not shared with another.
  EXPECT_EQ(service.requests().size(), 2u);
}


TEST_F(NomenclatureToolTest, AFailedQueryLeavesTheToolIdleAndItQueriesAgain) {
  // The feature element is not closed before the root's end tag, so the reader stops with an
  // error.
  QByteArray malformed = "<searchresults><feature></searchresults>";
  // A port that was just listened on and then closed refuses connections at once, so the
  // unreachable case does not wait for a timeout.
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost, 0);
  const QString refused = "127.0.0.1:" + QString::number(closed.serverPort());
  closed.close();

  struct Case {
    const char *name;
    QString host;
    LoopbackHttpService::Reply reply;
    QString title;
  } cases[] = {
      {"malformed", service.host(), LoopbackHttpService::Reply(200, malformed),
       "Failed to read nomenclature database result"},
      {"oversized", service.host(),
       LoopbackHttpService::Reply(200, QByteArray(33 * 1024 * 1024, ' ')),
       "Failed to query nomenclature database"},
      {"unreachable", refused, LoopbackHttpService::Reply(),
       "Failed to query nomenclature database"},
  };
  // The disclaimer comes at the first check of the box, before any viewport is open.
  answerer.answer("OK");
  // With no viewport open, checking the box brings up the disclaimer and nothing else. After that,
  // the boxes counted in the loop are those of the failures.
  box->setChecked(true);
  box->setChecked(false);
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    setPreference("Nomenclature", "ServiceHost", c.host);
    service.respondWith([&c](const LoopbackHttpService::Request &) { return c.reply; });
    // Each round needs a cube of its own, because a viewport whose search failed counts as done
    // and is not searched again.
    MdiCubeViewport *vp = open(mapCube(QString("failing%1.cub").arg(n++), "Mars"));
    const size_t before = answerer.seen().size();
    answerer.answer("OK");
    box->setChecked(true);
    waitIdle();
    ASSERT_EQ(answerer.seen().size(), before + 1);
    EXPECT_EQ(answerer.seen().back().title, c.title);
    // A query without result switches nomenclature off, and the tool is idle again.
    EXPECT_FALSE(box->isChecked());
    // The failed viewport gets an empty display and so counts as found. This ends the search for
    // it and keeps the tool from asking, and failing, again and again.
    ASSERT_TRUE(tool->viewportFeaturesFound(vp));
    EXPECT_TRUE(tool->viewportFeatureDisplay(vp)->features().isEmpty());
    EXPECT_EQ(comboTexts(), QStringList({""}));
  }

  // A new viewport is queried once the box is checked again; the failed ones are not.
  service.useAsService();
  const size_t requests = service.requests().size();
  MdiCubeViewport *vp = open(mapCube("good.cub", "Mars"));
  answerWith(marsFeatures(vp));
  box->setChecked(true);
  waitIdle();
  // Four viewports are open by now, but just one request is added, because the three failed ones
  // already have their empty displays.
  EXPECT_EQ(service.requests().size(), requests + 1);
  EXPECT_EQ(comboTexts(), QStringList({"", "MARS (Mars Reference Network)", "-----------",
                                       "Alpha (good.cub)", "beta (good.cub)", "gamma (good.cub)"}));
}


TEST_F(NomenclatureToolTest, ViewportsWithoutGroundRangeOrTargetGetAnEmptyDisplayAndNoQuery) {
  // Three reasons for not searching: a cube without a mapping, one without a target, and one
  // mapped in planar ring coordinates, which gives no latitudes and longitudes to search by.
  const QString plain = writeCube(folder.filePath("plain.cub"), 40, 30);
  const QString noTarget = mapCube("untargeted.cub", "");
  const QString rings = mappedCube(folder.filePath("rings.cub"), planarRingMapping());
  answerWith({});
  enable();
  for (const QString &path : {plain, noTarget, rings}) {
    SCOPED_TRACE(path.toStdString());
    MdiCubeViewport *vp = open(path);
    tool->updateTool();
    waitIdle();
    // The empty display marks the viewport as done, so later updates pass it by.
    ASSERT_TRUE(tool->viewportFeaturesFound(vp));
    EXPECT_TRUE(tool->viewportFeatureDisplay(vp)->features().isEmpty());
  }
  EXPECT_TRUE(service.requests().empty());
  EXPECT_EQ(comboTexts(), QStringList({""}));
  // Having nothing to search for is no failure: nomenclature stays switched on, whereas a failed
  // search switches it off.
  EXPECT_TRUE(box->isChecked());
}


TEST_F(NomenclatureToolTest, TheListGroupsFeaturesByTargetInOrderAndFollowsTheApprovalFilter) {
  // The same file is opened in two viewports, so each feature of Mars is listed twice under the
  // same text, once for each viewport.
  MdiCubeViewport *first = open(mapCube("mars.cub", "Mars"));
  MdiCubeViewport *second = open(folder.filePath("mars.cub"));
  MdiCubeViewport *moon = open(mapCube("moon.cub", "Moon"));
  const QList<ReplyFeature> mars = marsFeatures(first);
  const ReplyFeature crater = featureAtCube(moon, 120, 60, "Crater", 5, "Moon");
  // Searches for several viewports may arrive in any order, so the reply is chosen by the target
  // field, which is sent in upper case.
  service.respondWith([mars, crater](const LoopbackHttpService::Request &request) {
    return LoopbackHttpService::Reply(
        200, searchResults(request.field("target") == "MOON" ? QList<ReplyFeature>{crater} : mars));
  });
  enable();
  waitIdle();

  EXPECT_EQ(comboTexts(),
            QStringList({"", "MARS (Mars Reference Network)", "-----------", "Alpha (mars.cub)",
                         "Alpha (mars.cub)", "beta (mars.cub)", "beta (mars.cub)",
                         "gamma (mars.cub)", "gamma (mars.cub)", "MOON (Lunar Reference Network)",
                         "-----------", "Crater (moon.cub)"}));
  // Items of equal text keep the order in which they were inserted: display order.
  const QList<MdiCubeViewport *> order = tool->viewportsWithFoundNomenclature();
  ASSERT_EQ(order.size(), 3);
  // The case does not rely on a certain order of the displays; it asks the tool for the order and
  // derives from it which viewport comes first in each pair.
  const QList<MdiCubeViewport *> marsFirst = order.indexOf(first) < order.indexOf(second)
                                                 ? QList<MdiCubeViewport *>{first, second}
                                                 : QList<MdiCubeViewport *>{second, first};
  EXPECT_EQ(itemViewports(), QList<MdiCubeViewport *>({nullptr, nullptr, nullptr}) + marsFirst +
                                 marsFirst + marsFirst +
                                 QList<MdiCubeViewport *>({nullptr, nullptr, moon}));
  // The rows are: blank at 0, the MARS header at 1 and 2, six features at 3 to 8, the MOON header
  // at 9 and 10, and Crater at 11.
  for (int header : {1, 2, 9, 10}) {
    EXPECT_EQ(combo->itemData(header, Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    // Header items carry just the target. Without a viewport and a feature in their data they
    // offer nothing to centre on.
    EXPECT_EQ(combo->itemData(header).toMap().keys(), QStringList({"Target"}));
  }
  const QVariantMap item = combo->itemData(3).toMap();
  EXPECT_EQ(item.keys(), QStringList({"Feature", "Target", "Viewport"}));
  EXPECT_EQ(item.value("Target").toString(), "MARS");
  EXPECT_EQ(item.value("Feature").value<FeatureNomenclature::Feature>().name(), "Alpha");
  EXPECT_FALSE(combo->itemData(3, Qt::ForegroundRole).isValid());

  combo->showPopup();
  GuiScreenshot::save(combo->view()->window(), "nomenclature-combo-open");
  combo->hidePopup();

  // Every feature, approved or not, once the filter is off; the labels follow.
  tool->setShowApprovedOnly(false);
  // Hidden comes after gamma, so the sorting ignores case: by character code a capital H would
  // stand before a small g.
  EXPECT_EQ(comboTexts().mid(7, 4), QStringList({"gamma (mars.cub)", "gamma (mars.cub)",
                                                 "Hidden (mars.cub)", "Hidden (mars.cub)"}));
  bool hiddenLaid = false;
  for (const FeatureNomenclatureTool::FeatureDisplayPosition &position :
       tool->viewportFeatureDisplay(first)->displayPositions()) {
    hiddenLaid = hiddenLaid || !position.textArea().isNull();
  }
  EXPECT_TRUE(hiddenLaid);
  // There is one position for each feature of the display, so the list of positions can be read by
  // the index of the feature.
  EXPECT_EQ(tool->viewportFeatureDisplay(first)->displayPositions().size(), 4);
}


TEST_F(NomenclatureToolTest, CenterOnFeatureCentresTheViewportAndTheLinkedOnes) {
  MdiCubeViewport *a = open(mapCube("mars.cub", "Mars"));
  MdiCubeViewport *b = open(folder.filePath("mars.cub"));
  MdiCubeViewport *c = open(folder.filePath("mars.cub"));
  // The first two viewports are linked and the third is not, so a single click shows both who
  // follows and who stays.
  a->setLinked(true);
  b->setLinked(true);
  answerWith(marsFeatures(a));
  enable();
  waitIdle();

  // The same text stands in the list once for each viewport, so the viewport decides which item is
  // meant. A null viewport takes the first item with that text.
  auto select = [this](const QString &text, MdiCubeViewport *vp) {
    for (int i = 0; i < combo->count(); i++) {
      const QVariantMap item = combo->itemData(i).toMap();
      if (combo->itemText(i) == text &&
          (!vp || item.value("Viewport").value<MdiCubeViewport *>() == vp)) {
        combo->setCurrentIndex(i);
        return;
      }
    }
    ADD_FAILURE() << "no item " << text.toStdString();
  };
  for (const QString plainItem : {"", "MARS (Mars Reference Network)", "-----------"}) {
    select(plainItem, nullptr);
    // The blank item and the two header rows name no feature, so the button stays disabled for
    // them.
    EXPECT_FALSE(center->isEnabledTo(page)) << plainItem.toStdString();
  }
  select("gamma (mars.cub)", a);
  EXPECT_TRUE(center->isEnabledTo(page));

  // Taken before the click and later compared exactly: the unlinked viewport must not move at all,
  // not even within the tolerance.
  const QPointF untouched = middle(c);
  center->click();
  for (MdiCubeViewport *vp : {a, b}) {
    EXPECT_NEAR(middle(vp).x(), 120.0, 1.0);
    EXPECT_NEAR(middle(vp).y(), 40.0, 1.0);
  }
  EXPECT_EQ(middle(c), untouched);

  // An unlinked viewport's item centres that viewport alone.
  select("beta (mars.cub)", c);
  center->click();
  EXPECT_NEAR(middle(c).x(), 100.0, 1.0);
  EXPECT_NEAR(middle(c).y(), 50.0, 1.0);
  // The first viewport still shows gamma at sample 120, so centring the unlinked one did not pull
  // it along to beta at 100.
  EXPECT_NEAR(middle(a).x(), 120.0, 1.0);

  // With nomenclature off a feature item no longer enables the button.
  box->setChecked(false);
  // The items stay in the list while nomenclature is off; it is the button that takes the state of
  // the box into account.
  select("gamma (mars.cub)", a);
  EXPECT_FALSE(center->isEnabledTo(page));
}


TEST_F(NomenclatureToolTest, ClicksOnALabelShowDetailsOrTheMenuByButton) {
  PageRecorder pages;
  // The address of a feature's page is built from this preference, so the expected addresses below
  // use the same host.
  setPreference("Nomenclature", "ServiceHost", service.host());
  MdiCubeViewport *vp = open(mapCube("mars.cub", "Mars"), 1.0, QSize(420, 300));
  answerWith(marsFeatures(vp));
  // Activating the tool switches nomenclature on.
  answerer.answer("OK");
  tool->activate(true);
  EXPECT_TRUE(box->isChecked());
  waitIdle();
  tool->setCubeViewport(vp);

  const QPoint gamma = labelCentre(vp, "gamma");
  // The details dialogs are recognised by the heading in their first label, so other visible
  // dialogs are not counted.
  auto dialogs = [] {
    QList<QDialog *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
      auto *dialog = qobject_cast<QDialog *>(widget);
      if (dialog && dialog->isVisible() && dialog->findChild<QLabel *>() &&
          dialog->findChild<QLabel *>()->text() == "<h2>Feature Details</h2>") {
        found << dialog;
      }
    }
    return found;
  };

  // Neither the middle button on a label nor the left button 60 pixels below it may open anything.
  emit vp->mouseButtonRelease(gamma, Qt::MiddleButton);
  emit vp->mouseButtonRelease(gamma + QPoint(0, 60), Qt::LeftButton);
  EXPECT_TRUE(dialogs().isEmpty());

  emit vp->mouseButtonRelease(gamma, Qt::LeftButton);
  ASSERT_EQ(dialogs().size(), 1);
  QDialog *details = dialogs()[0];
  EXPECT_FALSE(details->isModal());
  EXPECT_TRUE(details->testAttribute(Qt::WA_DeleteOnClose));
  GuiScreenshot::save(details, "nomenclature-details-dialog");
  ModalAnswerer::button(details, "&Ok")->click();
  // The dialog is deleted on closing, and Qt puts that off to the event loop, so the case waits
  // until it is gone.
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs().isEmpty(); }, 5000));

  // The first entry is the name of the feature, disabled so that it serves as a title.
  EXPECT_EQ(chooseFromMenu(vp, gamma, "Website...", "nomenclature-context-menu"),
            QStringList({"(gamma)", "|", "Details...", "Website...", "|", "Center on Feature",
                         "Copy Website URL"}));
  ASSERT_EQ(pages.opened.size(), 1);
  EXPECT_EQ(pages.opened[0].toString(), "http://" + service.host() + "/Feature/gamma");

  chooseFromMenu(vp, gamma, "Copy Website URL");
  EXPECT_EQ(QApplication::clipboard()->text(), "http://" + service.host() + "/Feature/gamma");

  chooseFromMenu(vp, gamma, "Details...");
  EXPECT_EQ(dialogs().size(), 1);
  // Closes the dialog so that the last check of the case, which expects none, is not upset by this
  // one.
  for (QDialog *dialog : dialogs()) dialog->close();

  chooseFromMenu(vp, gamma, "Center on Feature");
  EXPECT_NEAR(middle(vp).x(), 120.0, 1.0);
  EXPECT_NEAR(middle(vp).y(), 40.0, 1.0);

  // Closing the menu does nothing.
  chooseFromMenu(vp, labelCentre(vp, "gamma"), "");
  EXPECT_EQ(pages.opened.size(), 1);
  EXPECT_TRUE(dialogs().isEmpty());
}


// Cancelling differs from a failed search: the viewport gets no display, so it does not count as
// done and the next check of the box searches it again.
TEST_F(NomenclatureToolTest, CancellingTheProjectionDiscardsEverythingFound) {
  MdiCubeViewport *vp = open(mapCube("mars.cub", "Mars"));
  answerWith(fortyFeatures(vp));

  // The dialog shows only for long projections; this one is made to show at once, and
  // the answer cancels it as a user would.
  ProgressDialogHurry hurry;
  QString label;
  Qt::WindowModality modality = Qt::NonModal;
  answerer.answer("OK");  // the disclaimer
  // The answers are used up in the order they were queued: first the disclaimer, then the progress
  // dialog. The callback deals with the dialog itself, so no button is named.
  answerer.answer("", [&](QDialog *dialog) {
    auto *progress = qobject_cast<QProgressDialog *>(dialog);
    ASSERT_NE(progress, nullptr);
    label = progress->labelText();
    modality = progress->windowModality();
    progress->cancel();
  });
  box->setChecked(true);
  waitIdle();

  EXPECT_EQ(label, "Projecting Features for [mars.cub]");
  EXPECT_EQ(modality, Qt::WindowModal);
  EXPECT_FALSE(tool->viewportFeaturesFound(vp));
  // Cancelling empties the list entirely, so even the blank first item is gone.
  EXPECT_EQ(combo->count(), 0);
  EXPECT_FALSE(box->isChecked());

  // Checking the box again queries the viewport anew.
  answerer.answer("", [](QDialog *) {});
  box->setChecked(true);
  waitIdle();
  EXPECT_EQ(service.requests().size(), 2u);
  EXPECT_TRUE(tool->viewportFeaturesFound(vp));
  // Two header rows and forty features make 42 items; the cancelled run left no blank item at the
  // top.
  EXPECT_EQ(combo->count(), 40 + 2);
}


// The progress dialog runs events: a viewport closed meanwhile lists no more features.
TEST_F(NomenclatureToolTest, AViewportClosedDuringTheProjectionListsNoMore) {
  MdiCubeViewport *vp = open(mapCube("mars.cub", "Mars"));
  answerWith(fortyFeatures(vp));

  ProgressDialogHurry hurry;
  // QPointer turns null when the viewport is deleted, so it can be tested afterwards, which the
  // plain pointer must not be.
  QPointer<MdiCubeViewport> guarded(vp);
  answerer.answer("OK");  // the disclaimer
  answerer.answer("", [&](QDialog *) {
    // The viewport lies two widget levels below its subwindow, and closing the subwindow is what a
    // user would do. It happens from inside the projection loop, so the tool finds its viewport
    // gone halfway through.
    qobject_cast<QMdiSubWindow *>(vp->parentWidget()->parentWidget())->close();
  });
  box->setChecked(true);
  waitIdle();

  ASSERT_TRUE(guarded.isNull());
  // A complete list would hold at least 42 items, so a smaller count shows that the projection
  // stopped adding once the viewport was gone.
  EXPECT_LT(combo->count(), 40 + 2);
  // Starts behind the blank item and the two header rows; the features that did get in must have
  // complete texts, with the file name at the end.
  for (int i = 3; i < combo->count(); i++) {
    EXPECT_TRUE(combo->itemText(i).endsWith(" (mars.cub)")) << combo->itemText(i).toStdString();
  }
  // The next update takes its display and items away.
  tool->updateTool();
  EXPECT_TRUE(tool->viewportsWithFoundNomenclature().isEmpty());
  EXPECT_EQ(comboTexts(), QStringList({""}));
}


TEST_F(NomenclatureToolTest, SettersWriteTheSixKeysOnlyWhenAValueChanges) {
  const QString file = FeatureNomenclatureTool::settingsFileName();
  // Each value differs from its default, for example 14 from the font size 12, so every one of
  // these calls is a change that has to be written.
  tool->setFontSize(14);
  tool->setFontColor(QColor(10, 20, 30));
  tool->setDefaultEnabled(true);
  tool->setShowApprovedOnly(false);
  tool->setVectorType(FeatureNomenclatureTool::Box);
  {
    // The settings object lives in a block of its own, so it is closed before the file is removed
    // below.
    QSettings settings(file, QSettings::NativeFormat);
    EXPECT_EQ(settings.allKeys(),
              QStringList({"defaultEnabled", "disclaimerShown", "fontColor", "fontSize",
                           "showApprovedOnly", "vectorsShown"}));
    EXPECT_EQ(settings.value("fontSize").toInt(), 14);
    EXPECT_EQ(settings.value("fontColor").value<QColor>(), QColor(10, 20, 30));
    EXPECT_TRUE(settings.value("defaultEnabled").toBool());
    // This key is in the file although no call here has set it: the keys are written together,
    // with the current value of each.
    EXPECT_FALSE(settings.value("disclaimerShown").toBool());
    EXPECT_FALSE(settings.value("showApprovedOnly").toBool());
    EXPECT_EQ(settings.value("vectorsShown").toInt(), 3);
  }
  // Setting the same values once more must not bring the deleted file back, which shows that an
  // unchanged value causes no writing.
  ASSERT_TRUE(QFile::remove(file));
  tool->setFontSize(14);
  tool->setFontColor(QColor(10, 20, 30));
  tool->setDefaultEnabled(true);
  tool->setShowApprovedOnly(false);
  tool->setVectorType(FeatureNomenclatureTool::Box);
  EXPECT_FALSE(QFile::exists(file));

  // A new tool reads them; a colour that is none stays invalid, numbers that are none stay.
  {
    // QSettings writes its changes to the file at the latest when it is destroyed, so the block
    // has to end before the next tool reads them.
    QSettings settings(file, QSettings::NativeFormat);
    settings.setValue("fontSize", 16);
    settings.setValue("fontColor", "no colour");
    settings.setValue("defaultEnabled", true);
    settings.setValue("disclaimerShown", true);
    settings.setValue("showApprovedOnly", false);
    settings.setValue("vectorsShown", 2);
  }
  FeatureNomenclatureTool read(nullptr);
  EXPECT_EQ(read.fontSize(), 16);
  EXPECT_FALSE(read.fontColor().isValid());
  EXPECT_TRUE(read.defaultEnabled());
  EXPECT_FALSE(read.showApprovedOnly());
  // The vector type is stored as the number of its enumerator: 2 is Arrows8 and 3, as checked
  // above, is Box.
  EXPECT_EQ(read.vectorType(), FeatureNomenclatureTool::Arrows8);
  {
    QSettings settings(file, QSettings::NativeFormat);
    // "large" is not a number and 9 is no vector type, so each falls back to its default, 12 and
    // None. Neither value may get through as 0 or as an unknown type.
    settings.setValue("fontSize", "large");
    settings.setValue("vectorsShown", 9);
  }
  FeatureNomenclatureTool garbled(nullptr);
  EXPECT_EQ(garbled.fontSize(), 12);
  EXPECT_EQ(garbled.vectorType(), FeatureNomenclatureTool::None);
}


TEST_F(NomenclatureToolTest, EnabledAtStartTheToolQueriesAtItsFirstUpdate) {
  {
    // The settings have to be in the file before the tool is constructed. With the disclaimer
    // marked as shown, no box opens and no answer is needed.
    QSettings settings(FeatureNomenclatureTool::settingsFileName(), QSettings::NativeFormat);
    settings.setValue("defaultEnabled", true);
    settings.setValue("disclaimerShown", true);
  }
  FeatureNomenclatureTool *started = addTool(new FeatureNomenclatureTool(workspace));
  EXPECT_TRUE(started->toolBarWidget()->findChild<QCheckBox *>()->isChecked());
  EXPECT_TRUE(service.requests().empty());
  // The viewport's arrival is the tool's first update.
  const QString path = mapCube("mars.cub", "Mars");
  // The features are worked out from the file and not from a viewport, because opening the
  // viewport starts the search at once and the reply must be ready by then.
  answerWith(marsFeatures(path));
  MdiCubeViewport *vp = open(path);
  EXPECT_TRUE(QTest::qWaitFor([&] { return started->viewportFeaturesFound(vp); }, 20000));
  // The fixture's own tool is in the same window but not enabled, so the one request comes from
  // the new tool.
  EXPECT_EQ(service.requests().size(), 1u);
}


TEST_F(NomenclatureToolTest, ClosedViewportsLoseTheirDisplaysAndAreSkippedMeanwhile) {
  MdiCubeViewport *kept = open(mapCube("kept.cub", "Mars"));
  MdiCubeViewport *closing = open(mapCube("closing.cub", "Mars"));
  MdiCubeViewport *later = open(mapCube("later.cub", "Mars"));
  answerWith(marsFeatures(kept));
  enable();
  waitIdle();
  // The blank item and two header rows make 3, and three features in each of three viewports make
  // 9, so 12 items in all.
  ASSERT_EQ(comboTexts().size(), 3 + 3 * 3);

  // Closed while enabled: its display and items go at the next update.
  auto close = [this](MdiCubeViewport *vp) {
    QPointer<MdiCubeViewport> guarded(vp);
    qobject_cast<QMdiSubWindow *>(vp->parentWidget()->parentWidget())->close();
    // Closing a subwindow deletes it later from the event loop, so the helper waits until the
    // viewport is really gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !guarded; }, 5000));
  };
  close(closing);
  tool->updateTool();
  QList<MdiCubeViewport *> left = tool->viewportsWithFoundNomenclature();
  // The order of the displays is not part of what is tested, so both lists are sorted by pointer
  // before the comparison.
  std::sort(left.begin(), left.end());
  QList<MdiCubeViewport *> expected = {kept, later};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
  EXPECT_FALSE(comboTexts().join(",").contains("closing.cub"));
  EXPECT_EQ(comboTexts().size(), 3 + 2 * 3);

  // Closed while disabled: every setter passes its display by until it is removed.
  box->setChecked(false);
  // With nomenclature off no update clears the display of the closed viewport, so the setters
  // below meet a display whose viewport no longer exists.
  close(later);
  tool->setVectorType(FeatureNomenclatureTool::Arrows8);
  tool->setFontSize(15);
  tool->setShowApprovedOnly(false);
  tool->setFontColor(Qt::red);
  // The list of viewports leaves out the closed one, although its display may still be waiting for
  // removal.
  EXPECT_EQ(tool->viewportsWithFoundNomenclature(), QList<MdiCubeViewport *>({kept}));
  box->setChecked(true);
  EXPECT_FALSE(comboTexts().join(",").contains("later.cub"));
  // Three searches for three cubes: checking the box again did not search the remaining viewport a
  // second time.
  EXPECT_EQ(service.requests().size(), 3u);
}


TEST_F(NomenclatureToolTest, ToolOptionsOpensTheSettingsDialogOnTheTool) {
  // The page works with a current viewport; a plain cube is not queried.
  open(writeCube(folder.filePath("plain.cub"), 40, 30));
  enable();
  QPushButton *options = nullptr;
  // The buttons are found by their captions, so a changed caption has to be changed here as well.
  for (QPushButton *button : page->findChildren<QPushButton *>()) {
    if (button->text() == "Tool Options") options = button;
  }
  options->click();
  // The dialog is found below the workspace, which is therefore its parent. The click returns
  // while the dialog is still open, because the dialog is not modal.
  NomenclatureToolConfigDialog *dialog = workspace->findChild<NomenclatureToolConfigDialog *>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
  QPointer<NomenclatureToolConfigDialog> guarded(dialog);
  dialog->close();
  // Deletion on closing happens in the event loop, hence the wait for the guarded pointer to turn
  // null.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !guarded; }, 5000));

  // The disclaimer button shows it at any time.
  answerer.answer("OK");
  for (QPushButton *button : page->findChildren<QPushButton *>()) {
    if (button->text() == "Disclaimer") button->click();
  }
  // The disclaimer of the first check, the settings dialog, and the disclaimer again.
  ASSERT_EQ(answerer.seen().size(), 3u);
  EXPECT_FALSE(answerer.seen()[1].modal);
  EXPECT_EQ(answerer.seen()[2].title, "Nomenclature Disclaimer");
}

#include "FeatureNomenclatureToolTest.moc"
