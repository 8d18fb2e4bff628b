#include <gtest/gtest.h>

#include <QString>

#include <memory>

#include "MappingLabels.h"
#include "ProjectionPlugins.h"
#include "QtPrinting.h"
#include "TestEnvironment.h"

using namespace Tavi;
using namespace Tavi::Testing;

// The map files name their projections and leave the rest to the programs,
// which append the conventions, the range and the target.
TEST(MapTemplates, NameProjectionsThatProgramsComplete) {
  installProjectionPlugins();
  for (const char *name : {"Equirectangular", "Sinusoidal"}) {
    Pvl file(TestEnvironment::instance().baseDataDirectory() + "/templates/maps/" +
             QString(name).toLower() + ".map");
    PvlGroup mapping = file.findGroup("Mapping");
    EXPECT_EQ(1, mapping.keywords()) << name;
    for (const PvlKeyword &keyword : triaxialMapping("")) {
      if (keyword.name() != "ProjectionName") {
        mapping += keyword;
      }
    }
    std::unique_ptr<Projection> projection = create(mapping, true);
    EXPECT_EQ(name, projection->Name());
  }
}
