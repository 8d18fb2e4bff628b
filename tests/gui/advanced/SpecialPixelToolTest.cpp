/*
 * Checks a dialog of eight colour swatches from the click on a swatch to the pixels painted in
 * open cube viewports and the colours kept in a settings file. The fixture builds the tool in a
 * named window, finds its dialog by title and sorts the swatches by height, so that a label's
 * index in Labels is also its swatch's index. Cases act through press() and choose(), then read
 * palettes with swatch() or painted pixels with kinds(). The cube made by open() holds its special
 * pixels in another order than Labels, so expected lists for kinds() follow the cube, not the
 * dialog.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QColorDialog>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "../tools/ToolWindowTesting.h"
#include "../viewer/ViewerTesting.h"
#include "GuiScreenshot.h"
#include "MdiCubeViewport.h"
#include "ModalAnswerer.h"
#include "QtPrinting.h"
#include "SpecialPixel.h"
#include "SpecialPixelTool.h"
#include "Workspace.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! The kinds in the dialog's order, with their fixed defaults.
  const QStringList Labels = {"Null",
                              "Low Instrument Saturation",
                              "High Instrument Saturation",
                              "Low Representation Saturation",
                              "High Representation Saturation",
                              "Low Display Saturation",
                              "High Display Saturation",
                              "Background"};

  /**
   * The tool in a window titled with a "/" (its settings folder takes the
   * title through the main window's file-name rule), over cubes of one line
   * whose pixels are Null, Lis, Lrs, His, Hrs, a value below the stretch's
   * first pair, one above its last and a plain 100.
   */
  class SpecialPixelToolTest : public ToolWindowTest {
    protected:
      // The order matters here: the title names the settings folder, so it is set before the tool
      // exists, and the old file is removed before the tool could take colours from it.
      SpecialPixelToolTest() : ToolWindowTest(QSize(700, 500)) {
        window->setWindowTitle("viewer/one");
        QFile::remove(settingsFile());
        tool = addTool(new SpecialPixelTool(window.get()));
        tool->addTo(&menu);
        tool->addToPermanent(&permanent);
        for (QDialog *candidate : window->findChildren<QDialog *>()) {
          if (candidate->windowTitle() == "Special Pixel Tool") dialog = candidate;
        }
        // The swatches stand in one column, top to bottom in the labels' order.
        dialog->show();
        // The buttons have their final positions only once the shown dialog is laid out, and the
        // sort below compares those positions.
        QCoreApplication::processEvents();
        for (QToolButton *button : dialog->findChildren<QToolButton *>()) swatches << button;
        // Heights are taken relative to the window, so they compare correctly even if the buttons
        // do not share a parent.
        std::sort(swatches.begin(), swatches.end(), [](QToolButton *a, QToolButton *b) {
          return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
        });
        // Hidden again, so that the first case can see the action open it.
        dialog->hide();
        window->show();
      }

      // The "/" of the title "viewer/one" becomes "_", which gives the folder "viewer_one".
      static QString settingsFile() {
        return QDir::homePath() + "/.Tavi/viewer_one/Special Pixel Tool.config";
      }

      // Gives the colour held in the palette, which may differ from the one painted. The label
      // must be spelled as in Labels, since indexOf() returns -1 for an unknown one and that is no
      // valid index.
      QColor swatch(const QString &label) const {
        return swatches[Labels.indexOf(label)]->palette().color(QPalette::Button);
      }

      //! Shows the dialog; the answerer, which sees every dialog shown, leaves it open.
      void showDialog() {
        if (dialog->isVisible()) return;
        dialog->show();
        QCoreApplication::processEvents();
      }

      // Finds the button by its exact text, so a literal ampersand is written doubled, as in
      // "Default B&&W". Shows the dialog first, which lets a case press again after Ok or Cancel
      // has hidden it. An unknown text is reported as a failure but does not end the case.
      void press(const QString &text) {
        showDialog();
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
          if (button->text() == text) {
            // The buttons answer their release.
            QTest::mouseClick(button, Qt::LeftButton);
            return;
          }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
      }

      //! Chooses a swatch's colour through the colour chooser.
      void choose(const QString &label, const QColor &color) {
        // The dialog is shown before the answer is queued, so that the answer is there for the
        // chooser and not for this dialog.
        showDialog();
        answerer.answer("OK", [color](QDialog *chooser) {
          qobject_cast<QColorDialog *>(chooser)->setCurrentColor(color);
        });
        QTest::mouseClick(swatches[Labels.indexOf(label)], Qt::LeftButton);
      }

      //! A cube of every kind, shown 20 screen pixels a cube pixel beside empty space.
      MdiCubeViewport *open(const QString &name) {
        // One value for each of the samples 1 to 8. The writer counts samples from 1, hence the
        // index s - 1.
        const double values[] = {Null, Lis, Lrs, His, Hrs, -50.0, 400.0, 100.0};
        const QString path = writeCube(folder.filePath(name), 8, 1, 1, Real,
                                       [&values](int s, int, int) { return values[s - 1]; });
        workspace->addCubeViewport(path);
        MdiCubeViewport *vp = workspace->cubeViewportList()->last();
        // At scale 20 the eight samples take 160 screen pixels, which leaves empty space on both
        // sides in a window 260 wide.
        vp->parentWidget()->parentWidget()->resize(260, 120);
        QCoreApplication::processEvents();
        // 4.5 is the middle of samples 1 to 8, so the cube stands centred: sample 1 lies 3.5
        // samples, or 70 screen pixels, to the left of the middle.
        vp->setScale(20.0, 4.5, 1.0);
        // The stretch maps 0 to 255 onto itself: -50 falls below its first pair, 400 above its
        // last, and 100 comes out as gray 100.
        vp->stretchGray("0:0 255:255");
        EXPECT_TRUE(settle([vp] { return loaded(vp); }));
        return vp;
      }

      //! The colour shown at the middle of a cube pixel, or at a viewport point.
      static QColor shown(MdiCubeViewport *vp, int sample) {
        int x = 0, y = 0;
        vp->cubeToViewport(sample, 1.0, x, y);
        return shownAt(vp, QPoint(x, y));
      }

      static QColor shownAt(MdiCubeViewport *vp, QPoint p) {
        // Paints at once, so that a colour just applied is not still waiting for the event loop.
        vp->viewport()->repaint();
        return vp->viewport()->grab().toImage().pixelColor(p);
      }

      //! Null, Lis, Lrs, His, Hrs, below, above and the background of a viewport.
      static QList<QColor> kinds(MdiCubeViewport *vp) {
        QList<QColor> colours;
        // Stops at sample 7: sample 8 is the plain 100, which cases check on its own. Entry 2 here
        // is Lrs, while index 2 of Labels is "High Instrument Saturation".
        for (int sample = 1; sample <= 7; sample++) colours << shown(vp, sample);
        // The point (2, 2) lies in the top left corner, outside the centred cube, so it shows the
        // background.
        colours << shownAt(vp, QPoint(2, 2));
        return colours;
      }

      ModalAnswerer answerer{"special-pixel"};
      SpecialPixelTool *tool;
      QMenu menu{"&Options"};
      QToolBar permanent{"permanent"};
      QDialog *dialog = nullptr;
      QList<QToolButton *> swatches;
  };

  QList<QColor> colours(std::initializer_list<Qt::GlobalColor> names) {
    QList<QColor> list;
    for (Qt::GlobalColor name : names) list << QColor(name);
    return list;
  }
}


