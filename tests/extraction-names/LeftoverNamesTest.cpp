// The names of extraction directories that a later start may sweep, and the
// reserved file each is named after.
#include <gtest/gtest.h>

#include "payload/Leftovers.h"

namespace wendle {
namespace {

TEST(LeftoverNames, Pattern) {
  struct Case {
    const char* name;
    bool matches;
  } cases[] = {
      {"wdl1.tmp_dir1", true},         {"wdlFFFF.tmp_dir1702000000", true}, {"WDLab.TMP_DIR-5", true},
      {"wdl.tmp_dir1", false},         {"wdl12345.tmp_dir1", false},        {"wdl1.tmp_dir", false},
      {"wdl1.tmp_dirx", false},        {"wdl1.tmp_dir1x", false},           {"wdl1.tmp", false},
      {"xwdl1.tmp_dir1", false},       {"wdl1.tmp_dir12345678901", false},  {"wdlg.tmp_dir1", false},
      {"wdl1.tmp_dir1\\..", false},    {"wdl12.txt_dir1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isExtractionDirName(c.name), c.matches) << c.name;
  EXPECT_EQ(reservedFileOf("wdlA2F.tmp_dir1702000000"), "wdlA2F.tmp");
}

}  // namespace
}  // namespace wendle
