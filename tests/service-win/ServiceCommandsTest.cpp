// The service commands against Wine's Service Control Manager: their console
// lines and exit codes, and the service entry they create.
#include <gtest/gtest.h>
#include <windows.h>

#include <aclapi.h>

#include <string>
#include <vector>

#include "ServiceScenario.h"
#include "base/ConfigKeys.h"
#include "base/win/Handles.h"

namespace wendle::test {
namespace {

struct Config {
  bool found = false;
  DWORD type = 0, startType = 0;
  std::string binary, displayName;
};

Config queryConfig(const std::string& name) {
  Config c;
  UniqueScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
  UniqueScHandle service(manager ? OpenServiceA(manager.get(), name.c_str(), SERVICE_QUERY_CONFIG) : nullptr);
  if (!service) return c;
  std::vector<unsigned char> buf(8192);
  DWORD needed = 0;
  auto* q = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buf.data());
  if (!QueryServiceConfigA(service.get(), q, static_cast<DWORD>(buf.size()), &needed)) return c;
  c.found = true;
  c.type = q->dwServiceType;
  c.startType = q->dwStartType;
  c.binary = q->lpBinaryPathName ? q->lpBinaryPathName : "";
  c.displayName = q->lpDisplayName ? q->lpDisplayName : "";
  return c;
}

std::wstring queryDescription(const std::string& name) {
  std::vector<unsigned char> record = configRecord(name, SERVICE_CONFIG_DESCRIPTION);
  if (record.empty()) return L"(no service or query failed)";
  auto* d = reinterpret_cast<SERVICE_DESCRIPTIONW*>(record.data());
  return d->lpDescription ? d->lpDescription : L"";
}

std::string narrow(const std::wstring& w) {
  return std::string(w.begin(), w.end());
}

// The event source of a name, as the event log reads it.
struct EventSource {
  bool found = false;
  std::string messageFile;
  DWORD types = 0;
};

std::string eventSourceKey(const std::string& name) {
  return "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\" + name;
}

EventSource queryEventSource(const std::string& name) {
  EventSource s;
  HKEY raw = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, eventSourceKey(name).c_str(), 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS)
    return s;
  UniqueHkey key(raw);
  s.found = true;
  std::vector<char> file(2048);
  DWORD size = static_cast<DWORD>(file.size() - 1);
  RegQueryValueExA(key.get(), "EventMessageFile", nullptr, nullptr, reinterpret_cast<BYTE*>(file.data()), &size);
  s.messageFile = file.data();
  size = sizeof(s.types);
  RegQueryValueExA(key.get(), "TypesSupported", nullptr, nullptr, reinterpret_cast<BYTE*>(&s.types), &size);
  return s;
}

class ServiceCommands : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(svc_.build(svc_.payload()).empty()); }
  std::string line(const char* format) {
    std::string s = format;
    s.replace(s.find("%s"), 2, svc_.name());
    return s;
  }
  ServiceScenario svc_;
};

// Each failure line carries the code of the call that failed (OpenService's
// 1060, not a later call's code for the missing handle), and a second line
// names the service: the configured one, or the one typed after the word.
TEST_F(ServiceCommands, OnAServiceThatIsNotInstalled) {
  struct Case {
    std::wstring arguments;
    const char* line;
    std::string name;
  } cases[] = {
      {L"/status", "Could not get status.", svc_.name()},
      {L"/start", "Could not start service.", svc_.name()},
      {L"/stop", "Could not stop service.", svc_.name()},
      {L"/uninstall", "Could not delete service.", svc_.name()},
      {L"/status " + svc_.wideName() + L"-typed", "Could not get status.", svc_.name() + "-typed"},
      {L"--stop " + svc_.wideName() + L" two", "Could not stop service.", svc_.name() + " two"},
  };
  for (const Case& c : cases) {
    RunResult r = svc_.command(c.arguments);
    EXPECT_EQ(r.out, std::string(c.line) + " Error code: 1060\nService '" + c.name + "' is not installed.\n")
        << narrow(c.arguments);
    EXPECT_EQ(r.exitCode, 1u) << narrow(c.arguments);
  }
  // The silent stop inside the uninstall says nothing of the missing service.
  RunResult r = svc_.command(L"/uninstall");
  EXPECT_EQ(r.out.find("Could not stop"), std::string::npos) << r.out;
}