TEST_F(SpecialPixelToolTest, OneActionOpensTheDialogOnceAViewportIsCurrent) {
  ASSERT_EQ(menu.actions().size(), 1);
  QAction *action = menu.actions()[0];
  EXPECT_EQ(permanent.actions(), QList<QAction *>({action}));
  EXPECT_EQ(action->text(), "&Special Pixel Tool ...");
  EXPECT_EQ(action->toolTip(), "SpecialPixelTool");
  EXPECT_EQ(action->whatsThis(),
            "<b>Function:</b> Opens a window that allows you to chose what color to        "
            "display each different type of special pixel        <p><b>Shortcut:</b> Ctrl+C</p>");
  EXPECT_TRUE(action->shortcut().isEmpty());
  EXPECT_FALSE(action->icon().isNull());
  EXPECT_EQ(tool->menuName(), "&Options");
  EXPECT_EQ(tool->padAction(), nullptr);
  // No viewport is open yet; the action becomes enabled once the cube below is opened.
  EXPECT_FALSE(action->isEnabled());

  open("kinds.cub");
  EXPECT_TRUE(action->isEnabled());
  action->trigger();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());

  QStringList texts;
  for (QPushButton *button : dialog->findChildren<QPushButton *>()) texts << button->text();
  EXPECT_EQ(texts, QStringList({"Default B&&W", "Default Color", "Ok", "Apply", "Cancel"}));
  QStringList labels;
  for (QLabel *label : dialog->findChildren<QLabel *>()) labels << label->text();
  EXPECT_EQ(labels, Labels);
  ASSERT_EQ(swatches.size(), 8);
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(swatches[i]->size(), QSize(25, 25));
    QLabel *beside = dialog->findChildren<QLabel *>()[i];
    // Label i and swatch i stand in the same row, give or take 3 pixels. This confirms the match
    // by index on which swatch() and choose() rely.
    EXPECT_NEAR(beside->mapTo(dialog, QPoint()).y(), swatches[i]->mapTo(dialog, QPoint()).y(), 3);
  }
  for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
    if (button->text() == "Ok") {
      EXPECT_EQ(button->shortcut(), QKeySequence(Qt::KeypadModifier + Qt::Key_Enter));
    }
  }
  // Black and white at first.
  for (const QString &label : Labels) {
    // The three "High" kinds start white; the "Low" kinds, "Null" and "Background" start black.
    const bool high = label.startsWith("High");
    EXPECT_EQ(swatch(label), QColor(high ? Qt::white : Qt::black)) << label.toStdString();
  }
  GuiScreenshot::save(dialog, "special-pixel-dialog");
}


