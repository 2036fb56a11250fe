// The guard in this process, with made-up instance keys: the paths that let an
// instance run (numbered names, the first single instance, a name too long to
// hold) and the process-id record. A refused second start ends its process, so
// it is a scenario (GuardScenarioTest).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/ConfigKeys.h"
#include "base/win/Handles.h"
#include "fs/Paths.h"
#include "instance/win/SingleInstance.h"
#include "payload/ConfigStore.h"
#include "support/LogCapture.h"

namespace wendle {
namespace {

constexpr const char* kPidsKey = "SOFTWARE\\brackwater\\wendle\\pids\\";

bool semaphoreExists(const std::string& name) {
  UniqueHandle h(OpenSemaphoreA(SYNCHRONIZE, FALSE, name.c_str()));
  return static_cast<bool>(h);
}

void deletePidValue(const std::string& key) {
  HKEY raw = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kPidsKey, 0, KEY_SET_VALUE, &raw) != ERROR_SUCCESS) return;
  UniqueHkey k(raw);
  RegDeleteValueA(k.get(), key.c_str());
}

void writePidValue(const std::string& key, DWORD type, const std::string& bytes) {
  HKEY raw = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kPidsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &raw, nullptr),
            ERROR_SUCCESS);
  UniqueHkey k(raw);
  ASSERT_EQ(RegSetValueExA(k.get(), key.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                           static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
}

class Guard : public ::testing::Test {
 protected:
  void SetUp() override {
    configStore().clear();
    instanceSemaphoreName.reset();
    static int counter = 0;
    key_ = "c:\\wendle guard tests\\p" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(counter++) +
           "\\app.exe";
  }
  void TearDown() override {
    deletePidValue(key_);
    configStore().clear();
  }
  void set(int32_t key, const char* value) { configStore().settings[key] = value; }
  // The key as it appears in a semaphore name.
  std::string sanitised() const {
    std::string s = key_;
    for (char& c : s)
      if (c == '\\' || c == ' ') c = '_';
    return s;
  }

  test::LogCapture log_;
  std::string key_;
};

// Each guarded start keeps its semaphore, so the next one in the same process
// takes the next number, under the same namespace.
TEST_F(Guard, NumberedInstancesTakeTheLowestFreeNumbers) {
  for (const char* global : {"0", "1"}) {
    SetUp();
    set(keys::kGlobalSemaphore, global);
    std::string base = (global[0] == '1' ? "Global\\" : "Local\\") + sanitised();
    for (int n = 0; n < 3; ++n) {
      guardInstance(key_);
      ASSERT_TRUE(instanceSemaphoreName.has_value());
      EXPECT_EQ(*instanceSemaphoreName, base + std::to_string(n));
      EXPECT_TRUE(semaphoreExists(base + std::to_string(n)));
    }
    EXPECT_FALSE(semaphoreExists(base + "3"));
    EXPECT_FALSE(semaphoreExists((global[0] == '1' ? "Local\\" : "Global\\") + sanitised() + "0"));
    TearDown();
  }
}

// A number freed by an instance that ended is taken again.
TEST_F(Guard, NumberedInstanceFillsAGap) {
  std::string base = "Local\\" + sanitised();
  UniqueHandle zero(CreateSemaphoreA(nullptr, 1, 1, (base + "0").c_str()));
  { UniqueHandle one(CreateSemaphoreA(nullptr, 1, 1, (base + "1").c_str())); }
  UniqueHandle two(CreateSemaphoreA(nullptr, 1, 1, (base + "2").c_str()));
  guardInstance(key_);
  EXPECT_EQ(instanceSemaphoreName.value_or("<unset>"), base + "1");
  bool logged = false;
  for (const auto& line : log_.lines)
    logged |= line.rfind(L"semaphore name " + std::wstring(base.begin(), base.end()) + L"1, code 0, value ", 0) == 0;
  EXPECT_TRUE(logged);
  // The numbered scheme never reads or writes the process-id record.
  EXPECT_EQ(readOtherProcessId(key_), 0u);
}

TEST_F(Guard, FirstSingleInstanceHoldsTheNameAndRecordsItsId) {
  set(keys::kSingleInstance, "1");
  guardInstance(key_);
  std::string name = "Local\\" + sanitised();
  EXPECT_EQ(instanceSemaphoreName.value_or("<unset>"), name);
  EXPECT_TRUE(semaphoreExists(name));
  EXPECT_EQ(readOtherProcessId(key_), GetCurrentProcessId());
  ASSERT_GE(log_.lines.size(), 2u);
  EXPECT_EQ(log_.lines[0], L"single instance mode");
  EXPECT_EQ(log_.lines[1].rfind(L"semaphore name " + std::wstring(name.begin(), name.end()) + L", code 0, value ", 0),
            0u)
      << log_.lines[1];
}

// The name and its terminator must fit 6000 bytes. A longer one is refused:
// the instance runs without a semaphore and without a name for the Java side.
TEST_F(Guard, NameTooLongForItsBufferRunsWithoutASemaphore) {
  struct Case {
    const char* singleInstance;
    size_t keySize;  // "Local\" (6 bytes) + key + number + terminator
  } cases[] = {{"0", 5993}, {"1", 5994}, {"0", 20000}, {"1", 20000}};
  for (const Case& c : cases) {
    SetUp();
    log_.lines.clear();
    set(keys::kSingleInstance, c.singleInstance);
    key_ = "c:\\" + std::string(c.keySize - 3, 'k');
    guardInstance(key_);
    EXPECT_FALSE(instanceSemaphoreName.has_value()) << c.keySize;
    bool refused = false, semaphoreLine = false;
    for (const auto& line : log_.lines) {
      refused |= line.rfind(L"ERROR: semaphore name of more than 5999 bytes refused", 0) == 0;
      semaphoreLine |= line.rfind(L"semaphore name ", 0) == 0;
    }
    EXPECT_TRUE(refused) << c.keySize;
    EXPECT_FALSE(semaphoreLine) << c.keySize;
    if (c.singleInstance[0] == '1') {
      EXPECT_TRUE(log_.contains(L"single instance mode cannot hold without a semaphore: running as first instance"));
    }
    TearDown();
  }
}

// The longest names that fit the buffer are far longer than the system takes:
// they are shortened, and the semaphore of the shortened name is held.
TEST_F(Guard, LongestNameThatFitsIsUsed) {
  struct Case {
    const char* singleInstance;
    size_t keySize;
    const char* suffix;
  } cases[] = {{"0", 5992, "0"}, {"1", 5993, ""}};
  for (const Case& c : cases) {
    SetUp();
    set(keys::kSingleInstance, c.singleInstance);
    key_ = "c:\\" + std::string(c.keySize - 3, 'k');
    guardInstance(key_);
    std::string expected = "Local\\c:_" + std::string(c.keySize - 3, 'k') + c.suffix;
    ASSERT_EQ(expected.size(), 5999u);
    std::wstring fitted = shortenObjectName(std::wstring(expected.begin(), expected.end()));
    EXPECT_EQ(instanceSemaphoreName.value_or("<unset>"), std::string(fitted.begin(), fitted.end()));
    EXPECT_TRUE(semaphoreExists(instanceSemaphoreName.value_or("<unset>")));
    TearDown();
  }
}

// A long executable path gives a name longer than the system takes (it
// refuses "Local\" and a path of about 254 characters with error 206): the
// name is shortened, so the guard still holds. Numbered instances keep
// distinct numbers, a second single instance finds the first, and the name
// handed to the Java side is the one held.
TEST_F(Guard, LongPathsKeepTheGuard) {
  for (size_t pathSize : {252u, 253u, 254u, 256u, 259u, 300u}) {
    for (const char* single : {"0", "1"}) {
      SetUp();
      log_.lines.clear();
      set(keys::kSingleInstance, single);
      std::string folder = key_.substr(0, key_.rfind('\\') + 1), file = "app.exe";
      key_ = folder + std::string(pathSize - folder.size() - file.size(), 'd') + file;
      ASSERT_EQ(key_.size(), pathSize);
      std::vector<std::string> held;
      for (int n = 0; n < (single[0] == '1' ? 1 : 3); ++n) {
        guardInstance(key_);
        ASSERT_TRUE(instanceSemaphoreName.has_value()) << pathSize;
        held.push_back(*instanceSemaphoreName);
        EXPECT_LE(held.back().size(), kObjectNameLimit) << pathSize;
        EXPECT_TRUE(semaphoreExists(held.back())) << pathSize << " " << held.back();
      }
      std::string full = "Local\\" + sanitised() + (single[0] == '1' ? "" : "0");
      bool shortened = full.size() > kObjectNameLimit;
      EXPECT_EQ(held[0] != full, shortened) << pathSize;
      bool logged = false;
      for (const auto& line : log_.lines)
        logged |= line.rfind(L"semaphore name " + std::wstring(full.begin(), full.end()) +
                                 L" is longer than the system takes: using ",
                             0) == 0;
      EXPECT_EQ(logged, shortened) << pathSize;
      if (single[0] == '1') {
        // The same path always gives the same name: a second start finds it.
        UniqueHandle again(CreateSemaphoreA(nullptr, 1, 1, held[0].c_str()));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << pathSize;
      } else {
        EXPECT_NE(held[0], held[1]);
        EXPECT_NE(held[1], held[2]);
        EXPECT_NE(held[0], held[2]);
      }
      TearDown();
    }
  }
}

TEST_F(Guard, RecordedIdIsReadOnlyWhenItIsFourBytes) {
  struct Case {
    DWORD type;
    std::string bytes;
    DWORD expected;
  } cases[] = {
      {REG_DWORD, std::string("\x39\x30\x00\x00", 4), 12345},
      {REG_BINARY, std::string("\x07\x00\x00\x00", 4), 7},
      {REG_BINARY, std::string("\x07\x00\x00", 3), 0},
      {REG_QWORD, std::string("\x07\x00\x00\x00\x00\x00\x00\x00", 8), 0},
  };
  for (const Case& c : cases) {
    writePidValue(key_, c.type, c.bytes);
    EXPECT_EQ(readOtherProcessId(key_), c.expected) << c.type << " " << c.bytes.size();
  }
  deletePidValue(key_);
  EXPECT_EQ(readOtherProcessId(key_), 0u);
  recordProcessId(key_);
  EXPECT_EQ(readOtherProcessId(key_), GetCurrentProcessId());
  // Another key's value is not this key's.
  EXPECT_EQ(readOtherProcessId(key_ + "x"), 0u);
}

// In a double-byte code page the second byte of a character may be 0x5C: it is
// part of the character, not a separator, and stays in the name.
TEST_F(Guard, DoubleByteCharacterKeepsItsSecondByte) {
  if (GetACP() != 932) GTEST_SKIP() << "needs code page 932 (LC_ALL=ja_JP.UTF-8)";
  LeadBytePredicate isLead = fileApiLeadBytePredicate();
  ASSERT_TRUE(isLead);
  EXPECT_TRUE(isLead(0x95));
  key_ = "c:\\wendle guard tests\\\x95\x5C" + std::to_string(GetCurrentProcessId()) + "\\app.exe";
  guardInstance(key_);
  std::string expected = "Local\\c:_wendle_guard_tests_\x95\x5C" + std::to_string(GetCurrentProcessId()) + "_app.exe0";
  EXPECT_EQ(instanceSemaphoreName.value_or("<unset>"), expected);
  EXPECT_TRUE(semaphoreExists(expected));
}

// Under a double-byte code page the system counts characters, not bytes: a
// name of many bytes but few characters is used whole, and a longer one is
// cut between characters, never inside one.
TEST_F(Guard, DoubleByteLongPathsAreMeasuredAndCutByCharacters) {
  if (GetACP() != 932) GTEST_SKIP() << "needs code page 932 (LC_ALL=ja_JP.UTF-8)";
  for (int characters : {150, 300}) {
    SetUp();
    std::string folder;
    for (int i = 0; i < characters; ++i) folder += "\x95\x5C";  // one character ending in 0x5C
    std::string tag = std::to_string(GetCurrentProcessId()) + "_" + std::to_string(characters);
    key_ = "c:\\" + tag + "\\" + folder + "\\app.exe";
    guardInstance(key_);
    ASSERT_TRUE(instanceSemaphoreName.has_value());
    const std::string& name = *instanceSemaphoreName;
    EXPECT_TRUE(semaphoreExists(name));
    wchar_t wide[600];
    int units = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()), wide, 600);
    ASSERT_GT(units, 0) << "the name must hold whole characters only";
    EXPECT_LE(static_cast<size_t>(units), kObjectNameLimit);
    std::string full = "Local\\c:_" + tag + "_" + folder + "_app.exe0";
    if (characters == 150) {
      EXPECT_EQ(name, full);
    } else {
      EXPECT_EQ(name.rfind("Local\\c:_" + tag + "_\x95\x5C\x95\x5C", 0), 0u);
      EXPECT_EQ(std::wstring(wide, units).substr(units - 17, 1), L"~");
    }
    TearDown();
  }
}

TEST(LeadBytes, SingleByteCodePageHasNone) {
  if (GetACP() != 1252) GTEST_SKIP() << "needs code page 1252";
  EXPECT_FALSE(fileApiLeadBytePredicate());
}

}  // namespace
}  // namespace wendle
