#include "StatCumProbDistDynCalc.h"

#include <algorithm>
#include <cmath>

#include <QDataStream>
#include <QVarLengthArray>
#include <QXmlStreamWriter>

#include "IException.h"
#include "IString.h"
#include "XmlElementTextHandler.h"
#include "XmlStackedHandlerReader.h"

namespace Tavi {

  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  /**
   * Fills an estimator from its "statCumProbDistDynCalc" element while the
   * reader's parse runs: the counts and the identity from their text
   * elements, one node per complete "quantileInfo" row, in document order.
   */
  class StatCumProbDistDynCalc::XmlHandler : public XmlElementTextHandler {
    public:
      XmlHandler(StatCumProbDistDynCalc *distribution, Project *project);

      bool startElement(const QString &namespaceURI, const QString &localName,
                        const QString &qName, const QXmlAttributes &atts) override;

    protected:
      void readElementText(const QString &localName, const QString &qName,
                           const QString &text) override;

    private:
      StatCumProbDistDynCalc *m_distribution;
      Project *m_project;
  };

  QT_WARNING_POP

  StatCumProbDistDynCalc::StatCumProbDistDynCalc(unsigned int nodes, QObject *parent)
      : QObject(parent) {
    initialize();
    setQuantiles(nodes);
  }

  /**
   * Pushes a handler on the reader, so that the element being read (or the
   * next one, when none is open) fills this estimator as the parse goes on;
   * it is then in whatever state the element describes. The object has no
   * QObject parent whatever the third argument: the caller that reads a
   * document owns what it reads.
   */
  StatCumProbDistDynCalc::StatCumProbDistDynCalc(Project *project, XmlStackedHandlerReader *reader,
                                                 QObject *)
      : QObject(nullptr) {
    initialize();
    m_xmlHandler = std::make_unique<XmlHandler>(this, project);
    reader->pushContentHandler(m_xmlHandler.get());
  }

  StatCumProbDistDynCalc::StatCumProbDistDynCalc(const StatCumProbDistDynCalc &other)
      : QObject(nullptr),
        m_id(other.m_id),
        m_numberCells(other.m_numberCells),
        m_numberQuantiles(other.m_numberQuantiles),
        m_numberObservations(other.m_numberObservations),
        m_quantiles(other.m_quantiles),
        m_dataValues(other.m_dataValues),
        m_idealNumObsBelowQuantile(other.m_idealNumObsBelowQuantile),
        m_actualNumObsBelowQuantile(other.m_actualNumObsBelowQuantile) {
  }

  StatCumProbDistDynCalc::~StatCumProbDistDynCalc() = default;

  StatCumProbDistDynCalc &StatCumProbDistDynCalc::operator=(const StatCumProbDistDynCalc &other) {
    if (this == &other) return *this;
    m_id = other.m_id;
    m_numberCells = other.m_numberCells;
    m_numberQuantiles = other.m_numberQuantiles;
    m_numberObservations = other.m_numberObservations;
    m_quantiles = other.m_quantiles;
    m_dataValues = other.m_dataValues;
    m_idealNumObsBelowQuantile = other.m_idealNumObsBelowQuantile;
    m_actualNumObsBelowQuantile = other.m_actualNumObsBelowQuantile;
    return *this;
  }

  //! No nodes, no observations and no identity.
  void StatCumProbDistDynCalc::initialize() {
    m_id.reset();
    m_numberCells = 0;
    m_numberQuantiles = 0;
    m_numberObservations = 0;
    m_quantiles.clear();
    m_dataValues.clear();
    m_idealNumObsBelowQuantile.clear();
    m_actualNumObsBelowQuantile.clear();
  }

  /**
   * Places the nodes at cumulative probabilities 0, 1/cells, 2/cells ... 1
   * (at least three nodes) and gives the estimator a new identity.
   */
  void StatCumProbDistDynCalc::setQuantiles(unsigned int nodes) {
    initialize();
    m_id = QUuid::createUuid();
    m_numberQuantiles = std::max(nodes, 3u);
    m_numberCells = m_numberQuantiles - 1;

    double step = 1.0 / m_numberCells;
    for (unsigned int i = 0; i < m_numberQuantiles; i++) {
      m_quantiles.append(i == 0 ? 0.0 : m_quantiles[int(i) - 1] + step);
      m_idealNumObsBelowQuantile.append(i + 1);
      m_actualNumObsBelowQuantile.append(int(i) + 1);
    }
    m_dataValues.reserve(int(m_numberQuantiles));
  }

