/*
 * Turns a binary network with its separate measure log into PVL. Read takes the place of each
 * message from the label, parses the network and then the log through one input, and throws unless
 * both are complete. toPvl later works from the two stored messages alone, walking points and
 * measures by index and handing each measure the log entry at the same position. Called before
 * Read, it renders a network without points.
 */
#include "ControlNetFileV0001.h"

#include <google/protobuf/io/coded_stream.h>

#include "ControlMeasureLogData.h"
#include "ControlNetFileInput.h"
#include "ControlNetFileV0001.pb.h"
#include "ControlNetPvlRendering.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {
  namespace {
    using Rendering = ControlNetPvlRendering;
    using Point = ControlNetFileProtoV0001_PBControlPoint;
    using Measure = ControlNetFileProtoV0001_PBControlPoint_PBControlMeasure;
    using MeasureLog = ControlNetLogDataProtoV0001_Point_Measure;

    //! The stretch of the file that the label's two keywords name, as a start and a size.
    void stretchOf(const PvlObject &object, long long &start, long long &bytes) {
      // Only the first value of each keyword is used; the pair comes from the file and is untested
      // until parseStretch passes it to holds.
      start = toBigInt(object.findKeyword("StartByte")[0]);
      bytes = toBigInt(object.findKeyword("Bytes")[0]);
    }


    /**
     * Parses one whole message from its stretch; false when the stretch or
     * the message is bad, a message without its required fields included.
     */
    bool parseStretch(ControlNetFileInput &input, long long start, long long bytes,
                      google::protobuf::MessageLite &message) {
      if (!input.holds(start, bytes)) {
        return false;
      }
      google::protobuf::io::CodedInputStream &coded = input.inputAt(start);
      // The limit keeps the parser inside this stretch, so bytes of a following message are not
      // taken for fields. The cast loses nothing, since holds refuses a size beyond INT_MAX.
      coded.PushLimit(static_cast<int>(bytes));
      // The partial parse leaves the test for required fields to IsInitialized, so a missing one
      // comes back as false without the library logging it.
      return message.ParsePartialFromCodedStream(&coded) && message.IsInitialized();
    }


    void addCoordinates(PvlObject &object, const QString &prefix, double x, double y, double z) {
      object += PvlKeyword(prefix + "X", Rendering::number(x), "meters");
      object += PvlKeyword(prefix + "Y", Rendering::number(y), "meters");
      object += PvlKeyword(prefix + "Z", Rendering::number(z), "meters");
    }


    void addNumber(PvlGroup &group, const QString &name, bool present, double value,
                   const QString &unit = "") {
      if (present) {
        group += PvlKeyword(name, Rendering::number(value), unit);
      }
    }


    //! The logged numbers of a measure; an entry whose type has no name is left out.
    void addLog(PvlGroup &group, const MeasureLog *log) {
      if (!log) {
        return;
      }
      for (const ControlNetLogDataProtoV0001_Point_Measure_DataEntry &entry :
           log->loggedmeasuredata()) {
        // An entry that cannot be turned into a keyword is passed over, and the rest of the
        // measure's log is still rendered.
        try {
          const PvlKeyword keyword = ControlMeasureLogData(entry).ToKeyword();
          if (!keyword.name().isEmpty()) {
            group += keyword;
          }
        }
        catch (IException &) {
        }
      }
    }


    void renderMeasure(const Measure &measure, const MeasureLog *log, bool reference,
                       PvlGroup &group) {
      group += PvlKeyword("SerialNumber", Rendering::text(measure.serialnumber()));
      // A type outside 1 to 4 gives no MeasureType keyword at all, rather than one with an empty
      // value.
      if (measure.type() >= 1 && measure.type() <= 4) {
        group += PvlKeyword("MeasureType",
                            QString::fromStdString(
                                ControlNetFileProtoV0001_PBControlPoint_PBControlMeasure_MeasureType_Name(
                                    measure.type())));
      }
      group += PvlKeyword("ChooserName", Rendering::text(measure.choosername()));
      group += PvlKeyword("DateTime", Rendering::text(measure.datetime()));
      Rendering::addFlag(group, "EditLock", measure.editlock());
      Rendering::addFlag(group, "Ignore", measure.ignore());
      if (measure.has_measurement()) {
        const ControlNetFileProtoV0001_PBControlPoint_PBControlMeasure_PBMeasure &position =
            measure.measurement();
        // Sample and Line carry no presence test of their own: once the measurement exists, both
        // are written. The residuals and the numbers below them appear only when set.
        addNumber(group, "Sample", true, position.sample());
        addNumber(group, "Line", true, position.line());
        addNumber(group, "SampleResidual", position.has_sampleresidual(),
                  position.sampleresidual(), "pixels");
        addNumber(group, "LineResidual", position.has_lineresidual(), position.lineresidual(),
                  "pixels");
      }
      addNumber(group, "Diameter", measure.has_diameter(), measure.diameter());
      addNumber(group, "AprioriSample", measure.has_apriorisample(), measure.apriorisample());
      addNumber(group, "AprioriLine", measure.has_aprioriline(), measure.aprioriline());
      addNumber(group, "SampleSigma", measure.has_samplesigma(), measure.samplesigma());
      addNumber(group, "LineSigma", measure.has_linesigma(), measure.linesigma());
      addLog(group, log);
      Rendering::addFlag(group, "Reference", reference);
    }


    /**
     * The log message parallels the network's points and measures; where it
     * holds fewer of either, the measures without a log entry have an empty log.
     */
    void renderPoint(const Point &point, const ControlNetLogDataProtoV0001_Point *log,
                     PvlObject &object) {
      const QString id = Rendering::text(point.id());
      Rendering::addPointKeywords(object, point.type() == Point::Ground ? "Ground" : "Tie", point);
      // The x coordinate answers for all three. A covariance is rendered only beside its
      // coordinates, so one without apriorix leaves no matrix, though it still counts for the
      // flags below.
      if (point.has_apriorix()) {
        addCoordinates(object, "Apriori", point.apriorix(), point.aprioriy(), point.aprioriz());
        if (point.aprioricovar_size() > 0) {
          object += Rendering::covariance("AprioriCovarianceMatrix", point.aprioricovar().data(),
                                          point.aprioricovar_size(), id);
        }
      }
      // One covariance of either kind is enough to let the constraint flags through. With both
      // lists empty, each flag is passed on as false whatever the message holds.
      const bool hasCovariance = point.aprioricovar_size() > 0 || point.adjustedcovar_size() > 0;
      Rendering::addFlag(object, "LatitudeConstrained",
                         hasCovariance && point.latitudeconstrained());
      Rendering::addFlag(object, "LongitudeConstrained",
                         hasCovariance && point.longitudeconstrained());
      Rendering::addFlag(object, "RadiusConstrained", hasCovariance && point.radiusconstrained());
      if (point.has_adjustedx()) {
        addCoordinates(object, "Adjusted", point.adjustedx(), point.adjustedy(),
                       point.adjustedz());
        if (point.adjustedcovar_size() > 0) {
          object += Rendering::covariance("AdjustedCovarianceMatrix",
                                          point.adjustedcovar().data(),
                                          point.adjustedcovar_size(), id);
        }
      }

      // The groups are all added empty and then filled where they stand:
      // the object's list copies what it holds as it grows.
      for (int m = 0; m < point.measures_size(); ++m) {
        object.addGroup(PvlGroup("ControlMeasure"));
      }
      for (int m = 0; m < point.measures_size(); ++m) {
        const MeasureLog *measureLog =
            (log && m < log->measures_size()) ? &log->measures(m) : nullptr;
        // The index counts from zero: 2 marks the third measure. It is tested for presence first,
        // since an unset field's default could otherwise mark a measure nobody chose.
        renderMeasure(point.measures(m), measureLog,
                      point.has_referenceindex() && point.referenceindex() == m, object.group(m));
      }
    }
  }


  ControlNetFileV0001::ControlNetFileV0001()
      : p_network(new ControlNetFileProtoV0001), p_logData(new ControlNetLogDataProtoV0001) {
  }


  ControlNetFileV0001::~ControlNetFileV0001() = default;


  void ControlNetFileV0001::Read(const Pvl &label, const FileName &file) {
    ControlNetFileInput input(file.expanded());
    Read(label, input, file);
  }


  void ControlNetFileV0001::Read(const Pvl &label, ControlNetFileInput &input,
                                 const FileName &file) {
    const PvlObject &protoBuffer = label.findObject("ProtoBuffer");
    long long coreStart = 0;
    long long coreBytes = 0;
    stretchOf(protoBuffer.findObject("Core"), coreStart, coreBytes);

    // Tested apart from the parse: an unopened input has size 0, so holds would refuse any stretch
    // with bytes in it and the failure would look like a damaged message.
    if (!input.isOpen()) {
      throw IException(IException::ProgrammerError, "Failed to open PB file" + file.name(),
                       TAVI_FILEINFO);
    }

    bool parsed = false;
    // A throw and a plain refusal end in the same user error; only the refusal carries a cause
    // beneath it that names the file.
    try {
      parsed = parseStretch(input, coreStart, coreBytes, *p_network);
    }
    catch (...) {
      throw IException(IException::UserError, "Cannot parse binary PB file", TAVI_FILEINFO);
    }
    if (!parsed) {
      const IException cause(IException::ProgrammerError,
                             "Failed to read input PB file " + file.name(), TAVI_FILEINFO);
      throw IException(cause, IException::UserError, "Cannot parse binary PB file",
                       TAVI_FILEINFO);
    }

    long long logStart = 0;
    long long logBytes = 0;
    stretchOf(protoBuffer.findObject("LogData"), logStart, logBytes);
    bool logParsed = false;
    try {
      // Taking a new input for the log discards the one for the network, which is finished with:
      // p_network holds its own copy of what was parsed.
      logParsed = parseStretch(input, logStart, logBytes, *p_logData);
    }
    catch (...) {
    }
    // The log is not optional: a network that parsed well is still refused when its log does not,
    // whether the log's parse threw or returned false.
    if (!logParsed) {
      throw IException(IException::UserError, "Cannot parse binary PB file's log data",
                       TAVI_FILEINFO);
    }
  }


  void ControlNetFileV0001::Write(const FileName &) const {
  }


  Pvl ControlNetFileV0001::toPvl() const {
    Pvl pvl;
    pvl.addObject(PvlObject("ControlNetwork"));
    PvlObject &network = pvl.object(0);
    const ControlNetFileProtoV0001 &message = *p_network;
    Rendering::addHeader(network, message.networkid(), message.targetname(), message.username(),
                         message.created(), message.lastmodified(), message.description(), "1");
    // All points are added before any is filled, because network.object(p) refers into a list that
    // copies its entries as it grows.
    for (int p = 0; p < message.points_size(); ++p) {
      network.addObject(PvlObject("ControlPoint"));
    }
    for (int p = 0; p < message.points_size(); ++p) {
      // A log with fewer points than the network is accepted; the points past its end get no log.
      // With 5 points and 3 in the log, points 3 and 4 receive null.
      renderPoint(message.points(p), p < p_logData->points_size() ? &p_logData->points(p) : nullptr,
                  network.object(p));
    }
    return pvl;
  }
}