// Each swatch shows its colour itself, in black and white, after "Default
// Color" and once chosen: the style drew the Button role as a pale tint of
// its own gradient.
TEST_F(SpecialPixelToolTest, TheSwatchesShowTheirColoursThemselves) {
  // Takes one picture of the whole dialog and reads it at the centre of each swatch, to set what
  // is painted against the palette colours from chosenOnEach.
  auto shownOnEach = [this] {
    QList<QColor> shown;
    const QImage picture = dialog->grab().toImage();
    for (QToolButton *button : swatches) {
      shown << picture.pixelColor(button->mapTo(dialog, button->rect().center()));
    }
    return shown;
  };
  auto chosenOnEach = [this] {
    QList<QColor> chosen;
    for (const QString &label : Labels) chosen << swatch(label);
    return chosen;
  };
  showDialog();
  EXPECT_EQ(shownOnEach(), chosenOnEach());
  press("Default Color");
  EXPECT_EQ(shownOnEach(), chosenOnEach());
  choose("Null", QColor(250, 245, 230));
  choose("Background", QColor(90, 0, 120));
  EXPECT_EQ(shownOnEach(), chosenOnEach());
  // The comparison above would also hold if choose() had changed nothing, so one chosen colour is
  // checked by value.
  EXPECT_EQ(swatch("Null"), QColor(250, 245, 230));
  GuiScreenshot::save(dialog, "special-pixel-swatches");
}


