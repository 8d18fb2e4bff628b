/*
 * Sends nomenclature searches as form posts and turns the XML replies into Feature objects.
 * queryFeatures splits the longitude range and calls runQuery, which posts and returns at once;
 * the answer arrives later in requestFinished, which passes a good reply through readReply and
 * readSearchResults into m_features. The flag m_lastQueryWasFinal ties the two halves of a split
 * search together, so one object serves one search at a time, and a caller waits for
 * featuresIdentified before starting the next. Feature accessors read the XML element on demand,
 * and the link, label and widget methods build on them.
 */
#include "FeatureNomenclature.h"

#include <cmath>
#include <utility>

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QXmlStreamReader>

#include "Angle.h"
#include "Distance.h"
#include "IException.h"
#include "IString.h"
#include "Latitude.h"
#include "Longitude.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  namespace {
    const char *SearchPath = "/nomenclature/SearchResults";
    // Dynamic property that the size check in runQuery sets on a reply before aborting it.
    // networkErrorText reads it to tell that abort from other network errors.
    const char *TooLargeProperty = "taviReplyTooLarge";

    //! The preference that names the service's host, as "host" or "host:port".
    QString serviceHost() {
      // An empty result stands for "no host": serviceUrl turns it into an invalid URL, and a
      // search sent there ends as a network error. The group and the keyword are tested before
      // they are read, so an absent preference takes the same path as a blank one.
      Preference &preferences = Preference::Preferences();
      if (!preferences.hasGroup("Nomenclature")) return QString();
      const PvlGroup &group = preferences.findGroup("Nomenclature");
      if (!group.hasKeyword("ServiceHost")) return QString();
      return QString(group["ServiceHost"]).trimmed();
    }

    /**
     * The number of a tag's text. The number reader also takes "nan" and
     * "inf", which place and size no feature: they are refused as text
     * that is no number is.
     */
    double finiteNumber(const QString &text) {
      // The exception stays within this file: longitudeOf, latitudeOf and diameter catch it and
      // return an invalid value instead.
      const double value = toDouble(text);
      if (!std::isfinite(value)) {
        throw IException(IException::UnclassifiedError,
                         "The value [" + text + "] is no finite number", TAVI_FILEINFO);
      }
      return value;
    }

    // Six significant digits, with an exponent for very small or large values: 123.456789 becomes
    // "123.457" and 0.00001234 becomes "1.234e-05".
    QString formNumber(double value) {
      return QString::number(value, 'g', 6);
    }

    /**
     * Why a reply is not read as a document, or an empty text. The reply is
     * walked once as a stream before a document is built from it: a
     * document type declaration (with entities of its own) is refused, and
     * so is nesting deeper than the document builder can take, which would
     * otherwise exhaust its stack.
     */
    QString replyScanError(const QByteArray &body, qint64 &line, qint64 &column) {
      // An empty return means the whole body was read without complaint, and then line and column
      // keep the values the caller gave them. In the three failing cases they hold the reader's
      // position at that moment.
      QXmlStreamReader reader(body);
      int depth = 0;
      while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
          line = reader.lineNumber();
          column = reader.columnNumber();
          return "The reply holds a document type declaration, which is not read";
        }
        // The depth counts the elements open at this point. With the limit of 256, the 256th
        // nested element still passes and the 257th makes the count 257 and ends the scan.
        if (token == QXmlStreamReader::StartElement &&
            ++depth > FeatureNomenclature::MaximumReplyDepth) {
          line = reader.lineNumber();
          column = reader.columnNumber();
          return "The reply nests elements more than " +
                 QString::number(FeatureNomenclature::MaximumReplyDepth) + " deep";
        }
        if (token == QXmlStreamReader::EndElement) depth--;
      }
      // The loop also ends at a syntax error, since atEnd is true from then on. Malformed or
      // cut-off XML is therefore told apart from a complete document here and not in the loop.
      if (reader.hasError()) {
        line = reader.lineNumber();
        column = reader.columnNumber();
        return reader.errorString();
      }
      return QString();
    }

    // Serves both the stream scan and the document builder, which report their errors in the same
    // form. The box is modal, so the handling of the reply goes on after the user has closed it.
    void showInvalidReply(const QString &message, qint64 line, qint64 column) {
      QMessageBox::warning(nullptr, "Failed to read nomenclature database result",
                           "An error occurred when parsing the data sent back from the "
                           "nomenclature database. The XML result was invalid. The parse is [" +
                               message + "] on line [" + QString::number(line) + "], column [" +
                               QString::number(column) + "]",
                           QMessageBox::Ok);
    }

    //! What went wrong with a reply that reports a network error.
    QString networkErrorText(QNetworkReply *reply) {
      // The mark is tested first because an aborted reply carries a general "canceled" error,
      // which would hide the real reason from the user.
      if (reply->property(TooLargeProperty).toBool()) {
        return "The reply was longer than " +
               QString::number(FeatureNomenclature::MaximumReplyBytes) +
               " bytes and was not read";
      }
      if (!reply->request().url().isValid() || reply->request().url().host().isEmpty()) {
        return "No nomenclature service host is set: the preference Nomenclature, "
               "ServiceHost names it as host or host:port";
      }
      return reply->errorString();
    }
  }


  // m_features stays null here and is first created when search results are read, which is how
  // hasResult tells "no answer" from "an empty answer". The service address is read from the
  // preferences at this point, so a later change of the host reaches searches of newly built
  // objects, not of this one.
  FeatureNomenclature::FeatureNomenclature()
      : QObject(), m_networkMgr(new QNetworkAccessManager), m_request(new QNetworkRequest),
        m_lastQueryWasFinal(true) {
    connectManager();
    setUpRequest();
  }


  // A copy takes over the features found so far but gets a manager of its own. Replies still
  // outstanding at the other object are delivered there and do not reach the copy.
  FeatureNomenclature::FeatureNomenclature(const FeatureNomenclature &other)
      : QObject(), m_networkMgr(new QNetworkAccessManager), m_request(new QNetworkRequest),
        m_lastQueryWasFinal(other.m_lastQueryWasFinal) {
    connectManager();
    // A copy can send searches of its own, so its request is set up in full.
    setUpRequest();
    // A null list stays null, so that hasResult gives the same answer for the copy as for the
    // source.
    if (other.m_features) {
      m_features.reset(new QList<Feature>(*other.m_features));
    }
  }


  // Defined here, where the network classes are complete types: the unique pointers need that to
  // delete them, and the header only declares the classes.
  FeatureNomenclature::~FeatureNomenclature() = default;


  // Copies first and then swaps, so that assigning an object to itself works and a failing copy
  // leaves this object unchanged. The temporary leaves with the previous manager, which drops
  // replies still on their way to this object.
  FeatureNomenclature &FeatureNomenclature::operator=(const FeatureNomenclature &other) {
    FeatureNomenclature copy(other);
    swap(copy);
    return *this;
  }


  // The connections are cut before the pointers change hands. Otherwise a manager would go on
  // reporting to its former owner, which would add the features to the wrong list.
  void FeatureNomenclature::swap(FeatureNomenclature &other) {
    // Each manager delivers its replies to the object that holds it afterwards.
    m_networkMgr->disconnect(this);
    other.m_networkMgr->disconnect(&other);
    std::swap(m_networkMgr, other.m_networkMgr);
    std::swap(m_request, other.m_request);
    std::swap(m_features, other.m_features);
    connectManager();
    other.connectManager();
  }


  // Each call adds one connection, so a manager must be connected once per owner. A second
  // connection would run requestFinished twice for the same reply and append its features twice.
  void FeatureNomenclature::connectManager() {
    connect(m_networkMgr.get(), &QNetworkAccessManager::finished, this,
            &FeatureNomenclature::requestFinished);
  }


  // Prepares the one request that runQuery reuses for its posts. The content type has to match the
  // percent-encoded "name=value" body built there.
  void FeatureNomenclature::setUpRequest() {
    m_request->setUrl(serviceUrl(SearchPath));
    m_request->setRawHeader("User-Agent",
                            "Mozilla/5.0 (X11; Linux i686; rv:6.0) Gecko/20100101 Firefox/6.0");
    m_request->setHeader(QNetworkRequest::ContentTypeHeader,
                         "application/x-www-form-urlencoded");
  }


  QUrl FeatureNomenclature::serviceUrl(const QString &path) {
    QUrl url;
    url.setScheme("http");
    // The authority is taken whole so that "host:port" and bracketed IPv6
    // addresses work; a preference holding more than that is no address.
    url.setAuthority(serviceHost(), QUrl::StrictMode);
    // "host:8080" passes with its port, while ":8080" has no host and "name@host" carries user
    // information; these two give the invalid URL that callers test for.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) {
      return QUrl();
    }
    url.setPath(path, QUrl::StrictMode);
    return url;
  }


  // Starts a search and returns before an answer is there. New features are appended to those
  // already held, without a look for duplicates, so a fresh list needs a fresh object.
  void FeatureNomenclature::queryFeatures(QString target, Latitude startLat, Longitude startLon,
                                          Latitude endLat, Longitude endLon) {
    const QList<QPair<Longitude, Longitude>> pieces = Longitude::to360Range(startLon, endLon);
    if (pieces.size() == 2) {
      // The flag is set before the posts go out. False means that one more reply is awaited after
      // the next one: the first reply to finish, whichever half it belongs to, only turns it to
      // true, and the second emits the signal.
      m_lastQueryWasFinal = false;
      runQuery(target, startLat, pieces[0].first, endLat, pieces[0].second);
      runQuery(target, startLat, pieces[1].first, endLat, pieces[1].second);
    }
    else {
      m_lastQueryWasFinal = true;
      if (pieces.size() == 1) {
        runQuery(target, startLat, pieces[0].first, endLat, pieces[0].second);
      }
      else {
        // With no piece to go by, the range is sent as it was given, so that a reply still comes
        // and the search ends with its signal.
        runQuery(target, startLat, startLon, endLat, endLon);
      }
    }
  }


  // Posts one search whose longitudes need no further splitting. The bounds are taken in the order
  // south, west, north, east, and the reply is handled in requestFinished.
  void FeatureNomenclature::runQuery(QString target, Latitude southernLat, Longitude westernLon,
                                     Latitude northernLat, Longitude easternLon) {
    // The coordinate fields describe how the numbers below are written: longitudes from 0 to 360,
    // positive east, and latitudes that are planetocentric. longitudeOf reads the reply by the
    // same longitude convention, so a change here needs a matching change there.
    const QList<QPair<QString, QString>> form = {
        {"additionalInfoColumn", "true"},
        {"approvalDateColumn", "true"},
        {"approvalStatusColumn", "true"},
        {"centerLatLonColumn", "true"},
        {"cleanFeatureNameColumn", "true"},
        {"contEthColumn", "true"},
        {"coordSystemColumn", "true"},
        {"diameterColumn", "true"},
        {"featureIDColumn", "true"},
        {"featureNameColumn", "true"},
        {"featureTypeCodeColumn", "true"},
        {"featureTypeColumn", "true"},
        {"lastUpdatedColumn", "true"},
        {"latLonColumn", "true"},
        {"originColumn", "true"},
        {"quadColumn", "true"},
        {"referenceColumn", "true"},
        {"targetColumn", "true"},
        {"is_0_360", "true"},
        {"is_planetographic", "false"},
        {"is_positive_east", "true"},
        {"displayType", "XML"},
        {"sort_asc", "true"},
        {"sort_column", "name"},
        {"approvalStatus", ""},
        {"beginDate", ""},
        {"continent", ""},
        {"endDate", ""},
        {"ethnicity", ""},
        {"feature", ""},
        {"featureType", ""},
        {"minFeatureDiameter", ""},
        {"maxFeatureDiameter", ""},
        {"reference", ""},
        {"system", ""},
        {"target", target.toUpper()},
        {"easternLongitude", formNumber(easternLon.degrees())},
        {"westernLongitude", formNumber(westernLon.degrees())},
        {"northernLatitude", formNumber(northernLat.planetocentric(Angle::Degrees))},
        {"southernLatitude", formNumber(southernLat.planetocentric(Angle::Degrees))}};

    // Every byte but the unreserved ones is escaped, so that a "+" of an
    // exponent is not read back as a blank.
    QByteArray body;
    // Joins the fields as "name=value" with "&" between them, giving
    // "additionalInfoColumn=true&approvalDateColumn=true" and so on. Fields without a value are
    // sent as well, as in "beginDate=".
    for (const QPair<QString, QString> &field : form) {
      if (!body.isEmpty()) body += '&';
      body += QUrl::toPercentEncoding(field.first) + '=' + QUrl::toPercentEncoding(field.second);
    }

    QNetworkReply *reply = m_networkMgr->post(*m_request, body);
    // The reply is bounded: its buffer holds one byte beyond the limit, and
    // a reply that says or shows it is longer is aborted (the abort ends it
    // as a network error).
    reply->setReadBufferSize(MaximumReplyBytes + 1);
    auto refuseLongReply = [reply] {
      // A reply without a length header counts as 0 here, and the bytes that have really arrived
      // then decide.
      const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
      if (declared > MaximumReplyBytes || reply->bytesAvailable() > MaximumReplyBytes) {
        // The mark must come before the abort, because abort emits the finished signal and
        // requestFinished may ask for the error text before this call returns.
        reply->setProperty(TooLargeProperty, true);
        reply->abort();
      }
    };
    // The reply is also the context object of both connections, so they end with it and the
    // captured pointer is not used after its deletion.
    connect(reply, &QNetworkReply::metaDataChanged, reply, refuseLongReply);
    connect(reply, &QNetworkReply::readyRead, reply, refuseLongReply);
  }


  // Runs once for each post, whether it succeeded or not. A failed reply adds nothing to
  // m_features but still counts towards the end of the search, so that listeners do not wait for
  // ever.
  void FeatureNomenclature::requestFinished(QNetworkReply *reply) {
    if (reply->error() != QNetworkReply::NoError) {
      QMessageBox::warning(nullptr, "Failed to query nomenclature database",
                           "An error occurred when querying the nomenclature database for "
                           "features that intersect the qeuried ground range. Please make sure "
                           "you have an active internet connection. The error returned was [" +
                               networkErrorText(reply) + "]",
                           QMessageBox::Ok);
    }
    else {
      readReply(reply);
    }

    // Deletion is deferred because this slot runs inside a signal about the reply, which is still
    // in use further up the call stack.
    reply->deleteLater();
    // The flag is read after any warning box has closed. If the second half finishes while the box
    // of the first is open, it finds false, sends no signal and sets true; the first then finds
    // true and emits, so one signal follows both halves.
    if (m_lastQueryWasFinal) {
      emit featuresIdentified(this);
    }
    // This object is still written to after the signal, so a receiver that is done with it has to
    // use deleteLater and not delete.
    m_lastQueryWasFinal = true;
  }


  void FeatureNomenclature::readReply(QNetworkReply *reply) {
    // The stream scan comes first since it bounds the nesting before the document builder sees the
    // data. When either step refuses the reply, m_features is left as it was.
    const QByteArray body = reply->readAll();
    qint64 line = 0, column = 0;
    const QString scanError = replyScanError(body, line, column);
    if (!scanError.isEmpty()) {
      showInvalidReply(scanError, line, column);
      return;
    }

    QDomDocument document;
    QString message;
    int errorLine = 0, errorColumn = 0;
    if (!document.setContent(body, &message, &errorLine, &errorColumn)) {
      showInvalidReply(message, errorLine, errorColumn);
      return;
    }

    // Looks for the result element at the top level of the document. A well-formed reply with
    // another root adds nothing and leaves hasResult false if nothing was found before.
    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling()) {
      if (node.isElement() && node.toElement().tagName() == "searchresults") {
        readSearchResults(node.toElement());
      }
    }
  }


  void FeatureNomenclature::readSearchResults(QDomElement searchResults) {
    // The list is created before the loop, so a result element without features still counts as an
    // answer: hasResult is true and features is empty.
    if (!m_features) m_features.reset(new QList<Feature>);

    for (QDomNode node = searchResults.firstChild(); !node.isNull(); node = node.nextSibling()) {
      if (!node.isElement() || node.toElement().tagName() != "feature") continue;
      QDomElement feature = node.toElement();
      // The service puts the status id on the feature's sixteenth child.
      const QString statusId = feature.childNodes().at(15).toElement().attribute("id");
      IAUStatus status = NoStatus;
      if (statusId == "5") status = Approved;
      else if (statusId == "6") status = StatusId6;
      else if (statusId == "7") status = StatusId7;
      m_features->append(Feature(feature, status));
    }
  }


  // Turns true with the first result element read. In a split search one good half is enough.
  bool FeatureNomenclature::hasResult() const {
    return m_features != nullptr;
  }


  QList<FeatureNomenclature::Feature> FeatureNomenclature::features() const {
    return m_features ? *m_features : QList<Feature>();
  }


  // Sort order for largest first, with features of unknown diameter at the end: 10 km, 5 km,
  // unknown. Two unknown ones compare as false both ways, which a sort needs to treat them as
  // equal.
  bool FeatureNomenclature::featureDiameterGreaterThan(const Feature &lhs, const Feature &rhs) {
    const Distance left = lhs.diameter();
    const Distance right = rhs.diameter();
    if (left.isValid() && right.isValid()) return left > right;
    return left.isValid();
  }


  // Leaves the element pointer null, which getTagText answers with empty text. The meta type
  // system needs this constructor to hold features in a QVariant.
  FeatureNomenclature::Feature::Feature() : m_status(NoStatus) {
  }


  FeatureNomenclature::Feature::Feature(QDomElement feature, IAUStatus status)
      : m_feature(new QDomElement(feature)), m_status(status) {
  }


  // Copying a QDomElement copies a handle, not the XML below it, so copies of a feature look at
  // the same node.
  FeatureNomenclature::Feature::Feature(const Feature &other)
      : m_feature(other.m_feature ? new QDomElement(*other.m_feature) : nullptr),
        m_status(other.m_status) {
  }


  FeatureNomenclature::Feature::~Feature() = default;


  FeatureNomenclature::Feature &FeatureNomenclature::Feature::operator=(const Feature &other) {
    Feature copy(other);
    swap(copy);
    return *this;
  }


  void FeatureNomenclature::Feature::swap(Feature &other) {
    std::swap(m_feature, other.m_feature);
    std::swap(m_status, other.m_status);
  }


  FeatureNomenclature::IAUStatus FeatureNomenclature::Feature::status() const {
    return m_status;
  }


  // Searches the whole subtree and takes the first match in document order, with the surrounding
  // blanks removed. Tag names are case-sensitive.
  QString FeatureNomenclature::Feature::getTagText(QString tagName) const {
    if (!m_feature) return QString();
    const QDomNodeList matches = m_feature->elementsByTagName(tagName);
    return matches.isEmpty() ? QString() : matches.at(0).toElement().text().trimmed();
  }


  QString FeatureNomenclature::Feature::id() const {
    return getTagText("id");
  }


  QString FeatureNomenclature::Feature::name() const {
    return getTagText("name");
  }


  QString FeatureNomenclature::Feature::cleanName() const {
    return getTagText("cleanName");
  }


  QString FeatureNomenclature::Feature::target() const {
    return getTagText("target");
  }


  QString FeatureNomenclature::Feature::system() const {
    return getTagText("system");
  }


  // The spelling of the tags is not uniform, compare "featuretype" with "cleanName"; a change of
  // case would make the accessor return empty text without an error.
  QString FeatureNomenclature::Feature::featureType() const {
    return getTagText("featuretype");
  }


  QString FeatureNomenclature::Feature::approvalDate() const {
    return getTagText("approvaldate");
  }


  QString FeatureNomenclature::Feature::approvalStatus() const {
    return getTagText("approvalstatus");
  }


  QString FeatureNomenclature::Feature::lastUpdated() const {
    return getTagText("lastUpdated");
  }


  QString FeatureNomenclature::Feature::origin() const {
    return getTagText("origin");
  }


  QString FeatureNomenclature::Feature::referenceString() const {
    return getTagText("reference");
  }


  QString FeatureNomenclature::Feature::originatingEthnicity() const {
    return getTagText("ethnicity");
  }


  QString FeatureNomenclature::Feature::originatingContinent() const {
    return getTagText("continent");
  }


  Longitude FeatureNomenclature::Feature::longitudeOf(const QString &tagName) const {
    try {
      return Longitude(finiteNumber(getTagText(tagName)), Angle::Degrees, Longitude::PositiveEast,
                       Longitude::Domain0To360);
    }
    catch (IException &) {
      // The conversion error ends here, so one bad coordinate leaves the feature's other values
      // usable.
      return Longitude();
    }
  }


  Latitude FeatureNomenclature::Feature::latitudeOf(const QString &tagName) const {
    try {
      return Latitude(finiteNumber(getTagText(tagName)), Angle::Degrees, Latitude::PermitPastPole);
    }
    catch (IException &) {
      return Latitude();
    }
  }


  Longitude FeatureNomenclature::Feature::westernLongitude() const {
    return longitudeOf("westernLongitude");
  }


  Longitude FeatureNomenclature::Feature::easternLongitude() const {
    return longitudeOf("easternLongitude");
  }


  Longitude FeatureNomenclature::Feature::centerLongitude() const {
    return longitudeOf("centerlongitude");
  }


  Latitude FeatureNomenclature::Feature::southernLatitude() const {
    return latitudeOf("southernLatitude");
  }


  Latitude FeatureNomenclature::Feature::northernLatitude() const {
    return latitudeOf("northernLatitude");
  }


  Latitude FeatureNomenclature::Feature::centerLatitude() const {
    return latitudeOf("centerlatitude");
  }


  // The number in the reply is taken as kilometers. Text that is no finite number gives an invalid
  // Distance, which featureDiameterGreaterThan sorts last.
  Distance FeatureNomenclature::Feature::diameter() const {
    try {
      return Distance(finiteNumber(getTagText("diameter")), Distance::Kilometers);
    }
    catch (IException &) {
      return Distance();
    }
  }


  QString FeatureNomenclature::Feature::westernLongitudeString() const {
    return westernLongitude().toString(true);
  }


  QString FeatureNomenclature::Feature::easternLongitudeString() const {
    return easternLongitude().toString(true);
  }


  QString FeatureNomenclature::Feature::centerLongitudeString() const {
    return centerLongitude().toString(true);
  }


  QString FeatureNomenclature::Feature::southernLatitudeString() const {
    return southernLatitude().toString(true);
  }


  QString FeatureNomenclature::Feature::northernLatitudeString() const {
    return northernLatitude().toString(true);
  }


  QString FeatureNomenclature::Feature::centerLatitudeString() const {
    return centerLatitude().toString(true);
  }


  QString FeatureNomenclature::Feature::diameterString() const {
    return diameter().toString();
  }


  QUrl FeatureNomenclature::Feature::referenceUrl() const {
    // The empty path is a way to ask whether a usable host is set; without one the invalid URL
    // goes back to the caller. An id such as "12/3" is written as "12%2F3" and so remains one path
    // segment.
    QUrl url = serviceUrl(QString());
    if (url.isValid()) {
      // The id comes from the reply: escaped whole, it cannot leave the page's path.
      url.setPath("/Feature/" + QString::fromLatin1(QUrl::toPercentEncoding(id())),
                  QUrl::StrictMode);
    }
    return url;
  }


  QString FeatureNomenclature::Feature::referenceUrlString() const {
    QString address = referenceUrl().toString(QUrl::FullyEncoded).toHtmlEscaped();
    // toHtmlEscaped leaves the apostrophe alone, but the link below encloses its address in
    // apostrophes. Percent-encoding it keeps the attribute from ending early.
    address.replace("'", "%27");
    return "<a href='" + address + "'>" + address + "</a>";
  }


  // Adds the clean name in brackets if it differs from the name, as in "Ångström (Angstrom)".
  QString FeatureNomenclature::Feature::displayName() const {
    const QString plain = name();
    const QString clean = cleanName();
    return plain == clean ? plain : plain + " (" + clean + ")";
  }


  // The body name is compared in upper case. Other bodies give empty text, on which toWidget
  // leaves out the row and the feature list leaves out the brackets.
  QString FeatureNomenclature::Feature::controlNet() const {
    const QString body = target().toUpper();
    if (body == "MOON") return "Lunar Reference Network";
    if (body == "MARS") return "Mars Reference Network";
    if (body == "MERCURY") return "Mercury Reference Network";
    return QString();
  }


  QWidget *FeatureNomenclature::Feature::toWidget() const {
    QWidget *widget = new QWidget;
    QGridLayout *layout = new QGridLayout(widget);
    layout->addWidget(new QLabel("<h2>Feature Details</h2>"), 0, 0, 1, 2);

    // Reply texts arrive over plain http: they are shown as text, so that
    // none of them can plant a link; the page address is the one link.
    const QList<QPair<QString, QString>> rows = {
        {"Feature Name:", displayName().toHtmlEscaped()},
        {"Feature ID:", id().toHtmlEscaped()},
        {"Target:", target().toHtmlEscaped()},
        {"System:", system().toHtmlEscaped()},
        {"Control Network:", controlNet().toHtmlEscaped()},
        {"Diameter:", diameterString().toHtmlEscaped()},
        {"Originating Continent:", originatingContinent().toHtmlEscaped()},
        {"Originating Ethnicity:", originatingEthnicity().toHtmlEscaped()},
        {"Feature Type:", featureType().toHtmlEscaped()},
        {"Center Latitude:", centerLatitudeString().toHtmlEscaped()},
        {"Center Longitude:", centerLongitudeString().toHtmlEscaped()},
        {"Northern Latitude:", northernLatitudeString().toHtmlEscaped()},
        {"Southern Latitude:", southernLatitudeString().toHtmlEscaped()},
        {"Eastern Longitude:", easternLongitudeString().toHtmlEscaped()},
        {"Western Longitude:", westernLongitudeString().toHtmlEscaped()},
        {"Approval Date:", approvalDate().toHtmlEscaped()},
        {"Approval Status:", approvalStatus().toHtmlEscaped()},
        {"Last Updated:", lastUpdated().toHtmlEscaped()},
        {"Reference:", referenceString().toHtmlEscaped()},
        {"Origin:", origin().toHtmlEscaped()},
        {"URL:", referenceUrl().isValid() ? referenceUrlString() : QString()}};

    // Rows without a value are skipped. The title takes grid row 0, hence i + 1; a skipped row
    // just leaves its grid row unused.
    for (int i = 0; i < rows.size(); i++) {
      if (rows[i].second.isEmpty()) continue;
      QLabel *value = new QLabel(rows[i].second);
      // The format is fixed because the label would otherwise guess it from the text. Plain
      // display of an escaped "a<b" would show "a&lt;b", while rich text shows the original
      // characters.
      value->setTextFormat(Qt::RichText);
      value->setOpenExternalLinks(true);
      value->setWordWrap(true);
      layout->addWidget(new QLabel(rows[i].first), i + 1, 0);
      layout->addWidget(value, i + 1, 1);
    }
    return widget;
  }
}
