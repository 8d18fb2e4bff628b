/*
 * Keeps the state of one measure, guards its changes with the edit lock and carries it to and from
 * its file message. Each constructor first puts the fields in a known unset state, then fills in
 * what it was given. Lock-guarded setters ask IsEditLocked, and those that alter measured values
 * also call MeasureModified, which empties the chooser name and date-time so that their getters
 * fall back to the running program and the current time. SetIgnored is the one setter that reaches
 * out to the network, through the parent point. Unset numbers are Null, which the derived getters
 * pass on and ToProtocolBuffer leaves out of the message.
 */
#include "ControlMeasure.h"

#include <cmath>

#include "Application.h"
#include "ControlCubeGraphNode.h"
#include "ControlNet.h"
#include "ControlNetFileV0002.pb.h"
#include "ControlPoint.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "SharedTexts.h"
#include "SpecialPixel.h"

namespace Tavi {
  ControlMeasure::ControlMeasure() {
    InitializeToNull();
    p_measureType = Candidate;
    p_sample = 0.0;
    p_line = 0.0;
  }


  // Passes no shared text table, so this measure decodes texts of its own.
  ControlMeasure::ControlMeasure(const ControlPointFileEntryV0002_Measure &message)
      : ControlMeasure(message, nullptr) {
  }


  // The has_ tests keep an absent optional number Null, where a plain read would give the
  // message's default and make it look measured. The fields are written directly and not through
  // the setters, so a stored lock does not block the load and the stored chooser name and
  // date-time survive it.
  ControlMeasure::ControlMeasure(const ControlPointFileEntryV0002_Measure &message,
                                 SharedTexts *texts) {
    InitializeToNull();
    // Without a table the bytes are decoded as a C string, which ends at the first zero byte.
    const auto text = [texts](const std::string &bytes) {
      return texts ? texts->text(bytes) : fromEightBit(bytes.c_str());
    };
    p_serialNumber = text(message.serialnumber());
    p_chooserName = text(message.choosername());
    p_dateTime = text(message.datetime());
    p_measureType = static_cast<MeasureType>(message.type());
    p_editLock = message.editlock();
    p_ignore = message.ignore();
    p_trueupRejected = message.trueuprejected();
    p_sample = message.sample();
    p_line = message.line();
    if (message.has_diameter()) p_diameter = message.diameter();
    if (message.has_apriorisample()) p_aprioriSample = message.apriorisample();
    if (message.has_aprioriline()) p_aprioriLine = message.aprioriline();
    if (message.has_samplesigma()) p_sampleSigma = message.samplesigma();
    if (message.has_linesigma()) p_lineSigma = message.linesigma();
    if (message.has_sampleresidual()) p_sampleResidual = message.sampleresidual();
    if (message.has_lineresidual()) p_lineResidual = message.lineresidual();
    // Entries are appended as they come, without SetLogData's test for a type already present, so
    // a message that repeats a type gives a measure that repeats it too.
    p_loggedData.reserve(message.log_size());
    for (int i = 0; i < message.log_size(); ++i) {
      p_loggedData.append(ControlMeasureLogData(message.log(i)));
    }
  }


  // A QObject cannot be copied, so the base starts afresh, with no QObject parent and no signal
  // connections. The copy has no parent point and thus no network to inform, which is why the
  // ignore flag can be set directly here while assignment goes through SetIgnored.
  ControlMeasure::ControlMeasure(const ControlMeasure &other) : QObject() {
    InitializeToNull();
    copyValues(other);
    p_editLock = other.p_editLock;
    p_ignore = other.p_ignore;
    p_trueupRejected = other.p_trueupRejected;
  }


  // Drops only the link; the node belongs to others and is not deleted.
  ControlMeasure::~ControlMeasure() {
    associatedCSN = nullptr;
  }


