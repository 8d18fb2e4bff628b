/*
 * Turns column titles into reads and writes on one control point. A title goes through the column
 * table to an enumerator, and a switch then asks the point for the value or passes the typed text
 * on; a priori coordinates and sigmas first go through helpers that complete a copy of the surface
 * point before it is stored. The point can go away before the item does, so the public members
 * that call it test it for null first, and deleteSource and sourceDeleted both clear it. The set
 * helpers have no such test and rely on the one in setData.
 */
#include "AbstractPointItem.h"

#include "CnetDisplayProperties.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "IException.h"
#include "ItemColumnTable.h"
#include "Latitude.h"
#include "Longitude.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace ZeruRir {
    namespace {
      // Both apply to a priori edits alone, to fill parts the point lacks: prepareSurfacePoint
      // uses the radius and prepareSigmas the sigma, and neither replaces a value that is already
      // valid.
      const double DefaultRadiusMeters = 10000.0;
      const double DefaultSigmaMeters = 10000.0;

      // In enumerator order.
      const ItemColumnTable::Column Columns[AbstractPointItem::COLS] = {
          {"Point ID", false, false},
          {"Point Type", false, false},
          {"Chooser Name", false, false},
          {"Date Time", true, false},
          {"Edit Lock", false, false},
          {"Ignored", false, true},
          {"Reference", false, false},
          {"Adjusted SP Lat", true, false},
          {"Adjusted SP Lon", true, false},
          {"Adjusted SP Radius", true, false},
          {"Adjusted SP Lat Sigma", true, false},
          {"Adjusted SP Lon Sigma", true, false},
          {"Adjusted SP Radius Sigma", true, false},
          {"A Priori SP Lat", false, false},
          {"A Priori SP Lon", false, false},
          {"A Priori SP Radius", false, false},
          {"A Priori SP Lat Sigma", false, false},
          {"A Priori SP Lon Sigma", false, false},
          {"A Priori SP Radius Sigma", false, false},
          {"A Priori SP Source", false, false},
          {"A Priori SP Source File", false, false},
          {"A Priori Radius Source", false, false},
          {"A Priori Radius Source File", false, false},
          {"Trueup Rejected", true, false}};
      // The position in Columns is the enumerator's number: DateTime is 3 and "Date Time" is the
      // fourth row. A column added or moved in one place has to change in the other, and COLS with
      // it, or cells show and write the wrong value.
      const ItemColumnTable ColumnTable(Columns, AbstractPointItem::COLS);

      QString yesOrNo(bool value) {
        return value ? "Yes" : "No";
      }

      // Typed latitudes of both surface points and the default of 0 come through here, so they
      // share one unit and one range rule. longitudeOf does the same for longitudes.
      Latitude latitudeOf(double degrees) {
        return Latitude(degrees, Angle::Degrees, Latitude::PermitPastPole);
      }

      Longitude longitudeOf(double degrees) {
        return Longitude(degrees, Angle::Degrees, Longitude::PositiveEast,
                         Longitude::Domain0To360);
      }
    }


    AbstractPointItem::AbstractPointItem(ControlPoint *cp, int avgCharWidth,
                                         AbstractTreeItem *parent)
        : AbstractTreeItem(parent), m_point(cp) {
      calcDataWidth(avgCharWidth);
      watchSource(m_point);
    }


    AbstractPointItem::~AbstractPointItem() {
      m_point = nullptr;
    }


    QString AbstractPointItem::getColumnName(Column col) {
      return ColumnTable.title(col);
    }


    AbstractPointItem::Column AbstractPointItem::getColumn(QString columnTitle) {
      return Column(ColumnTable.indexOf(columnTitle));
    }


    TableColumnList *AbstractPointItem::createColumns() {
      return ColumnTable.createColumns();
    }


    QVariant AbstractPointItem::getData() const {
      return getData(getColumnName(Id));
    }


    QVariant AbstractPointItem::getData(QString columnTitle) const {
      if (!m_point) {
        return QVariant();
      }

      // A column value without a case drops out of the switch to the empty result at the end.
      switch (getColumn(columnTitle)) {
        case Id:
          return QVariant(m_point->GetId());
        case PointType:
          return QVariant(m_point->GetPointTypeString());
        case ChooserName:
          return QVariant(m_point->GetChooserName());
        case DateTime:
          return QVariant(m_point->GetDateTime());
        case EditLock:
          return QVariant(yesOrNo(m_point->IsEditLocked()));
        case Ignored:
          return QVariant(yesOrNo(m_point->IsIgnored()));
        case Reference:
          // Tested first because a point without measures has no reference measure to take a
          // serial number from; the cell is then empty.
          if (m_point->GetNumMeasures() == 0) {
            return QVariant();
          }
          return QVariant(CnetDisplayProperties::getInstance()->getImageName(
              m_point->GetRefMeasure()->GetCubeSerialNumber()));
        case AdjustedSPLat:
          return QVariant(m_point->GetAdjustedSurfacePoint().GetLatitude().degrees());
        case AdjustedSPLon:
          return QVariant(m_point->GetAdjustedSurfacePoint().GetLongitude().degrees());
        case AdjustedSPRadius:
          return QVariant(m_point->GetAdjustedSurfacePoint().GetLocalRadius().meters());
        // Latitude and longitude are shown in degrees, but their sigmas in meters, the unit that
        // setAprioriSigma reads. An a priori sigma shown as 12 can be typed back as 12.
        case AdjustedSPLatSigma:
          return QVariant(m_point->GetAdjustedSurfacePoint().GetLatSigmaDistance().meters());
        case AdjustedSPLonSigma:
          return QVariant(m_point->GetAdjustedSurfacePoint().GetLonSigmaDistance().meters());
        case AdjustedSPRadiusSigma:
          return QVariant(m_point->GetAdjustedSurfacePoint().GetLocalRadiusSigma().meters());
        case APrioriSPLat:
          return QVariant(m_point->GetAprioriSurfacePoint().GetLatitude().degrees());
        case APrioriSPLon:
          return QVariant(m_point->GetAprioriSurfacePoint().GetLongitude().degrees());
        case APrioriSPRadius:
          return QVariant(m_point->GetAprioriSurfacePoint().GetLocalRadius().meters());
        case APrioriSPLatSigma:
          return QVariant(m_point->GetAprioriSurfacePoint().GetLatSigmaDistance().meters());
        case APrioriSPLonSigma:
          return QVariant(m_point->GetAprioriSurfacePoint().GetLonSigmaDistance().meters());
        case APrioriSPRadiusSigma:
          return QVariant(m_point->GetAprioriSurfacePoint().GetLocalRadiusSigma().meters());
        case APrioriSPSource:
          return QVariant(m_point->GetSurfacePointSourceString());
        case APrioriSPSourceFile:
          return QVariant(m_point->GetAprioriSurfacePointSourceFile());
        case APrioriRadiusSource:
          return QVariant(m_point->GetRadiusSourceString());
        case APrioriRadiusSourceFile:
          return QVariant(m_point->GetAprioriRadiusSourceFile());
        case TrueupRejected:
          return QVariant(yesOrNo(m_point->IsRejected()));
      }
      return QVariant();
    }


    // The point refuses changes itself while it is locked; its result codes
    // are not looked at.
    void AbstractPointItem::setData(QString const &columnTitle, QString const &newData) {
      if (!m_point) {
        return;
      }

      // Looked up once, as the coordinate and sigma helpers need the column again to tell which of
      // three values was typed.
      const Column column = getColumn(columnTitle);
      switch (column) {
        case Id:
          m_point->SetId(newData);
          break;
        case PointType:
          m_point->SetType(ControlPoint::StringToPointType(newData));
          break;
        case ChooserName:
          m_point->SetChooserName(newData);
          break;
        case DateTime:
          m_point->SetDateTime(newData);
          break;
        case EditLock:
          // Only the exact text "Yes", as yesOrNo writes it, sets the flag; "No", "yes" and an
          // empty text clear it.
          m_point->SetEditLock(newData == "Yes");
          break;
        case Ignored:
          m_point->SetIgnored(newData == "Yes");
          break;
        case Reference:
          m_point->SetRefMeasure(newData);
          break;
        case AdjustedSPLat:
        case AdjustedSPLon:
        case AdjustedSPRadius:
          setAdjustedCoordinate(column, catchNull(newData));
          break;
        case AdjustedSPLatSigma:
          throw IException(IException::ProgrammerError,
                           "Cannot set adjusted surface point latitude sigma", TAVI_FILEINFO);
        case AdjustedSPLonSigma:
          throw IException(IException::ProgrammerError,
                           "Cannot set adjusted surface point longitude sigma", TAVI_FILEINFO);
        case AdjustedSPRadiusSigma:
          throw IException(IException::ProgrammerError,
                           "Cannot set adjusted surface point radius sigma", TAVI_FILEINFO);
        case APrioriSPLat:
        case APrioriSPLon:
        case APrioriSPRadius:
          setAprioriCoordinate(column, catchNull(newData));
          break;
        case APrioriSPLatSigma:
        case APrioriSPLonSigma:
        case APrioriSPRadiusSigma:
          setAprioriSigma(column, catchNull(newData));
          break;
        case APrioriSPSource:
          m_point->SetAprioriSurfacePointSource(ControlPoint::StringToSurfacePointSource(newData));
          break;
        case APrioriSPSourceFile:
          m_point->SetAprioriSurfacePointSourceFile(newData);
          break;
        case APrioriRadiusSource:
          m_point->SetAprioriRadiusSource(ControlPoint::StringToRadiusSource(newData));
          break;
        case APrioriRadiusSourceFile:
          m_point->SetAprioriRadiusSourceFile(newData);
          break;
        // The edit is dropped without an error, whereas one of an adjusted sigma throws.
        case TrueupRejected:
          break;
      }
    }


    // A locked point keeps its lock cell open, so that it can be unlocked.
    bool AbstractPointItem::isDataEditable(QString columnTitle) const {
      if (!m_point) {
        return false;
      }
      if (!m_point->IsEditLocked()) {
        return true;
      }
      return getColumn(columnTitle) == EditLock;
    }


    void AbstractPointItem::deleteSource() {
      if (!m_point) {
        return;
      }
      // Both lock tests come before anything changes, so an item that refuses keeps its point. The
      // second covers a point that is itself unlocked but has a locked measure.
      if (m_point->IsEditLocked()) {
        throw IException(IException::UserError,
                         "Point [" + getFormattedData() +
                             "] is edit locked and cannot be deleted",
                         TAVI_FILEINFO);
      }
      if (m_point->GetNumLockedMeasures() > 0) {
        throw IException(IException::UserError,
                         "Point [" + getFormattedData() +
                             "] has at least one edit locked measure and cannot be deleted",
                         TAVI_FILEINFO);
      }

      ControlPoint *point = m_point;
      ControlNet *network = point->Parent();
      if (!network) {
        return;
      }
      // The item lets go before the network deletes the point, so whatever reads this row during
      // the deletion gets empty values instead of reaching a point that is being destroyed. The
      // local copy keeps the address for the call.
      m_point = nullptr;
      forgetCounts();
      network->DeletePoint(point);
    }


    AbstractTreeItem::InternalPointerType AbstractPointItem::getPointerType() const {
      return AbstractTreeItem::Point;
    }


    void *AbstractPointItem::getPointer() const {
      return m_point;
    }


    bool AbstractPointItem::hasPoint(ControlPoint *point) const {
      // Compares addresses and never calls the point. An item whose point is gone matches a null
      // argument.
      return m_point == point;
    }


    // Nothing may be asked of the point here; clearing the pointer is what makes the null tests of
    // the other methods take effect.
    void AbstractPointItem::sourceDeleted() {
      m_point = nullptr;
      forgetCounts();
    }


    // Works on its own copy and returns it, so the point keeps its old sigmas until the caller
    // stores the result. With 5 typed as latitude sigma on a point that has none, all three become
    // 10000 here, and setAprioriSigma then puts 5 over the latitude's.
    SurfacePoint AbstractPointItem::prepareSigmas(Distance sigma, SurfacePoint surfacePoint) {
      Distance latSigma = surfacePoint.GetLatSigmaDistance();
      Distance lonSigma = surfacePoint.GetLonSigmaDistance();
      Distance radiusSigma = surfacePoint.GetLocalRadiusSigma();

      if (sigma.isValid()) {
        const Distance free(DefaultSigmaMeters, Distance::Meters);
        if (!latSigma.isValid()) {
          latSigma = free;
        }
        if (!lonSigma.isValid()) {
          lonSigma = free;
        }
        if (!radiusSigma.isValid()) {
          radiusSigma = free;
        }
      }
      else {
        // An invalid new sigma clears the other two as well, so after an edit the three are either
        // all present or all absent.
        latSigma = Distance();
        lonSigma = Distance();
        radiusSigma = Distance();
      }

      surfacePoint.SetSphericalSigmasDistance(latSigma, lonSigma, radiusSigma);
      return surfacePoint;
    }


    // Only the missing parts are filled: a point without a position becomes latitude 0, longitude
    // 0, radius 10000 m, while one with only its radius invalid keeps its latitude and longitude.
    // The three overloads below come here when the new value is valid.
    SurfacePoint AbstractPointItem::prepareSurfacePoint(SurfacePoint surfacePoint) {
      Latitude lat = surfacePoint.GetLatitude();
      Longitude lon = surfacePoint.GetLongitude();
      Distance radius = surfacePoint.GetLocalRadius();

      if (!lat.isValid()) {

        lat = latitudeOf(0.0);

      }
      if (!lon.isValid()) {
        lon = longitudeOf(0.0);
      }
      if (!radius.isValid()) {
        radius = Distance(DefaultRadiusMeters, Distance::Meters);
      }

      surfacePoint.SetSphericalCoordinates(lat, lon, radius);
      return surfacePoint;
    }


    // An invalid new coordinate is refused by the surface point itself,
    // with its own error.
    SurfacePoint AbstractPointItem::prepareSurfacePoint(Latitude newLat,
                                                        SurfacePoint surfacePoint) {
      if (newLat.isValid()) {
        return prepareSurfacePoint(surfacePoint);
      }
      surfacePoint.SetSphericalCoordinates(Latitude(), Longitude(), Distance());
      return surfacePoint;
    }


    SurfacePoint AbstractPointItem::prepareSurfacePoint(Longitude newLon,
                                                        SurfacePoint surfacePoint) {
      if (newLon.isValid()) {
        return prepareSurfacePoint(surfacePoint);
      }
      surfacePoint.SetSphericalCoordinates(Latitude(), Longitude(), Distance());
      return surfacePoint;
    }


    // The type of the first argument picks the overload, which is why the caller builds the
    // Latitude, Longitude or Distance first. Its value is only tested for validity, not put into
    // the result.
    SurfacePoint AbstractPointItem::prepareSurfacePoint(Distance newRadius,
                                                        SurfacePoint surfacePoint) {
      if (newRadius.isValid()) {
        return prepareSurfacePoint(surfacePoint);
      }
      surfacePoint.SetSphericalCoordinates(Latitude(), Longitude(), Distance());
      return surfacePoint;
    }


    // No defaults here: an adjusted point without a position refuses a
    // single new coordinate.
    void AbstractPointItem::setAdjustedCoordinate(Column column, double value) {
      // Starts from the current position and replaces the one typed part: latitude 10, longitude
      // 20 and radius 3000 with 25 typed as longitude gives 10, 25 and 3000.
      const SurfacePoint adjusted = m_point->GetAdjustedSurfacePoint();
      Latitude lat = adjusted.GetLatitude();
      Longitude lon = adjusted.GetLongitude();
      Distance radius = adjusted.GetLocalRadius();
      if (column == AdjustedSPLat) {
        lat = latitudeOf(value);
      }
      if (column == AdjustedSPLon) {
        lon = longitudeOf(value);
      }
      if (column == AdjustedSPRadius) {
        radius = Distance(value, Distance::Meters);
      }
      m_point->SetAdjustedSurfacePoint(SurfacePoint(lat, lon, radius));
    }


    void AbstractPointItem::setAprioriCoordinate(Column column, double value) {
      SurfacePoint apriori = m_point->GetAprioriSurfacePoint();
      Latitude lat;
      Longitude lon;
      Distance radius;
      if (column == APrioriSPLat) {
        lat = latitudeOf(value);
        // Has to run before the other two parts are read, since it supplies their defaults. A
        // latitude of 12.5 on a point without a position ends as 12.5, 0 and 10000 m.
        apriori = prepareSurfacePoint(lat, apriori);
        lon = apriori.GetLongitude();
        radius = apriori.GetLocalRadius();
      }
      else if (column == APrioriSPLon) {
        lon = longitudeOf(value);
        apriori = prepareSurfacePoint(lon, apriori);
        lat = apriori.GetLatitude();
        radius = apriori.GetLocalRadius();
      }
      else {
        radius = Distance(value, Distance::Meters);
        apriori = prepareSurfacePoint(radius, apriori);
        lat = apriori.GetLatitude();
        lon = apriori.GetLongitude();
      }
      apriori.SetSphericalCoordinates(lat, lon, radius);
      // The changes so far were made to a local copy; the edit reaches the point only here.
      m_point->SetAprioriSurfacePoint(apriori);
    }


    void AbstractPointItem::setAprioriSigma(Column column, double value) {
      const Distance sigma(value, Distance::Meters);
      SurfacePoint apriori = prepareSigmas(sigma, m_point->GetAprioriSurfacePoint());
      Distance latSigma = apriori.GetLatSigmaDistance();
      Distance lonSigma = apriori.GetLonSigmaDistance();
      Distance radiusSigma = apriori.GetLocalRadiusSigma();
      if (column == APrioriSPLatSigma) {
        latSigma = sigma;
      }
      if (column == APrioriSPLonSigma) {
        lonSigma = sigma;
      }
      if (column == APrioriSPRadiusSigma) {
        radiusSigma = sigma;
      }
      // Set together, so the sigmas that were not typed go back as prepareSigmas left them.
      apriori.SetSphericalSigmasDistance(latSigma, lonSigma, radiusSigma);
      m_point->SetAprioriSurfacePoint(apriori);
    }
  }
}
