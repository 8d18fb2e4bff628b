#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <QUndoStack>
#include <QXmlInputSource>
#include <QXmlStreamWriter>

#include "Directory.h"
#include "FailureText.h"
#include "FileName.h"
#include "Footprint2DViewWorkOrder.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageFileListViewWorkOrder.h"
#include "ImageFileListWidget.h"
#include "ImageList.h"
#include "ModalAnswerer.h"
#include "MosaicGraphicsView.h"
#include "MosaicGridTool.h"
#include "MosaicSceneItem.h"
#include "MosaicSceneWidget.h"
#include "Project.h"
#include "ProjectFixtures.h"
#include "Projection.h"
#include "PvlGroup.h"
#include "QtPrinting.h"
#include "SceneFixtures.h"
#include "MoveDownOneSceneWorkOrder.h"
#include "MoveToBottomSceneWorkOrder.h"
#include "MoveToTopSceneWorkOrder.h"
#include "MoveUpOneSceneWorkOrder.h"
#include "WorkOrderFactory.h"
#include "XmlStackedHandlerReader.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! An order as a damaged history would leave it: its stored data set by hand.
  class StoredMoveToTop : public MoveToTopSceneWorkOrder {
    public:
      StoredMoveToTop(Project *project, const QStringList &data) : MoveToTopSceneWorkOrder(project) {
        setInternalData(data);
      }
      void undoNow() { syncUndo(); }
      void redoNow() { syncRedo(); }
  };

  QStringList texts(const QList<QAction *> &actions) {
    QStringList result;
    for (QAction *action : actions) result << (action ? action->text() : QString("--"));
    return result;
  }

  class FootprintViewTest : public ::testing::Test {
    protected:
      void SetUp() override { installCameraPlugins(); }
      //! Views have no parent; the window program would own them.
      void TearDown() override { qDeleteAll(m_directory.footprint2DViews()); }

      Project *project() { return m_directory.project(); }

      //! A new view of the directory, of the size given (if any), restored from a saved element.
      MosaicSceneWidget *restoredView(const QString &element, QSize size = QSize(), bool *parsed = nullptr) {
        MosaicSceneWidget *view = m_directory.addFootprint2DView();
        if (size.isValid()) view->resize(size);
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        XmlStackedHandlerReader reader;
        view->load(&reader);
        QXmlInputSource source;
        source.setData(element);
        const bool ok = reader.parse(source);
        QT_WARNING_POP
        if (parsed) *parsed = ok;
        return view;
      }

      //! Map-projected images in a new import folder, as an import files them; the last one may lack a footprint.
      ImageList *images(int count, bool lastWithoutFootprint = false) {
        const QString folder = project()->imageDataRoot() + QString("/import%1").arg(++m_imports);
        ImageList batch;
        for (int i = 0; i < count; i++, m_written++) {
          const bool without = lastWithoutFootprint && i == count - 1;
          const QString name = folder + QString("/f%1").arg(m_written);
          sceneCube(name + ".cub", without ? QString() : squareFootprint(10 + 3 * m_written, 10, 5));
          batch.append(new Image(writeExternalLabel(name + ".ecub", name + ".cub")));
        }
        project()->addImages(batch);
        return project()->images().last();
      }

      bool settle() {
        return QTest::qWaitFor([&] {
          for (WorkOrder *workOrder : project()->workOrderHistory()) {
            if (workOrder && !workOrder->isInStableState()) return false;
          }
          return true;
        }, 10000);
      }

      Footprint2DViewWorkOrder *run(ImageList *list) {
        auto *order = new Footprint2DViewWorkOrder(project());
        order->setData(list);
        project()->addToProject(order);
        EXPECT_TRUE(settle());
        return order;
      }

      PrivateTemp m_temp;
      Directory m_directory;
      int m_written = 0;
      int m_imports = 0;
  };
}

