/*
 * Reads, writes and renders a network stored as a label area of fixed size, one header message and
 * then the point messages back to back. The header lists the byte size of each point, and both
 * directions rest on that list: Read steps through the points by it, and Write rebuilds it before
 * anything is put out. Between the two, callers work on the messages through HeaderMessage and
 * PointMessages. toPvl renders whatever the messages hold at that moment, and fails if the radii
 * of a named target cannot be found.
 */
#include "ControlNetFileV0002.h"

#include <climits>
#include <sstream>

#include <QSaveFile>

#include <google/protobuf/io/coded_stream.h>

#include "ControlCovariance.h"
#include "ControlMeasureLogData.h"
#include "ControlNetFileInput.h"
#include "ControlNetFileV0002.pb.h"
#include "ControlNetPvlRendering.h"
#include "Displacement.h"
#include "Distance.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "NaifStatus.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SurfacePoint.h"
#include "TProjection.h"

namespace Tavi {
  namespace {
    //! The label area before the header message; HeaderStartByte is always this.
    const long long LabelAreaBytes = 65536;
    //! A coded input serves this many point messages before a fresh one takes over.
    const int PointsPerInput = 50000;
    //! Messages are written to the file in pieces of about this size.
    const size_t WriteChunkBytes = 4 << 20;

    QString failedToWrite(const FileName &file) {
      return "Failed to write output control network file [" + file.name() + "]";
    }

    /**
     * A failure of the file itself, not of the network: it names the whole
     * path, since the folder or the disk is at fault, and gives the system's
     * reason beneath.
     */
    IException fileFailure(const QString &path, const QFileDevice &output) {
      return IException(IException(IException::IoError, output.errorString(), TAVI_FILEINFO),
                        IException::IoError,
                        "Failed to write output control network file [" + path + "]",
                        TAVI_FILEINFO);
    }

    /**
     * Parses the header and the point messages. False when the label's
     * sizes do not describe stretches of this file or the header does not
     * parse; every size is tested before any point is allocated.
     */
    bool readMessages(ControlNetFileInput &input, long long headerStart, long long headerBytes,
                      ControlNetFileHeaderV0002 &header,
                      std::vector<ControlPointFileEntryV0002> &points) {
      // Has to come before the cast below: holds refuses a size that does not fit an int, or one
      // that runs past the end.
      if (!input.holds(headerStart, headerBytes)) {
        return false;
      }
      google::protobuf::io::CodedInputStream &headerInput = input.inputAt(headerStart);
      headerInput.PushLimit(static_cast<int>(headerBytes));
      // Parsed partially and then checked, so that a header without its
      // required fields is refused without a log line from the library.
      if (!header.ParsePartialFromCodedStream(&headerInput) || !header.IsInitialized()) {
        return false;
      }

      // The points begin where the header ends: a header of 200 bytes at 65536 puts the first at
      // 65736. The label's PointsStartByte and PointsBytes are not consulted.
      const long long pointsStart = headerStart + headerBytes;
      const google::protobuf::RepeatedField<google::protobuf::int32> &sizes =
          header.pointmessagesizes();
      long long end = pointsStart;
      for (const google::protobuf::int32 size : sizes) {
        // Each size is held against what is left, so the running sum cannot overflow. In a file of
        // 1000 bytes with points from 900, sizes 60 and 50 are refused, as only 40 bytes remain
        // for the second. Bytes after the last point are allowed.
        if (size < 0 || size > input.size() - end) {
          return false;
        }
        end += size;
      }
      points.reserve(points.size() + sizes.size());

      // Each point is parsed within its own bytes and the input then moved
      // to the end of them, so a point that does not parse leaves the
      // points after it where they are. A fresh input starts every
      // PointsPerInput points, and sooner where the points so far would
      // pass its total-bytes limit.
      long long position = pointsStart;
      int next = 0;
      while (next < sizes.size()) {
        google::protobuf::io::CodedInputStream &pointInput = input.inputAt(position);
        long long batchBytes = 0;
        for (int inBatch = 0; next < sizes.size() && inBatch < PointsPerInput; ++inBatch) {
          const int size = sizes.Get(next);
          // A first message is let in whatever its size, so that every pass of the outer loop
          // moves on. Otherwise the batch ends early: with 536870000 bytes read, a point of 1000
          // would pass the limit of 536870912 and waits for the next input.
          if (inBatch > 0 && batchBytes + size > ControlNetFileInput::TotalBytesLimit) {
            break;
          }
          points.emplace_back();
          ControlPointFileEntryV0002 &point = points.back();
          const google::protobuf::io::CodedInputStream::Limit outer = pointInput.PushLimit(size);
          // The result goes unchecked: whatever fields were read stay in the entry, which keeps
          // points and sizes matched one to one.
          point.ParsePartialFromCodedStream(&pointInput);
          // Nothing is left to skip after a point that used all its bytes. If one of 120 bytes
          // stops after 45, the other 75 are skipped here, still under its own limit, before the
          // outer limit is restored.
          pointInput.Skip(pointInput.BytesUntilLimit());
          pointInput.PopLimit(outer);

          // The obsolete types become Constrained in memory when they carry an a priori
          // covariance. Without one the type stays, and renderPoint shows it as Free.
          if ((point.type() == ControlPointFileEntryV0002::obsolete_Tie ||
               point.type() == ControlPointFileEntryV0002::obsolete_Ground) &&
              point.aprioricovar_size() > 0) {
            point.set_type(ControlPointFileEntryV0002::Constrained);
          }
          position += size;
          batchBytes += size;
          ++next;
        }
      }
      return true;
    }