  // The members have no initializers of their own, so a constructor must call this before anything
  // reads them. Sample and line start at 0.0, the other numbers at Null, which the shift and
  // residual getters recognise as not set.
  void ControlMeasure::InitializeToNull() {
    parentPoint = nullptr;
    associatedCSN = nullptr;
    p_measureType = Candidate;
    p_editLock = false;
    p_ignore = false;
    p_trueupRejected = false;
    p_sample = 0.0;
    p_line = 0.0;
    p_diameter = Null;
    p_aprioriSample = Null;
    p_aprioriLine = Null;
    p_sampleSigma = Null;
    p_lineSigma = Null;
    p_sampleResidual = Null;
    p_lineResidual = Null;
    p_camera = nullptr;
    p_focalPlaneMeasuredX = Null;
    p_focalPlaneMeasuredY = Null;
    p_focalPlaneComputedX = Null;
    p_focalPlaneComputedY = Null;
  }


  // The ignore flag goes through SetIgnored, so that a measure of a network
  // keeps the network's image graph current; the lock is cleared around it
  // for that and put back as the other measure has it. A measure of a point
  // in a network keeps its image, as SetCubeSerialNumber does.
  ControlMeasure &ControlMeasure::operator=(const ControlMeasure &other) {
    // Needed for more than speed: the lock is cleared below before the other measure's lock is
    // read, so assigning a locked measure to itself would otherwise unlock it.
    if (this == &other) {
      return *this;
    }
    // Comes before the first write, so an assignment that is refused leaves this measure as it
    // was.
    requireSerialKept(other.p_serialNumber);
    copyValues(other);
    p_editLock = false;
    SetIgnored(other.p_ignore);
    p_editLock = other.p_editLock;
    p_focalPlaneMeasuredX = other.p_focalPlaneMeasuredX;
    p_focalPlaneMeasuredY = other.p_focalPlaneMeasuredY;
    p_focalPlaneComputedX = other.p_focalPlaneComputedX;
    p_focalPlaneComputedY = other.p_focalPlaneComputedY;
    return *this;
  }


  //! What copies and assignments both take: all but the flags, the focal plane and the point.
  void ControlMeasure::copyValues(const ControlMeasure &other) {
    p_serialNumber = other.p_serialNumber;
    p_chooserName = other.p_chooserName;
    p_dateTime = other.p_dateTime;
    p_loggedData = other.p_loggedData;
    p_measureType = other.p_measureType;
    p_sample = other.p_sample;
    p_line = other.p_line;
    p_diameter = other.p_diameter;
    p_aprioriSample = other.p_aprioriSample;
    p_aprioriLine = other.p_aprioriLine;
    p_sampleSigma = other.p_sampleSigma;
    p_lineSigma = other.p_lineSigma;
    p_sampleResidual = other.p_sampleResidual;
    p_lineResidual = other.p_lineResidual;
    p_camera = other.p_camera;
    associatedCSN = other.associatedCSN;
  }


  // Compares the stored texts, not what the getters answer: an empty date-time differs from a
  // filled one even if GetDateTime would give the same text. Two unset numbers are equal, both
  // being Null. The camera, the logged data, the parent point and the graph node take no part.
  bool ControlMeasure::operator==(const ControlMeasure &other) const {
    return p_measureType == other.p_measureType && p_serialNumber == other.p_serialNumber &&
           p_chooserName == other.p_chooserName && p_dateTime == other.p_dateTime &&
           p_editLock == other.p_editLock && p_ignore == other.p_ignore &&
           p_trueupRejected == other.p_trueupRejected && p_sample == other.p_sample &&
           p_line == other.p_line && p_diameter == other.p_diameter &&
           p_aprioriSample == other.p_aprioriSample && p_aprioriLine == other.p_aprioriLine &&
           p_sampleSigma == other.p_sampleSigma && p_lineSigma == other.p_lineSigma &&
           p_sampleResidual == other.p_sampleResidual &&
           p_lineResidual == other.p_lineResidual &&
           p_focalPlaneMeasuredX == other.p_focalPlaneMeasuredX &&
           p_focalPlaneMeasuredY == other.p_focalPlaneMeasuredY &&
           p_focalPlaneComputedX == other.p_focalPlaneComputedX &&
           p_focalPlaneComputedY == other.p_focalPlaneComputedY;
  }


