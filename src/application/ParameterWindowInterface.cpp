/*
 * Holds one process-wide factory that builds the parameter window, so this code names no concrete
 * window class; setFactory must run before create, which otherwise throws a UserError.
 */
#include "ParameterWindowInterface.h"

#include "IException.h"

namespace Tavi {
  namespace {
    // The static is built on first use, so registering during another file's static initialization
    // works.
    ParameterWindowInterface::Factory &registeredFactory() {
      static ParameterWindowInterface::Factory factory;
      return factory;
    }
  }


  ParameterWindowInterface::~ParameterWindowInterface() {
  }


  void ParameterWindowInterface::setFactory(Factory factory) {
    // A later call replaces the earlier factory.
    registeredFactory() = std::move(factory);
  }


  bool ParameterWindowInterface::hasFactory() {
    return static_cast<bool>(registeredFactory());
  }


  ParameterWindowInterface *ParameterWindowInterface::create(UserInterface &ui, int &argc,
                                                             char **argv) {
    if (!hasFactory()) {
      throw IException(IException::UserError,
                       "This program has no parameter window; give its parameters on the "
                       "command line, or -HELP to list them",
                       TAVI_FILEINFO);
    }
    return registeredFactory()(ui, argc, argv);
  }
}