    /**
     * Collects serialized messages and hands them to the file in large
     * pieces; a message larger than a piece goes to the file on its own.
     * Messages must have their sizes cached (ByteSizeLong) beforehand.
     */
    class ChunkedWriter {
      public:
        explicit ChunkedWriter(QSaveFile &file) : m_file(file) {
          m_chunk.reserve(WriteChunkBytes);
        }

        bool append(const char *bytes, size_t count) {
          // Room is made before the new bytes go in, which also keeps the order in the file when a
          // large piece is written directly. With 4000000 bytes held, 300000 more would pass
          // 4194304, so the held ones go out first.
          if (m_chunk.size() + count > WriteChunkBytes && !flush()) {
            return false;
          }
          if (count > WriteChunkBytes) {
            return writeAll(bytes, count);
          }
          m_chunk.insert(m_chunk.end(), bytes, bytes + count);
          return true;
        }

        // The size must be the message's cached one: it fixes the space set aside, and the
        // serializer writes by the cached sizes without testing for the end of that space.
        bool append(const google::protobuf::MessageLite &message, size_t size) {
          if (m_chunk.size() + size > WriteChunkBytes && !flush()) {
            return false;
          }
          if (size > WriteChunkBytes) {
            std::vector<char> own(size);
            message.SerializeWithCachedSizesToArray(reinterpret_cast<uint8_t *>(own.data()));
            return writeAll(own.data(), size);
          }
          const size_t at = m_chunk.size();
          m_chunk.resize(at + size);
          message.SerializeWithCachedSizesToArray(reinterpret_cast<uint8_t *>(m_chunk.data() + at));
          return true;
        }

        // Must be called once after the last append, or the tail stays in memory. With nothing
        // collected it succeeds without a write. The buffer is emptied even after a failure, so a
        // false result is final.
        bool flush() {
          const bool written = writeAll(m_chunk.data(), m_chunk.size());
          m_chunk.clear();
          return written;
        }

      private:
        bool writeAll(const char *bytes, size_t count) {
          while (count > 0) {
            // The file may take fewer bytes than offered, so the rest is offered again. A result
            // of 0 counts as failure, since repeating it could go on forever.
            const qint64 written = m_file.write(bytes, static_cast<qint64>(count));
            if (written <= 0) {
              return false;
            }
            bytes += written;
            count -= static_cast<size_t>(written);
          }
          return true;
        }

        // Borrowed: the file must outlive the writer, which neither opens nor commits it.
        QSaveFile &m_file;
        std::vector<char> m_chunk;
    };


    /**
     * A header string as the label's informational group shows it: its
     * letters, with control characters, which would end or break a label
     * line, shown as "?". The string itself is kept whole in the header
     * message.
     */
    QString labelValue(const std::string &bytes) {
      QString value = ControlNetPvlRendering::text(bytes);
      for (QChar &c : value) {
        // Covers codes 0 to 31 and 127 to 159, so a newline (10) turns into ? while an accented
        // letter with code 233 stays.
        if (c.unicode() < 32 || (c.unicode() >= 127 && c.unicode() < 160)) c = '?';
      }
      return value;
    }


