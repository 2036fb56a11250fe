#include "DiscoveryFixture.h"

#include <algorithm>

#include "base/Errors.h"
#include "payload/ConfigStore.h"
#include "support/Scenario.h"
#include "windows/JvmLibrary.h"

namespace wendle::test {
namespace {

// Fails the test, naming the offending path, when the source reads as empty or the target cannot
// be written.
void copyFresh(const std::wstring& from, const std::wstring& to) {
  std::string bytes = readFileBytes(from);
  ASSERT_FALSE(bytes.empty()) << narrowText(from);
  ASSERT_TRUE(writeFileBytes(to, bytes)) << narrowText(to);
}

void makeDirectories(const std::wstring& dir) {
  // The search starts at index 3 to pass a drive prefix such as "C:\", and each ancestor is
  // created in turn, ignoring ones that already exist; for "C:\a\b" the loop creates "C:\a" and
  // the call below creates "C:\a\b".
  for (size_t pos = dir.find(L'\\', 3); pos != std::wstring::npos; pos = dir.find(L'\\', pos + 1))
    CreateDirectoryW(dir.substr(0, pos).c_str(), nullptr);
  CreateDirectoryW(dir.c_str(), nullptr);
}

}  // namespace

std::wstring standinJava() {
  return hostPath(WENDLE_STANDIN_JAVA);
}
std::wstring standinJvmDll() {
  return hostPath(WENDLE_STANDIN_JVM_DLL);
}
std::wstring standinUnpack200() {
  return hostPath(WENDLE_STANDIN_UNPACK200);
}

std::string narrowText(const std::wstring& wide) {
  // This is a two-pass conversion: the call with a null buffer returns the byte count needed, and
  // the second fills a string of exactly that size, so an empty input gives n of 0 and an empty
  // string.
  int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring wideText(const std::string& narrow) {
  int n = MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), out.data(), n);
  return out;
}

std::wstring makeRuntime(const std::wstring& dir, const RuntimeLayout& layout) {
  std::wstring bin = dir + L"\\" + layout.binFolder;
  makeDirectories(bin);
  copyFresh(standinJava(), bin + L"\\java.exe");
  if (layout.javaw) copyFresh(standinJava(), bin + L"\\javaw.exe");
  // java.cfg holds three newline-terminated lines: the first -version line, the exit code and the
  // delay in milliseconds; with the defaults that is java version "1.8.0_66", 0 and 0.
  std::string cfg = layout.firstLine + "\n" + std::to_string(layout.exitCode) + "\n" + std::to_string(layout.delayMs) + "\n";
  writeFileBytes(bin + L"\\java.cfg", cfg);
  for (const std::wstring& variant : layout.variants) {
    makeDirectories(bin + L"\\" + variant);
    copyFresh(standinJvmDll(), bin + L"\\" + variant + L"\\jvm.dll");
  }
  return dir;
}

int runCount(const std::wstring& dir, const std::wstring& binFolder) {
  std::string runs = readFileBytes(dir + L"\\" + binFolder + L"\\runs.txt");
  // Counts newline characters, so each recorded run is one line of runs.txt.
  return static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
}

void setRegistryString(HKEY hive, const std::string& key, const std::string& name, const std::string& value) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExA(hive, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), ERROR_SUCCESS)
      << key;
  // An empty name writes the key's default value, and the size includes the terminating NUL that
  // REG_SZ data carries.
  RegSetValueExA(h, name.empty() ? nullptr : name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(h);
}

void deleteRegistryTree(HKEY hive, const std::string& key) {
  RegDeleteTreeA(hive, key.c_str());
}

namespace {
// The located-runtime and installation lists are cleared in both hives, so no test sees
// registrations left by another.
void clearSharedKeys() {
  deleteRegistryTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\JavaSoft");
  for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    deleteRegistryTree(hive, "SOFTWARE\\brackwater\\wendle\\locatedjvms");
    deleteRegistryTree(hive, "SOFTWARE\\brackwater\\strandix\\installations");
  }
}

// Version cache entries of runtimes under dir: a folder name can come back in a
// later run (process ids are reused), and its old entries must not answer.
void clearCacheUnder(const std::wstring& dir) {
  // Cache subkey names are lowercased paths with "/" for "\", so the folder is put into the same
  // form, for example C:\Tmp\X becomes c:/tmp/x, and then matched as a name prefix.
  std::string prefix = narrowText(dir);
  CharLowerA(prefix.data());
  std::replace(prefix.begin(), prefix.end(), '\\', '/');
  const char* root = "SOFTWARE\\brackwater\\wendle\\jvms";
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, root, 0, KEY_READ, &h) != ERROR_SUCCESS) return;
  // Names are collected during enumeration and deleted only afterwards, because deleting subkeys
  // while enumerating by index would shift the indices still to come.
  std::vector<std::string> stale;
  char name[6000];
  for (DWORD i = 0;; ++i) {
    // size is reset before every call because RegEnumKeyExA overwrites it with the length of the
    // name it returns.
    DWORD size = sizeof name;
    LSTATUS status = RegEnumKeyExA(h, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status == ERROR_SUCCESS && std::string(name, size).rfind(prefix, 0) == 0) stale.emplace_back(name, size);
  }
  RegCloseKey(h);
  for (const std::string& key : stale) deleteRegistryTree(HKEY_CURRENT_USER, std::string(root) + "\\" + key);
}
}  // namespace

void DiscoveryTest::SetUp() {
  // The Scenario is made first because clearCacheUnder needs its folder path.
  scenario_ = std::make_unique<Scenario>();
  clearCacheUnder(scenario_->dir());
  configStore().clear();
  messageBoxMode = false;
  createJavaVMEntry = nullptr;
  clearSharedKeys();
}

void DiscoveryTest::TearDown() {
  clearSharedKeys();
  // This runs before the Scenario is reset, while its folder path is still available.
  clearCacheUnder(scenario_->dir());
  scenario_.reset();
}

void DiscoveryTest::setting(int key, const std::string& value) {
  configStore().settings[key] = value;
}

std::vector<std::wstring> DiscoveryTest::linesStartingWith(const std::wstring& prefix) const {
  std::vector<std::wstring> out;
  for (const std::wstring& line : log_.lines)
    if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
  return out;
}

int DiscoveryTest::lineIndex(const std::wstring& text) const {
  for (size_t i = 0; i < log_.lines.size(); ++i)
    if (log_.lines[i] == text) return static_cast<int>(i);
  return -1;
}

}  // namespace wendle::test
