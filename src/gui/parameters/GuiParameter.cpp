/*
 * Builds what the rows of a parameter window share: the label, the chain of defaults, enabling and
 * the helper button. The constructor finds a free grid row and labels it; a derived kind then
 * creates its value widget, sets p_type and places the widget in that row, for a line edit through
 * PlaceLineEdit. Widgets handed to RememberWidget are the ones SetEnabled works on. Values are
 * read from the UserInterface and reach the widget through the kind's Set, and nothing here writes
 * a value back.
 */
#include "GuiParameter.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "Application.h"
#include "GuiHelperAction.h"
#include "GuiIcon.h"
#include "IException.h"
#include "UserInterface.h"

namespace Tavi {
  // The label takes its text from p_name, which works because p_name is declared before p_label in
  // the class. StringKind is only a starting value that a kind's own constructor replaces.
  GuiParameter::GuiParameter(QGridLayout *grid, UserInterface &ui, int group, int param)
      : QObject(),
        p_fileButton(nullptr),
        p_lineEdit(nullptr),
        p_group(group),
        p_param(param),
        p_name(ui.ParamName(group, param)),
        p_ui(&ui),
        p_label(new QLabel(p_name)),
        p_type(StringKind),
        p_helperMenu(nullptr),
        p_row(param),
        p_grid(grid) {
    // Rows stand at their parameter's position in the group, unless a group
    // of the same name came first and shares the grid: then below its rows.
    while (grid->itemAtPosition(p_row, 0)) {
      // Only column 0 is tested, so the label marks a row as taken. If a first group fills rows 0
      // to 2, parameter 0 of the second group moves from 0 to 3, and parameter 1 then starts at 1
      // and ends at 4.
      p_row++;
    }
    p_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    p_label->setToolTip(ui.ParamBrief(group, param));
    // The text is built from p_ui, p_group, p_param and p_name, so all four have to be set by now.
    p_label->setWhatsThis(whatsThisText());
    grid->addWidget(p_label, p_row, 0, Qt::AlignCenter);
  }


  // The menu was created without a parent, so nothing else deletes it. The remembered widgets are
  // only dropped from the list, because the owner of the grid deletes them.
  GuiParameter::~GuiParameter() {
    delete p_helperMenu;
    p_helperMenu = nullptr;
    p_widgetList.clear();
  }


