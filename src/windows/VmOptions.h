// The VM options: the option-line grammar, options files (the default file
// beside the launcher and the files that option lines include), and the
// assembly of the complete option list with the class path.
//
// The logic is portable; what it needs from the system (expansion, paths,
// files, directory listings, the environment, code-page conversion) comes
// through a LaunchSystem, implemented for Windows in win/VmOptions.cpp and by
// fakes in the host tests.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/CommandLine.h"
#include "base/Text.h"

namespace wendle {

// Working buffers in characters (bytes or UTF-16 units), terminator included.
constexpr size_t kOptionBufferSize = kTextBufferSize;
// The VM option that names the locale's formatting default; an argument that
// sets it is taken as an option, never handed on to main.
constexpr std::wstring_view kFormatAsDefault = L"-Dsun.locale.formatasdefault=";
// Includes nest at most this deep: a file that includes itself, directly or
// through others, stops there with a log line instead of recursing on.
constexpr int kMaxIncludeDepth = 32;
// At most this many include openings below one top-level line (a settings
// token, a version-specific line, a "-J" argument, a line of the default file),
// so that files that include each other more than once cannot multiply the work.
constexpr int kMaxIncludedFiles = 1000;

// The collected VM options in the ANSI code page, in order; append-only.
struct VmOptionList {
  std::vector<std::string> options;
};

// The three class path directives; a later directive replaces an earlier one.
struct ClassPathOverrides {
  std::optional<std::string> replacement;  // "-classpath "
  std::optional<std::string> prepended;    // "-classpath/p "
  std::optional<std::string> appended;     // "-classpath/a "
};

enum class EnvLookup { Set, NotFound, Failed };

class LaunchSystem {
 public:
  virtual ~LaunchSystem() = default;
  // Launcher variables and environment references (buffer of limit characters).
  virtual void expandWide(std::wstring& text, bool ansiForms, size_t limit) = 0;
  virtual void expandNarrow(std::string& text, size_t limit) = 0;
  // A relative path goes below the directory of includingFile, or below the
  // launcher directory (long form) when it is null.
  virtual std::wstring resolveWide(const std::wstring& path, const wchar_t* includingFile) = 0;
  // An options file opened for reading in text mode; null when it cannot be.
  virtual void* openOptionsFile(const std::wstring& path) = 0;
  // The next piece of a line: at most kOptionBufferSize - 1 bytes, ending after
  // a line feed when one comes first. False at the end of the file.
  virtual bool readLinePiece(void* file, std::string& piece) = 0;
  virtual void closeOptionsFile(void* file) = 0;
  // Conversions with the code page of the file functions; false when the text
  // cannot be converted.
  virtual bool toNarrow(const std::wstring& text, std::string& narrow) = 0;
  virtual bool toWide(const std::string& text, std::wstring& wide) = 0;
  // Narrow path rules (relative paths go below the launcher directory).
  virtual std::string resolvePath(const std::string& path) = 0;
  virtual std::string fullPath(const std::string& path) = 0;  // letter case kept
  // A wide path made absolute against the launcher directory (long form), case kept.
  virtual std::wstring fullPathW(const std::wstring& path) = 0;
  virtual bool fileExists(const std::string& path) = 0;
  // The names that match a wildcard pattern, in the file system's order.
  virtual void listDirectory(const std::string& pattern, std::vector<std::string>& names) = 0;
  virtual EnvLookup environmentVariable(const std::string& name, std::string& value) = 0;
  // The launcher's long wide path, and the path the module file name call reports.
  virtual std::wstring modulePathW() = 0;
  virtual std::wstring moduleFileNameW() = 0;
  // Loads the strandix helper library and registers its natives (env is the
  // main thread's JNIEnv*); the host tests leave it empty.
  virtual void loadHelperLibrary(void* env) { (void)env; }
  // Called once the VM exists: work that must not delay its creation starts here.
  virtual void vmCreated() {}
};

// A failure that ends the launcher: the message key and its "{0}" argument,
// or (key 0) a text of its own.
struct LaunchFailure {
  int messageKey = 0;
  std::optional<std::string> argument;  // absent: "{0}" is left alone
  std::wstring text;
};

// One option line: an include directive, a class path directive or an option.
// includingFile is the file the line came from (null for settings and command line).
void processOptionLine(LaunchSystem& system, const wchar_t* includingFile, const std::wstring& line,
                       VmOptionList& options, ClassPathOverrides& overrides);

// Reads every line of an open options file (null: nothing) and closes it; each
// line is a top-level line with an include budget of its own. A file that
// begins with the UTF-8 mark is read as UTF-8, and a line the code page cannot
// hold is left out with an error line naming the file (includingFile, else
// fileName) and the line.
void readOptionsFile(LaunchSystem& system, const wchar_t* includingFile, void* file, VmOptionList& options,
                     ClassPathOverrides& overrides, const wchar_t* fileName = nullptr);

// <launcher without ".exe">.vmoptions, else <launcher>.vmoptions; null when
// neither opens. openedPath (when given) receives the name of the one opened.
void* openDefaultOptionsFile(LaunchSystem& system, std::wstring* openedPath = nullptr);

// The settings option line, the version-specific lines, "-J" arguments and the locale options.
void addSettingsOptions(LaunchSystem& system, const ArgumentVector& arguments, VmOptionList& options,
                        ClassPathOverrides& overrides);

// Appends the archives of one directory; false when the directory does not exist.
bool addArchivesOfDirectory(LaunchSystem& system, std::string& classPath, const std::string& directory,
                            const std::string& extension);
// Appends the entries of settings key 121; a missing required entry is a failure.
std::optional<LaunchFailure> addClassPathEntries(LaunchSystem& system, std::string& classPath);
// The whole "-Djava.class.path=" option.
std::optional<LaunchFailure> buildClassPath(LaunchSystem& system, const ClassPathOverrides& overrides,
                                            std::string& option);

// The pieces of a class path or list between ';' separators; empty pieces are
// dropped, so no source ever yields an empty class path element.
std::vector<std::string> splitAtSemicolons(const std::string& text);

// Adds the elements of text (separated by ";"), each with a ";" in front when
// an element precedes it; empty elements add nothing. classPath begins with the option name.
void appendClassPathElement(std::string& classPath, const std::string& text);

// The complete list in its fixed order: initialOptions, settings, default
// file, class path, "-Xrs" for a service, the no-redirect property; logs the
// count and every option.
std::optional<LaunchFailure> assembleVmOptions(LaunchSystem& system, const std::vector<std::string>& initialOptions,
                                               const ArgumentVector& arguments, VmOptionList& options);

}  // namespace wendle