  /**
   * The first node-count observations are only collected (and sorted when
   * complete); every later one moves the end nodes to new extremes, shifts
   * the positions of the nodes above it and lets the interior nodes follow
   * their ideal positions.
   */
  void StatCumProbDistDynCalc::addObs(double value) {
    if (m_numberQuantiles == 0) validate();

    if (m_numberObservations < m_numberQuantiles) {
      m_dataValues.append(value);
      m_numberObservations++;
      if (m_numberObservations == m_numberQuantiles) {
        std::sort(m_dataValues.begin(), m_dataValues.end());
      }
      return;
    }
    validate();

    const int last = int(m_numberCells);
    m_numberObservations++;
    // The nodes' storage, taken once: indexing a vector for writing checks
    // whether it is shared at every element.
    int *position = m_actualNumObsBelowQuantile.data();
    double *height = m_dataValues.data();
    double *ideal = m_idealNumObsBelowQuantile.data();
    const double *quantiles = m_quantiles.constData();
    position[last] = int(m_numberObservations);

    if (value > height[last]) height[last] = value;
    if (height[0] > value) height[0] = value;

    // A value equal to a node's height counts as below it.
    for (int i = 1; i < last; i++) {
      if (value <= height[i]) {
        for (int j = i; j < last; j++) {
          position[j]++;
        }
        break;
      }
    }

    for (int i = 1; i <= last; i++) {
      ideal[i] += quantiles[i];
    }

    moveInteriorNodes();
  }

  /**
   * A node more than one position away from its ideal moves one position
   * toward it when its neighbour leaves room, taking the parabolic height
   * when that stays between its neighbours and the linear one otherwise.
   * Each node sees the nodes already moved in this pass. A node's offset
   * depends on its own ideal and position only, which no other node's move
   * changes, so the nodes far enough from their ideals are found first, in
   * one pass without branches, and only they are visited in order.
   */
  void StatCumProbDistDynCalc::moveInteriorNodes() {
    const int last = int(m_numberCells);
    int *position = m_actualNumObsBelowQuantile.data();
    double *height = m_dataValues.data();
    const double *ideal = m_idealNumObsBelowQuantile.constData();

    QVarLengthArray<int, 256> away(std::max(last, 1));
    int count = 0;
    for (int i = 1; i < last; i++) {
      away[count] = i;
      count += std::fabs(ideal[i] - position[i]) > 1.0;
    }

    for (int k = 0; k < count; k++) {
      const int i = away[k];
      double offset = ideal[i] - position[i];

      int step = 0;
      if (offset > 0.0 && position[i + 1] - position[i] > 1) {
        step = 1;
      }
      else if (offset < 0.0 && position[i - 1] - position[i] < -1) {
        step = -1;
      }
      else {
        continue;
      }

      double candidate = parabolicHeight(i, step);
      if (height[i - 1] < candidate && candidate < height[i + 1]) {
        height[i] = candidate;
      }
      else {
        height[i] = linearHeight(i, step);
      }
      position[i] += step;
    }
  }

  double StatCumProbDistDynCalc::parabolicHeight(int i, int step) const {
    const QVector<int> &pos = m_actualNumObsBelowQuantile;
    const QVector<double> &q = m_dataValues;
    double s = step;
    return q[i] + s / double(pos[i + 1] - pos[i - 1]) *
           ((double(pos[i] - pos[i - 1]) + s) * (q[i + 1] - q[i]) / double(pos[i + 1] - pos[i]) +
            (double(pos[i + 1] - pos[i]) - s) * (q[i] - q[i - 1]) / double(pos[i] - pos[i - 1]));
  }

  double StatCumProbDistDynCalc::linearHeight(int i, int step) const {
    const QVector<int> &pos = m_actualNumObsBelowQuantile;
    const QVector<double> &q = m_dataValues;
    return q[i] + step * (q[i + step] - q[i]) / double(pos[i + step] - pos[i]);
  }

  //! The estimated cumulative probability (0 to 1) of a value.
  double StatCumProbDistDynCalc::cumProb(double value) const {
    validate();
    checkInterpolationNodes();
    if (value <= m_dataValues[0]) return 0.0;
    if (value >= m_dataValues[int(m_numberCells)]) return 1.0;
    return interpolate(value, m_dataValues, m_quantiles);
  }

  //! The estimated value at a cumulative probability in [0, 1].
  double StatCumProbDistDynCalc::value(double cumProb) const {
    validate();
    checkInterpolationNodes();
    if (cumProb < 0.0 || cumProb > 1.0) {
      throw IException(IException::ProgrammerError,
                       "Invalid cumulative probability [" + toString(cumProb) +
                       "] passed in to StatCumProbDistDynCalc::value(double cumProb). "
                       "Must be on the domain [0, 1].",
                       TAVI_FILEINFO);
    }
    if (cumProb == 0.0) return m_dataValues[0];
    if (cumProb == 1.0) return m_dataValues[int(m_numberCells)];
    return interpolate(cumProb, m_quantiles, m_dataValues);
  }