    //! The label text, its newline included, of a file with these sizes.
    std::string labelText(const ControlNetFileHeaderV0002 &header, long long headerBytes,
                          long long pointsBytes, int points, long long measures) {
      PvlObject core("Core");
      // Offsets count from zero, so a label area of 65536 bytes takes 0 to 65535 and the header
      // starts at 65536.
      core += PvlKeyword("HeaderStartByte", toString(static_cast<BigInt>(LabelAreaBytes)));
      core += PvlKeyword("HeaderBytes", toString(static_cast<BigInt>(headerBytes)));
      core += PvlKeyword("PointsStartByte",
                         toString(static_cast<BigInt>(LabelAreaBytes + headerBytes)));
      core += PvlKeyword("PointsBytes", toString(static_cast<BigInt>(pointsBytes)));

      // Written for people: Read takes its sizes from Core and from the header message, so nothing
      // in this group has to match for the points to be found.
      PvlGroup info("ControlNetworkInfo");
      info.addComment("This group is for informational purposes only");
      info += PvlKeyword("NetworkId", labelValue(header.networkid()));
      info += PvlKeyword("TargetName", labelValue(header.targetname()));
      info += PvlKeyword("UserName", labelValue(header.username()));
      info += PvlKeyword("Created", labelValue(header.created()));
      info += PvlKeyword("LastModified", labelValue(header.lastmodified()));
      info += PvlKeyword("Description", labelValue(header.description()));
      info += PvlKeyword("NumberOfPoints", toString(points));
      info += PvlKeyword("NumberOfMeasures", toString(static_cast<BigInt>(measures)));
      info += PvlKeyword("Version", "2");

      PvlObject protoBuffer("ProtoBuffer");
      protoBuffer.addObject(core);
      protoBuffer.addGroup(info);
      Pvl label;
      label.addObject(protoBuffer);

      std::ostringstream text;
      text << label;
      return text.str() + "\n";
    }
  }


  namespace {
    using Rendering = ControlNetPvlRendering;

    //! Three coordinates in meters, each with the comment the surface point gives for it.
    void addCoordinates(PvlObject &object, const QString &prefix, double x, double y, double z) {
      // Only needed for the comments: the keywords carry x, y and z as given, and the point
      // supplies latitude, longitude and radius from the same three values.
      const SurfacePoint point(Displacement(x, Displacement::Meters),
                               Displacement(y, Displacement::Meters),
                               Displacement(z, Displacement::Meters));
      PvlKeyword xKeyword(prefix + "X", Rendering::number(x), "meters");
      xKeyword.addComment(prefix + "Latitude = " +
                          Rendering::number(point.GetLatitude().degrees()) + " <degrees>");
      PvlKeyword yKeyword(prefix + "Y", Rendering::number(y), "meters");
      yKeyword.addComment(prefix + "Longitude = " +
                          Rendering::number(point.GetLongitude().degrees()) + " <degrees>");
      PvlKeyword zKeyword(prefix + "Z", Rendering::number(z), "meters");
      zKeyword.addComment(prefix + "Radius = " +
                          Rendering::number(point.GetLocalRadius().meters()) + " <meters>");
      object += xKeyword;
      object += yKeyword;
      object += zKeyword;
    }


    /**
     * The covariance keyword of a point's coordinates, with the sigmas it
     * gives on the target as its comment when the target's radii are known.
     */
    PvlKeyword covarianceKeyword(const QString &prefix, const QString &pointId, double x,
                                 double y, double z,
                                 const google::protobuf::RepeatedField<double> &values,
                                 const PvlGroup &radii) {
      PvlKeyword keyword = Rendering::covariance(prefix + "CovarianceMatrix", values.data(),
                                                 values.size(), pointId);
      // The group is empty when the header names no target; the keyword then goes out with its
      // values but without the sigmas.
      if (radii.hasKeyword("EquatorialRadius")) {
        const Distance equatorial(toDouble(radii["EquatorialRadius"][0]), Distance::Meters);
        const Distance polar(toDouble(radii["PolarRadius"][0]), Distance::Meters);
        SurfacePoint point(Displacement(x, Displacement::Meters),
                           Displacement(y, Displacement::Meters),
                           Displacement(z, Displacement::Meters));
        // The equatorial radius serves for both axes of the equator, so the body is taken as round
        // about its pole.
        point.SetRadii(equatorial, equatorial, polar);
        point.SetRectangularMatrix(ControlCovariance::fromUpperTriangle(values.data()));
        keyword.addComment(
            prefix + "LatitudeSigma = " + Rendering::number(point.GetLatSigmaDistance().meters()) +
            " <meters>  " + prefix + "LongitudeSigma = " +
            Rendering::number(point.GetLonSigmaDistance().meters()) + " <meters>  " + prefix +
            "RadiusSigma = " + Rendering::number(point.GetLocalRadiusSigma().meters()) +
            " <meters>");
      }
      return keyword;
    }


