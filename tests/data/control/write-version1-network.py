#!/usr/bin/python3
# Writes version1.net, a binary control network of version 1, from the
# version-1 schema alone, with Python's own Protocol Buffers: the fixture
# that the version-1 reader is checked against. Run from this folder:
#   /usr/bin/python3 write-version1-network.py
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
schemas = os.path.join(here, '..', '..', '..', 'src', 'control')

with tempfile.TemporaryDirectory() as generated:
    subprocess.run(['/usr/bin/protoc', '--python_out=' + generated, '--proto_path=' + schemas,
                    os.path.join(schemas, 'ControlNetFileV0001.proto')], check=True)
    sys.path.insert(0, generated)
    import ControlNetFileV0001_pb2 as schema

    network = schema.ControlNetFileProtoV0001()
    network.pedigree.version = 1
    network.pedigree.date = '2010/11/18'
    network.networkId = 'Version 1 network'
    network.targetName = 'Mars'
    network.userName = 'someone'
    network.created = '2010-12-01T10:00:00'
    network.lastModified = '2010-12-02T11:00:00'
    network.description = 'Written from the version-1 schema'
    network.netcubes.cubelistfile = 'cubes.lis'

    Point = schema.ControlNetFileProtoV0001.PBControlPoint
    Measure = Point.PBControlMeasure

    # A ground point with both positions and covariances, sources and files,
    # its second measure the reference.
    ground = network.points.add()
    ground.id = 'G1'
    ground.type = Point.Ground
    ground.chooserName = 'editor'
    ground.datetime = '2010-12-01T10:30:00'
    ground.editLock = True
    ground.aprioriSurfPointSource = Point.User
    ground.aprioriSurfPointSourceFile = 'user.txt'
    ground.aprioriRadiusSource = Point.DEM
    ground.aprioriRadiusSourceFile = 'dem.cub'
    ground.aprioriX = 1000000.0
    ground.aprioriY = 2000000.0
    ground.aprioriZ = 2500000.0
    ground.aprioriCovar.extend([100.0, 1.0, 2.0, 200.0, 3.0, 300.0])
    ground.adjustedX = 1000010.0
    ground.adjustedY = 2000020.0
    ground.adjustedZ = 2500030.0
    ground.adjustedCovar.extend([25.0, 0.25, 0.5, 50.0, 0.75, 75.0])
    ground.referenceIndex = 1
    first = ground.measures.add()
    first.serialnumber = 'SN/A'
    first.type = Measure.Manual
    first.choosername = 'editor'
    first.datetime = '2010-12-01T10:31:00'
    first.measurement.sample = 101.5
    first.measurement.line = 202.25
    first.measurement.sampleResidual = 0.5
    first.measurement.lineResidual = -0.25
    first.diameter = 12.5
    first.apriorisample = 100.0
    first.aprioriline = 200.0
    first.samplesigma = 0.125
    first.linesigma = 0.0625
    second = ground.measures.add()
    second.serialnumber = 'SN/B'
    second.type = Measure.RegisteredSubPixel
    second.editLock = True
    second.measurement.sample = 55.0
    second.measurement.line = 66.0

    # A tie point without positions: its constraint flags read true by
    # default but it has no covariance; its measure has no position.
    tie = network.points.add()
    tie.id = 'T1'
    tie.type = Point.Tie
    tie.ignore = True
    tie.trueupRejected = True
    unmeasured = tie.measures.add()
    unmeasured.serialnumber = 'SN/A'
    unmeasured.type = Measure.Candidate
    unmeasured.ignore = True
    unmeasured.linesigma = 0.5
    residual = tie.measures.add()
    residual.serialnumber = 'SN/C'
    residual.type = Measure.RegisteredPixel
    residual.measurement.sample = 7.0
    residual.measurement.line = 8.0
    residual.measurement.sampleResidual = 0.0

    # A ground point with an a priori covariance but its latitude not
    # constrained: the upgrades make it constrained all the same. The log
    # message holds nothing for it.
    loose = network.points.add()
    loose.id = 'G2'
    loose.type = Point.Ground
    loose.latitudeConstrained = False
    loose.aprioriX = 3000000.0
    loose.aprioriY = 0.0
    loose.aprioriZ = 1000000.0
    loose.aprioriCovar.extend([9.0, 0.0, 0.0, 9.0, 0.0, 9.0])
    only = loose.measures.add()
    only.serialnumber = 'SN/C'
    only.type = Measure.Candidate
    only.measurement.sample = 1.0
    only.measurement.line = 2.0

    # Logs of the first two points only. Entries of type 0 and 42 have no
    # name and are left out; the others are the measures' logged numbers.
    logs = schema.ControlNetLogDataProtoV0001()
    groundLog = logs.points.add()
    firstLog = groundLog.measures.add()
    for dataType, value in [(2, 0.875), (0, 5.0), (42, 1.0), (5, 1.5)]:
        entry = firstLog.loggedMeasureData.add()
        entry.dataType = dataType
        entry.dataValue = value
    secondLog = groundLog.measures.add()
    entry = secondLog.loggedMeasureData.add()
    entry.dataType = 7
    entry.dataValue = 0.9375
    tieLog = logs.points.add()
    tieLog.measures.add()

core = network.SerializeToString()
log = logs.SerializeToString()
label = ('Object = ProtoBuffer\n'
         '  Object = Core\n'
         '    StartByte = 65536\n'
         '    Bytes     = %d\n'
         '  End_Object\n'
         '\n'
         '  Object = LogData\n'
         '    StartByte = %d\n'
         '    Bytes     = %d\n'
         '  End_Object\n'
         '\n'
         '  Group = ControlNetworkInfo\n'
         '    NetworkId = "Version 1 network"\n'
         '  End_Group\n'
         'End_Object\n'
         'End\n') % (len(core), 65536 + len(core), len(log))
with open(os.path.join(here, 'version1.net'), 'wb') as out:
    out.write(label.encode().ljust(65536, b'\0') + core + log)
