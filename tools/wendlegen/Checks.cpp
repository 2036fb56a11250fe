/*
 * Checks a wendlegen configuration against the launcher's own rules and collects errors and
 * warnings, each carrying the position of the setting at fault. checkConfiguration runs a Checker
 * over the input into a fresh list, in a fixed order of checks. The findings are then
 * stable-sorted by line and column and appended to the caller's list. Checks look settings up by
 * key, and a key in the unreadable set was given with a mistake, so checks that test it return
 * early instead of calling it missing. closestName suggests a near name for a misspelt one, using
 * an edit distance that counts a swap of neighbours as one edit.
 */
#include "Checks.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ArchiveEntries.h"
#include "Text.h"
#include "base/ConfigKeys.h"
#include "jvm_discovery/VersionRules.h"
#include "service/ServiceOptions.h"
#include "windows/Expansion.h"

namespace wendle::gen {
namespace {

// The Service Control Manager's longest service name.
constexpr size_t kMaxServiceNameLength = 256;

// Holds the input and the output list by reference, so both must outlive it. Every finding other
// than the runtime one goes through report.
class Checker {
 public:
  Checker(const CheckInput& in, std::vector<Diagnostic>& out) : in_(in), out_(out) {}

  void run();

 private:
  // Returns null when the key is absent from the settings.
  const CheckedSetting* setting(int32_t key) const {
    auto it = in_.settings.find(key);
    return it == in_.settings.end() ? nullptr : &it->second;
  }
  // The launcher reads flags as numbers: anything but 0 is on.
  bool flagOn(int32_t key) const {
    const CheckedSetting* s = setting(key);
    // strtol reads a leading number, so "yes" or empty text is off and "2" is on.
    return s && std::strtol(s->text.c_str(), nullptr, 10) != 0;
  }
  bool textGiven(int32_t key) const {
    const CheckedSetting* s = setting(key);
    return s && !s->text.empty();
  }
  // With a setting, the finding takes the setting's line, column and own name, and the name
  // argument is ignored. With none, line and column stay as the Diagnostic's defaults and the name
  // argument identifies the setting.
  void report(const CheckedSetting* at, const std::string& name, std::string text, bool warning) {
    Diagnostic d;
    d.file = in_.fileName;
    if (at) {
      d.line = static_cast<int>(at->where.begin.line);
      d.column = static_cast<int>(at->where.begin.column);
    }
    d.setting = at ? at->name : name;
    d.text = std::move(text);
    d.warning = warning;
    out_.push_back(std::move(d));
  }
  void error(const CheckedSetting* at, const std::string& name, std::string text) {
    report(at, name, std::move(text), false);
  }
  void warn(const CheckedSetting* at, const std::string& name, std::string text) {
    report(at, name, std::move(text), true);
  }

  void mainClass();
  void mainClassArchives(const CheckedSetting& s);
  void serviceName();
  void serviceOptions();
  void redirection(int32_t flagKey, int32_t fileKey, const char* stream, const char* fileSetting);
  void variables(const CheckedSetting& s);
  void percentForms(const CheckedSetting& s);
  void characters(const CheckedSetting& s);
  void runtime();
  bool versionForm(int32_t key);
  void oldStyleBound(int32_t key, bool maximum);
  void versionRange();