  bool ControlMeasure::operator!=(const ControlMeasure &other) const {
    return !(*this == other);
  }


  int ControlMeasure::SetAprioriLine(double aprioriLine) {
    return changeUnlessLocked(p_aprioriLine, aprioriLine);
  }


  int ControlMeasure::SetAprioriSample(double aprioriSample) {
    return changeUnlessLocked(p_aprioriSample, aprioriSample);
  }


  // Neither the lock nor the change marks apply: the camera is a link, not part of the
  // measurement.
  int ControlMeasure::SetCamera(Tavi::Camera *camera) {
    p_camera = camera;
    return 0;
  }


  // An empty name makes GetChooserName answer with the running program's name.
  int ControlMeasure::SetChooserName() {
    if (IsEditLocked()) return 1;
    p_chooserName = "";
    return 0;
  }


  int ControlMeasure::SetChooserName(QString name) {
    if (IsEditLocked()) return 1;
    p_chooserName = name;
    return 0;
  }


  int ControlMeasure::SetCoordinate(double sample, double line) {
    return SetCoordinate(sample, line, GetType());
  }


  // The lock is tested before anything is written, so position and type change together or not at
  // all. SetType tests it again, with the same outcome.
  int ControlMeasure::SetCoordinate(double sample, double line, MeasureType type) {
    if (IsEditLocked()) return 1;
    MeasureModified();
    p_sample = sample;
    p_line = line;
    SetType(type);
    return 0;
  }


  // A locked measure answers 1 before the network rule is looked at, so it does not throw. The
  // chooser name and date-time stay as they are.
  int ControlMeasure::SetCubeSerialNumber(QString newSerialNumber) {
    if (IsEditLocked()) return 1;
    requireSerialKept(newSerialNumber);
    p_serialNumber = newSerialNumber;
    return 0;
  }


  // The network's image graph holds a measure in the node of the image it
  // was added under and finds it there by its serial number: a measure that
  // changed images there would later be missed, or taken for another.
  void ControlMeasure::requireSerialKept(const QString &newSerialNumber) const {
    // Passes when there is no point, when the point is in no network, or when the serial number
    // stays the same. The last case lets a measure in a network be assigned from another measure
    // of the same image.
    if (parentPoint && parentPoint->Parent() && newSerialNumber != p_serialNumber) {
      throw IException(IException::ProgrammerError,
                       "The measure [" + p_serialNumber + "] of control point [" +
                           parentPoint->GetId() +
                           "] cannot change its serial number while the point belongs to a "
                           "network",
                       TAVI_FILEINFO);
    }
  }


  // Fixes the present time in the measure, whereas an empty date-time reads as a later time at
  // each call.
  int ControlMeasure::SetDateTime() {
    if (IsEditLocked()) return 1;
    p_dateTime = Application::DateTime();
    return 0;
  }


  int ControlMeasure::SetDateTime(QString newDateTime) {
    if (IsEditLocked()) return 1;
    p_dateTime = newDateTime;
    return 0;
  }


  int ControlMeasure::SetDiameter(double diameter) {
    return changeUnlessLocked(p_diameter, diameter);
  }


  // Not subject to the lock itself, or a locked measure could never be unlocked. It sets only the
  // measure's own lock: for the reference measure of a locked point, IsEditLocked stays true after
  // SetEditLock(false).
  int ControlMeasure::SetEditLock(bool editLock) {
    p_editLock = editLock;
    return 0;
  }


  // Focal-plane values can be written on a locked measure and do not mark it as changed.
  int ControlMeasure::SetFocalPlaneMeasured(double x, double y) {
    p_focalPlaneMeasuredX = x;
    p_focalPlaneMeasuredY = y;
    return 0;
  }


  int ControlMeasure::SetFocalPlaneComputed(double x, double y) {
    p_focalPlaneComputedX = x;
    p_focalPlaneComputedY = y;
    return 0;
  }


