/*
 * Checks a FITS importer from both sides: against files written and read back by astropy, and
 * against small files assembled byte by byte for edge cases a library would not write. An import
 * takes its file first, then any layout or line areas, then the number of the header to shape the
 * image from, and last the callback that receives the pixels. The callback stores what it gets in
 * variables shared by the tests, so a test must empty them and set the samples per line before it
 * starts an import. Refusals are checked by error type and full message, file path included.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <QFile>
#include <QStringList>

#include <sys/stat.h>

#include "Buffer.h"
#include "CubeAttributeOutput.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "PeerTool.h"
#include "ProcessImportFits.h"
#include "PvlKeyword.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * The FITS files astropy writes for these tests, with the values astropy
   * reads from each image (BZERO and BSCALE applied) beside them as
   * little-endian doubles in "<file>.<header>.f64". The primary header holds
   * ENDTIME, which must not end it; a binary table with a heap (PCOUNT above
   * 0) lies between two image extensions.
   */
  const char *const astropyFixtures = R"(
import sys, numpy as np
from astropy.io import fits
folder = sys.argv[1]
primary = fits.PrimaryHDU((np.arange(35, dtype=np.uint16).reshape(5, 7) * 1800))
primary.header['ENDTIME'] = ('12:30:00', 'end of exposure')
primary.header['OBJECT'] = 'Mars    '
primary.header['OBSERVER'] = "O'Hara"
primary.header['DATE-OBS'] = '2020-01-02T03:04:05'
primary.header['EXPTIME'] = (1.5, 'exposure time [s]')
primary.header.add_history('flat-fielded')
primary.header.add_history('dark subtracted')
cube = fits.ImageHDU(np.linspace(-4, 4, 24, dtype=np.float32).reshape(2, 3, 4), name='CUBE')
table = fits.BinTableHDU.from_columns([fits.Column(name='V', format='PJ()',
    array=np.array([np.arange(700), np.arange(900)], dtype=object))])