    void renderMeasure(const ControlPointFileEntryV0002_Measure &measure, bool reference,
                       PvlGroup &group) {
      group += PvlKeyword("SerialNumber", Rendering::text(measure.serialnumber()));
      group += PvlKeyword("MeasureType",
                          QString::fromStdString(
                              ControlPointFileEntryV0002_Measure_MeasureType_Name(measure.type())));
      if (measure.has_choosername()) {
        group += PvlKeyword("ChooserName", Rendering::text(measure.choosername()));
      }
      if (measure.has_datetime()) {
        group += PvlKeyword("DateTime", Rendering::text(measure.datetime()));
      }
      Rendering::addFlag(group, "EditLock", measure.editlock());
      Rendering::addFlag(group, "Ignore", measure.ignore());
      // One row per optional number, in the order the keywords are added to the group. An unset
      // field is still read for its default, but its row is dropped by the present test: a measure
      // with only sample and line set adds two keywords.
      const struct {
        const char *name;
        bool present;
        double value;
        const char *unit;
      } numbers[] = {
          {"Sample", measure.has_sample(), measure.sample(), ""},
          {"Line", measure.has_line(), measure.line(), ""},
          {"Diameter", measure.has_diameter(), measure.diameter(), ""},
          {"AprioriSample", measure.has_apriorisample(), measure.apriorisample(), ""},
          {"AprioriLine", measure.has_aprioriline(), measure.aprioriline(), ""},
          {"SampleSigma", measure.has_samplesigma(), measure.samplesigma(), "pixels"},
          {"LineSigma", measure.has_linesigma(), measure.linesigma(), "pixels"},
          {"SampleResidual", measure.has_sampleresidual(), measure.sampleresidual(), "pixels"},
          {"LineResidual", measure.has_lineresidual(), measure.lineresidual(), "pixels"}};
      for (const auto &entry : numbers) {
        if (entry.present) {
          group += PvlKeyword(entry.name, Rendering::number(entry.value), entry.unit);
        }
      }
      if (measure.has_trueuprejected()) {
        group += PvlKeyword("TrueupRejected", toString(measure.trueuprejected()));
      }
      // An entry without a numeric type has no keyword in text form.
      for (const ControlPointFileEntryV0002_Measure_MeasureLogData &entry : measure.log()) {
        const PvlKeyword keyword = ControlMeasureLogData(entry).ToKeyword();
        if (!keyword.name().isEmpty()) {
          group += keyword;
        }
      }
      Rendering::addFlag(group, "Reference", reference);
    }


    void renderPoint(const ControlPointFileEntryV0002 &point, const PvlGroup &radii,
                     PvlObject &object) {
      const QString id = Rendering::text(point.id());
      // Every type that is neither Fixed nor Constrained falls back to Free, the obsolete ones
      // included.
      QString type = "Free";
      if (point.type() == ControlPointFileEntryV0002::Fixed) type = "Fixed";
      if (point.type() == ControlPointFileEntryV0002::Constrained) type = "Constrained";
      Rendering::addPointKeywords(object, type, point);
      if (point.has_apriorix()) {
        addCoordinates(object, "Apriori", point.apriorix(), point.aprioriy(), point.aprioriz());
        if (point.aprioricovar_size() > 0) {
          object += covarianceKeyword("Apriori", id, point.apriorix(), point.aprioriy(),
                                      point.aprioriz(), point.aprioricovar(), radii);
        }
      }
      Rendering::addFlag(object, "LatitudeConstrained", point.latitudeconstrained());
      Rendering::addFlag(object, "LongitudeConstrained", point.longitudeconstrained());
      Rendering::addFlag(object, "RadiusConstrained", point.radiusconstrained());
      if (point.has_adjustedx()) {
        addCoordinates(object, "Adjusted", point.adjustedx(), point.adjustedy(),
                       point.adjustedz());
        if (point.adjustedcovar_size() > 0) {
          object += covarianceKeyword("Adjusted", id, point.adjustedx(), point.adjustedy(),
                                      point.adjustedz(), point.adjustedcovar(), radii);
        }
      }

      // The groups are all added empty and then filled where they stand:
      // the object's list copies what it holds as it grows.
      for (int m = 0; m < point.measures_size(); ++m) {
        object.addGroup(PvlGroup("ControlMeasure"));
      }
      for (int m = 0; m < point.measures_size(); ++m) {
        renderMeasure(point.measures(m), point.has_referenceindex() && point.referenceindex() == m,
                      object.group(m));
      }
    }
  }


