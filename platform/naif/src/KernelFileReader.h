#ifndef KernelFileReader_h
#define KernelFileReader_h

#include <cstdint>
#include <string>

namespace TaviNaif {

// A binary kernel file open for reading by position: opened read-only when
// made, closed when destroyed. Every read is checked against the file's
// length, so a truncated file is refused, never read past its end. The
// messages name the file as its owner calls it ("The binary kernel", "The
// DAS file").
class KernelFileReader {
 public:
  //! openedAs names the file when it cannot be opened, usedAs when it cannot be used.
  KernelFileReader(const std::string &path, const std::string &openedAs, const std::string &usedAs);
  ~KernelFileReader();
  KernelFileReader(const KernelFileReader &) = delete;
  KernelFileReader &operator=(const KernelFileReader &) = delete;

  const std::string &path() const { return m_path; }
  int64_t size() const { return m_size; }

  [[noreturn]] void refuse(const char *code, const std::string &why) const;
  void readBytes(int64_t offset, size_t count, unsigned char *bytes) const;

 private:
  std::string m_path;
  std::string m_usedAs;
  int m_descriptor;
  int64_t m_size;
};

//! The probe bytes of a file record that a binary transfer leaves alone and a text-mode one changes.
extern const unsigned char FtpValidation[28];
bool machineIsBigEndian();
//! Text of a fixed-width field, without its trailing blanks and NULs.
std::string trimmedText(const unsigned char *bytes, size_t count);

}  // namespace TaviNaif

#endif
