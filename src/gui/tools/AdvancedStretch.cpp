/*
 * Builds four stretch editors from one histogram and stretch and stacks them under a combo box
 * that picks the one shown. Setting or reading the stretch touches the shown editor alone, while a
 * new histogram goes to them all. An edit in an editor and a change of kind both leave as
 * stretchChanged().
 */
#include "AdvancedStretch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "BinaryStretchType.h"
#include "Histogram.h"
#include "LinearStretchType.h"
#include "ManualStretchType.h"
#include "SawtoothStretchType.h"
#include "Stretch.h"

namespace Tavi {
  AdvancedStretch::AdvancedStretch(Histogram &histogram, const Stretch &stretch,
                                   const QString &name, const QColor &color)
      : QWidget(nullptr), m_stretchTypeStack(nullptr) {
    QVBoxLayout *layout = new QVBoxLayout(this);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);

    QComboBox *stretchTypeSelection = new QComboBox;
    stretchTypeSelection->addItem("Linear", 0);
    stretchTypeSelection->addItem("Sawtooth", 1);
    stretchTypeSelection->addItem("Binary", 2);
    stretchTypeSelection->addItem("Manual", 3);

    QHBoxLayout *chooser = new QHBoxLayout;
    chooser->addWidget(new QLabel("Stretch Type"));
    chooser->addWidget(stretchTypeSelection);
    layout->addLayout(chooser);

    m_stretchTypeStack = new QStackedWidget;
    layout->addWidget(m_stretchTypeStack);
    // Each editor joins the stack as soon as it is made, so that one whose
    // stretch fails does not leave the others without an owner.
    auto add = [this](StretchType *editor) {
      m_stretchTypeStack->addWidget(editor);
      connect(editor, &StretchType::stretchChanged, this, &AdvancedStretch::stretchChanged);
    };
    // Combo rows and stack pages are matched by position alone: row 2, "Binary", shows the third
    // editor added, so both orders must change together.
    add(new LinearStretchType(histogram, stretch, name, color));
    add(new SawtoothStretchType(histogram, stretch, name, color));
    add(new BinaryStretchType(histogram, stretch, name, color));
    add(new ManualStretchType(histogram, stretch, name, color));

    connect(stretchTypeSelection, QOverload<int>::of(&QComboBox::currentIndexChanged),
            m_stretchTypeStack, &QStackedWidget::setCurrentIndex);
    // Connected after the stack because Qt runs slots in connection order: a listener that calls
    // getStretch() then reads the newly chosen editor, not the previous one.
    connect(stretchTypeSelection, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AdvancedStretch::stretchChanged);
  }


  AdvancedStretch::~AdvancedStretch() {
  }


  void AdvancedStretch::setStretch(Stretch stretch) {
    // The cast holds because pages enter the stack only through the constructor's add, which takes
    // a StretchType.
    static_cast<StretchType *>(m_stretchTypeStack->currentWidget())->setStretch(stretch);
  }


  void AdvancedStretch::setHistogram(const Histogram &histogram) {
    // Hidden editors are updated too, so one chosen later already has the current histogram.
    for (int i = 0; i < m_stretchTypeStack->count(); i++) {
      static_cast<StretchType *>(m_stretchTypeStack->widget(i))->setHistogram(histogram);
    }
  }


  Stretch AdvancedStretch::getStretch() {
    return static_cast<StretchType *>(m_stretchTypeStack->currentWidget())->getStretch();
  }
}