  // Both members are allocated here, so the accessors, Write and toPvl use them without a null
  // check, even when nothing was read.
  ControlNetFileV0002::ControlNetFileV0002()
      : p_networkHeader(new ControlNetFileHeaderV0002),
        p_controlPoints(new std::vector<ControlPointFileEntryV0002>) {
  }


  ControlNetFileV0002::~ControlNetFileV0002() = default;


  // Callers may fill the header through this reference, except for the list of point sizes, which
  // Write replaces with its own.
  ControlNetFileHeaderV0002 &ControlNetFileV0002::HeaderMessage() {
    return *p_networkHeader;
  }


  const ControlNetFileHeaderV0002 &ControlNetFileV0002::HeaderMessage() const {
    return *p_networkHeader;
  }


  // Adding points may move the whole vector, so references to single points must not be kept
  // across it. The order here is the order in the file.
  std::vector<ControlPointFileEntryV0002> &ControlNetFileV0002::PointMessages() {
    return *p_controlPoints;
  }


  const std::vector<ControlPointFileEntryV0002> &ControlNetFileV0002::PointMessages() const {
    return *p_controlPoints;
  }


  void ControlNetFileV0002::Read(const Pvl &label, const FileName &file) {
    ControlNetFileInput input(file.expanded());
    Read(label, input, file);
  }


  void ControlNetFileV0002::Read(const Pvl &label, ControlNetFileInput &input,
                                 const FileName &file) {
    const PvlObject &core = label.findObject("ProtoBuffer").findObject("Core");
    // These two values place the whole content, since the rest follows from the header's own size
    // list.
    const BigInt headerStart = toBigInt(core.findKeyword("HeaderStartByte")[0]);
    const BigInt headerBytes = toBigInt(core.findKeyword("HeaderBytes")[0]);

    if (!input.isOpen()) {
      throw IException(IException::ProgrammerError,
                       "Failed to open control network file" + file.name(), TAVI_FILEINFO);
    }

    // A throw while parsing ends as the same error as a refusal. The messages may then be partly
    // filled, so the object should not be used after a failed Read.
    bool understood = false;
    try {
      understood =
          readMessages(input, headerStart, headerBytes, *p_networkHeader, *p_controlPoints);
    }
    catch (...) {
    }
    if (!understood) {
      throw IException(IException::IoError, "Cannot understand binary PB file", TAVI_FILEINFO);
    }
  }


