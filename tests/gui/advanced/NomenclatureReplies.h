#ifndef NomenclatureReplies_h
#define NomenclatureReplies_h

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace Tavi {
  namespace Testing {
    /**
     * One feature of a service reply. Its elements are written in the
     * service's order, which puts "approvalstatus" (with the status id as
     * its attribute) at child index 15. An empty value gives an empty
     * element; a tag in omit leaves its element out, which moves every
     * later element one place up.
     */
    struct ReplyFeature {
      QString id = "1";
      QString name = "Alpha";
      QString cleanName = "Alpha";
      QString target = "Mars";
      QString system = "Planetocentric";
      QString featureType = "Crater, craters";
      QString diameter = "10";
      QString centerLatitude = "0";
      QString centerLongitude = "0";
      QString northernLatitude;
      QString southernLatitude;
      QString easternLongitude;
      QString westernLongitude;
      QString ethnicity = "Plain words";
      QString continent = "Nowhere";
      QString statusId = "5";
      QString approvalStatus = "Approved";
      QString approvalDate = "2001-01-01";
      QString lastUpdated = "2002-02-02";
      QString origin = "A test feature.";
      QString reference = "Test reference";
      QStringList omit;

      QByteArray xml() const {
        const QList<QPair<QString, QString>> elements = {
            {"id", id},
            {"name", name},
            {"cleanName", cleanName},
            {"target", target},
            {"system", system},
            {"featuretype", featureType},
            {"diameter", diameter},
            {"centerlatitude", centerLatitude},
            {"centerlongitude", centerLongitude},
            {"northernLatitude", northernLatitude},
            {"southernLatitude", southernLatitude},
            {"easternLongitude", easternLongitude},
            {"westernLongitude", westernLongitude},
            {"ethnicity", ethnicity},
            {"continent", continent}};
        QString text = "  <feature>\n";
        for (const QPair<QString, QString> &element : elements) {
          if (omit.contains(element.first)) continue;
          text += "    <" + element.first + ">" + element.second.toHtmlEscaped() + "</" +
                  element.first + ">\n";
        }
        text += "    <approvalstatus id=\"" + statusId + "\">" + approvalStatus.toHtmlEscaped() +
                "</approvalstatus>\n";
        text += "    <approvaldate>" + approvalDate + "</approvaldate>\n";
        text += "    <lastUpdated>" + lastUpdated + "</lastUpdated>\n";
        text += "    <origin>" + origin.toHtmlEscaped() + "</origin>\n";
        text += "    <reference>" + reference.toHtmlEscaped() + "</reference>\n";
        text += "  </feature>\n";
        return text.toUtf8();
      }

      //! With an extent of half a degree each way about the centre.
      ReplyFeature &withExtent(double halfDegrees) {
        const double lat = centerLatitude.toDouble(), lon = centerLongitude.toDouble();
        northernLatitude = QString::number(lat + halfDegrees, 'g', 12);
        southernLatitude = QString::number(lat - halfDegrees, 'g', 12);
        easternLongitude = QString::number(lon + halfDegrees, 'g', 12);
        westernLongitude = QString::number(lon - halfDegrees, 'g', 12);
        return *this;
      }
    };

    //! A whole reply holding the features.
    inline QByteArray searchResults(const QList<ReplyFeature> &features) {
      QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<searchresults>\n";
      for (const ReplyFeature &feature : features) body += feature.xml();
      body += "</searchresults>\n";
      return body;
    }
  }
}

#endif
