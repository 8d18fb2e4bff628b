#ifndef StatCumProbDistDynCalc_h
#define StatCumProbDistDynCalc_h

#include <memory>
#include <optional>

#include <QVector>
#include <QObject>
#include <QString>
#include <QUuid>

class QDataStream;
class QXmlStreamWriter;

namespace Tavi {
  class Project;
  class XmlStackedHandlerReader;

  /**
   * Estimates the cumulative distribution of a stream of observations
   * without keeping them: a fixed number of nodes sit at equally spaced
   * cumulative probabilities and their heights move as observations arrive
   * (the P-squared method extended to equally spaced quantiles). The memory
   * it needs depends only on the node count, which is why the bundle
   * adjustment can feed it every residual and read quantiles back.
   *
   * Queries answer once the first node-count observations have arrived.
   */
  class StatCumProbDistDynCalc : public QObject {
    public:
      explicit StatCumProbDistDynCalc(unsigned int nodes, QObject *parent = nullptr);
      StatCumProbDistDynCalc(Project *project, XmlStackedHandlerReader *reader,
                             QObject *parent = nullptr);
      StatCumProbDistDynCalc(const StatCumProbDistDynCalc &other);
      ~StatCumProbDistDynCalc();
      StatCumProbDistDynCalc &operator=(const StatCumProbDistDynCalc &other);

      void initialize();
      void setQuantiles(unsigned int nodes);
      void addObs(double value);

      double cumProb(double value) const;
      double value(double cumProb) const;
      double min() const;
      double max() const;
      void validate() const;

      //! The identity, absent for an estimator read without one.
      std::optional<QUuid> id() const { return m_id; }

      void save(QXmlStreamWriter &stream, const Project *project) const;
      QDataStream &write(QDataStream &stream) const;
      QDataStream &read(QDataStream &stream);

    private:
      class XmlHandler;

      void moveInteriorNodes();
      double parabolicHeight(int node, int step) const;
      double linearHeight(int node, int step) const;
      void checkInterpolationNodes() const;
      double interpolate(double key, const QVector<double> &keys, const QVector<double> &answers) const;
      QString idText() const;
      static std::optional<QUuid> idFromText(const QString &text);

      std::optional<QUuid> m_id;
      unsigned int m_numberCells;
      unsigned int m_numberQuantiles;
      unsigned int m_numberObservations;
      QVector<double> m_quantiles;
      QVector<double> m_dataValues;
      QVector<double> m_idealNumObsBelowQuantile;
      QVector<int> m_actualNumObsBelowQuantile;
      //! Reads this object's XML element; kept until the object goes.
      std::unique_ptr<XmlHandler> m_xmlHandler;
  };

  QDataStream &operator<<(QDataStream &stream, const StatCumProbDistDynCalc &distribution);
  QDataStream &operator>>(QDataStream &stream, StatCumProbDistDynCalc &distribution);
}

#endif