  // Collects the facts as HTML. Type, brief and default are written in all cases, the default as
  // "None" when it is empty; the other facts appear only when the description gives them.
  QString GuiParameter::whatsThisText() const {
    const UserInterface &ui = *p_ui;
    const int g = p_group;
    const int p = p_param;

    QString text = "<b>Parameter:</b> " + p_name;
    text += "<p><b>Type:</b> " + ui.ParamType(g, p) + "</p>";
    text += "<p><b>Brief:</b> " + ui.ParamBrief(g, p) + "</p>";
    const QString defaultValue = ui.ParamDefault(g, p);
    text += "<p><b>Default: </b>" + (defaultValue.isEmpty() ? QString("None") : defaultValue) +
            "</p>";
    if (!ui.ParamInternalDefault(g, p).isEmpty()) {
      text += "<p><b>Internal Default: </b> " + ui.ParamInternalDefault(g, p) + "</p>";
    }
    if (!ui.PixelType(g, p).isEmpty()) {
      text += "<p><b>Pixel Type: </b> " + ui.PixelType(g, p) + "</p>";
    }
    // The store keeps the inclusive attribute as written ("yes", "True"),
    // and verification reads it as a boolean; the text says what it checks.
    auto inclusive = [](const QString &text) {
      // Any other word, and an empty attribute too, counts as exclusive: a minimum of 0 with "Yes"
      // reads "Greater Than Or Equal To: 0", without an attribute "Greater Than: 0".
      const QString word = text.toUpper();
      return word == "YES" || word == "TRUE" || word == "Y" || word == "T";
    };
    if (!ui.ParamMinimum(g, p).isEmpty()) {
      text += inclusive(ui.ParamMinimumInclusive(g, p)) ? "<p><b>Greater Than Or Equal To: </b>"
                                                         : "<p><b>Greater Than: </b>";
      text += ui.ParamMinimum(g, p) + "</p>";
    }
    if (!ui.ParamMaximum(g, p).isEmpty()) {
      text += inclusive(ui.ParamMaximumInclusive(g, p)) ? "<p><b>Less Than Or Equal To: </b>"
                                                         : "<p><b>Less Than: </b>";
      text += ui.ParamMaximum(g, p) + "</p>";
    }

    // Each entry pairs a heading with the number of names and the TaviAml getter that returns one
    // of them, so that a single loop can write all the lists. A getter needs the signature (group,
    // parameter, index) to fit in here.
    struct NameList {
      const char *heading;
      int size;
      QString (TaviAml::*entry)(const int &, const int &, const int &) const;
    };
    const NameList lists[] = {
        {"<p><b>Less Than: </b>", ui.ParamLessThanSize(g, p), &TaviAml::ParamLessThan},
        {"<p><b>Less Than Or Equal: </b>", ui.ParamLessThanOrEqualSize(g, p),
         &TaviAml::ParamLessThanOrEqual},
        {"<p><b>Not Equal: </b>", ui.ParamNotEqualSize(g, p), &TaviAml::ParamNotEqual},
        {"<p><b>Greater Than: </b>", ui.ParamGreaterThanSize(g, p), &TaviAml::ParamGreaterThan},
        {"<p><b>Greater Than Or Equal: </b>", ui.ParamGreaterThanOrEqualSize(g, p),
         &TaviAml::ParamGreaterThanOrEqual},
        {"<p><b>Inclusions: </b>", ui.ParamIncludeSize(g, p), &TaviAml::ParamInclude},
        {"<p><b>Exclusions: </b>", ui.ParamExcludeSize(g, p), &TaviAml::ParamExclude},
    };
    for (const NameList &list : lists) {
      // An empty list leaves no heading behind.
      if (list.size < 1) {
        continue;
      }
      QStringList names;
      for (int i = 0; i < list.size; i++) {
        // The getter is called through its member pointer on ui; two inclusions A and B end up as
        // "Inclusions: A, B".
        names << (ui.*list.entry)(g, p, i);
      }
      text += list.heading + names.join(", ") + "</p>";
    }

    if (!ui.ParamOdd(g, p).isEmpty()) {
      text += "<p><b>Odd: </b>" + ui.ParamOdd(g, p) + "</p>";
    }
    return text;
  }


  QString GuiParameter::ParameterName() const {
    return p_name;
  }


  // Until the kind's constructor has set p_type this answers StringKind.
  GuiParameter::ParameterWidgetKind GuiParameter::WidgetKind() const {
    return p_type;
  }


  // The label stands for the whole row, since SetEnabled sets it on both of its paths. Qt also
  // reports it as disabled while a widget that contains it is disabled.
  bool GuiParameter::IsRowEnabled() const {
    return p_label->isEnabled();
  }


  void GuiParameter::SetEnabled(bool enabled, bool hideWhenDisabled) {
    if (p_type == ComboBoxKind) {
      p_label->setEnabled(enabled);
      // Only the first remembered widget follows the label, so a combo box row has to remember its
      // box before any other widget. The hideWhenDisabled argument has no effect on this path.
      if (!p_widgetList.isEmpty()) {
        p_widgetList.first()->setEnabled(enabled);
      }
      return;
    }

    // Hiding needs both conditions. Disabling without hideWhenDisabled therefore shows a row that
    // was hidden earlier, greyed, and enabling makes it visible in either case.
    const bool hide = hideWhenDisabled && !enabled;
    p_label->setEnabled(enabled);
    p_label->setVisible(!hide);
    for (QWidget *widget : p_widgetList) {
      widget->setEnabled(enabled);
      widget->setVisible(!hide);
    }
  }


