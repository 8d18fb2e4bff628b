#ifndef BandSpinBox_h
#define BandSpinBox_h

#include <QMap>
#include <QSpinBox>
#include <QStringList>

namespace Tavi {
  class Pvl;

  /**
   * A spin box for programs that steps through band numbers 1 to N but
   * shows, in place of the number, a BandBin keyword's value for the band
   * (a wavelength, a filter name) or the band number itself ("BandNumber").
   * Typing is checked against the shown texts.
   *
   * It owns only its value members. setBandBin() drops every connection
   * made from this widget's signals, those its callers made included.
   */
  class BandSpinBox : public QSpinBox {
      Q_OBJECT

    public:
      explicit BandSpinBox(QWidget *parent = nullptr);

      //! Rebuilds the keys and texts from a cube label, then shows the texts of key.
      void setBandBin(Pvl &pvl, const QString &key = "BandNumber");
      QStringList BandBinKeys();

      QSize sizeHint() const override;
      QValidator::State validate(QString &input, int &pos) const override;

    public slots:
      void setKey(QString key);
      void setKey(int key);

    protected:
      int valueFromText(const QString &text) const override;
      QString textFromValue(int value) const override;

    private:
      int p_bandCount;
      QMap<QString, QStringList> p_keyValues;
      QString p_lastKey;
      QStringList p_keyList;
  };
}

#endif
