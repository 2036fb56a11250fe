// The service options' rules, shared by the launcher and the generator.
#include <gtest/gtest.h>

#include <string>

#include "service/ServiceOptions.h"

namespace wendle {
namespace {

// A refused text comes back as 0 with an error set, so "0" and a refusal differ only in the error.
// "4294967326" is refused rather than wrapped: taken modulo 2^32 it would read as 30. "00" is
// refused too, so only the plain form of zero passes. The empty text gives 0 without an error.
TEST(StopBudget, NumbersInRangeOthersAreAbsent) {
  struct Case {
    const char* text;
    uint32_t seconds;
    bool refused;
  } cases[] = {
      {"", 0, false},     {"0", 0, false},     {"1", 1, false},      {"30", 30, false},   {"86400", 86400, false},
      {"86401", 0, true}, {"-5", 0, true},     {"10s", 0, true},     {" 10", 0, true},    {"4294967326", 0, true},
      {"00", 0, true},    {"99999999999", 0, true},
  };
  for (const Case& c : cases) {
    const char* error = nullptr;
    EXPECT_EQ(parseStopBudget(c.text, error), c.seconds) << c.text;
    EXPECT_EQ(error != nullptr, c.refused) << c.text;
  }
}

// The flag starts true, so the empty case shows that "" clears it to not delayed rather than
// leaving it unchanged.
TEST(DelayedStart, OnlyOneZeroOrEmpty) {
  for (const char* text : {"", "0", "1"}) {
    bool delayed = true;
    const char* error = nullptr;
    EXPECT_TRUE(parseDelayedStart(text, delayed, error)) << text;
    EXPECT_EQ(delayed, std::string(text) == "1") << text;
  }
  // Only the exact texts pass, so a leading blank, another number or a word such as "true" is
  // refused with an error.
  for (const char* text : {"yes", "2", "true", " 1"}) {
    bool delayed = false;
    const char* error = nullptr;
    EXPECT_FALSE(parseDelayedStart(text, delayed, error)) << text;
    EXPECT_NE(error, nullptr);
  }
}

// Items are action/delay pairs joined by semicolons, with the delay in milliseconds. At most three
// are kept, in order, in the action array, and count says how many are set.
TEST(RecoveryActions, ParsesUpToThree) {
  RecoveryActions actions;
  const char* error = nullptr;
  ASSERT_TRUE(parseRecoveryActions("restart/5000;restart/30000;none/0", actions, error)) << error;
  ASSERT_EQ(actions.count, 3u);
  EXPECT_TRUE(actions.action[0].restart);
  EXPECT_EQ(actions.action[0].delayMs, 5000u);
  EXPECT_TRUE(actions.action[1].restart);
  EXPECT_EQ(actions.action[1].delayMs, 30000u);
  EXPECT_FALSE(actions.action[2].restart);
  EXPECT_EQ(actions.action[2].delayMs, 0u);

  // An empty list is accepted and means no actions. A delay may use the whole 32-bit range, up to
  // 4294967295.
  ASSERT_TRUE(parseRecoveryActions("", actions, error));
  EXPECT_EQ(actions.count, 0u);
  ASSERT_TRUE(parseRecoveryActions("none/4294967295", actions, error));
  ASSERT_EQ(actions.count, 1u);
  EXPECT_EQ(actions.action[0].delayMs, 4294967295u);
}

// Each is refused: a missing delay, an unknown or capitalised action, an empty item from a stray
// semicolon, a sign or a blank in the number, 4294967296 (one past 32 bits), a fourth action, or a
// second slash.
TEST(RecoveryActions, MalformedListsAreRefused) {
  for (const char* text : {"restart", "restart/", "reboot/1000", "Restart/1000", "restart/5000;", ";restart/5000",
                           "restart/5000;;none/0", "restart/-1", "restart/1 000", "restart/4294967296",
                           "restart/1;restart/2;restart/3;none/0", "restart/1/2"}) {
    RecoveryActions actions;
    const char* error = nullptr;
    EXPECT_FALSE(parseRecoveryActions(text, actions, error)) << text;
    EXPECT_NE(error, nullptr) << text;
  }
}

// An empty text gives the default of 86400 seconds (one day), while "0" stays an explicit zero.
TEST(ResetSeconds, DefaultAndNumbers) {
  uint32_t seconds = 0;
  const char* error = nullptr;
  ASSERT_TRUE(parseResetSeconds("", seconds, error));
  EXPECT_EQ(seconds, 86400u);
  ASSERT_TRUE(parseResetSeconds("0", seconds, error));
  EXPECT_EQ(seconds, 0u);
  ASSERT_TRUE(parseResetSeconds("3600", seconds, error));
  EXPECT_EQ(seconds, 3600u);
  for (const char* text : {"-1", "1h", "4294967296"}) EXPECT_FALSE(parseResetSeconds(text, seconds, error)) << text;
}

TEST(Account, Kinds) {
  struct Case {
    const wchar_t* account;
    AccountKind kind;
  } cases[] = {
      {L"", AccountKind::LocalSystem},
      {L"LocalSystem", AccountKind::LocalSystem},
      {L"localsystem", AccountKind::LocalSystem},
      {L"NT AUTHORITY\\LocalService", AccountKind::LocalService},
      {L"nt authority\\networkservice", AccountKind::NetworkService},
      {L"NT SERVICE\\MySvc", AccountKind::Virtual},
      {L"NT SERVICE\\mysvc", AccountKind::Virtual},
      {L".\\alice", AccountKind::User},
      {L"CORP\\bob.smith", AccountKind::User},
      {L"\u00c9QUIPE\\\u8868", AccountKind::User},
  };
  for (const Case& c : cases) {
    AccountKind kind = AccountKind::LocalSystem;
    const char* error = nullptr;
    EXPECT_TRUE(classifyAccount(c.account, L"MySvc", kind, error)) << error;
    EXPECT_EQ(kind, c.kind) << static_cast<int>(c.kind);
  }
}

// Refused shapes: no backslash, an empty domain or user, a second backslash, SYSTEM under NT
// AUTHORITY, a virtual name for another service, and the user@domain form.
TEST(Account, WrongShapesAreRefused) {
  for (const wchar_t* account : {L"alice", L"\\alice", L"CORP\\", L"CORP\\bob\\x", L"NT AUTHORITY\\SYSTEM",
                                 L"NT AUTHORITY\\", L"NT SERVICE\\OtherSvc", L"NT SERVICE\\", L"user@corp"}) {
    AccountKind kind;
    const char* error = nullptr;
    EXPECT_FALSE(classifyAccount(account, L"MySvc", kind, error));
    EXPECT_NE(error, nullptr);
  }
  // Without a service name to compare (the generator, when none is configured)
  // any virtual account name of the right shape passes.
  AccountKind kind;
  const char* error = nullptr;
  EXPECT_TRUE(classifyAccount(L"NT SERVICE\\OtherSvc", L"", kind, error));
  EXPECT_EQ(kind, AccountKind::Virtual);
}

}  // namespace
}  // namespace wendle