// Without a service name the manager refuses the creation; the line says why.
TEST_F(ServiceCommands, InstallWithoutANameSaysWhy) {
  payload::Payload p = svc_.payload();
  for (auto it = p.settings.begin(); it != p.settings.end();)
    it = it->first == keys::kServiceName ? p.settings.erase(it) : it + 1;
  std::wstring exe = svc_.build(p, L"nameless.exe");
  RunResult r = svc_.command(L"/install", exe);
  const std::string prefix = "Could not create service. Error code: ";
  ASSERT_EQ(r.out.compare(0, prefix.size(), prefix), 0) << r.out;
  EXPECT_NE(r.out.substr(prefix.size(), 2), "0\n") << r.out;
  EXPECT_EQ(r.exitCode, 1u);
}

TEST_F(ServiceCommands, InstallStatusUninstallOfAStoppedService) {
  RunResult r = svc_.command(L"/install-auto");
  EXPECT_EQ(r.out, line("Installed service '%s'.\n"));
  EXPECT_EQ(r.exitCode, 0u);
  Config c = queryConfig(svc_.name());
  ASSERT_TRUE(c.found);
  EXPECT_EQ(c.startType, static_cast<DWORD>(SERVICE_AUTO_START));
  EXPECT_EQ(c.type, 0x110u);
  EXPECT_EQ(c.displayName, svc_.name());

  r = svc_.command(L"/status");
  EXPECT_EQ(r.out, "Not running.\nAuto-start.\n");
  EXPECT_EQ(r.exitCode, 3u);

  r = svc_.command(L"/stop");
  EXPECT_EQ(r.out, "Service is already stopped.\n");
  EXPECT_EQ(r.exitCode, 0u);

  r = svc_.command(L"/uninstall");
  EXPECT_EQ(r.out, "Service is already stopped.\n" + line("Uninstalled service '%s'.\n"));
  EXPECT_EQ(r.exitCode, 0u);
  EXPECT_TRUE(svc_.waitUntilGone());
}

// Installing over an existing service replaces it; the start type follows
// the command word, or settings key 107 for the plain word.
TEST_F(ServiceCommands, InstallOverAnExistingServiceReplacesIt) {
  ASSERT_EQ(svc_.command(L"/install-auto").exitCode, 0u);
  RunResult r = svc_.command(L"/install");
  EXPECT_EQ(r.out, "Service is already stopped.\n" + line("Installed service '%s'.\n"));
  EXPECT_EQ(r.exitCode, 0u);
  Config c = queryConfig(svc_.name());
  ASSERT_TRUE(c.found);
  EXPECT_EQ(c.startType, static_cast<DWORD>(SERVICE_DEMAND_START));
  r = svc_.command(L"/status");
  EXPECT_EQ(r.out, "Not running.\n");
  EXPECT_EQ(r.exitCode, 3u);

  payload::Payload p = svc_.payload();
  p.settings.push_back({keys::kLauncherKind, "4"});
  std::wstring autoExe = svc_.build(p, L"auto.exe");
  r = svc_.command(L"/install", autoExe);
  EXPECT_EQ(r.exitCode, 0u) << r.out;
  EXPECT_EQ(queryConfig(svc_.name()).startType, static_cast<DWORD>(SERVICE_AUTO_START));
}

