// Launcher scenarios of the runtime search: what only a whole launch shows.
#include "DiscoveryFixture.h"
#include "payload/ConfigKeys.h"

namespace wendle::test {
namespace {

TEST(DiscoveryScenario, Placeholder) {}

}  // namespace
}  // namespace wendle::test