scaled = fits.ImageHDU(np.array([[-4, 0, 6], [10, 20, 30]], dtype=np.int16), name='SCALED')
scaled.header['BSCALE'] = 0.5
scaled.header['BZERO'] = -3.0
last = fits.ImageHDU(np.array([[1.25, -2.5e300]], dtype='>f8'), name='LAST')
fits.HDUList([primary, cube, table, scaled, last]).writeto(folder + '/astropy.fits')
with fits.open(folder + '/astropy.fits') as hdus:
    for n, hdu in enumerate(hdus):
        if hdu.is_image:
            np.asarray(hdu.data, dtype='<f8').tofile('%s/astropy.fits.%d.f64' % (folder, n))
)";

  // One buffer as the callback received it. The values are a copy, so they can still be compared
  // after the import has ended.
  struct Delivered {
    int line, band;
    std::vector<double> values;
  };
  // Grows in the order of delivery and outlives a single test, so it has to be emptied before each
  // import whose values are compared.
  std::vector<Delivered> delivered;
  // How many doubles record() takes from each buffer. It must equal the samples per line of the
  // image being imported: a larger number would read beyond the buffer, a smaller one would drop
  // the ends of lines.
  int deliveredSamples = 0;

  // Passed to StartProcess as the pixel callback. Its one parameter is the buffer, so the line
  // length reaches it through deliveredSamples and its results leave through delivered.
  void record(Buffer &buffer) {
    delivered.push_back({buffer.Line(), buffer.Band(),
                         std::vector<double>(buffer.DoubleData(),
                                             buffer.DoubleData() + deliveredSamples)});
  }

  // Joins the buffers without sorting them by line or band, so a comparison with the result also
  // fails when lines arrive in the wrong order.
  std::vector<double> allDelivered() {
    std::vector<double> values;
    for (const Delivered &d : delivered) values.insert(values.end(), d.values.begin(), d.values.end());
    return values;
  }

  //! A FITS header of the cards, each padded to 80 characters, END appended, filling whole records.
  QByteArray header(const QStringList &cards) {
    QByteArray bytes;
    // END goes through the same padding as the other cards. A card longer than 80 characters is
    // cut, which keeps the cards after it on their 80-byte boundaries.
    for (const QString &card : cards + QStringList{"END"}) {
      bytes += card.leftJustified(80, ' ', true).toLatin1();
    }
    // Rounds up to whole records of 2880 bytes. With END counted, 36 cards are 2880 bytes and
    // (2880 + 2879) / 2880 = 1 record; 37 cards are 2960 bytes and 5839 / 2880 = 2 records, 5760
    // bytes.
    return bytes.leftJustified((bytes.size() + 2879) / 2880 * 2880, ' ');
  }

  // Fills data with zero bytes, where a header is filled with blanks. Two bytes become 2880, and
  // empty data stay empty because 2879 / 2880 is 0.
  QByteArray padded(QByteArray data) {
    return data.leftJustified((data.size() + 2879) / 2880 * 2880, '\0');
  }

  // The axes are text, so a test can give sizes no real file could hold. SIMPLE comes first, which
  // lets callers drop it with mid(1) and put an XTENSION card or another SIMPLE in its place. Two
  // axes give five cards.
  QStringList imageCards(int bitpix, QStringList axes) {
    QStringList cards{"SIMPLE  =                    T", "BITPIX  = " + QString::number(bitpix),
                      "NAXIS   = " + QString::number(axes.size())};
    // The first axis becomes NAXIS1, the one that varies fastest in the data.
    for (int i = 0; i < axes.size(); i++) cards += "NAXIS" + QString::number(i + 1) + "  = " + axes[i];
    return cards;
  }

  // GoogleTest makes a new object of this class for each test, so folder starts afresh each time,
  // while the static peerFolder is shared by the whole suite.
  class ProcessImportFitsTest : public ::testing::Test {
    protected:
      // Runs Python once for the suite. The tests share the resulting files, so none of them may
      // change astropy.fits.
      static void SetUpTestSuite() {
        peerFolder.reset(new TemporaryFolder);
        const PeerResult result = runPython(astropyFixtures, {peerFolder->path()});
        ASSERT_TRUE(result.ok) << result.errors.toStdString();
      }

      // Destroys the folder object when the suite ends and not at program exit, when the order of
      // destroying static objects is harder to follow.
      static void TearDownTestSuite() {
        peerFolder.reset();
      }

      // Removes what an earlier test in the same process left behind. deliveredSamples is not
      // reset, so a test that imports pixels sets it itself.
      void SetUp() override {
        delivered.clear();
      }

      // Dereferences peerFolder, so it can be used only between the suite's set-up and its
      // tear-down.
      static QString astropyFile() {
        return peerFolder->filePath("astropy.fits");
      }

      QString write(const QByteArray &bytes, const QString &name = "made.fits") {
        return folder.writeFile(name, bytes);
      }

      static std::unique_ptr<TemporaryFolder> peerFolder;
      TemporaryFolder folder;
  };

  std::unique_ptr<TemporaryFolder> ProcessImportFitsTest::peerFolder;
}


