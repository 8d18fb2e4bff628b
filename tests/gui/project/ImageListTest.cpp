/*
 * Exercises image lists on real cube files, from signals in memory to folders on disk. The first
 * fixture holds three images outside the lists and checks count signals, toggles with their undo
 * data, colours, context actions and dialogs. Two tests then cover the progress dialog and its
 * padded count text. The last fixture works inside a project: it fills a list folder, saves the
 * list under another root, reads elements back through an XML reader, and provokes failures by
 * damaging files or blocking paths. Lists never own their images here, so a fixture or the caller
 * deletes them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QProgressDialog>
#include <QtConcurrentMap>
#include <QDir>
#include <QSpinBox>
#include <QFile>
#include <QSignalSpy>
#include <QThreadPool>
#include <QXmlInputSource>
#include <QXmlStreamWriter>

#include "Color.h"
#include "Directory.h"
#include "FailureText.h"
#include "GuiScreenshot.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageList.h"
#include "ModalAnswerer.h"
#include "Project.h"
#include "ProjectFixtures.h"
#include "QtPrinting.h"
#include "SavingProgress.h"
#include "TemporaryFolder.h"
#include "UnreadList.h"
#include "XmlStackedHandlerReader.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The unique_ptrs own the images and the lists under test only borrow them. The folder is
  // declared first, so it is destroyed after the images whose files it holds.
  class ImageListTest : public ::testing::Test {
    protected:
      void SetUp() override {
        for (int i = 0; i < 3; i++) {
          m_images.emplace_back(std::make_unique<Image>(
              writeImageCube(m_folder.filePath(QString("image%1.cub").arg(i)), false, true)));
        }
      }

      // count must not exceed the three images that SetUp makes, as the index is not checked.
      QList<Image *> images(int count = 3) const {
        QList<Image *> result;
        for (int i = 0; i < count; i++) {
          result << m_images[i].get();
        }
        return result;
      }

      ImageDisplayProperties *properties(int i) const { return m_images[i]->displayProperties(); }
      QColor color(int i) const {
        return properties(i)->getValue(ImageDisplayProperties::Color).value<QColor>();
      }
      bool on(int i, int property) const { return properties(i)->getValue(property).toBool(); }

      TemporaryFolder m_folder;
      std::vector<std::unique_ptr<Image>> m_images;
  };

  //! Calls one of the list's private toggle slots, as its action or work order would.
  QStringList toggle(ImageList &list, const char *slot) {
    // The call must be direct, because a queued one cannot hand back a return value. invokeMethod
    // returns false for a slot name that does not exist, so a misspelt name fails the test.
    QStringList result;
    EXPECT_TRUE(QMetaObject::invokeMethod(&list, slot, Qt::DirectConnection,
                                          Q_RETURN_ARG(QStringList, result)));
    return result;
  }

  // A null entry stands for a separator and is written as "--", which lets a menu's whole layout
  // be compared as one list of texts.
  QStringList actionTexts(const QList<QAction *> &actions) {
    QStringList texts;
    for (QAction *action : actions) {
      texts << (action ? action->text() : "--");
    }
    return texts;
  }
}

TEST_F(ImageListTest, ChangesAnnounceTheNewCountUnderTheListsRules) {
  Image *a = m_images[0].get();
  Image *b = m_images[1].get();
  // Each case starts from a given list, applies one change and names the counts that countChanged
  // must carry, in order. An empty list means that no signal may be sent.
  struct Case {
    const char *operation;
    QList<Image *> start;
    std::function<void(ImageList &)> change;
    QList<int> emitted;
  };
  // Some rules differ between similar calls: append() of an empty list announces the unchanged
  // count 1, while << with an empty list is silent. Adding {b, b} to one image announces 3 once,
  // not 2 and then 3, and removeAt(5) announces although nothing was removed.
  const std::vector<Case> cases{
      {"append", {}, [&](ImageList &l) { l.append(a); }, {1}},
      {"append empty list", {a}, [&](ImageList &l) { l.append(QList<Image *>()); }, {1}},
      {"<< empty list", {a}, [&](ImageList &l) { l << QList<Image *>(); }, {}},
      {"+= list", {a}, [&](ImageList &l) { l += QList<Image *>{b, b}; }, {3}},
      {"prepend", {a}, [&](ImageList &l) { l.prepend(b); }, {2}},
      {"insert", {a}, [&](ImageList &l) { l.insert(0, b); }, {2}},
      {"removeAt outside", {a}, [&](ImageList &l) { l.removeAt(5); }, {1}},
      {"removeAll none", {a}, [&](ImageList &l) { l.removeAll(b); }, {}},
      {"removeAll two", {a, b, a}, [&](ImageList &l) { l.removeAll(a); }, {1}},
      {"removeOne", {a, b}, [&](ImageList &l) { l.removeOne(b); }, {1}},
      {"takeFirst", {a, b}, [&](ImageList &l) { l.takeFirst(); }, {1}},
      {"erase", {a, b}, [&](ImageList &l) { l.erase(l.begin()); }, {1}},
      {"clear empty", {}, [&](ImageList &l) { l.clear(); }, {}},
      {"clear", {a}, [&](ImageList &l) { l.clear(); }, {0}},
      {"assign same count", {a}, [&](ImageList &l) { l = QList<Image *>{b}; }, {}},
      {"assign list", {a}, [&](ImageList &l) { l = ImageList(QList<Image *>{a, b}); }, {2}},
      {"swap", {a}, [&](ImageList &l) { QList<Image *> other{a, b}; l.swap(other); }, {2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.operation);
    // The list is filled before the spy is attached, so the start content adds no signal to the
    // record.
    ImageList list(c.start);
    QSignalSpy spy(&list, SIGNAL(countChanged(int)));
    c.change(list);
    QList<int> emitted;
    for (const QList<QVariant> &arguments : spy) {
      emitted << arguments[0].toInt();
    }
    EXPECT_EQ(c.emitted, emitted);
  }
  // Lists own nothing: destroying one leaves its images alive.
  { ImageList doomed(images()); }
  EXPECT_EQ("image0.cub", m_images[0]->displayProperties()->displayName());
}

TEST_F(ImageListTest, TogglesRecordEachImagesStateAndUndoRestoresIt) {
  ImageList list(images());
  // One image starts hidden so that the states are mixed. The toggle then hides all three instead
  // of flipping each, which would have given hidden, shown, hidden.
  properties(1)->setShowOutline(false);
  const QStringList before = toggle(list, "saveAndToggleShowOutline");
  EXPECT_EQ((QStringList{"shown", "hidden", "shown"}), before);
  EXPECT_FALSE(on(0, ImageDisplayProperties::ShowOutline));
  EXPECT_FALSE(on(1, ImageDisplayProperties::ShowOutline));
  EXPECT_FALSE(on(2, ImageDisplayProperties::ShowOutline));
  // The recorded states are applied image by image, so image 1 stays hidden; showing all three
  // would not be an undo.
  list.applyShowOutline(before);
  EXPECT_TRUE(on(0, ImageDisplayProperties::ShowOutline));
  EXPECT_FALSE(on(1, ImageDisplayProperties::ShowOutline));
  EXPECT_TRUE(on(2, ImageDisplayProperties::ShowOutline));

  // Two states for three images cannot be matched up, so the call must not change even the first
  // two.
  list.applyShowLabel({"shown", "shown"});
  EXPECT_FALSE(on(0, ImageDisplayProperties::ShowLabel)) << "a list of the wrong length changes nothing";
  // Only exactly "shown" is on.
  list.applyShowFill({"Shown", "shown", "yes"});
  EXPECT_FALSE(on(0, ImageDisplayProperties::ShowFill));
  EXPECT_TRUE(on(1, ImageDisplayProperties::ShowFill));
  EXPECT_FALSE(on(2, ImageDisplayProperties::ShowFill));

  ImageList empty;
  EXPECT_TRUE(toggle(empty, "saveAndToggleShowDNs").isEmpty());
  // An empty list supports nothing, although "all of no images" could also be read as true.
  EXPECT_FALSE(empty.allSupport(ImageDisplayProperties::Color));
}

TEST_F(ImageListTest, ColourChangesHandBackTheOldColours) {
  ImageList list(images());
  QList<QColor> old;
  for (int i = 0; i < 3; i++) {
    old << color(i);
  }
  // Each string holds the old and the new colour of one image, separated by a blank. The same list
  // therefore serves undo, with column 0, and redo, with column 1.
  const QStringList pairs = list.saveAndApplyRandomColor();
  ASSERT_EQ(3, pairs.count());
  QList<QColor> fresh;
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(Color::toRGBAString(old[i]) + " " + Color::toRGBAString(color(i)), pairs[i]);
    // A random colour keeps the alpha of 60, so it does not change the transparency.
    EXPECT_EQ(60, color(i).alpha());
    fresh << color(i);
  }
  list.applyColors(pairs, 0);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(old[i], color(i));
  }
  list.applyColors(pairs, 1);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(fresh[i], color(i));
  }

  // An invalid colour is what a cancelled colour dialog yields. It must change nothing and hand
  // back no undo data.
  EXPECT_TRUE(list.saveAndApplyColor(QColor()).isEmpty());
  EXPECT_EQ(fresh[0], color(0));

  // The old alphas come back as decimal text, and the colour channels are left alone: red is still
  // that of the random colour.
  const QStringList alphas = list.saveAndApplyAlpha(128);
  EXPECT_EQ((QStringList{"60", "60", "60"}), alphas);
  EXPECT_EQ(128, color(2).alpha());
  EXPECT_EQ(fresh[2].red(), color(2).red());
  list.applyAlphas({"10", "x", "200"});
  EXPECT_EQ(10, color(0).alpha());
  EXPECT_EQ(0, color(1).alpha()) << "text that is no number reads as 0";
  EXPECT_EQ(200, color(2).alpha());

  const QStringList olds = list.saveAndApplyColor(QColor(1, 2, 3, 4));
  // The old colour of image 0 is its random colour with alpha 10, because applyAlphas() has just
  // set that.
  EXPECT_EQ(Color::toRGBAString(QColor(fresh[0].red(), fresh[0].green(), fresh[0].blue(), 10)),
            olds[0]);
  EXPECT_EQ(QColor(1, 2, 3, 4), color(1));
}

TEST_F(ImageListTest, PlainActionsFollowWhatTheViewsSupport) {
  ImageList empty;
  EXPECT_EQ((QStringList{"--", "--"}), actionTexts(empty.supportedActions()));

  ImageList list(images());
  // The images exist but no view has declared support yet, so the result equals that of the empty
  // list: two separators.
  EXPECT_EQ((QStringList{"--", "--"}), actionTexts(list.supportedActions()));
  for (int i = 0; i < 3; i++) {
    properties(i)->addSupport(ImageDisplayProperties::Color | ImageDisplayProperties::ShowLabel |
                              ImageDisplayProperties::ShowFill | ImageDisplayProperties::ShowDNs |
                              ImageDisplayProperties::ShowOutline | ImageDisplayProperties::Zooming);
  }
  // One labelled image out of three is enough for the action to read "Hide Label".
  properties(0)->setShowLabel(true);
  // The positions matter, since later steps trigger actions by index: 4 is "Show Unfilled" and 7
  // is the first separator. Zooming is supported too, yet three images get no "Zoom Fit".
  EXPECT_EQ((QStringList{"Change Transparency", "Change Color", "Randomize Color", "Hide Label",
                         "Show Unfilled", "Show Cube Data", "Hide Outline", "--", "--"}),
            actionTexts(list.supportedActions()));

  for (int i = 0; i < 3; i++) {
    properties(i)->addSupport(ImageDisplayProperties::ZOrdering);
  }
  QList<QAction *> actions = list.supportedActions();
  // The ordering actions go between the two separators, so "Bring to Front" now has index 8, where
  // the second separator was.
  EXPECT_EQ((QStringList{"Bring to Front", "Bring Forward", "Send to Back", "Send Backward", "--"}),
            actionTexts(actions.mid(8)));
  for (QAction *action : actions) {
    if (action) {
      // With the list as parent, the actions are deleted along with it; a pointer from
      // supportedActions() must not be used after that.
      EXPECT_EQ(&list, action->parent());
    }
  }
  QSignalSpy toTop(properties(2), SIGNAL(moveToTop()));
  // The list moves nothing itself: it makes the display properties of its images emit moveToTop,
  // here observed on the last image.
  actions[8]->trigger();
  EXPECT_EQ(1, toTop.count());
  QSignalSpy filled(properties(1), SIGNAL(propertyChanged(DisplayProperties *)));
  actions[4]->trigger();
  EXPECT_FALSE(on(1, ImageDisplayProperties::ShowFill));

  // "Zoom Fit" is offered for a list of one image and comes last.
  ImageList single(images(1));
  const QList<QAction *> singleActions = single.supportedActions();
  ASSERT_EQ("Zoom Fit", singleActions.last()->text());
  QSignalSpy zoom(properties(0), SIGNAL(zoomFit()));
  singleActions.last()->trigger();
  EXPECT_EQ(1, zoom.count());
}

TEST_F(ImageListTest, CancelledColourAndTransparencyDialogsChangeNothing) {
  ImageList list(images(2));
  for (int i = 0; i < 2; i++) {
    // Colour is the one supported property, which puts the transparency action at index 0 and the
    // colour action at index 1.
    properties(i)->addSupport(ImageDisplayProperties::Color);
  }
  const QColor before0 = color(0);
  const QColor before1 = color(1);
  const QList<QAction *> actions = list.supportedActions();
  {
    ModalAnswerer answerer("list-dialogs");
    // The answers are queued before the triggers, because trigger() does not return while its
    // modal dialog is open. They are used up in order, one for each dialog.
    answerer.answer("Cancel").answer("Cancel");
    actions[0]->trigger();
    actions[1]->trigger();
    ASSERT_EQ(2u, answerer.seen().size());
    EXPECT_EQ("Transparency Value", answerer.seen()[0].title);
    EXPECT_EQ("Cube Display Color", answerer.seen()[1].title);
  }
  EXPECT_EQ(before0, color(0));
  EXPECT_EQ(before1, color(1));

  ModalAnswerer answerer("list-dialogs-accepted");
  // The function changes the spin box before OK is pressed, so the dialog is accepted with 200 in
  // place of the value it opened with.
  answerer.answer("OK", [](QDialog *dialog) {
    dialog->findChild<QSpinBox *>()->setValue(200);
  });
  actions[0]->trigger();
  EXPECT_EQ(200, color(0).alpha());
  EXPECT_EQ(200, color(1).alpha());
  // Accepting a transparency must leave the colour channels as they were; red is checked on the
  // second image.
  EXPECT_EQ(before1.red(), color(1).red());
}

TEST(SavingProgressTest, TheDialogCountsThroughTheCopiesThenFinalizes) {
  SavingProgress progress(3);
  QProgressDialog *dialog = nullptr;
  // The dialog is found among the application's top-level widgets, and the loop keeps the first
  // QProgressDialog it meets. Another one left open by an earlier test could be taken for it.
  for (QWidget *widget : QApplication::topLevelWidgets()) {
    dialog = dialog ? dialog : qobject_cast<QProgressDialog *>(widget);
  }
  ASSERT_NE(nullptr, dialog);
  const QList<int> items{1, 2, 3};
  // Stands in for the copying step: it returns a null result for each item, so nothing touches the
  // disk. QtConcurrent reads result_type to learn what the functor returns.
  struct NoCopy {
    typedef void *result_type;
    void *operator()(const int &) const { return nullptr; }
  };
  // The call returns once the three items are done, which is why the label already reads 3/3 on
  // the next line.
  progress.waitForCopies(QtConcurrent::mapped(items, NoCopy()),
                         "Saving Image Information for [%1] - %L2/%L3 done", "import1", 1);
  EXPECT_EQ("Saving Image Information for [import1] - 3/3 done", dialog->labelText());
  dialog->show();
  GuiScreenshot::save(dialog, "counting");
  progress.finalize();
  EXPECT_EQ("Finalizing...", dialog->labelText());
  // A range from 0 to 0 makes the bar a busy indicator, fitting for a step whose length is
  // unknown.
  EXPECT_EQ(0, dialog->maximum());
  GuiScreenshot::save(dialog, "finalizing");
}

TEST(SavingProgressTest, CountsArePaddedToTheWidthOfTheTotal) {
  const QString format = "Saving Image Information for [%1] - %L2/%L3 done";
  // The total 120 has three digits, so 1 becomes 001. A total of 9 needs no padding, and for 12 a
  // count of 0 becomes 00, which keeps the text's length steady while counting.
  EXPECT_EQ("Saving Image Information for [import1] - 001/120 done",
            SavingProgress::countText(format, "import1", 1, 120));
  EXPECT_EQ("Saving Image Information for [import1] - 120/120 done",
            SavingProgress::countText(format, "import1", 120, 120));
  EXPECT_EQ("Saving Image Information for [x] - 1/9 done",
            SavingProgress::countText(format, "x", 1, 9));
  EXPECT_EQ("Saving Image Information for [x] - 00/12 done",
            SavingProgress::countText(format, "x", 0, 12));
}

namespace {
  // As in the display property tests, the deprecation warning of the SAX input source is silenced
  // for this one function.
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  //! Reads a project.xml fragment holding one imageList element.
  std::unique_ptr<ImageList> readList(Project *project, const QString &xml) {
    XmlStackedHandlerReader reader;
    // The list has to be constructed on the reader before parsing, so that it receives the
    // imageList element.
    auto list = std::make_unique<ImageList>(project, &reader);
    QXmlInputSource source;
    source.setData(xml);
    try {
      reader.parse(source);
    }
    catch (...) {
      // The images read before the failure are nobody's.
      qDeleteAll(*list);
      // Rethrowing without an operand keeps the original exception and its type for the caller.
      throw;
    }
    // A list that does not read keeps why, which an open names: raised here.
    if (!list->unreadLists().isEmpty()) {
      throw list->unreadLists().first().reason();
    }
    // The caller must delete the images of the returned list, since destroying the list leaves
    // them alive.
    return list;
  }
  QT_WARNING_POP

  QString savedList(const ImageList &list, const Project *project, const QString &newRoot) {
    // The returned text is only the list's element. As a side effect, save() copies the image
    // files and writes images.xml beneath newRoot.
    QString text;
    QXmlStreamWriter stream(&text);
    list.save(stream, project, FileName(newRoot));
    return text;
  }

  class ImageListInProjectTest : public ::testing::Test {
    protected:
      // The images are deleted here, while the directory and its project still exist; members are
      // destroyed after TearDown.
      void TearDown() override { qDeleteAll(m_made); }

      Project *project() const { return m_directory.project(); }
      QString listFolder(const QString &root, const QString &list) const {
        return root + "/images/" + list;
      }

      //! Images in the project's list folder: external labels with their DN files beside them.
      ImageList &fill(const QString &list, int count) {
        const QString folder = listFolder(project()->projectRoot(), list);
        // Each call replaces the previous list, so a reference returned earlier dangles after a
        // second call. The images themselves stay in m_made.
        m_list = std::make_unique<ImageList>(list, list);
        for (int i = 0; i < count; i++) {
          const QString name = folder + QString("/image%1").arg(i);
          writeImageCube(name + ".cub", true, i == 0);
          // The image is opened through its external label, not through the .cub beside it, so a
          // save has two files to copy for each image.
          Image *image = new Image(writeExternalLabel(name + ".ecub", name + ".cub"));
          m_made << image;
          m_list->append(image);
        }
        return *m_list;
      }

      PrivateTemp m_temp;
      Directory m_directory;
      std::unique_ptr<ImageList> m_list;
      QList<Image *> m_made;
  };
}

TEST_F(ImageListInProjectTest, ASavedListReadsBackIntoTheNewRoot) {
  ImageList &list = fill("import1", 3);
  const int poolSize = QThreadPool::globalInstance()->maxThreadCount();
  // Four threads make the copies run in parallel even on a machine with a single core, so the
  // order of the images is put to the test. The pool is shared by the whole process, hence the old
  // size is restored.
  QThreadPool::globalInstance()->setMaxThreadCount(4);
  TemporaryFolder newRoot;
  const QString element = savedList(list, project(), newRoot.path());
  QThreadPool::globalInstance()->setMaxThreadCount(poolSize);
  EXPECT_EQ("<imageList name=\"import1\" path=\"import1\"/>", element);

  const QString newFolder = listFolder(newRoot.path(), "import1");
  // Three images with two files each, plus images.xml, make seven names. The sort puts images.xml
  // last because 's' comes after the digits.
  EXPECT_EQ((QStringList{"image0.cub", "image0.ecub", "image1.cub", "image1.ecub", "image2.cub",
                         "image2.ecub", "images.xml"}),
            QDir(newFolder).entryList(QDir::Files, QDir::Name));
  const QByteArray imagesXml = contentsOf(newFolder + "/images.xml");
  EXPECT_TRUE(imagesXml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<images>\n    <image "))
      << imagesXml.toStdString();

  // Read back as the project would from the copy: same ids, names, properties, in order.
  const QString ownFolder = project()->imageDataRoot() + "/import1";
  // The element holds a relative path, which is looked up in the project's own image folder, so
  // the copy has to be moved there. The old folder goes first because a rename does not replace an
  // existing one.
  QDir(ownFolder).removeRecursively();
  ASSERT_TRUE(QDir().rename(newFolder, ownFolder));
  std::unique_ptr<ImageList> copy = readList(project(), element);
  EXPECT_EQ("import1", copy->name());
  EXPECT_EQ("import1", copy->path());
  ASSERT_EQ(3, copy->count());
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(list[i]->id(), (*copy)[i]->id());
    EXPECT_EQ(QFileInfo(list[i]->fileName()).fileName(), QFileInfo((*copy)[i]->fileName()).fileName());
    // The names read back must point into the project's folder and not into the temporary root
    // that the files were saved to.
    EXPECT_EQ(ownFolder, QFileInfo((*copy)[i]->fileName()).path());
    EXPECT_EQ(list[i]->footprint() != nullptr, (*copy)[i]->footprint() != nullptr);
    EXPECT_DOUBLE_EQ(list[i]->resolution(), (*copy)[i]->resolution());
  }
  qDeleteAll(*copy);
}

TEST_F(ImageListInProjectTest, HandWrittenAndDamagedListFilesAreReadOrRefused) {
  const QString folder = listFolder(project()->projectRoot(), "mine");
  writeImageCube(folder + "/a.cub", false, true);
  TemporaryFolder unused;
  const QString imagesXml = folder + "/images.xml";
  QFile file(imagesXml);
  ASSERT_TRUE(file.open(QFile::WriteOnly));
  // The id is written in braces, as a QUuid prints itself, but id() must return it without them.
  // The resolution 12.5 is likewise taken from this text.
  file.write("<?xml version=\"1.0\"?>\n<images><image id=\"{11111111-2222-4333-8444-555555555555}\" "
             "fileName=\"a.cub\" resolution=\"12.5\"><displayProperties displayName=\"A\">00000000"
             "</displayProperties></image></images>");
  file.close();

  std::unique_ptr<ImageList> list =
      readList(project(), "<imageList name=\"Mine\" path=\"mine\"/>");
  EXPECT_EQ("Mine", list->name());
  ASSERT_EQ(1, list->count());
  EXPECT_EQ("11111111-2222-4333-8444-555555555555", list->first()->id());
  EXPECT_EQ(12.5, list->first()->resolution());
  EXPECT_EQ("A", list->first()->displayProperties()->displayName());
  qDeleteAll(*list);

  // An empty name or path keeps the list's own; a missing file is an I/O error naming it.
  const QString missing = project()->imageDataRoot() + "/";
  EXPECT_EQ("**I/O ERROR** Unable to open [" + missing + "/images.xml] with read access.",
            failureOf([&] { readList(project(), "<imageList name=\"\" path=\"\"/>"); }));

  file.open(QFile::WriteOnly | QFile::Truncate);
  // The text is 32 characters long, 8 for <images> and 24 for the image tag, so the parser reports
  // the end of the file at column 33.
  file.write("<images><image fileName=\"a.cub\">");
  file.close();
  EXPECT_EQ("**I/O ERROR** Failed to open image list XML [" + imagesXml + "].\n**I/O ERROR** The XML "
            "document [" + imagesXml + "] could not be parsed at line 1, column 33: unexpected end of file.",
            failureOf([&] { readList(project(), "<imageList name=\"Mine\" path=\"mine\"/>"); }));

  // A damaged footprint is the list's I/O error, not the geometry reader's own exception.
  file.open(QFile::WriteOnly | QFile::Truncate);
  // The literal is split after \xe9 because a hexadecimal escape takes in all hex digits that
  // follow; unsplit, the 0 would become part of it.
  file.write("<images><image fileName=\"a.cub\"><footprint>MULTIPOLYGON (((10.0\xe9" "0 20"
             "</footprint></image></images>");
  file.close();
  const QString damaged =
      failureOf([&] { readList(project(), "<imageList name=\"Mine\" path=\"mine\"/>"); });
  EXPECT_TRUE(damaged.contains("**I/O ERROR** The footprint in [" + imagesXml +
                               "] is not a readable geometry: "))
      << damaged.toStdString();

  // An image that names no file is refused: it would be saved under a name no open takes.
  file.open(QFile::WriteOnly | QFile::Truncate);
  file.write("<images><image id=\"{11111111-2222-4333-8444-555555555555}\"/></images>");
  file.close();
  EXPECT_TRUE(failureOf([&] { readList(project(), "<imageList name=\"Mine\" path=\"mine\"/>"); })
                  .contains("**I/O ERROR** An image in [" + imagesXml + "] names no file."));

  // Neither a path that climbs out of the image folder nor one that starts with a variable may be
  // used. The message names project.xml, where the path attribute stands, and not images.xml.
  for (const char *path : {"../../elsewhere", "$HOME"}) {
    const QString refused = failureOf([&] {
      readList(project(), QString("<imageList name=\"Mine\" path=\"%1\"/>").arg(path));
    });
    EXPECT_EQ(QString("**I/O ERROR** The name [%1] in [").arg(path) + project()->projectRoot() +
                  "/project.xml] is not a plain file or folder name.",
              refused);
  }
}

TEST_F(ImageListInProjectTest, SavingFailsWithTheListsIoErrors) {
  ImageList &list = fill("import1", 2);
  TemporaryFolder newRoot;
  // A file where the list's folder must go.
  QDir().mkpath(newRoot.path() + "/images");
  // Opening the temporary QFile creates an empty file, which is closed at once. A plain file at
  // this path keeps the folder from being created.
  QFile(newRoot.path() + "/images/import1").open(QFile::WriteOnly);
  EXPECT_EQ("**I/O ERROR** Failed to create directory [" + newRoot.path() + "/images/import1].",
            failureOf([&] { savedList(list, project(), newRoot.path()); }));

  TemporaryFolder unwritable;
  // A folder named images.xml cannot be opened for writing by any user, whereas permission bits
  // would not stop a privileged one.
  QDir().mkpath(unwritable.path() + "/images/import1/images.xml");
  // The reason follows beneath the list's own message.
  const QString refused = failureOf([&] { savedList(list, project(), unwritable.path()); });
  EXPECT_TRUE(refused.startsWith("**I/O ERROR** Unable to save image information for [import1] because [" +
                                 unwritable.path() + "/images/import1/images.xml] could not be opened "
                                 "for writing.\n**I/O ERROR** The file ["))
      << refused.toStdString();

  // A copy that fails stops the save with its own message, and no images.xml is written.
  TemporaryFolder second;
  // A folder in the place of image1.cub makes the copy of that one file fail, while image0 has
  // nothing in its way.
  QDir().mkpath(second.path() + "/images/import1/image1.cub");
  const QString failure = failureOf([&] { savedList(list, project(), second.path()); });
  EXPECT_TRUE(failure.contains(second.path() + "/images/import1/image1.cub")) << failure.toStdString();
  // The blank after "<image" matters: without it the root element <images> would match as well.
  EXPECT_FALSE(contentsOf(second.path() + "/images/import1/images.xml").contains("<image "));

  // Saving a list without images still creates its folder and a valid images.xml with an empty
  // root element, so there is a file to find when it is read back.
  ImageList empty("empty", "empty");
  TemporaryFolder third;
  savedList(empty, project(), third.path());
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<images/>\n",
            contentsOf(third.path() + "/images/empty/images.xml"));
}

TEST_F(ImageListInProjectTest, DeletionRemovesTheImagesTheListFileAndTheFolder) {
  const QString folder = listFolder(project()->projectRoot(), "import1");
  ImageList list("import1", "import1");
  // Each name gives a label and a DN file, so with images.xml the folder holds five files before
  // the deletion.
  for (const char *name : {"a", "b"}) {
    writeImageCube(folder + "/" + name + ".cub", false, false);
    Image *image = new Image(writeExternalLabel(folder + "/" + name + ".ecub", folder + "/" + name + ".cub"));
    m_made << image;
    list.append(image);
  }
  // An empty file is enough here, as the deletion has to remove images.xml and does not need its
  // content.
  QFile(folder + "/images.xml").open(QFile::WriteOnly);
  // An image of the list whose file lies outside the list's folder is not deleted.
  TemporaryFolder outside;
  writeImageCube(outside.filePath("o.cub"), false, false);
  Image *elsewhere = new Image(writeExternalLabel(outside.filePath("o.ecub"), outside.filePath("o.cub")));
  m_made << elsewhere;
  list.append(elsewhere);
  // The files go but the Image objects stay: m_made still holds all three pointers, and TearDown
  // deletes them.
  list.deleteFromDisk(project());
  EXPECT_FALSE(QDir(folder).exists());
  // Both the label and the DN file of the outside image must survive, although the image was in
  // the list during the deletion.
  EXPECT_TRUE(QFile::exists(outside.filePath("o.ecub")));
  EXPECT_TRUE(QFile::exists(outside.filePath("o.cub")));
}