  /**
   * Everything that can refuse the network is checked before the file is
   * touched, and the file is written beside its final name and renamed
   * over it at the end, so a failed save leaves the file it would have
   * replaced as it was.
   */
  void ControlNetFileV0002::Write(const FileName &file) const {
    // Write is const, yet it changes the header: the pointer is const here, not the message behind
    // it. Two writes of one object must therefore not run at once.
    ControlNetFileHeaderV0002 &header = *p_networkHeader;
    const std::vector<ControlPointFileEntryV0002> &points = *p_controlPoints;

    // Without the clear, a header that was read or written before would keep its old sizes in
    // front of the new ones.
    header.clear_pointmessagesizes();
    header.mutable_pointmessagesizes()->Reserve(static_cast<int>(points.size()));
    long long pointsBytes = 0;
    long long measures = 0;
    bool pointsComplete = true;
    bool pointsFit = true;
    for (const ControlPointFileEntryV0002 &point : points) {
      // ByteSizeLong also stores the sizes that the writer later serializes by, so no point may
      // change between this loop and the end of the writing.
      const size_t size = point.ByteSizeLong();
      pointsFit = pointsFit && size <= static_cast<size_t>(INT_MAX);
      pointsComplete = pointsComplete && point.IsInitialized();
      // A size past INT_MAX is cut by the cast, but pointsFit then refuses the save before
      // anything is written.
      header.add_pointmessagesizes(static_cast<int>(size));
      pointsBytes += static_cast<long long>(size);
      measures += point.measures_size();
    }
    // Measured only now, since the list of sizes is itself part of the header and adds to its
    // length.
    const size_t headerBytes = header.ByteSizeLong();

    if (!header.IsInitialized() || headerBytes > static_cast<size_t>(INT_MAX)) {
      throw IException(IException::IoError, failedToWrite(file), TAVI_FILEINFO);
    }
    if (!pointsComplete) {
      throw IException(IException::IoError,
                       failedToWrite(file) + " because control points are missing required fields",
                       TAVI_FILEINFO);
    }
    if (!pointsFit) {
      throw IException(IException::IoError,
                       failedToWrite(file) + " while attempting to write control points",
                       TAVI_FILEINFO);
    }

    const std::string label = labelText(header, static_cast<long long>(headerBytes), pointsBytes,
                                        static_cast<int>(points.size()), measures);
    // Long header strings can push the label past its area, where it would run into the header.
    // Exactly 65536 bytes still fit, with no padding.
    if (static_cast<long long>(label.size()) > LabelAreaBytes) {
      throw IException(IException::IoError,
                       failedToWrite(file) + " because its label of [" +
                           toString(static_cast<BigInt>(label.size())) +
                           "] bytes does not fit in the [" +
                           toString(static_cast<BigInt>(LabelAreaBytes)) +
                           "] bytes before the header",
                       TAVI_FILEINFO);
    }

    const QString path = file.expanded();
    QSaveFile output(path);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
      throw fileFailure(path, output);
    }
    ChunkedWriter writer(output);
    // Zeros fill the label area to its full length, so that the header lands at 65536: a label of
    // 900 bytes gets 64636. The subtraction relies on the check above, as an unsigned result would
    // otherwise wrap around.
    const std::vector<char> zeros(static_cast<size_t>(LabelAreaBytes) - label.size(), '\0');
    bool written = writer.append(label.data(), label.size()) &&
                   writer.append(zeros.data(), zeros.size()) && writer.append(header, headerBytes);
    for (int i = 0; written && i < static_cast<int>(points.size()); ++i) {
      written = writer.append(points[i], static_cast<size_t>(header.pointmessagesizes(i)));
    }
    // Each step runs only if the ones before it worked: commit must not see a file whose last
    // piece was not flushed. Without a commit, QSaveFile drops its temporary file when it goes out
    // of scope.
    if (!written || !writer.flush() || !output.commit()) {
      throw fileFailure(path, output);
    }
  }


  Pvl ControlNetFileV0002::toPvl() const {
    const ControlNetFileHeaderV0002 &header = *p_networkHeader;
    Pvl pvl;
    pvl.addObject(PvlObject("ControlNetwork"));
    PvlObject &network = pvl.object(0);
    const QString target = ControlNetPvlRendering::text(header.targetname());
    // The version passed here is that of the PVL layout, counted apart from the 2 in the binary
    // label.
    ControlNetPvlRendering::addHeader(network, header.networkid(), header.targetname(),
                                      header.username(), header.created(), header.lastmodified(),
                                      header.description(), "3");

    // Looked up once for all points. An empty target leaves the group empty and costs only the
    // sigma comments, while a target that is not known stops the rendering.
    PvlGroup radii;
    if (!target.isEmpty()) {
      try {
        NaifStatus::CheckErrors();
        radii = TProjection::TargetRadii(target);
      }
      catch (IException &e) {
        throw IException(e, IException::UnclassifiedError,
                         "The target name, " + target + ", is not recognized.", TAVI_FILEINFO);
      }
    }

    // Added empty and then filled, as the measure groups are.
    const std::vector<ControlPointFileEntryV0002> &points = *p_controlPoints;
    for (size_t p = 0; p < points.size(); ++p) {
      network.addObject(PvlObject("ControlPoint"));
    }
    for (size_t p = 0; p < points.size(); ++p) {
      renderPoint(points[p], radii, network.object(static_cast<int>(p)));
    }
    return pvl;
  }
}