TEST_F(FootprintViewTest, FootprintViewsAreNumberedAnnouncedAndMergeTheirActions) {
  qRegisterMetaType<Qt::DockWidgetArea>();
  qRegisterMetaType<Qt::Orientation>();
  QSignalSpy announced(&m_directory,
                       SIGNAL(newWidgetAvailable(QWidget *, Qt::DockWidgetArea, Qt::Orientation)));
  MosaicSceneWidget *first = m_directory.addFootprint2DView();
  MosaicSceneWidget *second = m_directory.addFootprint2DView();
  EXPECT_EQ("Footprint View 1", first->windowTitle());
  EXPECT_EQ("Footprint View 2", second->objectName());
  ASSERT_EQ(2, announced.count());
  EXPECT_EQ(Qt::RightDockWidgetArea, announced[0][1].value<Qt::DockWidgetArea>());
  EXPECT_EQ(first->directory(), &m_directory);
  EXPECT_TRUE(first->userHasTools());

  ImageList *list = images(2);
  first->addImages(*list);
  second->addImages(*list);
  QList<QAction *> actions = m_directory.supportedActions(list);
  ASSERT_GE(actions.count(), 10);
  EXPECT_EQ((QStringList{"Bring to Front", "Bring Forward", "Send to Back", "Send Backward", "--", "Zoom Fit"}),
            texts(actions.mid(0, 6)))
      << "the z-order moves before Zoom Fit";
  ASSERT_NE(nullptr, actions[5]->menu());
  EXPECT_EQ((QStringList{"Footprint View 1", "Footprint View 2", "", "All"}),
            texts(actions[5]->menu()->actions()));
  EXPECT_EQ(nullptr, actions[6]) << "a separator before the work orders";
  EXPECT_EQ((QStringList{"View Raw &Cubes...", "View &Footprints...", "View File &Names..."}),
            texts(actions.mid(7, 3)))
      << "the footprint prototype third in the table";
  for (QAction *action : actions) {
    if (action && action->menu()) {
      qDeleteAll(action->menu()->actions());
      delete action->menu();
    }
    delete action;
  }

  delete first;
  EXPECT_EQ(QList<MosaicSceneWidget *>{second}, m_directory.footprint2DViews());
  MosaicSceneWidget *third = m_directory.addFootprint2DView();
  EXPECT_EQ("Footprint View 2", third->windowTitle()) << "two views live";
  actions = m_directory.supportedActions(list);
  EXPECT_EQ("Zoom Fit on Footprint View 2", actions[5]->text())
      << "only the second shows the images";
  qDeleteAll(actions);
}

TEST_F(FootprintViewTest, TheViewOrderAddsTakesAwayAndWarns) {
  ImageList *list = images(3, true);
  Footprint2DViewWorkOrder probe(project());
  EXPECT_TRUE(probe.isExecutable(list));
  ImageList none;
  EXPECT_FALSE(probe.isExecutable(&none));

  // No view yet: nothing asked, a new view at index 0; the image without footprint is a warning.
  Footprint2DViewWorkOrder *order = run(list);
  EXPECT_EQ(QString("View image footprints of list [%1] in new 2D footprint view").arg(list->name()),
            order->QUndoCommand::text());
  ASSERT_EQ(1, m_directory.footprint2DViews().count());
  MosaicSceneWidget *view = m_directory.footprint2DViews().first();
  EXPECT_EQ(2, view->images().count());
  ASSERT_FALSE(project()->warnings().isEmpty());
  EXPECT_EQ("Image [f2.ecub] does not have and cannot create an associated footprint",
            project()->warnings().last());

  // An existing view that shows part of the images: only the others go there, and undo takes only them.
  ImageList *more = images(2);
  ImageList mixed(QList<Image *>{(*list)[0], (*more)[0]});
  Footprint2DViewWorkOrder *existing = nullptr;
  {
    ModalAnswerer answerer;
    answerer.answer("OK", [](QDialog *dialog) { dialog->findChild<QComboBox *>()->setCurrentIndex(0); });
    existing = run(&mixed);
    ASSERT_EQ(1u, answerer.seen().size());
    EXPECT_EQ("View to see footprints in", answerer.seen()[0].title);
  }
  EXPECT_EQ("View [1] image footprints in footprint view [Footprint View 1]",
            existing->QUndoCommand::text());
  EXPECT_EQ(3, view->images().count());
  project()->undoStack()->undo();
  ASSERT_TRUE(settle());
  QTest::qWait(0);
  EXPECT_EQ(2, view->images().count());
  EXPECT_NE(nullptr, view->cubeToMosaic((*list)[0])) << "what the view showed before stays";

  // Undo of the first order deletes its new view.
  project()->undoStack()->undo();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(m_directory.footprint2DViews().isEmpty());

  // The factory re-creates the order by its class name.
  std::unique_ptr<WorkOrder> made(WorkOrderFactory::create(project(), "Tavi::Footprint2DViewWorkOrder"));
  EXPECT_NE(nullptr, qobject_cast<Footprint2DViewWorkOrder *>(made.get()));
  EXPECT_EQ("View &Footprints...", made->QAction::text());
}