  // With a default of "5" the internal default is not looked at. With both empty the row is set to
  // an empty text, which clears an earlier value.
  void GuiParameter::SetToDefault() {
    const QString defaultValue = p_ui->ParamDefault(p_group, p_param);
    if (!defaultValue.isEmpty()) {
      Set(defaultValue);
      return;
    }
    Set(p_ui->ParamInternalDefault(p_group, p_param));
  }


  // The entered value is looked up by the parameter's name, while the defaults are looked up by
  // group and index.
  void GuiParameter::SetToCurrent() {
    if (p_ui->WasEntered(p_name)) {
      Set(p_ui->GetAsString(p_name));
    }
    else {
      SetToDefault();
    }
  }


  void GuiParameter::Update() {
    SetToCurrent();
  }


  // Compares texts, not numbers: a row that returns "1.0" counts as modified against a default of
  // "1". The reference follows the same chain as SetToDefault, and the two have to stay in step,
  // or a row just reset would count as modified.
  bool GuiParameter::IsModified() {
    if (!IsRowEnabled()) {
      return false;
    }
    QString reference = p_ui->ParamDefault(p_group, p_param);
    if (reference.isEmpty()) {
      reference = p_ui->ParamInternalDefault(p_group, p_param);
    }
    return Value() != reference;
  }


  // The answer for a kind whose value excludes nothing; a kind with list options can override it
  // with the help of OptionExclusions.
  std::vector<QString> GuiParameter::Exclusions() {
    return std::vector<QString>();
  }


  // The caller has to make sure that there is at least one helper, as PlaceLineEdit does, because
  // both branches read helper 0. The button is remembered here, so the caller must place it but
  // not remember it again.
  QToolButton *GuiParameter::AddHelpers(QObject *parent) {
    const UserInterface &ui = *p_ui;
    const int g = p_group;
    const int p = p_param;

    // A helper action without icon shows the button name, with one the icon alone.
    auto makeAction = [&](int helper) {
      auto *action = new GuiHelperAction(parent, ui.HelperFunction(g, p, helper));
      const QString icon = ui.HelperIcon(g, p, helper);
      if (icon.isEmpty()) {
        action->setText(ui.HelperButtonName(g, p, helper));
      }
      else {
        action->setIcon(QIcon(GuiIcon::pixmap(icon)));
      }
      // One signal is connected to another, so whoever listens to the row hears of a helper
      // without knowing its action.
      connect(action, &GuiHelperAction::trigger, this, &GuiParameter::HelperTrigger);
      return action;
    };
    // The button's text, or its icon once the text is emptied, 22 x 22.
    auto finishButton = [&](QToolButton *button, int helper, const QString &padding) {
      const QString icon = ui.HelperIcon(g, p, helper);
      if (icon.isEmpty()) {
        // Measures the text the button has at this point, so the text and the default action must
        // be set before. The padding leaves room at both sides, and is wider for the button that
        // also has an arrow.
        button->setFixedWidth(
            button->fontMetrics().horizontalAdvance(padding + button->text() + padding));
      }
      else {
        button->setText("");
        button->setIconSize(QSize(22, 22));
        button->setIcon(QIcon(GuiIcon::pixmap(icon)));
      }
    };

    QToolButton *button = nullptr;
    if (ui.HelpersSize(g, p) == 1) {
      GuiHelperAction *action = makeAction(0);
      // Set before setDefaultAction, which copies the action's tool tip and What's This text to
      // the button.
      action->setToolTip(ui.HelperBrief(g, p, 0));
      action->setWhatsThis("<p><b>Function:</b> " + ui.HelperDescription(g, p, 0) + "</p>");

      button = new QToolButton();
      button->setText(ui.HelperButtonName(g, p, 0));
      button->setDefaultAction(action);
      finishButton(button, 0, " ");
    }
    else {
      // A second menu would replace the pointer to the first, which the destructor could then no
      // longer delete.
      if (p_helperMenu) {
        throw IException(IException::ProgrammerError,
                         "Can not call GuiParameter::AddHelpers twice", TAVI_FILEINFO);
      }
      p_helperMenu = new QMenu();

      GuiHelperAction *first = makeAction(0);
      button = new QToolButton();
      button->setText(ui.HelperButtonName(g, p, 0));
      button->setMenu(p_helperMenu);
      button->setPopupMode(QToolButton::MenuButtonPopup);
      button->setDefaultAction(first);
      // Set after setDefaultAction, which would otherwise replace these texts with those of the
      // action.
      button->setToolTip(ui.HelperBrief(g, p, 0));
      button->setWhatsThis("<p><b>Function:</b> " + ui.HelperDescription(g, p, 0) + "</p>" +
                           "<p><b>Hint: </b> Click on the arrow to see more helper functions</p>");
      finishButton(button, 0, "  ");

      // Starts at 0 again: the first helper is reached by a click on the button and also as the
      // first menu entry, through two separate actions.
      for (int helper = 0; helper < ui.HelpersSize(g, p); helper++) {
        auto *entry = new GuiHelperAction(parent, ui.HelperFunction(g, p, helper));
        entry->setText(ui.HelperBrief(g, p, helper));
        entry->setToolTip(ui.HelperBrief(g, p, helper));
        entry->setWhatsThis("<p><b>Function:</b> " + ui.HelperDescription(g, p, helper) +
                            "</p>");
        connect(entry, &GuiHelperAction::trigger, this, &GuiParameter::HelperTrigger);
        p_helperMenu->addAction(entry);
      }
    }

    RememberWidget(button);
    return button;
  }