  const CheckInput& in_;
  std::vector<Diagnostic>& out_;
  // The launcher's variable names, fetched once per Checker and matched by both variables and
  // percentForms.
  std::vector<std::string> launcherNames_ = launcherVariableNames();
};

bool namesRuntime(const std::string& path);

// Settings text converted for display and wrapped in double quotes.
std::string quote(const std::string& settingsText) {
  return "\"" + utf8FromSettingsText(settingsText) + "\"";
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void Checker::mainClass() {
  const CheckedSetting* s = setting(keys::kMainClass);
  // A main class given with a mistake is in the unreadable set; returning here keeps it from also
  // being called missing.
  if (!s && in_.unreadable.count(keys::kMainClass)) return;
  if (!s || s->text.empty()) {
    error(s, "application.main_class",
          "nothing to run: the application's main class is not set; add main_class = \"com.example.Main\" "
          "under [application]");
    return;
  }
  // A slash or backslash means a path; a .class or .java suffix means a file name.
  bool path = s->text.find_first_of("/\\") != std::string::npos;
  bool classFile = endsWith(s->text, ".class");
  bool sourceFile = endsWith(s->text, ".java");
  if (path || classFile || sourceFile) {
    std::string suggestion = s->text;
    // Drops the 6 characters of .class or the 5 of .java, then turns separators into dots, so
    // com/example/Main.class suggests com.example.Main.
    if (classFile || sourceFile) suggestion.resize(suggestion.size() - (classFile ? 6 : 5));
    std::replace(suggestion.begin(), suggestion.end(), '/', '.');
    std::replace(suggestion.begin(), suggestion.end(), '\\', '.');
    error(s, "",
          quote(s->text) + (path ? " is a file path" : sourceFile ? " is a source file name" : " is a file name") +
              ", not a class name; write the class name with dots: " + quote(suggestion));
    return;
  }
  mainClassArchives(*s);
}

// The archives the application embeds (the runtime's own aside): the launcher
// puts each on the class path.
void Checker::mainClassArchives(const CheckedSetting& s) {
  // Indices into embeddedNames of the .jar and .zip files, matched case-insensitively, leaving out
  // the runtime jar. Each index also selects the matching embeddedSources path.
  std::vector<size_t> archives;
  for (size_t i = 0; i < in_.embeddedNames.size(); ++i) {
    const std::string& name = in_.embeddedNames[i];
    std::string lower = asciiLower(name);
    if ((endsWith(lower, ".jar") || endsWith(lower, ".zip")) && !namesRuntime(name)) archives.push_back(i);
  }
  bool classPath = in_.unreadable.count(keys::kClassPath) > 0;  // given, with a mistake
  if (const CheckedSetting* cp = setting(keys::kClassPath)) {
    size_t start = 0;
    while (start < cp->text.size()) {
      // An entry counts as the application's unless it is longer than two characters, starts with
      // A, and names the runtime jar from its third character on.
      size_t semi = std::min(cp->text.find(';', start), cp->text.size());
      std::string entry = cp->text.substr(start, semi - start);
      classPath = classPath || !(entry.size() > 2 && entry[0] == 'A' && namesRuntime(entry.substr(2)));
      start = semi + 1;
    }
  }
  // With no embedded archive to search, the check can only warn, and only when nothing at all
  // could supply the class.
  if (archives.empty()) {
    if (!classPath) {
      warn(&s, "",
           "nothing of the application is embedded or on the class path, so " + quote(s.text) +
               " can only come from a .vmoptions file; embed the application's jar under [[files.embed]] or add a "
               "[[class_path]] entry for it");
    }
    return;
  }
  // The class as an archive entry: com.example.Main is com/example/Main.class.
  std::string entry = utf8FromSettingsText(s.text);
  std::replace(entry.begin(), entry.end(), '.', '/');
  entry += ".class";
  std::string searched;
  for (size_t i : archives) {
    EntryLookup found = findArchiveEntry(in_.embeddedSources[i], entry);
    if (found != EntryLookup::Absent) return;  // there, or wendlegen cannot tell
    // Collects the names of archives searched without success, for the warning text.
    searched += (searched.empty() ? "" : ", ") + utf8FromSettingsText(in_.embeddedNames[i]);
  }
  warn(&s, "",
       "the class " + utf8FromSettingsText(s.text) + " (" + entry + ") is in none of the embedded archives (" +
           searched + "); check its spelling, or make sure a class path entry that wendlegen cannot see supplies it");
}

void Checker::serviceName() {
  const CheckedSetting* s = setting(keys::kServiceName);
  if (!s && in_.unreadable.count(keys::kServiceName)) return;
  if (!s) {
    warn(nullptr, "service.name",
         "no service name: an application run from a console (/run) needs none, but a service does; set name "
         "under [service] (/install then registers the service under it)");
    return;
  }
  if (s->text.empty()) {
    error(s, "",
          "is empty; the Service Control Manager needs a name: give one, or remove the setting for an "
          "application that is not a service");
    return;
  }
  size_t bad = s->text.find_first_of("/\\");
  // Quotes group text when the launcher splits its own command line: the service
  // host's child would not find its marker behind such a name.
  size_t quoteAt = s->text.find_first_of("\"'");
  // Only the first problem is reported: a separator before a quote, and a quote before the length.
  if (bad != std::string::npos) {
    error(s, "",
          quote(s->text) + " contains '" + s->text[bad] +
              "', which the Service Control Manager refuses in service names; choose a name without "
              "'/' and '\\'");
  } else if (quoteAt != std::string::npos) {
    error(s, "",
          quote(s->text) + " contains " + (s->text[quoteAt] == '"' ? "a double" : "a single") +
              " quote; the launcher passes the service name to its own child on a command line where quotes "
              "group text, so the service would never run the application; choose a name without quotes");
  } else if (s->text.size() > kMaxServiceNameLength) {
    // The length is counted in bytes of settings text, so 257 bytes fails.
    error(s, "",
          "is " + std::to_string(s->text.size()) +
              " characters long; the Service Control Manager takes service names of at most " +
              std::to_string(kMaxServiceNameLength) + " characters");
  }
}

// The launcher's own rules: an install refuses what they refuse, and the host
// ignores a stop budget it cannot read.
void Checker::serviceOptions() {
  // The stop budget is judged by whether parseStopBudget set problem. The later parsers are judged
  // by their return value, so a problem left over from this one cannot trigger them.
  const char* problem = nullptr;
  if (const CheckedSetting* s = setting(keys::kServiceStopBudget)) {
    parseStopBudget(s->text, problem);
    if (problem) error(s, "", quote(s->text) + ": " + problem + " (0 waits without a limit)");
  }
  bool delayed = false;
  const CheckedSetting* s = setting(keys::kServiceDelayedStart);
  if (s && !parseDelayedStart(s->text, delayed, problem)) error(s, "", quote(s->text) + ": " + problem);
  RecoveryActions actions;
  s = setting(keys::kServiceRecovery);
  if (s && !parseRecoveryActions(s->text, actions, problem)) error(s, "", quote(s->text) + ": " + problem);
  uint32_t seconds = 0;
  s = setting(keys::kServiceFailureReset);
  if (s && !parseResetSeconds(s->text, seconds, problem)) error(s, "", quote(s->text) + ": " + problem);
  s = setting(keys::kServiceAccount);
  if (s) {
    // Settings text is 8-bit: each byte is the character of that code point.
    auto wide = [](const std::string& text) {
      std::wstring w;
      for (char c : text) w += static_cast<wchar_t>(static_cast<unsigned char>(c));
      return w;
    };
    const CheckedSetting* name = setting(keys::kServiceName);
    // Without a service name, the account is classified against empty text.
    std::wstring account = wide(s->text), serviceName = name ? wide(name->text) : std::wstring();
    AccountKind kind;
    if (!classifyAccount(account, serviceName, kind, problem)) error(s, "", quote(s->text) + ": " + problem);
  }
}

// Fires only when the flag is on and the file setting is missing or empty; the finding points at
// the flag setting.
void Checker::redirection(int32_t flagKey, int32_t fileKey, const char* stream, const char* fileSetting) {
  if (!flagOn(flagKey) || textGiven(fileKey)) return;
  error(setting(flagKey), "",
        std::string(stream) + " is redirected but no file is given; set " + fileSetting +
            " (e.g. \"${WENDLE_EXEDIR}app.log\") or remove the redirection");
}

// ${launcher:...} must be one of the launcher's names; ${WENDLE_...} that is not
// one may be an environment variable, so it is only a warning.
void Checker::variables(const CheckedSetting& s) {
  // Only the ${...} forms among the launcher's names are offered as suggestions.
  std::vector<std::string> dollarNames;
  for (const std::string& n : launcherNames_) {
    if (n[0] == '$') dollarNames.push_back(n);
  }
  size_t pos = 0;
  while ((pos = s.text.find("${", pos)) != std::string::npos) {
    size_t close = s.text.find('}', pos + 2);
    // An unclosed ${ ends the scan of this setting.
    if (close == std::string::npos) break;
    std::string reference = s.text.substr(pos, close + 1 - pos);
    // name is the text between ${ and }, so ${launcher:x} gives launcher:x.
    std::string name = reference.substr(2, reference.size() - 3);
    pos = close + 1;
    // A known reference, matched whole including the braces, is accepted.
    if (std::find(launcherNames_.begin(), launcherNames_.end(), reference) != launcherNames_.end()) continue;
    std::string closest = closestName(reference, dollarNames);
    std::string hint = closest.empty() ? "" : "; did you mean " + closest + "?";
    // Unknown references without the launcher:, WENDLE_ or STRANDIX_ prefix are taken as
    // environment variables and not reported.
    if (name.compare(0, 9, "launcher:") == 0) {
      std::string known;
      for (const std::string& n : dollarNames) {
        if (n.compare(0, 11, "${launcher:") == 0) known += (known.empty() ? "" : ", ") + n;
      }
      error(&s, "",
            "unknown launcher variable " + utf8FromSettingsText(reference) + hint + " (the launcher knows " + known +
                ")");
    } else if (name.compare(0, 7, "WENDLE_") == 0 || name.compare(0, 9, "STRANDIX_") == 0) {
      warn(&s, "",
           utf8FromSettingsText(reference) +
               " is not a launcher variable; it is expanded only if an environment variable of that name "
               "is set" +
               hint);
    }
  }
}

// %NAME% is expanded only for the launcher's own eight names.
void Checker::percentForms(const CheckedSetting& s) {
  // A letter or underscore may start a name, and digits may follow.
  auto nameChar = [](char c, bool first) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (!first && c >= '0' && c <= '9');
  };
  size_t pos = 0;
  while ((pos = s.text.find('%', pos)) != std::string::npos) {
    size_t end = pos + 1;
    while (end < s.text.size() && nameChar(s.text[end], end == pos + 1)) ++end;
    // With no name after the %, text that ends, or a name not closed by %, the scan moves on by
    // one character. This way %%PATH% still finds %PATH% at the second %.
    if (end == pos + 1 || end >= s.text.size() || s.text[end] != '%') {
      pos += 1;
      continue;
    }
    std::string form = s.text.substr(pos, end + 1 - pos);
    pos = end + 1;
    // Forms that match one of the launcher's names are accepted without a warning.
    if (std::find(launcherNames_.begin(), launcherNames_.end(), form) != launcherNames_.end()) continue;
    std::string name = form.substr(1, form.size() - 2);
    warn(&s, "", "the launcher does not expand " + form + "; write ${" + name + "} for the environment variable");
  }
}

void Checker::characters(const CheckedSetting& s) {
  for (char c : s.text) {
    // The first byte above 0x7F gives one warning and ends the scan of that setting.
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x7F) continue;
    char code[16];
    // Settings text is 8-bit, so the byte value is shown as its code point: byte 0xE9 reads
    // U+00E9.
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(u));
    warn(&s, "",
         "contains \"" + utf8FromSettingsText(std::string(1, c)) + "\" (" + code +
             "), which the launcher reads in the target machine's code page, where the byte may be "
             "another character; use ASCII characters only");
    return;
  }
}