// Six images in a file names view, then in a footprint view: the footprints register their
// display bits at once, and the file list reads them into its rows without writing the half-set
// rows back (which turned every outline off and crashed the read).
TEST_F(FootprintViewTest, AFileListShowsTheBitsAFootprintViewAddsAsTheyAre) {
  ImageList *list = images(6);
  auto *names = new ImageFileListViewWorkOrder(project());
  names->setData(list);
  project()->addToProject(names);
  ASSERT_TRUE(settle());
  ASSERT_EQ(1, m_directory.imageFileListViews().count());
  run(list);
  QTest::qWait(0);
  QCoreApplication::processEvents();
  ASSERT_EQ(1, m_directory.footprint2DViews().count());
  for (Image *image : *list) {
    EXPECT_TRUE(image->displayProperties()->getValue(ImageDisplayProperties::ShowOutline).toBool());
    EXPECT_TRUE(image->displayProperties()->getValue(ImageDisplayProperties::ShowFill).toBool());
  }
  qDeleteAll(m_directory.imageFileListViews());
}

namespace {
  //! Map-projected images in import1 of the project, shown by a file names view and a footprint view.
  void addViewedImages(Project *project, int count) {
    const QString folder = project->imageDataRoot() + "/import1";
    ImageList batch;
    for (int i = 0; i < count; i++) {
      const QString name = folder + QString("/f%1").arg(i);
      sceneCube(name + ".cub", squareFootprint(10 + 3 * i, 10, 5));
      batch.append(new Image(writeExternalLabel(name + ".ecub", name + ".cub")));
    }
    project->addImages(batch);
    ImageList *list = project->images().first();
    for (WorkOrder *view : QList<WorkOrder *>{new ImageFileListViewWorkOrder(project),
                                              new Footprint2DViewWorkOrder(project)}) {
      view->setData(list);
      project->addToProject(view);
      ASSERT_TRUE(settleHistory(project));
    }
  }
}

// A project saved with a file names view and a footprint view of six images: its open restores
// both views, and the footprints' bits reach the file list while it reads its rows, as above.
TEST(FootprintViewReopenTest, AProjectWithFileNamesAndFootprintViewsOpensWithEveryOutline) {
  installCameraPlugins();
  PrivateTemp temp;
  TemporaryFolder target;
  const QString saved = target.path() + "/saved";
  {
    Directory directory;
    Project *project = directory.project();
    ASSERT_NO_FATAL_FAILURE(addViewedImages(project, 6));
    project->save(FileName(saved), true);
    qDeleteAll(directory.imageFileListViews());
    qDeleteAll(directory.footprint2DViews());
  }
  removeOwnTemporaryFolders();

  Directory reopened;
  reopened.project()->open(saved);
  QTest::qWait(0);
  QCoreApplication::processEvents();
  EXPECT_EQ(1, reopened.imageFileListViews().count());
  EXPECT_EQ(1, reopened.footprint2DViews().count());
  ASSERT_EQ(1, reopened.project()->images().count());
  const ImageList *restored = reopened.project()->images().first();
  ASSERT_EQ(6, restored->count());
  for (Image *image : *restored) {
    EXPECT_TRUE(image->displayProperties()->getValue(ImageDisplayProperties::ShowOutline).toBool());
    EXPECT_TRUE(image->displayProperties()->getValue(ImageDisplayProperties::ShowFill).toBool());
  }
  qDeleteAll(reopened.imageFileListViews());
  qDeleteAll(reopened.footprint2DViews());
}

