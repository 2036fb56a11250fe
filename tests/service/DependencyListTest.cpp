#include <gtest/gtest.h>

#include <string>

#include "base/ConfigKeys.h"
#include "payload/ConfigStore.h"
#include "service/DependencyList.h"

namespace wendle {
namespace {

using namespace std::string_literals;

struct ListCase {
  std::string value;
  std::string list;  // names with terminators, then one more terminator
};

class DependencyLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(DependencyLists, SplitAtCommas) {
  std::optional<std::string> list = dependencyListFrom(GetParam().value);
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(*list, GetParam().list);
}

INSTANTIATE_TEST_SUITE_P(Values, DependencyLists,
                         ::testing::Values(ListCase{"Tcpip", "Tcpip\0\0"s},
                                           ListCase{"Tcpip,Dnscache", "Tcpip\0Dnscache\0\0"s},
                                           ListCase{",,a,,,b,", "a\0b\0\0"s}, ListCase{",", "\0"s},
                                           ListCase{",,,", "\0"s}, ListCase{" a , b c", " a \0 b c\0\0"s}));

TEST(DependencyList, EmptyValueMeansNoDependencies) {
  EXPECT_FALSE(dependencyListFrom("").has_value());
}

// The longest value the launcher reads: names of one character each need two
// bytes apiece, far more than the value's own length.
TEST(DependencyList, SizedByTheValueForTheLongestNames) {
  std::string value;
  while (value.size() + 2 <= 5999) value += "x,";
  value += "y";
  ASSERT_EQ(value.size(), 5999u);
  std::optional<std::string> list = dependencyListFrom(value);
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 6001u);
  EXPECT_EQ(list->substr(0, 4), "x\0x\0"s);
  EXPECT_EQ(list->substr(list->size() - 3), "y\0\0"s);

  std::string whole(5999, 'n');
  EXPECT_EQ(*dependencyListFrom(whole), whole + "\0\0"s);
}

TEST(DependencyList, ReadFromTheConfiguration) {
  configStore().clear();
  EXPECT_FALSE(buildDependencyList().has_value());
  configStore().settings[keys::kServiceDependencies] = "RpcSs,LanmanServer";
  EXPECT_EQ(*buildDependencyList(), "RpcSs\0LanmanServer\0\0"s);
  // Longer values are cut to the 5999 characters the launcher reads.
  configStore().settings[keys::kServiceDependencies] = std::string(7000, 'a');
  EXPECT_EQ(*buildDependencyList(), std::string(5999, 'a') + "\0\0"s);
  configStore().clear();
}

}  // namespace
}  // namespace wendle
