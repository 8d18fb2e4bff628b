/*
 * Works from the editor's text alone: checking, saving and applying each read it afresh, and no
 * parsed copy is kept between them. A change of the text leads to refreshWidgetStates, which tries
 * to make a projection, enables Ok and Apply by the outcome and marks the text dirty. Applying
 * hands a new projection to the scene, then readSettings writes the scene's own mapping back into
 * the editor and clears the mark. Loading only replaces the text, except in quick configuration,
 * where it goes on to press Ok.
 */
#include "ProjectionConfigDialog.h"

#include <sstream>

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>

#include "ChosenFileName.h"
#include "GuiServices.h"
#include "IException.h"
#include "IString.h"
#include "MosaicSceneWidget.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "WholeFileSave.h"

namespace Tavi {
  namespace {
    //! The Pvl as the PVL writer puts it.
    QString pvlText(Pvl &label) {
      std::stringstream text;
      text << label;
      return QString::fromStdString(text.str());
    }

    //! A label holding only a copy of the Mapping group.
    Pvl mappingLabel(const PvlGroup &mapping) {
      Pvl label;
      label.addGroup(mapping);
      return label;
    }
  }

  ProjectionConfigDialog::ProjectionConfigDialog(MosaicSceneWidget *scene, QWidget *parent)
      : QDialog(parent), m_scene(scene), m_dirty(false), m_quickConfig(false) {
    QGridLayout *layout = new QGridLayout;

    layout->addWidget(new QLabel("<h3>Configure Projection/Mapping Parameters</h3>"), 0, 0);
    QLabel *help = new QLabel(
        "The projection determines how the footprints will be shown on the scene. This projection "
        "will be used to convert from latitude/longitude to scene coordinates (x, y).<br/><br/>"
        "Please keep in mind:<br/><b>Load Map File...</b> will read all of the keywords in the "
        "mapping group from the input file (unnecessary keywords included).<br/><b>Save Map "
        "File...</b> will save what's currently in the display (unnecessary keywords included)."
        "<br/><b>Ok and Apply</b> will remove all unnecessary or unknown keywords immediately."
        "<br/>");
    help->setWordWrap(true);
    layout->addWidget(help, 1, 0);

    QHBoxLayout *files = new QHBoxLayout;
    QPushButton *save = new QPushButton("&Save Map File...");
    connect(save, SIGNAL(clicked()), this, SLOT(saveToFile()));
    m_loadButton = new QPushButton("&Load Map File...");
    connect(m_loadButton, SIGNAL(clicked()), this, SLOT(loadFromFile()));
    files->addWidget(save);
    files->addWidget(m_loadButton);
    files->addStretch();
    layout->addLayout(files, 2, 0);

    m_mapTextEdit = new QTextEdit;
    QFont monospace("Monospace");
    monospace.setStyleHint(QFont::TypeWriter);
    m_mapTextEdit->setFont(monospace);
    connect(m_mapTextEdit, SIGNAL(textChanged()), this, SLOT(refreshWidgetStates()));
    layout->addWidget(m_mapTextEdit, 3, 0);

    m_statusLabel = new QLabel;
    layout->addWidget(m_statusLabel, 4, 0);
    m_errorLabel = new QLabel;
    m_errorLabel->setWordWrap(true);
    layout->addWidget(m_errorLabel, 5, 0);

    QHBoxLayout *buttons = new QHBoxLayout;
    QCheckBox *showErrorsBox = new QCheckBox("Show Errors");
    connect(showErrorsBox, SIGNAL(stateChanged(int)), this, SLOT(showErrors(int)));
    // The box starts unchecked and sends no signal for that, so the error label is hidden by this
    // direct call.
    showErrors(showErrorsBox->checkState());
    buttons->addWidget(showErrorsBox);
    buttons->addStretch();
    m_okButton = button("&Ok", "dialog-ok");
    // Slots run in the order they were connected, so the settings are applied before accept()
    // closes the dialog.
    connect(m_okButton, SIGNAL(clicked()), this, SLOT(applySettings()));
    connect(m_okButton, SIGNAL(clicked()), this, SLOT(accept()));
    m_applyButton = button("&Apply", "dialog-ok-apply");
    connect(m_applyButton, SIGNAL(clicked()), this, SLOT(applySettings()));
    QPushButton *cancel = button("&Cancel", "dialog-cancel");
    connect(cancel, SIGNAL(clicked()), this, SLOT(reject()));
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_applyButton);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 6, 0);
    setLayout(layout);
    // Wrapped labels ask for little width; the help and the errors need room to be read.
    resize(sizeHint().expandedTo(QSize(640, 620)));

    // Has to come after the labels and both buttons exist: setting the text fires textChanged, and
    // refreshWidgetStates uses them all.
    readSettings();
    // Queued, so that the chooser of quick configuration opens from the shown dialog's own loop.
    connect(this, SIGNAL(shown()), this, SLOT(beginQuickLoad()), Qt::QueuedConnection);
  }

  ProjectionConfigDialog::~ProjectionConfigDialog() = default;

  QPushButton *ProjectionConfigDialog::button(const QString &text, const QString &iconName) {
    return new QPushButton(QIcon::fromTheme(iconName, QIcon()), text);
  }

  // The flag is read when the queued beginQuickLoad runs, so set it before the dialog is shown. It
  // serves for one load, as loadFromFile clears it.
  void ProjectionConfigDialog::setQuickConfig(bool quickConfig) {
    m_quickConfig = quickConfig;
  }

  // The signal goes out at every show event, not just the first; beginQuickLoad does nothing once
  // the flag is cleared.
  void ProjectionConfigDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    emit shown();
  }

  // Without an edit since the last readSettings the scene is left alone, so Apply followed by Ok
  // sets the projection once.
  void ProjectionConfigDialog::applySettings() {
    if (m_scene && m_dirty) {
      try {
        Projection *projection = createProjection().release();
        // After release() the dialog no longer deletes the projection, so it goes through
        // shareProjection before the scene gets the raw pointer.
        MosaicSceneWidget::shareProjection(projection);
        m_scene->setProjection(projection);
      }
      catch (IException &) {
        // The scene keeps its projection; the editor shows it again below.
      }
    }
    readSettings();
  }

  void ProjectionConfigDialog::readSettings() {
    if (m_scene && m_scene->getProjection()) {
      Pvl label = mappingLabel(m_scene->getProjection()->Mapping());
      m_mapTextEdit->setText(pvlText(label));
    }
    // Called directly as well, because without a scene or projection no text is set and
    // textChanged does not fire.
    refreshWidgetStates();
    // Must stay last: refreshWidgetStates, run by setText and by the call above, sets the flag to
    // true each time.
    m_dirty = false;
  }

  void ProjectionConfigDialog::beginQuickLoad() {
    if (m_quickConfig && m_loadButton) {
      m_loadButton->click();
    }
  }

  void ProjectionConfigDialog::loadFromFile() {
    const QString name = GuiServices::getOpenFileName(
        this, "Select Map File", ".", "Map Files (*.map *.pvl *.cub);;Text Files (*.txt);;All Files (*)");
    bool loaded = false;
    if (!name.isEmpty()) {
      try {
        ChosenFileName::requireWhole(name);
        Pvl file(name);
        // Traverse also finds a Mapping group nested inside objects, as in a cube's label. Only
        // that group reaches the editor.
        Pvl label = mappingLabel(file.findGroup("Mapping", Pvl::Traverse));
        m_mapTextEdit->setText(pvlText(label));
        loaded = true;
      }
      catch (IException &e) {
        QMessageBox::warning(this, "Failed to Load Map File",
                             "Failed to load projection from the given file.\n" + e.toString(),
                             QMessageBox::Ok);
      }
    }
    // A cancelled chooser or a failed load leaves loaded false, so Ok is not pressed. The trial
    // projection is discarded at once; if making it throws, the click is skipped.
    if (m_quickConfig && m_okButton && loaded) {
      try {
        createProjection();
        m_okButton->click();
      }
      catch (IException &) {
        // The dialog stays open with the loaded text's verdict.
      }
    }
    // Cleared on cancel and failure too, so a later load by hand only fills the editor and waits
    // for Ok.
    m_quickConfig = false;
  }

  // Writes the text as it stands, valid or not, with a newline added at the end.
  void ProjectionConfigDialog::saveToFile() {
    const QString name = GuiServices::getSaveFileName(this, "Save Map File", ".",
                                                      "Map Files (*.map *.pvl);;Text Files (*.txt);;All Files (*)");
    if (name.isEmpty()) {
      return;
    }
    // A map file the user agreed to replace is replaced only by the whole
    // text: a write the disk cuts short leaves it as it was.
    const WholeFileSave save(name, toEightBit(m_mapTextEdit->toPlainText() + "\n"));
    if (save.saved()) {
      return;
    }
    if (!save.opened()) {
      QMessageBox::warning(this, "Failed to Create Output File",
                           QString("Failed to open file [%1] for writing: %2").arg(name, save.reason()),
                           QMessageBox::Ok);
      return;
    }
    QMessageBox::warning(this, "Failed to Write Text to File",
                         QString("Failed to write the map file to [%1] due to an I/O failure: %2")
                             .arg(name, save.reason()),
                         QMessageBox::Ok);
  }

  // Empty text gets a prompt of its own instead of a parse error, and leaves both buttons
  // disabled.
  void ProjectionConfigDialog::refreshWidgetStates() {
    bool valid = false;
    if (m_mapTextEdit->toPlainText().trimmed().isEmpty()) {
      m_statusLabel->setText("<strong>Please load (or type in) a map file</strong>");
      m_errorLabel->setText("");
    }
    else {
      try {
        createProjection();
        m_statusLabel->setText("<strong>The currently displayed text is valid</strong>");
        m_errorLabel->setText("");
        valid = true;
      }
      catch (IException &e) {
        m_statusLabel->setText("<strong>The currently displayed text is not valid</strong>");
        // The label shows rich text, so line breaks are turned into markup and each line is
        // indented: "a", newline, "b" becomes two lines, each starting with two hard spaces.
        m_errorLabel->setText("<font color='red'>&nbsp;&nbsp;" +
                              QString(e.what()).replace("\n", "<br/>&nbsp;&nbsp;") + "</font>");
      }
    }
    m_dirty = true;
    m_okButton->setEnabled(valid);
    m_applyButton->setEnabled(valid);
  }

  // State 0 is Qt::Unchecked. Only the visibility changes; the message is kept up to date while
  // hidden.
  void ProjectionConfigDialog::showErrors(int state) {
    m_errorLabel->setVisible(state != 0);
  }

  std::unique_ptr<Projection> ProjectionConfigDialog::createProjection() {
    std::stringstream text(toEightBit(m_mapTextEdit->toPlainText()).toStdString());
    Pvl label;
    text >> label;
    // The defaults go into this parsed label only, so checking never alters what the user typed.
    label = addMissingKeywords(label);
    return ProjectionFactory::Create(label, false);
  }

  // The label is taken by value: mapping refers into this copy, which is changed and returned,
  // while the caller's argument stays as it was.
  Pvl ProjectionConfigDialog::addMissingKeywords(Pvl label) {
    PvlGroup &mapping = label.findGroup("Mapping", Pvl::Traverse);
    auto addWhenMissing = [&mapping](const QString &name, const QString &value) {
      if (!mapping.hasKeyword(name)) {
        mapping += PvlKeyword(name, value);
      }
    };
    addWhenMissing("MinimumLatitude", "-90");
    addWhenMissing("MaximumLatitude", "90");
    // The domain is looked up only when a longitude bound is missing, and must then exist.
    if (!mapping.hasKeyword("MinimumLongitude")) {
      // A domain of "360" gives 0 to 360, any other value -180 to 180. A bound already present is
      // kept: MinimumLongitude 10 with domain 180 gives 10 to 180.
      mapping += PvlKeyword("MinimumLongitude", mapping["LongitudeDomain"][0] == "360" ? "0" : "-180");
    }
    if (!mapping.hasKeyword("MaximumLongitude")) {
      mapping += PvlKeyword("MaximumLongitude", mapping["LongitudeDomain"][0] == "360" ? "360" : "180");
    }
    return label;
  }
}