namespace {
  //! What the views of the directory show: each footprint view's images with their z values,
  //! each file list's rows under the rows they are in.
  QStringList shownIn(Directory &directory) {
    QStringList shown;
    for (MosaicSceneWidget *view : directory.footprint2DViews()) {
      for (Image *image : view->images()) {
        shown << view->windowTitle() + ": " + image->displayProperties()->displayName() + " at " +
                     QString::number(view->cubeToMosaic(image)->zValue());
      }
    }
    for (ImageFileListWidget *view : directory.imageFileListViews()) {
      for (QTreeWidgetItemIterator row(view->findChild<ImageTreeWidget *>("Tree")); *row; ++row) {
        QString path = (*row)->text(0);
        for (QTreeWidgetItem *above = (*row)->parent(); above; above = above->parent()) {
          path = above->text(0) + "/" + path;
        }
        shown << view->windowTitle() + ": " + path;
      }
    }
    return shown;
  }
}

// The views of directory.xml saved only the images the project held: a save
// in place after an open that could not read a list wrote them without that
// list's images, and once the list was mended and opened again the views no
// longer showed them. They keep the entries of the images they could not
// find, as they were read.
TEST(FootprintViewReopenTest, ViewsKeepTheImagesOfAListThatDidNotReadThroughASaveInPlace) {
  installCameraPlugins();
  PrivateTemp temp;
  TemporaryFolder target;
  const QString root = target.path() + "/viewed";
  QStringList shown;
  testing::internal::CaptureStderr();
  {
    Directory directory;
    Project *project = directory.project();
    ASSERT_NO_FATAL_FAILURE(addViewedImages(project, 3));
    ImageList *list = project->images().first();
    directory.footprint2DViews().first()->moveToTop(list->first());
    shown = shownIn(directory);
    project->save(FileName(root), true);
    qDeleteAll(directory.imageFileListViews());
    qDeleteAll(directory.footprint2DViews());
  }
  removeOwnTemporaryFolders();
  const QString images = root + "/images/import1/images.xml";
  const QByteArray whole = contentsOf(images);
  auto writeImages = [&](const QByteArray &contents) {
    QFile file(images);
    ASSERT_TRUE(file.open(QFile::WriteOnly | QFile::Truncate));
    file.write(contents);
  };
  writeImages(whole.left(whole.size() / 2));
  {
    Directory directory;
    Project *project = directory.project();
    EXPECT_TRUE(failureOf([&] { project->open(root); }).contains("opened without the lists [import1]"));
    EXPECT_TRUE(project->images().isEmpty());
    project->setName("Renamed");
    project->save();
    qDeleteAll(directory.imageFileListViews());
    qDeleteAll(directory.footprint2DViews());
  }
  removeOwnTemporaryFolders();

  // Mended, the list's images are back in the views as they were.
  writeImages(whole);
  Directory reopened;
  EXPECT_EQ("no failure", failureOf([&] { reopened.project()->open(root); }));
  EXPECT_EQ("Renamed", reopened.project()->name());
  EXPECT_EQ(shown, shownIn(reopened));
  qDeleteAll(reopened.imageFileListViews());
  qDeleteAll(reopened.footprint2DViews());
  removeOwnTemporaryFolders();
  testing::internal::GetCapturedStderr();
}