// A name after the word, and "non-interactive" only before it.
TEST_F(ServiceCommands, NameAndNonInteractiveAfterTheWord) {
  struct Case {
    std::wstring arguments;
    std::string name;
    DWORD type;
  } cases[] = {
      {L"/install-demand non-interactive " + svc_.wideName() + L"a", svc_.name() + "a", 0x10},
      {L"/install-demand " + svc_.wideName() + L"b", svc_.name() + "b", 0x110},
      {L"/install-demand " + svc_.wideName() + L"c non-interactive", svc_.name() + "c non-interactive", 0x110},
  };
  for (const Case& c : cases) {
    RunResult r = svc_.command(c.arguments);
    EXPECT_EQ(r.out, "Installed service '" + c.name + "'.\n");
    Config config = queryConfig(c.name);
    EXPECT_TRUE(config.found) << c.name;
    EXPECT_EQ(config.type, c.type) << c.name;
    std::wstring wide(c.name.begin(), c.name.end());
    r = svc_.command(L"/status " + wide);
    EXPECT_EQ(r.out, "Not running.\n") << c.name;
    r = svc_.command(L"/uninstall " + wide);
    EXPECT_EQ(r.out, "Service is already stopped.\nUninstalled service '" + c.name + "'.\n");
  }
  EXPECT_FALSE(queryConfig(svc_.name()).found) << "the payload's own name stays untouched";
}

TEST_F(ServiceCommands, DescriptionFromItsMessage) {
  payload::Payload p = svc_.payload();
  p.messages.push_back({keys::kMsgServiceDescription, u"Runs the test application \u00e9"});
  std::wstring described = svc_.build(p, L"described.exe");
  ASSERT_EQ(svc_.command(L"/install", described).exitCode, 0u);
  EXPECT_EQ(queryDescription(svc_.name()), L"Runs the test application \u00e9");

  ASSERT_EQ(svc_.command(L"/install").exitCode, 0u);
  EXPECT_EQ(queryDescription(svc_.name()), L"");
}

// Wine keeps only the first name of a dependency list (and does not enforce
// it); the list itself is checked by the unit tests.
TEST_F(ServiceCommands, DependenciesReachTheServiceEntry) {
  payload::Payload p = svc_.payload();
  p.settings.push_back({keys::kServiceDependencies, ",RpcSs,,LanmanServer,"});
  std::wstring dependent = svc_.build(p, L"dependent.exe");
  ASSERT_EQ(svc_.command(L"/install", dependent).exitCode, 0u);
  std::string key = "SYSTEM\\CurrentControlSet\\Services\\" + svc_.name();
  char data[512] = {};
  DWORD size = sizeof data;
  ASSERT_EQ(RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), "DependOnService", RRF_RT_REG_MULTI_SZ, nullptr, data, &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(data, "RpcSs");
}

// From a folder with blanks the executable is registered in double quotes,
// and the host it starts finds its whole path as its first argument.
TEST_F(ServiceCommands, AFolderWithBlanks) {
  std::wstring exe = svc_.build(svc_.payload(), L"with blanks\\my app.exe");
  ASSERT_FALSE(exe.empty());
  ASSERT_EQ(svc_.command(L"/install", exe).exitCode, 0u);
  Config c = queryConfig(svc_.name());
  EXPECT_EQ(c.binary, "\"" + narrow(exe) + "\"");

  ASSERT_EQ(svc_.start(), 0u);
  EXPECT_TRUE(svc_.waitForHostLine(L"exiting")) << svc_.hostLog();
  std::wstring child = svc_.childLog();
  EXPECT_NE(child.find(L"command line2 \"" + exe + L"\" " + svc_.wideName() + L" __sdx_restart"), std::wstring::npos)
      << child;
}

}  // namespace
}  // namespace wendle::test

namespace wendle::test {
namespace {

// Gives Everyone the right to change a file or folder, as "chmod o+w" does:
// Wine keeps a file's DACL as its Unix mode.
bool openToEveryone(const std::wstring& path) {
  PACL old = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &old, nullptr,
                            &sd) != ERROR_SUCCESS)
    return false;
  EXPLICIT_ACCESSW ea{};
  ea.grfAccessPermissions = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;
  ea.grfAccessMode = GRANT_ACCESS;
  ea.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
  ea.Trustee.ptstrName = const_cast<wchar_t*>(L"Everyone");
  PACL updated = nullptr;
  DWORD rc = SetEntriesInAclW(1, &ea, old, &updated);
  if (rc == ERROR_SUCCESS)
    rc = SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                               nullptr, updated, nullptr);
  LocalFree(updated);
  LocalFree(sd);
  return rc == ERROR_SUCCESS;
}