TEST_F(SpecialPixelToolTest, EveryViewportShowsTheSwatchColoursAndNewOnesAtOnce) {
  // Untouched, the black-and-white swatches reach every viewport opened.
  MdiCubeViewport *first = open("first.cub");
  // In the order of kinds(): Null, Lis, Lrs, His, Hrs, below, above, background. Apply has not
  // been pressed, so opening the viewport was enough to colour it.
  EXPECT_EQ(kinds(first), colours({Qt::black, Qt::black, Qt::black, Qt::white, Qt::white,
                                   Qt::black, Qt::white, Qt::black}));
  EXPECT_EQ(shown(first, 8), QColor(100, 100, 100));

  press("Default Color");
  EXPECT_EQ(QList<QColor>({swatch("Null"), swatch("Low Instrument Saturation"),
                           swatch("Low Representation Saturation"),
                           swatch("Low Display Saturation"), swatch("High Instrument Saturation"),
                           swatch("High Representation Saturation"),
                           swatch("High Display Saturation"), swatch("Background")}),
            colours({Qt::blue, Qt::cyan, Qt::yellow, Qt::black, Qt::magenta, Qt::green, Qt::white,
                     Qt::black}));
  // "Default Color" gives both "Low Display Saturation" and "Background" black, so a colour of its
  // own makes the background distinguishable from the pixel below the stretch.
  choose("Background", QColor(90, 0, 120));
  press("Apply");
  const QList<QColor> chosen = {QColor(Qt::blue),    QColor(Qt::cyan),    QColor(Qt::yellow),
                                QColor(Qt::magenta), QColor(Qt::green),   QColor(Qt::black),
                                QColor(Qt::white),   QColor(90, 0, 120)};
  EXPECT_EQ(kinds(first), chosen);
  // An ordinary pixel keeps its gray whatever the swatches say.
  EXPECT_EQ(shown(first, 8), QColor(100, 100, 100));
  GuiScreenshot::save(first->viewport(), "special-pixel-recoloured");

  // Opened after Apply, the second viewport takes the chosen colours without another press.
  MdiCubeViewport *second = open("second.cub");
  EXPECT_EQ(kinds(second), chosen);
  // No dialog came up for which the case had queued no answer.
  EXPECT_EQ(answerer.unanswered(), QStringList());
}


TEST_F(SpecialPixelToolTest, TheSchemeIsSavedOnlyAfterDefaultColorAndWithAViewport) {
  // Without a viewport nothing is stored, even after "Default Color".
  press("Default Color");
  // The colour scheme is selected, but no viewport is open to apply it to, so this Apply leaves no
  // file.
  press("Apply");
  EXPECT_FALSE(QFile::exists(settingsFile()));

  // Nor after "Default B&W": the new viewport takes the colours, nothing is stored.
  press("Default B&&W");
  open("kinds.cub");
  // Even a changed swatch is not stored while the black-and-white scheme was the last one pressed.
  choose("Null", QColor(Qt::red));
  press("Apply");
  EXPECT_FALSE(QFile::exists(settingsFile()));

  // Both conditions now hold, the colour scheme and an open viewport, so Ok stores all eight
  // colours and then hides the dialog.
  press("Default Color");
  choose("Null", QColor(10, 20, 30));
  press("Ok");
  EXPECT_FALSE(dialog->isVisible());
  QSettings settings(settingsFile(), QSettings::NativeFormat);
  EXPECT_EQ(settings.allKeys(), QStringList({"defaultBg", "defaultHds", "defaultHis", "defaultHrs",
                                             "defaultLds", "defaultLis", "defaultLrs",
                                             "defaultNull"}));
  EXPECT_EQ(settings.value("defaultNull").value<QColor>(), QColor(10, 20, 30));
  // A swatch left alone after "Default Color" is stored as well, with the scheme's own colour.
  EXPECT_EQ(settings.value("defaultHis").value<QColor>(), QColor(Qt::magenta));

  // A cancelled chooser changes nothing; Cancel hides the dialog without applying.
  showDialog();
  answerer.answer("Cancel");
  QTest::mouseClick(swatches[0], Qt::LeftButton);
  EXPECT_EQ(swatch("Null"), QColor(10, 20, 30));
  press("Cancel");
  EXPECT_FALSE(dialog->isVisible());
}