// Every image astropy wrote, a table with a heap between them included,
// imports to the values astropy reads, BZERO and BSCALE applied.
TEST_F(ProcessImportFitsTest, ImagesAstropyWroteImportToTheValuesItReads) {
  // label is the number given to the importer, and headerInFile picks the .f64 file that the
  // Python script numbered by position in the HDU list.
  struct Case {
    int label, headerInFile, samples, lines, bands;
  };
  // The binary table is label 2: it has BITPIX, NAXIS and NAXIS1, but the
  // images around it are what is read.
  const Case cases[] = {{0, 0, 7, 5, 1}, {1, 1, 4, 3, 2}, {3, 3, 3, 2, 1}, {4, 4, 2, 1, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ProcessImportFits import;
    import.setFitsFile(FileName(astropyFile()));
    import.SetOrganization(ProcessImport::BSQ);
    import.setProcessFileStructure(c.label);
    EXPECT_EQ(import.Samples(), c.samples);
    EXPECT_EQ(import.Lines(), c.lines);
    EXPECT_EQ(import.Bands(), c.bands);
    // SetUp ran once for the whole test, so the images of earlier passes would otherwise still be
    // in front.
    delivered.clear();
    deliveredSamples = c.samples;
    import.StartProcess(record);
    // The comparison is exact, without a tolerance. numpy writes its arrays with the last axis
    // fastest, which is the order of a BSQ import: samples, then lines, then bands. The CUBE array
    // of shape (2, 3, 4) is therefore 2 bands of 3 lines of 4 samples.
    EXPECT_EQ(allDelivered(),
              peerDoubles(astropyFile() + "." + QString::number(c.headerInFile) + ".f64"));
  }
  ProcessImportFits import;
  import.setFitsFile(FileName(astropyFile()));
  // Labels count from 0 and the file has headers 0 to 4, so 5 is the first number beyond them.
  expectError([&] { import.fitsLabel(5); }, IException::UserError,
              "The requested label number [5], from file [" + astropyFile() +
                  "] is past the last image in this FITS file. Image count is [4]");
}


// Reads labels straight after setFitsFile: no layout or image needs to be chosen first.
TEST_F(ProcessImportFitsTest, LabelsHoldEveryCardAsWritten) {
  ProcessImportFits import;
  import.setFitsFile(FileName(astropyFile()));
  const PvlGroup primary = import.fitsLabel(0);
  EXPECT_EQ(primary.name(), "FitsLabels");
  EXPECT_EQ(primary.findKeyword("SIMPLE")[0], "T");
  // FITS has no unsigned 16-bit type, so astropy stores the samples as signed words with this
  // offset: 1800 is stored as 1800 - 32768 = -30968.
  EXPECT_EQ(primary.findKeyword("BZERO")[0], "32768");
  // ENDTIME is a keyword, not the end of the header.
  EXPECT_EQ(primary.findKeyword("ENDTIME")[0], "12:30:00");
  // The text after the slash becomes a comment led by "# ". This one has no bracketed part, so the
  // unit stays empty, whereas "[s]" in the comment of EXPTIME gives the unit s.
  EXPECT_EQ(primary.findKeyword("ENDTIME").comment(0), "# end of exposure");
  EXPECT_EQ(primary.findKeyword("ENDTIME").unit(), "");
  // Trailing blanks in a FITS string carry no meaning, so the padding of 'Mars    ' is dropped.
  EXPECT_EQ(primary.findKeyword("OBJECT")[0], "Mars");
  // Inside a FITS string a quote is written twice; the label must hold it once.
  EXPECT_EQ(primary.findKeyword("OBSERVER")[0], "O'Hara");
  EXPECT_EQ(primary.findKeyword("EXPTIME")[0], "1.5");
  EXPECT_EQ(primary.findKeyword("EXPTIME").unit(), "s");
  // HISTORY may occur many times in a header, so the keywords are walked by index, which also
  // checks that their order is kept.
  std::vector<QString> history;
  for (int i = 0; i < primary.keywords(); i++) {
    if (primary[i].name() == "HISTORY") history.push_back(primary[i][0]);
  }
  EXPECT_EQ(history, (std::vector<QString>{"flat-fielded", "dark subtracted"}));

  EXPECT_EQ(import.fitsLabel(2).findKeyword("XTENSION")[0], "BINTABLE");
  // Makes sure the fixture really has a heap. Its 700 + 900 four-byte integers take 6400 bytes,
  // more than two records, so a scan that counted only the table's rows would look for header 3
  // inside the heap.
  EXPECT_NE(import.fitsLabel(2).findKeyword("PCOUNT")[0], "0");
  EXPECT_EQ(import.fitsLabel(3).findKeyword("EXTNAME")[0], "SCALED");

  const PvlGroup instrument = import.standardInstrumentGroup(primary);
  EXPECT_EQ(instrument.name(), "Instrument");
  // Stops the test here if the count differs, because the lines below index the group directly.
  ASSERT_EQ(instrument.keywords(), 3);
  EXPECT_EQ(instrument[0].name(), "StartTime");
  EXPECT_EQ(instrument[0][0], "2020-01-02T03:04:05");
  EXPECT_EQ(instrument[1].name(), "Target");
  EXPECT_EQ(instrument[1][0], "Mars");
  EXPECT_EQ(instrument[2].name(), "SpacecraftName");
}


// A header holds ASCII by its standard, but writers put letters beyond it
// there, in UTF-8 or in Latin-1: each reads as the letters it was meant as.
TEST_F(ProcessImportFitsTest, HeaderTextInUtf8OrLatin1KeepsItsLetters) {
  // Keeps the five cards from SIMPLE to NAXIS2 and cuts off END and the filling, so that more
  // cards can follow.
  QByteArray bytes = header(imageCards(8, {"2", "1"})).left(5 * 80);
  // These cards are built as raw bytes because header() converts through Latin-1, which has no
  // omega and could not carry the UTF-8 sequences unchanged.
  for (const QByteArray &card : {QByteArray("OBJECT  = 'J\xc3\xa9r\xc3\xb4me \xce\xa9'"),
                                 QByteArray("OBSERVER= 'M\xfcller'"), QByteArray("END")}) {
    // Pads by bytes, not letters: an accented letter in UTF-8 counts as two of the card's 80
    // bytes.
    bytes += card.leftJustified(80, ' ');
  }
  const QString path = write(bytes.leftJustified(2880, ' ') + padded(QByteArray("\x05\x09", 2)));
  ProcessImportFits import;
  import.setFitsFile(FileName(path));
  const PvlGroup primary = import.fitsLabel(0);
  EXPECT_EQ(primary.findKeyword("OBJECT")[0], QString::fromUtf8("J\xc3\xa9r\xc3\xb4me \xce\xa9"));
  // A lone byte FC followed by "l" is not valid UTF-8, so the value has to be read as Latin-1,
  // where FC is the u with diaeresis.
  EXPECT_EQ(primary.findKeyword("OBSERVER")[0], QString::fromUtf8("M\xc3\xbcller"));
}


// Data start after the header's last record: 36 cards fill one, 37 need two.
TEST_F(ProcessImportFitsTest, DataStartAfterTheHeadersLastRecord) {
  for (int cards : {36, 37}) {
    SCOPED_TRACE(cards);
    // Five cards come from here, two more follow, FILL cards bring the list to cards - 1, and
    // header() adds END to reach the exact count.
    QStringList list = imageCards(8, {"2", "1"});
    list += "";                          // a blank card is skipped
    list += "/ a card of comment only";  // so is one that begins with a slash
    while (list.size() < cards - 1) list += "FILL" + QString::number(list.size()) + " = 1";
    const QString path = write(header(list) + padded(QByteArray("\x05\x09", 2)));
    ProcessImportFits import;
    import.setFitsFile(FileName(path));
    import.setProcessFileStructure(0);
    EXPECT_EQ(import.FileHeaderBytes(), cards <= 36 ? 2880 : 5760);
    // END, the blank card and the slash card give no keyword, so 36 cards leave 33.
    EXPECT_EQ(import.fitsLabel(0).keywords(), cards - 3);
    delivered.clear();
    deliveredSamples = 2;
    import.StartProcess(record);
    // A wrong start would show in the values: with 37 cards, data read from byte 2880 would begin
    // with the letters of END, 69 and 78, in place of 5 and 9.
    EXPECT_EQ(allDelivered(), (std::vector<double>{5, 9}));
  }
}


// The same three axes are read differently by layout, and bytes set aside at the ends of a line
// reduce its samples. Both are set before setProcessFileStructure, after which the sizes are read.
TEST_F(ProcessImportFitsTest, LayoutAndLineAreasShapeTheImage) {
  const QString path = write(header(imageCards(-32, {"6", "3", "2"})) +
                             padded(QByteArray(6 * 3 * 2 * 4, '\0')));
  struct Case {
    ProcessImport::Interleave layout;
    int prefix, suffix, samples, lines, bands;
  };
  // BSQ takes the axes 6, 3, 2 as samples, lines, bands; BIL takes the second as bands and the
  // third as lines. A prefix and suffix of 4 bytes each cover two 4-byte samples, leaving 6 - 2 =
  // 4.
  const Case cases[] = {{ProcessImport::BSQ, 0, 0, 6, 3, 2},
                        {ProcessImport::BIL, 0, 0, 6, 2, 3},
                        {ProcessImport::BSQ, 4, 4, 4, 3, 2}};
  for (const Case &c : cases) {
    ProcessImportFits import;
    import.setFitsFile(FileName(path));
    import.SetOrganization(c.layout);
    import.SetDataPrefixBytes(c.prefix);
    import.SetDataSuffixBytes(c.suffix);
    import.setProcessFileStructure(0);
    EXPECT_EQ(import.Samples(), c.samples);
    EXPECT_EQ(import.Lines(), c.lines);
    EXPECT_EQ(import.Bands(), c.bands);
  }
}


// Each case is a whole file with one thing wrong, so that the expected message can have only that
// cause.
TEST_F(ProcessImportFitsTest, HeadersTheImporterRefuses) {
  struct Case {
    const char *name;
    QByteArray file;
    ProcessImport::Interleave layout;
    IException::ErrorType type;
    QString message;   // %1 the file
  };
  // One record of zeros. After a header of one record it makes the file 5760 bytes long, the
  // length quoted in the messages about data past the end.
  const QByteArray pixels = padded(QByteArray(64, '\0'));
  // Some numbers follow from the cards. The three huge axes multiply beyond 64 bits, so the
  // message gives a lower bound and no exact size. The heap case needs 8 * 8 + 3000 = 3064 bytes.
  // The random groups hold 4 groups of 2 parameters and 3 values, 4 bytes each, which is 4 * 4 *
  // 5. The endless header keeps three cards (240 bytes) and adds 8100000 / 80 = 101250 more, past
  // the bound of 100000.
  const Case cases[] = {
    {"no image first", header({"SIMPLE  = T", "BITPIX  = 8", "NAXIS   = 0"}) +
                           header(QStringList{"XTENSION= 'IMAGE   '"} + imageCards(8, {"2", "2"}).mid(1)) +
                           pixels,
     ProcessImport::BSQ, IException::UserError,
     "The FITS file does not contain a section header that looks like it describes an image [%1]"},
    {"simple false", header(QStringList{"SIMPLE  = F"} + imageCards(8, {"2", "2"}).mid(1)) + pixels,
     ProcessImport::BSQ, IException::UserError,
     "The file [%1] can not be processed. It is an unsupported format."},
    {"no end card", QByteArray(imageCards(8, {"2", "2"}).join("").toLatin1()), ProcessImport::BSQ,
     IException::UserError,
     "The FITS file does not contain a section header that looks like it describes an image [%1]"},
    // Sizes that the file cannot hold are refused before any seek or allocation.
    {"axes past the end", header(imageCards(16, {"2000000000", "2000000000", "2000000000"})) + pixels,
     ProcessImport::BSQ, IException::IoError,
     "The data of header [0] of FITS file [%1] need [more than 5760] bytes from byte [2880], "
     "but the file holds [5760] bytes"},
    {"heap past the end",
     header(imageCards(8, {"8", "8"}) + QStringList{"PCOUNT  = 3000", "GCOUNT  = 1"}) + pixels,
     ProcessImport::BSQ, IException::IoError,
     "The data of header [0] of FITS file [%1] need [3064] bytes from byte [2880], but the "
     "file holds [5760] bytes"},
    {"int", header(imageCards(32, {"2", "2"})) + pixels, ProcessImport::BSQ,
     IException::UserError, "Signed 32 bit integer (int) pixel type is not supported at this time"},
    {"long", header(imageCards(64, {"2", "2"})) + pixels, ProcessImport::BSQ,
     IException::UserError, "Signed 64 bit integer (long) pixel type is not supported at this time"},
    {"twelve", header(imageCards(12, {"2", "2"})) + pixels, ProcessImport::BSQ,
     IException::UserError, "Unknown pixel type [12] is not supported for imported"},
    {"one axis", header(imageCards(8, {"2"})) + pixels, ProcessImport::BSQ, IException::UserError,
     "NAXIS count of [1] is not supported at this time"},
    {"pixel interleaved", header(imageCards(8, {"2", "2"})) + pixels, ProcessImport::BIP,
     IException::UserError,
     "BIP (Band interleaved by pixel) organization is not supported at this time."},
    // Random groups hold parameter blocks between arrays, not an image.
    {"random groups",
     header(imageCards(-32, {"0", "3", "1"}) +
            QStringList{"GROUPS  =                    T", "PCOUNT  = 2", "GCOUNT  = 4"}) +
         padded(QByteArray(4 * 4 * 5, '\0')),
     ProcessImport::BSQ, IException::UserError,
     "The FITS file [%1] holds random groups (NAXIS1 = 0, GROUPS = T), a form of data that "
     "cannot be imported"},
    // A scale or offset that is no finite number turned every pixel into a
    // saturation code, or failed naming neither keyword nor file.
    {"scale not a number",
     header(imageCards(16, {"2", "2"}) + QStringList{"BSCALE  = NAN"}) + pixels,
     ProcessImport::BSQ, IException::UserError,
     "The keyword [BSCALE] of header [0] of FITS file [%1] holds [NAN], which is not a finite "
     "number"},
    {"offset beyond a double",
     header(imageCards(16, {"2", "2"}) + QStringList{"BZERO   = 1E400", "BSCALE  = 1"}) + pixels,
     ProcessImport::BSQ, IException::UserError,
     "The keyword [BZERO] of header [0] of FITS file [%1] holds [1E400], which is not a finite "
     "number"},
    // A header never ending in END is bounded, whatever the file's length.
    {"endless header", header(imageCards(8, {"2", "2"})).left(240) + QByteArray(8100000, '\0'),
     ProcessImport::BSQ, IException::UserError,
     "Header [0] of FITS file [%1] holds more than [100000] cards without an END card"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own file name, so the path in a message also tells which case produced it.
    const QString path = write(c.file, QString(c.name).replace(' ', '_') + ".fits");
    // Setting the file and choosing the image are both inside the call, so a case passes whichever
    // of the two steps refuses it.
    expectError(
        [&] {
          ProcessImportFits import;
          import.setFitsFile(FileName(path));
          import.SetOrganization(c.layout);
          import.setProcessFileStructure(0);
        },
        c.type, c.message.contains("%1") ? c.message.arg(path) : c.message);
  }
}


// The kind of error depends on the call: fitsLabel treats a missing file or a negative number as a
// programmer's error, while setProcessFileStructure reports -1 and 5 alike as a user's error.
TEST_F(ProcessImportFitsTest, LabelNumbersOutsideTheFile) {
  ProcessImportFits import;
  expectError([&] { import.fitsLabel(0); }, IException::ProgrammerError,
              "The FITS label has not been initialized, call setFitsFile first");
  import.setFitsFile(FileName(astropyFile()));
  expectError([&] { import.fitsLabel(-1); }, IException::ProgrammerError,
              "The requested FITS label number does not exist from file [" + astropyFile() + "]");
  for (int label : {-1, 5}) {
    expectError([&] { import.setProcessFileStructure(label); }, IException::UserError,
                "The requested label number [" + QString::number(label) + "], from file [" +
                    astropyFile() + "] is past the last image in this FITS file [4]");
  }
  expectError([&] { import.setFitsFile(FileName(folder.filePath("none.fits"))); },
              IException::UserError, "File [" + folder.filePath("none.fits") + "] does not exist");
}


// A FIFO or a device has no length to bound a FITS scan by: both are refused
// before they are opened (opening a FIFO blocks; /dev/zero never ends).
TEST_F(ProcessImportFitsTest, FilesWithoutALengthAreRefused) {
  const QString fifo = folder.filePath("fifo.fits");
  // Without the FIFO the loop would be testing a path that does not exist. Nothing opens it for
  // writing, so an importer that tried to read it would hang the test and not merely fail it.
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  for (const QString &special : {fifo, QString("/dev/zero")}) {
    SCOPED_TRACE(special.toStdString());
    ProcessImportFits import;
    expectError([&] { import.setFitsFile(FileName(special)); }, IException::IoError,
                "The FITS file [" + special +
                    "] is not a regular file (a FIFO, a device or a folder) and cannot be read "
                    "as one");
  }
}


// An output cube that is the FITS file itself is refused before it is
// created; the file keeps every byte.
TEST_F(ProcessImportFitsTest, AnOutputOverTheFileIsRefused) {
  // The input bears a cube's extension, so the very same path can be passed as the output.
  const QString path = write(header(imageCards(8, {"2", "2"})) + padded(QByteArray(4, '\x05')),
                             "image.cub");
  // Taken before the importer touches the file. The error alone would not show that the file had
  // survived, since it could be raised after the file had been truncated.
  const QByteArray before = contentsOf(path);
  ProcessImportFits import;
  import.setFitsFile(FileName(path));
  import.setProcessFileStructure(0);
  CubeAttributeOutput att;
  att.setPixelType(Real);
  expectError([&] { import.SetOutputCube(path, att); }, IException::UserError,
              "The output file [" + path + "] is the input file [" + path +
                  "]; writing it would destroy the input before it is read");
  EXPECT_EQ(contentsOf(path), before);
}
