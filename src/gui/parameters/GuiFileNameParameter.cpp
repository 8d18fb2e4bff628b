/*
 * Builds the row for a file name from a line edit and a tool button, with the edit's text as the
 * value. The button's action runs SelectFile, which works out a start place and a filter, opens a
 * chooser, checks the chosen name and hands it to Set. Set changes the edit, whose textChanged
 * signal becomes ValueChanged, so typed, chosen and programmatic changes are announced by one
 * path.
 */
#include "GuiFileNameParameter.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QLineEdit>
#include <QToolButton>

#include "ChosenFileName.h"
#include "FileName.h"
#include "GuiIcon.h"
#include "GuiServices.h"
#include "IException.h"
#include "UserInterface.h"

namespace Tavi {
  GuiFileNameParameter::GuiFileNameParameter(QGridLayout *grid, UserInterface &ui, int group,
                                             int param)
      : GuiParameter(grid, ui, group, param) {
    p_lineEdit = new QLineEdit;
    p_fileButton = new QToolButton;
    connect(p_lineEdit, &QLineEdit::textChanged, this, &GuiParameter::ValueChanged);
    grid->addWidget(p_lineEdit, p_row, 2);
    grid->addWidget(p_fileButton, p_row, 3);

    auto *action = new QAction(this);
    const QIcon icon(GuiIcon::pixmap("$TAVI3DATA/base/icons/view_tree.png"));
    action->setIcon(icon);
    connect(action, &QAction::triggered, this, &GuiFileNameParameter::SelectFile);

    p_fileButton->setIconSize(QSize(22, 22));
    p_fileButton->setIcon(icon);
    // The default action gives the button its own icon, tool tip and help text, so the two texts
    // below must be set after it or they would be replaced.
    p_fileButton->setDefaultAction(action);
    p_fileButton->setToolTip("Select file");
    p_fileButton->setWhatsThis("<p><b>Function:</b>             Opens a file chooser window to "
                               "select a file from</p>");

    if (ui.HelpersSize(group, param) > 0) {
      grid->addWidget(AddHelpers(p_lineEdit), p_row, 4);
    }
    RememberWidget(p_lineEdit);
    RememberWidget(p_fileButton);
    // SelectFile tests this kind; a subclass that sets CubeKind after this constructor gets the
    // cube name check instead.
    p_type = FileNameKind;
  }


  GuiFileNameParameter::~GuiFileNameParameter() {
  }


  QString GuiFileNameParameter::Value() {
    return p_lineEdit->text();
  }


  void GuiFileNameParameter::Set(QString newValue) {
    p_lineEdit->setText(newValue);
  }


  void GuiFileNameParameter::SelectFile() {
    try {
      QString start;
      const QString value = p_lineEdit->text();
      if (!value.isEmpty() && value != p_ui->ParamInternalDefault(p_group, p_param)) {
        start = FileName(value).expanded();
      }
      else if (!p_ui->ParamPath(p_group, p_param).isEmpty()) {
        start = FileName(p_ui->ParamPath(p_group, p_param)).expanded();
      }

      QString filter = p_ui->ParamFilter(p_group, p_param);
      // A filter of "Cubes (*.cub)" becomes "Cubes (*.cub);;Any(*)", so files of other kinds stay
      // within reach.
      filter = filter.isEmpty() ? QString("Any(*)") : filter + ";;Any(*)";

      QString chosen;
      const bool input = p_ui->ParamFileMode(p_group, p_param) == "input";
      if (input) {
        chosen = GuiServices::getOpenFileName(p_fileButton, "Select file", start, filter);
      }
      else {
        chosen = GuiServices::getSaveFileName(p_fileButton, "Select file", start, filter,
                                              QFileDialog::DontConfirmOverwrite);
      }
      if (chosen.isEmpty()) {
        return;
      }
      // The program reads the value as a file name: a "+" would start its attributes, a "$" a
      // variable.
      if (p_type == CubeKind) {
        ChosenFileName::requireCubeName(chosen, !input);
      }
      else {
        ChosenFileName::requireWhole(chosen);
      }
      const QFileInfo info(chosen);
      if (info.absoluteDir() == QDir::current()) {
        chosen = info.fileName();
      }
      // Reached only when the checks above have not thrown, so a refused name leaves the edit
      // unchanged.
      Set(chosen);
    }
    catch (IException &e) {
      ReportError(e);
    }
  }
}
