/*
 * Exercises the grid options dialog through its real widgets, with a grid tool taken from a scene
 * that holds one small square image. The fixture builds the scene, activates the tool and opens
 * the dialog on it, then gathers the child widgets into lists that the tests address by position.
 * Values travel from a text field or slider through the dialog to the tool, either at once with
 * Auto Apply or through applySettings(), and the tests read both ends. They cover the displayed
 * values, slider and text coupling, enabling, refused input and the density fallback.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>

#include "FailureText.h"
#include "GuiScreenshot.h"
#include "MosaicGridTool.h"
#include "MosaicGridToolConfigDialog.h"
#include "MosaicSceneWidget.h"
#include "QtPrinting.h"
#include "SceneFixtures.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! The dialog's value rows in their order.
  enum Field { BaseLat, BaseLon, LatInc, LonInc, MinLat, MaxLat, MinLon, MaxLon, Density };

  // Member order matters at teardown: the dialog is declared after the scene, so it is destroyed
  // first, while the scene and tool it was given still exist.
  class MosaicGridToolConfigDialogTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
        m_scene = std::make_unique<MosaicSceneWidget>(nullptr, true, true, nullptr);
        m_scene->resize(700, 400);
        m_images.add(sceneCube(m_folder.filePath("a.cub"), squareFootprint(10, 10, 10)));
        m_scene->addImages(m_images.list());
        // The scene owns the tool list, so m_tool is only borrowed. It must be found before the
        // activation below, which dereferences it.
        for (MosaicTool *each : m_scene->tools()) {
          if (auto *found = dynamic_cast<MosaicGridTool *>(each)) m_tool = found;
        }
        m_tool->activate(true);  // the first opening takes extents and increments from the images
        m_dialog = std::make_unique<MosaicGridToolConfigDialog>(m_tool, m_scene.get());
        m_dialog->show();
        m_edits = m_dialog->findChildren<QLineEdit *>();
        m_sliders = m_dialog->findChildren<QSlider *>();
        m_combos = m_dialog->findChildren<QComboBox *>();
        for (QCheckBox *box : m_dialog->findChildren<QCheckBox *>()) m_boxes << box;
      }

      // Field doubles as the index into both lists, which relies on findChildren() returning the
      // rows in the enum's order. Density comes last because it has a text field but no slider, so
      // slider(Density) would read past the end.
      QLineEdit *edit(Field field) { return m_edits[field]; }
      QSlider *slider(Field field) { return m_sliders[field]; }
      QCheckBox *showGrid() { return m_boxes[0]; }
      QCheckBox *autoGrid() { return m_boxes[1]; }
      QCheckBox *autoApply() { return m_boxes[2]; }

      TemporaryFolder m_folder;
      SceneImages m_images;
      std::unique_ptr<MosaicSceneWidget> m_scene;
      MosaicGridTool *m_tool = nullptr;
      std::unique_ptr<MosaicGridToolConfigDialog> m_dialog;
      QList<QLineEdit *> m_edits;
      QList<QSlider *> m_sliders;
      QList<QComboBox *> m_combos;
      QList<QCheckBox *> m_boxes;
  };
}

TEST_F(MosaicGridToolConfigDialogTest, TheDialogShowsTheToolsValues) {
  // These counts guard the positional lookups: an extra or missing widget would shift the indexes
  // the other tests use. ASSERT stops here before an index can run out of range.
  ASSERT_EQ(9, m_edits.count());
  ASSERT_EQ(8, m_sliders.count());
  ASSERT_EQ(2, m_combos.count());
  ASSERT_EQ(3, m_boxes.count());
  EXPECT_EQ("Grid Options", m_dialog->windowTitle());
  EXPECT_EQ("Auto Apply", autoApply()->text());
  EXPECT_TRUE(autoApply()->isChecked());
  EXPECT_TRUE(showGrid()->isChecked());
  // The expected text is formatted like the field, with six significant digits, so a computed
  // increment compares equal as a string.
  EXPECT_EQ(QString::number(m_tool->latInc().degrees(), 'g', 6), edit(LatInc)->text());
  EXPECT_EQ("10000", edit(Density)->text());
  EXPECT_EQ((QStringList{"Read Map File", "Compute From Images", "Manual"}),
            (QStringList{m_combos[0]->itemText(0), m_combos[0]->itemText(1), m_combos[0]->itemText(2)}));
  EXPECT_EQ(MosaicGridTool::ComputeFromImages, m_combos[0]->currentData().toInt());
  EXPECT_EQ(MosaicGridTool::ComputeFromImages, m_combos[1]->currentData().toInt());
  EXPECT_EQ(0, slider(MinLon)->minimum());
  EXPECT_EQ(360, slider(MinLon)->maximum());
  GuiScreenshot::save(m_dialog.get(), "enabled");
}

TEST_F(MosaicGridToolConfigDialogTest, SlidersAndTextFollowEachOther) {
  // With Auto Apply off, typed values stay in the dialog, so this test sees only the coupling
  // between slider and text.
  autoApply()->setChecked(false);
  m_combos[0]->setCurrentIndex(2);
  m_combos[1]->setCurrentIndex(2);
  edit(LatInc)->setText("45");
  // Base sliders are percentages of the increment.
  struct Slide {
    int position;
    const char *text;
  };
  for (const Slide &slide : {Slide{0, "0"}, Slide{50, "22.5"}, Slide{100, "45"}}) {
    slider(BaseLat)->setValue(slide.position);
    EXPECT_EQ(slide.text, edit(BaseLat)->text());
  }
  struct Typed {
    Field field;
    const char *text;
    int position;
  };
  // The slider takes the nearest position it can show while the text stays as typed. Base 30 of
  // increment 45 is 66.7 percent, giving 67, so that row must run before LatInc changes. 12.9 is
  // cut to 12 but the latitude extent 12.5 rounds to 13; 95 stops at the slider's end, 90, and 0
  // at its start, 1.
  const Typed rows[] = {{BaseLat, "30", 67},  {LatInc, "12.9", 12}, {MinLat, "12.5", 13},
                        {MinLon, "12.9", 12}, {MaxLat, "95", 90},   {LonInc, "0", 1}};
  for (const Typed &row : rows) {
    SCOPED_TRACE(row.text);
    edit(row.field)->setText(row.text);
    EXPECT_EQ(row.position, slider(row.field)->value());
    EXPECT_EQ(row.text, edit(row.field)->text()) << "the text does not bounce back";
  }
  // The extent sliders keep the minimum below the maximum.
  edit(MinLon)->setText("10");
  edit(MaxLon)->setText("40");
  // Asking for 40 while the maximum is 40 yields 39, one degree below. The maximum, asked for 20,
  // then stays at 40, one above the new minimum.
  slider(MinLon)->setValue(40);
  EXPECT_EQ(39, slider(MinLon)->value());
  EXPECT_EQ("39", edit(MinLon)->text());
  slider(MaxLon)->setValue(20);
  EXPECT_EQ(40, slider(MaxLon)->value());
}

TEST_F(MosaicGridToolConfigDialogTest, ControlsAreEnabledByShowAutoAndManual) {
  autoApply()->setChecked(false);
  // True only when both halves of a row are enabled; false needs just one of them disabled.
  auto enabled = [&](Field field) { return edit(field)->isEnabled() && slider(field)->isEnabled(); };
  showGrid()->setChecked(false);
  GuiScreenshot::save(m_dialog.get(), "disabled");
  EXPECT_FALSE(autoGrid()->isEnabled());
  for (Field field : {BaseLat, BaseLon, LatInc, LonInc, MinLat, MaxLat, MinLon, MaxLon}) EXPECT_FALSE(enabled(field));
  EXPECT_FALSE(edit(Density)->isEnabled());
  EXPECT_FALSE(m_combos[0]->isEnabled());
  EXPECT_TRUE(showGrid()->isEnabled());
  EXPECT_TRUE(autoApply()->isEnabled());

  showGrid()->setChecked(true);
  // The automatic grid takes over the increments but leaves the base point editable.
  autoGrid()->setChecked(true);
  EXPECT_TRUE(enabled(BaseLat));
  EXPECT_FALSE(enabled(LatInc));
  EXPECT_FALSE(enabled(LonInc));
  EXPECT_FALSE(enabled(MinLat));
  autoGrid()->setChecked(false);
  EXPECT_TRUE(enabled(LatInc));

  // "Manual" enables its rows and applies at once, Auto Apply off as it is.
  m_combos[0]->setCurrentIndex(2);
  EXPECT_TRUE(enabled(MinLat));
  // Each combo box governs its own pair of extents, and the longitude one is still on computing
  // from the images.
  EXPECT_FALSE(enabled(MinLon));
  EXPECT_EQ(MosaicGridTool::Manual, m_tool->latExtents());
}

TEST_F(MosaicGridToolConfigDialogTest, ApplyingRefusesBadFieldsInOrder) {
  autoApply()->setChecked(false);
  m_combos[0]->setCurrentIndex(2);
  m_combos[1]->setCurrentIndex(2);
  struct Row {
    Field field;
    const char *text;
    const char *message;
  };
  const Row rows[] = {{BaseLat, "95", "Base Latitude value must be in the range -90 to 90"},
                      {BaseLon, "-", "Base Longitude value must be a double"},
                      {LatInc, "181", "Latitude increment must be in the range 0 to 180"},
                      {LonInc, "", "Longitude increment must be a double"},
                      {MinLat, "x", "Minimum latitude extent must be a double"},
                      {MaxLat, "1e", "Maximum latitude extent must be a double"},
                      {MinLon, "-", "Minimum longitude extent must be a double"},
                      {MaxLon, "", "Maximum longitude extent must be a double"},
                      {Density, "0", "Density must be a non-zero positive integer"},
                      {Density, "-5", "Density must be a non-zero positive integer"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    // The old text is put back after each row, so exactly one field is bad at a time and the
    // message can only come from that field.
    const QString before = edit(row.field)->text();
    edit(row.field)->setText(row.text);
    const int density = m_tool->density();
    EXPECT_TRUE(failureOf([&] { m_dialog->applySettings(); }).contains(row.message));
    EXPECT_EQ(density, m_tool->density()) << "nothing handed over";
    edit(row.field)->setText(before);
  }
  // A base latitude past the pole passes the check while its row is disabled; the latitude refuses it.
  edit(BaseLat)->setText("95");
  showGrid()->setChecked(false);
  const QString disabled = failureOf([&] { m_dialog->applySettings(); });
  EXPECT_FALSE(disabled.contains("Base Latitude value")) << disabled.toStdString();
  EXPECT_TRUE(disabled.contains("Latitudes past 90 degrees are not valid")) << disabled.toStdString();
  showGrid()->setChecked(true);
  edit(BaseLat)->setText("10");

  // Half-typed values with Auto Apply on change nothing and show nothing.
  autoGrid()->setChecked(false);
  edit(LatInc)->setText("45");
  // This hands 45 over explicitly, giving the half-typed "-" below a known value to leave
  // untouched.
  m_dialog->applySettings();
  autoApply()->setChecked(true);
  edit(LatInc)->setText("-");
  EXPECT_NEAR(45, m_tool->latInc().degrees(), 1e-9);
  edit(LatInc)->setText("30");
  EXPECT_NEAR(30, m_tool->latInc().degrees(), 1e-9);

  // An extent past the pole is refused after the earlier values went over.
  autoApply()->setChecked(false);
  edit(MaxLat)->setText("95");
  edit(LatInc)->setText("15");
  edit(Density)->setText("2000");
  // Applying is not all or nothing: the increment goes over before the extents and the density
  // after them, so the tool keeps 15 but never gets 2000.
  EXPECT_TRUE(failureOf([&] { m_dialog->applySettings(); }).contains("Latitudes past 90 degrees are not valid"));
  EXPECT_NEAR(15, m_tool->latInc().degrees(), 1e-9);
  EXPECT_NE(2000, m_tool->density());
}

TEST_F(MosaicGridToolConfigDialogTest, ASlowRedrawLowersTheDensityByQuarters) {
  // A full globe of fine lines is slow to build; the dialog steps the density down until it is not.
  m_combos[0]->setCurrentIndex(0);
  m_combos[1]->setCurrentIndex(0);
  autoGrid()->setChecked(false);
  edit(LatInc)->setText("1");
  QStringList densities;
  // The dialog connected its own handler when it was built, before this one. With steps 600000,
  // 450000, 337500 the innermost change is recorded first, giving 337500, 450000, 600000 until the
  // list is reversed.
  QObject::connect(edit(Density), &QLineEdit::textChanged, [&](const QString &text) { densities << text; });
  edit(Density)->setText("600000");
  // The dialog's own reaction runs first and nests, so the texts arrive last change first.
  std::reverse(densities.begin(), densities.end());
  // Depends on the machine's speed: without at least one reduction the loop below would check
  // nothing.
  ASSERT_GE(densities.count(), 2) << "drawing 600,000 segments took less than 250 ms";
  EXPECT_EQ("600000", densities.first());
  for (int i = 1; i < densities.count(); i++) {
    // Each step keeps three quarters, rounded, and never drops below 1000: 253125 gives 189843.75,
    // so 189844.
    EXPECT_EQ(std::max(1000L, std::lround(densities[i - 1].toInt() * 0.75)), densities[i].toInt());
  }
  // The density that was finally fast enough must be the one in the tool, not just the one in the
  // text field.
  EXPECT_EQ(densities.last().toInt(), m_tool->density());
}