TEST_F(FootprintViewTest, MoreThanFiftyThousandFootprintsAreAskedAbout) {
  ImageList *list = images(1);
  ImageList many;
  for (int i = 0; i < 50000; i++) many.append((*list)[0]);
  ModalAnswerer answerer;
  answerer.answer("No");
  auto *order = new Footprint2DViewWorkOrder(project());
  order->setData(&many);
  EXPECT_TRUE(order->execute()) << "50,000 are not asked about";
  EXPECT_TRUE(answerer.seen().empty());
  many.append((*list)[0]);
  order->setData(&many);
  EXPECT_FALSE(order->execute());
  ASSERT_EQ(1u, answerer.seen().size());
  EXPECT_EQ("Potentially Slow Operation", answerer.seen()[0].title);
  EXPECT_TRUE(answerer.seen()[0].text.startsWith(
      QString("You are asking to open %L1 images").arg(50001)));
  EXPECT_TRUE(answerer.seen()[0].text.contains(QString("more than %L1 footprints").arg(50000)));
  delete order;
}

TEST_F(FootprintViewTest, FootprintViewsAreSavedInTheDirectoryFile) {
  ImageList *list = images(2);
  MosaicSceneWidget *empty = m_directory.addFootprint2DView();
  Q_UNUSED(empty);
  MosaicSceneWidget *view = m_directory.addFootprint2DView();
  view->addImages(*list);
  view->moveToBottom((*list)[1]);

  TemporaryFolder target;
  const QString saved = target.path() + "/saved";
  project()->save(FileName(saved), true);
  QFile file(saved + "/directory.xml");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString xml = QString::fromUtf8(file.readAll());
  EXPECT_EQ(1, xml.count("<footprintViews>"));
  EXPECT_EQ(1, xml.count("<footprint2DView>")) << "a view without projection writes nothing";
  EXPECT_TRUE(xml.contains(QString("<image id=\"%1\" zValue=\"1.0\"/>").arg((*list)[0]->id()))) << xml.toStdString();
  EXPECT_TRUE(xml.contains(QString("<image id=\"%1\" zValue=\"-1.0\"/>").arg((*list)[1]->id()))) << xml.toStdString();
  EXPECT_TRUE(xml.contains("ProjectionName     = Equirectangular")) << xml.toStdString();
  const int start = xml.indexOf("scrollBarYValue=\"");
  const int text = xml.indexOf('>', start) + 1;
  EXPECT_EQ(144, xml.indexOf('<', text) - text) << "the transform in 72 bytes of hexadecimal";
  EXPECT_TRUE(xml.contains("<toolData objectName=\"MosaicGridTool\">")) << xml.toStdString();
  EXPECT_LT(xml.indexOf("<toolData objectName=\"MosaicControlNetTool\">"),
            xml.indexOf("<toolData objectName=\"MosaicAreaTool\">"))
      << "the network tool's data in its place of the tool order";
  EXPECT_TRUE(xml.contains("<toolData objectName=\"MosaicControlNetTool\">")) << xml.toStdString();

  // Read back into a new view: the images, their z values, the view's transform and the tools' state.
  view->getView()->scale(2, 2);
  QString element;
  {
    QXmlStreamWriter writer(&element);
    view->save(writer, project(), FileName(saved));
  }
  // An image the project does not know is skipped without shifting the others' z values.
  element.replace(QString("<image id=\"%1\"").arg((*list)[1]->id()),
                  QString("<image id=\"nobody\" zValue=\"9\"/><image id=\"%1\"").arg((*list)[1]->id()));
  element.replace("<toolData objectName=\"MosaicGridTool\">Object = MosaicGridTool",
                  "<toolData objectName=\"MosaicGridTool\">Object = MosaicGridTool\n  Density = 321");
  MosaicSceneWidget *restored = restoredView(element, view->size());
  ASSERT_EQ(2, restored->images().count());
  EXPECT_EQ(1.0, restored->cubeToMosaic((*list)[0])->zValue());
  EXPECT_EQ(-1.0, restored->cubeToMosaic((*list)[1])->zValue());
  EXPECT_EQ(-1.0, restored->minimumZ());
  EXPECT_EQ(view->getView()->transform(), restored->getView()->transform());
  MosaicGridTool *grid = nullptr;
  for (MosaicTool *tool : restored->tools()) {
    if (auto *found = dynamic_cast<MosaicGridTool *>(tool)) grid = found;
  }
  EXPECT_EQ(321, grid->density()) << "the tool's object reaches the tool of that exact name";
}

