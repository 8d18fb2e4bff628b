/*
 * Builds the help pages that MosaicSceneWidget's static functions return and checks their contents
 * label by label. A row table drives the first test, which makes each page both without and with a
 * widget to picture. The second test reads the map page by fixed label positions and then checks
 * which pages link out. Both tests go through labelsOf(), which unwraps scroll area, inner widget
 * and vertical layout, so a change to that nesting shows up in each of them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "GuiScreenshot.h"
#include "MosaicSceneWidget.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! The labels of a page, in layout order.
  QList<QLabel *> labelsOf(QWidget *page) {
    // A page of another type is reported here and yields an empty list, so callers must check the
    // count before they index into it.
    QScrollArea *area = qobject_cast<QScrollArea *>(page);
    EXPECT_NE(nullptr, area);
    QList<QLabel *> labels;
    if (!area || !area->widget()) return labels;
    QLayout *layout = area->widget()->layout();
    EXPECT_NE(nullptr, qobject_cast<QVBoxLayout *>(layout));
    for (int i = 0; i < layout->count(); i++) {
      // Spacers and nested layouts have no widget; the cast then gives null and they are skipped.
      if (QLabel *label = qobject_cast<QLabel *>(layout->itemAt(i)->widget())) labels << label;
    }
    return labels;
  }

  // A label that holds text returns a null pixmap by value, which is how texts and pictures are
  // told apart.
  bool hasPicture(const QLabel *label) {
    return !label->pixmap(Qt::ReturnByValue).isNull();
  }

  struct PageRow {
    const char *name;
    std::function<QWidget *(QWidget *)> make;
    const char *title;
    // True when the page shows a picture of the widget passed to it; without such a widget that
    // picture is left out.
    bool picturesWidget;
    // Counts the text labels after the title; pictures are not included.
    int texts;
    const char *firstTextStart;
  };
}

TEST(MosaicSceneHelpTest, EachPageHoldsItsTitlePictureAndTexts) {
  QWidget wide;
  wide.resize(1000, 300);
  const PageRow rows[] = {
      {"world-view", MosaicSceneWidget::getPreviewHelp, "<h2>Mosaic World View</h2>", true, 1,
       "The mosaic world view displays cube footprints to show you where your files are"},
      {"scene", MosaicSceneWidget::getLongHelp, "<h2>Mosaic Scene</h2>", true, 1,
       "The mosaic scene displays cube footprints to show where files are on a target and how they overlap."},
      {"map", MosaicSceneWidget::getMapHelp, "<h2>Map File</h2>", true, 10,
       "<h3>Default Map File</h3>The mosaic scene's projection is defined by a \"Map File\""},
      {"control-networks", MosaicSceneWidget::getControlNetHelp, "<h2>Control Networks</h2>", false, 1,
       "The mosaic scene can display control points in addition to the usual cube footprints."},
      {"grid", MosaicSceneWidget::getGridHelp, "<h2>Map Grid Tool</h2>", false, 1,
       "Superimpose a map grid over the area of displayed footprints in the 'mosaic scene.'<h2>Overview</h2>"},
  };
  for (const PageRow &row : rows) {
    // The cast gives both list elements the same type, without which the braced list could not be
    // deduced.
    for (QWidget *given : {static_cast<QWidget *>(nullptr), &wide}) {
      SCOPED_TRACE(std::string(row.name) + (given ? " with a widget" : " without"));
      std::unique_ptr<QWidget> page(row.make(given));
      EXPECT_EQ(nullptr, page->parent());
      const QList<QLabel *> labels = labelsOf(page.get());
      ASSERT_FALSE(labels.isEmpty());
      EXPECT_EQ(row.title, labels[0]->text());
      EXPECT_FALSE(labels[0]->wordWrap());
      QList<QLabel *> pictures;
      QList<QLabel *> texts;
      // The conditional picks one of the two lists by reference, so the label is appended to the
      // chosen list itself.
      for (int i = 1; i < labels.count(); i++) (hasPicture(labels[i]) ? pictures : texts) << labels[i];
      ASSERT_EQ(row.texts, texts.count());
      EXPECT_TRUE(texts[0]->text().startsWith(row.firstTextStart)) << texts[0]->text().toStdString();
      for (QLabel *text : texts) EXPECT_TRUE(text->wordWrap());

      const bool toolPad = !row.picturesWidget;
      const bool icon = QString(row.name) == "map";
      // For the map page with a widget this is 1 + 1 = 2, without one 0 + 1 = 1; the grid page has
      // 1 in both cases.
      const int expectedPictures = (given && row.picturesWidget ? 1 : 0) + (toolPad || icon ? 1 : 0);
      ASSERT_EQ(expectedPictures, pictures.count());
      if (given && row.picturesWidget) {
        EXPECT_EQ(QSize(500, 150), pictures[0]->pixmap(Qt::ReturnByValue).size()) << "1000 x 300 scaled to fit 500 x 200";
      }
      if (toolPad) {
        EXPECT_EQ(QSize(32, 32), pictures[0]->pixmap(Qt::ReturnByValue).size());
      }
      if (icon) {
        // The icon is looked up from the end because the widget's picture, when present, comes
        // before it.
        EXPECT_EQ(QSize(32, 32), pictures.last()->pixmap(Qt::ReturnByValue).size());
      }
      page->resize(560, 700);
      page->show();
      if (!given) GuiScreenshot::save(page.get(), row.name);
    }
  }
}

TEST(MosaicSceneHelpTest, TheMapPageNamesTheProgramAndLinksOut) {
  // Must be set before the page is made, since the name is expected inside the page's text.
  QCoreApplication::setApplicationName("scenehelp");
  std::unique_ptr<QWidget> map(MosaicSceneWidget::getMapHelp(nullptr));
  const QList<QLabel *> labels = labelsOf(map.get());
  // One title, ten texts and one icon; the fixed positions used below depend on this order.
  ASSERT_EQ(12, labels.count());
  EXPECT_TRUE(labels[3]->text().contains("before loading images into scenehelp by selecting"));
  int linking = 0;
  // Each true adds one, so the sum is the number of labels that open links.
  for (QLabel *label : labels) linking += label->openExternalLinks();
  EXPECT_EQ(1, linking);
  EXPECT_TRUE(labels[6]->openExternalLinks());
  EXPECT_TRUE(labels[6]->text().startsWith("<h3>Preparing a Map File</h3>"));
  EXPECT_TRUE(labels[6]->text().contains("The website: <a href='https://"));

  // No other page links out.
  for (auto make : {MosaicSceneWidget::getPreviewHelp, MosaicSceneWidget::getLongHelp,
                    MosaicSceneWidget::getControlNetHelp, MosaicSceneWidget::getGridHelp}) {
    std::unique_ptr<QWidget> page(make(nullptr));
    for (QLabel *label : labelsOf(page.get())) EXPECT_FALSE(label->openExternalLinks());
  }

  std::unique_ptr<QWidget> networks(MosaicSceneWidget::getControlNetHelp(nullptr));
  const QString text = labelsOf(networks.get()).last()->text();
  EXPECT_TRUE(text.endsWith("pointing toward the adjusted latitude/longitude.</li>")) << "its last list is not closed";
}