  double StatCumProbDistDynCalc::min() const {
    validate();
    return m_dataValues[0];
  }

  double StatCumProbDistDynCalc::max() const {
    validate();
    return m_dataValues[int(m_numberCells)];
  }

  /**
   * Queries need the nodes and the first node-count observations. An
   * estimator read from a document whose node lists disagree with its
   * counts is refused as well, so that no query reads past a list.
   */
  void StatCumProbDistDynCalc::validate() const {
    if (m_numberQuantiles == 0) {
      throw IException(IException::ProgrammerError,
                       "StatCumProbDistDynCalc will return no data until the quantiles have been "
                       "set. Number of cells = [" + toString(m_numberCells) + "].",
                       TAVI_FILEINFO);
    }
    if (m_numberObservations < m_numberQuantiles) {
      throw IException(IException::ProgrammerError,
                       "StatCumProbDistDynCalc will return no data until the number of "
                       "observations added [" + toString(m_numberObservations) +
                       "] matches the number of quantiles [" + toString(m_numberQuantiles) +
                       "] (i.e. number of nodes) selected.",
                       TAVI_FILEINFO);
    }
    const int nodes = int(m_numberQuantiles);
    if (m_numberCells + 1 != m_numberQuantiles || m_quantiles.size() != nodes ||
        m_dataValues.size() != nodes || m_idealNumObsBelowQuantile.size() != nodes ||
        m_actualNumObsBelowQuantile.size() != nodes) {
      throw IException(IException::ProgrammerError,
                       "StatCumProbDistDynCalc holds [" + toString(m_dataValues.size()) +
                       "] nodes but the number of quantiles is [" + toString(m_numberQuantiles) +
                       "] and the number of cells [" + toString(m_numberCells) + "].",
                       TAVI_FILEINFO);
    }
  }

  /**
   * Every estimator given its nodes has three or more; one read from a
   * document may have fewer, and the interpolation would read past them.
   */
  void StatCumProbDistDynCalc::checkInterpolationNodes() const {
    if (m_numberQuantiles < 3) {
      throw IException(IException::ProgrammerError,
                       "StatCumProbDistDynCalc holds [" + toString(m_numberQuantiles) +
                       "] nodes, fewer than the three it interpolates between.",
                       TAVI_FILEINFO);
    }
  }


  /**
   * The quadratic through the three nodes around the key's closest node,
   * kept when it stays between the two nodes that bracket the key and
   * replaced by the straight line between them otherwise. With two equal
   * keys among the three the closest node's answer is taken.
   */
  double StatCumProbDistDynCalc::interpolate(double key, const QVector<double> &keys,
                                             const QVector<double> &answers) const {
    const int last = int(m_numberCells);

    int closest = 0;
    double distance = std::fabs(keys[0] - key);
    while (closest < last && std::fabs(keys[closest + 1] - key) < distance) {
      closest++;
      distance = std::fabs(keys[closest] - key);
    }

    int first = closest - 1;
    if (closest == 0) first = 0;
    else if (closest == last) first = last - 2;

    const double x[3] = {keys[first], keys[first + 1], keys[first + 2]};
    const double y[3] = {answers[first], answers[first + 1], answers[first + 2]};
    if (x[0] == x[1] || x[0] == x[2] || x[1] == x[2]) {
      return answers[closest];
    }

    double quadratic = (key - x[1]) * (key - x[2]) / ((x[0] - x[1]) * (x[0] - x[2])) * y[0] +
                       (key - x[0]) * (key - x[2]) / ((x[1] - x[0]) * (x[1] - x[2])) * y[1] +
                       (key - x[0]) * (key - x[1]) / ((x[2] - x[0]) * (x[2] - x[1])) * y[2];

    int bracket = (x[0] <= key && key <= x[1]) ? 0 : 1;
    if (y[bracket] <= quadratic && quadratic <= y[bracket + 1]) {
      return quadratic;
    }
    return y[bracket] +
           (key - x[bracket]) * (y[bracket + 1] - y[bracket]) / (x[bracket + 1] - x[bracket]);
  }

  //! The identity in its braced text form, or the empty text when there is none.
  QString StatCumProbDistDynCalc::idText() const {
    return m_id ? m_id->toString() : QString();
  }

  std::optional<QUuid> StatCumProbDistDynCalc::idFromText(const QString &text) {
    if (text.isEmpty()) return std::nullopt;
    return QUuid(text);
  }

