/*
 * Hosts one gray or three colour band editors in a horizontal row and relays their edits. The
 * enable methods discard the current editors and build new ones through addBandEditor(), which
 * forwards each editor's stretchChanged as the dialog's own signal. Later refreshes go to the
 * editors in place, and the getters read the stretches back out of them. The four editor pointers
 * are the mode state: null means that band has no editor, so updates skip it and its getter
 * throws. The built flag is separate and moves only through setBuilt().
 */
#include "AdvancedStretchDialog.h"

#include <algorithm>

#include <QHBoxLayout>

#include "AdvancedStretch.h"
#include "CubeViewport.h"
#include "Histogram.h"
#include "IException.h"
#include "Stretch.h"

namespace Tavi {
  AdvancedStretchDialog::AdvancedStretchDialog(QWidget *parent)
      : QDialog(parent), m_enabled(false), m_grayStretch(nullptr), m_redStretch(nullptr),
        m_grnStretch(nullptr), m_bluStretch(nullptr) {
    // addBandEditor() casts layout() to QHBoxLayout unchecked, so a layout of this type has to
    // exist before a mode is enabled.
    setLayout(new QHBoxLayout);
  }


  AdvancedStretchDialog::~AdvancedStretchDialog() {
    destroyCurrentStretches();
  }


  void AdvancedStretchDialog::enableGrayMode(Stretch &grayStretch, Histogram &grayHist) {
    // Clearing first lets this be called from either mode, or twice in a row, without old editors
    // staying in the row.
    destroyCurrentStretches();
    m_grayStretch = addBandEditor(grayHist, grayStretch, "Gray", Qt::gray);
    updateGeometry();
  }


  void AdvancedStretchDialog::enableRgbMode(Stretch &redStretch, Histogram &redHist,
                                            Stretch &grnStretch, Histogram &grnHist,
                                            Stretch &bluStretch, Histogram &bluHist) {
    destroyCurrentStretches();
    m_redStretch = addBandEditor(redHist, redStretch, "Red", Qt::red);
    m_grnStretch = addBandEditor(grnHist, grnStretch, "Green", Qt::green);
    m_bluStretch = addBandEditor(bluHist, bluStretch, "Blue", Qt::blue);
    // As wide as the widest, so that the layout's equal shares come out equal.
    int widest = 0;
    for (AdvancedStretch *editor : {m_redStretch, m_grnStretch, m_bluStretch}) {
      widest = std::max(widest, editor->sizeHint().width());
    }
    // Size hints of 300, 340 and 320 pixels, for example, give all three editors a minimum of 340.
    for (AdvancedStretch *editor : {m_redStretch, m_grnStretch, m_bluStretch}) {
      editor->setMinimumWidth(widest);
    }
    updateGeometry();
  }


  AdvancedStretch *AdvancedStretchDialog::addBandEditor(Histogram &histogram, Stretch &stretch,
                                                        const QString &name,
                                                        const QColor &color) {
    // Created without a parent: adding it to the dialog's layout makes the dialog its parent.
    AdvancedStretch *editor = new AdvancedStretch(histogram, stretch, name, color);
    // The bands' editors share the width alike, whichever kinds they show.
    static_cast<QHBoxLayout *>(layout())->addWidget(editor, 1);
    connect(editor, &AdvancedStretch::stretchChanged, this,
            &AdvancedStretchDialog::stretchChanged);
    return editor;
  }


  void AdvancedStretchDialog::destroyCurrentStretches() {
    // The loop holds pointers to the members so that it can null each one after the delete; a
    // second call then finds nothing to do.
    for (AdvancedStretch **editor : {&m_redStretch, &m_grnStretch, &m_bluStretch,
                                     &m_grayStretch}) {
      if (*editor) {
        layout()->removeWidget(*editor);
        // Unhooked before the delete, so nothing the editor emits while being destroyed is passed
        // on by the dialog.
        disconnect(*editor, &AdvancedStretch::stretchChanged, this,
                   &AdvancedStretchDialog::stretchChanged);
        delete *editor;
        *editor = nullptr;
      }
    }
  }