bool namesRuntime(const std::string& path) {
  // Only the last path component is compared, lower-cased, with kRuntimeJarName.
  size_t slash = path.find_last_of("/\\");
  return asciiLower(slash == std::string::npos ? path : path.substr(slash + 1)) == kRuntimeJarName;
}

void Checker::runtime() {
  for (const std::string& name : in_.embeddedNames) {
    // An embedded runtime jar counts only when its name holds no backslash.
    if (namesRuntime(name) && name.find('\\') == std::string::npos) return;
  }
  if (const CheckedSetting* cp = setting(keys::kClassPath)) {
    size_t start = 0;
    // The <= lets the text after the last semicolon be checked even when it is empty.
    while (start <= cp->text.size()) {
      size_t semi = cp->text.find(';', start);
      if (semi == std::string::npos) semi = cp->text.size();
      std::string entry = cp->text.substr(start, semi - start);
      if (entry.size() > 2 && entry[0] == 'A' && namesRuntime(entry.substr(2))) return;
      start = semi + 1;
    }
  }
  // Built directly rather than through report, because the position comes from where embed_runtime
  // was written, which is not a CheckedSetting.
  Diagnostic d;
  d.file = in_.fileName;
  if (in_.embedRuntimePlace) {
    d.line = static_cast<int>(in_.embedRuntimePlace->begin.line);
    d.column = static_cast<int>(in_.embedRuntimePlace->begin.column);
  }
  d.setting = "files.embed_runtime";
  d.text = std::string(kRuntimeJarName) +
           " (the launcher's Java side) is not embedded and no class path entry names it; the launcher cannot "
           "start the application without it (wendlegen cannot see scanned folders, variables or .vmoptions "
           "files); add a [[class_path]] entry of type \"archive\" for it, or remove embed_runtime = false";
  d.warning = true;
  out_.push_back(std::move(d));
}