  void GuiParameter::RememberWidget(QWidget *w) {
    p_widgetList.append(w);
  }


  // The kind must have created p_lineEdit before this call.
  void GuiParameter::PlaceLineEdit() {
    // Qt emits textChanged for setText as well as for typing, so Set also raises ValueChanged, but
    // only when the text really differs.
    connect(p_lineEdit, &QLineEdit::textChanged, this, &GuiParameter::ValueChanged);
    p_grid->addWidget(p_lineEdit, p_row, 2);
    if (p_ui->HelpersSize(p_group, p_param) > 0) {
      // With the line edit as their parent, the helper actions are deleted together with it.
      p_grid->addWidget(AddHelpers(p_lineEdit), p_row, 3);
    }
    RememberWidget(p_lineEdit);
  }


  QString GuiParameter::OptionText(int option) const {
    return p_ui->ParamListBrief(p_group, p_param, option) + " (" +
           p_ui->ParamListValue(p_group, p_param, option) + ")";
  }


  // The search runs on after a match, so the last one wins: for the values "a", "b", "B" the text
  // "b" gives 2.
  int GuiParameter::OptionIndex(const QString &value) const {
    int found = -1;
    for (int option = 0; option < p_ui->ParamListSize(p_group, p_param); option++) {
      if (value.compare(p_ui->ParamListValue(p_group, p_param, option), Qt::CaseInsensitive) ==
          0) {
        found = option;
      }
    }
    return found;
  }


  std::vector<QString> GuiParameter::OptionExclusions(int option) const {
    std::vector<QString> names;
    // Lets a caller pass on the -1 of OptionIndex without a test of its own.
    if (option < 0) {
      return names;
    }
    for (int i = 0; i < p_ui->ParamListExcludeSize(p_group, p_param, option); i++) {
      names.push_back(p_ui->ParamListExclude(p_group, p_param, option, i));
    }
    return names;
  }


  // Without an application object the error is printed instead of shown.
  void GuiParameter::ReportError(IException &e) {
    if (iApp) {
      iApp->GuiReportError(e);
    }
    else {
      e.print();
    }
  }


  QGridLayout *GuiParameter::Grid() const {
    return p_grid;
  }
}
