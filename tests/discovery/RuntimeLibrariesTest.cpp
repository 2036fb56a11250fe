// The C runtime libraries a runtime's bin folder holds, in the order they are
// loaded ahead of its jvm.dll, and the PATH elements the java.exe search uses.
#include "jvm_discovery/RuntimeLibraries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wendle {
namespace {

using Names = std::vector<std::string>;

TEST(RuntimeLibraries, LoadOrderOfTheCRuntime) {
  struct Case {
    const char* name;
    Names bin;
    Names expected;
  };
  const std::vector<Case> cases = {
      {"Java 8", {"awt.dll", "msvcr100.dll", "java.dll", "verify.dll"}, {"msvcr100.dll"}},
      {"Java 11 and later",
       {"msvcp140.dll", "vcruntime140_1.dll", "java.dll", "vcruntime140.dll", "ucrtbase.dll"},
       {"vcruntime140.dll", "vcruntime140_1.dll", "msvcp140.dll"}},
      {"letter case", {"MSVCP140.DLL", "VCRUNTIME140.dll", "MSVCR120.dll"}, {"MSVCR120.dll", "VCRUNTIME140.dll", "MSVCP140.DLL"}},
      {"look-alikes are left", {"msvcr.dll", "msvcr100.dll.bak", "xmsvcp140.dll", "vcruntime140.exe"}, {}},
      {"none", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(cRuntimeLoadOrder(c.bin), c.expected) << c.name;
}

TEST(RuntimeLibraries, TheJavaSearchKeepsOnlyAbsolutePathElements) {
  EXPECT_EQ(absolutePathElements("C:\\Windows;;.;bin;..\\x;\\\\srv\\share\\java;\"C:\\Program Files\\j\\bin\";C:;C:rel;D:\\j"),
            (Names{"C:\\Windows", "\\\\srv\\share\\java", "C:\\Program Files\\j\\bin", "D:\\j"}));
  EXPECT_EQ(absolutePathElements(""), Names{});
  EXPECT_EQ(absolutePathElements(";;"), Names{});
}

}  // namespace
}  // namespace wendle
