// Runtimes laid out with the stand-ins for the runtime search's tests, and a
// fixture that gives each test a fresh folder, a clean configuration, a log
// capture and registry keys that are removed again.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/Scenario.h"

namespace wendle::test {

// The stand-ins as built (Wine paths).
std::wstring standinJava();
std::wstring standinJvmDll();
std::wstring standinUnpack200();

std::string narrowText(const std::wstring& wide);  // ANSI code page
std::wstring wideText(const std::string& narrow);

struct RuntimeLayout {
  std::string firstLine = "java version \"1.8.0_66\"";  // first standard-error line of -version
  int exitCode = 0;
  int delayMs = 0;
  std::vector<std::wstring> variants = {L"server"};  // bin\<variant>\jvm.dll
  bool javaw = false;                                // bin\javaw.exe beside java.exe
  std::wstring binFolder = L"bin";                   // "jre\\bin" for a JDK's private runtime
};

// Lays out dir\<binFolder>\java.exe (written anew, so its last-write time is
// fresh), java.cfg and the jvm.dll variants. Returns dir.
std::wstring makeRuntime(const std::wstring& dir, const RuntimeLayout& layout = RuntimeLayout());
// How often dir\<binFolder>\java.exe ran.
int runCount(const std::wstring& dir, const std::wstring& binFolder = L"bin");

// Registry helpers (narrow key paths).
void setRegistryString(HKEY hive, const std::string& key, const std::string& name, const std::string& value);
void deleteRegistryTree(HKEY hive, const std::string& key);

class DiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::wstring path(const std::wstring& relative) const { return scenario_->path(relative); }
  std::string pathA(const std::wstring& relative) const { return narrowText(path(relative)); }
  void setting(int key, const std::string& value);
  // Lines of the log that begin with prefix, in order.
  std::vector<std::wstring> linesStartingWith(const std::wstring& prefix) const;
  // Index of the first line equal to text, or -1.
  int lineIndex(const std::wstring& text) const;

  std::unique_ptr<Scenario> scenario_;
  LogCapture log_;
};

}  // namespace wendle::test
