// Checks of a configuration that parsed: errors for what can never start on the
// target machine, warnings for what is likely not what was meant. They read the
// settings as the launcher will read them (packed text), so raw settings are
// checked like readable ones.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Config.h"
#include "Toml.h"

namespace wendle::gen {

struct CheckedSetting {
  std::string text;           // the packed settings text
  std::string name;           // the setting that wrote it, e.g. "service.name"
  toml::source_region where;  // its value in the configuration file
};

struct CheckInput {
  std::string fileName;
  std::map<int32_t, CheckedSetting> settings;
  std::vector<std::string> embeddedNames;  // as stored ("lib\\a.jar")
  std::vector<std::string> embeddedSources;  // the file each name is read from, in the same order
  bool embedRuntime = true;
  std::optional<toml::source_region> embedRuntimePlace;
  std::set<int32_t> unreadable;  // keys the file sets with a mistake (reported already)
};

// Appends every finding to diagnostics, in file order (findings without a
// place first).
void checkConfiguration(const CheckInput& in, std::vector<Diagnostic>& diagnostics);

// The name of candidates closest to name (fewest single-character edits), or ""
// when none is reasonably close.
std::string closestName(const std::string& name, const std::vector<std::string>& candidates);

// "unknown setting", with "did you mean prefix.candidate?" when one is close.
std::string unknownSettingText(const std::string& name, const std::string& prefix,
                               const std::vector<std::string>& candidates);

}  // namespace wendle::gen
