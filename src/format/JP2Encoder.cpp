/*
 * Gathers a whole image in memory line by line and codes it losslessly into a JP2 file through
 * OpenJPEG. The constructor settles the sample type and the number of resolution levels, and
 * OpenFile creates the file and a Coding that owns the descriptor, image, stream and codec. Each
 * Write copies one line of every band into the image, and the Write that completes the last line
 * starts the coding and closes the file. Until then nothing is coded, and a Coding that goes away
 * early takes its file with it.
 */
#include "JP2Encoder.h"

#include <openjpeg.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "FileName.h"
#include "IException.h"
#include "OpenJpegSession.h"

namespace Tavi {
  namespace {
    const int codeBlockSize = 64;
    const int precinctSize = 256;
    //! Levels are added while the halved smaller side stays above this.
    const unsigned int smallestLevelSide = 64;
    const int mostResolutionLevels = 32;

    // The stream callbacks the codec writes the file through. They are
    // called from the codec's C frames, so they report failure by their
    // return values and never throw.
    OPJ_SIZE_T writeToFile(void *bytes, OPJ_SIZE_T count, void *handle) {
      const int fd = *static_cast<int *>(handle);
      const char *next = static_cast<const char *>(bytes);
      OPJ_SIZE_T left = count;
      while (left > 0) {
        // write may accept fewer bytes than asked, so the loop carries on from where it stopped.
        // An interrupted call is repeated; a result of 0 counts as failure, so the loop can't
        // spin.
        const ssize_t written = ::write(fd, next, left);
        if (written < 0 && errno == EINTR) {
          continue;
        }
        if (written <= 0) {
          return OPJ_SIZE_T(-1);
        }
        next += written;
        left -= OPJ_SIZE_T(written);
      }
      return count;
    }

    OPJ_OFF_T skipInFile(OPJ_OFF_T count, void *handle) {
      const int fd = *static_cast<int *>(handle);
      return ::lseek(fd, count, SEEK_CUR) < 0 ? OPJ_OFF_T(-1) : count;
    }

    // Positions are absolute here, unlike in skipInFile. The codec uses this to go back and fill
    // in lengths it learns after writing the data.
    OPJ_BOOL seekInFile(OPJ_OFF_T position, void *handle) {
      const int fd = *static_cast<int *>(handle);
      return ::lseek(fd, position, SEEK_SET) == position ? OPJ_TRUE : OPJ_FALSE;
    }
  }


  //! The open file, the codec and the image whose lines are gathered before coding.
  class JP2Encoder::Coding {
    public:
      Coding(const QString &file, JP2Error &error) : m_file(file), m_error(error) {
      }

      //! A file not coded whole is removed: an empty or partial .jp2 is no product.
      ~Coding() {
        // The stream writes through m_fd, so it goes before the descriptor is closed.
        m_opj.release();
        if (m_fd >= 0) {
          ::close(m_fd);
        }
        if (m_created && !m_complete) {
          ::unlink(FileName(m_file).expanded().toLocal8Bit().constData());
        }
      }