std::string warning(const std::wstring& path) {
  return "Warning: " + toUtf8(path) +
         " is writable by Everyone: any account that can write there can run code as this service.\n";
}

class WritableInstall : public ::testing::Test {
 protected:
  ServiceScenario svc_;
};

// The folder, or an options file of either name, that every account may
// change: one line naming it and the account, then the install as usual.
TEST_F(WritableInstall, NamesWhatOtherAccountsCanChangeAndInstalls) {
  struct Case {
    const wchar_t* folder;
    const wchar_t* optionsFile;  // beside the executable; empty: none
    bool openFolder;
  } cases[] = {
      {L"open", L"", true},
      {L"opts1", L"svc.vmoptions", false},
      {L"opts2", L"svc.exe.vmoptions", false},
  };
  for (const Case& c : cases) {
    std::wstring exe = svc_.build(svc_.payload(), std::wstring(c.folder) + L"\\svc.exe");
    std::wstring folder = svc_.scenario().path(c.folder);
    std::wstring open = folder;
    if (*c.optionsFile) {
      open = folder + L"\\" + c.optionsFile;
      ASSERT_TRUE(writeFileBytes(open, "-Xmx64m\n"));
    }
    ASSERT_TRUE(openToEveryone(open));
    RunResult r = svc_.command(L"/install", exe);
    std::string installed = "Installed service '" + svc_.name() + "'.\n";
    EXPECT_EQ(r.exitCode, 0u) << r.out;
    ASSERT_GE(r.out.size(), installed.size());
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), warning(open)) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - installed.size()), installed) << r.out;
  }
}

// The service's name (the configured one, or one typed after the word) becomes
// an event source naming this executable; /uninstall removes it. Neither
// command prints anything more for it.
TEST_F(ServiceCommands, InstallRegistersTheEventSourceAndUninstallRemovesIt) {
  for (const std::string& name : {svc_.name(), svc_.name() + "typed"}) {
    std::wstring typed = name == svc_.name() ? L"" : L" " + std::wstring(name.begin(), name.end());
    RunResult r = svc_.command(L"/install" + typed);
    EXPECT_EQ(r.out, "Installed service '" + name + "'.\n");
    EventSource source = queryEventSource(name);
    EXPECT_TRUE(source.found) << name;
    EXPECT_EQ(asciiLower(source.messageFile), asciiLower(narrow(svc_.scenario().path(L"svc.exe")))) << name;
    EXPECT_EQ(source.types, static_cast<DWORD>(EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE |
                                               EVENTLOG_INFORMATION_TYPE));
    r = svc_.command(L"/uninstall" + typed);
    EXPECT_EQ(r.out, "Service is already stopped.\nUninstalled service '" + name + "'.\n");
    EXPECT_FALSE(queryEventSource(name).found) << name;
  }
}

// A source of that name that names another executable belongs to another
// program: /install does not take it over, /uninstall does not remove it.
TEST_F(ServiceCommands, AnEventSourceOfAnotherProgramIsLeftAlone) {
  const std::string other = "C:\\Program Files\\Other\\other.exe";
  HKEY raw = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, eventSourceKey(svc_.name()).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &raw, nullptr),
            ERROR_SUCCESS);
  UniqueHkey key(raw);
  ASSERT_EQ(RegSetValueExA(key.get(), "EventMessageFile", 0, REG_EXPAND_SZ,
                           reinterpret_cast<const BYTE*>(other.c_str()), static_cast<DWORD>(other.size() + 1)),
            ERROR_SUCCESS);
  key.reset();
  EXPECT_EQ(svc_.command(L"/install").out, line("Installed service '%s'.\n"));
  EventSource source = queryEventSource(svc_.name());
  EXPECT_EQ(source.messageFile, other);
  EXPECT_EQ(source.types, 0u);
  EXPECT_EQ(svc_.command(L"/uninstall").out, "Service is already stopped.\n" + line("Uninstalled service '%s'.\n"));
  EXPECT_EQ(queryEventSource(svc_.name()).messageFile, other);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, eventSourceKey(svc_.name()).c_str());
}

}  // namespace
}  // namespace wendle::test
