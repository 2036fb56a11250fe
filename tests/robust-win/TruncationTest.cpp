// Damaged and over-long inputs, headless: a launcher cut at every byte of its
// configuration block and at sampled places of its file records, and settings,
// command lines, environment values and a PATH beyond every buffer. Each ends
// as its input dictates, with exit code 1 where it fails: never a crash, a
// hang, or a file left outside the extraction directory.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/ConfigKeys.h"
#include "payload/ByteSource.h"
#include "payload/ConfigStore.h"
#include "payload/PayloadReader.h"
#include "payload/PayloadWriter.h"
#include "support/Scenario.h"

namespace wendle::test {
namespace {

// A payload shaped like the example's: service and application settings,
// messages, a locale section, two embedded files (one in a sub-directory).
payload::Payload examplePayload() {
  payload::Payload p = basePayload();
  p.settings.emplace_back(keys::kWorkingDirectory, "work");
  p.settings.emplace_back(2004, "com.example.hello.Hello");
  p.messages.emplace_back(1001, u"Hello \u00E9\u8868");
  p.sections = {{"de", {{keys::kMsgFatalError, u"Fehler {0}."}}}};
  p.files = {{"hello.jar", std::string(700, 'h')}, {"lib\\n.dll", std::string(900, 'n')}};
  p.addFileSettings(keys::kEmbeddedFileCount, keys::kEmbeddedFileNames);
  return p;
}

std::string localeForReader() { return "en_US"; }

// What the launcher's reader reports for the payload bytes of a cut file
// (the portable reader over the same bytes): empty when the block loads.
std::wstring readerErrorFor(const std::string& payloadBytes) {
  MemoryByteSource source(std::vector<uint8_t>(payloadBytes.begin(), payloadBytes.end()));
  PayloadReader reader(source);
  ConfigStore store;
  std::wstring error;
  if (loadConfigurationFrom(reader, store, localeForReader, error)) return L"";
  return error;
}

// Entries of the scenario's temporary folder other than the reserved
// temporary files (*.tmp) the launcher keeps by design and the logs.
std::vector<std::wstring> strayEntries(const Scenario& s) {
  std::vector<std::wstring> stray;
  for (const std::wstring& name : listDir(s.tempDir())) {
    bool reserved = name.size() > 4 && name.compare(name.size() - 4, 4, L".tmp") == 0;
    bool log = name.rfind(L"sdx_nlog_", 0) == 0;
    if (!reserved && !log) stray.push_back(name);
  }
  return stray;
}

// Removes the run's logs, so that the next run's log is the one found.
void removeLogs(const Scenario& s) {
  for (const std::wstring& name : listDir(s.tempDir()))
    if (name.rfind(L"sdx_nlog_", 0) == 0) DeleteFileW((s.tempDir() + L"\\" + name).c_str());
}

bool crashed(uint32_t exitCode) { return exitCode >= 0xC0000000u; }

TEST(Truncation, EveryCutEndsAsItsPositionDictates) {
  if (GetACP() != 1252) {
    GTEST_SKIP() << "byte positions do not depend on the code page: one run is enough";
  }
  Scenario s;
  payload::Payload p = examplePayload();
  std::wstring full = s.buildLauncher(p, L"full.exe");
  ASSERT_FALSE(full.empty());
  const std::string image = readFileBytes(full);
  uint64_t start = 0;
  ASSERT_TRUE(payload::payloadOffset(image, start));
  const size_t block = payload::encodeConfigBlock(p).size();
  const size_t records = start + block;  // the first record's size field
  const size_t secondRecord = records + 8 + 700;

  std::vector<size_t> cuts;
  for (size_t at = start; at <= records; ++at) cuts.push_back(at);  // every byte of the block
  for (size_t at : {records + 1, records + 7, records + 8, records + 9, records + 400, records + 707,
                    secondRecord, secondRecord + 3, secondRecord + 8, secondRecord + 500, secondRecord + 907})
    cuts.push_back(at);

  RunOptions options;
  options.timeoutMs = 30000;
  for (size_t at : cuts) {
    ASSERT_LT(at, image.size());
    // A fresh name for every cut: Wine may still hold the previous image.
    std::wstring exe = s.path(L"cut" + std::to_wstring(at) + L".exe");
    ASSERT_TRUE(writeFileBytes(exe, image.substr(0, at)));
    RunResult r = s.run(exe, L"/run", options);
    SCOPED_TRACE("cut at payload byte " + std::to_string(at - start));
    ASSERT_FALSE(r.timedOut);
    ASSERT_FALSE(crashed(r.exitCode)) << std::hex << r.exitCode << " " << r.err;
    EXPECT_EQ(r.exitCode, 1u) << toUtf8(r.log);
    if (at < records) {
      std::wstring expected = readerErrorFor(image.substr(start, at - start));
      ASSERT_FALSE(expected.empty());
      EXPECT_TRUE(r.logHasLine(L"showing error: " + expected)) << toUtf8(expected) << "\n" << toUtf8(r.log);
    } else if (at < records + 8 || (at >= secondRecord && at < secondRecord + 8)) {
      EXPECT_TRUE(r.logHasLine(L"showing error: Internal Error: readLong")) << toUtf8(r.log);
    } else {
      EXPECT_TRUE(r.logContains(L"ERROR: ReadFile failed ")) << toUtf8(r.log);
      EXPECT_TRUE(r.logContains(L"ERROR: Failed to extract ")) << toUtf8(r.log);
      EXPECT_NE(r.err.find("The launcher failed with error 16."), std::string::npos) << r.err;
    }
    std::vector<std::wstring> stray = strayEntries(s);
    EXPECT_TRUE(stray.empty()) << toUtf8(stray.empty() ? L"" : stray.front());
    removeLogs(s);
    DeleteFileW(exe.c_str());
    for (const std::wstring& name : listDir(s.dir())) {
      static const std::set<std::wstring> known = {L"full.exe", L"tmp", L"stdout.txt", L"stderr.txt"};
      bool cutImage = name.rfind(L"cut", 0) == 0;  // one still held by Wine
      EXPECT_TRUE(known.count(name) == 1 || cutImage) << toUtf8(name);
    }
  }
}

TEST(OverLong, SettingsAtAndBeyondTheirBuffers) {
  struct Case {
    int32_t key;
    size_t length;
    const wchar_t* logged;  // a line that must be in the log
  } cases[] = {
      {keys::kWorkingDirectory, 5999, L"change working directory to "},
      {keys::kWorkingDirectory, 6000, L"change working directory to "},
      {keys::kWorkingDirectory, 40000, L"change working directory to "},
      {keys::kNativeLibraryDirs, 5999, L"Setting PATH (native libs) "},
      {keys::kNativeLibraryDirs, 70000, L"Setting PATH (native libs) "},
      {keys::kServiceName, 7000, L"showing error: "},
  };
  for (const auto& c : cases) {
    Scenario s;
    payload::Payload p = basePayload();
    std::string value;
    // Short entries, so that a list gains the launcher directory thousands of times.
    for (size_t i = 0; value.size() < c.length; ++i) value += c.key == keys::kNativeLibraryDirs ? "d;" : "w";
    value.resize(c.length);
    p.settings.emplace_back(c.key, value);
    RunResult r = s.run(s.buildLauncher(p), L"/run");
    SCOPED_TRACE(std::to_string(c.key) + " of " + std::to_string(c.length));
    ASSERT_FALSE(r.timedOut);
    EXPECT_FALSE(crashed(r.exitCode)) << std::hex << r.exitCode;
    EXPECT_EQ(r.exitCode, 1u);
    EXPECT_TRUE(r.logContains(c.logged)) << toUtf8(r.log).substr(0, 3000);
  }
}

TEST(OverLong, CommandLineAndEnvironmentAtTheSystemLimit) {
  Scenario s;
  std::wstring exe = s.buildLauncher(basePayload());
  // The system takes at most 32,767 characters: an argument that fills the line.
  std::wstring argument(32767 - exe.size() - 16, L'a');
  RunResult r = s.run(exe, L"/run " + argument);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_TRUE(r.logContains(argument.substr(0, 20000))) << "logged whole";

  // Environment values of the longest length, where the launcher reads them.
  Scenario quietScenario;
  exe = quietScenario.buildLauncher(basePayload());
  RunOptions o;
  std::wstring big(32766, L'x');
  o.env[L"WENDLE_LOG"] = std::nullopt;
  o.env[L"STRANDIX_LOG"] = big;
  o.env[L"JAVA_HOME"] = big;
  o.env[L"PATH"] = big;
  RunResult quiet = quietScenario.run(exe, L"/run", o);
  EXPECT_FALSE(quiet.timedOut);
  EXPECT_FALSE(crashed(quiet.exitCode)) << std::hex << quiet.exitCode;
  EXPECT_EQ(quiet.exitCode, 1u);
  EXPECT_TRUE(quiet.log.empty()) << "a long value is not \"yes\"";
}

}  // namespace
}  // namespace wendle::test
