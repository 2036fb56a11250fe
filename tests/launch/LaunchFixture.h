// A fixture over the process-wide state the launch reads: configuration,
// process flags, selected runtime and locale, reset around every test.
#pragma once

#include <gtest/gtest.h>

#include "base/ProcessState.h"
#include "launch/FakeLaunchSystem.h"
#include "payload/ConfigStore.h"
#include "payload/Locale.h"
#include "support/LogCapture.h"
#include "windows/Expansion.h"

namespace wendle::test {

class LaunchFixture : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    configStore().clear();
    extractionDir.clear();
    unextractedPosition = 0;
    isServiceProcess = false;
    noRedirect = false;
    flavourLetter = 0;
    selectedJvmVersion.reset();
    jvmHome.clear();
    clearStoredLocale();
  }
  void set(int32_t key, const std::string& value) { configStore().settings[key] = value; }

  LogCapture log;
  FakeLaunchSystem system;
};

inline ArgumentVector argumentsOf(std::initializer_list<const wchar_t*> items) {
  ArgumentVector v;
  for (const wchar_t* s : items) v.append(s);
  return v;
}

}  // namespace wendle::test
