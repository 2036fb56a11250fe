// An in-memory LaunchSystem for host tests: options files, existing paths,
// directory listings and environment variables are whatever the test puts in;
// expansion is the real engine over fixed inputs. The launcher sits in C:\app\.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "fs/PathRules.h"
#include "windows/Expansion.h"
#include "windows/VmOptions.h"

namespace wendle::test {

class FakeLaunchSystem : public LaunchSystem {
 public:
  std::map<std::wstring, std::string> files;            // path -> content
  std::set<std::string> existing;                        // paths fileExists accepts
  std::map<std::string, std::vector<std::string>> listings;  // pattern -> names
  std::map<std::string, std::string> environment;
  std::vector<std::string> listed;                       // patterns asked for
  std::vector<std::wstring> opened;                      // paths asked for
  int openFiles = 0;
  std::wstring modulePath = L"C:\\app\\myservice.exe";
  std::wstring moduleFileName = L"C:\\app\\myservice.exe";
  WideExpansionInputs wide;
  NarrowExpansionInputs narrow;

  FakeLaunchSystem() {
    wide.launcherDirectory = L"C:\\app\\";
    wide.launcherDirectoryAnsi = L"C:\\app\\";
    wide.tempDirectory = L"C:\\tmp\\";
    wide.tempDirectoryAnsi = L"C:\\tmp\\";
    narrow.launcherDirectory = "C:\\app\\";
    narrow.tempDirectory = "C:\\tmp\\";
  }

  void setEnv(const std::string& name, const std::string& value) {
    environment[name] = value;
    wide.environment.push_back(std::wstring(name.begin(), name.end()) + L"=" +
                               std::wstring(value.begin(), value.end()));
    narrow.environment.push_back(name + "=" + value);
  }

  void expandWide(std::wstring& text, bool ansiForms, size_t limit) override {
    expandWith(text, ansiForms, wide, limit);
  }
  void expandNarrow(std::string& text, size_t limit) override { expandNarrowWith(text, narrow, limit); }

  std::wstring resolveWide(const std::wstring& path, const wchar_t* includingFile) override {
    std::wstring out = path;
    if (isRelativePathW(path)) {
      std::wstring base = includingFile ? std::wstring(includingFile) : modulePath;
      out = base.substr(0, base.rfind(L'\\') + 1) + path;
    }
    collapseBackslashesW(out);
    return out;
  }

  struct Reader {
    std::string content;
    size_t pos = 0;
  };
  void* openOptionsFile(const std::wstring& path) override {
    opened.push_back(path);
    auto it = files.find(path);
    if (it == files.end()) return nullptr;
    ++openFiles;
    return new Reader{it->second, 0};
  }
  // fgets on a text-mode stream with a 6000-byte buffer.
  bool readLinePiece(void* file, std::string& piece) override {
    auto* r = static_cast<Reader*>(file);
    piece.clear();
    while (r->pos < r->content.size() && piece.size() < kOptionBufferSize - 1) {
      char c = r->content[r->pos++];
      if (c == '\r' && r->pos < r->content.size() && r->content[r->pos] == '\n') continue;
      piece += c;
      if (c == '\n') break;
    }
    return !piece.empty();
  }
  void closeOptionsFile(void* file) override {
    --openFiles;
    delete static_cast<Reader*>(file);
  }

  // A Latin-1 "code page": characters past U+00FF have no narrow form.
  bool toNarrow(const std::wstring& text, std::string& out) override {
    out.clear();
    for (wchar_t c : text) {
      if (static_cast<unsigned long>(c) > 0xFF) return false;
      out += static_cast<char>(c);
    }
    return true;
  }
  // A narrow text holding this byte has no wide form (as an invalid sequence of
  // a multi-byte code page); 0: every text has one.
  char unconvertibleByte = 0;
  bool toWide(const std::string& text, std::wstring& out) override {
    out.clear();
    if (unconvertibleByte != 0 && text.find(unconvertibleByte) != std::string::npos) return false;
    for (char c : text) out += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return true;
  }

  std::string resolvePath(const std::string& path) override {
    std::wstring w;
    toWide(path, w);
    std::wstring r = resolveWide(w, nullptr);
    std::string out;
    toNarrow(r, out);
    return out;
  }
  std::string fullPath(const std::string& path) override { return resolvePath(path); }
  std::wstring fullPathW(const std::wstring& path) override { return resolveWide(path, nullptr); }
  bool fileExists(const std::string& path) override { return existing.count(path) > 0; }
  void listDirectory(const std::string& pattern, std::vector<std::string>& names) override {
    listed.push_back(pattern);
    auto it = listings.find(pattern);
    if (it != listings.end()) names = it->second;
  }
  EnvLookup environmentVariable(const std::string& name, std::string& value) override {
    auto it = environment.find(name);
    if (it == environment.end()) return EnvLookup::NotFound;
    value = it->second;
    return EnvLookup::Set;
  }
  std::wstring modulePathW() override { return modulePath; }
  std::wstring moduleFileNameW() override { return moduleFileName; }
};

}  // namespace wendle::test
