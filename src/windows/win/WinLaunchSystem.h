// The LaunchSystem of a running launcher (win/VmOptions.cpp), and the helper
// library loading of the strandix flavour (win/JavaVMLauncher.cpp).
#pragma once

#include <windows.h>

#include "base/CommandLine.h"
#include "windows/VmOptions.h"

namespace wendle {

// The launch step: creates the JVM and calls the Java-side main; false when either failed.
bool launchJvm(ArgumentVector& arguments, bool destroyAfterMain);
// The VM options and main arguments launchJvm would pass, without creating the
// VM; false after a failure's message was shown.
bool assembleLaunch(const ArgumentVector& arguments, VmOptionList& options,
                    std::vector<std::u16string>& mainArguments);


class WinLaunchSystem : public LaunchSystem {
 public:
  void expandWide(std::wstring& text, bool ansiForms, size_t limit) override;
  void expandNarrow(std::string& text, size_t limit) override;
  std::wstring resolveWide(const std::wstring& path, const wchar_t* includingFile) override;
  void* openOptionsFile(const std::wstring& path) override;
  bool readLinePiece(void* file, std::string& piece) override;
  void closeOptionsFile(void* file) override;
  bool toNarrow(const std::wstring& text, std::string& narrow) override;
  bool toWide(const std::string& text, std::wstring& wide) override;
  std::string resolvePath(const std::string& path) override;
  std::string fullPath(const std::string& path) override;
  std::wstring fullPathW(const std::wstring& path) override;
  bool fileExists(const std::string& path) override;
  void listDirectory(const std::string& pattern, std::vector<std::string>& names) override;
  EnvLookup environmentVariable(const std::string& name, std::string& value) override;
  std::wstring modulePathW() override;
  std::wstring moduleFileNameW() override;
  void loadHelperLibrary(void* env) override;
  void vmCreated() override;
};

}  // namespace wendle
