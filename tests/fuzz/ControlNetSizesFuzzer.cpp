// Binary control networks of both versions whose sizes and counts disagree
// with the file. The input is not the file itself, where such a number
// hides among 64 KiB of label area, but the choices that make one: a
// network of the seed points as the library's messages hold them, then the
// label's start bytes and sizes, the header's list of point-message sizes
// (an entry changed, entries dropped or added), the length of any
// length-delimited field at any depth of the header and the points (strings,
// measures, logs and the packed lists of sizes and covariances), the file
// cut short or extended. The file is then read as the network file target
// reads one, with the same round trip.
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "ControlNetChecks.h"
#include "ControlNetFileV0002.pb.h"
#include "ControlNetSeedMessages.h"
#include "FuzzEnvironment.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  //! The label area before the first message, as the writers leave it.
  const size_t LabelAreaBytes = 65536;

  //! Where a length-delimited field's length starts, how many bytes it takes, and its value.
  struct LengthField {
    size_t at;
    size_t bytes;
    uint64_t length;
  };

  bool readVarint(const std::string &bytes, size_t end, size_t &position, uint64_t &value) {
    value = 0;
    for (int shift = 0; shift < 64 && position < end; shift += 7) {
      const uint8_t byte = static_cast<uint8_t>(bytes[position++]);
      value |= uint64_t(byte & 0x7f) << shift;
      if (!(byte & 0x80)) {
        return true;
      }
    }
    return false;
  }

  std::string varint(uint64_t value) {
    std::string bytes;
    do {
      bytes += static_cast<char>((value & 0x7f) | (value > 0x7f ? 0x80 : 0));
      value >>= 7;
    } while (value);
    return bytes;
  }

  /**
   * The length fields of the message in [begin, end), and of every field
   * within them that is itself a whole message; false when the bytes are
   * not one.
   */
  bool lengthFields(const std::string &bytes, size_t begin, size_t end, int depth,
                    std::vector<LengthField> &fields) {
    size_t position = begin;
    while (position < end) {
      uint64_t key = 0;
      uint64_t value = 0;
      if (!readVarint(bytes, end, position, key)) {
        return false;
      }
      switch (key & 7) {
        case 0:
          if (!readVarint(bytes, end, position, value)) return false;
          break;
        case 1:
          if (end - position < 8) return false;
          position += 8;
          break;
        case 5:
          if (end - position < 4) return false;
          position += 4;
          break;
        case 2: {
          const size_t at = position;
          if (!readVarint(bytes, end, position, value) || value > end - position) {
            return false;
          }
          fields.push_back({at, position - at, value});
          std::vector<LengthField> inner;
          if (depth < 4 && lengthFields(bytes, position, position + value, depth + 1, inner)) {
            fields.insert(fields.end(), inner.begin(), inner.end());
          }
          position += value;
          break;
        }
        default:
          return false;
      }
    }
    return true;
  }

  //! The true value, a value near it, one at the edges of what the reader's types hold, or any.
  long long number(FuzzedDataProvider &in, long long truth) {
    static const long long edges[] = {0,
                                      1,
                                      -1,
                                      7,
                                      8,
                                      127,
                                      128,
                                      16384,
                                      65535,
                                      65536,
                                      65537,
                                      INT_MAX,
                                      (long long)INT_MAX + 1,
                                      INT_MIN,
                                      (long long)UINT_MAX,
                                      1LL << 32,
                                      1LL << 53,
                                      LLONG_MAX,
                                      LLONG_MIN};
    if (!in.ConsumeBool()) {
      return truth;
    }
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
      case 0:
        return truth + in.ConsumeIntegralInRange<int>(-16, 16);
      case 1:
        return in.PickValueInArray(edges);
      default:
        return in.ConsumeIntegral<long long>();
    }
  }

  //! Gives some length fields of a serialized message other lengths.
  void damageLengths(FuzzedDataProvider &in, std::string &message) {
    const int edits = in.ConsumeIntegralInRange<int>(0, 3);
    for (int edit = 0; edit < edits; ++edit) {
      std::vector<LengthField> fields;
      lengthFields(message, 0, message.size(), 0, fields);
      if (fields.empty()) {
        return;
      }
      const LengthField field = fields[in.ConsumeIntegralInRange<size_t>(0, fields.size() - 1)];
      const long long length = number(in, static_cast<long long>(field.length));
      message.replace(field.at, field.bytes, varint(static_cast<uint64_t>(length)));
    }
  }

  std::string labelArea(const std::string &label) {
    std::string area = label;
    if (area.size() < LabelAreaBytes) {
      area.resize(LabelAreaBytes, '\0');
    }
    return area;
  }

  std::string version2(FuzzedDataProvider &in) {
    ControlNetFileHeaderV0002 header;
    Fuzzing::seedHeader(header);
    std::vector<std::string> points;
    long long measures = 0;
    const int count = in.ConsumeIntegralInRange<int>(0, 4);
    for (int p = 0; p < count; ++p) {
      const auto type =
          static_cast<ControlPointFileEntryV0002::PointType>(in.ConsumeIntegralInRange<int>(0, 4));
      const int measuresOfPoint = in.ConsumeIntegralInRange<int>(0, 4);
      measures += measuresOfPoint;
      std::string bytes =
          Fuzzing::seedPoint("P" + std::to_string(p), type, measuresOfPoint, in.ConsumeBool())
              .SerializeAsString();
      damageLengths(in, bytes);
      points.push_back(bytes);
    }

    std::vector<long long> sizes;
    std::string pointBytes;
    for (const std::string &point : points) {
      sizes.push_back(static_cast<long long>(point.size()));
      pointBytes += point;
    }
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
      case 1:
        if (!sizes.empty()) {
          long long &size = sizes[in.ConsumeIntegralInRange<size_t>(0, sizes.size() - 1)];
          size = number(in, size);
        }
        break;
      case 2:
        sizes.resize(in.ConsumeIntegralInRange<size_t>(0, sizes.size()));
        break;
      case 3:
        for (int extra = in.ConsumeIntegralInRange<int>(1, 3); extra > 0; --extra) {
          sizes.push_back(number(in, 0));
        }
        break;
      default:
        break;
    }
    for (const long long size : sizes) {
      header.add_pointmessagesizes(static_cast<google::protobuf::int32>(size));
    }
    std::string headerBytes = header.SerializeAsString();
    damageLengths(in, headerBytes);

    const long long headerSize = static_cast<long long>(headerBytes.size());
    const long long headerStart = number(in, LabelAreaBytes);
    const std::string label =
        "Object = ProtoBuffer\n  Object = Core\n"
        "    HeaderStartByte = " + std::to_string(headerStart) +
        "\n    HeaderBytes = " + std::to_string(number(in, headerSize)) +
        "\n    PointsStartByte = " + std::to_string(number(in, LabelAreaBytes + headerSize)) +
        "\n    PointsBytes = " + std::to_string(number(in, pointBytes.size())) +
        "\n  End_Object\n  Group = ControlNetworkInfo\n    NetworkId = \"Seed network\"\n"
        "    TargetName = Mars\n    NumberOfPoints = " + std::to_string(number(in, count)) +
        "\n    NumberOfMeasures = " + std::to_string(number(in, measures)) +
        "\n    Version = 2\n  End_Group\nEnd_Object\nEnd\n";
    return labelArea(label) + headerBytes + pointBytes;
  }

  std::string version1(FuzzedDataProvider &in) {
    ControlNetFileProtoV0001 network;
    ControlNetLogDataProtoV0001 logs;
    Fuzzing::seedVersion1(in.ConsumeIntegralInRange<int>(0, 4), in.ConsumeIntegralInRange<int>(0, 3),
                          network, logs);
    std::string core = network.SerializeAsString();
    std::string log = logs.SerializeAsString();
    damageLengths(in, core);
    damageLengths(in, log);
    const long long coreSize = static_cast<long long>(core.size());
    const std::string label = Fuzzing::version1Label(
        number(in, LabelAreaBytes), number(in, coreSize), number(in, LabelAreaBytes + coreSize),
        number(in, log.size()));
    return labelArea(label) + core + log;
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepareToolkit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::string file = in.ConsumeBool() ? version1(in) : version2(in);
  // The file cut inside its messages, or followed by what the input has left.
  if (in.ConsumeBool()) {
    file.resize(LabelAreaBytes + in.ConsumeIntegralInRange<size_t>(
                                     0, file.size() > LabelAreaBytes ? file.size() - LabelAreaBytes : 0));
  }
  file += in.ConsumeRemainingBytesAsString();
  Fuzzing::checkNetworkFile(FuzzEnvironment::writeScratchFile("input.net", file));
  return 0;
}
