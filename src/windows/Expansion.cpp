/*
 * Replaces launcher variables and environment references in option text, wide or narrow, under a
 * length cap. recordSelectedJvm sets the module-level jvmHome and selectedJvmVersion. expandWith
 * and expandNarrowWith walk kRows in order, replacing each row's name with its input through
 * replaceAllIn. They then try each environment entry as ${NAME} and its upper-cased form while a
 * "${" remains. replaceAllIn keeps the text within maxLength(limit) and stops at the first cut.
 */
#include "windows/Expansion.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Log.h"
#include "fs/PathRules.h"

namespace wendle {

std::string jvmHome;
std::optional<std::string> selectedJvmVersion;

void recordSelectedJvm(const std::string& javaExecutablePath, const std::string& versionText) {
  // Only "javaw.exe" exactly is the windowed name here; anything else is taken
  // to be as long as java.exe.
  jvmHome = withoutJavaExeName(javaExecutablePath, NameCase::Exact) + "..";
  selectedJvmVersion = versionText;
}

namespace {

// The longest text an expansion may leave: the caller's buffer less its
// terminator, and never more than the scratch area holds.
size_t maxLength(size_t limit) {
  // With limit 260 and a larger kExpansionScratchLimit the cap is 260 and the result 259, leaving
  // one place for the terminator; a limit of 0 yields 0 instead of wrapping below zero.
  size_t cap = std::min(limit, kExpansionScratchLimit);
  return cap == 0 ? 0 : cap - 1;
}


void logReplacement(const std::wstring& name, const std::wstring& value, const std::wstring& text) {
  logMessage("expanding2 %s to %s in %s.", name.c_str(), value.c_str(), text.c_str());
}
void logReplacement(const std::wstring& name, const std::string& value, const std::wstring& text) {
  logMessage("expanding2 %s to %S in %s.", name.c_str(), value.c_str(), text.c_str());
}
void logReplacement(const std::string& name, const std::string& value, const std::string& text) {
  logMessage("expanding2 %S to %S in %S.", name.c_str(), value.c_str(), text.c_str());
}
void logCut(const std::wstring& name, size_t at) {
  logError("expansion of %s cut at %d characters", name.c_str(), static_cast<int>(at));
}
void logCut(const std::string& name, size_t at) {
  logError("expansion of %S cut at %d characters", name.c_str(), static_cast<int>(at));
}

template <typename Text, typename Value>
void replaceAllIn(Text& text, const Text& name, const Value& value, size_t limit) {
  // An empty name would match at every position, so it leaves the text unchanged.
  if (name.empty()) return;
  const size_t maxLen = maxLength(limit);
  // The value is converted once to the text's character type: element by element when widths
  // match, through widenBytes when a narrow value goes into wide text.
  const auto inserted = [&] {
    if constexpr (sizeof(typename Text::value_type) == sizeof(typename Value::value_type)) {
      return Text(value.begin(), value.end());
    } else {
      return widenBytes(value);
    }
  }();
  size_t p = text.find(name);
  while (p != Text::npos) {
    text.replace(p, name.size(), inserted);
    // Example: text "a$Xb", name "$X", value "yy" gives "ayyb" and p = 1 + 2 = 3, so the next
    // search starts at "b".
    p += inserted.size();
    bool cut = false;
    // The cap is checked after every replacement; once the text is cut the loop ends, so nothing
    // past the cut is searched.
    if (text.size() > maxLen) {
      text.resize(maxLen);
      logCut(name, maxLen);
      cut = true;
    }
    logReplacement(name, value, text);
    // Resume after the inserted value: a value holding its own name is not
    // replaced again by this call.
    if (cut || p >= text.size()) break;
    p = text.find(name, p);
  }
}

template <typename Char>
void upperAscii(std::basic_string<Char>& s) {
  // Only a to z change, so non-ASCII letters keep their case in wide text.
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<Char>(c - 'a' + 'A');
}

// Whether text holds a "${" at all. Without one no environment entry can match,
// and text only changes where one does, so the rest of the entries are skipped.
template <typename Text>
bool hasReference(const Text& text) {
  using Char = typename Text::value_type;
  // A terminated array lets the same find call work for char and wchar_t text.
  const Char opening[] = {static_cast<Char>('$'), static_cast<Char>('{'), 0};
  return text.find(opening) != Text::npos;
}

// One environment entry "NAME=value": ${NAME} and its upper-cased twin.
template <typename Text>
void expandEnvironmentEntry(Text& text, const Text& entry, size_t limit) {
  using Char = typename Text::value_type;
  // Split at the first '=': "A=b=c" gives name "A" and value "b=c"; an entry without '=' changes
  // nothing.
  size_t eq = entry.find(static_cast<Char>('='));
  if (eq == Text::npos) return;
  Text name = entry.substr(0, eq);
  Text value = entry.substr(eq + 1);
  Text reference;
  reference.push_back(static_cast<Char>('$'));
  reference.push_back(static_cast<Char>('{'));
  reference += name;
  reference.push_back(static_cast<Char>('}'));
  // The reference is formatted into a working buffer; a name that does not
  // fit cannot be referred to.
  if (reference.size() >= kExpansionLimit) return;
  // Exact case first, then upper case: entry "Path=x" replaces both "${Path}" and "${PATH}", and a
  // value inserted by the first pass is open to the second.
  replaceAllIn(text, reference, value, limit);
  upperAscii(reference);
  replaceAllIn(text, reference, value, limit);
}

// One spelling of a launcher variable and which input replaces it; several spellings share a kind.
struct Row {
  const char* name;
  enum Kind { kExeDir, kTempDir, kSeparator, kJvmHome, kUserTemp } kind;
};

// Replacement order is binding: later rows see what earlier rows inserted.
constexpr Row kRows[] = {
    {"%WENDLE_EXEDIR%", Row::kExeDir},
    {"%STRANDIX_EXEDIR%", Row::kExeDir},
    {"%WENDLE_TEMPDIR%", Row::kTempDir},
    {"%STRANDIX_TEMPDIR%", Row::kTempDir},
    {"%WENDLE_PATHLIST_SEPARATOR%", Row::kSeparator},
    {"%STRANDIX_PATHLIST_SEPARATOR%", Row::kSeparator},
    {"%WENDLE_JVM_HOME%", Row::kJvmHome},
    {"%STRANDIX_JVM_HOME%", Row::kJvmHome},
    {"${WENDLE_EXEDIR}", Row::kExeDir},
    {"${STRANDIX_EXEDIR}", Row::kExeDir},
    {"${WENDLE_TEMPDIR}", Row::kTempDir},
    {"${STRANDIX_TEMPDIR}", Row::kTempDir},
    {"${WENDLE_PATHLIST_SEPARATOR}", Row::kSeparator},
    {"${STRANDIX_PATHLIST_SEPARATOR}", Row::kSeparator},
    {"${WENDLE_JVM_HOME}", Row::kJvmHome},
    {"${STRANDIX_JVM_HOME}", Row::kJvmHome},
    {"${launcher:sys.launcherDirectory}", Row::kExeDir},
    {"${launcher:sys.launcherTempDirectory}", Row::kTempDir},
    {"${launcher:sys.pathlistSeparator}", Row::kSeparator},
    {"${launcher:sys.jvmHome}", Row::kJvmHome},
    {"${launcher:sys.tempDir}", Row::kUserTemp},
};

}  // namespace

// Public forms of replaceAllIn with the same cap and resume rules; the middle overload widens a
// narrow value before inserting it.
void replaceAll(std::wstring& text, const std::wstring& name, const std::wstring& value, size_t limit) {
  replaceAllIn(text, name, value, limit);
}
void replaceAll(std::wstring& text, const std::wstring& name, const std::string& value, size_t limit) {
  replaceAllIn(text, name, value, limit);
}
void replaceAll(std::string& text, const std::string& name, const std::string& value, size_t limit) {
  replaceAllIn(text, name, value, limit);
}

// All 21 spellings in replacement order: percent, dollar-brace and launcher forms alike.
std::vector<std::string> launcherVariableNames() {
  std::vector<std::string> names;
  for (const Row& row : kRows) names.emplace_back(row.name);
  return names;
}

// ansiForms picks the ANSI variants of the launcher and user temp directories; the extraction
// directory and jvmHome have one form each.
void expandWith(std::wstring& text, bool ansiForms, const WideExpansionInputs& in, size_t limit) {
  for (const Row& row : kRows) {
    const std::wstring name = widenBytes(row.name);
    switch (row.kind) {
      case Row::kExeDir:
        if (ansiForms)
          replaceAllIn(text, name, in.launcherDirectoryAnsi, limit);
        else
          replaceAllIn(text, name, in.launcherDirectory, limit);
        break;
      case Row::kTempDir:
        replaceAllIn(text, name, in.extractionDirectory, limit);
        break;
      case Row::kSeparator:
        replaceAllIn(text, name, std::wstring(L";"), limit);
        break;
      case Row::kJvmHome:
        replaceAllIn(text, name, in.jvmHome, limit);
        break;
      case Row::kUserTemp:
        if (ansiForms)
          replaceAllIn(text, name, in.tempDirectoryAnsi, limit);
        else
          replaceAllIn(text, name, in.tempDirectory, limit);
        break;
    }
  }
  for (const std::wstring& entry : in.environment) {
    // Checked before each entry, so the walk stops once no reference is left; a value that brings
    // in "${" keeps it going for later entries.
    if (!hasReference(text)) break;
    expandEnvironmentEntry(text, entry, limit);
  }
}

// Same rows and order as expandWith, without an ANSI choice: each kind has a single narrow input.
void expandNarrowWith(std::string& text, const NarrowExpansionInputs& in, size_t limit) {
  for (const Row& row : kRows) {
    const std::string name = row.name;
    switch (row.kind) {
      case Row::kExeDir: replaceAllIn(text, name, in.launcherDirectory, limit); break;
      case Row::kTempDir: replaceAllIn(text, name, in.extractionDirectory, limit); break;
      case Row::kSeparator: replaceAllIn(text, name, std::string(";"), limit); break;
      case Row::kJvmHome: replaceAllIn(text, name, in.jvmHome, limit); break;
      case Row::kUserTemp: replaceAllIn(text, name, in.tempDirectory, limit); break;
    }
  }
  for (const std::string& entry : in.environment) {
    if (!hasReference(text)) break;
    expandEnvironmentEntry(text, entry, limit);
  }
}

}  // namespace wendle