  // Setting the flag to the value it already has answers 0 and keeps the chooser name and
  // date-time. A real change marks the measure and, when its point is in a network and not itself
  // ignored, updates the network's image graph. For example, going from false to true there calls
  // measureIgnored and then emitNetworkStructureModified.
  int ControlMeasure::SetIgnored(bool newIgnoreStatus) {
    if (IsEditLocked()) return 1;
    const bool oldStatus = p_ignore;
    p_ignore = newIgnoreStatus;
    if (oldStatus == newIgnoreStatus) {
      return 0;
    }
    MeasureModified();

    // The tests run left to right, so the point is known to exist before it is asked anything. The
    // new flag is already stored when the function ends here.
    if (!parentPoint || parentPoint->IsIgnored() || !parentPoint->Parent()) {
      return 0;
    }
    // The flag was changed above, so the network finds the new value if it asks this measure.
    ControlNet *network = parentPoint->Parent();
    if (newIgnoreStatus) {
      network->measureIgnored(this);
    }
    else {
      network->measureUnIgnored(this);
    }
    // Comes after the graph update, so that whoever reacts to the signal meets a graph that
    // already reflects the new flag.
    network->emitNetworkStructureModified();
    return 0;
  }


  int ControlMeasure::SetLineSigma(double lineSigma) {
    return changeUnlessLocked(p_lineSigma, lineSigma);
  }


  // Does not ask for the lock, so a locked measure can be rejected or taken back, and it is marked
  // as changed even when the value stays the same.
  int ControlMeasure::SetRejected(bool rejected) {
    MeasureModified();
    p_trueupRejected = rejected;
    return 0;
  }


  // Residuals are results and not a choice of position, so the lock does not hold them back. They
  // still clear the chooser name and date-time.
  int ControlMeasure::SetResidual(double sampleResidual, double lineResidual) {
    MeasureModified();
    p_sampleResidual = sampleResidual;
    p_lineResidual = lineResidual;
    return 0;
  }


  int ControlMeasure::SetSampleSigma(double sampleSigma) {
    return changeUnlessLocked(p_sampleSigma, sampleSigma);
  }


  int ControlMeasure::SetType(MeasureType type) {
    if (IsEditLocked()) return 1;
    MeasureModified();
    p_measureType = type;
    return 0;
  }


  // The shared path of the single-number setters, which hand over the field to change by
  // reference. On a locked measure it answers 1 with both the field and the change marks
  // untouched.
  int ControlMeasure::changeUnlessLocked(double &member, double value) {
    if (IsEditLocked()) return 1;
    MeasureModified();
    member = value;
    return 0;
  }


  void ControlMeasure::MeasureModified() {
    // One shared empty text: every residual of every iteration marks its measure.
    static const QString empty = QStringLiteral("");
    p_dateTime = empty;
    p_chooserName = empty;
  }


  // Replaces the entry of the same type or appends a new one, so this path adds no second entry of
  // a type. Invalid data is refused before the list is touched.
  void ControlMeasure::SetLogData(ControlMeasureLogData data) {
    if (!data.IsValid()) {
      throw IException(IException::ProgrammerError,
                       "Cannot set log data with invalid information stored in the "
                       "ControlMeasureLogData",
                       TAVI_FILEINFO);
    }
    if (HasLogData(data.GetDataType())) {
      UpdateLogData(data);
    }
    else {
      p_loggedData.append(data);
    }
  }


  // Overwrites every entry of the type, so repeated entries read from a message end up alike. It
  // never adds one: a type not present throws.
  void ControlMeasure::UpdateLogData(ControlMeasureLogData newLogData) {
    bool updated = false;
    for (ControlMeasureLogData &entry : p_loggedData) {
      if (entry.GetDataType() == newLogData.GetDataType()) {
        entry = newLogData;
        updated = true;
      }
    }
    if (!updated) {
      const QString name = newLogData.DataTypeToName(newLogData.GetDataType());
      throw IException(IException::ProgrammerError,
                       "Unable to update the log data for [" + name +
                           "] because this control measure does not have log data for this "
                           "value. Please use SetLogData instead",
                       TAVI_FILEINFO);
    }
  }


