/*
 * Holds one point of a control network together with the measures that tie it to images. The
 * measures live in a container keyed by serial number, while a separate list of serials keeps
 * their order, and adding or deleting changes both together. A point is built from a file entry,
 * edited through setters, given a priori coordinates from its cameras, and then compared with its
 * measures as residuals; ToFileEntry turns it back into a file entry. The focal plane positions
 * that ComputeApriori stores in the measures are what ComputeResiduals later reads for cameras
 * other than radar. When the point belongs to a network, changes to its measures, id or ignored
 * state are passed on to it.
 */
#include "ControlPoint.h"

#include <algorithm>
#include <cmath>

#include "Application.h"
#include "Camera.h"
#include "CameraDistortionMap.h"
#include "CameraFocalPlaneMap.h"
#include "CameraGroundMap.h"
#include "ControlCovariance.h"
#include "ControlNet.h"
#include "ControlNetFileV0002.pb.h"
#include "Displacement.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "SharedTexts.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace {
    //! Appends the six upper-triangle values, unless every one is exactly zero.
    void addCovariance(const SurfacePoint &point,
                       google::protobuf::RepeatedField<double> *values) {
      // The six values go out in the order that ControlCovariance::fromUpperTriangle takes them
      // back in the constructor from a file entry, so both sides must change together.
      const std::array<double, 6> upper =
          ControlCovariance::upperTriangle(point.GetRectangularMatrix());
      // An all-zero matrix leaves the field empty, and the reader takes an empty field to mean
      // that no covariance was stored. The comparison is exact, so a single tiny non-zero value is
      // enough to have all six written.
      bool allZero = true;
      for (double value : upper) {
        allZero = allZero && value == 0.0;
      }
      if (!allZero) {
        for (double value : upper) {
          values->Add(value);
        }
      }
    }

    // File coordinates are in metres, as ToFileEntry writes them, whereas ComputeApriori works
    // with camera coordinates in kilometres. Going through Displacement keeps the two units apart.
    SurfacePoint pointInMeters(double x, double y, double z) {
      return SurfacePoint(Displacement(x, Displacement::Meters),
                          Displacement(y, Displacement::Meters),
                          Displacement(z, Displacement::Meters));
    }

    //! A file may hold fewer values than a covariance needs; such a point is refused.
    void requireSixValues(const google::protobuf::RepeatedField<double> &values,
                          const QString &kind, const QString &id) {
      // The callers hand the raw data pointer to fromUpperTriangle, so a shorter field would be
      // read past its end. An empty field never gets here, since the callers test for it first;
      // more than six values are accepted.
      if (values.size() < 6) {
        throw IException(IException::UserError,
                         "Control point [" + id + "] has an " + kind + " covariance of [" +
                             toString(values.size()) + "] values, but six are needed",
                         TAVI_FILEINFO);
      }
    }

    /**
     * The file's numbers of the a priori sources, by their numbers in memory:
     * the two kinds of source share one enumeration in files, where each
     * lacks the other's own values.
     */
    const ControlPointFileEntryV0002::AprioriSource SurfacePointSourceInFile[6] = {
        ControlPointFileEntryV0002::None,      ControlPointFileEntryV0002::User,
        ControlPointFileEntryV0002::AverageOfMeasures, ControlPointFileEntryV0002::Reference,
        ControlPointFileEntryV0002::Basemap,   ControlPointFileEntryV0002::BundleSolution};
    // Both tables are indexed by the in-memory number and differ at positions 3 and 4: number 3 is
    // Reference for a surface point but Ellipsoid for a radius. A new source has to be placed at
    // the same position in the file table and in the matching table of names, and the size 6 must
    // grow in the tables, the signatures and the loops.
    const ControlPointFileEntryV0002::AprioriSource RadiusSourceInFile[6] = {
        ControlPointFileEntryV0002::None,      ControlPointFileEntryV0002::User,
        ControlPointFileEntryV0002::AverageOfMeasures, ControlPointFileEntryV0002::Ellipsoid,
        ControlPointFileEntryV0002::DEM,       ControlPointFileEntryV0002::BundleSolution};

    //! A file's source in memory; a file value of the other kind of source reads as None.
    template <typename Source>
    Source sourceFromFile(int fileValue, const ControlPointFileEntryV0002::AprioriSource (&table)[6]) {
      // Searches backwards through the table from file value to position. Reading a radius source
      // of DEM finds position 4; the same file value looked up among the surface point sources
      // matches nothing and falls through to the return of 0.
      for (int source = 0; source < 6; ++source) {
        if (table[source] == fileValue) {
          return static_cast<Source>(source);
        }
      }
      // Position 0 is None in both tables, so the cast is valid for either kind of source.
      return static_cast<Source>(0);
    }

    // The opposite direction to sourceFromFile, by plain indexing. The source must lie in 0 to 5,
    // because no range check is made here.
    template <typename Source>
    ControlPointFileEntryV0002::AprioriSource fileSourceOf(
        Source source, const ControlPointFileEntryV0002::AprioriSource (&table)[6]) {
      return table[static_cast<int>(source)];
    }

    //! The text forms of the a priori sources, by their numbers in memory.
    const char *const SurfacePointSourceNames[6] = {"None",      "User",    "AverageOfMeasures",
                                                    "Reference", "Basemap", "BundleSolution"};
    // The order has to match RadiusSourceInFile, as one in-memory number indexes both arrays.
    const char *const RadiusSourceNames[6] = {"None",      "User", "AverageOfMeasures",
                                              "Ellipsoid", "DEM",  "BundleSolution"};

    // Unlike fileSourceOf, this checks the range, so a number outside 0 to 5 yields a text instead
    // of reading beyond the array.
    template <typename Source>
    QString sourceName(Source source, const char *const (&names)[6]) {
      const int value = static_cast<int>(source);
      return (value >= 0 && value < 6) ? names[value] : "";
    }

    //! Any letter case; None (without error) for a text that names no source, "none" too.
    template <typename Source>
    Source sourceNamed(const QString &text, const char *const (&names)[6]) {
      // Both sides are lowered before comparing, so "ellipsoid" and "ELLIPSOID" each give 3 among
      // the radius sources.
      const QString lower = text.toLower();
      for (int source = 1; source < 6; ++source) {
        if (lower == QString(names[source]).toLower()) {
          return static_cast<Source>(source);
        }
      }
      return static_cast<Source>(0);
    }

    // Returns int rather than the file's enumeration so that -1 can stand for a value that is none
    // of the three types; ToFileEntry then leaves the type unset. The switch has no default, which
    // lets compilers warn when an enumerator is added but not handled.
    int fileTypeOf(ControlPoint::PointType type) {
      switch (type) {
        case ControlPoint::Fixed:
          return ControlPointFileEntryV0002::Fixed;
        case ControlPoint::Constrained:
          return ControlPointFileEntryV0002::Constrained;
        case ControlPoint::Free:
          return ControlPointFileEntryV0002::Free;
      }
      return -1;
    }
  }


  // Creates an empty free point with no reference. Until a measure is added, GetRefMeasure,
  // GetReferenceSN and IndexOfRefMeasure throw.
  ControlPoint::ControlPoint() : QObject() {
    initialize();
  }


  // No uniqueness check is made on the id here, since the point has no network yet; requireIdFree
  // covers later changes of id once it has one.
  ControlPoint::ControlPoint(const QString &newId) : QObject() {
    initialize();
    id = newId;
  }


  // Measures read so far belong to the point under construction; should a
  // later step fail, they are released here, since no destructor will run.
  ControlPoint::ControlPoint(const ControlPointFileEntryV0002 &fileEntry,
                             const Distance &majorRad, const Distance &minorRad,
                             const Distance &polarRad)
      : ControlPoint(fileEntry, majorRad, minorRad, polarRad, nullptr) {
  }


  // The order of steps matters: values are read first, then the measures, then the reference index
  // that points into them, and the edit lock last. With texts given, the chooser name and date are
  // obtained through it and it is passed on to the measures; with a null pointer the texts are
  // converted directly. The point starts without a network, so adding the measures notifies
  // nobody.
  ControlPoint::ControlPoint(const ControlPointFileEntryV0002 &fileEntry,
                             const Distance &majorRad, const Distance &minorRad,
                             const Distance &polarRad, SharedTexts *texts)
      : QObject() {
    // Must run before the try block, because the handler calls deleteMeasures and the measures
    // below consult the reference, the lock and the parent pointer.
    initialize();
    // The direct conversion goes through c_str(), so a text with an embedded zero byte ends there.
    const auto text = [texts](const std::string &bytes) {
      return texts ? texts->text(bytes) : fromEightBit(bytes.c_str());
    };
    try {
      // The id is converted directly and not through the shared texts, and it is read early
      // because the error messages further down quote it.
      id = fromEightBit(fileEntry.id().c_str());
      chooserName = text(fileEntry.choosername());
      dateTime = text(fileEntry.datetime());

      // The two obsolete names are still accepted: Tie reads as Free and Ground as Fixed.
      // fileTypeOf does not produce them, so a network that is read and written again carries the
      // current names.
      switch (fileEntry.type()) {
        case ControlPointFileEntryV0002::obsolete_Tie:
        case ControlPointFileEntryV0002::Free:
          type = Free;
          break;
        case ControlPointFileEntryV0002::obsolete_Ground:
        case ControlPointFileEntryV0002::Fixed:
          type = Fixed;
          break;
        case ControlPointFileEntryV0002::Constrained:
          type = Constrained;
          break;
        default:
          throw IException(IException::ProgrammerError, "Point type is invalid.",
                           TAVI_FILEINFO);
      }

      ignore = fileEntry.ignore();
      trueupRejected = fileEntry.trueuprejected();

      // Fields absent from the file keep what initialize gave them, here None.
      if (fileEntry.has_apriorisurfpointsource()) {
        aprioriSurfacePointSource = sourceFromFile<SurfacePointSource::Source>(
            fileEntry.apriorisurfpointsource(), SurfacePointSourceInFile);
      }
      if (fileEntry.has_apriorisurfpointsourcefile()) {
        aprioriSurfacePointSourceFile =
            fromEightBit(fileEntry.apriorisurfpointsourcefile().c_str());
      }

      if (fileEntry.has_aprioriradiussource()) {
        aprioriRadiusSource = sourceFromFile<RadiusSource::Source>(fileEntry.aprioriradiussource(),
                                                                   RadiusSourceInFile);
      }
      if (fileEntry.has_aprioriradiussourcefile()) {
        aprioriRadiusSourceFile = fromEightBit(fileEntry.aprioriradiussourcefile().c_str());
      }

      constraintStatus.reset();

      // A point needs all three coordinates; with one missing, the a priori point stays as default
      // constructed and its covariance and constraint flags are not looked at. The flags also need
      // a covariance beside them: with an empty covariance field the point reads as unconstrained,
      // whatever flags the file holds.
      if (fileEntry.has_apriorix() && fileEntry.has_aprioriy() && fileEntry.has_aprioriz()) {
        aprioriSurfacePoint =
            pointInMeters(fileEntry.apriorix(), fileEntry.aprioriy(), fileEntry.aprioriz());
        if (fileEntry.aprioricovar_size() > 0) {
          requireSixValues(fileEntry.aprioricovar(), "a priori", id);
          const SurfacePoint::CovarianceMatrix covariance =
              ControlCovariance::fromUpperTriangle(fileEntry.aprioricovar().data());
          aprioriSurfacePoint.SetRectangularMatrix(covariance);
          // Which flags count follows from which variances the file holds.
          if (!IsSpecial(covariance(0, 0)) || !IsSpecial(covariance(1, 1))) {
            constraintStatus.set(LatitudeConstrained, fileEntry.latitudeconstrained());
            constraintStatus.set(LongitudeConstrained, fileEntry.longitudeconstrained());
            constraintStatus.set(RadiusConstrained, fileEntry.radiusconstrained());
          }
          else if (!IsSpecial(covariance(2, 2))) {
            constraintStatus.set(LatitudeConstrained, fileEntry.latitudeconstrained());
            constraintStatus.set(RadiusConstrained, fileEntry.radiusconstrained());
          }
        }
      }

      // Read independently of the a priori point, so a file may hold either one, both or neither.
      if (fileEntry.has_adjustedx() && fileEntry.has_adjustedy() && fileEntry.has_adjustedz()) {
        adjustedSurfacePoint =
            pointInMeters(fileEntry.adjustedx(), fileEntry.adjustedy(), fileEntry.adjustedz());
        if (fileEntry.adjustedcovar_size() > 0) {
          requireSixValues(fileEntry.adjustedcovar(), "adjusted", id);
          adjustedSurfacePoint.SetRectangularMatrix(
              ControlCovariance::fromUpperTriangle(fileEntry.adjustedcovar().data()));
        }
      }

      // The radii are applied to both points after their coordinates and covariances are in place.
      // If one of the three is invalid, none is used.
      if (majorRad.isValid() && minorRad.isValid() && polarRad.isValid()) {
        aprioriSurfacePoint.SetRadii(majorRad, minorRad, polarRad);
        adjustedSurfacePoint.SetRadii(majorRad, minorRad, polarRad);
      }

      // While the flag is false, AddMeasure may move the reference from an ignored measure to the
      // first one that is not ignored. That choice stands when the file names no reference.
      referenceExplicitlySet = false;
      for (int m = 0; m < fileEntry.measures_size(); ++m) {
        // AddMeasure takes the measure over once it is stored. A duplicate serial number makes it
        // throw before that, so the measure still belongs to this loop and is deleted here, while
        // those added earlier are released by the outer handler.
        ControlMeasure *measure = new ControlMeasure(fileEntry.measures(m), texts);
        try {
          AddMeasure(measure);
        }
        catch (IException &) {
          delete measure;
          throw;
        }
      }

      if (fileEntry.has_referenceindex()) {
        const int index = fileEntry.referenceindex();
        // The index counts measures in file order, which is also the order of cubeSerials after
        // the loop. With three measures, 0 to 2 are accepted and 3 is refused.
        if (index < 0 || index >= cubeSerials.size()) {
          throw IException(IException::UserError,
                           "Control point [" + id + "] names measure [" + toString(index) +
                               "] as its reference, but it has [" +
                               toString(cubeSerials.size()) + "] measures",
                           TAVI_FILEINFO);
        }
        SetRefMeasure(index);
      }

      // Read last on purpose: SetRefMeasure returns PointLocked on a locked point without changing
      // anything, so an earlier lock would lose the reference named in the file, and AddMeasure
      // would no longer move an implicit one.
      editLock = fileEntry.editlock();
    }
    catch (...) {
      // Catches everything, not just IException, so the measures are released whatever was thrown;
      // the error then goes on to the caller unchanged.
      deleteMeasures();
      throw;
    }
  }


  // Makes a deep copy: each measure is duplicated and owned by the new point, in the same order as
  // the source. The copy belongs to no network, even when the source does.
  ControlPoint::ControlPoint(const ControlPoint &other) : QObject() {
    initialize();
    for (const QString &serial : other.cubeSerials) {
      const ControlMeasure *source = other.measures.value(serial);
      ControlMeasure *copy = new ControlMeasure(*source);
      AddMeasure(copy);
      // References are compared by pointer in the source, then set to the matching copy. This
      // overrides what AddMeasure chose by itself on the way.
      if (source == other.referenceMeasure_) {
        SetRefMeasure(copy);
      }
    }

    // Has to follow the loop. SetRefMeasure marks the reference as explicit, and copyValues puts
    // back the source's own flag; it also brings in the edit lock, which would have made
    // SetRefMeasure refuse.
    copyValues(other);
  }


  // The destructor makes no network calls: a network deleting one of its
  // points tells its image graph about the point's measures first.
  ControlPoint::~ControlPoint() {
    deleteMeasures();
  }


  //! Everything but the measures, the reference and the network.
  void ControlPoint::copyValues(const ControlPoint &other) {
    // Copies the members directly and not through the setters, so a lock does not stop it, the
    // date is kept and no network is told. A caller whose point is in a network must announce a
    // changed id itself, as operator= does.
    id = other.id;
    chooserName = other.chooserName;
    dateTime = other.dateTime;
    type = other.type;
    editLock = other.editLock;
    trueupRejected = other.trueupRejected;
    referenceExplicitlySet = other.referenceExplicitlySet;
    ignore = other.ignore;
    aprioriSurfacePointSource = other.aprioriSurfacePointSource;
    aprioriSurfacePointSourceFile = other.aprioriSurfacePointSourceFile;
    aprioriRadiusSource = other.aprioriRadiusSource;
    aprioriRadiusSourceFile = other.aprioriRadiusSourceFile;
    aprioriSurfacePoint = other.aprioriSurfacePoint;
    adjustedSurfacePoint = other.adjustedSurfacePoint;
    numberOfRejectedMeasures = other.numberOfRejectedMeasures;
    constraintStatus = other.constraintStatus;
  }


  // Gives the plain members their starting values; the texts and surface points rely on their
  // default constructors. Constructors call it first, before anything reads the lock or follows a
  // pointer.
  void ControlPoint::initialize() {
    parentNetwork = nullptr;
    referenceMeasure_ = nullptr;
    type = Free;
    editLock = false;
    trueupRejected = false;
    referenceExplicitlySet = false;
    ignore = false;
    aprioriSurfacePointSource = SurfacePointSource::None;
    aprioriRadiusSource = RadiusSource::None;
    numberOfRejectedMeasures = 0;
    constraintStatus.reset();
  }


  // Frees the measures without telling a network, unlike Delete. The containers and the reference
  // are emptied as well, so no pointer to a freed measure stays behind.
  void ControlPoint::deleteMeasures() {
    // qAsConst keeps the loop from detaching a shared container, which would copy it just to walk
    // it.
    for (ControlMeasure *measure : qAsConst(measures)) {
      delete measure;
    }
    measures.clear();
    cubeSerials.clear();
    referenceMeasure_ = nullptr;
  }


  // The measures of an image share its node's serial number text, so the
  // deletion of a network's points in their order decrements the counts of
  // texts all over memory, one per measure.
  void ControlPoint::prefetchMeasureTexts() const {
    for (const ControlMeasure *measure : measures) {
      // Merely a hint to the processor, with no effect on results. The argument 1 announces a
      // write, since releasing a text decrements its count; data_ptr gives the address without
      // detaching the text.
      __builtin_prefetch(const_cast<QString &>(measure->p_serialNumber).data_ptr(), 1);
    }
  }


  // A point of a network may take another id only when the network has no
  // other point of that id: the network finds its points by id, and two
  // under one id would lose one of them.
  void ControlPoint::requireIdFree(const QString &newId) const {
    // Comparing with the current id first lets a point keep its own id, which the network would
    // otherwise report as taken. Without a network any id is accepted.
    if (parentNetwork && newId != id && parentNetwork->ContainsPoint(newId)) {
      throw IException(IException::ProgrammerError, "ControlPoint must have unique Id",
                       TAVI_FILEINFO);
    }
  }


  // Replaces values and measures but stays in its own network, which hears of each measure removed
  // and added. The edit lock of the target does not prevent assignment.
  const ControlPoint &ControlPoint::operator=(const ControlPoint &other) {
    // Needed for correctness: the measures are deleted before the source's are copied, so
    // assigning a point to itself would lose them all.
    if (this == &other) {
      return *this;
    }
    // Comes before the first change, so a refused id leaves the point as it was.
    requireIdFree(other.id);

    // Unlocked so that SetRefMeasure below is not refused; copyValues later installs the source's
    // lock.
    editLock = false;
    // Goes from the last to the first so that the remaining indexes stay valid as the list
    // shrinks: with three measures, 2, 1 and 0 are deleted. Each measure is unlocked first,
    // because Delete leaves a locked one in place and returns 1.
    for (int i = cubeSerials.size() - 1; i >= 0; --i) {
      measures.value(cubeSerials[i])->SetEditLock(false);
      Delete(cubeSerials[i]);
    }

    for (const ControlMeasure *source : other.measures) {
      ControlMeasure *copy = new ControlMeasure;
      *copy = *source;
      AddMeasure(copy);
      if (source == other.referenceMeasure_) {
        SetRefMeasure(copy);
      }
    }

    // The old id must be kept before copyValues overwrites it, since the network needs it to find
    // the entry to replace. Copying the values last also undoes the changes that deleting and
    // adding made to the date and the explicit flag.
    const QString oldId = id;
    copyValues(other);

    if (parentNetwork && oldId != id) {
      parentNetwork->UpdatePointReference(this, oldId);
    }
    return *this;
  }


  // Compares the stored members, not the getters, so the fallbacks of GetChooserName and
  // GetDateTime play no part. The network a point belongs to is not compared.
  bool ControlPoint::operator==(const ControlPoint &other) const {
    if (!(other.GetNumMeasures() == GetNumMeasures() && other.id == id &&
          other.type == type && other.chooserName == chooserName &&
          other.editLock == editLock && other.ignore == ignore &&
          other.aprioriSurfacePointSource == aprioriSurfacePointSource &&
          other.aprioriSurfacePointSourceFile == aprioriSurfacePointSourceFile &&
          other.aprioriRadiusSource == aprioriRadiusSource &&
          other.aprioriRadiusSourceFile == aprioriRadiusSourceFile &&
          other.aprioriSurfacePoint == aprioriSurfacePoint &&
          other.adjustedSurfacePoint == adjustedSurfacePoint &&
          other.dateTime == dateTime && other.trueupRejected == trueupRejected &&
          other.constraintStatus == constraintStatus &&
          other.referenceExplicitlySet == referenceExplicitlySet &&
          other.numberOfRejectedMeasures == numberOfRejectedMeasures)) {
      return false;
    }
    // The order of the measures counts: the same measures added in another order make two points
    // unequal. Once the lists match, the lookups below find a measure on both sides.
    if (other.cubeSerials != cubeSerials) {
      return false;
    }
    for (const QString &serial : cubeSerials) {
      if (*measures.value(serial) != *other.measures.value(serial)) {
        return false;
      }
    }
    // The reference pointers of two points differ even when the points are equal, so references
    // are matched by serial number, with a separate test that both exist or both are missing.
    const QString reference = referenceMeasure_ ? referenceMeasure_->GetCubeSerialNumber() : "";
    const QString otherReference =
        other.referenceMeasure_ ? other.referenceMeasure_->GetCubeSerialNumber() : "";
    return (referenceMeasure_ == nullptr) == (other.referenceMeasure_ == nullptr) &&
           reference == otherReference;
  }


  bool ControlPoint::operator!=(const ControlPoint &other) const {
    return !(*this == other);
  }


  void ControlPoint::Load(PvlObject &) {
  }


  // Drops the stored date and then adds. The constructors and operator= call AddMeasure directly,
  // which leaves the date alone.
  void ControlPoint::Add(ControlMeasure *measure) {
    PointModified();
    AddMeasure(measure);
  }


  // Takes ownership of the measure if it returns; if it throws over a duplicate serial number,
  // nothing has changed and the measure is still the caller's. The point's edit lock does not
  // prevent adding, it just keeps the reference where it is.
  void ControlPoint::AddMeasure(ControlMeasure *measure) {
    const QString newSerial = measure->GetCubeSerialNumber();
    if (HasSerialNumber(newSerial)) {
      throw IException(IException::ProgrammerError,
                       "The SerialNumber is not unique. A measure with serial number [" +
                           newSerial + "] already exists for ControlPoint [" + GetId() + "]",
                       TAVI_FILEINFO);
    }

    // The first measure becomes the reference even if ignored, so a point with measures has one. A
    // later measure replaces it if the reference is ignored, the new one is not, and the choice is
    // neither explicit nor locked: for ignored, good, good, the second ends up as the reference.
    if (measures.isEmpty()) {
      referenceMeasure_ = measure;
    }
    else if (referenceMeasure_->IsIgnored() && !measure->IsIgnored() &&
             !IsReferenceExplicit() && !IsEditLocked()) {
      referenceMeasure_ = measure;
    }

    // The parent is set and both containers are filled before the network is told, so whatever it
    // looks up from the measure finds the finished state.
    measure->parentPoint = this;
    measures.insert(newSerial, measure);
    cubeSerials.append(newSerial);

    if (parentNetwork) {
      parentNetwork->measureAdded(measure);
      parentNetwork->emitNetworkStructureModified();
    }
  }


  // Returns 0 when the measure is removed and freed, 1 when it is edit locked and kept, and throws
  // when the serial number is unknown. The serial number is taken by value because Delete(int)
  // passes an element of the list that is shortened here.
  int ControlPoint::Delete(QString serialNumber) {
    ControlMeasure *measure = measureOf(serialNumber);
    if (measure->IsEditLocked()) {
      return 1;
    }

    measures.remove(serialNumber);
    cubeSerials.removeAt(cubeSerials.indexOf(serialNumber));

    // When the reference goes, the first remaining measure takes over and counts as implicit, so
    // AddMeasure may replace it later. Deleting any other measure leaves the reference and its
    // flag unchanged.
    if (cubeSerials.isEmpty()) {
      referenceMeasure_ = nullptr;
    }
    else if (referenceMeasure_ == measure) {
      referenceMeasure_ = measures.value(cubeSerials.first());
      referenceExplicitlySet = false;
    }

    // The measure is already out of the point but must still exist here, since the network
    // receives its pointer and its ignored state is read afterwards. Its removal is announced as a
    // structural change if neither the point nor the measure was ignored.
    if (parentNetwork) {
      parentNetwork->measureDeleted(measure);
      if (!IsIgnored() && !measure->IsIgnored()) {
        parentNetwork->emitNetworkStructureModified();
      }
    }

    delete measure;
    PointModified();
    return 0;
  }


  int ControlPoint::Delete(int index) {
    if (index < 0 || index >= cubeSerials.size()) {
      throw IException(IException::ProgrammerError,
                       "index [" + toString(index) + "] out of bounds", TAVI_FILEINFO);
    }
    return Delete(cubeSerials[index]);
  }


  // Goes by serial number, not by pointer: a separate measure object with the same serial number
  // makes the point delete its own measure of that serial.
  int ControlPoint::Delete(ControlMeasure *measure) {
    return Delete(measure->GetCubeSerialNumber());
  }


  // Clears the a priori point, its sources and the constraint flags together, as the flags
  // describe that point. The adjusted point is left alone.
  ControlPoint::Status ControlPoint::ResetApriori() {
    if (IsEditLocked()) return PointLocked;
    aprioriSurfacePointSource = SurfacePointSource::None;
    aprioriSurfacePointSourceFile = "";
    aprioriRadiusSource = RadiusSource::None;
    aprioriRadiusSourceFile = "";
    aprioriSurfacePoint = SurfacePoint();
    constraintStatus.reset();
    return Success;
  }


  // Turns a missing serial number into an exception, so the accessors built on it do not return
  // null.
  ControlMeasure *ControlPoint::measureOf(const QString &serialNumber) const {
    ControlMeasure *measure = measures.value(serialNumber, nullptr);
    if (!measure) {
      throw IException(IException::ProgrammerError,
                       "No measure with serial number [" + serialNumber +
                           "] is owned by this point",
                       TAVI_FILEINFO);
    }
    return measure;
  }


  // The index follows the order in which measures were added, as for IndexOf and the reference
  // index in files.
  ControlMeasure *ControlPoint::measureAt(int index) const {
    if (index < 0 || index >= cubeSerials.size()) {
      throw IException(IException::ProgrammerError,
                       "Index [" + toString(index) + "] out of range", TAVI_FILEINFO);
    }
    return measures.value(cubeSerials[index]);
  }


  const ControlMeasure *ControlPoint::GetMeasure(QString serialNumber) const {
    return measureOf(serialNumber);
  }


  ControlMeasure *ControlPoint::GetMeasure(QString serialNumber) {
    return measureOf(serialNumber);
  }


  const ControlMeasure *ControlPoint::GetMeasure(int index) const {
    return measureAt(index);
  }


  ControlMeasure *ControlPoint::GetMeasure(int index) {
    return measureAt(index);
  }


  const ControlMeasure *ControlPoint::operator[](QString serialNumber) const {
    return measureOf(serialNumber);
  }


  ControlMeasure *ControlPoint::operator[](QString serialNumber) {
    return measureOf(serialNumber);
  }


  const ControlMeasure *ControlPoint::operator[](int index) const {
    return measureAt(index);
  }


  ControlMeasure *ControlPoint::operator[](int index) {
    return measureAt(index);
  }


  const ControlMeasure *ControlPoint::GetRefMeasure() const {
    // The cast is harmless because the other overload just tests and returns the pointer, changing
    // no member.
    return const_cast<ControlPoint *>(this)->GetRefMeasure();
  }


  ControlMeasure *ControlPoint::GetRefMeasure() {
    if (!referenceMeasure_) {
      throw IException(IException::ProgrammerError,
                       "Control point [" + GetId() + "] has no reference measure!",
                       TAVI_FILEINFO);
    }
    return referenceMeasure_;
  }


  ControlPoint::Status ControlPoint::SetChooserName(QString name) {
    if (IsEditLocked()) return PointLocked;
    chooserName = name;
    return Success;
  }


  ControlPoint::Status ControlPoint::SetDateTime(QString newDateTime) {
    if (IsEditLocked()) return PointLocked;
    dateTime = newDateTime;
    return Success;
  }


  // Works on a locked point too; if it were refused like the other setters, a lock could never be
  // taken off.
  ControlPoint::Status ControlPoint::SetEditLock(bool lock) {
    editLock = lock;
    return Success;
  }


  // The lock is tested before the id, so a locked point returns PointLocked even for an id already
  // taken. The new id is in place when the network is told, along with the old one under which it
  // knew the point.
  ControlPoint::Status ControlPoint::SetId(QString newId) {
    if (IsEditLocked()) return PointLocked;
    requireIdFree(newId);
    const QString oldId = id;
    id = newId;
    if (parentNetwork) {
      parentNetwork->UpdatePointReference(this, oldId);
    }
    return Success;
  }


  // The pointer is stored unchecked and without taking ownership, so it must be one of this
  // point's own measures: IndexOfRefMeasure looks for its serial number in the list. The other two
  // overloads look the measure up themselves and throw if there is none.
  ControlPoint::Status ControlPoint::SetRefMeasure(ControlMeasure *measure) {
    if (IsEditLocked()) return PointLocked;
    referenceMeasure_ = measure;
    referenceExplicitlySet = true;
    return Success;
  }


  ControlPoint::Status ControlPoint::SetRefMeasure(int index) {
    if (IsEditLocked()) return PointLocked;
    if (index < 0 || index >= cubeSerials.size()) {
      throw IException(IException::ProgrammerError,
                       "Index [" + toString(index) + "] out of range", TAVI_FILEINFO);
    }
    referenceMeasure_ = measures.value(cubeSerials[index]);
    referenceExplicitlySet = true;
    return Success;
  }


  ControlPoint::Status ControlPoint::SetRefMeasure(QString serialNumber) {
    if (IsEditLocked()) return PointLocked;
    if (!measures.contains(serialNumber)) {
      throw IException(IException::ProgrammerError,
                       "Point [" + id + "] has no measure with serial number [" + serialNumber +
                           "]",
                       TAVI_FILEINFO);
    }
    referenceMeasure_ = measures.value(serialNumber);
    referenceExplicitlySet = true;
    return Success;
  }


  // Not subject to the edit lock, so the flag can be set and cleared on locked points as well.
  ControlPoint::Status ControlPoint::SetRejected(bool reject) {
    trueupRejected = reject;
    return Success;
  }


  ControlPoint::Status ControlPoint::SetIgnored(bool newIgnoreStatus) {
    if (IsEditLocked()) return PointLocked;
    const bool oldStatus = ignore;
    ignore = newIgnoreStatus;
    // Setting the state it already has neither drops the date nor notifies the network.
    if (oldStatus == newIgnoreStatus) {
      return Success;
    }
    PointModified();
    if (parentNetwork) {
      // Measures ignored in their own right are skipped, since the point's state makes no
      // difference to them. For a point with three measures, one of them ignored, the network gets
      // two calls and then a single structure signal.
      for (ControlMeasure *measure : qAsConst(measures)) {
        if (measure->IsIgnored()) continue;
        if (ignore) {
          parentNetwork->measureIgnored(measure);
        }
        else {
          parentNetwork->measureUnIgnored(measure);
        }
      }
      parentNetwork->emitNetworkStructureModified();
    }
    return Success;
  }


  // Does not ask for the edit lock, unlike SetAprioriSurfacePoint, so a locked point can still
  // receive adjusted coordinates.
  ControlPoint::Status ControlPoint::SetAdjustedSurfacePoint(SurfacePoint newSurfacePoint) {
    PointModified();
    adjustedSurfacePoint = newSurfacePoint;
    return Success;
  }


  ControlPoint::Status ControlPoint::SetType(PointType newType) {
    // Comes before the lock test, so an invalid number throws even on a locked point.
    if (newType != Fixed && newType != Constrained && newType != Free) {
      throw IException(IException::ProgrammerError,
                       "Invalid Point Enumeration, [" + toString(static_cast<int>(newType)) +
                           "], for Control Point [" + GetId() + "]",
                       TAVI_FILEINFO);
    }
    if (IsEditLocked()) return PointLocked;
    PointModified();
    type = newType;
    return Success;
  }


  ControlPoint::Status ControlPoint::SetAprioriRadiusSource(RadiusSource::Source source) {
    return changeUnlessLocked(aprioriRadiusSource, source);
  }


  ControlPoint::Status ControlPoint::SetAprioriRadiusSourceFile(QString sourceFile) {
    return changeUnlessLocked(aprioriRadiusSourceFile, sourceFile);
  }


  // The network's radii go onto the given point before its sigmas are read,
  // so that the stored point carries them and the constraint bits follow
  // the point as it will be kept. A network without a target, or whose
  // target has no radii, leaves the point as given.
  ControlPoint::Status ControlPoint::SetAprioriSurfacePoint(SurfacePoint aprioriSP) {
    if (IsEditLocked()) return PointLocked;
    // Radii are used if the network gives exactly three and all are valid; otherwise the point
    // keeps those it came with.
    if (parentNetwork) {
      const std::vector<Distance> radii = parentNetwork->GetTargetRadii();
      if (radii.size() == 3 && radii[0].isValid() && radii[1].isValid() && radii[2].isValid()) {
        aprioriSP.SetRadii(radii[0], radii[1], radii[2]);
      }
    }
    // A valid sigma adds its flag, and nothing here removes one. ResetApriori is the call that
    // clears the flags before a fresh set of constraints.
    if (aprioriSP.GetLatSigma().isValid()) constraintStatus.set(LatitudeConstrained);
    if (aprioriSP.GetLonSigma().isValid()) constraintStatus.set(LongitudeConstrained);
    if (aprioriSP.GetLocalRadiusSigma().isValid()) constraintStatus.set(RadiusConstrained);
    PointModified();
    aprioriSurfacePoint = aprioriSP;
    return Success;
  }


  ControlPoint::Status ControlPoint::SetAprioriSurfacePointSource(SurfacePointSource::Source source) {
    return changeUnlessLocked(aprioriSurfacePointSource, source);
  }


  ControlPoint::Status ControlPoint::SetAprioriSurfacePointSourceFile(QString sourceFile) {
    return changeUnlessLocked(aprioriSurfacePointSourceFile, sourceFile);
  }


  // Shared body of the setters for the a priori sources and their files: refuse on a lock,
  // otherwise drop the date and store. The member and the value must have the same type, as both
  // deduce Value.
  template <typename Value>
  ControlPoint::Status ControlPoint::changeUnlessLocked(Value &member, const Value &value) {
    if (IsEditLocked()) return PointLocked;
    PointModified();
    member = value;
    return Success;
  }


  void ControlPoint::PointModified() {
    // One shared empty text: every residual of every iteration marks its point.
    static const QString empty = QStringLiteral("");
    // Overwrites the recorded date of the last change. GetDateTime falls back on the application's
    // date and time for a point that holds none.
    dateTime = empty;
  }


  // Derives ground coordinates from the measures' image positions. Ignored measures take no part,
  // and a measure whose position does not meet the ground is passed over without an error. The
  // adjusted point is set to the a priori point on success, as the start for an adjustment.
  ControlPoint::Status ControlPoint::ComputeApriori() {
    PointModified();

    if (IsFixed() && !aprioriSurfacePoint.Valid()) {
      throw IException(IException::UserError,
                       "ControlPoint [" + GetId() + "] is a fixed point " +
                           "and requires an apriori x/y/z",
                       TAVI_FILEINFO);
    }

    double xB = 0.0, yB = 0.0, zB = 0.0, r2B = 0.0;
    int goodMeasures = 0;
    // Runs for fixed and constrained points as well, although their coordinates are not averaged,
    // because the measured focal plane positions stored here are needed for their residuals.
    for (const QString &serial : qAsConst(cubeSerials)) {
      ControlMeasure *measure = measures.value(serial);
      if (measure->IsIgnored()) continue;

      Tavi::Camera *camera = measure->Camera();
      if (!camera) {
        throw IException(IException::ProgrammerError,
                         "The Camera must be set prior to calculating apriori", TAVI_FILEINFO);
      }
      // A successful SetImage puts the camera at this measure's position; the coordinates and the
      // distortion map read below refer to that state, so they must be taken before the camera is
      // moved again.
      if (camera->SetImage(measure->GetSample(), measure->GetLine())) {
        ++goodMeasures;
        double pB[3];
        camera->Coordinate(pB);
        xB += pB[0];
        yB += pB[1];
        zB += pB[2];
        r2B += pB[0] * pB[0] + pB[1] * pB[1] + pB[2] * pB[2];

        const double x = camera->DistortionMap()->UndistortedFocalPlaneX();
        const double y = camera->DistortionMap()->UndistortedFocalPlaneY();
        measure->SetFocalPlaneMeasured(x, y);
      }
    }

    // Fixed points, and constrained points with at least one constrained coordinate, keep their
    // given a priori coordinates. A point of type Constrained with no constraint flags goes on to
    // be averaged like a free one.
    if (GetType() != Free && (IsFixed() || NumberOfConstrainedCoordinates() > 0)) {
      adjustedSurfacePoint = aprioriSurfacePoint;
      return Success;
    }

    // Also keeps the divisions below from dividing by zero.
    if (goodMeasures == 0) {
      throw IException(IException::UserError,
                       "ControlPoint [" + GetId() +
                           "] has no measures which project to lat/lon/radius (x/y/z)",
                       TAVI_FILEINFO);
    }

    // The direction of the mean ground point, at the measures' root-mean-square radius.
    xB /= goodMeasures;
    yB /= goodMeasures;
    zB /= goodMeasures;
    r2B /= goodMeasures;
    // A plain mean of points on a curved surface falls below it. For ground points (1,0,0) and
    // (0,1,0) the mean is (0.5,0.5,0) with squared length 0.5, and r2B is 1, so the scale is
    // sqrt(1/0.5), about 1.414. The result is (0.707,0.707,0), back at radius 1.
    const double scale = std::sqrt(r2B / (xB * xB + yB * yB + zB * zB));
    aprioriSurfacePoint.SetRectangular(Displacement(xB * scale, Displacement::Kilometers),
                                       Displacement(yB * scale, Displacement::Kilometers),
                                       Displacement(zB * scale, Displacement::Kilometers),
                                       Distance(), Distance(), Distance());
    adjustedSurfacePoint = aprioriSurfacePoint;
    SetAprioriSurfacePointSource(SurfacePointSource::AverageOfMeasures);
    SetAprioriRadiusSource(RadiusSource::AverageOfMeasures);
    return Success;
  }


  // Residuals need every measure's camera; a point lacking one is refused
  // before anything changes, as the a priori computation refuses it.
  void ControlPoint::requireCameras(const char *purpose) const {
    // Ignored measures may lack a camera, since the residual loops skip them. The purpose
    // completes the sentence of the error message.
    for (const ControlMeasure *measure : measures) {
      if (!measure->IsIgnored() && !measure->Camera()) {
        throw IException(IException::ProgrammerError,
                         QString("The Camera must be set prior to calculating ") + purpose,
                         TAVI_FILEINFO);
      }
    }
  }


  // Projects the adjusted point into each camera and stores the focal plane position as the
  // computed one. It does not form differences; ComputeResiduals does that from the stored values.
  ControlPoint::Status ControlPoint::ComputeResiduals_Millimeters() {
    if (IsIgnored()) return Failure;
    requireCameras("residuals");
    PointModified();

    for (ControlMeasure *measure : qAsConst(measures)) {
      if (measure->IsIgnored()) continue;
      Tavi::Camera *camera = measure->Camera();
      // A camera that is not framing has a different position for different image lines, so it
      // must first be moved to the measure. A framing camera takes the whole image at once and can
      // be left as it is.
      if (camera->GetCameraType() != Tavi::Camera::Framing) {
        camera->SetImage(measure->GetSample(), measure->GetLine());
      }
      double computedX = 0.0, computedY = 0.0;
      camera->GroundMap()->GetXY(adjustedSurfacePoint, &computedX, &computedY);
      measure->SetFocalPlaneComputed(computedX, computedY);
    }
    return Success;
  }


  // Stores measured minus computed positions in the measures. The adjusted point must be set
  // beforehand, and for cameras other than radar the measured focal plane positions too, as
  // ComputeApriori does. An ignored point returns Failure with nothing changed.
  ControlPoint::Status ControlPoint::ComputeResiduals() {
    if (IsIgnored()) return Failure;
    requireCameras("residuals");
    PointModified();

    // The millimetre step runs for every measure. When all cameras are
    // framing ones, none is moved to a measure's image position, so every
    // run after the first repeats its results to the bit: it runs once.
    const bool framingOnly = std::all_of(measures.cbegin(), measures.cend(),
                                         [](const ControlMeasure *measure) {
      return measure->IsIgnored() ||
             measure->Camera()->GetCameraType() == Tavi::Camera::Framing;
    });
    bool projected = false;
    for (ControlMeasure *measure : qAsConst(measures)) {
      if (measure->IsIgnored()) continue;
      Tavi::Camera *camera = measure->Camera();
      CameraFocalPlaneMap *focalPlaneMap = camera->FocalPlaneMap();

      // With four framing measures, none ignored, this makes 4 projections. If even one camera is
      // not framing, the step runs anew for each measure, which makes 16.
      if (!framingOnly || !projected) {
        ComputeResiduals_Millimeters();
        projected = true;
      }

      const bool radar = camera->GetCameraType() == Tavi::Camera::Radar;
      double computedSample = 0.0, computedLine = 0.0;
      if (radar) {
        // The line follows from the Doppler of the computed point, scaled by
        // the Doppler change over one line next to the measure.
        const double sample = measure->GetSample();
        const double line = measure->GetLine();
        const double computedX = measure->GetFocalPlaneComputedX();
        const double computedY = measure->GetFocalPlaneComputedY();
        // The neighbouring line is taken on the side that the sign of the computed Doppler points
        // to: one line less for a negative value, otherwise one line more.
        camera->SetImage(sample, computedY < 0 ? line - 1 : line + 1);
        const SurfacePoint neighbour = camera->GetSurfacePoint();
        // The camera goes back to the measure's own line before the neighbour is projected, so its
        // Doppler is seen from the same position as that of the computed point.
        camera->SetImage(sample, line);
        double neighbourX = 0.0, neighbourY = 0.0;
        camera->GroundMap()->GetXY(neighbour, &neighbourX, &neighbourY);
        // With a computed Doppler of 30 and 120 at the next line, the offset is 0.25 and the
        // computed line lies a quarter line further on. With -30, and -120 at the previous line,
        // it is 30 / -120 = -0.25, a quarter line back.
        const double lineOffset =
            computedY < 0 ? -computedY / neighbourY : computedY / neighbourY;

        CameraDistortionMap *distortionMap = camera->DistortionMap();
        if (distortionMap->SetUndistortedFocalPlane(computedX, computedY)) {
          focalPlaneMap->SetFocalPlane(distortionMap->FocalPlaneX(),
                                       distortionMap->FocalPlaneY());
        }
        // For radar the focal plane map supplies just the sample; the line comes from the Doppler
        // offset.
        computedSample = focalPlaneMap->DetectorSample();
        computedLine = line + lineOffset;
      }
      else {
        if (!focalPlaneMap->SetFocalPlane(measure->GetFocalPlaneComputedX(),
                                          measure->GetFocalPlaneComputedY())) {
          throw IException(IException::ProgrammerError,
                           "Sanity check #1 for ControlPoint [" + GetId() +
                               "], ControlMeasure [" + measure->GetCubeSerialNumber() + "]",
                           TAVI_FILEINFO);
        }
        // Copied out at once, because the same map object is set again for the measured position
        // below.
        computedSample = focalPlaneMap->DetectorSample();
        computedLine = focalPlaneMap->DetectorLine();
      }

      double measuredSample = 0.0, measuredLine = 0.0;
      // The radar values above are in image samples and lines, so the measure's image position is
      // used directly. For other cameras both positions pass through the focal plane map and are
      // compared as detector coordinates.
      if (radar) {
        measuredSample = measure->GetSample();
        measuredLine = measure->GetLine();
      }
      else {
        if (!focalPlaneMap->SetFocalPlane(measure->GetFocalPlaneMeasuredX(),
                                          measure->GetFocalPlaneMeasuredY())) {
          throw IException(IException::ProgrammerError,
                           "Sanity check #2 for ControlPoint [" + GetId() +
                               "], ControlMeasure [" + measure->GetCubeSerialNumber() + "]",
                           TAVI_FILEINFO);
        }
        measuredSample = focalPlaneMap->DetectorSample();
        measuredLine = focalPlaneMap->DetectorLine();
      }

      // Positive means the measure lies at a higher coordinate than the projected point: measured
      // 512.0 against computed 511.4 gives a sample residual of 0.6.
      measure->SetResidual(measuredSample - computedSample, measuredLine - computedLine);
    }
    return Success;
  }


  SurfacePoint ControlPoint::GetAdjustedSurfacePoint() const {
    return adjustedSurfacePoint;
  }


  // Prefers the adjusted point and falls back on the a priori one, which is returned even if it is
  // not valid either; callers have to check.
  SurfacePoint ControlPoint::GetBestSurfacePoint() const {
    return adjustedSurfacePoint.Valid() ? adjustedSurfacePoint : aprioriSurfacePoint;
  }


  QString ControlPoint::GetChooserName() const {
    if (chooserName != "") {
      return chooserName;
    }
    // A point without a recorded chooser answers with the running application's name. ToFileEntry
    // uses this getter, so the fallback is also what gets written.
    return FileName(Application::Name()).name();
  }


  QString ControlPoint::GetDateTime() const {
    if (dateTime != "") {
      return dateTime;
    }
    // The fallback is evaluated at each call and not stored in the point, so later calls may give
    // another time until a date is set.
    return Application::DateTime();
  }


  bool ControlPoint::IsEditLocked() const { return editLock; }
  bool ControlPoint::IsRejected() const { return trueupRejected; }
  QString ControlPoint::GetId() const { return id; }
  bool ControlPoint::IsIgnored() const { return ignore; }
  bool ControlPoint::IsFixed() const { return type == Fixed; }


  // Asks for all three coordinates, since a position with one of them missing is of no use.
  bool ControlPoint::HasAprioriCoordinates() {
    return aprioriSurfacePoint.GetX().isValid() && aprioriSurfacePoint.GetY().isValid() &&
           aprioriSurfacePoint.GetZ().isValid();
  }


  bool ControlPoint::IsConstrained() { return constraintStatus.any(); }
  bool ControlPoint::IsLatitudeConstrained() { return constraintStatus[LatitudeConstrained]; }
  bool ControlPoint::IsLongitudeConstrained() { return constraintStatus[LongitudeConstrained]; }
  bool ControlPoint::IsRadiusConstrained() { return constraintStatus[RadiusConstrained]; }


  // Counts 0 to 3 from the flags, whatever the type of the point.
  int ControlPoint::NumberOfConstrainedCoordinates() {
    return static_cast<int>(constraintStatus[LatitudeConstrained]) +
           static_cast<int>(constraintStatus[LongitudeConstrained]) +
           static_cast<int>(constraintStatus[RadiusConstrained]);
  }


  QString ControlPoint::PointTypeToString(PointType pointType) {
    switch (pointType) {
      case Fixed:
        return "Fixed";
      case Constrained:
        return "Constrained";
      case Free:
        return "Free";
    }
    return "";
  }


  // Matches the exact spelling that PointTypeToString gives and throws otherwise, unlike the
  // source conversions, which ignore case and answer None.
  ControlPoint::PointType ControlPoint::StringToPointType(QString pointTypeString) {
    if (pointTypeString == "Fixed") return Fixed;
    if (pointTypeString == "Constrained") return Constrained;
    if (pointTypeString == "Free") return Free;
    throw IException(IException::ProgrammerError,
                     "There is no PointType that has a string representation of \"" +
                         pointTypeString + "\".",
                     TAVI_FILEINFO);
  }


  QString ControlPoint::GetPointTypeString() const {
    return PointTypeToString(GetType());
  }


  ControlPoint::PointType ControlPoint::GetType() const { return type; }


  QString ControlPoint::RadiusSourceToString(RadiusSource::Source source) {
    return sourceName(source, RadiusSourceNames);
  }


  ControlPoint::RadiusSource::Source ControlPoint::StringToRadiusSource(QString str) {
    return sourceNamed<RadiusSource::Source>(str, RadiusSourceNames);
  }


  QString ControlPoint::GetRadiusSourceString() const {
    return RadiusSourceToString(aprioriRadiusSource);
  }


  QString ControlPoint::SurfacePointSourceToString(SurfacePointSource::Source source) {
    return sourceName(source, SurfacePointSourceNames);
  }


  ControlPoint::SurfacePointSource::Source ControlPoint::StringToSurfacePointSource(QString str) {
    return sourceNamed<SurfacePointSource::Source>(str, SurfacePointSourceNames);
  }


  QString ControlPoint::GetSurfacePointSourceString() const {
    return SurfacePointSourceToString(aprioriSurfacePointSource);
  }


  SurfacePoint ControlPoint::GetAprioriSurfacePoint() const { return aprioriSurfacePoint; }


  ControlPoint::RadiusSource::Source ControlPoint::GetAprioriRadiusSource() const {
    return aprioriRadiusSource;
  }


  QString ControlPoint::GetAprioriRadiusSourceFile() const { return aprioriRadiusSourceFile; }


  ControlPoint::SurfacePointSource::Source ControlPoint::GetAprioriSurfacePointSource() const {
    return aprioriSurfacePointSource;
  }


  QString ControlPoint::GetAprioriSurfacePointSourceFile() const {
    return aprioriSurfacePointSourceFile;
  }


  // Includes ignored measures; GetNumValidMeasures leaves them out. This is also the limit for the
  // indexes taken by GetMeasure.
  int ControlPoint::GetNumMeasures() const { return measures.size(); }


  int ControlPoint::GetNumValidMeasures() const {
    int count = 0;
    for (const ControlMeasure *measure : measures) {
      if (!measure->IsIgnored()) ++count;
    }
    return count;
  }


  int ControlPoint::GetNumLockedMeasures() const {
    int count = 0;
    for (const ControlMeasure *measure : measures) {
      if (measure->IsEditLocked()) ++count;
    }
    return count;
  }


  bool ControlPoint::HasSerialNumber(QString serialNumber) const {
    return measures.contains(serialNumber);
  }


  // Compares serial numbers, so a measure object from elsewhere gets the index of this point's
  // measure with the same serial number.
  int ControlPoint::IndexOf(ControlMeasure *measure, bool throws) const {
    return IndexOf(measure->GetCubeSerialNumber(), throws);
  }


  // With throws false, a missing serial number gives -1, which must be checked before it is used
  // as an index.
  int ControlPoint::IndexOf(QString serialNumber, bool throws) const {
    const int index = cubeSerials.indexOf(serialNumber);
    if (index == -1 && throws) {
      throw IException(IException::ProgrammerError,
                       "ControlMeasure [" + serialNumber + "] does not exist in point [" + id +
                           "]",
                       TAVI_FILEINFO);
    }
    return index;
  }


  int ControlPoint::IndexOfRefMeasure() const {
    if (!referenceMeasure_) {
      throw IException(IException::ProgrammerError,
                       "There is no reference measure for point [" + id +
                           "].  This also means of course that the point is empty!",
                       TAVI_FILEINFO);
    }
    return cubeSerials.indexOf(referenceMeasure_->GetCubeSerialNumber());
  }


  // True after a successful SetRefMeasure, including the one for a reference index in a file;
  // deleting the reference measure makes it false again.
  bool ControlPoint::IsReferenceExplicit() const { return referenceExplicitlySet; }


  QString ControlPoint::GetReferenceSN() const {
    if (!referenceMeasure_) {
      throw IException(IException::ProgrammerError,
                       "There is no reference measure set in the ControlPoint [" + GetId() + "]",
                       TAVI_FILEINFO);
    }
    return referenceMeasure_->GetCubeSerialNumber();
  }


  // Calls the given getter on each measure that is not ignored. Rejected measures are included,
  // unlike in residualRms.
  Statistics ControlPoint::GetStatistic(double (ControlMeasure::*statFunc)() const) const {
    Statistics statistics;
    for (const ControlMeasure *measure : measures) {
      if (!measure->IsIgnored()) {
        statistics.AddData((measure->*statFunc)());
      }
    }
    return statistics;
  }


  Statistics ControlPoint::GetStatistic(long dataType) const {
    Statistics statistics;
    for (const ControlMeasure *measure : measures) {
      if (!measure->IsIgnored()) {
        statistics.AddData(measure->GetLogData(dataType).GetNumericalValue());
      }
    }
    return statistics;
  }


  // Sample and line residuals enter as separate values, not as vector lengths: a single measure
  // with residuals 3 and 4 gives sqrt((9 + 16) / 2), about 3.54, and not 5. Ignored and rejected
  // measures are left out.
  double ControlPoint::residualRms(bool samples, bool lines) const {
    if (cubeSerials.isEmpty()) {
      return 0.0;
    }
    Statistics statistics;
    for (const QString &serial : cubeSerials) {
      const ControlMeasure *measure = measures.value(serial);
      if (measure->IsIgnored() || measure->IsRejected()) continue;
      if (samples) statistics.AddData(measure->GetSampleResidual());
      if (lines) statistics.AddData(measure->GetLineResidual());
    }
    return statistics.Rms();
  }


  double ControlPoint::GetResidualRms() const { return residualRms(true, true); }
  double ControlPoint::GetSampleResidualRms() const { return residualRms(true, false); }
  double ControlPoint::GetLineResidualRms() const { return residualRms(false, true); }


  // Lists the measures in the order they were added. Positions agree with IndexOf as long as
  // ignored measures are not excluded. The pointers remain owned by the point and end with Delete
  // or with the point itself.
  QList<ControlMeasure *> ControlPoint::getMeasures(bool excludeIgnored) const {
    QList<ControlMeasure *> list;
    for (const QString &serial : cubeSerials) {
      ControlMeasure *measure = measures.value(serial);
      if (!excludeIgnored || !measure->IsIgnored()) {
        list.append(measure);
      }
    }
    return list;
  }


  QList<QString> ControlPoint::getCubeSerialNumbers() const {
    return cubeSerials;
  }


  void ControlPoint::ClearTrueupRejected() {
    if (cubeSerials.isEmpty()) {
      return;
    }
    for (const QString &serial : qAsConst(cubeSerials)) {
      measures.value(serial)->SetRejected(false);
    }
    SetRejected(false);
  }


  void ControlPoint::ZeroNumberOfRejectedMeasures() { numberOfRejectedMeasures = 0; }


  // The count is whatever the caller reports; it is not worked out from the measures' own rejected
  // flags, and ToFileEntry does not store it.
  void ControlPoint::SetNumberOfRejectedMeasures(int numRejected) {
    numberOfRejectedMeasures = numRejected;
  }


  int ControlPoint::GetNumberOfRejectedMeasures() const { return numberOfRejectedMeasures; }


  // The counterpart of the constructor from a file entry. Flags, sources and texts that hold
  // nothing are left out, and the reader then falls back on its starting values.
  ControlPointFileEntryV0002 ControlPoint::ToFileEntry() const {
    ControlPointFileEntryV0002 fileEntry;
    fileEntry.set_id(toEightBit(id).constData());
    const int fileType = fileTypeOf(type);
    if (fileType >= 0) {
      fileEntry.set_type(static_cast<ControlPointFileEntryV0002_PointType>(fileType));
    }

    const QString chooser = GetChooserName();
    if (!chooser.isEmpty()) fileEntry.set_choosername(toEightBit(chooser).constData());
    const QString when = GetDateTime();
    if (!when.isEmpty()) fileEntry.set_datetime(toEightBit(when).constData());
    if (editLock) fileEntry.set_editlock(true);
    if (ignore) fileEntry.set_ignore(true);
    if (trueupRejected) fileEntry.set_trueuprejected(true);

    // An implicit reference is not written, so reading the point makes AddMeasure choose one
    // again. Writing it would turn it into an explicit choice, because the reader passes the index
    // to SetRefMeasure.
    if (referenceMeasure_ && referenceExplicitlySet) {
      fileEntry.set_referenceindex(IndexOfRefMeasure());
    }

    // None is expressed by leaving the field out, which the reader restores through initialize.
    if (aprioriSurfacePointSource != SurfacePointSource::None) {
      fileEntry.set_apriorisurfpointsource(
          fileSourceOf(aprioriSurfacePointSource, SurfacePointSourceInFile));
    }
    if (!aprioriSurfacePointSourceFile.isEmpty()) {
      fileEntry.set_apriorisurfpointsourcefile(
          toEightBit(aprioriSurfacePointSourceFile).constData());
    }

    if (aprioriRadiusSource != RadiusSource::None) {
      fileEntry.set_aprioriradiussource(fileSourceOf(aprioriRadiusSource, RadiusSourceInFile));
    }
    if (!aprioriRadiusSourceFile.isEmpty()) {
      fileEntry.set_aprioriradiussourcefile(toEightBit(aprioriRadiusSourceFile).constData());
    }

    // The constraint flags are written along with a valid a priori point, since the reader ignores
    // them when its coordinates are missing.
    if (aprioriSurfacePoint.Valid()) {
      fileEntry.set_apriorix(aprioriSurfacePoint.GetX().meters());
      fileEntry.set_aprioriy(aprioriSurfacePoint.GetY().meters());
      fileEntry.set_aprioriz(aprioriSurfacePoint.GetZ().meters());
      addCovariance(aprioriSurfacePoint, fileEntry.mutable_aprioricovar());
      if (constraintStatus[LatitudeConstrained]) fileEntry.set_latitudeconstrained(true);
      if (constraintStatus[LongitudeConstrained]) fileEntry.set_longitudeconstrained(true);
      if (constraintStatus[RadiusConstrained]) fileEntry.set_radiusconstrained(true);
    }

    if (adjustedSurfacePoint.Valid()) {
      fileEntry.set_adjustedx(adjustedSurfacePoint.GetX().meters());
      fileEntry.set_adjustedy(adjustedSurfacePoint.GetY().meters());
      fileEntry.set_adjustedz(adjustedSurfacePoint.GetZ().meters());
      addCovariance(adjustedSurfacePoint, fileEntry.mutable_adjustedcovar());
    }

    // Written in the order of cubeSerials, because the reference index set above counts in that
    // order.
    for (const QString &serial : cubeSerials) {
      *fileEntry.add_measures() = measures.value(serial)->ToProtocolBuffer();
    }
    return fileEntry;
  }
}