// A control character in the element's PVL text (a damaged directory.xml)
// is none XML can hold: the writer leaves it out, so the scene reads the
// text without it; else a long value was wrapped for one character more
// than it was saved with, and the next save wrapped it elsewhere.
TEST_F(FootprintViewTest, AControlCharacterInTheProjectionTextIsLeftOut) {
  ImageList *list = images(1);
  MosaicSceneWidget *view = m_directory.addFootprint2DView();
  view->addImages(*list);
  auto saved = [&](MosaicSceneWidget *scene) {
    QString element;
    QXmlStreamWriter writer(&element);
    scene->save(writer, project(), FileName(m_temp.path()));
    return element;
  };
  auto read = [&](const QString &element) {
    bool parsed = false;
    MosaicSceneWidget *scene = restoredView(element, QSize(), &parsed);
    EXPECT_TRUE(parsed);
    return scene;
  };
  const QString target = "Ma" + QString(212, 'x') + "rs";
  QString damaged = saved(view);
  ASSERT_TRUE(damaged.contains("= Mars\n"));
  damaged.replace("= Mars\n", "= Ma" + QString(QChar(0x0f)) + QString(212, 'x') + "rs\n");
  MosaicSceneWidget *restored = read(damaged);
  ASSERT_TRUE(restored->getProjection());
  EXPECT_EQ(target, restored->getProjection()->Mapping()["TargetName"][0]);
  const QString first = saved(restored);
  EXPECT_EQ(first, saved(read(first)));
}

// The PVL text of the projection (and of the tools) reached the PVL reader
// as Latin-1: a target named in other letters came back from the project as
// "?mega".
TEST_F(FootprintViewTest, TextOutsideLatin1InTheViewsPvlIsReadBackAsSaved) {
  ImageList *list = images(1);
  MosaicSceneWidget *view = m_directory.addFootprint2DView();
  view->addImages(*list);
  const QString target = QString::fromUtf8("\u03a9mega \u5730\u56f3 \U0001F642");
  PvlGroup mapping = view->getProjection()->Mapping();
  mapping["TargetName"] = target;
  view->setProjection(mapping);
  QString element;
  {
    QXmlStreamWriter writer(&element);
    view->save(writer, project(), FileName(m_temp.path()));
  }
  ASSERT_TRUE(element.contains(target));
  bool parsed = false;
  MosaicSceneWidget *restored = restoredView(element, QSize(), &parsed);
  EXPECT_TRUE(parsed);
  ASSERT_TRUE(restored->getProjection());
  EXPECT_EQ(target, QString(restored->getProjection()->Mapping()["TargetName"][0]));
}

