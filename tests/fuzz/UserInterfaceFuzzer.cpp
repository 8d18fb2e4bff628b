// A command line, a batch list and a parameter history (separated by "%%"
// lines) into UserInterface, for the program of the application tests'
// description of every kind of parameter. The command line holds one
// argument per line, as a shell hands them over (an argument may hold
// blanks); the batch list is written as "list.lis" and the history as
// "unitTest.par", the file -LAST reads, both in the scratch folder, which
// is the current folder while the input runs. What is accepted runs as a
// program run would: each batch row is set (a failing row goes to the error
// list), or the whole store is verified, and every parameter is read back
// by its typed getter.
#include <cctype>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <QDir>

#include "FuzzEnvironment.h"
#include "IException.h"
#include "Preference.h"
#include "Pvl.h"
#include "TaviParameterData.h"
#include "UserInterface.h"
#include "XmlPlatform.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  // A batch row reads every argument again, so rows times arguments bounds
  // the work of an input; the first rows show all a batch does.
  const int batchRowsRun = 8;

  // Swallows the batch echo and the -HELP text: printing them would only
  // slow the run, and libFuzzer reports on standard error.
  class NullBuffer : public std::streambuf {
    protected:
      int overflow(int c) override {
        return traits_type::not_eof(c);
      }
  };

  // -ERRLIST deletes the file it names and the error list is appended to,
  // while -BATCHLIST, -RESTORE and -PREFERENCE read whatever they name (a
  // device could block for ever): no argument may name a file outside the
  // scratch folder, so a folder separator or a variable ("$" and a letter
  // or brace; "$1" is a batch column) makes the input uninteresting.
  bool namesOnlyScratchFiles(const std::vector<std::string> &arguments) {
    for (const std::string &argument : arguments) {
      if (argument.find('/') != std::string::npos) {
        return false;
      }
      for (size_t dollar = argument.find('$'); dollar != std::string::npos;
           dollar = argument.find('$', dollar + 1)) {
        const char next = dollar + 1 < argument.size() ? argument[dollar + 1] : '\0';
        if (std::isalpha(static_cast<unsigned char>(next)) || next == '{') {
          return false;
        }
      }
    }
    return true;
  }

  std::vector<std::string> commandLineArguments(const std::string &text) {
    std::vector<std::string> arguments;
    if (text.empty()) {
      return arguments;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      arguments.push_back(line);
    }
    return arguments;
  }

  template <typename Call> void probe(Call call) {
    try {
      call();
    }
    catch (IException &) {
    }
  }

  // Each parameter through the getter its type has, as a processing function reads it.
  void readEveryParameter(UserInterface &ui) {
    for (int group = 0; group < ui.NumGroups(); group++) {
      for (int param = 0; param < ui.NumParams(group); param++) {
        const QString name = ui.ParamName(group, param);
        const TaviParameterData *record = ui.ReturnParam(name);
        if (record->values.empty() && record->defaultValues.empty()) {
          // Every getter only says that there is no value.
          continue;
        }
        const QString type = ui.ParamType(group, param);
        std::vector<QString> texts;
        probe([&] { ui.GetAsString(name, texts); });
        if (type == "integer") {
          std::vector<int> numbers;
          probe([&] { ui.GetInteger(name, numbers); });
        }
        else if (type == "double") {
          std::vector<double> numbers;
          probe([&] { ui.GetDouble(name, numbers); });
        }
        else if (type == "boolean") {
          probe([&] { ui.GetBoolean(name); });
        }
        else if (type == "string" || type == "combo") {
          probe([&] { ui.GetString(name); });
        }
        else if (type == "filename") {
          probe([&] { ui.GetFileName(name, "cub"); });
        }
        else if (type == "cube") {
          probe([&] { ui.GetFileName(name); });
          probe([&] { ui.GetInputAttribute(name); });
          probe([&] { ui.GetOutputAttribute(name); });
        }
      }
    }
    probe([&] {
      Pvl entry;
      ui.CommandLine(entry);
      std::ostringstream written;
      written << entry;
    });
  }

  void run(UserInterface &ui) {
    if (ui.BatchRowCount() == 0) {
      probe([&] { ui.VerifyAll(); });
      readEveryParameter(ui);
      return;
    }
    for (int row = 0; row < ui.BatchRowCount() && row < batchRowsRun; row++) {
      try {
        ui.SetBatchList(row);
        readEveryParameter(ui);
      }
      catch (IException &) {
        probe([&] { ui.SetErrorList(row); });
      }
    }
  }

  // -PREFERENCE, -LOG and -VERBOSE change the process-wide preferences; each
  // input starts from the ones the process started with.
  const Pvl *startingPreferences = nullptr;

  // The file names of the command line and the history of -LAST are
  // relative to the current folder; libFuzzer's own paths may be relative
  // too, so the scratch folder is current only while an input runs.
  class InScratchFolder {
    public:
      InScratchFolder() : m_previous(QDir::currentPath()) {
        if (!QDir::setCurrent(FuzzEnvironment::scratchFolder())) {
          FuzzEnvironment::fail("cannot enter the scratch folder", "");
        }
      }
      InScratchFolder(const InScratchFolder &) = delete;
      InScratchFolder &operator=(const InScratchFolder &) = delete;

      ~InScratchFolder() {
        QDir::setCurrent(m_previous);
      }

    private:
      const QString m_previous;
  };

  class PreferencesRestored {
    public:
      PreferencesRestored() = default;
      PreferencesRestored(const PreferencesRestored &) = delete;
      PreferencesRestored &operator=(const PreferencesRestored &) = delete;

      ~PreferencesRestored() {
        static_cast<Pvl &>(Preference::Preferences()) = *startingPreferences;
      }
  };
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  Tavi::Fuzzing::keepXmlPlatformStarted();
  startingPreferences = new Pvl(Preference::Preferences());
  static NullBuffer nothing;
  std::cout.rdbuf(&nothing);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::vector<std::string> parts = FuzzEnvironment::parts(FuzzEnvironment::text(data, size), 3);
  std::vector<std::string> arguments = commandLineArguments(parts[0]);
  if (!namesOnlyScratchFiles(arguments)) {
    return -1;
  }
  FuzzEnvironment::writeScratchFile("list.lis", parts[1]);
  FuzzEnvironment::writeScratchFile("unitTest.par", parts[2]);

  // Named unitTest, the program is in its self-test mode: -HELP and
  // -WEBHELP raise an error where a real program ends the process (and
  // -WEBHELP starts no browser), and an empty command line asks for no window.
  std::string programName = "unitTest";
  std::vector<char *> argv{&programName[0]};
  for (std::string &argument : arguments) {
    argv.push_back(&argument[0]);
  }
  argv.push_back(nullptr);
  int argc = static_cast<int>(argv.size()) - 1;

  const InScratchFolder inScratch;
  const PreferencesRestored restored;
  try {
    UserInterface ui(TAVI_TEST_DATA_DIR "/application/parameterZoo.xml", argc, argv.data());
    ui.GetInfoFlag();
    ui.StopsOnError();
    run(ui);
  }
  catch (IException &) {
  }
  return 0;
}