      void open(unsigned int samples, unsigned int lines, unsigned int bands, int bits,
                bool isSigned, int levels) {
        // An empty file (an export's new one) is not truncated: on ext4 the
        // close of a file truncated to nothing writes it back whole.
        m_fd = ::open(FileName(m_file).expanded().toLocal8Bit().constData(),
                      O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        struct stat status;
        // Opening without truncation keeps old content, whose tail would remain behind a shorter
        // new image; a file that isn't empty is therefore cut to nothing here.
        if (m_fd >= 0 && (::fstat(m_fd, &status) != 0 ||
                          (status.st_size > 0 && ::ftruncate(m_fd, 0) != 0))) {
          ::close(m_fd);
          // Sends a failed fstat or ftruncate into the same error as a failed open, and keeps the
          // destructor from closing the descriptor twice.
          m_fd = -1;
        }
        if (m_fd < 0) {
          throw IException(IException::IoError,
                           "Unable to create the JPEG 2000 file [" + m_file + "]",
                           TAVI_FILEINFO);
        }
        // Set for a file that existed before as well, since its content is gone by now. A failure
        // in the steps below then removes it. The image comes first because makeCodec sets the
        // encoder up from it.
        m_created = true;
        makeImage(samples, lines, bands, bits, isSigned);
        makeStream();
        makeCodec(levels, bands);
      }

      OPJ_INT32 *line(unsigned int component, unsigned int line) const {
        const opj_image_comp_t &comp = m_opj.image->comps[component];
        return comp.data + std::ptrdiff_t(line) * comp.w;
      }

      //! Codes the gathered image into the file and closes it.
      void code() {
        // The three calls must run in this order, and the first failure skips the rest.
        if (!opj_start_compress(m_opj.codec, m_opj.image, m_opj.stream) || !opj_encode(m_opj.codec, m_opj.stream) ||
            !opj_end_compress(m_opj.codec, m_opj.stream)) {
          m_error.raise("Unable to code the JPEG 2000 file [" + m_file + "]");
        }
        m_opj.release();
        // m_fd is cleared before closing, so the destructor doesn't close the same number again if
        // close reports an error.
        const int fd = m_fd;
        m_fd = -1;
        // A delayed write error may surface only at close. m_complete is still false then, so the
        // destructor removes the file.
        if (::close(fd) != 0) {
          throw IException(IException::IoError,
                           "Unable to write the JPEG 2000 file [" + m_file + "]",
                           TAVI_FILEINFO);
        }
        m_complete = true;
      }

    private:
      void makeImage(unsigned int samples, unsigned int lines, unsigned int bands, int bits,
                     bool isSigned) {
        std::vector<opj_image_cmptparm_t> components(bands);
        for (opj_image_cmptparm_t &component : components) {
          // Value initialization zeroes the fields not set below, such as the component's offset.
          component = opj_image_cmptparm_t();
          component.dx = 1;
          component.dy = 1;
          component.w = samples;
          component.h = lines;
          component.prec = OPJ_UINT32(bits);
          component.sgnd = isSigned ? 1 : 0;
        }
        // Also allocates the samples of all lines, 4 bytes each: 1000 by 600 in 3 bands takes 7.2
        // million bytes. It returns null when that fails.
        m_opj.image = opj_image_create(bands, components.data(),
                                   bands < 3 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
        if (!m_opj.image) {
          throw IException(IException::IoError,
                           "Unable to hold the image of the JPEG 2000 file [" + m_file + "]",
                           TAVI_FILEINFO);
        }
        m_opj.image->x0 = 0;
        m_opj.image->y0 = 0;
        // The extents are in grid units, which equal samples and lines because the spacing is 1.
        m_opj.image->x1 = samples;
        m_opj.image->y1 = lines;
      }

      void makeStream() {
        m_opj.stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
        // The callbacks get the address of m_fd, so the Coding must stay in place while the stream
        // lives; it is handed on by pointer, never moved itself. With no free function given,
        // closing the descriptor stays with the Coding.
        opj_stream_set_user_data(m_opj.stream, &m_fd, nullptr);
        opj_stream_set_write_function(m_opj.stream, writeToFile);
        opj_stream_set_skip_function(m_opj.stream, skipInFile);
        opj_stream_set_seek_function(m_opj.stream, seekInFile);
      }

      void makeCodec(int levels, unsigned int bands) {
        opj_cparameters_t parameters;
        opj_set_default_encoder_parameters(&parameters);
        parameters.tcp_numlayers = 1;
        // A rate of 0 for the single layer, with the reversible transform chosen below, keeps
        // every sample exact.
        parameters.tcp_rates[0] = 0;
        parameters.cp_disto_alloc = 1;
        parameters.irreversible = 0;
        parameters.numresolution = levels;
        parameters.prog_order = OPJ_PCRL;
        parameters.cblockw_init = codeBlockSize;
        parameters.cblockh_init = codeBlockSize;
        // This bit makes the codec use the precinct sizes given below, and res_spec says how many
        // there are. One is given per resolution, as OpenJPEG would derive missing ones by halving
        // the last.
        parameters.csty |= 0x01;
        parameters.res_spec = levels;
        for (int level = 0; level < levels; level++) {
          parameters.prcw_init[level] = precinctSize;
          parameters.prch_init[level] = precinctSize;
        }
        // The colour transform works on the first three components, so it is off for one or two
        // bands.
        parameters.tcp_mct = bands >= 3 ? 1 : 0;

        m_opj.codec = opj_create_compress(OPJ_CODEC_JP2);
        m_opj.reportTo(m_error);
        const char *const markers[] = {"PLT=YES", "TLM=YES", nullptr};
        // The extra options are accepted after the encoder's setup and before compression starts.
        // The list of markers must end in a null pointer.
        if (!opj_setup_encoder(m_opj.codec, &parameters, m_opj.image) ||
            !opj_encoder_set_extra_options(m_opj.codec, markers)) {
          m_error.raise("Unable to prepare the coding of the JPEG 2000 file [" + m_file + "]");
        }
      }

      QString m_file;
      JP2Error &m_error;
      OpenJpegSession m_opj;
      int m_fd = -1;
      bool m_created = false;
      bool m_complete = false;
  };


  JP2Encoder::JP2Encoder(const QString &jp2file, unsigned int nsamps, unsigned int nlines,
                         unsigned int nbands, PixelType type)
      : p_jp2File(jp2file), p_sampleDimension(nsamps), p_lineDimension(nlines),
        p_bandDimension(nbands), p_resolutionLevels(1), p_signedData(false), p_pixelBits(0),
        p_pixelBytes(0), p_linesWritten(0) {
    if (nsamps == 0 || nlines == 0 || nbands == 0) {
      throw IException(IException::ProgrammerError,
                       "Invalid sample/line/band dimensions specified for output file",
                       TAVI_FILEINFO);
    }
    if (type == SignedWord || type == UnsignedWord) {
      p_signedData = type == SignedWord;
      p_pixelBits = 16;
      p_pixelBytes = 2;
    }
    else if (type == UnsignedByte) {
      p_pixelBits = 8;
      p_pixelBytes = 1;
    }
    else {
      throw IException(IException::ProgrammerError,
                       "Invalid pixel type specified for output file", TAVI_FILEINFO);
    }
    // A 1000 by 600 image starts from 600 and halves to 300, 150, 75 and 37, which gives 5 levels.
    // A smaller side of 64 or less keeps 1.
    unsigned int side = std::min(nsamps, nlines);
    while (side > smallestLevelSide && p_resolutionLevels < mostResolutionLevels) {
      p_resolutionLevels++;
      side /= 2;
    }
  }


  // Dropping an unfinished p_coding removes its file without an error; Close does the same but
  // throws.
  JP2Encoder::~JP2Encoder() {
  }


  void JP2Encoder::Close() {
    // p_coding is already empty once the last line has been coded, so closing a finished file does
    // nothing.
    if (!p_coding) return;
    const unsigned int written = p_linesWritten;
    // The partial file is removed before the exception leaves.
    p_coding.reset();
    throw IException(IException::ProgrammerError,
                     "The JPEG 2000 file [" + p_jp2File + "] was closed after [" +
                         QString::number(written) + "] of its [" +
                         QString::number(p_lineDimension) +
                         "] lines; an image short of lines is not written",
                     TAVI_FILEINFO);
  }


  void JP2Encoder::OpenFile() {
    // Held locally until open succeeds: if it throws, this Coding cleans up its own file and
    // p_coding is left as it was.
    std::unique_ptr<Coding> coding(new Coding(p_jp2File, p_error));
    coding->open(p_sampleDimension, p_lineDimension, p_bandDimension, p_pixelBits,
                 p_signedData, p_resolutionLevels);
    p_coding = std::move(coding);
    p_linesWritten = 0;
  }


  template <typename Sample>
  void JP2Encoder::writeLine(Sample **inbuf) {
    if (int(sizeof(Sample)) != p_pixelBytes) {
      throw IException(IException::ProgrammerError,
                       "The samples of [" + p_jp2File + "] are written with [" +
                           QString::number(p_pixelBytes) + "] bytes each",
                       TAVI_FILEINFO);
    }
    if (!p_coding) {
      throw IException(IException::ProgrammerError,
                       "The JPEG 2000 file [" + p_jp2File + "] is not open for writing",
                       TAVI_FILEINFO);
    }
    // Unsigned words arrive in shorts, so 40000 is given as -25536. Going through unsigned short
    // restores it; a direct conversion would store the negative value.
    const bool isUnsignedWord = sizeof(Sample) == 2 && !p_signedData;
    for (unsigned int band = 0; band < p_bandDimension; band++) {
      OPJ_INT32 *line = p_coding->line(band, p_linesWritten);
      const Sample *given = inbuf[band];
      for (unsigned int s = 0; s < p_sampleDimension; s++) {
        line[s] = isUnsignedWord ? OPJ_INT32(static_cast<unsigned short>(given[s]))
                                 : OPJ_INT32(given[s]);
      }
    }
    p_linesWritten++;
    if (p_linesWritten == p_lineDimension) {
      code();
    }
  }


  void JP2Encoder::code() {
    // Taking the Coding out of p_coding closes the encoder whether coding succeeds or throws.
    // Later Writes are refused, Close finds nothing to do, and on failure the local's destructor
    // removes the file.
    std::unique_ptr<Coding> coding = std::move(p_coding);
    coding->code();
  }


  void JP2Encoder::Write(unsigned char **inbuf) {
    writeLine(inbuf);
  }


  // Serves signed and unsigned words alike; writeLine tells them apart by p_signedData.
  void JP2Encoder::Write(short **inbuf) {
    writeLine(inbuf);
  }
}