// An element whose images are all gone measures its saved view against the
// projection's ground range, which the scene takes at once, as the PVL form
// does: a zoom that range takes past the scroll bars' ints (here 1e300 times)
// is refitted; without a ground range, no zoom is applied. It was measured
// against the empty scene and applied, and the network overlay restored next
// made Qt's style divide by zero.
TEST_F(FootprintViewTest, AViewSavedWithoutImagesIsMeasuredAgainstTheGroundRange) {
  ImageList *list = images(1);
  MosaicSceneWidget *view = m_directory.addFootprint2DView();
  view->addImages(*list);
  QString element;
  {
    QXmlStreamWriter writer(&element);
    view->save(writer, project(), FileName(m_temp.path()));
  }
  const QString kept = MosaicSceneWidget::encodeTransform(view->getView()->transform());
  ASSERT_TRUE(element.contains(kept));
  element.replace(QRegularExpression("<images>.*</images>"), "<images/>");
  for (const QTransform &transform : {view->getView()->transform(), QTransform::fromScale(1, 1e300)}) {
    SCOPED_TRACE(transform.m22());
    QString damaged = element;
    damaged.replace(kept, MosaicSceneWidget::encodeTransform(transform));
    bool parsed = false;
    MosaicSceneWidget *restored = restoredView(damaged, view->size(), &parsed);
    EXPECT_TRUE(parsed);
    ASSERT_TRUE(restored->getProjection());
    EXPECT_FALSE(restored->getView()->sceneRect().isEmpty());
    if (transform.m22() > 1e200) {
      EXPECT_TRUE(restored->getView()->transform().isIdentity());
    }
    else {
      EXPECT_EQ(transform, restored->getView()->transform());
    }
  }

  // Without a ground range either the scene is empty: no saved zoom is applied over it.
  QString rangeless = element;
  rangeless.replace(QRegularExpression("MaximumLatitude *= *[^\\n]*\\n"), "");
  ASSERT_NE(element, rangeless);
  bool parsed = false;
  MosaicSceneWidget *empty = restoredView(rangeless, view->size(), &parsed);
  EXPECT_TRUE(parsed);
  ASSERT_TRUE(empty->getProjection());
  EXPECT_TRUE(empty->getView()->sceneRect().isEmpty());
  EXPECT_TRUE(empty->getView()->transform().isIdentity());
}

TEST_F(FootprintViewTest, ZOrderOrdersMoveUndoAndFindTheirViewByTitle) {
  MosaicSceneWidget *view = m_directory.addFootprint2DView();
  ImageList *list = images(3);
  view->addImages(*list);
  auto z = [&](int i) { return view->cubeToMosaic((*list)[i])->zValue(); };
  view->moveZ((*list)[0], 2.5, false);
  view->moveZ((*list)[1], -2.5, false);
  ImageList two(QList<Image *>{(*list)[0], (*list)[1]});
  const QList<QAction *> offered = view->supportedActions(&two);
  EXPECT_EQ((QStringList{"Bring to Front", "Bring Forward", "Send to Back", "Send Backward", "--", "Zoom Fit"}),
            texts(offered));
  EXPECT_EQ("Bring to Front on [Footprint View 1]", static_cast<WorkOrder *>(offered[0])->QUndoCommand::text());

  // Bring to Front, then undo: the fractional values come back rounded, halves upwards.
  auto run = [&](QAction *prototype) {
    WorkOrder *order = static_cast<WorkOrder *>(prototype)->clone();
    project()->addToProject(order);
    EXPECT_TRUE(settle());
  };
  run(offered[0]);
  EXPECT_GT(z(0), z(2));
  EXPECT_GT(z(1), z(2));
  project()->undoStack()->undo();
  ASSERT_TRUE(settle());
  EXPECT_EQ(3.0, z(0));
  EXPECT_EQ(-2.0, z(1));

  // Bring Forward's undo shifts the footprints between; Send to Back's only sets the value.
  ImageList lowest(QList<Image *>{(*list)[1]});
  const QList<QAction *> forLowest = view->supportedActions(&lowest);
  const double third = z(2);
  run(forLowest[1]);
  project()->undoStack()->undo();
  ASSERT_TRUE(settle());
  EXPECT_EQ(-2.0, z(1));
  run(forLowest[2]);
  const double sentBack = z(1);
  project()->undoStack()->undo();
  ASSERT_TRUE(settle());
  EXPECT_EQ(-2.0, z(1));
  EXPECT_NE(-2.0, sentBack);
  EXPECT_EQ(third, z(2));

  // The factory re-creates each order by its class name.
  for (const char *type : {"Tavi::MoveToTopSceneWorkOrder", "Tavi::MoveUpOneSceneWorkOrder",
                           "Tavi::MoveToBottomSceneWorkOrder", "Tavi::MoveDownOneSceneWorkOrder"}) {
    std::unique_ptr<WorkOrder> made(WorkOrderFactory::create(project(), type));
    ASSERT_NE(nullptr, made) << type;
    EXPECT_STREQ(type, made->metaObject()->className());
  }

  // A title naming no open view, or fewer values than images: nothing moves, a warning says why.
  StoredMoveToTop nowhere(project(), {"Footprint View 9", "1", "2"});
  nowhere.setData(&two);
  const int warnings = project()->warnings().count();
  nowhere.redoNow();
  nowhere.undoNow();
  EXPECT_EQ(warnings + 2, project()->warnings().count());
  EXPECT_TRUE(project()->warnings().last().contains("Footprint View 9"));
  StoredMoveToTop shortList(project(), {"Footprint View 1", "7"});
  shortList.setData(&two);
  shortList.undoNow();
  EXPECT_EQ(3.0, z(0)) << "left as it was";
  EXPECT_TRUE(project()->warnings().last().contains("holds 1 values for 2 images"));
  qDeleteAll(offered);
  qDeleteAll(forLowest);
}

