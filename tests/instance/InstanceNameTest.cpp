// Semaphore names of the single-instance guard: the sanitised instance key,
// the namespace, the numbering and the name-length limit.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "instance/InstanceGuard.h"

namespace wendle {
namespace {

// Shift-JIS (code page 932): lead bytes 0x81-0x9F and 0xE0-0xFC.
LeadBytePredicate shiftJisLeadBytes() {
  return [](unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); };
}

TEST(InstanceKey, BackslashesAndBlanksBecomeUnderscores) {
  struct Case {
    const char* key;
    const char* sanitised;
  } cases[] = {
      {"c:\\program files\\my app\\app.exe", "c:_program_files_my_app_app.exe"},
      {"\\\\server\\share\\a b.exe", "__server_share_a_b.exe"},
      {"c:\\x\ty/z.exe", "c:_x\ty/z.exe"},  // only backslash and blank change
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(sanitiseInstanceKey(c.key, LeadBytePredicate()), c.sanitised) << c.key;
}

TEST(InstanceKey, SecondByteOfADoubleByteCharacterIsKept) {
  // "\x95\x5C" is one character in 932 whose second byte is a backslash.
  const std::string key = "c:\\\x95\x5C\\a \x82\xA0.exe";
  EXPECT_EQ(sanitiseInstanceKey(key, shiftJisLeadBytes()), "c:_\x95\x5C_a_\x82\xA0.exe");
  // Read as a single-byte code page the same bytes are three characters.
  EXPECT_EQ(sanitiseInstanceKey(key, LeadBytePredicate()), "c:_\x95__a_\x82\xA0.exe");
  // A lead byte at the very end has no second byte to skip.
  EXPECT_EQ(sanitiseInstanceKey("a \x95", shiftJisLeadBytes()), "a_\x95");
}

// Two paths that differ only in a double-byte character must not meet.
TEST(InstanceKey, DoubleByteCharactersDoNotCollideWithTheirUnderscoreForm) {
  LeadBytePredicate lead = shiftJisLeadBytes();
  EXPECT_NE(sanitiseInstanceKey("c:\\\x95\x5C.exe", lead), sanitiseInstanceKey("c:\\\x95_.exe", lead));
}

TEST(SemaphoreName, NamespaceAndNumber) {
  EXPECT_EQ(semaphoreNamespace(true), "Global\\");
  EXPECT_EQ(semaphoreNamespace(false), "Local\\");
  EXPECT_EQ(semaphoreName("Local\\c:_a.exe", std::nullopt), "Local\\c:_a.exe");
  EXPECT_EQ(semaphoreName("Local\\c:_a.exe", 0u), "Local\\c:_a.exe0");
  EXPECT_EQ(semaphoreName("Local\\c:_a.exe", 100000u), "Local\\c:_a.exe100000");
}

// The name and its terminator share a 6000-byte buffer: 5999 bytes fit, 6000 do not.
TEST(SemaphoreName, LimitIsTheBufferWithItsTerminator) {
  struct Case {
    size_t baseSize;
    std::optional<uint32_t> number;
    bool fits;
  } cases[] = {
      {5999, std::nullopt, true},   {6000, std::nullopt, false}, {5998, 7u, true},
      {5998, 10u, false},           {5994, 99999u, true},        {5994, 100000u, false},
      {20000, std::nullopt, false},
  };
  for (const Case& c : cases) {
    std::optional<std::string> name = semaphoreName(std::string(c.baseSize, 'k'), c.number);
    EXPECT_EQ(name.has_value(), c.fits) << c.baseSize << " " << c.number.value_or(0);
    if (name) {
      EXPECT_LT(name->size(), kSemaphoreNameLimit);
    }
  }
}

// Names the system would refuse are shortened to its limit: the head kept,
// the tail replaced by "~" and a hash of the whole name.
TEST(ObjectName, LongNamesAreShortenedToTheSystemLimit) {
  const std::wstring head = L"Local\\c:_";
  struct Case {
    size_t size;
    bool shortened;
  } cases[] = {{0, false}, {1, false}, {258, false}, {259, false}, {260, true}, {309, true}, {6000, true}};
  for (const Case& c : cases) {
    std::wstring name = (head + std::wstring(c.size, L'k')).substr(0, c.size);
    std::wstring fitted = shortenObjectName(name);
    if (!c.shortened) {
      EXPECT_EQ(fitted, name) << c.size;
      continue;
    }
    ASSERT_EQ(fitted.size(), kObjectNameLimit) << c.size;
    EXPECT_EQ(fitted.substr(0, 242), name.substr(0, 242));
    EXPECT_EQ(fitted[242], L'~');
    EXPECT_EQ(fitted.find_first_not_of(L"0123456789abcdef", 243), std::wstring::npos) << c.size;
  }
  // The same name gives the same result on every start and every machine.
  EXPECT_EQ(shortenObjectName(head + std::wstring(300, L'k')),
            head + std::wstring(233, L'k') + L"~c2a8c07c3dea3a42");
}

// Names that differ only beyond the kept head (a longer path, another
// instance number) still get different names.
TEST(ObjectName, ShortenedNamesKeepDifferentNamesApart) {
  std::wstring base = L"Local\\c:_" + std::wstring(300, L'k');
  std::set<std::wstring> names;
  for (const wchar_t* tail : {L"", L"0", L"1", L"10", L"x"}) names.insert(shortenObjectName(base + tail));
  EXPECT_EQ(names.size(), 5u);
}

// A surrogate pair straddling the cut is left out whole, never halved.
TEST(ObjectName, ASurrogatePairIsNotCut) {
  std::wstring name = std::wstring(241, L'a') + L"\xD83D\xDE00" + std::wstring(40, L'b');
  std::wstring fitted = shortenObjectName(name);
  EXPECT_EQ(fitted.substr(0, 242), std::wstring(241, L'a') + L"~");
  EXPECT_EQ(fitted.size(), kObjectNameLimit - 1);
  std::wstring pairAtEnd = std::wstring(240, L'a') + L"\xD83D\xDE00" + std::wstring(40, L'b');
  EXPECT_EQ(shortenObjectName(pairAtEnd).substr(0, 243), std::wstring(240, L'a') + L"\xD83D\xDE00~");
}

// A creation stand-in: the names in `existing` exist already; records every attempt.
struct Attempts {
  std::set<std::string> existing;
  std::vector<std::string> tried;
  SemaphoreAttempt fn() {
    return [this](const std::string& name) {
      tried.push_back(name);
      return existing.count(name) > 0;
    };
  }
};

TEST(NumberedScheme, TakesTheLowestFreeNumber) {
  Attempts a;
  a.existing = {"L\\k0", "L\\k1", "L\\k3"};
  EXPECT_EQ(claimNumberedName("L\\k", a.fn()), "L\\k2");
  EXPECT_EQ(a.tried, (std::vector<std::string>{"L\\k0", "L\\k1", "L\\k2"}));

  Attempts none;
  EXPECT_EQ(claimNumberedName("L\\k", none.fn()), "L\\k0");
  EXPECT_EQ(none.tried.size(), 1u);
}

// Every number taken: the search stops at the highest number and keeps it.
TEST(NumberedScheme, StopsAtTheHighestNumber) {
  size_t calls = 0;
  std::string last;
  auto everyNameExists = [&](const std::string& name) {
    ++calls;
    last = name;
    return true;
  };
  EXPECT_EQ(claimNumberedName("k", everyNameExists), "k100000");
  EXPECT_EQ(last, "k100000");
  EXPECT_EQ(calls, size_t{kHighestInstanceNumber} + 1);
}

// A name that would outgrow the buffer is never attempted: the caller runs without a semaphore.
TEST(NumberedScheme, NameThatWouldNotFitIsNotAttempted) {
  Attempts tooLong;
  EXPECT_EQ(claimNumberedName(std::string(5999, 'k'), tooLong.fn()), std::nullopt);
  EXPECT_TRUE(tooLong.tried.empty());

  // Numbers 0 to 9 fit behind a 5998-byte base, 10 does not.
  Attempts grows;
  std::string base(5998, 'k');
  for (int n = 0; n <= 9; ++n) grows.existing.insert(base + std::to_string(n));
  EXPECT_EQ(claimNumberedName(base, grows.fn()), std::nullopt);
  EXPECT_EQ(grows.tried.size(), 10u);
  for (const std::string& name : grows.tried) EXPECT_LT(name.size(), kSemaphoreNameLimit);
}

}  // namespace
}  // namespace wendle
