#ifndef QStretch_h
#define QStretch_h

#include <QList>
#include <QObject>
#include <QString>

class QTableWidget;

namespace Tavi {
  class Stretch;

  /**
   * The interface of a stretch that edits itself through a pairs table: a
   * named stretch over a DN range with lists of inputs and outputs, which
   * tells its users by update() when its pairs changed. A kind of stretch
   * derives from it, says how its stored values become pairs and how a
   * given stretch becomes its values, and connects to a table as it needs.
   */
  class QStretch : public QObject {
      Q_OBJECT

    public:
      explicit QStretch(const QString &name = QString(), QObject *parent = nullptr);
      ~QStretch() override;

      virtual void connectTable(QTableWidget *table);
      virtual void disconnectTable(QTableWidget *table);

      void setMinMax(double minimum, double maximum);
      double minimum() const;
      double maximum() const;
      QString name() const;

      //! The stretch the stored values make.
      virtual Stretch stretch() const = 0;
      //! Takes the stored values from a stretch.
      virtual void setStretch(const Stretch &stretch) = 0;

    signals:
      void update();

    protected:
      QString m_name;
      QList<double> m_inputs;
      QList<double> m_outputs;
      double m_minimum;
      double m_maximum;
  };
}

#endif