TEST_F(SpecialPixelToolTest, StoredKeysAreReadAsNumbersFirst) {
  {
    // The inner block ends the life of this object, which writes the keys out before the second
    // tool is built.
    QSettings settings(settingsFile(), QSettings::NativeFormat);
    settings.setValue("defaultNull", QColor(1, 2, 3));
    settings.setValue("defaultLis", 5);
    settings.setValue("defaultLrs", "garbage");
    settings.setValue("defaultLds", 0);
    settings.setValue("defaultHis", QColor(Qt::darkCyan));
    settings.setValue("defaultHrs", "#00ff80");
  }
  // The fixture's tool was built while no file existed, so a second tool is made to meet the
  // stored keys.
  SpecialPixelTool *reading = addTool(new SpecialPixelTool(window.get()));
  QDialog *readDialog = nullptr;
  for (QDialog *candidate : window->findChildren<QDialog *>()) {
    // Both dialogs carry the same title; the one that is not the fixture's belongs to the new
    // tool.
    if (candidate->windowTitle() == "Special Pixel Tool" && candidate != dialog) readDialog = candidate;
  }
  ASSERT_NE(readDialog, nullptr);
  readDialog->show();
  QCoreApplication::processEvents();
  for (QPushButton *button : readDialog->findChildren<QPushButton *>()) {
    // Clicked by hand because press() works on the fixture's dialog. The stored colours are
    // expected under "Default Color", the scheme under which they are saved.
    if (button->text() == "Default Color") QTest::mouseClick(button, Qt::LeftButton);
  }
  QList<QToolButton *> read = readDialog->findChildren<QToolButton *>();
  std::sort(read.begin(), read.end(), [](QToolButton *a, QToolButton *b) {
    return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
  });
  auto readSwatch = [&](const QString &label) {
    return read[Labels.indexOf(label)]->palette().color(QPalette::Button);
  };
  EXPECT_EQ(readSwatch("Null"), QColor(1, 2, 3));
  // The stored 5 is a number other than 0, so it is not taken as a colour and the scheme's cyan
  // stays.
  EXPECT_EQ(readSwatch("Low Instrument Saturation"), QColor(Qt::cyan));
  // "garbage" has the number 0 and so is tried as a colour; it names none, which leaves the swatch
  // invalid instead of yellow. The stored 0 below ends the same way.
  EXPECT_FALSE(readSwatch("Low Representation Saturation").isValid());
  EXPECT_FALSE(readSwatch("Low Display Saturation").isValid());
  EXPECT_EQ(readSwatch("High Instrument Saturation"), QColor(Qt::darkCyan));
  // A colour name is text: its number is 0, so it is read as a colour.
  EXPECT_EQ(readSwatch("High Representation Saturation"), QColor(0, 255, 128));
  // No key was stored for the background, so it keeps the scheme's black.
  EXPECT_EQ(readSwatch("Background"), QColor(Qt::black));

  // Garbled colours still apply, as black.
  MdiCubeViewport *vp = open("kinds.cub");
  for (QPushButton *button : readDialog->findChildren<QPushButton *>()) {
    if (button->text() == "Apply") QTest::mouseClick(button, Qt::LeftButton);
  }
  // Sample 3 is the Lrs pixel, whose stored text was "garbage".
  EXPECT_EQ(shown(vp, 3), QColor(Qt::black));
  EXPECT_EQ(shown(vp, 1), QColor(1, 2, 3));
  (void)reading;
}


TEST_F(SpecialPixelToolTest, TheKeypadEnterIsOk) {
  MdiCubeViewport *vp = open("kinds.cub");
  press("Default Color");
  dialog->activateWindow();
  // A shortcut fires in the active window, so the key is sent only after the dialog has become
  // active.
  QApplication::setActiveWindow(dialog);
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, 2000));
  // A button's shortcut clicks it as an animation: released a moment later.
  QTest::keyClick(dialog, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_TRUE(QTest::qWaitFor([this] { return !dialog->isVisible(); }, 2000));
  // Sample 1 is Null, which would still be black if the key had closed the dialog without applying
  // the colour scheme.
  EXPECT_EQ(shown(vp, 1), QColor(Qt::blue));
}