  void ControlMeasure::DeleteLogData(long dataType) {
    // Runs from the end because removing an entry shifts the later ones down. With types A, B, A
    // and A to delete, index 2 goes, 1 stays and 0 goes; a forward loop could step over an entry
    // that moved into the freed place.
    for (int i = p_loggedData.size() - 1; i >= 0; --i) {
      if (p_loggedData[i].GetDataType() == dataType) {
        p_loggedData.remove(i);
      }
    }
  }


  bool ControlMeasure::HasLogData(long dataType) const {
    for (const ControlMeasureLogData &entry : p_loggedData) {
      if (entry.GetDataType() == dataType) {
        return true;
      }
    }
    return false;
  }


  ControlMeasureLogData ControlMeasure::GetLogData(long dataType) const {
    for (const ControlMeasureLogData &entry : p_loggedData) {
      if (entry.GetDataType() == dataType) {
        return entry;
      }
    }
    // Not an error: the caller learns from the entry's own validity that nothing was logged.
    return ControlMeasureLogData(static_cast<ControlMeasureLogData::NumericLogDataType>(dataType));
  }


  // An absent type gives an invalid QVariant, which tells it apart from a logged zero. With
  // repeated entries the first one counts, as in GetLogData.
  QVariant ControlMeasure::GetLogValue(long dataType) const {
    for (const ControlMeasureLogData &entry : p_loggedData) {
      if (entry.GetDataType() == dataType) {
        return entry.GetValue();
      }
    }
    return QVariant();
  }


  double ControlMeasure::GetAprioriLine() const { return p_aprioriLine; }
  double ControlMeasure::GetAprioriSample() const { return p_aprioriSample; }
  Tavi::Camera *ControlMeasure::Camera() const { return p_camera; }


  // The fallback is worked out at the call and not stored, so the measure itself keeps an empty
  // name.
  QString ControlMeasure::GetChooserName() const {
    if (p_chooserName != "") {
      return p_chooserName;
    }
    return FileName(Application::Name()).name();
  }


  QString ControlMeasure::GetCubeSerialNumber() const { return p_serialNumber; }


  // With no stored date-time, two calls at different moments can give different texts; SetDateTime
  // stores one to keep.
  QString ControlMeasure::GetDateTime() const {
    if (p_dateTime != "") {
      return p_dateTime;
    }
    return Application::DateTime();
  }


  double ControlMeasure::GetDiameter() const { return p_diameter; }


  // The point's lock covers only its reference measure, found by comparing addresses; the point's
  // other measures answer with their own lock.
  bool ControlMeasure::IsEditLocked() const {
    if (parentPoint && parentPoint->IsEditLocked() && parentPoint->referenceMeasure() == this) {
      return true;
    }
    return p_editLock;
  }


  bool ControlMeasure::IsIgnored() const { return p_ignore; }
  bool ControlMeasure::IsMeasured() const { return p_measureType != Candidate; }


  bool ControlMeasure::IsRegistered() const {
    return p_measureType == RegisteredPixel || p_measureType == RegisteredSubPixel;
  }


  bool ControlMeasure::IsRejected() const { return p_trueupRejected; }
  double ControlMeasure::GetFocalPlaneMeasuredX() const { return p_focalPlaneMeasuredX; }
  double ControlMeasure::GetFocalPlaneMeasuredY() const { return p_focalPlaneMeasuredY; }
  double ControlMeasure::GetFocalPlaneComputedX() const { return p_focalPlaneComputedX; }
  double ControlMeasure::GetFocalPlaneComputedY() const { return p_focalPlaneComputedY; }
  double ControlMeasure::GetLine() const { return p_line; }
  double ControlMeasure::GetLineResidual() const { return p_lineResidual; }
  double ControlMeasure::GetLineSigma() const { return p_lineSigma; }


  // IsSpecial catches the whole family of special pixel values, not just Null, so none of them
  // enters the square root as a number. Residuals of 0.6 and 0.8 give 1.0.
  double ControlMeasure::GetResidualMagnitude() const {
    if (IsSpecial(p_sampleResidual) || IsSpecial(p_lineResidual)) {
      return Null;
    }
    return std::sqrt(p_sampleResidual * p_sampleResidual + p_lineResidual * p_lineResidual);
  }


