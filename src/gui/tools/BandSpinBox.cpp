/*
 * Maps band numbers to label texts and back, so that the spin box still counts 1 to N while the
 * user sees and types the texts. setBandBin() fills a map from key to one text per band, and
 * setKey() picks the list that is shown. Qt then calls textFromValue(), valueFromText() and
 * validate(), which all look up the current key's list, where band b sits at index b - 1.
 */
#include "BandSpinBox.h"

#include <algorithm>
#include <iostream>

#include <QFontMetrics>

#include "IException.h"
#include "IString.h"
#include "Pvl.h"

namespace Tavi {
  BandSpinBox::BandSpinBox(QWidget *parent) : QSpinBox(parent) {
    // The map, key and band count come before setValue(), since rendering the value goes through
    // textFromValue(), which reads all three.
    p_keyValues["BandNumber"] = QStringList{"1"};
    p_lastKey = "BandNumber";
    p_bandCount = 1;
    setValue(1);
    setMinimum(1);
    setMaximum(1);
  }


  void BandSpinBox::setBandBin(Pvl &pvl, const QString &key) {
    QObject::disconnect(this, nullptr, nullptr, nullptr);
    p_keyValues.clear();

    PvlObject &cube = pvl.findObject("TaviCube");
    p_bandCount = toInt(cube.findObject("Core").findGroup("Dimensions")["Bands"][0]);

    QStringList numbers;
    for (int band = 1; band <= p_bandCount; band++) numbers.append(QString::number(band));
    p_keyValues["BandNumber"] = numbers;

    if (cube.hasGroup("BandBin")) {
      const PvlGroup &bandBin = cube.findGroup("BandBin");
      for (int k = 0; k < bandBin.keywords(); k++) {
        const PvlKeyword &keyword = bandBin[k];
        // Keeps only keywords with one value per band: for a 7-band cube a 7-value keyword is
        // offered and a single value is not.
        if (keyword.size() != p_bandCount) continue;
        QStringList values;
        for (int i = 0; i < keyword.size(); i++) values.append(keyword[i]);
        p_keyValues[keyword.name()] = values;
      }
    }

    setKey(key);
    // QMap returns its keys sorted, so the positions setKey(int) accepts follow that order, not
    // the label's.
    p_keyList = p_keyValues.keys();
    setValue(1);
    setMinimum(1);
    setMaximum(p_bandCount);
    updateGeometry();
  }


  QStringList BandSpinBox::BandBinKeys() {
    return p_keyList;
  }


  void BandSpinBox::setKey(QString key) {
    if (!p_keyValues.contains(key)) {
      throw IException(IException::ProgrammerError, "Invalid key", TAVI_FILEINFO);
    }
    if (key == p_lastKey) return;
    p_lastKey = key;
    // Changing the suffix is what makes the spin box render its text again.
    setSuffix("a");
    setSuffix("");
    repaint();
    updateGeometry();
  }


  void BandSpinBox::setKey(int key) {
    if (key < 0 || key >= p_keyList.size()) {
      throw IException(IException::ProgrammerError, "Invalid key", TAVI_FILEINFO);
    }
    setKey(p_keyList[key]);
  }


  QString BandSpinBox::textFromValue(int value) const {
    if (value < 1 || value > p_bandCount) {
      std::cout << "BandSpinBox:  Bad index in textFromValue" << std::endl;
      return "Error";
    }
    if (p_keyValues.contains(p_lastKey)) {
      const QStringList &texts = p_keyValues[p_lastKey];
      // A label's key may hold fewer texts than bands only when the map was rebuilt under it.
      if (value - 1 < texts.size()) return texts[value - 1];
    }
    std::cout << "BandSpinBox:  Bad value for p_lastKey in textFromValue" << std::endl;
    return "Error";
  }


  int BandSpinBox::valueFromText(const QString &text) const {
    const QStringList texts = p_keyValues.value(p_lastKey);
    // The first match wins: if bands 1 and 3 both show "750", the text "750" gives band 1.
    const int index = texts.indexOf(text);
    if (index >= 0) return index + 1;
    std::cout << "BandSpinBox:  Bad text in valueFromText" << std::endl;
    return -1;
  }


  QValidator::State BandSpinBox::validate(QString &input, int &) const {
    const QStringList texts = p_keyValues.value(p_lastKey);
    int prefixed = 0;
    bool exact = false;
    for (const QString &text : texts) {
      // With texts "0.45" and "0.55", "0." is intermediate, "0.45" acceptable and "0.6" invalid.
      // Empty input is a prefix of every text, so the field can be cleared while typing.
      if (text.startsWith(input, Qt::CaseSensitive)) prefixed++;
      if (text == input) exact = true;
    }
    if (prefixed == 0) return QValidator::Invalid;
    if (exact) return QValidator::Acceptable;
    return QValidator::Intermediate;
  }


  QSize BandSpinBox::sizeHint() const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int v = minimum(); v <= maximum(); v++) {
      widest = std::max(widest, metrics.horizontalAdvance(textFromValue(v)));
    }
    QSize hint = QAbstractSpinBox::sizeHint();
    const int ends = std::max(metrics.horizontalAdvance(textFromValue(minimum())),
                              metrics.horizontalAdvance(textFromValue(maximum())));
    // The base hint already allows for the texts of the two end values, so only the excess of the
    // widest text is added: a hint of 80 with ends 20 and widest 50 becomes 80 + 50 - 20 + 5 =
    // 115.
    hint.setWidth(hint.width() + widest - ends + 5);
    return hint;
  }
}
