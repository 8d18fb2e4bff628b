/*
 * Lays out the parts the stretch editors share in one grid: graph in row 0, pair table in row 2,
 * save button in row 3. A change travels through stretchChanged(), which makes the graph and then
 * the table read the stretch again. replacePairs() changes m_stretch but emits nothing, so its
 * caller has to send the signal. The slider helpers turn computed numbers into slider positions
 * and field text into numbers.
 */
#include "StretchType.h"

#include <algorithm>
#include <cmath>

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSizePolicy>
#include <QSlider>
#include <QTableWidget>
#include <QTableWidgetItem>

#include "GuiServices.h"
#include "HistogramWidget.h"
#include "WholeFileSave.h"

namespace Tavi {
  // The graph starts with the histogram alone and the table with no rows; both pick up pairs at
  // the first stretchChanged().
  StretchType::StretchType(const Histogram &histogram, const Stretch &, const QString &name,
                           const QColor &color)
      : QWidget(nullptr), m_mainLayout(new QGridLayout), m_cubeHist(histogram),
        m_table(nullptr), m_graph(nullptr) {
    // Installed at once, so that every widget of the grid belongs to the
    // editor even when a kind's constructor fails before adding its row.
    setLayout(m_mainLayout);
    m_graph = new HistogramWidget("Visible " + name + " Hist", color.lighter(110),
                                  color.darker(110));
    m_graph->setHistogram(m_cubeHist);
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // This only declares that height depends on width; the height itself comes from the widget's
    // heightForWidth().
    policy.setHeightForWidth(true);
    m_graph->setSizePolicy(policy);
    // Never so narrow that the bottom axis's title is cut.
    m_graph->setMinimumSize(std::max(100, m_graph->titleWidth()), 50);
    m_mainLayout->addWidget(m_graph, 0, 0);

    m_table = new QTableWidget(0, 2);
    m_table->setHorizontalHeaderLabels(QStringList() << "Input" << "Output");
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setMinimumSize(50, 20);
    // Row 1 stays free between graph and table for the controls of the kind.
    m_mainLayout->addWidget(m_table, 2, 0);

    QPushButton *saveButton = new QPushButton("Save Stretch Pairs...");
    connect(saveButton, &QPushButton::clicked, this, &StretchType::savePairs);
    m_mainLayout->addWidget(saveButton, 3, 0);

    connect(this, &StretchType::stretchChanged, this, &StretchType::updateGraph);
    connect(this, &StretchType::stretchChanged, this, &StretchType::updateTable);
  }


  StretchType::~StretchType() {
  }


  Stretch StretchType::getStretch() {
    return m_stretch;
  }


  //! The kind re-derives its controls and pairs against the new histogram.
  void StretchType::setHistogram(const Histogram &histogram) {
    // setStretch() has to come last, since an override may work from m_cubeHist or the graph. It
    // takes its argument by value, so the override can change m_stretch while reading the copy.
    m_graph->setHistogram(histogram);
    m_cubeHist = histogram;
    setStretch(m_stretch);
  }


  void StretchType::updateGraph() {
    m_graph->setStretch(m_stretch);
  }


  void StretchType::updateTable() {
    // The table and the saved file go through the virtual getStretch(), while the graph reads
    // m_stretch directly; an override that returns something else would make them differ.
    Stretch stretch = getStretch();
    // Shrinking the row count deletes the items of the dropped rows, and setItem() takes ownership
    // of each new item and deletes the one it replaces.
    m_table->setRowCount(stretch.PairCount());
    for (int i = 0; i < stretch.PairCount(); i++) {
      // arg() writes six significant digits, so 0.12345678 is listed as 0.123457.
      QTableWidgetItem *input = new QTableWidgetItem(QString("%1").arg(stretch.Input(i)));
      input->setTextAlignment(Qt::AlignCenter);
      m_table->setItem(i, 0, input);

      QTableWidgetItem *output = new QTableWidgetItem(QString("%1").arg(stretch.Output(i)));
      output->setTextAlignment(Qt::AlignCenter);
      m_table->setItem(i, 1, output);
    }
  }


  //! One line of input:output pairs, as Stretch::Text writes them.
  void StretchType::savePairs() {
    QString fileName = GuiServices::getSaveFileName(
        parentWidget(), "Choose filename to save under", ".", "Text Files (*.txt)");
    if (fileName.isEmpty()) return;

    // The file is replaced only by the whole line: a write the disk cuts
    // short leaves the pairs saved before as they were.
    const WholeFileSave save(fileName, (getStretch().Text() + "\n").toUtf8());
    if (save.saved()) return;
    if (!save.opened()) {
      QMessageBox::critical(this, "Error",
                            "Cannot open file, please check permissions: " + save.reason(),
                            QMessageBox::Ok);
      return;
    }
    QMessageBox::critical(this, "Error",
                          "Cannot write the stretch pairs to [" + fileName + "]: " + save.reason(),
                          QMessageBox::Ok);
  }


  // The returned widget has no parent until the caller places it. The caller's rows receive the
  // four created controls; the fields start empty and nothing is connected yet.
  QWidget *StretchType::sliderControls(const QString &firstLabel, const QString &secondLabel,
                                       int firstValue, int secondValue, SliderRows &rows) {
    QWidget *controls = new QWidget;
    QGridLayout *grid = new QGridLayout(controls);
    grid->setColumnStretch(1, 10);

    auto row = [grid](int index, const QString &label, int value, QSlider *&slider,
                      QLineEdit *&edit) {
      slider = new QSlider(Qt::Horizontal);
      slider->setTickPosition(QSlider::NoTicks);
      // The range goes before the value: a new slider ends at 99, so a value of 500 set first
      // would be cut to 99.
      slider->setRange(0, 1000);
      slider->setPageStep(50);
      slider->setValue(value);
      edit = new QLineEdit;
      edit->setMaximumWidth(75);
      grid->addWidget(new QLabel(label), index, 0);
      grid->addWidget(slider, index, 1);
      grid->addWidget(edit, index, 2);
    };
    row(0, firstLabel, firstValue, rows.first, rows.firstEdit);
    row(1, secondLabel, secondValue, rows.second, rows.secondEdit);
    return controls;
  }


  int StretchType::sliderPosition(double position) {
    // Tested first because converting NaN to int is undefined; it also sends infinity to 0 instead
    // of 1000. Finite values are clamped and then truncated, so 1200.0 gives 1000 and 999.7 gives
    // 999.
    if (!std::isfinite(position)) return 0;
    if (position < 0.0) return 0;
    if (position > 1000.0) return 1000;
    return int(position);
  }


  double StretchType::fieldValue(const QLineEdit *field) {
    return field->text().toDouble();
  }


  bool StretchType::replacePairs(const Stretch &candidate) {
    // Comparing the text lets a caller skip the signal when nothing visible changed.
    if (candidate.Text() == m_stretch.Text()) return false;
    m_stretch.CopyPairs(candidate);
    return true;
  }
}