  double ControlMeasure::GetSample() const { return p_sample; }
  double ControlMeasure::GetSampleResidual() const { return p_sampleResidual; }
  double ControlMeasure::GetSampleSigma() const { return p_sampleSigma; }
  ControlMeasure::MeasureType ControlMeasure::GetType() const { return p_measureType; }


  QString ControlMeasure::GetMeasureTypeString() const {
    return MeasureTypeToString(p_measureType);
  }


  // A measure outside any point has no id to give, so this throws; check Parent() first where that
  // can happen.
  QString ControlMeasure::GetPointId() const {
    if (!parentPoint) {
      throw IException(IException::UserError, "Measure has no containing point",
                       TAVI_FILEINFO);
    }
    return parentPoint->GetId();
  }


  // Measured minus a priori, so a sample of 10.5 with an a priori 10.0 gives 0.5. Null when either
  // is unset, since subtracting Null would give a meaningless number.
  double ControlMeasure::GetSampleShift() const {
    return (p_sample != Null && p_aprioriSample != Null) ? p_sample - p_aprioriSample : Null;
  }


  double ControlMeasure::GetLineShift() const {
    return (p_line != Null && p_aprioriLine != Null) ? p_line - p_aprioriLine : Null;
  }


  // The length of the shift, Null unless both parts are known: shifts of 1.5 and 2.0 give 2.5.
  double ControlMeasure::GetPixelShift() const {
    const double sampleShift = GetSampleShift();
    const double lineShift = GetLineShift();
    if (sampleShift == Null || lineShift == Null) {
      return Null;
    }
    return std::sqrt(sampleShift * sampleShift + lineShift * lineShift);
  }


  // These names must match the ones GetMeasureData compares with, letter case included; a name
  // added only here would make that method throw.
  QStringList ControlMeasure::GetMeasureDataNames() {
    return QStringList{"SampleResidual", "LineResidual", "Type", "IsMeasured", "IsRegistered",
                       "Ignore"};
  }


  // Answers everything as a double: a RegisteredSubPixel type gives 3.0 and flags give 1.0 or 0.0.
  // Unset residuals come back as Null, which callers have to sort out before computing with them.
  double ControlMeasure::GetMeasureData(QString data) const {
    if (data == "SampleResidual") return p_sampleResidual;
    if (data == "LineResidual") return p_lineResidual;
    if (data == "Type") return p_measureType;
    if (data == "IsMeasured") return IsMeasured() ? 1.0 : 0.0;
    if (data == "IsRegistered") return IsRegistered() ? 1.0 : 0.0;
    if (data == "Ignore") return p_ignore ? 1.0 : 0.0;
    throw IException(IException::ProgrammerError,
                     data + " passed to GetMeasureData but is invalid", TAVI_FILEINFO);
  }


  // Takes one field at a time. The enumerators are powers of two, but a combination such as
  // AprioriLine with AprioriSample, 3, matches no case and ends in the exception.
  bool ControlMeasure::IsStatisticallyRelevant(DataField field) const {
    switch (field) {
      case AprioriLine:
      case AprioriSample:
      case ChooserName:
      case CubeSerialNumber:
      case Coordinate:
      case Diameter:
      case Rejected:
      case FocalPlaneMeasured:
      case LineSigma:
      case SampleSigma:
      case LineResidual:
      case SampleResidual:
        return true;
      case DateTime:
      case EditLock:
      case Ignore:
      case LogData:
      case Type:
        return false;
    }
    throw IException(IException::ProgrammerError,
                     "Cannot test IsStatisticallyRelevant on Measure Data [" +
                         toString(static_cast<int>(field)) + "]",
                     TAVI_FILEINFO);
  }