  /**
   * Node heights and probabilities keep 17 significant digits so that a
   * saved estimator continues exactly where it stopped.
   */
  void StatCumProbDistDynCalc::save(QXmlStreamWriter &stream, const Project *) const {
    stream.writeStartElement("statCumProbDistDynCalc");
    stream.writeTextElement("id", idText());
    stream.writeTextElement("numberCells", toString(m_numberCells));
    stream.writeTextElement("numberQuantiles", toString(m_numberQuantiles));
    stream.writeTextElement("numberObservations", toString(m_numberObservations));

    stream.writeStartElement("distributionData");
    const int nodes = std::min({m_quantiles.size(), m_dataValues.size(),
                                m_idealNumObsBelowQuantile.size(),
                                m_actualNumObsBelowQuantile.size()});
    for (int i = 0; i < nodes; i++) {
      stream.writeEmptyElement("quantileInfo");
      stream.writeAttribute("quantile", toString(m_quantiles[i], 17));
      stream.writeAttribute("dataValue", toString(m_dataValues[i], 17));
      stream.writeAttribute("idealNumObsBelowQuantile", toString(m_idealNumObsBelowQuantile[i]));
      stream.writeAttribute("actualNumObsBelowQuantile", toString(m_actualNumObsBelowQuantile[i]));
    }
    stream.writeEndElement();
    stream.writeEndElement();
  }

  //! In the stream's own byte order; an absent identity is written as the empty text.
  QDataStream &StatCumProbDistDynCalc::write(QDataStream &stream) const {
    stream << idText()
           << qint32(m_numberCells)
           << qint32(m_numberQuantiles)
           << qint32(m_numberObservations)
           << m_quantiles
           << m_dataValues
           << m_idealNumObsBelowQuantile
           << m_actualNumObsBelowQuantile;
    return stream;
  }

  QDataStream &StatCumProbDistDynCalc::read(QDataStream &stream) {
    QString id;
    qint32 numberCells = 0, numberQuantiles = 0, numberObservations = 0;
    stream >> id
           >> numberCells
           >> numberQuantiles
           >> numberObservations
           >> m_quantiles
           >> m_dataValues
           >> m_idealNumObsBelowQuantile
           >> m_actualNumObsBelowQuantile;
    m_id = idFromText(id);
    m_numberCells = unsigned(numberCells);
    m_numberQuantiles = unsigned(numberQuantiles);
    m_numberObservations = unsigned(numberObservations);
    return stream;
  }

  QDataStream &operator<<(QDataStream &stream, const StatCumProbDistDynCalc &distribution) {
    return distribution.write(stream);
  }

  QDataStream &operator>>(QDataStream &stream, StatCumProbDistDynCalc &distribution) {
    return distribution.read(stream);
  }


  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  StatCumProbDistDynCalc::XmlHandler::XmlHandler(StatCumProbDistDynCalc *distribution,
                                                 Project *project)
      : m_distribution(distribution), m_project(project) {
  }

  //! Each complete "quantileInfo" row appends one node.
  bool StatCumProbDistDynCalc::XmlHandler::startElement(const QString &namespaceURI,
                                                        const QString &localName,
                                                        const QString &qName,
                                                        const QXmlAttributes &atts) {
    XmlElementTextHandler::startElement(namespaceURI, localName, qName, atts);
    if (qName != "quantileInfo") return true;

    const QString quantile = atts.value("quantile");
    const QString dataValue = atts.value("dataValue");
    const QString ideal = atts.value("idealNumObsBelowQuantile");
    const QString actual = atts.value("actualNumObsBelowQuantile");
    if (quantile.isEmpty() || dataValue.isEmpty() || ideal.isEmpty() || actual.isEmpty()) {
      return true;
    }

    m_distribution->m_quantiles.append(toDouble(quantile));
    m_distribution->m_dataValues.append(toDouble(dataValue));
    m_distribution->m_idealNumObsBelowQuantile.append(toDouble(ideal));
    m_distribution->m_actualNumObsBelowQuantile.append(int(toDouble(actual)));
    return true;
  }

  void StatCumProbDistDynCalc::XmlHandler::readElementText(const QString &, const QString &qName,
                                                           const QString &text) {
    StatCumProbDistDynCalc &d = *m_distribution;
    if (qName == "id") d.m_id = idFromText(text);
    else if (qName == "numberCells") d.m_numberCells = unsigned(toInt(text));
    else if (qName == "numberQuantiles") d.m_numberQuantiles = unsigned(toInt(text));
    else if (qName == "numberObservations") d.m_numberObservations = unsigned(toInt(text));
  }

  QT_WARNING_POP
}
