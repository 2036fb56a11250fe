// Damaged input never crashes the portable parsers: mutated payloads through
// the configuration loader, arbitrary text through the command-line readers.
// Run under ASan/UBSan, these catch reads and writes past a buffer.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "base/CommandLine.h"
#include "launcher/Dispatch.h"
#include "payload/ConfigStore.h"
#include "payload/PayloadWriter.h"
#include "support/LogCapture.h"
#include "support/SplitModel.h"

namespace wendle {
namespace {

// A well-formed block with settings (one of them 300 characters long), messages, and localised
// sections including one with an empty locale name. This gives mutations every kind of field to
// hit.
std::string validBlock() {
  payload::Payload p;
  p.settings = {{101, "svc"}, {2002, "1"}, {2003, "a.jar"}, {146, std::string(300, 'w')}};
  p.messages = {{1000, u"Caption"}, {1009, u"Error {0}"}};
  p.sections = {{"de", {{1000, u"Fehler"}}}, {"", {{1009, u"x"}}}};
  return payload::encodeConfigBlock(p);
}

// Locale callback for the loader; it is fixed so that every run takes the same path.
std::string enLocale() { return "en_US"; }

TEST(Robustness, MutatedPayloadsLoadOrFailWithAKnownText) {
  test::LogCapture log;
  const std::set<std::wstring> known = {L"Internal Error: magic",  L"Internal Error: readInt",
                                        L"Internal Error: readLong", L"Internal Error: readString",
                                        L"Internal Error: readWString"};
  // A fixed seed makes every run mutate the same way, so a failing round can be reproduced from
  // its number.
  std::mt19937 rng(20261211);
  const std::string base = validBlock();
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = base;
    int flips = 1 + static_cast<int>(rng() % 4);
    // One to four random bytes are replaced. A third of the rounds also truncate the block,
    // possibly down to zero bytes.
    for (int f = 0; f < flips; ++f) bytes[rng() % bytes.size()] = static_cast<char>(rng());
    if (rng() % 3 == 0) bytes.resize(rng() % bytes.size());
    MemoryByteSource source(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    PayloadReader reader(source);
    ConfigStore store;
    std::wstring error;
    bool ok = loadConfigurationFrom(reader, store, enLocale, error);
    // A harmless mutation may load successfully. A failure must carry exactly one of the reader's
    // known texts.
    if (!ok) {
      EXPECT_EQ(known.count(error), 1u) << "round " << round;
    }
  }
}

TEST(Robustness, ArbitraryCommandLinesSplitAndParse) {
  std::mt19937 rng(7);
  const wchar_t alphabet[] = L" \"'\\/-abc\t_";
  for (int round = 0; round < 3000; ++round) {
    std::wstring text;
    size_t length = rng() % 40;
    // The - 1 leaves out the terminating NUL of the alphabet array.
    for (size_t i = 0; i < length; ++i) text.push_back(alphabet[rng() % (sizeof(alphabet) / sizeof(wchar_t) - 1)]);
    ArgumentVector args;
    splitCommandLine(text, args);
    // The splitter must agree with the test's reference model on every random line.
    ASSERT_EQ(args.items(), test::splitModel(text)) << "round " << round;
    recogniseRunMode(args);
    // Every alphabet character is ASCII, so this narrowing keeps each character as it is.
    std::string narrow(text.begin(), text.end());
    CommandWord cw = parseCommandTail(narrow);
    // The name is taken from the tail, so it can never be longer than the tail.
    EXPECT_LE(cw.name.size(), narrow.size());
    commandTail(narrow);
  }
}

}  // namespace
}  // namespace wendle
