// Room service (above payload): the service control commands, the service
// host that supervises its child, and the path of a stop request.
//
// The service control commands; each returns the process exit code.
#pragma once

#include <string>
#include "service/ServiceOptions.h"

namespace wendle {

constexpr int kStartAutomatic = 2;  // SERVICE_AUTO_START
constexpr int kStartOnDemand = 3;   // SERVICE_DEMAND_START

// Reads and checks the install options (a user account's password from
// standard input) before anything changes; false after printing what is wrong.
bool checkInstallOptions(InstallOptions& options);
int commandInstall(int startType, bool interactive, const InstallOptions& options);
int commandUninstall(bool verbose);
int commandStart();
int commandStop(bool verbose);
int commandStatus();

// What the Service Control Manager holds for the service of this name.
struct InstalledService {
  bool installed = false;
  std::string state, startType, account, commandLine;
};
InstalledService queryInstalledService();

}  // namespace wendle