// {1,8,0} gives "1.8.0", and an empty list gives empty text.
std::string joined(const VersionList& version) {
  std::string s;
  for (int32_t v : version) s += (s.empty() ? "" : ".") + std::to_string(v);
  return s;
}

// A bound is read as written: numbers separated by single ".", "_", "-" or "+".
// Anything else is read as something the user did not write ("11+" as 11, "eleven" as 0).
bool Checker::versionForm(int32_t key) {
  const CheckedSetting* s = setting(key);
  if (!s || s->text.empty()) return true;
  const std::string& t = s->text;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // plain holds only when the text starts and ends with a digit and every separator is followed by
  // a digit. "1.8.0_40" passes, while "11+" and "1..8" do not.
  bool plain = digit(t.front()) && digit(t.back());
  for (size_t i = 0; plain && i < t.size(); ++i) {
    bool separator = std::strchr("._-+", t[i]) != nullptr;
    plain = digit(t[i]) || (separator && digit(t[i + 1]));
  }
  VersionList version = parseVersion(t);
  // A component that reaches INT32_MAX also makes the text refused.
  for (size_t i = 0; plain && i < version.size(); ++i) plain = version[i] < INT32_MAX;
  if (plain) return true;
  // Text that does not start with a digit is no version at all; otherwise it is a version with
  // something extra.
  if (!digit(t.front())) {
    error(s, "",
          quote(t) + " is not a version (the launcher reads it as " + joined(version) +
              "); write it as numbers separated by \".\", e.g. \"11\" or \"1.8.0_40\"");
  } else {
    error(s, "",
          "the launcher reads " + quote(t) + " as " + joined(version) +
              "; write the version as numbers separated by \".\", e.g. \"11\" or \"1.8.0_40\", and nothing "
              "else");
  }
  return false;
}

