/*
 * Collects the VM options in order and builds the class path option. Settings lines,
 * version-specific lines, "-J" arguments and each line of the default options file all reach
 * processLine, which sends a line to includeFile, to one of the three class path directives in
 * ClassPathOverrides, or to the narrow option list. includeFile recurses through readLines with
 * the depth one higher and the same IncludeBudget. Only after all lines are read does
 * buildClassPath turn the overrides and the settings class path entries into one
 * "-Djava.class.path=" option, so the last directive of each kind wins wherever it appears. Every
 * file, path, environment and conversion call goes through LaunchSystem.
 */
#include "windows/VmOptions.h"

#include <cstdint>

#include "base/ConfigKeys.h"
#include "base/Format.h"
#include "base/Log.h"
#include "base/ProcessState.h"
#include "payload/ConfigStore.h"
#include "payload/Locale.h"
#include "windows/Expansion.h"
#include "windows/Utf8Lines.h"

namespace wendle {
namespace {

// Each directive includes its trailing space, so the three class path prefixes never match each
// other: "-classpath/p x" fails kReplaceDirective because its eleventh character is '/', not ' '.
// A directive with no space after it is kept as a plain option.
const std::wstring kIncludeDirective = L"-include-options ";
const std::wstring kReplaceDirective = L"-classpath ";
const std::wstring kPrependDirective = L"-classpath/p ";
const std::wstring kAppendDirective = L"-classpath/a ";
// appendClassPathElement and buildClassPath compare against this prefix's length to tell whether
// any element has been added yet.
const std::string kClassPathOption = "-Djava.class.path=";

// Include openings below one top-level line (a settings token, a version
// line, a "-J" argument, a line of the default file): with two includes per
// file, the depth limit alone would allow 2^32 openings. Each top-level line
// has a budget of its own, so one line's chain never costs a later line its includes.
struct IncludeBudget {
  int opened = 0;
};

void processLine(LaunchSystem& system, const wchar_t* includingFile, const std::wstring& line, VmOptionList& options,
                 ClassPathOverrides& overrides, int depth, IncludeBudget& budget);
// depth: how many options files are open, this one included. budget: shared by
// every line (an included file), or null for a fresh one per line. fileName
// names the file in error lines when includingFile is null.
void readLines(LaunchSystem& system, const wchar_t* includingFile, void* file, VmOptionList& options,
               ClassPathOverrides& overrides, int depth, IncludeBudget* budget, const wchar_t* fileName = nullptr);

// Cuts text to a buffer of size characters (terminator included) and logs the cut.
template <typename Text>
void cutToBuffer(Text& text, const wchar_t* what) {
  // Text of kOptionBufferSize - 1 characters still fits with its terminator, so it passes
  // unchanged and is not logged.
  if (text.size() < kOptionBufferSize) return;
  logError("%s too long (%d characters), cut to %d", what, static_cast<int>(text.size()),
           static_cast<int>(kOptionBufferSize - 1));
  text.resize(kOptionBufferSize - 1);
}

// The narrow form of an option line's text; false (logged) when it has none.
bool narrowForm(LaunchSystem& system, const std::wstring& text, std::string& narrow) {
  if (system.toNarrow(text, narrow)) return true;
  logError("vm option not representable in the file code page, left out: %s", text.c_str());
  return false;
}

// The wide form of narrow option text (an options file's line, a settings
// line), in the code page it goes back to for the VM; false (logged) when it has none.
bool wideForm(LaunchSystem& system, const std::string& text, std::wstring& wide) {
  if (system.toWide(text, wide)) return true;
  logError("vm option line not convertible from the file code page, left out: %S", text.c_str());
  return false;
}

// When the value has no narrow form, the field keeps whatever an earlier directive set.
void setDirective(LaunchSystem& system, std::optional<std::string>& field, const std::wstring& value) {
  std::string narrow;
  if (narrowForm(system, value, narrow)) field = std::move(narrow);
}

void includeFile(LaunchSystem& system, const wchar_t* includingFile, const std::wstring& line,
                 VmOptionList& options, ClassPathOverrides& overrides, int depth, IncludeBudget& budget) {
  // The name is everything after the directive's single space, so further leading spaces remain
  // part of it.
  std::wstring unexpanded = line.substr(kIncludeDirective.size());
  cutToBuffer(unexpanded, L"vmoptions include name");
  std::wstring expanded = unexpanded;
  system.expandWide(expanded, false, kOptionBufferSize);
  logMessage("after exp from %s %s", expanded.c_str(), unexpanded.c_str());
  // Resolution can lengthen a relative name, so the length limit is checked on the resolved path
  // and not only on the expanded text.
  std::wstring resolved = system.resolveWide(expanded, includingFile);
  if (resolved.size() >= kOptionBufferSize) {
    logError("vmoptions include path too long, not read: %s", resolved.c_str());
    return;
  }
  // Lines reached from a settings token start at depth 0 and those of the default file at depth 1,
  // so a chain can open at most kMaxIncludeDepth files below a settings line.
  if (depth >= kMaxIncludeDepth) {
    logError("vmoptions includes nested deeper than %d, not read: %s", kMaxIncludeDepth, resolved.c_str());
    return;
  }
  // The budget is charged before the file is opened, so an include that fails to open still uses
  // one of the kMaxIncludedFiles openings. A refusal by the depth check costs nothing.
  if (++budget.opened > kMaxIncludedFiles) {
    logError("vmoptions includes more than %d files, not read: %s", kMaxIncludedFiles, resolved.c_str());
    return;
  }
  // A null handle is allowed here: readLines returns at once and does not close it.
  void* file = system.openOptionsFile(resolved);
  logMessage("adding vmoptions from (%p) <%s> (%s)", file, resolved.c_str(),
             expanded.c_str());
  readLines(system, resolved.c_str(), file, options, overrides, depth + 1, &budget);
  logMessage("adding vmoptions 2");
  logMessage("adding vmoptions 3");
}

// A token list from a settings line: "-include-options" joins the token after it.
void processTokens(LaunchSystem& system, const ArgumentVector& tokens, VmOptionList& options,
                   ClassPathOverrides& overrides) {
  for (size_t i = 0; i < tokens.size(); ++i) {
    // A trailing "-include-options" with no token after it is processed alone; without the space
    // it fails to match kIncludeDirective and ends up as a plain option.
    if (tokens[i] == L"-include-options" && i + 1 < tokens.size()) {
      // Each token goes through processOptionLine, so it starts at depth 0 with a fresh include
      // budget.
      processOptionLine(system, nullptr, tokens[i] + L" " + tokens[i + 1], options, overrides);
      ++i;
    } else {
      processOptionLine(system, nullptr, tokens[i], options, overrides);
    }
  }
}

// A settings option line: expanded, split into tokens, then processed (the
// caller's log line, if any, between the two).
void addOptionLine(LaunchSystem& system, std::wstring line, VmOptionList& options, ClassPathOverrides& overrides,
                   const wchar_t* logLine = nullptr) {
  // Expansion runs before splitting, with ansiForms true.
  system.expandWide(line, true, kOptionBufferSize);
  ArgumentVector tokens;
  splitCommandLine(line, tokens);
  if (logLine != nullptr) logMessage("%s", logLine);
  processTokens(system, tokens, options, overrides);
}

void addVersionSpecificOptions(LaunchSystem& system, VmOptionList& options, ClassPathOverrides& overrides) {
  int32_t count = getConfigInt(keys::kVersionOptionCount);
  // A count of zero or less means there is nothing to check. An unselected version is rejected
  // only after the log line, so the count is logged in both cases.
  if (count <= 0) return;
  logMessage("check %d version specific vm option lines for %S", count,
             selectedJvmVersion ? selectedJvmVersion->c_str() : "");
  if (!selectedJvmVersion) return;
  const std::string& version = *selectedJvmVersion;
  // Only the first matching prefix is used, and the loop returns after it. Prefix "1.8" matches
  // version "1.8.0_202", and an empty prefix matches any version. A failed conversion also stops
  // the search without trying later lines.
  for (int32_t i = 0; i < count; ++i) {
    std::string prefix = getConfigStringCopy(keys::versionPrefixKey(i));
    bool match = version.size() >= prefix.size() && version.compare(0, prefix.size(), prefix) == 0;
    logMessage("checking version %S %d", prefix.c_str(), match ? 1 : 0);
    if (!match) continue;
    std::wstring line;
    if (!wideForm(system, getConfigString(keys::versionOptionKey(i), static_cast<int32_t>(kOptionBufferSize)), line))
      return;
    logMessage("adding specific %s", line.c_str());
    addOptionLine(system, line, options, overrides);
    return;
  }
}

bool endsWithBackslash(LaunchSystem& system, const std::string& path) {
  // As characters: in a double-byte code page a trail byte can be 0x5C.
  std::wstring wide;
  // If the path cannot be converted, the last byte decides.
  if (!system.toWide(path, wide)) return !path.empty() && path.back() == '\\';
  return !wide.empty() && wide.back() == L'\\';
}

}  // namespace

std::vector<std::string> splitAtSemicolons(const std::string& text) {
  // ';' is never a trail byte of a double-byte character, so bytes will do.
  std::vector<std::string> pieces;
  size_t start = 0;
  // The <= bound gives text after the last ';' a final pass. ";a;;b;" yields only "a" and "b", and
  // empty text yields an empty vector.
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

void processOptionLine(LaunchSystem& system, const wchar_t* includingFile, const std::wstring& line,
                       VmOptionList& options, ClassPathOverrides& overrides) {
  IncludeBudget budget;
  // Depth 0 because no options file is open for a line that comes from settings or the command
  // line.
  processLine(system, includingFile, line, options, overrides, 0, budget);
}

void readOptionsFile(LaunchSystem& system, const wchar_t* includingFile, void* file, VmOptionList& options,
                     ClassPathOverrides& overrides, const wchar_t* fileName) {
  // Depth 1 counts this file itself. A null budget gives each line its own budget, so one line's
  // includes never use up a later line's allowance.
  readLines(system, includingFile, file, options, overrides, 1, nullptr, fileName);
}

namespace {

void processLine(LaunchSystem& system, const wchar_t* includingFile, const std::wstring& line, VmOptionList& options,
                 ClassPathOverrides& overrides, int depth, IncludeBudget& budget) {
  // An include is checked first, then the three class path prefixes. Anything else is a VM option,
  // which is dropped when it has no narrow form.
  if (startsWith(line, kIncludeDirective)) {
    includeFile(system, includingFile, line, options, overrides, depth, budget);
  } else if (startsWith(line, kReplaceDirective)) {
    setDirective(system, overrides.replacement, line.substr(kReplaceDirective.size()));
  } else if (startsWith(line, kPrependDirective)) {
    setDirective(system, overrides.prepended, line.substr(kPrependDirective.size()));
  } else if (startsWith(line, kAppendDirective)) {
    setDirective(system, overrides.appended, line.substr(kAppendDirective.size()));
  } else {
    std::string narrow;
    if (narrowForm(system, line, narrow)) options.options.push_back(std::move(narrow));
  }
}

void readLines(LaunchSystem& system, const wchar_t* includingFile, void* file, VmOptionList& options,
               ClassPathOverrides& overrides, int depth, IncludeBudget* budget, const wchar_t* fileName) {
  // Nothing is read, and closeOptionsFile is never called with a null handle.
  if (file == nullptr) return;
  std::string piece;
  // A file that begins with the UTF-8 mark is UTF-8 throughout.
  bool utf8 = false;
  int lineNumber = 0;
  bool lineStarts = true;
  while (system.readLinePiece(file, piece)) {
    if (piece.size() >= kOptionBufferSize) piece.resize(kOptionBufferSize - 1);  // a reader's promise, kept here
    // A line longer than one piece arrives in several pieces, and each piece is processed as a
    // line of its own. lineNumber is advanced only for a piece that starts a line, and the mark is
    // looked for only at the start of the file's first line.
    if (lineStarts && ++lineNumber == 1 && startsWithUtf8Mark(piece)) {
      utf8 = true;
      piece.erase(0, kUtf8MarkLength);
    }
    // This is decided before line ends are stripped, since the stripped piece no longer shows
    // whether a line feed ended it.
    lineStarts = !piece.empty() && piece.back() == '\n';
    while (!piece.empty() && (piece.back() == '\r' || piece.back() == '\n')) piece.pop_back();
    // Only spaces are trimmed. A line of nothing but spaces is skipped, and "#" after leading
    // spaces still marks a comment.
    size_t first = piece.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    size_t last = piece.find_last_not_of(' ');
    std::string text = piece.substr(first, last - first + 1);
    if (text[0] == '#') continue;
    std::wstring line;
    // Unmarked files are in the code page and are only widened. Marked files must decode strictly
    // and come back unchanged from the code page.
    if (!utf8) {
      if (!wideForm(system, text, line)) continue;
    } else if (!utf8LineForCodePage(system, text, line)) {
      const wchar_t* name = includingFile ? includingFile : fileName;
      logError("%s line %d: not in the code page, left out",
               name ? name : L"", lineNumber);
      continue;
    }
    // Each line is expanded after it is decoded, with ansiForms true, and before it is classified.
    // A variable can therefore produce a directive.
    system.expandWide(line, true, kOptionBufferSize);
    IncludeBudget ownBudget;
    // An included file's lines share the budget of the line that included it, while the default
    // file's lines each get a fresh one.
    processLine(system, includingFile, line, options, overrides, depth, budget ? *budget : ownBudget);
  }
  // The file is closed only once every piece has been read.
  system.closeOptionsFile(file);
}

}  // namespace

void* openDefaultOptionsFile(LaunchSystem& system, std::wstring* openedPath) {
  auto tryPath = [&system, openedPath](const std::wstring& path) -> void* {
    // The last four characters are replaced: "C:\app\run.exe" tries "C:\app\run.vmoptions", then
    // "C:\app\run.exe.vmoptions". A path shorter than four characters gives just ".vmoptions".
    std::wstring name = path.substr(0, path.size() >= 4 ? path.size() - 4 : 0) + L".vmoptions";
    void* file = system.openOptionsFile(name);
    logMessage("vmoptions2: exe %s file: %s, file: %p", path.c_str(), name.c_str(), file);
    if (file == nullptr) {
      name = path + L".vmoptions";
      file = system.openOptionsFile(name);
      logMessage("vmoptions: opts2: %s, file: %p", name.c_str(), file);
    }
    // openedPath is left untouched when neither name opens.
    if (file != nullptr && openedPath != nullptr) *openedPath = name;
    return file;
  };
  // The long module path is tried first. The reported module file name is tried only when neither
  // of the long path's names opens.
  void* file = tryPath(system.modulePathW());
  if (file != nullptr) return file;
  return tryPath(system.moduleFileNameW());
}

void addSettingsOptions(LaunchSystem& system, const ArgumentVector& arguments, VmOptionList& options,
                        ClassPathOverrides& overrides) {
  std::wstring line;
  // If the settings line has no wide form it is skipped, but the version lines and arguments are
  // still processed.
  if (wideForm(system, getConfigString(keys::kVmOptions, static_cast<int32_t>(kOptionBufferSize)), line))
    addOptionLine(system, line, options, overrides, L"adding options");

  addVersionSpecificOptions(system, options, overrides);

  // "-J-Xmx512m" becomes "-Xmx512m", handled like a settings token with its own budget.
  if (getConfigInt(keys::kJavaOptionArguments) != 0) {
    for (const std::wstring& arg : arguments.items())
      if (startsWith(arg, L"-J")) processOptionLine(system, nullptr, arg.substr(2), options, overrides);
  }

  const std::wstring* formatAsDefault = nullptr;
  // When the argument appears more than once, the last occurrence is used.
  for (const std::wstring& arg : arguments.items())
    if (startsWith(arg, kFormatAsDefault)) formatAsDefault = &arg;
  if (formatAsDefault != nullptr) {
    processOptionLine(system, nullptr, *formatAsDefault, options, overrides);
    // Any value other than "true" adds the locale's language and country as well, each only when
    // it can be read.
    if (*formatAsDefault != std::wstring(kFormatAsDefault) + L"true") {
      std::string code;
      if (getLocaleLanguage(code))
        processOptionLine(system, nullptr, formatW(L"-Duser.language=%S", code.c_str()), options, overrides);
      if (getLocaleCountry(code))
        processOptionLine(system, nullptr, formatW(L"-Duser.country=%S", code.c_str()), options, overrides);
    }
  }
}

void appendClassPathElement(std::string& classPath, const std::string& text) {
  // Element by element, with a separator only between two: an empty element,
  // however the text begins, ends or doubles its separators, would put the
  // current directory on the class path.
  for (const std::string& element : splitAtSemicolons(text)) {
    // Only an element that follows another gets a separator, and none is added when classPath
    // already ends in ';'. Starting from "-Djava.class.path=", text "a;;b;" gives
    // "-Djava.class.path=a;b".
    if (classPath.size() > kClassPathOption.size() && classPath.back() != ';') classPath += ';';
    classPath += element;
  }
}

bool addArchivesOfDirectory(LaunchSystem& system, std::string& classPath, const std::string& directory,
                            const std::string& extension) {
  if (!system.fileExists(directory)) return false;
  // "jar" and ".jar" both give "dir\*.jar". The result is true for an existing directory even when
  // it holds no match.
  std::string pattern = directory + "\\*" + (extension.compare(0, 1, ".") == 0 ? "" : ".") + extension;
  std::vector<std::string> names;
  system.listDirectory(pattern, names);
  for (const std::string& name : names) appendClassPathElement(classPath, system.resolvePath(directory + "\\" + name));
  return true;
}

std::optional<LaunchFailure> addClassPathEntries(LaunchSystem& system, std::string& classPath) {
  std::string list = getConfigString(keys::kClassPath, static_cast<int32_t>(kOptionBufferSize));
  logMessage("classpath entry %S", list.c_str());
  std::vector<std::string> entries = splitAtSemicolons(list);
  logMessage("classpath entries %d", static_cast<int>(entries.size()));
  for (const std::string& entry : entries) {
    // An entry is a type letter, a '1' when the entry is required, and the value from the third
    // character onward: "D1lib\x.jar" is a required D entry with value "lib\x.jar".
    // splitAtSemicolons never returns an empty entry.
    char type = entry[0];
    bool required = entry.size() > 1 && entry[1] == '1';
    std::string value = entry.size() > 2 ? entry.substr(2) : std::string();
    system.expandNarrow(value, kOptionBufferSize);
    bool found = false;
    switch (type) {
      case 'A':
      case 'D': {
        // Several paths: found when every one of them exists.
        std::string joined;
        found = true;
        // After expansion the value can name several paths. It is found only when each resolved
        // path exists, but the joined paths are appended either way.
        for (const std::string& piece : splitAtSemicolons(value)) {
          std::string resolved = system.resolvePath(piece);
          found = found && system.fileExists(resolved);
          joined += (joined.empty() ? "" : ";") + resolved;
        }
        if (joined.empty()) found = false;
        appendClassPathElement(classPath, joined);
        break;
      }
      case 'E': {
        std::string fragment;
        // Surrounding double quotes are removed from a set variable. An optional entry that is not
        // set is skipped. A required entry whose lookup failed, rather than found nothing, falls
        // through to the missing-entry failure.
        EnvLookup lookup = system.environmentVariable(value, fragment);
        if (lookup == EnvLookup::Set) {
          if (fragment.size() >= 2 && fragment.front() == '"' && fragment.back() == '"')
            fragment = fragment.substr(1, fragment.size() - 2);
          appendClassPathElement(classPath, fragment);
          found = true;
        } else if (!required) {
          continue;
        } else if (lookup == EnvLookup::NotFound) {
          return LaunchFailure{keys::kMsgClassPathVariableUnset, value, {}};
        }
        break;
      }
      case 'S': {
        std::string directory = system.resolvePath(value);
        // Both calls check the same directory, so found simply means the directory exists.
        bool jars = addArchivesOfDirectory(system, classPath, directory, "jar");
        bool zips = addArchivesOfDirectory(system, classPath, directory, "zip");
        found = jars || zips;
        break;
      }
      // An unknown type letter adds nothing and counts as not found, so a required one fails.
      default:
        break;
    }
    if (required && !found) return LaunchFailure{keys::kMsgClassPathEntryMissing, value, {}};
  }
  return std::nullopt;
}

std::optional<LaunchFailure> buildClassPath(LaunchSystem& system, const ClassPathOverrides& overrides,
                                            std::string& option) {
  // The order is: prepended text, archives of the extraction directory and its "user"
  // subdirectory, the runtime jar for flavour 'i', the replacement or the settings entries, then
  // the appended text.
  option = kClassPathOption;
  if (overrides.prepended) appendClassPathElement(option, *overrides.prepended);
  if (!extractionDir.empty()) {
    addArchivesOfDirectory(system, option, extractionDir, "jar");
    addArchivesOfDirectory(system, option, extractionDir, "zip");
    std::string user = extractionDir + "\\user";
    addArchivesOfDirectory(system, option, user, "jar");
    addArchivesOfDirectory(system, option, user, "zip");
  }
  if (flavourLetter == 'i') {
    std::string home = system.fullPath(getConfigString(keys::kInstallationDirectory,
                                                       static_cast<int32_t>(kOptionBufferSize)));
    // The check is done by characters, because in a double-byte code page the last byte can be
    // 0x5C inside a character.
    if (!endsWithBackslash(system, home)) home += '\\';
    appendClassPathElement(option, home + ".strandix\\sdxruntime.jar");
  }
  // A replacement stops the settings entries from being read, so their required checks never run.
  if (overrides.replacement) {
    appendClassPathElement(option, *overrides.replacement);
  } else if (auto failure = addClassPathEntries(system, option)) {
    return failure;
  }
  if (overrides.appended) appendClassPathElement(option, *overrides.appended);
  while (option.size() > kClassPathOption.size() && option.back() == ';') option.pop_back();
  return std::nullopt;
}

std::optional<LaunchFailure> assembleVmOptions(LaunchSystem& system, const std::vector<std::string>& initialOptions,
                                               const ArgumentVector& arguments, VmOptionList& options) {
  ClassPathOverrides overrides;
  for (const std::string& option : initialOptions) options.options.push_back(option);
  addSettingsOptions(system, arguments, options, overrides);

  std::wstring defaultFile;
  void* file = openDefaultOptionsFile(system, &defaultFile);
  logMessage("default vmoptions file: %p", file);
  // Settings options come before the default file's lines. With no includingFile, defaultFile
  // names the file in error lines; it is empty when no file opened, and a null handle reads
  // nothing.
  readOptionsFile(system, nullptr, file, options, overrides, defaultFile.c_str());

  std::string classPath;
  // On failure the class path option is not added and nothing after it runs.
  if (auto failure = buildClassPath(system, overrides, classPath)) return failure;
  options.options.push_back(std::move(classPath));

  if (isServiceProcess) {
    bool present = false;
    // Only an exact "-Xrs" counts as present.
    for (const std::string& option : options.options) present = present || option == "-Xrs";
    if (!present) {
      logMessage("service: adding -Xrs");
      options.options.push_back("-Xrs");
    }
  }
  if (noRedirect) options.options.push_back("-Dstrandix.noRedir=true");

  logMessage("vmoption count %d", static_cast<int>(options.options.size()));
  for (size_t i = 0; i < options.options.size(); ++i)
    logMessage("vmoption %d: %S", static_cast<int>(i), options.options[i].c_str());
  return std::nullopt;
}

}  // namespace wendle
