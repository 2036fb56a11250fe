// The Win32 path functions in the code page the test runs in (1252 or 932):
// a copy of the path probe in a folder and under a name whose characters have
// 0x5C as their second byte in 932 (ソ, 表, 能). Then the conversion rules
// for the UTF-8 code page, which Wine does not enforce, through the seam that
// takes the conversion call; the zero-byte write; the file source's seeks.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "base/win/CodePages.h"
#include "fs/Paths.h"
#include "payload/ByteSource.h"
#include "payload/Extraction.h"
#include "payload/PayloadReader.h"
#include "payload/win/OwnExecutable.h"
#include "support/Scenario.h"

namespace wendle::test {
namespace {

// The code page this registration of the tests asked for.
UINT expectedAcp() {
  const char* v = std::getenv("WENDLE_EXPECT_ACP");
  return v ? static_cast<UINT>(std::atoi(v)) : GetACP();
}

TEST(CodePage, IsTheOneAskedFor) { EXPECT_EQ(GetACP(), expectedAcp()); }

std::map<std::string, std::wstring> runProbe(Scenario& s, const std::wstring& folder, const std::wstring& name) {
  std::wstring dir = s.path(folder);
  CreateDirectoryW(dir.c_str(), nullptr);
  CreateDirectoryW((dir + L"\\sub").c_str(), nullptr);
  std::wstring exe = dir + L"\\" + name;
  std::wstring probe = fromUtf8(WENDLE_PATH_PROBE);
  for (auto& c : probe)
    if (c == L'/') c = L'\\';
  if (probe.size() > 1 && probe[0] == L'\\') probe = L"Z:" + probe;
  EXPECT_TRUE(CopyFileW(probe.c_str(), exe.c_str(), FALSE)) << GetLastError();
  RunOptions o;
  o.log = false;
  RunResult r = s.run(exe, L"", o);
  EXPECT_EQ(r.exitCode, 0u) << r.err;
  std::map<std::string, std::wstring> values;
  size_t start = 0;
  while (start < r.out.size()) {
    size_t end = r.out.find('\n', start);
    if (end == std::string::npos) end = r.out.size();
    std::string l = r.out.substr(start, end - start);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    size_t eq = l.find('=');
    if (eq != std::string::npos) values[l.substr(0, eq)] = fromUtf8(l.substr(eq + 1));
    start = end + 1;
  }
  return values;
}

std::wstring lower(std::wstring s) {
  for (auto& c : s)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
  return s;
}

struct ProbePlace {
  const wchar_t* folder;
  const wchar_t* name;
};

TEST(PathFunctions, LauncherDirectoryAndResolutionOutsideAscii) {
  const ProbePlace places[] = {
      {L"plain", L"probe.exe"},
      {L"\u30BD\u30D5\u30C8\u8868", L"\u80FD.exe"},  // ソフト表\能.exe
      {L"\u8868", L"\u8868.exe"},                    // 表\表.exe
      {L"caf\u00E9 \u20AC", L"x\u0152.exe"},          // café €\xŒ.exe: representable in 1252 only
  };
  for (const ProbePlace& place : places) {
    Scenario s;
    auto v = runProbe(s, place.folder, place.name);
    const std::wstring dir = s.path(place.folder) + L"\\";
    SCOPED_TRACE(toUtf8(dir));
    ASSERT_EQ(v["acp"], std::to_wstring(expectedAcp()));
    // The wide forms are exact whatever the code page.
    EXPECT_EQ(v["modulePathW"], dir + place.name);
    EXPECT_EQ(v["exeDirectoryW"], dir);
    EXPECT_EQ(v["resolvePathW"], dir + L"lib\\a.jar");
    EXPECT_EQ(v["resolvePathWBase"], dir + L"sub\\b.txt");
    std::wstring parent = dir.substr(0, dir.rfind(L'\\', dir.size() - 2) + 1);
    EXPECT_EQ(v["fullPathW"], lower(parent) + L"up\\x.jar");
    // The narrow forms: the long path when the code page holds it, else the
    // short form; either way a usable path, cut at a real backslash.
    EXPECT_EQ(v["modulePathOpens"], L"1");
    EXPECT_EQ(v["exeDirectoryIsDirectory"], L"1");
    EXPECT_EQ(v["exeDirectoryIsPrefix"], L"1");
    std::string narrowDir;
    bool lossy = false;
    narrowInCodePage(CP_ACP, dir, narrowDir, &lossy);
    if (!lossy) {
      EXPECT_EQ(v["modulePath"], dir + place.name);
      EXPECT_EQ(v["exeDirectory"], dir);
      EXPECT_EQ(v["resolvePath"], dir + L"lib\\a.jar");
      EXPECT_EQ(v["resolvePathBase"], dir + L"sub\\b.txt");
      EXPECT_EQ(v["fullPath"], lower(parent) + L"up\\x.jar");
      EXPECT_EQ(v["fullPathKeep"], parent + L"Up\\X.Jar");
    } else {
      std::wstring shortDir = v["exeDirectory"];
      ASSERT_FALSE(shortDir.empty());
      EXPECT_EQ(shortDir.back(), L'\\');
      EXPECT_EQ(v["resolvePath"], shortDir + L"lib\\a.jar");
    }
    EXPECT_EQ(v["resolveAbsolute"], L"C:\\x\\y");
    EXPECT_EQ(v["rootExists"], L"1");
    EXPECT_EQ(v["selfExists"], L"1");
    EXPECT_EQ(v["wildcardExists"], L"1");
    EXPECT_EQ(v["missingExists"], L"0");
  }
}

// WideCharToMultiByte as Windows has it: for CP_UTF8 a default character or a
// used-default flag is refused with error 87 (Wine accepts both).
int WINAPI strictWideCharToMultiByte(UINT cp, DWORD flags, LPCWCH in, int inLength, LPSTR out, int outSize,
                                     LPCCH defaultChar, LPBOOL usedDefault) {
  if (takesNoDefaultChar(cp) && (defaultChar != nullptr || usedDefault != nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return WideCharToMultiByte(cp, flags, in, inLength, out, outSize, defaultChar, usedDefault);
}

int WINAPI failingWideCharToMultiByte(UINT, DWORD, LPCWCH, int, LPSTR, int, LPCCH, LPBOOL) {
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

TEST(Conversions, Utf8CodePageFollowsItsRules) {
  struct Case {
    UINT cp;
    std::wstring in;
    std::string out;
    bool lossy;
  } cases[] = {
      {CP_UTF8, L"C:\\\u30BD\u30D5\u30C8\\a.exe", "C:\\\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88\\a.exe", false},
      {CP_UTF8, L"C:\\caf\u00E9", "C:\\caf\xC3\xA9", false},
      {CP_UTF8, std::wstring(L"a") + wchar_t(0xD800) + L"b", "a\xEF\xBF\xBD" "b", true},  // lone surrogate
      {1252, L"caf\u00E9", "caf\xE9", false},
      {1252, L"\u8868", "?", true},
      {932, L"\u8868\\", "\x95\x5C\\", false},
      {CP_UTF8, L"", "", false},
  };
  for (const auto& c : cases) {
    std::string out;
    bool lossy = !c.lossy;
    EXPECT_TRUE(narrowInCodePage(c.cp, c.in, out, &lossy, strictWideCharToMultiByte)) << c.cp;
    EXPECT_EQ(out, c.out) << c.cp;
    EXPECT_EQ(lossy, c.lossy) << c.cp;
  }
  // A failed conversion is a failure (and loss), never an empty lossless text.
  std::string out = "old";
  bool lossy = false;
  EXPECT_FALSE(narrowInCodePage(1252, L"abc", out, &lossy, failingWideCharToMultiByte));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(lossy);
  std::wstring wide;
  EXPECT_TRUE(wideFromCodePage(932, "\x95\x5C\\", wide));
  EXPECT_EQ(wide, L"\u8868\\");
  EXPECT_FALSE(wideFromCodePage(12345, "abc", wide));  // no such code page
}

TEST(Extraction, AWriteOfZeroBytesIsAWriteFailure) {
  MemoryByteSource source(std::vector<uint8_t>(100, 0x11));
  int calls = 0;
  int r = copyPayloadBytesTo(
      source,
      [&](const void*, uint32_t, uint32_t& written, uint32_t& err) {
        ++calls;
        written = 0;
        err = 0;
        return calls < 1000;  // success with nothing written; give up eventually
      },
      100);
  EXPECT_EQ(r, kCopyWriteFailed);
  EXPECT_EQ(calls, 1);
}

// A negative seek fails the next read on the executable's file source too
// (Windows leaves the file pointer where it was).
TEST(FileSource, ANegativeSeekFailsTheNextRead) {
  Scenario s;
  std::string bytes(0x200, '\0');
  bytes[60] = 0;
  bytes[61] = 0;
  bytes[62] = 0;
  bytes[63] = static_cast<char>(0x80);  // e_lfanew 0x80000000
  for (size_t i = 64; i < bytes.size(); ++i) bytes[i] = static_cast<char>(1);
  std::wstring path = s.path(L"damaged.bin");
  ASSERT_TRUE(writeFileBytes(path, bytes));
  uint32_t err = 0;
  std::unique_ptr<ByteSource> source = openFileSource(path, err);
  ASSERT_TRUE(source) << err;
  PayloadReader reader(*source);
  EXPECT_FALSE(reader.seekToPayload());
  ASSERT_NE(reader.failure(), nullptr);
  EXPECT_STREQ(reader.failure(), L"Internal Error: readShort");
  uint8_t b[4];
  uint32_t got = 0;
  source->seek(-1);
  EXPECT_FALSE(source->read(b, 4, got, err));
  EXPECT_EQ(err, static_cast<uint32_t>(ERROR_NEGATIVE_SEEK));
  source->seek(64);
  EXPECT_TRUE(source->read(b, 4, got, err));
  EXPECT_EQ(got, 4u);
}

}  // namespace
}  // namespace wendle::test