// Bounds are applied component by component over each bound's own length, so
// 1.8.0_40 to 1.8 is a range (1.8.0_40 itself passes both). The smallest version
// that passes the minimum, as long as both bounds, passes the maximum unless none does.
void Checker::versionRange() {
  const CheckedSetting* min = setting(keys::kMinJavaVersion);
  const CheckedSetting* max = setting(keys::kMaxJavaVersion);
  if (!min || !max || min->text.empty() || max->text.empty()) return;
  VersionList minimum = parseVersion(min->text), maximum = parseVersion(max->text);
  VersionList lowest = minimum;
  // lowest is the minimum padded with zeros to the maximum's length, so minimum 11 and maximum
  // 17.0.2 give 11.0.0.
  if (lowest.size() < maximum.size()) lowest.resize(maximum.size(), 0);
  // If this lowest candidate fails either bound, the error follows. Minimum 17 with maximum 11
  // gives 17, which fails the maximum.
  if (satisfiesBound(minimum, lowest, false, false) && satisfiesBound(maximum, lowest, true, false)) return;
  error(max, "",
        "no Java version satisfies both bounds: the minimum " + quote(min->text) + " is above the maximum " +
            quote(max->text) + "; raise max_version or lower min_version");
}

// Java 8 and older report themselves as 1.8, 1.7...: a bound of 2 to 8 compares
// its first number with that 1.
void Checker::oldStyleBound(int32_t key, bool maximum) {
  const CheckedSetting* s = setting(key);
  if (!s || s->text.empty()) return;
  VersionList v = parseVersion(s->text);
  // Only a first number from 2 to 8 is taken as old style; 1.x and 9 or more pass.
  if (v.empty() || v[0] < 2 || v[0] > 8) return;
  // Prefixes "1.", so 8 becomes 1.8 and 7.0 becomes 1.7.0.
  std::string meant = "1." + joined(v);
  warn(s, "",
       "Java 8 and older report their version as 1.8, 1.7 and so on (e.g. 1.8.0_402), so the " +
           std::string(maximum ? "maximum " : "minimum ") + quote(s->text) +
           (maximum ? " lets every one of them through" : " refuses every one of them") + "; write " + quote(meant) +
           " for Java " + std::to_string(v[0]));
}

