#ifndef FeatureNomenclature_h
#define FeatureNomenclature_h

#include <memory>

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>

class QDomElement;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QWidget;

namespace Tavi {
  class Distance;
  class Latitude;
  class Longitude;

  /**
   * Asks the planetary nomenclature web service which named surface
   * features of a target lie inside a latitude and longitude range, and
   * keeps the answers as a growing list of features. A query is one or,
   * across the 0/360 seam, two HTTP form posts; featuresIdentified comes
   * once the last reply of the query has been handled, good or bad.
   *
   * The service host is the preference Nomenclature/ServiceHost ("host" or
   * "host:port"); there is no built-in host. Replies are hostile input: one
   * larger than MaximumReplyBytes is aborted, and a reply that is no
   * well-formed XML, or nests deeper than MaximumReplyDepth, is refused
   * with the parser's line and column. Every failure shows one warning box
   * and still ends the query.
   *
   * Ownership: the network manager and the request are the object's own;
   * deleting the object deletes the manager and with it any reply still
   * outstanding, after which no signal follows. GUI thread only.
   */
  class FeatureNomenclature : public QObject {
      Q_OBJECT

    public:
      //! The approval state of a feature, as the reply's status id gives it.
      enum IAUStatus {
        NoStatus = 0,
        Approved = 1,
        StatusId6 = 2,
        StatusId7 = 3
      };

      /**
       * One named feature: a handle onto its element of the reply document,
       * which it keeps alive, and its approval status. Every accessor looks
       * into the element; missing or malformed values give empty texts and
       * invalid angles and distances, never errors.
       */
      class Feature {
        public:
          Feature();
          Feature(QDomElement feature, IAUStatus status);
          Feature(const Feature &other);
          ~Feature();

          Feature &operator=(const Feature &other);
          void swap(Feature &other);

          IAUStatus status() const;
          QString getTagText(QString tagName) const;

          QString id() const;
          QString name() const;
          QString cleanName() const;
          QString target() const;
          QString system() const;
          QString featureType() const;
          QString approvalDate() const;
          QString approvalStatus() const;
          QString lastUpdated() const;
          QString origin() const;
          QString referenceString() const;
          QString originatingEthnicity() const;
          QString originatingContinent() const;

          Longitude westernLongitude() const;
          Longitude easternLongitude() const;
          Longitude centerLongitude() const;
          Latitude southernLatitude() const;
          Latitude northernLatitude() const;
          Latitude centerLatitude() const;
          Distance diameter() const;

          QString westernLongitudeString() const;
          QString easternLongitudeString() const;
          QString centerLongitudeString() const;
          QString southernLatitudeString() const;
          QString northernLatitudeString() const;
          QString centerLatitudeString() const;
          QString diameterString() const;

          //! The feature's page on the service: "/Feature/" and the id, percent-encoded.
          QUrl referenceUrl() const;
          //! A link to that page, as HTML.
          QString referenceUrlString() const;
          QString displayName() const;
          //! The control network the service's coordinates of the feature's body refer to.
          QString controlNet() const;

          //! A new details widget, owned by the caller; reply texts in it are shown as text.
          QWidget *toWidget() const;

        private:
          Longitude longitudeOf(const QString &tagName) const;
          Latitude latitudeOf(const QString &tagName) const;

          std::unique_ptr<QDomElement> m_feature;
          IAUStatus m_status;
      };

      //! The largest reply read, in bytes; a longer one is aborted.
      static const qint64 MaximumReplyBytes = 32 * 1024 * 1024;
      //! The deepest element nesting read from a reply.
      static const int MaximumReplyDepth = 256;

      FeatureNomenclature();
      FeatureNomenclature(const FeatureNomenclature &other);
      ~FeatureNomenclature() override;

      FeatureNomenclature &operator=(const FeatureNomenclature &other);
      void swap(FeatureNomenclature &other);

      void queryFeatures(QString target, Latitude startLat, Longitude startLon,
                         Latitude endLat, Longitude endLon);
      bool hasResult() const;
      QList<Feature> features() const;

      static bool featureDiameterGreaterThan(const Feature &lhs, const Feature &rhs);

      //! The address of a path on the service host; invalid while no host is set.
      static QUrl serviceUrl(const QString &path);

    signals:
      void featuresIdentified(FeatureNomenclature *);

    private slots:
      void requestFinished(QNetworkReply *reply);

    private:
      void connectManager();
      void setUpRequest();
      void runQuery(QString target, Latitude southernLat, Longitude westernLon,
                    Latitude northernLat, Longitude easternLon);
      void readReply(QNetworkReply *reply);
      void readSearchResults(QDomElement searchResults);

      std::unique_ptr<QNetworkAccessManager> m_networkMgr;
      std::unique_ptr<QNetworkRequest> m_request;
      std::unique_ptr<QList<Feature>> m_features;
      bool m_lastQueryWasFinal;
  };
}

Q_DECLARE_METATYPE(Tavi::FeatureNomenclature::Feature)

#endif
