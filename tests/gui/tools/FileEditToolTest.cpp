/*
 * Checks that edits made with the edit tool reach the cube file, or stay out of it, through the
 * file tool's save, save-as and close paths. The fixture joins both tools in one workspace, shows
 * a 6 by 5 cube and readies the edit tool, so a test can start with clicks on pixels. Edits are
 * driven through widget and viewport signals, and results are judged by reading the band back from
 * disk and comparing it with the values read before the first edit.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "../viewer/ViewerTesting.h"
#include "ToolWindowTesting.h"
#include "EditTool.h"
#include "FileTool.h"
#include "MdiCubeViewport.h"
#include "ModalAnswerer.h"
#include "SaveAsDialog.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const int Samples = 6, Lines = 5;

  // Gives each pixel its own value, from 11 at (1, 1) to 56 at (6, 5), so an edit that lands on
  // the wrong pixel shows up.
  double original(int sample, int line, int) {
    return sample + 10.0 * line;
  }

  std::vector<double> with(std::vector<double> values, int sample, int line, double value) {
    values[size_t(line - 1) * Samples + size_t(sample - 1)] = value;
    return values;
  }

  /**
   * The file tool and the edit tool in one window, joined as a viewer joins
   * them, over a small UnsignedByte cube shown at ten times its size.
   */
  class FileEditWindow : public ToolWindowTest {
    protected:
      FileEditWindow() : ToolWindowTest(QSize(700, 500)) {
        addRubberBand();
        edit = addTool(new EditTool(workspace));
        file = addTool(new FileTool(workspace));
        file->connectEditTool(edit);
        path = writeCube(folder.filePath("edit.cub"), Samples, Lines, 1, UnsignedByte, original);
        before = readBand(path, 1);
        window->show();
        workspace->addCubeViewport(path);
        vp = workspace->cubeViewportList()->last();
        vp->parentWidget()->resize(400, 350);
        vp->setScale(10.0);
        vp->center(Samples / 2.0 + 0.5, Lines / 2.0 + 0.5);
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_TRUE(QTest::qWaitFor([this]() { return loaded(vp); }, 20000));
        edit->activate(true);
        QComboBox *shapes = find<QComboBox>(edit->toolBarWidget(), "Select shape to edit");
        shapes->setCurrentIndex(0);
        // Qt emits activated for a user's choice but not for setCurrentIndex, so it is emitted by
        // hand.
        emit shapes->activated(0);
      }

      QToolButton *button(const QString &tip) {
        return find<QToolButton>(edit->toolBarWidget(), tip);
      }

      //! Writes the DN at one cube pixel with a click, as the user would.
      void editPixel(int sample, int line, double dn) {
        QLineEdit *field = find<QLineEdit>(edit->toolBarWidget(), "Dn value");
        field->setText(QString::number(dn));
        // setText does not emit editingFinished either.
        emit field->editingFinished();
        int x = 0, y = 0;
        vp->cubeToViewport(sample, line, x, y);
        emit vp->mouseButtonPress(QPoint(x, y), Qt::LeftButton);
        emit vp->mouseButtonRelease(QPoint(x, y), Qt::LeftButton);
      }

      bool marked() const {
        return vp->parentWidget()->windowTitle().endsWith("*");
      }

      //! Closes the viewport's sub-window, answering its question with that button.
      void closeAnswering(const QString &answer) {
        ModalAnswerer answerer;
        answerer.answer(answer);
        // The guarded pointer turns null once the viewport is deleted, which ends the wait below.
        // After that vp dangles and must not be used.
        QPointer<MdiCubeViewport> closing = vp;
        workspace->mdiArea()->closeAllSubWindows();
        EXPECT_TRUE(QTest::qWaitFor([&]() { return closing.isNull(); }, 5000));
        ASSERT_EQ(answerer.seen().size(), 1u);
        EXPECT_EQ(answerer.seen()[0].title, "Confirm Save");
      }

      EditTool *edit;
      FileTool *file;
      QString path;
      std::vector<double> before;
      MdiCubeViewport *vp;
  };
}

TEST_F(FileEditWindow, TheEditToolsSaveWritesTheEditsAndMarksThemSaved) {
  EXPECT_FALSE(file->saveAct()->isEnabled());
  editPixel(2, 3, 77);
  EXPECT_TRUE(file->saveAct()->isEnabled()) << "an edit enables Save";
  EXPECT_TRUE(marked());

  button("Save")->click();
  EXPECT_FALSE(file->saveAct()->isEnabled());
  // The saved depth follows the number of edits written: 1 here, 2 after the next edit and save.
  EXPECT_EQ(edit->savedDepth(vp), 1);
  EXPECT_FALSE(edit->unsavedEdits(vp));
  EXPECT_FALSE(marked());
  EXPECT_FALSE(vp->cube()->isReadOnly());
  EXPECT_EQ(readBand(path, 1), with(before, 2, 3, 77)) << "read back through a fresh cube";

  // The menu's Save marks the edits saved too, so discarding at close keeps them.
  editPixel(4, 1, 5);
  file->saveAct()->trigger();
  EXPECT_EQ(edit->savedDepth(vp), 2);
  EXPECT_FALSE(marked());
  const std::vector<double> saved = with(with(before, 2, 3, 77), 4, 1, 5);
  EXPECT_EQ(readBand(path, 1), saved);
  // This pixel holds 11 on disk; the 9 is never saved, so discarding must leave the two saved
  // edits alone.
  editPixel(1, 1, 9);
  closeAnswering("Discard");
  EXPECT_EQ(readBand(path, 1), saved);
}

TEST_F(FileEditWindow, ClosingWithSaveWritesTheEdits) {
  editPixel(5, 4, 200);
  editPixel(1, 5, 1);
  closeAnswering("Save");
  EXPECT_EQ(readBand(path, 1), with(with(before, 5, 4, 200), 1, 5, 1));
}

TEST_F(FileEditWindow, SaveAsCopiesTheEditsAndLeavesTheSourceUnsaved) {
  editPixel(3, 2, 123);
  button("Save As")->click();
  SaveAsDialog *dialog = file->currentSaveAsDialog();
  ASSERT_NE(dialog, nullptr) << "the edit tool's Save As opens the file tool's dialog";
  EXPECT_TRUE(dialog->isVisible());
  dialog->fullImageButton()->click();
  const QString copy = folder.filePath("copy.cub");
  // The tool is called directly with a name, without accepting the dialog.
  file->saveAsCubeByOption(copy);
  EXPECT_EQ(readBand(copy, 1), with(before, 3, 2, 123));

  // The copy holds the edits; the source's may still be discarded.
  EXPECT_TRUE(edit->unsavedEdits(vp));
  EXPECT_TRUE(marked());
  closeAnswering("Discard");
  EXPECT_EQ(readBand(path, 1), before);
  EXPECT_EQ(readBand(copy, 1), with(before, 3, 2, 123));
}