void Checker::run() {
  mainClass();
  // A bound refused by versionForm is not checked further, since its parsed value is not what was
  // written.
  bool minimumRead = versionForm(keys::kMinJavaVersion);
  bool maximumRead = versionForm(keys::kMaxJavaVersion);
  if (minimumRead) oldStyleBound(keys::kMinJavaVersion, false);
  if (maximumRead) oldStyleBound(keys::kMaxJavaVersion, true);
  if (minimumRead && maximumRead) versionRange();
  serviceName();
  serviceOptions();
  redirection(keys::kRedirectStdout, keys::kStdoutFile, "standard output", "stdout_file");
  redirection(keys::kRedirectStderr, keys::kStderrFile, "standard error", "stderr_file");
  // Every setting is scanned for variable references, percent forms and non-ASCII bytes.
  for (const auto& [key, s] : in_.settings) {
    (void)key;
    variables(s);
    percentForms(s);
    characters(s);
  }
  // The runtime check runs only when the configuration turns embedding of the runtime off.
  if (!in_.embedRuntime) runtime();
}

// Single-character insertions, deletions, changes and swaps of neighbours
// ("nmae" is one edit from "name").
size_t editDistance(const std::string& a, const std::string& b) {
  // d[i][j] is the distance between the first i characters of a and the first j of b. Row and
  // column 0 count pure deletions or insertions.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // A swap of neighbours costs one, so nmae to name is 1 rather than 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::string closestName(const std::string& name, const std::vector<std::string>& candidates) {
  std::string best;
  // On a tie the earlier candidate stays, because only a strictly smaller distance replaces it. A
  // 9-character name accepts distances up to 3.
  size_t bestDistance = 0;
  for (const std::string& c : candidates) {
    size_t d = editDistance(name, c);
    if (best.empty() || d < bestDistance) {
      best = c;
      bestDistance = d;
    }
  }
  // More than a third of the name changed is no longer a typo.
  return !best.empty() && bestDistance * 3 <= name.size() ? best : std::string();
}

std::string unknownSettingText(const std::string& name, const std::string& prefix,
                               const std::vector<std::string>& candidates) {
  // prefix names the table, so a closest match x under prefix service reads service.x.
  std::string closest = closestName(name, candidates);
  if (closest.empty()) return "unknown setting";
  return "unknown setting; did you mean " + (prefix.empty() ? closest : prefix + "." + closest) + "?";
}

void checkConfiguration(const CheckInput& in, std::vector<Diagnostic>& diagnostics) {
  // Findings are sorted apart from the caller's list, so diagnostics already there keep their
  // place ahead of these.
  std::vector<Diagnostic> found;
  Checker(in, found).run();
  // Stable, so findings at the same line and column keep the order in which the checks ran.
  std::stable_sort(found.begin(), found.end(), [](const Diagnostic& a, const Diagnostic& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  diagnostics.insert(diagnostics.end(), found.begin(), found.end());
}

}  // namespace wendle::gen
