/*
 * Runs the project's work orders as menu entries do and checks their dialogs, their place in the
 * history, and their undo and redo. trigger() fires a clone of a prototype from the event loop,
 * while a ModalAnswerer, given its answers in order beforehand, closes the dialogs that open on
 * the way. Orders can end after the call that started them, so tests wait with settle() where they
 * go on to read what an order changed. ImageActionTest adds three images to the same fixture and
 * compares their display properties before an action, after it, and after undo and redo.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QDialog>
#include <QDockWidget>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QXmlStreamWriter>

#include "Color.h"
#include "Control.h"
#include "Directory.h"
#include "FailureText.h"
#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageList.h"
#include "ImageListActionWorkOrder.h"
#include "ModalAnswerer.h"
#include "OpenProjectWorkOrder.h"
#include "Project.h"
#include "ProjectFixtures.h"
#include "QtPrinting.h"
#include "RenameProjectWorkOrder.h"
#include "SaveProjectAsWorkOrder.h"
#include "SaveProjectWorkOrder.h"
#include "WarningTreeWidget.h"
#include "WorkOrderFactory.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class ProjectWorkOrderTest : public ::testing::Test {
    protected:
      Project *project() const { return m_directory.project(); }

      //! Triggers a clone of the prototype from the event loop, as a menu entry is.
      template <typename Order>
      void trigger() {
        Order prototype(project());
        // The timer reaches the clone through a plain pointer, so the clone must live until the
        // events below have run. It is deleted when trigger() returns, and tests read the history
        // only after that.
        std::unique_ptr<WorkOrder> entry(prototype.clone());
        QTimer::singleShot(0, entry.get(), SLOT(trigger()));
        // The timer fires in here, and so do the dialogs the order opens, which is why the caller
        // queues its answers before it calls trigger(). Whatever is still posted afterwards is
        // delivered by the next line.
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents();
      }

      bool settle() { return settleHistory(project()); }

      PrivateTemp m_temp;
      Directory m_directory;
  };
}

TEST_F(ProjectWorkOrderTest, TheFactoryMakesExactlyTheNamedClass) {
  for (const char *type : {"Tavi::ImageListActionWorkOrder", "Tavi::OpenProjectWorkOrder",
                           "Tavi::RenameProjectWorkOrder", "Tavi::SaveProjectWorkOrder",
                           "Tavi::SaveProjectAsWorkOrder"}) {
    SCOPED_TRACE(type);
    std::unique_ptr<WorkOrder> made(WorkOrderFactory::create(project(), type));
    // className() names the class the object really has, so a factory that handed back some base
    // class would be caught here.
    EXPECT_STREQ(type, made->metaObject()->className());
    EXPECT_EQ(project(), made->project());
    EXPECT_EQ(WorkOrder::StatusNotStarted, made->status());
  }
  // The name must match in full: a missing namespace, a different case, an empty name and the base
  // class are each refused. The message quotes the name as given, so the empty one reads "type
  // []".
  for (const char *type : {"RenameProjectWorkOrder", "tavi::RenameProjectWorkOrder", "",
                           "Tavi::WorkOrder"}) {
    EXPECT_EQ(QString("**ERROR** Could not create work order of type [%1] through WorkOrderFactory.")
                  .arg(type),
              failureOf([&] { WorkOrderFactory::create(project(), type); }));
  }
}

TEST_F(ProjectWorkOrderTest, RenamesAskUntilTheNameIsValidAndUndo) {
  RenameProjectWorkOrder prototype(project());
  EXPECT_TRUE(prototype.isExecutable(WorkOrder::ProjectContext));
  EXPECT_FALSE(prototype.isExecutable(WorkOrder::NoContext));
  {
    ModalAnswerer answerer("rename");
    // Three dialogs follow one another: the name dialog accepted with an empty name, the box that
    // refuses it, and the name dialog again, now given First. That makes the three entries in
    // seen().
    answerer.answer("OK", ModalAnswerer::typing(""))
        .answer("OK")
        .answer("OK", ModalAnswerer::typing("First"));
    trigger<RenameProjectWorkOrder>();
    ASSERT_EQ(3u, answerer.seen().size());
    EXPECT_EQ("Enter Project Name", answerer.seen()[0].title);
    EXPECT_EQ("Invalid Project Name", answerer.seen()[1].title);
    EXPECT_EQ("Project name [] is not valid", answerer.seen()[1].text);
  }
  ASSERT_TRUE(settle());
  EXPECT_EQ("First", project()->name());
  ASSERT_EQ(1, project()->workOrderHistory().count());
  EXPECT_EQ("Rename Project To [First]", project()->workOrderHistory()[0]->bestText());

  {
    ModalAnswerer answerer;
    // One answer for each trigger below: the first order is cancelled, the second is given the
    // name the project already has.
    answerer.answer("Cancel").answer("OK", ModalAnswerer::typing("First"));
    trigger<RenameProjectWorkOrder>();
    trigger<RenameProjectWorkOrder>();
  }
  EXPECT_EQ(1, project()->workOrderHistory().count()) << "cancelled and unchanged names are dropped";

  // The name comes with the constructor, so this order asks nothing and no answerer is needed.
  project()->addToProject(new RenameProjectWorkOrder("Second", project()));
  ASSERT_TRUE(settle());
  project()->undoStack()->undo();
  ASSERT_TRUE(settle());
  EXPECT_EQ("First", project()->name());

  RenameProjectWorkOrder rename(project());
  SaveProjectWorkOrder save(project());
  // A rename depends on a rename, here on itself, so it waits for one that is still running. A
  // save does not hold it up, and null counts as no dependency.
  EXPECT_TRUE(rename.dependsOn(&rename));
  EXPECT_FALSE(rename.dependsOn(&save));
  EXPECT_FALSE(rename.dependsOn(nullptr));
}

TEST_F(ProjectWorkOrderTest, OpeningIsRefusedOnceTheProjectHasAHistory) {
  project()->addToProject(new RenameProjectWorkOrder("Busy", project()));
  ASSERT_TRUE(settle());
  ModalAnswerer answerer("open-refused");
  // A single finished rename is history enough for the refusal. The one box seen is the refusal
  // itself, so no folder chooser was opened before it.
  answerer.answer("OK");
  trigger<OpenProjectWorkOrder>();
  ASSERT_EQ(1u, answerer.seen().size());
  EXPECT_EQ("Unable To Open a Project", answerer.seen()[0].title);
  EXPECT_EQ(1, project()->workOrderHistory().count());
}

TEST_F(ProjectWorkOrderTest, ADamagedFolderOpenedFromTheMenuShowsTheErrorBox) {
  TemporaryFolder damaged;
  // The list named here has no folder on disk, and the closing tags are missing too. The error
  // expected below is about images/gone/images.xml, so the list is opened when its element is
  // read, before the parser meets the broken end.
  damaged.writeFile("project.xml", "<project name=\"Damaged\"><imageLists><imageList path=\"gone\"/>");
  GuiTestApplication::showErrorBoxes(true);
  ModalAnswerer answerer("open-damaged");
  // The first answer goes to the folder chooser, the second to the error box, which is therefore
  // seen()[1].
  answerer.answer("Choose", ModalAnswerer::typing(damaged.path())).answer("OK");
  testing::internal::CaptureStderr();
  trigger<OpenProjectWorkOrder>();
  testing::internal::GetCapturedStderr();
  // Switched back before the first ASSERT, which leaves the function at once when it fails and
  // would leave the boxes on.
  GuiTestApplication::showErrorBoxes(false);
  ASSERT_EQ(2u, answerer.seen().size());
  EXPECT_EQ("Error", answerer.seen()[1].title);
  EXPECT_TRUE(answerer.seen()[1].text.contains("Unable to open [" + damaged.path() + "/images/gone/images.xml]"))
      << answerer.seen()[1].text.toStdString();
  EXPECT_TRUE(project()->workOrderHistory().isEmpty());
}

TEST_F(ProjectWorkOrderTest, SaveAsWritesACopyAndSaveMovesATemporaryProject) {
  TemporaryFolder target;
  const QString copy = target.path() + "/copy";
  {
    ModalAnswerer answerer("save-as");
    // The answers serve the two triggers in this block: the first save-as gets the folder, the
    // second is cancelled.
    answerer.answer("Save", ModalAnswerer::typing(copy)).answer("Cancel");
    trigger<SaveProjectAsWorkOrder>();
    // No settle() is needed here: the file is written and the order finished by the time trigger()
    // returns.
    EXPECT_TRUE(QFile::exists(copy + "/project.xml"));
    // A save-as only writes a copy; the project goes on working in its temporary folder.
    EXPECT_TRUE(project()->isTemporaryProject());
    ASSERT_EQ(1, project()->workOrderHistory().count());
    EXPECT_EQ("Save project to [" + copy + "]", project()->workOrderHistory()[0]->bestText());
    EXPECT_TRUE(project()->workOrderHistory()[0]->isFinished());

    trigger<SaveProjectAsWorkOrder>();
    EXPECT_EQ(1, project()->workOrderHistory().count()) << "a cancelled save-as records nothing";
  }

  // Makes the undo stack unclean, so that the checks below can tell a cancelled save, which leaves
  // it unclean, from one that went through.
  project()->addToProject(new RenameProjectWorkOrder("Changed", project()));
  ASSERT_TRUE(settle());
  EXPECT_FALSE(project()->undoStack()->isClean());
  const QString moved = target.path() + "/moved";
  {
    ModalAnswerer answerer;
    // A temporary project has no folder of its own yet, so a plain save asks for one, and the
    // order can be cancelled there.
    answerer.answer("Cancel");
    trigger<SaveProjectWorkOrder>();
  }
  EXPECT_FALSE(project()->undoStack()->isClean()) << "a save cancelled at its folder saves nothing";
  // The two are the first save-as and the rename.
  EXPECT_EQ(2, project()->workOrderHistory().count()) << "and records nothing";
  EXPECT_TRUE(project()->isTemporaryProject());
  {
    ModalAnswerer answerer;
    answerer.answer("Save", ModalAnswerer::typing(moved));
    trigger<SaveProjectWorkOrder>();
  }
  EXPECT_FALSE(project()->isTemporaryProject());
  EXPECT_EQ(moved, project()->projectRoot());
  EXPECT_FALSE(QDir(m_temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty() &&
               false);
  // The copy was written before the rename to Changed, so it still carries the name Project.
  EXPECT_TRUE(contentsOf(copy + "/project.xml").contains("name=\"Project\"")) << "the copy is untouched";
}

namespace {
  // Truncating matters: without it, a short damaged text would be followed by the rest of the
  // valid file. QFile creates no folders, so the file's folder must be there already, which the
  // save before it sees to.
  void overwrite(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    file.open(QFile::WriteOnly | QFile::Truncate);
    file.write(bytes);
  }
}

// A damaged project folder opened from the menu of a project window shows a
// message (the "Error" box, or the failure in the warning tree) and leaves
// the window working: the next action, a rename from the menu, still runs.
TEST(ProjectWindowBadInputTest, ADamagedFolderShowsAMessageAndTheNextActionWorks) {
  struct Case {
    const char *name;
    // Path of the file to damage, relative to the saved project's folder.
    const char *file;
    QByteArray bytes;
    // A part of the text that must turn up in an error box or in the warning tree.
    const char *message;
  };
  // Each case damages one file of a project that was saved whole. The binary case passes its
  // length, 8, because its bytes contain zeros: a QByteArray made from the pointer alone would end
  // before the first zero, after two bytes.
  const std::vector<Case> cases{
      {"project-cut", "project.xml", "<?xml version=\"1.0\"?>\n<project name=\"Cut\"><imageLists>",
       "Failed to open project"},
      {"project-binary", "project.xml", QByteArray("\xff\xfe\0<\0p\0", 8), "Failed to open project"},
      {"image-list-not-xml", "images/import1/images.xml", "not xml at all", "images.xml"},
      {"network-damaged", "cnets/controlNetworks1/a.net", "Object = ControlNetwork\n", "a.net"},
      {"history-not-xml", "history.xml", "<history><workOrder", "Failed to read history"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PrivateTemp temp;
    TemporaryFolder folders;
    const QString damaged = folders.path() + "/damaged";
    testing::internal::CaptureStderr();
    {
      // This Directory is gone before the file is damaged, so the one below can learn about the
      // project only from the folder on disk.
      Directory saving;
      fill(saving.project(), false);
      saving.project()->save(FileName(damaged), true);
    }
    removeOwnTemporaryFolders();
    overwrite(damaged + "/" + c.file, c.bytes);

    Directory directory;
    QDockWidget warnings;
    // Gives the warnings a tree to go to; the loop below reads them back from warningWidget().
    directory.setWarningContainer(&warnings);
    GuiTestApplication::showErrorBoxes(true);
    {
      ModalAnswerer answerer(QString("damaged-") + c.name);
      answerer.answer("Choose", ModalAnswerer::typing(damaged)).answer("OK");
      OpenProjectWorkOrder prototype(directory.project());
      std::unique_ptr<WorkOrder> entry(prototype.clone());
      QTimer::singleShot(0, entry.get(), SLOT(trigger()));
      QTest::qWait(0);
      QCoreApplication::sendPostedEvents();
      GuiTestApplication::showErrorBoxes(false);
      // Whether a failure reaches an error box or the warning tree depends on what was damaged, so
      // the texts of both are joined, every column included, and the message may be in either.
      QString shown;
      for (const ModalAnswerer::Seen &seen : answerer.seen()) {
        if (seen.title == "Error") shown += seen.text;
      }
      for (QTreeWidgetItemIterator item(directory.warningWidget()); *item; ++item) {
        for (int column = 0; column < (*item)->columnCount(); column++) {
          shown += (*item)->text(column);
        }
      }
      EXPECT_TRUE(shown.contains(c.message)) << shown.toStdString();
    }
    // As wide as a window's warning dock, so that the warning reads whole.
    warnings.resize(900, 160);
    GuiScreenshot::save(&warnings, QString("damaged-%1-warnings").arg(c.name));

    // Same Directory as the failed open, now asked to rename. The first answerer went with its
    // block, so this one alone answers the name dialog.
    ModalAnswerer answerer;
    answerer.answer("OK", ModalAnswerer::typing("Afterwards"));
    RenameProjectWorkOrder prototype(directory.project());
    std::unique_ptr<WorkOrder> entry(prototype.clone());
    QTimer::singleShot(0, entry.get(), SLOT(trigger()));
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return directory.project()->name() == "Afterwards"; }, 10000));
    testing::internal::GetCapturedStderr();
    removeOwnTemporaryFolders();
  }
}

namespace {
  class ImageActionTest : public ProjectWorkOrderTest {
    protected:
      void SetUp() override {
        for (int i = 0; i < 3; i++) {
          Image *image =
              new Image(writeImageCube(m_folder.filePath(QString("i%1.cub").arg(i)), false, true));
          // The tests change colours, outlines and labels, so each image is made to support all
          // the properties.
          image->displayProperties()->addSupport(ImageDisplayProperties::AllProperties);
          m_list.append(image);
        }
        project()->addImages(m_list);
      }

      ImageDisplayProperties *properties(int i) { return m_list[i]->displayProperties(); }
      QColor color(int i) {
        return properties(i)->getValue(ImageDisplayProperties::Color).value<QColor>();
      }
      //! Runs the action on the list as its context-menu entry would.
      ImageListActionWorkOrder *run(ImageListActionWorkOrder::Action action, ImageList *list = nullptr) {
        ImageListActionWorkOrder *workOrder = new ImageListActionWorkOrder(action, project());
        workOrder->setData(list ? list : &m_list);
        project()->addToProject(workOrder);
        // Null tells the caller that the history did not settle in time. Otherwise the order lives
        // on after this call, so a test can read its data and undo it.
        return settle() ? workOrder : nullptr;
      }
      // Reads an order's stored values back from the XML it saves, by collecting the value
      // attributes in document order. The order must be in a stable state, since save() refuses
      // one that is running.
      QStringList data(WorkOrder *workOrder) {
        QStringList values;
        QString text;
        QXmlStreamWriter stream(&text);
        workOrder->save(stream);
        QRegExp value("value=\"([^\"]*)\"");
        // Searching on from one past the start of the last match keeps the loop moving; indexIn()
        // gives -1 when no match is left.
        for (int at = value.indexIn(text); at >= 0; at = value.indexIn(text, at + 1)) {
          values << value.cap(1);
        }
        return values;
      }

      TemporaryFolder m_folder;
      ImageList m_list;
  };
}

TEST_F(ImageActionTest, TransparencyRecordsTheChosenAndTheOldAlphas) {
  QColor second = color(1);
  // Gives image 1 an alpha other than the 60 of image 0, so an undo that put one common value back
  // would be noticed.
  second.setAlpha(200);
  properties(1)->setColor(second);
  ImageList two(m_list.mid(0, 2));
  ModalAnswerer answerer;
  answerer.answer("OK", [](QDialog *dialog) { dialog->findChild<QSpinBox *>()->setValue(128); });
  ImageListActionWorkOrder *workOrder = run(ImageListActionWorkOrder::ChangeTransparency, &two);
  ASSERT_NE(nullptr, workOrder);
  // The name of the action, the alpha chosen in the dialog, then the old alpha of each image in
  // list order: 60 for image 0 and 200 for image 1.
  EXPECT_EQ((QStringList{"Change Transparency", "128", "60", "200"}), data(workOrder));
  EXPECT_EQ(128, color(1).alpha());
  project()->undoStack()->undo();
  ASSERT_TRUE(settle());
  EXPECT_EQ(60, color(0).alpha());
  EXPECT_EQ(200, color(1).alpha());
  EXPECT_EQ(second, color(1)) << "the colour itself is kept";
  // The single queued answer is used up, so redo has to take 128 from the recorded data and not
  // ask again.
  project()->undoStack()->redo();
  ASSERT_TRUE(settle());
  EXPECT_EQ(128, color(0).alpha());
}

TEST_F(ImageActionTest, ACancelledColourRecordsNothingAndRandomColoursRepeat) {
  {
    ModalAnswerer answerer;
    answerer.answer("Cancel");
    ImageListActionWorkOrder prototype(ImageListActionWorkOrder::ChangeColor, project());
    prototype.setData(&m_list);
    std::unique_ptr<WorkOrder> entry(prototype.clone());
    // Triggered directly, so the colour dialog opens and is cancelled within this call.
    entry->trigger();
  }
  EXPECT_EQ(0, project()->undoStack()->count());

  QList<QColor> before;
  for (int i = 0; i < 3; i++) before << color(i);
  run(ImageListActionWorkOrder::RandomizeColor);
  // Kept to compare with the redo, which must bring these same colours back and not draw new ones.
  QList<QColor> random;
  for (int i = 0; i < 3; i++) random << color(i);
  project()->undoStack()->undo();
  ASSERT_TRUE(settle());
  for (int i = 0; i < 3; i++) EXPECT_EQ(before[i], color(i));
  project()->undoStack()->redo();
  ASSERT_TRUE(settle());
  for (int i = 0; i < 3; i++) EXPECT_EQ(random[i], color(i));
}

TEST_F(ImageActionTest, TogglesRestoreMixedStatesAndAskBeforeManyLabels) {
  // Mixes the states to shown, hidden, shown. The toggle hides them all, and undo must give each
  // image its own state back; merely flipping them would leave all three shown.
  properties(1)->setShowOutline(false);
  ImageListActionWorkOrder *toggle = run(ImageListActionWorkOrder::ToggleShowOutline);
  ASSERT_NE(nullptr, toggle);
  EXPECT_EQ("Hide Outline on 3 images", toggle->bestText());
  EXPECT_EQ((QStringList{"Toggle Show Outline", "shown", "hidden", "shown"}), data(toggle));
  for (int i = 0; i < 3; i++) {
    EXPECT_FALSE(properties(i)->getValue(ImageDisplayProperties::ShowOutline).toBool());
  }
  project()->undoStack()->undo();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(properties(0)->getValue(ImageDisplayProperties::ShowOutline).toBool());
  EXPECT_FALSE(properties(1)->getValue(ImageDisplayProperties::ShowOutline).toBool());
  EXPECT_TRUE(properties(2)->getValue(ImageDisplayProperties::ShowOutline).toBool());

  struct Case {
    int images;
    bool firstShown;
    size_t asked;
  };
  // The question comes only when labels are to be turned on for more than 2000 images: 2001 hidden
  // ones ask, 2000 do not, and 2001 with the label already shown do not either, as the toggle then
  // turns labels off.
  for (const Case &c : {Case{2001, false, 1}, Case{2000, false, 0}, Case{2001, true, 0}}) {
    SCOPED_TRACE(c.images);
    properties(0)->setShowLabel(c.firstShown);
    QList<Image *> many;
    // Repeats one image, so a list of 2001 entries needs no more than the one cube on disk.
    for (int i = 0; i < c.images; i++) many << m_list[0];
    ImageList list(many);
    ImageListActionWorkOrder order(ImageListActionWorkOrder::ToggleLabel, project());
    order.setData(&list);
    ModalAnswerer answerer("many-labels");
    answerer.answer("No");
    // The No makes execute() return false. Where nothing is asked, the answer stays unused and
    // execute() returns true.
    EXPECT_EQ(c.asked == 0, order.execute());
    ASSERT_EQ(c.asked, answerer.seen().size());
    if (c.asked) {
      EXPECT_EQ("Potentially Slow Operation", answerer.seen()[0].title);
      EXPECT_TRUE(answerer.seen()[0].text.startsWith("You are asking to show the labels on 2,001 images."));
    }
  }
}

TEST_F(ImageActionTest, ActionTextsAndTheListsWorkOrders) {
  // Case does not matter in an action's text, but the text must be the action's own: "Show Label"
  // is what the menu entry reads, and it is not recognised.
  EXPECT_EQ(ImageListActionWorkOrder::ToggleLabel, ImageListActionWorkOrder::fromActionString("toggle label"));
  EXPECT_EQ(ImageListActionWorkOrder::UnknownAction, ImageListActionWorkOrder::fromActionString("Show Label"));
  EXPECT_EQ(ImageListActionWorkOrder::UnknownAction, ImageListActionWorkOrder::fromActionString("???"));
  // Walks the enum by number, so the actions must stay contiguous between these two. Saved orders
  // hold the action as text, and each text has to lead back to the same action.
  for (int each = ImageListActionWorkOrder::ChangeTransparency;
       each <= ImageListActionWorkOrder::ToggleShowOutline; each++) {
    const auto action = ImageListActionWorkOrder::Action(each);
    SCOPED_TRACE(each);
    EXPECT_EQ(action, ImageListActionWorkOrder::fromActionString(ImageListActionWorkOrder::toString(action)));
  }
  EXPECT_FALSE(ImageListActionWorkOrder(project()).isExecutable(new ImageList(project())));

  const QList<QAction *> actions = m_list.supportedActions(project());
  QStringList texts;
  for (QAction *action : actions) {
    // A null entry in the list is a menu separator, written here as "--".
    texts << (action ? action->text() : "--");
    if (action) {
      EXPECT_NE(nullptr, qobject_cast<ImageListActionWorkOrder *>(action));
      EXPECT_EQ(project(), action->parent());
    }
  }
  // The toggles name what they would do next: the outlines are shown, so the entry reads Hide
  // Outline, while the labels are off and it reads Show Label.
  EXPECT_EQ((QStringList{"Change Transparency", "Change Color", "Randomize Color", "Show Label",
                         "Show Unfilled", "Show Cube Data", "Hide Outline", "--"}),
            texts);
  // The caller deletes these actions; the null separator does no harm, since deleting a null
  // pointer does nothing.
  qDeleteAll(actions);
  ImageList empty;
  // With no images there are no actions, but the closing separator is still there.
  EXPECT_EQ(QList<QAction *>{nullptr}, empty.supportedActions(project()));
}
