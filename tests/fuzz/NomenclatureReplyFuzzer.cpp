// A reply of the nomenclature service, as a loopback server would send it
// (any bytes: truncated, huge, deeply nested, in other encodings), handed to
// the reply handler of a FeatureNomenclature directly as a finished reply
// without a network error. The handler must announce the end of the query
// exactly once and show at most one warning box (closed as it shows); the
// features it keeps must sort by diameter, and the first of them and the
// last answer every accessor (two build their details widget).
#include <algorithm>

#include <QApplication>
#include <QMessageBox>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "Distance.h"
#include "FeatureNomenclature.h"
#include "FuzzEnvironment.h"
#include "Latitude.h"
#include "Longitude.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  /**
   * A finished reply whose body is the given bytes, read as a network
   * reply's buffer is: in pieces, until it is empty.
   */
  class ServedReply : public QNetworkReply {
    public:
      explicit ServedReply(const QByteArray &body) : m_body(body), m_offset(0) {
        setRequest(QNetworkRequest(QUrl("http://127.0.0.1/nomenclature/SearchResults")));
        setOperation(QNetworkAccessManager::PostOperation);
        setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        setHeader(QNetworkRequest::ContentTypeHeader, "text/xml");
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        setError(NoError, QString());
        open(ReadOnly | Unbuffered);
        setFinished(true);
      }

      void abort() override {}

      qint64 bytesAvailable() const override {
        return m_body.size() - m_offset + QNetworkReply::bytesAvailable();
      }

      bool isSequential() const override { return true; }

    protected:
      qint64 readData(char *data, qint64 maxSize) override {
        const qint64 count = std::min<qint64>(maxSize, m_body.size() - m_offset);
        if (count <= 0) return -1;
        std::copy(m_body.constData() + m_offset, m_body.constData() + m_offset + count, data);
        m_offset += count;
        return count;
      }

    private:
      QByteArray m_body;
      qint64 m_offset;
  };

  //! Counts and closes every message box shown, as soon as it shows.
  class BoxCloser : public QObject {
    public:
      int shown = 0;

    protected:
      bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show) {
          if (QMessageBox *box = qobject_cast<QMessageBox *>(watched)) {
            shown++;
            QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
          }
        }
        return false;
      }
  };

  BoxCloser *closer = nullptr;

  //! Every accessor of a feature, as the tool and its details dialog ask them.
  void readAll(const FeatureNomenclature::Feature &feature) {
    volatile size_t total = 0;
    for (const QString &text :
         {feature.id(), feature.name(), feature.cleanName(), feature.target(), feature.system(),
          feature.featureType(), feature.approvalDate(), feature.approvalStatus(),
          feature.lastUpdated(), feature.origin(), feature.referenceString(),
          feature.originatingEthnicity(), feature.originatingContinent(),
          feature.westernLongitudeString(), feature.easternLongitudeString(),
          feature.centerLongitudeString(), feature.southernLatitudeString(),
          feature.northernLatitudeString(), feature.centerLatitudeString(),
          feature.diameterString(), feature.referenceUrlString(), feature.displayName(),
          feature.controlNet()}) {
      total += text.size();
    }
    total += feature.referenceUrl().toString().size();
    const double values[] = {feature.westernLongitude().isValid() ? feature.westernLongitude().degrees() : 0,
                             feature.easternLongitude().isValid() ? feature.easternLongitude().degrees() : 0,
                             feature.centerLongitude().isValid() ? feature.centerLongitude().degrees() : 0,
                             feature.southernLatitude().isValid() ? feature.southernLatitude().degrees() : 0,
                             feature.northernLatitude().isValid() ? feature.northernLatitude().degrees() : 0,
                             feature.centerLatitude().isValid() ? feature.centerLatitude().degrees() : 0,
                             feature.diameter().isValid() ? feature.diameter().meters() : 0};
    for (double value : values) total += value != 0;
    (void)total;
  }
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  FuzzEnvironment::prepare();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication application(*argc, *argv);
  closer = new BoxCloser;
  application.installEventFilter(closer);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FeatureNomenclature nomenclature;
  int announced = 0;
  QObject::connect(&nomenclature, &FeatureNomenclature::featuresIdentified,
                   [&announced](FeatureNomenclature *) { announced++; });
  closer->shown = 0;
  ServedReply *reply = new ServedReply(QByteArray(reinterpret_cast<const char *>(data), int(size)));
  if (!QMetaObject::invokeMethod(&nomenclature, "requestFinished", Qt::DirectConnection,
                                 Q_ARG(QNetworkReply *, reply))) {
    FuzzEnvironment::fail("the reply handler cannot be called", "");
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (announced != 1) {
    FuzzEnvironment::fail("a reply must end its query once", std::to_string(announced));
  }
  if (closer->shown > 1) {
    FuzzEnvironment::fail("a reply showed more than one warning", std::to_string(closer->shown));
  }
  QList<FeatureNomenclature::Feature> features = nomenclature.features();
  if (closer->shown == 1 && !features.isEmpty()) {
    FuzzEnvironment::fail("a refused reply kept features", std::to_string(features.size()));
  }
  std::stable_sort(features.begin(), features.end(),
                   FeatureNomenclature::featureDiameterGreaterThan);
  // The first features and the last are read whole and two get their details built; a reply
  // of thousands would only repeat them, a thousand times slower.
  for (int i = 0; i < features.size(); i++) {
    if (i < 32 || i == features.size() - 1) readAll(features[i]);
    if (i < 2) delete features[i].toWidget();
  }
  return 0;
}