  bool AdvancedStretchDialog::isRgbMode() const {
    // False in gray mode and also before any editor exists, so false alone does not mean that gray
    // mode is enabled.
    return m_redStretch && m_grnStretch && m_bluStretch;
  }


  void AdvancedStretchDialog::updateStretch(CubeViewport *viewport) {
    // The viewport is dereferenced for each editor present, so it must not be null once a mode is
    // enabled.
    if (m_grayStretch) m_grayStretch->setStretch(viewport->grayStretch());
    if (m_redStretch) m_redStretch->setStretch(viewport->redStretch());
    if (m_grnStretch) m_grnStretch->setStretch(viewport->greenStretch());
    if (m_bluStretch) m_bluStretch->setStretch(viewport->blueStretch());
  }


  void AdvancedStretchDialog::updateHistogram(const Histogram &grayHist) {
    if (m_grayStretch) m_grayStretch->setHistogram(grayHist);
  }


  void AdvancedStretchDialog::updateHistograms(const Histogram &redHist,
                                               const Histogram &grnHist,
                                               const Histogram &bluHist) {
    if (m_redStretch) m_redStretch->setHistogram(redHist);
    if (m_grnStretch) m_grnStretch->setHistogram(grnHist);
    if (m_bluStretch) m_bluStretch->setHistogram(bluHist);
  }


  void AdvancedStretchDialog::updateForRGBMode(Stretch &redStretch, Histogram &redHist,
                                               Stretch &grnStretch, Histogram &grnHist,
                                               Stretch &bluStretch, Histogram &bluHist) {
    // Unlike enableRgbMode(), this keeps the existing editors and their connections, and does
    // nothing in gray mode.
    if (m_redStretch) {
      m_redStretch->setStretch(redStretch);
      m_redStretch->setHistogram(redHist);
    }
    if (m_grnStretch) {
      m_grnStretch->setStretch(grnStretch);
      m_grnStretch->setHistogram(grnHist);
    }
    if (m_bluStretch) {
      m_bluStretch->setStretch(bluStretch);
      m_bluStretch->setHistogram(bluHist);
    }
  }


  Stretch AdvancedStretchDialog::getGrayStretch() {
    if (!m_grayStretch) {
      throw IException(IException::ProgrammerError,
                       "Gray mode not enabled, cannot get gray stretch", TAVI_FILEINFO);
    }
    return m_grayStretch->getStretch();
  }


  Stretch AdvancedStretchDialog::getRedStretch() {
    if (!m_redStretch) {
      throw IException(IException::ProgrammerError,
                       "RGB mode not enabled, cannot get red stretch", TAVI_FILEINFO);
    }
    return m_redStretch->getStretch();
  }


  Stretch AdvancedStretchDialog::getGrnStretch() {
    if (!m_grnStretch) {
      throw IException(IException::ProgrammerError,
                       "RGB mode not enabled, cannot get green stretch", TAVI_FILEINFO);
    }
    return m_grnStretch->getStretch();
  }


  Stretch AdvancedStretchDialog::getBluStretch() {
    if (!m_bluStretch) {
      throw IException(IException::ProgrammerError,
                       "RGB mode not enabled, cannot get blue stretch", TAVI_FILEINFO);
    }
    return m_bluStretch->getStretch();
  }


  bool AdvancedStretchDialog::isBuilt() const {
    return m_enabled;
  }


  void AdvancedStretchDialog::setBuilt(bool built) {
    m_enabled = built;
  }


  void AdvancedStretchDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // The signal is the same for showing and hiding and carries no state, so a receiver has to ask
    // the dialog which happened.
    emit visibilityChanged();
  }


  void AdvancedStretchDialog::hideEvent(QHideEvent *event) {
    QDialog::hideEvent(event);
    emit visibilityChanged();
  }
}