TEST_F(FootprintViewTest, AnOrderReadFromTheHistoryKeepsItsViewsTitleAndNoImages) {
  m_directory.addFootprint2DView();
  MosaicSceneWidget *view = m_directory.addFootprint2DView();
  ImageList *list = images(2);
  view->addImages(*list);
  view->moveZ((*list)[0], -3.4, false);
  ImageList first(QList<Image *>{(*list)[0]});
  const QList<QAction *> offered = view->supportedActions(&first);
  project()->addToProject(static_cast<WorkOrder *>(offered[0])->clone());
  ASSERT_TRUE(settle());
  qDeleteAll(offered);
  const QString movedId = (*list)[0]->id();

  TemporaryFolder target;
  const QString saved = target.path() + "/saved";
  project()->save(FileName(saved), true);

  qDeleteAll(m_directory.footprint2DViews());
  const int undoable = project()->undoStack()->count();
  testing::internal::CaptureStderr();
  project()->open(saved);
  testing::internal::GetCapturedStderr();
  const QList<MosaicSceneWidget *> views = m_directory.footprint2DViews();
  ASSERT_EQ(1, views.count()) << "a view without projection is not written";
  MosaicSceneWidget *restored = views.first();
  restored->setWindowTitle("Footprint View 2");
  Image *moved = project()->image(movedId);
  ASSERT_NE(nullptr, moved);
  ASSERT_NE(nullptr, restored->cubeToMosaic(moved));
  EXPECT_LT(0.0, restored->cubeToMosaic(moved)->zValue()) << "brought to the front before saving";

  WorkOrder *order = nullptr;
  for (WorkOrder *entry : project()->workOrderHistory()) {
    if (QString(entry->metaObject()->className()) == "Tavi::MoveToTopSceneWorkOrder") order = entry;
  }
  ASSERT_NE(nullptr, order) << "the factory re-created the order from the history";
  EXPECT_EQ(WorkOrder::StatusRedone, order->status());
  EXPECT_EQ("Bring to Front on [Footprint View 2]", order->bestText());
  EXPECT_EQ(undoable, project()->undoStack()->count()) << "a restored order is history only";

  // A restored order keeps no image ids, so even an undo asked of it leaves the view as it is.
  const double front = restored->cubeToMosaic(moved)->zValue();
  order->undo();
  EXPECT_TRUE(QTest::qWaitFor([&] { return order->isInStableState(); }, 10000));
  EXPECT_EQ(front, restored->cubeToMosaic(moved)->zValue());
}
