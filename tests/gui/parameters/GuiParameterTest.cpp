/*
 * Builds rows of a parameter window from small XML descriptions and checks their labels, helper
 * buttons, values, exclusions and signals. A test wraps its parameters with group() and
 * parameter(), hands the XML to ParameterRows and asks it for a row by group and parameter index.
 * It then works the row through GuiParameter calls or through the real widgets in the grid, where
 * column 0 holds the label, column 2 the edit field and column 3 the helper button. Values move
 * from the store to a row on Update(), while Set() changes the row directly.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "GuiBooleanParameter.h"
#include "GuiScreenshot.h"
#include "GuiStringParameter.h"
#include "IException.h"
#include "ParameterTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  QString group(const QString &parameters) {
    return "<group name=\"Main\">\n" + parameters + "</group>\n";
  }

  // The brief is made from the name, so a test can expect "Brief of FLAG" without spelling it out
  // in its XML. Further elements go in through more, after the brief.
  QString parameter(const QString &name, const QString &type, const QString &more = "") {
    return "<parameter name=\"" + name + "\"><type>" + type + "</type><brief>Brief of " + name +
           "</brief>" + more + "</parameter>\n";
  }

  // The cast gives null when the cell holds something other than a label, and callers use the
  // result unchecked.
  QLabel *labelOf(ParameterRows &rows, int row) {
    return qobject_cast<QLabel *>(rows.cell(row, 0));
  }
}

TEST(GuiParameterRow, LabelCarriesBriefAndEveryFactOfTheDescription) {
  // LOW has nothing but a type and a brief, which gives the shortest help text; WIDTH carries the
  // optional elements, so each adds its own paragraph.
  ParameterRows rows(group(
      parameter("LOW", "double") +
      parameter("WIDTH", "integer",
                "<default><item>5</item></default><internalDefault>Automatic</internalDefault>"
                "<pixelType>real</pixelType><minimum inclusive=\"yes\">1</minimum>"
                "<maximum inclusive=\"no\">99</maximum><odd/>"
                "<lessThan><item>HIGH</item><item>TOP</item></lessThan>"
                "<lessThanOrEqual><item>A</item></lessThanOrEqual>"
                "<notEqual><item>B</item></notEqual>"
                "<greaterThan><item>LOW</item></greaterThan>"
                "<greaterThanOrEqual><item>C</item></greaterThanOrEqual>"
                "<inclusions><item>D</item></inclusions>"
                "<exclusions><item>E</item><item>F</item></exclusions>")));
  // A row is made when row() is called, so both calls must come before a cell is read.
  rows.row(0, 0);
  rows.row(0, 1);

  QLabel *plain = labelOf(rows, 0);
  EXPECT_EQ(plain->text(), "LOW");
  EXPECT_EQ(plain->toolTip(), "Brief of LOW");
  EXPECT_EQ(plain->alignment(), Qt::AlignRight | Qt::AlignVCenter);
  EXPECT_EQ(plain->whatsThis(),
            "<b>Parameter:</b> LOW<p><b>Type:</b> double</p><p><b>Brief:</b> Brief of LOW</p>"
            "<p><b>Default: </b>None</p>");

  // The inclusive attribute picks the wording of the limits: "yes" on the minimum gives "Greater
  // Than Or Equal To", "no" on the maximum gives "Less Than". The second "Less Than" is the list
  // of other parameters, HIGH and TOP, joined with a comma.
  EXPECT_EQ(labelOf(rows, 1)->whatsThis(),
            "<b>Parameter:</b> WIDTH<p><b>Type:</b> integer</p>"
            "<p><b>Brief:</b> Brief of WIDTH</p><p><b>Default: </b>5</p>"
            "<p><b>Internal Default: </b> Automatic</p><p><b>Pixel Type: </b> real</p>"
            "<p><b>Greater Than Or Equal To: </b>1</p><p><b>Less Than: </b>99</p>"
            "<p><b>Less Than: </b>HIGH, TOP</p><p><b>Less Than Or Equal: </b>A</p>"
            "<p><b>Not Equal: </b>B</p><p><b>Greater Than: </b>LOW</p>"
            "<p><b>Greater Than Or Equal: </b>C</p><p><b>Inclusions: </b>D</p>"
            "<p><b>Exclusions: </b>E, F</p><p><b>Odd: </b>TRUE</p>");
}

// Which value a row shows from the store, and when it counts as modified.
TEST(GuiParameterRow, DefaultChainAndModifiedTest) {
  struct Case {
    QString more;
    QString shown;
  };
  // The default wins over the internal default, which is shown only when there is no default; with
  // neither, the row is blank.
  const std::vector<Case> cases = {
      {"<default><item>alpha</item></default><internalDefault>beta</internalDefault>", "alpha"},
      {"<internalDefault>beta</internalDefault>", "beta"},
      {"", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.more.toStdString());
    ParameterRows rows(group(parameter("NAME", "string", c.more)));
    GuiParameter *row = rows.row(0, 0);
    row->Update();
    EXPECT_EQ(row->Value(), c.shown);
    EXPECT_FALSE(row->IsModified());

    // The added letter makes the value differ from what the row showed at first, also where that
    // was blank.
    row->Set(c.shown + "x");
    EXPECT_TRUE(row->IsModified());
    // A greyed-out row never is, whatever it holds.
    row->SetEnabled(false);
    EXPECT_FALSE(row->IsModified());
    row->SetEnabled(true);

    // An entered value outranks both defaults on Update(); SetToDefault() then takes the row back
    // to what it showed at first.
    rows.ui().PutAsString("NAME", "entered");
    row->Update();
    EXPECT_EQ(row->Value(), "entered");
    row->SetToDefault();
    EXPECT_EQ(row->Value(), c.shown);
  }
}

TEST(GuiParameterRow, DisablingGreysOrHidesTheWholeRowButOnlyGreysAComboBox) {
  ParameterRows rows(group(
      parameter("NAME", "string",
                "<helpers><helper name=\"Go\"><function>go</function></helper></helpers>") +
      parameter("MODE", "combo", "<list><option value=\"A\"/><option value=\"B\"/></list>")));
  GuiParameter *name = rows.row(0, 0);
  GuiParameter *mode = rows.row(0, 1);
  // A child widget counts as visible only once its window is shown, so without this the
  // isVisible() checks would fail.
  rows.widget()->show();
  QWidget *edit = rows.cell(0, 2);
  QWidget *helper = rows.cell(0, 3);
  ASSERT_NE(helper, nullptr);

  // The second argument says whether a disabled row is hidden as well. With false the field and
  // its helper are greyed but stay on screen.
  name->SetEnabled(false, false);
  EXPECT_FALSE(name->IsRowEnabled());
  EXPECT_FALSE(edit->isEnabled());
  EXPECT_FALSE(helper->isEnabled());
  EXPECT_TRUE(edit->isVisible());

  name->SetEnabled(false, true);
  EXPECT_FALSE(labelOf(rows, 0)->isVisible());
  EXPECT_FALSE(edit->isVisible());
  EXPECT_FALSE(helper->isVisible());

  // Enabling brings back the widgets that the previous call hid, even with the hiding argument
  // still true.
  name->SetEnabled(true, true);
  EXPECT_TRUE(name->IsRowEnabled());
  EXPECT_TRUE(edit->isVisible());
  EXPECT_TRUE(helper->isVisible());

  // The same call that hid the string row leaves the combo box and its label visible and just
  // greys the box.
  mode->SetEnabled(false, true);
  EXPECT_FALSE(mode->IsRowEnabled());
  EXPECT_TRUE(labelOf(rows, 1)->isVisible());
  EXPECT_TRUE(rows.widget()->findChild<QComboBox *>()->isVisible());
  EXPECT_FALSE(rows.widget()->findChild<QComboBox *>()->isEnabled());
}

TEST(GuiParameterRow, HelperButtonsCarryTheirFunctionNames) {
  ParameterRows rows(group(
      parameter("ONE", "string",
                "<helpers><helper name=\"Fill\"><function>fillOne</function>"
                "<brief>Fills it</brief><description>Fills ONE in</description>"
                "</helper></helpers>") +
      parameter("ICON", "double",
                "<helpers><helper name=\"Pick\"><function>pick</function>"
                "<icon>$base/icons/guiRun.png</icon></helper></helpers>") +
      parameter("MANY", "boolean",
                "<helpers>"
                "<helper name=\"First\"><function>first</function><brief>One</brief>"
                "<description>The first</description></helper>"
                "<helper name=\"Second\"><function>second</function><brief>Two</brief></helper>"
                "<helper name=\"Third\"><function>third</function><brief>Three</brief></helper>"
                "</helpers>")));
  GuiParameter *one = rows.row(0, 0);
  GuiParameter *icon = rows.row(0, 1);
  GuiParameter *many = rows.row(0, 2);
  rows.widget()->show();
  GuiScreenshot::save(rows.widget(), "helpers");

  auto *fill = qobject_cast<QToolButton *>(rows.cell(0, 3));
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->text(), "Fill");
  EXPECT_EQ(fill->toolTip(), "Fills it");
  EXPECT_EQ(fill->whatsThis(), "<p><b>Function:</b> Fills ONE in</p>");
  // The width follows from the button's own font: the text with one space on either side. The menu
  // button further down is measured with two.
  EXPECT_EQ(fill->width(), fill->fontMetrics().horizontalAdvance(" Fill "));

  auto *pick = qobject_cast<QToolButton *>(rows.cell(1, 3));
  ASSERT_NE(pick, nullptr);
  // A helper with an icon shows no text.
  EXPECT_EQ(pick->text(), "");
  EXPECT_EQ(pick->iconSize(), QSize(22, 22));
  EXPECT_FALSE(pick->icon().isNull());

  auto *menuButton = qobject_cast<QToolButton *>(rows.cell(2, 3));
  ASSERT_NE(menuButton, nullptr);
  // In this mode a click on the button itself fires its own action and the arrow opens the menu,
  // so the first helper can be reached without the menu.
  EXPECT_EQ(menuButton->popupMode(), QToolButton::MenuButtonPopup);
  EXPECT_EQ(menuButton->width(), menuButton->fontMetrics().horizontalAdvance("  First  "));
  EXPECT_EQ(menuButton->toolTip(), "One");
  EXPECT_EQ(menuButton->whatsThis(),
            "<p><b>Function:</b> The first</p>"
            "<p><b>Hint: </b> Click on the arrow to see more helper functions</p>");
  ASSERT_NE(menuButton->menu(), nullptr);
  const QList<QAction *> entries = menuButton->menu()->actions();
  ASSERT_EQ(entries.size(), 3);
  // Menu entries are titled with the helpers' briefs, not with their names.
  EXPECT_EQ(entries[0]->text(), "One");
  EXPECT_EQ(entries[2]->text(), "Three");

  QStringList triggered;
  for (GuiParameter *row : {one, icon, many}) {
    QObject::connect(row, &GuiParameter::HelperTrigger,
                     [&triggered](const QString &funct) { triggered << funct; });
  }
  // Four triggers in a fixed order: the menu button sends "first", and the entry at index 1 sends
  // "second". The signal carries the function name from the XML, not the button's label.
  fill->click();
  pick->click();
  menuButton->click();
  entries[1]->trigger();
  EXPECT_EQ(triggered, QStringList({"fillOne", "pick", "first", "second"}));
}

namespace {
  //! Reaches the protected builder of helper buttons.
  class HelperProbe : public GuiStringParameter {
    public:
      using GuiStringParameter::GuiStringParameter;
      using GuiParameter::AddHelpers;
  };
}

TEST(GuiParameterRow, ASecondHelperMenuIsRefused) {
  ParameterRows rows(group(parameter(
      "MANY", "string",
      "<helpers><helper name=\"A\"><function>a</function></helper>"
      "<helper name=\"B\"><function>b</function></helper></helpers>")));
  // The probe's constructor has already added the helpers, so the single call below is the second
  // one.
  HelperProbe probe(rows.grid(), rows.ui(), 0, 0);
  try {
    probe.AddHelpers(&probe);
    FAIL() << "a second helper menu was built";
  }
  catch (IException &e) {
    EXPECT_EQ(e.errorType(), IException::ProgrammerError);
    EXPECT_TRUE(e.toString().contains("Can not call GuiParameter::AddHelpers twice"))
        << e.toString().toStdString();
  }
}

TEST(GuiValueRows, BooleanModifiedTestNormalisesItsDefault) {
  // A checked box has the value "YES" and an unchecked one "NO"; the two flags say whether each
  // counts as modified against the default.
  struct Case {
    QString defaultValue;
    bool modifiedWhenChecked;
    bool modifiedWhenUnchecked;
  };
  // "F" and "T" are no spellings the modified test knows: such a row differs either way.
  const std::vector<Case> cases = {
      {"on", false, true},  {"ON", false, true}, {"1", false, true}, {"true", false, true},
      {"Y", false, true},   {"YES", false, true}, {"off", true, false}, {"0", true, false},
      {"NO", true, false},  {"", true, false},   {"F", true, true},   {"T", true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.defaultValue.toStdString());
    // A blank entry leaves the default element out altogether, and such a row behaves as if its
    // default were NO.
    const QString more =
        c.defaultValue.isEmpty() ? "" : "<default><item>" + c.defaultValue + "</item></default>";
    ParameterRows rows(group(parameter("FLAG", "boolean", more)));
    GuiParameter *flag = rows.row(0, 0);
    // The window fills its rows from the store: a default of any of these spellings loads.
    ASSERT_NO_THROW(flag->Update());
    auto *box = rows.widget()->findChild<QCheckBox *>();
    EXPECT_EQ(box->text(), "Brief of FLAG");

    box->setChecked(true);
    EXPECT_EQ(flag->Value(), "YES");
    EXPECT_EQ(flag->IsModified(), c.modifiedWhenChecked);
    box->setChecked(false);
    EXPECT_EQ(flag->Value(), "NO");
    EXPECT_EQ(flag->IsModified(), c.modifiedWhenUnchecked);
  }
}

TEST(GuiValueRows, BooleanSetTakesEveryOnAndOffSpellingAndRefusesOthers) {
  ParameterRows rows(group(parameter("FLAG", "boolean")));
  GuiParameter *flag = rows.row(0, 0);
  QSignalSpy changes(flag, &GuiParameter::ValueChanged);
  const std::vector<std::pair<QString, QString>> cases = {
      {"yes", "YES"}, {"no", "NO"}, {"T", "YES"}, {"f", "NO"},   {"on", "YES"},
      {"OFF", "NO"},  {"1", "YES"}, {"0", "NO"},  {"True", "YES"}, {"", "NO"}};
  for (const auto &c : cases) {
    flag->Set(c.first);
    EXPECT_EQ(flag->Value(), c.second) << c.first.toStdString();
  }
  // Every Set reports, even one that leaves the box as it was.
  EXPECT_GE(changes.count(), int(cases.size()));

  // Starts from a known value and an emptied spy, so the checks after the exception show that the
  // refused Set() neither changed the box nor sent a signal.
  flag->Set("yes");
  changes.clear();
  try {
    flag->Set("maybe");
    FAIL() << "an unknown spelling was taken";
  }
  catch (IException &e) {
    // The message shows the value in upper case, although "maybe" was passed.
    EXPECT_TRUE(e.toString().contains("Invalid boolean value [MAYBE]")) << e.toString().toStdString();
  }
  EXPECT_EQ(flag->Value(), "YES");
  EXPECT_EQ(changes.count(), 0);
}

TEST(GuiValueRows, BooleanExcludesItsExclusionsWhileCheckedAndItsInclusionsWhileNot) {
  ParameterRows rows(group(parameter(
      "FLAG", "boolean",
      "<exclusions><item>A</item><item>C</item></exclusions><inclusions><item>B</item></inclusions>")));
  GuiParameter *flag = rows.row(0, 0);
  flag->Set("YES");
  // Exclusions() depends on the box: checked, it gives the exclusions A and C; unchecked, the
  // inclusions, here B, because those parameters apply only while the flag is on.
  EXPECT_EQ(flag->Exclusions(), std::vector<QString>({"A", "C"}));
  flag->Set("NO");
  EXPECT_EQ(flag->Exclusions(), std::vector<QString>({"B"}));
}

TEST(GuiValueRows, ComboBoxChoosesOptionsWithoutRegardToCase) {
  ParameterRows rows(group(parameter(
      "MODE", "combo",
      "<default><item>beta</item></default>"
      "<helpers><helper name=\"Never\"><function>never</function></helper></helpers>"
      "<list>"
      "<option value=\"ALPHA\"><brief>First letter</brief><exclusions><item>X</item></exclusions></option>"
      "<option value=\"BETA\"><brief>Second letter</brief></option>"
      "<option value=\"beta\"><brief>Again</brief><exclusions><item>Y</item><item>Z</item></exclusions></option>"
      "</list>")));
  GuiParameter *mode = rows.row(0, 0);
  auto *combo = rows.widget()->findChild<QComboBox *>();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->itemText(0), "First letter (ALPHA)");
  EXPECT_EQ(labelOf(rows, 0)->alignment(), Qt::AlignRight | Qt::AlignTop);
  // The XML declares a helper, yet a combo row makes no button for it.
  EXPECT_EQ(rows.widget()->findChildren<QToolButton *>().size(), 0);

  QSignalSpy changes(mode, &GuiParameter::ValueChanged);
  mode->Update();
  // The last of the options that match.
  EXPECT_EQ(combo->currentIndex(), 2);
  EXPECT_EQ(mode->Exclusions(), std::vector<QString>({"Y", "Z"}));
  mode->Set("alpha");
  EXPECT_EQ(mode->Value(), "ALPHA");
  EXPECT_EQ(mode->Exclusions(), std::vector<QString>({"X"}));
  // No option matches GAMMA, so the choice stays at ALPHA, but the call still sends a signal. The
  // count of 3 is Update(), "alpha" and "GAMMA".
  mode->Set("GAMMA");
  EXPECT_EQ(mode->Value(), "ALPHA");
  EXPECT_EQ(changes.count(), 3);
}

TEST(GuiValueRows, ListShowsNoChoiceForAnUnknownDefaultAndReportsClicks) {
  ParameterRows rows(group(parameter(
      "SHAPE", "string",
      "<default><item>hexagon</item></default>"
      "<helpers><helper name=\"Help\"><function>shapeHelp</function></helper></helpers>"
      "<list>"
      "<option value=\"ROUND\"><brief>Round</brief></option>"
      "<option value=\"SQUARE\"><brief>Square</brief><exclusions><item>RADIUS</item></exclusions></option>"
      "</list>")));
  GuiParameter *shape = rows.row(0, 0);
  // "hexagon" is no option, so no radio button is checked and there are no exclusions to report.
  shape->Update();
  // Showing the widget lays it out; the positions compared below and the mouse click depend on
  // that.
  rows.widget()->show();
  EXPECT_EQ(shape->Value(), "");
  EXPECT_TRUE(shape->Exclusions().empty());

  const QList<QRadioButton *> buttons = rows.widget()->findChildren<QRadioButton *>();
  ASSERT_EQ(buttons.size(), 2);
  EXPECT_EQ(buttons[1]->text(), "Square (SQUARE)");
  // The helper button stands on the line of the first option.
  auto *helper = rows.widget()->findChild<QToolButton *>();
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->geometry().center().y(), buttons[0]->geometry().center().y());

  QSignalSpy changes(shape, &GuiParameter::ValueChanged);
  QTest::mouseClick(buttons[1], Qt::LeftButton);
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(shape->Value(), "SQUARE");
  EXPECT_EQ(shape->Exclusions(), std::vector<QString>({"RADIUS"}));
  // Options are matched without regard to case, and Value() returns the spelling from the XML.
  shape->Set("round");
  EXPECT_EQ(shape->Value(), "ROUND");
}

TEST(GuiValueRows, NumberEditsReportEveryAcceptedKeystroke) {
  ParameterRows rows(group(parameter("COUNT", "integer") + parameter("SCALE", "double") +
                           parameter("TEXT", "string")));
  struct Case {
    GuiParameter *row;
    QString typed;
    QString kept;
  };
  // The integer field refuses the "x", so "12x3" leaves "123" and sends three signals for four
  // keystrokes. The other two fields keep what is typed: five characters and three.
  const std::vector<Case> cases = {{rows.row(0, 0), "12x3", "123"},
                                   {rows.row(0, 1), "1.5e3", "1.5e3"},
                                   {rows.row(0, 2), "a b", "a b"}};
  for (const Case &c : cases) {
    // The row number in the grid is found by comparing the row with those of the first two cases;
    // the edit field is in column 2.
    auto *edit = qobject_cast<QLineEdit *>(rows.cell(c.row == cases[0].row   ? 0
                                                     : c.row == cases[1].row ? 1
                                                                             : 2,
                                                     2));
    ASSERT_NE(edit, nullptr);
    QSignalSpy changes(c.row, &GuiParameter::ValueChanged);
    QTest::keyClicks(edit, c.typed);
    EXPECT_EQ(c.row->Value(), c.kept);
    // One signal for each character kept, so a refused key must stay silent.
    EXPECT_EQ(changes.count(), c.kept.size());
  }
  EXPECT_EQ(cases[0].row->WidgetKind(), GuiParameter::IntegerKind);
  EXPECT_EQ(cases[1].row->WidgetKind(), GuiParameter::DoubleKind);
  EXPECT_EQ(cases[2].row->WidgetKind(), GuiParameter::StringKind);
}

TEST(GuiParameterFactory, ChoosesTheRowByTypeAndList) {
  const QString options = "<list><option value=\"A\"/></list>";
  struct Case {
    QString type;
    QString more;
    GuiParameter::ParameterWidgetKind kind;
  };
  // A list of options turns a string or a cube into a list row, while a combo stays a combo box;
  // without options, string and cube get rows of their own kinds.
  const std::vector<Case> cases = {
      {"integer", "", GuiParameter::IntegerKind},   {"double", "", GuiParameter::DoubleKind},
      {"string", "", GuiParameter::StringKind},     {"string", options, GuiParameter::ListKind},
      {"cube", options, GuiParameter::ListKind},    {"combo", options, GuiParameter::ComboBoxKind},
      {"filename", "", GuiParameter::FileNameKind}, {"cube", "", GuiParameter::CubeKind},
      {"boolean", "", GuiParameter::BooleanKind},
  };
  for (const Case &c : cases) {
    ParameterRows rows(group(parameter("P", c.type, c.more)));
    EXPECT_EQ(rows.row(0, 0)->WidgetKind(), c.kind) << c.type.toStdString();
  }

  // A combo without options gets no row, and neither does "Integer", since type names must match
  // in case.
  for (const QString &type : {QString("combo"), QString("Integer")}) {
    ParameterRows rows(group(parameter("P", type)));
    try {
      rows.row(0, 0);
      // ADD_FAILURE() lets the loop go on to the next type, where FAIL() would leave the test.
      ADD_FAILURE() << "a row was made for " << type.toStdString();
    }
    catch (IException &e) {
      EXPECT_EQ(e.errorType(), IException::ProgrammerError);
      EXPECT_TRUE(e.toString().contains("Invalid parameter type in XML [" + type + "]"));
    }
  }
}
