/*
 * Fills protobuf messages with small fixed values, from which binary control networks of both
 * versions are put together. For version 2 the header is filled in place and each point is
 * returned whole, ready to be appended to a network. For version 1 the network and its logs are
 * filled side by side as two messages; the label text comes last, because it states the position
 * and length of each message once serialized. No state is kept between calls, so equal arguments
 * give equal content.
 */
#ifndef ControlNetSeedMessages_h
#define ControlNetSeedMessages_h

#include <string>

#include "ControlNetFileV0001.pb.h"
#include "ControlNetFileV0002.pb.h"

namespace Tavi {
  namespace Fuzzing {
    /**
     * The messages of the binary networks the network targets start from,
     * as the library writes them: a header, points of each type with
     * measures of every type and their logs, and a version-1 network with
     * its log messages built from that schema.
     */
    inline void seedHeader(ControlNetFileHeaderV0002 &message) {
      message.set_networkid("Seed network");
      message.set_targetname("Mars");
      message.set_created("2013-01-01T00:00:00");
      message.set_lastmodified("2013-01-02T00:00:00");
      message.set_description("A seed of the network file target");
      message.set_username("fuzz");
    }

    inline ControlPointFileEntryV0002 seedPoint(const std::string &id,
                                                ControlPointFileEntryV0002::PointType type,
                                                int measures, bool covariance) {
      ControlPointFileEntryV0002 message;
      message.set_id(id);
      message.set_type(type);
      message.set_choosername("seed");
      message.set_datetime("2013-01-01T00:00:00");
      message.set_apriorix(1000000.0);
      message.set_aprioriy(2000000.0);
      message.set_aprioriz(2500000.0);
      // The flag covers more than the matrix: without it the latitude constraint and the radius
      // source stay unset too, so seeds also hold points that lack these fields.
      if (covariance) {
        for (double value : {100.0, 1.0, 2.0, 200.0, 3.0, 300.0}) message.add_aprioricovar(value);
        message.set_latitudeconstrained(true);
        message.set_aprioriradiussource(ControlPointFileEntryV0002::DEM);
        message.set_aprioriradiussourcefile("dem.cub");
      }
      for (int m = 0; m < measures; ++m) {
        ControlPointFileEntryV0002_Measure *measure = message.add_measures();
        // The point's id is part of the serial number, so points with different ids share no
        // serial: P1 gets SN/P1/0, SN/P1/1 and so on.
        measure->set_serialnumber("SN/" + id + "/" + std::to_string(m));
        // Cycles through the enum values 0 to 3, so a point needs at least four measures to show
        // all of them; with two it has only 0 and 1.
        measure->set_type(static_cast<ControlPointFileEntryV0002_Measure::MeasureType>(m % 4));
        measure->set_sample(10.5 + m);
        measure->set_line(20.25 + m);
        measure->set_sampleresidual(0.5);
        measure->set_linesigma(0.25);
        ControlPointFileEntryV0002_Measure_MeasureLogData *log = measure->add_log();
        // Runs from 2 to 7 and then starts over: measure 0 logs type 2, measure 5 type 7, measure
        // 6 type 2 again.
        log->set_doubledatatype(2 + m % 6);
        log->set_doubledatavalue(0.875);
      }
      // The index counts from zero, so 1 names the second measure. A point with one measure or
      // none leaves the field unset, as 1 would lie past its end.
      if (measures > 1) message.set_referenceindex(1);
      return message;
    }

    //! A version-1 network of points ground first, each with measures and log entries.
    inline void seedVersion1(int points, int measures, ControlNetFileProtoV0001 &network,
                             ControlNetLogDataProtoV0001 &logs) {
      network.mutable_pedigree()->set_version(1);
      network.mutable_pedigree()->set_date("2010/11/18");
      network.set_networkid("Seed network");
      network.set_targetname("Mars");
      for (int p = 0; p < points; ++p) {
        ControlNetFileProtoV0001_PBControlPoint *old = network.add_points();
        old->set_id("V1-" + std::to_string(p));
        old->set_type(p == 0 ? ControlNetFileProtoV0001_PBControlPoint::Ground
                             : ControlNetFileProtoV0001_PBControlPoint::Tie);
        old->set_apriorix(1000000.0);
        old->set_aprioriy(2000000.0);
        old->set_aprioriz(2500000.0);
        if (p == 0) {
          for (double value : {100.0, 1.0, 2.0, 200.0, 3.0, 300.0}) old->add_aprioricovar(value);
        }
        // The log message gets no point id or serial number here; an entry belongs to its measure
        // by position alone. Each pass must therefore add exactly one log point per point and one
        // log measure per measure.
        ControlNetLogDataProtoV0001_Point *pointLog = logs.add_points();
        for (int m = 0; m < measures; ++m) {
          ControlNetFileProtoV0001_PBControlPoint_PBControlMeasure *measure = old->add_measures();
          // Unlike the version 2 points, the serial leaves out the point, so SN/0 and SN/1 come
          // back in every point.
          measure->set_serialnumber("SN/" + std::to_string(m));
          measure->set_type(ControlNetFileProtoV0001_PBControlPoint_PBControlMeasure::Manual);
          measure->mutable_measurement()->set_sample(1.5);
          measure->mutable_measurement()->set_line(2.5);
          ControlNetLogDataProtoV0001_Point_Measure_DataEntry *entry =
              pointLog->add_measures()->add_loggedmeasuredata();
          entry->set_datatype(2);
          entry->set_datavalue(0.9);
        }
        old->set_referenceindex(0);
      }
    }

    //! The label of a version-1 file whose two messages follow the label area.
    inline std::string version1Label(long long coreStart, long long coreBytes, long long logStart,
                                     long long logBytes) {
      // StartByte is written as given. The seed writer pads the label to 65536 bytes and passes
      // 65536 as coreStart, so positions count from zero; a core of 300 bytes puts the log at
      // 65836.
      return "Object = ProtoBuffer\n  Object = Core\n    StartByte = " + std::to_string(coreStart) +
             "\n    Bytes = " + std::to_string(coreBytes) +
             "\n  End_Object\n  Object = LogData\n    StartByte = " + std::to_string(logStart) +
             "\n    Bytes = " + std::to_string(logBytes) +
             "\n  End_Object\n  Group = ControlNetworkInfo\n    Version = 1\n"
             "  End_Group\nEnd_Object\nEnd\n";
    }
  }
}

#endif
