/*
 * Fills a dialog's grid with texts and labelled controls, and remembers the texts so that
 * fitTexts, called once the form is filled, can set their heights.
 */
#include "DialogGrid.h"

#include <QGridLayout>
#include <QLabel>
#include <QMargins>

namespace Tavi {
  DialogGrid::DialogGrid(QGridLayout *grid) : m_grid(grid) {
  }


  QLabel *DialogGrid::text(const QString &text, int row) {
    QLabel *label = new QLabel(text);
    label->setWordWrap(true);
    m_grid->addWidget(label, row, 0, 1, 3);
    m_texts.append(label);
    return label;
  }


  void DialogGrid::row(const QString &label, QWidget *control, int row) {
    m_grid->addWidget(new QLabel(label), row, 1);
    m_grid->addWidget(control, row, 2);
  }


  void DialogGrid::fitTexts(const QWidget *dialog) {
    const QMargins margins = m_grid->contentsMargins();
    // The grid's side margins are taken off, since the labels get only the width between them.
    const int width = dialog->sizeHint().width() - margins.left() - margins.right();
    for (QLabel *label : m_texts) label->setMinimumHeight(label->heightForWidth(width));
  }
}