  // Shows the stored chooser name and date-time, which are empty after a change, and not the
  // fallbacks of the getters. Numbers keep six significant digits, so 1234.5678 prints as 1234.57,
  // too coarse to restore a measure from.
  QList<QStringList> ControlMeasure::PrintableClassData() const {
    auto number = [](double value) { return QString::number(value, 'g', 6); };
    return QList<QStringList>{{"AprioriLine", number(p_aprioriLine)},
                              {"AprioriSample", number(p_aprioriSample)},
                              {"ChooserName", p_chooserName},
                              {"CubeSerialNumber", p_serialNumber},
                              {"DateTime", p_dateTime},
                              {"Line", number(p_line)},
                              {"LineResidual", number(p_lineResidual)},
                              {"LineSigma", number(p_lineSigma)},
                              {"Sample", number(p_sample)},
                              {"SampleResidual", number(p_sampleResidual)},
                              {"SampleSigma", number(p_sampleSigma)},
                              {"ResidualMagnitude", number(GetResidualMagnitude())},
                              {"MeasureType", GetMeasureTypeString()}};
  }


  // Fields at their unset value are left out, which the reading constructor's has_ tests turn back
  // into Null. Camera, focal-plane values and the links to point and node are not written.
  ControlPointFileEntryV0002_Measure ControlMeasure::ToProtocolBuffer() const {
    ControlPointFileEntryV0002_Measure message;
    message.set_serialnumber(toEightBit(p_serialNumber).constData());
    // A type outside the four known ones is not written, leaving the message's type unset.
    if (p_measureType >= Candidate && p_measureType <= RegisteredSubPixel) {
      message.set_type(static_cast<ControlPointFileEntryV0002_Measure_MeasureType>(p_measureType));
    }

    // The getters are used on purpose: a changed measure has empty texts, and here they become the
    // name of the program that writes it and the time of writing.
    const QString chooser = GetChooserName();
    if (!chooser.isEmpty()) message.set_choosername(toEightBit(chooser).constData());
    const QString dateTime = GetDateTime();
    if (!dateTime.isEmpty()) message.set_datetime(toEightBit(dateTime).constData());
    if (IsEditLocked()) message.set_editlock(true);
    if (p_ignore) message.set_ignore(true);
    if (p_trueupRejected) message.set_trueuprejected(true);

    if (p_sample != 0.0) message.set_sample(p_sample);
    if (p_line != 0.0) message.set_line(p_line);
    if (p_sampleResidual != Null) message.set_sampleresidual(p_sampleResidual);
    if (p_lineResidual != Null) message.set_lineresidual(p_lineResidual);
    if (p_diameter != Null) message.set_diameter(p_diameter);
    if (p_aprioriSample != Null) message.set_apriorisample(p_aprioriSample);
    if (p_aprioriLine != Null) message.set_aprioriline(p_aprioriLine);
    if (p_sampleSigma != Null) message.set_samplesigma(p_sampleSigma);
    if (p_lineSigma != Null) message.set_linesigma(p_lineSigma);

    for (const ControlMeasureLogData &entry : p_loggedData) {
      *message.add_log() = entry.ToProtocolBuffer();
    }
    return message;
  }


  // A value outside the four enumerators matches no case and reaches the exception, so no caller
  // gets an empty name.
  QString ControlMeasure::MeasureTypeToString(MeasureType type) {
    switch (type) {
      case Candidate:
        return "Candidate";
      case Manual:
        return "Manual";
      case RegisteredPixel:
        return "RegisteredPixel";
      case RegisteredSubPixel:
        return "RegisteredSubPixel";
    }
    throw IException(IException::ProgrammerError,
                     "Measure type [" + toString(static_cast<int>(type)) +
                         "] cannot be converted to a string",
                     TAVI_FILEINFO);
  }


  // Reads back what MeasureTypeToString writes, in any letter case: "REGISTEREDPIXEL" gives
  // RegisteredPixel. The whole text must match, so surrounding blanks make it throw.
  ControlMeasure::MeasureType ControlMeasure::StringToMeasureType(QString str) {
    const QString lower = str.toLower();
    if (lower == "candidate") return Candidate;
    if (lower == "manual") return Manual;
    if (lower == "registeredpixel") return RegisteredPixel;
    if (lower == "registeredsubpixel") return RegisteredSubPixel;
    throw IException(IException::ProgrammerError,
                     "String [" + str + "] can not be converted to a MeasureType",
                     TAVI_FILEINFO);
  }
}
