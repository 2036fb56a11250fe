/*
 * Turns a configuration file's text into a payload::Payload for the launcher stub, then writes the
 * launcher executable from it. parseToml reads and checks the TOML text. Parser then walks the
 * resulting tree in file order: it packs each setting and message into the launcher's text form,
 * and gathers every mistake as a Diagnostic rather than stopping at the first. Parser::run adds
 * defaults, and the build tool's archives and runtime when BuildOptions are given, then fills the
 * payload in key order. buildExecutable passes checkInput() to checkConfiguration, sorts the
 * findings by place and, when none is an error, calls writeExecutable. writeExecutable pads for
 * signing, enforces the 2 GiB limit and swaps the new file into place.
 */
#include "Config.h"

#include "payload/EmbeddedNames.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <system_error>

#include "Checks.h"
#include "Packing.h"
#include "ReplaceFile.h"
#include "Schema.h"
#include "Text.h"
#include "base/ConfigKeys.h"
#include "base/Text.h"

namespace wendle::gen {
namespace fs = std::filesystem;
namespace {

// Where each key came from, to report two settings that write the same key.
using Origins = std::map<int32_t, std::string>;

// Reads one parsed configuration into out_ and appends each mistake to errors_. settings_,
// settingOrigins_ and settingPlaces_ are written together by addSetting, so checkInput can look up
// each key's origin and place with at(). run is meant to be called once per Parser, since every
// map and out_ only grow.
class Parser {
 public:
  // out and errors are held by reference and must outlive the Parser; options, when given,
  // switches on buildToolDefaults and embedRuntime at the end of run.
  Parser(std::string fileName, std::string baseDir, payload::Payload& out, std::vector<Diagnostic>& errors,
         const BuildOptions* options = nullptr)
      : fileName_(std::move(fileName)), baseDir_(std::move(baseDir)), out_(out), errors_(errors), options_(options) {}

  // Reads every setting; each mistake is one error in errors (a setting with a
  // mistake is left out and the next one read). False when there was any.
  bool run(const toml::table& root);
  // What the checks read: the settings as the launcher will see them, with their places.
  CheckInput checkInput() const;

 private:
  bool fail(const toml::source_region& where, const std::string& setting, const std::string& text) {
    Diagnostic d;
    d.file = fileName_;
    d.line = static_cast<int>(where.begin.line);
    d.column = static_cast<int>(where.begin.column);
    d.setting = setting;
    d.text = text;
    errors_.push_back(std::move(d));
    return false;
  }
  // A PackError carries its own place, setting name and text, so packing failures are reported
  // exactly as the packer worded them.
  bool fail(const PackError& e) { return fail(e.where, e.setting, e.text); }
  // An unknown name in a table ("" for the top level), with the name that was
  // likely meant: a close one of the same table, or the same one of another table.
  bool unknown(const toml::key& key, const std::string& table, const std::string& prefix);

  // The first setting to write a key wins; a later one is an error naming both, e.g. raw.settings
  // writing a key a named setting already wrote.
  bool addSetting(int32_t key, std::string value, const toml::source_region& where, const std::string& setting);
  // Same first-writer-wins rule as addSetting for message keys, but no place is kept since the
  // checks read settings only.
  bool addMessage(int32_t key, std::u16string value, const toml::source_region& where, const std::string& setting);
  bool section(const std::string& name, const toml::node& node);
  bool setting(const SettingDef& def, const toml::node& value);
  bool service(const toml::table& table);
  bool versionOptions(const toml::node& node);
  bool files(const toml::table& table);
  bool embedEntry(const toml::node& item, const std::string& setting, std::map<std::string, std::string>& seen);
  bool messages(const toml::table& table);
  bool locales(const toml::node& node);
  bool raw(const toml::table& table);
  bool rawEntries(const toml::table& table, const std::string& setting,
                  std::vector<std::pair<int32_t, std::u16string>>* messages, bool settings);
  bool keyNumber(const toml::key& key, const std::string& setting, int32_t& number);
  bool sourceFile(const toml::node& node, const std::string& setting, std::string& path);
  bool embedRuntime();
  bool buildToolDefaults();
  // The place of files.remainder, set only when its file was found, so run can point the "needs an
  // embedded file" error at it.
  toml::source_region remainderWhere_;

  std::string fileName_;
  std::string baseDir_;
  payload::Payload& out_;
  std::vector<Diagnostic>& errors_;
  // When null, run adds neither the build tool's defaults nor the runtime, as parseConfiguration
  // does.
  const BuildOptions* options_;  // nullptr: the configuration as it stands, no runtime added
  // Key to packed text; std::map keeps key order, which run copies straight into out_.settings.
  std::map<int32_t, std::string> settings_;
  // Key to the name of the setting that first wrote it, used in duplicate errors and in
  // CheckedSetting::name.
  Origins settingOrigins_;
  std::map<int32_t, toml::source_region> settingPlaces_;
  // Keys that the file sets with a mistake: the checks do not call them missing.
  std::set<int32_t> unreadable_;
  // Set when files.embed or one of its entries fails, so an empty file list caused by that mistake
  // does not also raise the remainder error.
  bool embedFailed_ = false;
  // files.embed_runtime as read (default true); buildToolDefaults clears it when a lib folder
  // carries the runtime instead.
  bool embedRuntime_ = true;
  // Keeps the embed_runtime wish after buildToolDefaults cleared embedRuntime_, so checkInput
  // still tells the checks that a runtime is provided.
  bool libFolderHoldsRuntime_ = false;
  // Points into the TOML tree, which must stay alive until checkInput has read its place.
  const toml::node* embedRuntimeNode_ = nullptr;
  // Message key to UTF-16 text; run fills every catalogue key that the file leaves unset.
  std::map<int32_t, std::u16string> messages_;
  Origins messageOrigins_;
};

using Entry = std::pair<const toml::key*, const toml::node*>;

// The entries of a table in the order the file gives them (the library keeps
// them sorted by name).
std::vector<Entry> inFileOrder(const toml::table& table) {
  std::vector<Entry> entries;
  for (auto&& [key, value] : table) entries.emplace_back(&key, &value);
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    const toml::source_position& x = a.first->source().begin;
    const toml::source_position& y = b.first->source().begin;
    return x.line != y.line ? x.line < y.line : x.column < y.column;
  });
  return entries;
}

// The top-level tables the file may open; class_path and locale are the only other top-level names
// run accepts.
const char* const kSections[] = {"launcher", "application", "output", "service", "java", "vm",
                                 "single_instance", "splash", "files", "messages", "raw"};

// The names a table takes ("" for the top level).
std::vector<std::string> namesIn(const std::string& table) {
  // Candidate names for unknown-name hints. The service description is excluded from [messages]
  // because it is written as service.description, which namesIn("service") adds.
  std::vector<std::string> names;
  if (table.empty()) {
    names.assign(std::begin(kSections), std::end(kSections));
    names.insert(names.end(), {"class_path", "locale"});
  } else if (table == "files") {
    names = {"remainder", "embed_runtime", "embed"};
  } else if (table == "raw") {
    names = {"settings", "messages"};
  } else if (table == "messages") {
    for (const MessageDef& m : messageCatalogue()) {
      if (m.key != keys::kMsgServiceDescription) names.push_back(m.name);
    }
  } else {
    for (const SettingDef& s : settingCatalogue()) {
      if (table == s.section) names.push_back(s.name);
    }
    if (table == "service") {
      names.push_back("description");
      names.push_back("display_name");
    }
    if (table == "vm") names.push_back("version_options");
  }
  return names;
}

// Builds the hint in order. First, class_path or locale inside a table; then a name that exists in
// other sections (its "homes"); then the closest name in this table by closestName. The error
// always lands on the key itself.
bool Parser::unknown(const toml::key& key, const std::string& table, const std::string& prefix) {
  const std::string name(key.str());
  const std::string setting = prefix.empty() ? name : prefix + "." + name;
  std::vector<std::string> homes;
  for (const char* other : kSections) {
    if (table == other) continue;
    std::vector<std::string> names = namesIn(other);
    if (std::find(names.begin(), names.end(), name) != names.end()) homes.push_back(other);
  }
  std::string hint;
  const SettingDef* meant = nullptr;
  // These two are arrays of tables, so under a header they are a misplaced header, not a
  // misspelling.
  if (!table.empty() && (name == "class_path" || name == "locale")) {
    hint = "; " + name + " is a list of its own: write [[" + name + "]] entries at the end of the file";
  } else if (!homes.empty()) {
    std::string where;
    // Joins the homes as "[a]", "[a] or [b]", or "[a], [b] or [c]": a comma before each middle
    // item and " or " before the last.
    for (size_t i = 0; i < homes.size(); ++i) {
      where += (i == 0 ? "" : i + 1 == homes.size() ? " or " : ", ") + ("[" + homes[i] + "]");
    }
    hint = "; " + name + " belongs under " + where + " (is " + (homes.size() == 1 ? "its header" : "a header") +
           " missing above it?)";
    // Only a single home identifies the setting that was meant.
    if (homes.size() == 1) meant = findSetting(homes[0], name);
  } else {
    std::string closest = closestName(name, namesIn(table));
    if (!closest.empty()) {
      // At the top level the candidates are section names, shown in brackets, except class_path
      // and locale, which are shown bare.
      bool isTable = table.empty() && closest != "class_path" && closest != "locale";
      hint = "; did you mean " + (isTable ? "[" + closest + "]" : prefix.empty() ? closest : prefix + "." + closest) + "?";
      meant = findSetting(table, closest);
    }
  }
  // The meant setting is marked unreadable so checkConfiguration does not also report it as
  // missing.
  if (meant) unreadable_.insert(meant->key);
  return fail(key.source(), setting, "unknown setting" + hint);
}

bool Parser::addSetting(int32_t key, std::string value, const toml::source_region& where, const std::string& setting) {
  // emplace leaves an existing origin in place, so it reports the first writer and keeps the first
  // value.
  auto [it, inserted] = settingOrigins_.emplace(key, setting);
  if (!inserted) {
    return fail(where, setting, "writes settings key " + std::to_string(key) + ", which " + it->second + " writes already");
  }
  settings_[key] = std::move(value);
  settingPlaces_[key] = where;
  return true;
}

bool Parser::addMessage(int32_t key, std::u16string value, const toml::source_region& where,
                        const std::string& setting) {
  auto [it, inserted] = messageOrigins_.emplace(key, setting);
  if (!inserted) {
    return fail(where, setting, "writes message " + std::to_string(key) + ", which " + it->second + " writes already");
  }
  messages_[key] = std::move(value);
  return true;
}

// Packs value by the definition's rules; on failure the key goes into unreadable_ so the checks
// treat it as set but wrong rather than absent.
bool Parser::setting(const SettingDef& def, const toml::node& value) {
  std::string packed;
  PackError e;
  if (!packSetting(def, value, packed, e)) {
    unreadable_.insert(def.key);
    return fail(e);
  }
  return addSetting(def.key, std::move(packed), value.source(), qualifiedName(def));
}

// description and display_name become messages, not settings; every other key is looked up among
// the "service" settings. Each mistake is reported and the loop goes on, so the result is always
// true.
bool Parser::service(const toml::table& table) {
  for (const auto& [k, v] : inFileOrder(table)) {
    const toml::key& key = *k;
    const toml::node& value = *v;
    std::string name(key.str());
    if (name == "description" || name == "display_name") {
      const std::string setting = "service." + name;
      std::u16string text;
      PackError e;
      if (!packMessage(value, setting, text, e)) {
        fail(e);
        continue;
      }
      // Only two names reach here, so anything other than "description" is display_name.
      int32_t messageKey = name == "description" ? keys::kMsgServiceDescription : keys::kMsgServiceDisplayName;
      addMessage(messageKey, std::move(text), value.source(), setting);
      continue;
    }
    const SettingDef* def = findSetting("service", name);
    if (!def) {
      unknown(key, "service", "service");
      continue;
    }
    setting(*def, value);
  }
  return true;
}

// Writes the entry count first, then a prefix key and an option-line key per index i. The count
// covers every array item, even items dropped for a mistake.
bool Parser::versionOptions(const toml::node& node) {
  const std::string name = "vm.version_options";
  const toml::array* arr = node.as_array();
  if (!arr) return fail(node.source(), name, std::string("expected an array of tables, found ") + typeName(node));
  // The count is stored as its decimal text, e.g. three entries give "3".
  const auto count = static_cast<int32_t>(arr->size());
  if (!addSetting(keys::kVersionOptionCount, std::to_string(count), node.source(), name)) return false;
  for (int32_t i = 0; i < count; ++i) {
    const std::string setting = name + "[" + std::to_string(i) + "]";
    const toml::node& item = *arr->get(static_cast<size_t>(i));
    const toml::table* entry = item.as_table();
    if (!entry) {
      fail(item.source(), setting, std::string("expected a table, found ") + typeName(item));
      continue;
    }
    std::string prefix, line;
    PackError e;
    bool ok = true;
    for (const auto& [k, v] : inFileOrder(*entry)) {
      const toml::key& key = *k;
      const toml::node& value = *v;
      // Fields are read in file order; a repeated mistake in one entry gives one error per field,
      // and ok stays false once any fails.
      if (key.str() == "version") {
        if (!packText(value, setting + ".version", prefix, e)) ok = fail(e);
      } else if (key.str() == "options") {
        if (!packOptionLine(value, setting + ".options", line, e)) {
          ok = fail(e);
        } else if (line.size() > static_cast<size_t>(kVersionLineLimit - 1)) {
          // The packed line must leave one place short of kVersionLineLimit; e.g. a limit of 256
          // allows 255 characters.
          ok = fail(value.source(), setting + ".options",
                    "the packed value is " + std::to_string(line.size()) +
                        " characters; the launcher reads at most " + std::to_string(kVersionLineLimit - 1));
        }
      } else {
        ok = fail(key.source(), setting + "." + std::string(key.str()),
                  unknownSettingText(std::string(key.str()), setting, {"version", "options"}));
      }
    }
    // An unknown name is likely the missing one, said once already.
    if (!entry->get("options") && ok) ok = fail(item.source(), setting, "missing \"options\"");
    // An entry with any mistake writes neither key, though the count above still includes it.
    if (!ok) continue;
    // A missing "version" leaves prefix empty, and an empty text is stored for it.
    addSetting(keys::versionPrefixKey(i), prefix, item.source(), setting + ".version");
    addSetting(keys::versionOptionKey(i), line, item.source(), setting + ".options");
  }
  return true;
}

// Resolves a relative path against baseDir_. It checks that the file exists, is a regular file and
// opens for reading, then puts the resolved path text in path; each failure is one error at the
// value.
bool Parser::sourceFile(const toml::node& node, const std::string& setting, std::string& path) {
  const auto* s = node.as_string();
  if (!s) return fail(node.source(), setting, std::string("expected a string, found ") + typeName(node));
  if (s->get().empty()) return fail(node.source(), setting, "must not be empty");
  fs::path p = pathOf(s->get());
  const bool relative = p.is_relative();
  if (relative) p = pathOf(baseDir_) / p;
  std::error_code ec;
  fs::file_status st = fs::status(p, ec);
  if (ec || !fs::exists(st)) {
    std::string text = "file not found: " + textOf(p);
    if (relative) {
      std::error_code absent;
      // Only used to show the folder in the message; when absolute() fails the folder is shown as
      // given.
      fs::path folder = fs::absolute(pathOf(baseDir_), absent);
      text += " (a relative path is read from the configuration's folder, " +
              textOf(absent ? pathOf(baseDir_) : folder.lexically_normal()) + ")";
    }
    return fail(node.source(), setting, text);
  }
  if (!fs::is_regular_file(st)) return fail(node.source(), setting, "not a regular file: " + textOf(p));
  // Opened only to prove it is readable now, rather than failing later while the executable is
  // written.
  std::FILE* f = std::fopen(textOf(p).c_str(), "rb");
  if (!f) return fail(node.source(), setting, "cannot read " + textOf(p) + ": " + std::strerror(errno));
  std::fclose(f);
  path = textOf(p);
  return true;
}

// Validates one files.embed table. Unknown fields are reported but the rest is still checked. The
// source must exist, and the name comes from "name" or else from the source's file name. The
// launcher's name rules are applied, slashes are stored as backslashes, and names are compared
// case-insensitively against seen.
bool Parser::embedEntry(const toml::node& item, const std::string& setting, std::map<std::string, std::string>& seen) {
  const toml::table* entry = item.as_table();
  if (!entry) return fail(item.source(), setting, std::string("expected a table, found ") + typeName(item));
  bool ok = true;
  for (const auto& [k, v] : inFileOrder(*entry)) {
    (void)v;
    const std::string field(k->str());
    if (field != "source" && field != "name") {
      ok = fail(k->source(), setting + "." + field, unknownSettingText(field, setting, {"source", "name"}));
    }
  }
  const toml::node* src = entry->get("source");
  // With an unknown field already reported, a missing source adds no second error; the entry fails
  // either way.
  if (!src) return ok && fail(item.source(), setting, "missing \"source\"");
  payload::EmbeddedFile file;
  if (!sourceFile(*src, setting + ".source", file.sourcePath)) return false;
  std::string embeddedName;
  const toml::node* nameNode = entry->get("name");
  if (nameNode) {
    PackError e;
    if (!packText(*nameNode, setting + ".name", embeddedName, e)) return fail(e);
  } else {
    uint32_t bad = 0;
    // as_string() cannot be null here because sourceFile accepted the node as a string.
    if (!settingsTextFromUtf8(textOf(pathOf(src->as_string()->get()).filename()), embeddedName, bad)) {
      return fail(src->source(), setting + ".source", "the file name cannot be stored; give \"name\"");
    }
  }
  std::string problem = embeddedNameProblem(embeddedName);
  const toml::node& where = nameNode ? *nameNode : *src;
  if (!problem.empty()) {
    return fail(where.source(), setting + ".name", "the launcher refuses the name \"" + embeddedName + "\": " + problem);
  }
  // The launcher's separator is the backslash, so "lib/a.jar" is stored as "lib\a.jar".
  std::replace(embeddedName.begin(), embeddedName.end(), '/', '\\');
  // Keyed by the lower-case stored name, so "Lib/A.jar" and "lib\a.jar" collide and the second is
  // reported against the first entry's setting.
  auto [it, inserted] = seen.emplace(asciiLower(embeddedName), setting);
  if (!inserted) {
    return fail(where.source(), setting + ".name", "the name \"" + embeddedName + "\" is taken by " + it->second);
  }
  // Unknown fields drop the entry only after the name checks, so one entry can show every mistake
  // it has.
  if (!ok) return false;
  file.name = embeddedName;
  out_.files.push_back(std::move(file));
  return true;
}

bool Parser::files(const toml::table& table) {
  for (const auto& [k, v] : inFileOrder(table)) {
    const toml::key& key = *k;
    const toml::node& value = *v;
    std::string name(key.str());
    if (name == "remainder") {
      // out_.remainderPath is written only when sourceFile succeeds, so a bad remainder leaves it
      // empty.
      if (sourceFile(value, "files.remainder", out_.remainderPath)) remainderWhere_ = value.source();
    } else if (name == "embed_runtime") {
      if (!value.is_boolean()) {
        fail(value.source(), "files.embed_runtime", std::string("expected a boolean, found ") + typeName(value));
        continue;
      }
      // A later embed_runtime key overwrites an earlier one; TOML itself rejects a repeated key in
      // one table.
      embedRuntime_ = value.as_boolean()->get();
      embedRuntimeNode_ = &value;
    } else if (name == "embed") {
      const toml::array* arr = value.as_array();
      if (!arr) {
        // A non-array embed is an embed failure too, so run does not add the remainder error.
        embedFailed_ = true;
        fail(value.source(), "files.embed", std::string("expected an array of tables, found ") + typeName(value));
        continue;
      }
      // Duplicates are checked within this one array, which is the only embed list a [files] table
      // can hold.
      std::map<std::string, std::string> seen;  // lower-case name: the file system ignores case
      for (size_t i = 0; i < arr->size(); ++i) {
        if (!embedEntry(*arr->get(i), "files.embed[" + std::to_string(i) + "]", seen)) embedFailed_ = true;
      }
    } else {
      unknown(key, "files", "files");
    }
  }
  return true;
}

bool Parser::messages(const toml::table& table) {
  for (const auto& [k, v] : inFileOrder(table)) {
    const toml::key& key = *k;
    const toml::node& value = *v;
    std::string name(key.str());
    const MessageDef* def = findMessage(name);
    // The catalogue knows the service description, but it is written only as service.description,
    // so the hint points there.
    if (def && def->key == keys::kMsgServiceDescription) {
      fail(key.source(), "messages." + name, "unknown setting (the service description is service.description)");
      continue;
    }
    if (!def) {
      unknown(key, "messages", "messages");
      continue;
    }
    std::u16string text;
    PackError e;
    if (!packMessage(value, "messages." + name, text, e)) {
      fail(e);
      continue;
    }
    addMessage(def->key, std::move(text), value.source(), "messages." + name);
  }
  return true;
}

bool Parser::keyNumber(const toml::key& key, const std::string& setting, int32_t& number) {
  std::string s(key.str());
  char* end = nullptr;
  errno = 0;
  // Base 10 with full consumption: "-5" gives -5, while "12x", "" and "3000000000" fail. strtoll
  // also skips leading blanks and takes a sign, so "+7" is read as 7.
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (s.empty() || *end != '\0' || errno != 0 || v < std::numeric_limits<int32_t>::min() ||
      v > std::numeric_limits<int32_t>::max()) {
    return fail(key.source(), setting, "a raw key must be a signed 32-bit decimal number");
  }
  number = static_cast<int32_t>(v);
  return true;
}

// settings=true packs text into settings_. Otherwise messages go to sectionEntries when given (a
// locale section), or to messages_. Returns false if any entry failed, while still reading them
// all.
bool Parser::rawEntries(const toml::table& table, const std::string& prefix,
                        std::vector<std::pair<int32_t, std::u16string>>* sectionEntries, bool settings) {
  bool ok = true;
  for (const auto& [k, v] : inFileOrder(table)) {
    const toml::key& key = *k;
    const toml::node& value = *v;
    const std::string setting = prefix + "." + std::string(key.str());
    int32_t number = 0;
    if (!keyNumber(key, setting, number)) {
      ok = false;
      continue;
    }
    PackError e;
    if (settings) {
      // kAlignmentKey is inserted by alignForSigning at write time, so a file value could not
      // survive.
      if (number == kAlignmentKey) {
        ok = fail(key.source(), setting, "settings key 2004 is written by wendlegen (padding for signing)");
        continue;
      }
      // The embedded-file keys are produced by addFileSettings from the file list.
      if (isGeneratedKey(number)) {
        ok = fail(key.source(), setting, "settings keys 2002 and 2003 are written from files.embed");
        continue;
      }
      std::string text;
      if (!packText(value, setting, text, e)) {
        unreadable_.insert(number);
        ok = fail(e);
        continue;
      }
      // addSetting is called first so it runs even when ok is already false.
      ok = addSetting(number, text, value.source(), setting) && ok;
    } else {
      std::u16string text;
      if (!packMessage(value, setting, text, e)) {
        ok = fail(e);
        continue;
      }
      // Within a locale section a duplicate is checked against the entries so far, which include
      // the section's named messages, so raw.5 clashes with a named message of key 5.
      if (sectionEntries) {
        bool twice = false;
        // Linear scan; sections hold few entries.
        for (const auto& entry : *sectionEntries) twice = twice || entry.first == number;
        if (twice) {
          ok = fail(key.source(), setting, "this section sets message " + std::to_string(number) + " already");
          continue;
        }
        sectionEntries->emplace_back(number, std::move(text));
      } else {
        ok = addMessage(number, std::move(text), key.source(), setting) && ok;
      }
    }
  }
  return ok;
}

bool Parser::raw(const toml::table& table) {
  for (const auto& [k, v] : inFileOrder(table)) {
    const toml::key& key = *k;
    const toml::node& value = *v;
    std::string name(key.str());
    if (name != "settings" && name != "messages") {
      unknown(key, "raw", "raw");
      continue;
    }
    const toml::table* t = value.as_table();
    if (!t) {
      fail(value.source(), "raw." + name, std::string("expected a table, found ") + typeName(value));
      continue;
    }
    // Only settings and messages reach here, so the flag picks the packing.
    rawEntries(*t, "raw." + name, nullptr, name == "settings");
  }
  return true;
}

bool Parser::locales(const toml::node& node) {
  const toml::array* arr = node.as_array();
  if (!arr) return fail(node.source(), "locale", std::string("expected an array of tables, found ") + typeName(node));
  std::vector<std::string> fields = {"prefix", "raw"};
  // The hint candidates include every catalogue message name, not only those namesIn gives
  // [messages].
  for (const MessageDef& m : messageCatalogue()) fields.push_back(m.name);
  for (size_t i = 0; i < arr->size(); ++i) {
    const std::string setting = "locale[" + std::to_string(i) + "]";
    const toml::node& item = *arr->get(i);
    const toml::table* entry = item.as_table();
    if (!entry) {
      fail(item.source(), setting, std::string("expected a table, found ") + typeName(item));
      continue;
    }
    bool ok = true;
    payload::LocaleSection section;
    PackError e;
    const toml::node* prefixNode = entry->get("prefix");
    if (!prefixNode) {
      ok = fail(item.source(), setting, "missing \"prefix\"");
    } else if (!packText(*prefixNode, setting + ".prefix", section.prefix, e)) {
      ok = fail(e);
    }
    std::map<int32_t, std::u16string> named;
    // prefix and raw are handled outside this loop.
    for (const auto& [k, v] : inFileOrder(*entry)) {
      const toml::key& key = *k;
      const toml::node& value = *v;
      std::string name(key.str());
      if (name == "prefix" || name == "raw") continue;
      const MessageDef* def = findMessage(name);
      if (!def) {
        ok = fail(key.source(), setting + "." + name, unknownSettingText(name, setting, fields));
        continue;
      }
      std::u16string text;
      if (!packMessage(value, setting + "." + name, text, e)) {
        ok = fail(e);
        continue;
      }
      named[def->key] = std::move(text);
    }
    // named is a std::map, so the named messages enter the section in key order, ahead of any raw
    // entries.
    for (auto& [key, text] : named) section.entries.emplace_back(key, std::move(text));
    if (const toml::node* rawNode = entry->get("raw")) {
      const toml::table* t = rawNode->as_table();
      if (!t) {
        ok = fail(rawNode->source(), setting + ".raw", std::string("expected a table, found ") + typeName(*rawNode));
      } else if (!rawEntries(*t, setting + ".raw", &section.entries, false)) {
        ok = false;
      }
    }
    // A section with any mistake is left out entirely rather than shipped partly.
    if (ok) out_.sections.push_back(std::move(section));
  }
  return true;
}

bool Parser::section(const std::string& name, const toml::node& node) {
  const toml::table* table = node.as_table();
  if (!table) return fail(node.source(), name, std::string("expected a table, found ") + typeName(node));
  // These four have their own readers; every other section is a flat list of catalogue settings.
  if (name == "service") return service(*table);
  if (name == "files") return files(*table);
  if (name == "messages") return messages(*table);
  if (name == "raw") return raw(*table);
  for (const auto& [k, v] : inFileOrder(*table)) {
    const toml::key& key = *k;
    const toml::node& value = *v;
    std::string setting(key.str());
    // vm.version_options is an array of tables, not a catalogue setting, so it has its own reader.
    if (name == "vm" && setting == "version_options") {
      versionOptions(value);
      continue;
    }
    const SettingDef* def = findSetting(name, setting);
    if (!def) {
      unknown(key, name, name);
      continue;
    }
    this->setting(*def, value);
  }
  return true;
}

// Dispatches each top-level entry, then adds message defaults, the release-file default and the
// build tool's additions. Fills out_ in key order, and reports success only if errors_ did not
// grow during this call.
bool Parser::run(const toml::table& root) {
  const size_t before = errors_.size();
  for (const auto& [k, v] : inFileOrder(root)) {
    const toml::key& key = *k;
    const toml::node& value = *v;
    std::string name(key.str());
    if (name == "class_path") {
      // class_path is a catalogue setting with an empty section name, packed like any other.
      setting(*findSetting("", "class_path"), value);
      continue;
    }
    if (name == "locale") {
      locales(value);
      continue;
    }
    if (std::find_if(std::begin(kSections), std::end(kSections), [&](const char* s) { return name == s; }) ==
        std::end(kSections)) {
      unknown(key, "", "");
      continue;
    }
    section(name, value);
  }
  // Every message the launcher shows gets a text, the given one or the default.
  if (!messages_.count(keys::kMsgNoJvm)) {
    // Reads a bound as plain UTF-8 text, or "" when the file leaves it unset; both go into the
    // default wording of this message.
    auto bound = [this](int32_t key) {
      auto it = settings_.find(key);
      return it == settings_.end() ? std::string() : utf8FromSettingsText(it->second);
    };
    messages_[keys::kMsgNoJvm] =
        payload::utf16FromUtf8(defaultNoJvmText(bound(keys::kMinJavaVersion), bound(keys::kMaxJavaVersion)));
  }
  // Messages set by the file, or above, are kept; only the missing keys take the catalogue
  // default.
  for (const MessageDef& m : messageCatalogue()) {
    if (!messages_.count(m.key)) messages_[m.key] = payload::utf16FromUtf8(m.defaultText);
  }
  // The release file is read unless the configuration turns it off, which
  // leaves the key out (the launcher's behaviour without it).
  if (!settings_.count(keys::kReleaseFile)) {
    // No place: the region is value-initialized, so the finding, if any, prints without a line.
    addSetting(keys::kReleaseFile, "1", toml::source_region{}, "java.release_file");
  } else if (settings_[keys::kReleaseFile] == "0" && settingOrigins_[keys::kReleaseFile] == "java.release_file") {
    // Removed only when java.release_file itself wrote "0"; a raw.settings entry writing "0" to
    // the same key is kept as written.
    settings_.erase(keys::kReleaseFile);
    settingOrigins_.erase(keys::kReleaseFile);
    settingPlaces_.erase(keys::kReleaseFile);
  }
  // A launcher restricted to the family's shared runtimes searches no vendor's registrations.
  auto restricted = settings_.find(keys::kRestrictRegistry);
  // Only the exact text "1" restricts; the rewrite replaces the locations text but keeps its
  // origin and place.
  if (restricted != settings_.end() && restricted->second == "1" && settings_.count(keys::kJvmLocations))
    settings_[keys::kJvmLocations] = withoutVendorEntries(settings_[keys::kJvmLocations]);
  if (options_) {
    // The build tool's archives are the application: when they have a mistake,
    // the checks do not also call the application missing.
    if (!buildToolDefaults()) unreadable_.insert(keys::kClassPath);
    // Runs after buildToolDefaults, which may clear embedRuntime_ when a lib folder is used.
    embedRuntime();
  }
  // The launcher passes the remainder's position only after it has extracted
  // files: without any, the Java side would get position 0 (the PE header).
  if (!out_.remainderPath.empty() && out_.files.empty() && !embedFailed_) {
    fail(remainderWhere_, "files.remainder",
         "a remainder needs at least one embedded file: without one the launcher passes no position for it");
  }
  // Key order, whatever the order in the file: equal configurations give equal bytes.
  out_.settings.assign(settings_.begin(), settings_.end());
  // messages_ is a std::map, so messages go out in key order.
  out_.messages.assign(messages_.begin(), messages_.end());
  if (!out_.files.empty()) {
    // addFileSettings adds the file-list keys, so the settings are sorted again to keep the whole
    // list in key order.
    out_.addFileSettings(keys::kEmbeddedFileCount, keys::kEmbeddedFileNames);
    std::sort(out_.settings.begin(), out_.settings.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  return errors_.size() == before;
}

// Case-insensitive, so an entry stored as upper case still counts as the runtime.
bool isRuntimeName(const std::string& embeddedName) {
  return asciiLower(embeddedName) == kRuntimeJarName;
}

// Fills in what the configuration leaves to the build tool (BuildOptions). A
// setting that comes from there has no place in the file.
bool Parser::buildToolDefaults() {
  // Adds the main class only when the file sets none. A lib folder must be a single name the
  // launcher accepts; its entry goes in front of the class path. Otherwise, and only when the file
  // embeds nothing, every archive is embedded under its file name. The first mistake returns
  // false.
  const BuildOptions& o = *options_;
  const toml::source_region nowhere{};
  if (!o.mainClass.empty() && !settings_.count(keys::kMainClass)) {
    if (!addSetting(keys::kMainClass, o.mainClass, nowhere, "the build's main class")) return false;
  }
  if (!o.libFolder.empty()) {
    std::string problem = embeddedNameProblem(o.libFolder);
    // A separator would make it a path, not one folder name.
    if (problem.empty() && o.libFolder.find_first_of("/\\") != std::string::npos) problem = "it must be one name";
    if (!problem.empty()) return fail(nowhere, "the build's lib folder", "\"" + o.libFolder + "\": " + problem);
    // In front of the configuration's own entries; the runtime lies in the folder.
    std::string entry = "S1" + o.libFolder;
    auto it = settings_.find(keys::kClassPath);
    if (it == settings_.end()) {
      if (!addSetting(keys::kClassPath, entry, nowhere, "the build's lib folder")) return false;
    } else {
      it->second = entry + ";" + it->second;
    }
    libFolderHoldsRuntime_ = embedRuntime_;
    // The runtime is expected inside the folder, so embedRuntime adds nothing;
    // libFolderHoldsRuntime_ keeps the wish for checkInput.
    embedRuntime_ = false;
    return true;
  }
  // A file that embeds files itself keeps its own list; the archives are not added.
  if (!out_.files.empty()) return true;
  std::map<std::string, std::string> seen;  // lower-case name: the file system ignores case
  for (const std::string& archive : o.archives) {
    std::error_code ec;
    if (!fs::is_regular_file(pathOf(archive), ec)) return fail(nowhere, "the build's archives", "file not found: " + archive);
    std::string name;
    uint32_t bad = 0;
    if (!settingsTextFromUtf8(textOf(pathOf(archive).filename()), name, bad)) {
      return fail(nowhere, "the build's archives", "the file name of " + archive + " cannot be stored");
    }
    std::string problem = embeddedNameProblem(name);
    if (!problem.empty()) return fail(nowhere, "the build's archives", "the launcher refuses the name \"" + name + "\": " + problem);
    std::string lower = asciiLower(name);
    // Case-insensitive like embedEntry: "App.jar" and "app.jar" from two folders clash.
    if (!seen.emplace(lower, archive).second) {
      return fail(nowhere, "the build's archives", "two archives named \"" + name + "\": " + seen[lower] + " and " + archive);
    }
    payload::EmbeddedFile file;
    file.sourcePath = archive;
    file.name = name;
    out_.files.push_back(std::move(file));
  }
  return true;
}

// The runtime goes into the extraction directory, where archives are on the class
// path without an entry; a configuration that embeds it itself keeps its own.
bool Parser::embedRuntime() {
  // Skipped when switched off, or when any embedded name already is the runtime's name.
  if (!embedRuntime_) return true;
  for (const payload::EmbeddedFile& f : out_.files) {
    if (isRuntimeName(f.name)) return true;
  }
  // An empty runtimeJar means none was found or given; the error has no place, as it comes from
  // the build setup.
  if (options_->runtimeJar.empty()) {
    Diagnostic d;
    d.file = fileName_;
    d.setting = "files.embed_runtime";
    d.text = std::string(kRuntimeJarName) +
             " (the launcher's Java side) was not found beside wendlegen, in ../share/wendle or in its build "
             "tree; give its path with --runtime, or set embed_runtime = false in [files] and put it on the "
             "class path yourself";
    errors_.push_back(std::move(d));
    return false;
  }
  payload::EmbeddedFile file;
  file.name = kRuntimeJarName;
  file.sourcePath = options_->runtimeJar;
  out_.files.push_back(std::move(file));
  return true;
}

// Copies the settings with their origins and places; at() finds both because addSetting, and the
// erase in run, change all three maps together.
CheckInput Parser::checkInput() const {
  CheckInput in;
  in.fileName = fileName_;
  for (const auto& [key, text] : settings_) {
    in.settings[key] = CheckedSetting{text, settingOrigins_.at(key), settingPlaces_.at(key)};
  }
  for (const payload::EmbeddedFile& f : out_.files) {
    in.embeddedNames.push_back(f.name);
    in.embeddedSources.push_back(f.sourcePath);
  }
  // True when the runtime will be present either as an embedded file or inside the lib folder.
  in.embedRuntime = embedRuntime_ || libFolderHoldsRuntime_;
  in.unreadable = unreadable_;
  if (embedRuntimeNode_) in.embedRuntimePlace = embedRuntimeNode_->source();
  return in;
}

// The TOML document, or a located syntax error.
// Puts back the characters that were handed to the TOML library as stand-ins.
void restoreStrings(toml::node& node, uint32_t standInBase) {
  // Walks tables and arrays recursively and rewrites only string values with restoreTomlText; keys
  // and other value types are left as parsed.
  if (toml::table* t = node.as_table()) {
    for (auto&& [key, value] : *t) restoreStrings(value, standInBase);
  } else if (toml::array* a = node.as_array()) {
    for (toml::node& value : *a) restoreStrings(value, standInBase);
  } else if (toml::value<std::string>* s = node.as_string()) {
    *s = restoreTomlText(s->get(), standInBase);
  }
}

// One line of the text (1-based), without its line end.
std::string lineOf(const std::string& text, int line) {
  size_t start = 0;
  for (int i = 1; i < line && start != std::string::npos; ++i) {
    start = text.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos || start > text.size()) return std::string();
  size_t end = text.find('\n', start);
  std::string s = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (!s.empty() && s.back() == '\r') s.pop_back();
  return s;
}

// The syntax errors users make most, in plain words (the TOML reader's own text
// names its grammar). Changes error only for those; the place stays the reader's,
// or moves to the start of the word it is about.
void plainSyntaxError(const std::string& text, Diagnostic& error) {
  // Rewrites three kinds of reader error by matching the start of its text: an unclosed header, an
  // unclosed quoted string, and a bare word in place of a value. Any other error keeps its text
  // and place.
  const std::string& what = error.text;
  const std::string line = lineOf(text, error.line);
  if (startsWith(what, "Error while parsing table header: expected ']'") ||
      startsWith(what, "Error while parsing array-of-tables header: expected ']'")) {
    // Looks at the line's first non-blank characters to tell a [[list]] header from a [table]
    // header.
    bool list = startsWith(line.substr(line.find_first_not_of(" \t") == std::string::npos
                                           ? 0 : line.find_first_not_of(" \t")), "[[");
    error.text = std::string("the table header is not closed: end it with '") + (list ? "]]" : "]") +
                 "' on the same line (expected ']')";
    return;
  }
  if ((startsWith(what, "Error while parsing string:") || startsWith(what, "Error while parsing literal string:")) &&
      (what.find("control characters") != std::string::npos || what.find("end-of-file") != std::string::npos)) {
    // The literal-string error means the text opened with a single quote.
    const char quote = startsWith(what, "Error while parsing literal") ? '\'' : '"';
    error.text = std::string("the quoted text is not closed: end it with ") + quote +
                 " on the same line (text over several lines goes between " + std::string(3, quote) + " and " +
                 std::string(3, quote) + ")";
    return;
  }
  // A bare word where a value belongs: the reader tried a value type and failed.
  const bool valueError = startsWith(what, "Error while parsing value: could not determine value type") ||
                          startsWith(what, "Error while parsing boolean:") ||
                          startsWith(what, "Error while parsing floating-point: expected 'nan'") ||
                          startsWith(what, "Error while parsing floating-point: expected 'inf'");
  // Only the value-type errors name a bare word; a line that cannot be found gives no word.
  if (!valueError || line.empty()) return;
  // The reader's column counts characters (UTF-8 sequences), not bytes.
  auto byteAt = [&line](int column) {
    size_t i = 0;
    for (int c = 1; c < column && i < line.size(); ++c) {
      ++i;
      while (i < line.size() && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
  };
  // The inverse of byteAt: counts the bytes before the given one that are not continuation bytes,
  // plus one.
  auto columnAt = [&line](size_t byte) {
    int column = 1;
    for (size_t i = 0; i < byte; ++i) column += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
    return column;
  };
  // A word runs until a blank, punctuation TOML uses, a comment sign or a quote.
  auto wordChar = [](char c) {
    return c != ' ' && c != '\t' && c != ',' && c != '[' && c != ']' && c != '{' && c != '}' && c != '=' &&
           c != '#' && c != '"' && c != '\'';
  };
  // Expands from the reader's column both ways, so the error can point inside the word.
  size_t at = byteAt(error.column);
  size_t start = at;
  while (start > 0 && wordChar(line[start - 1])) --start;
  size_t end = at;
  while (end < line.size() && wordChar(line[end])) ++end;
  const std::string word = line.substr(start, end - start);
  // Only words starting with an ASCII letter are treated as an unquoted value; a number-like token
  // keeps the reader's text.
  if (word.empty() || !((word[0] >= 'A' && word[0] <= 'Z') || (word[0] >= 'a' && word[0] <= 'z'))) return;
  // The place moves to the word's first character, so the column matches the word being quoted in
  // the message.
  error.column = columnAt(start);
  error.text = word + " is not a value: write true or false (lower case, without quotes) for a switch, or put "
               "text in quotes: \"" + word + "\"";
}

// Checks the raw text with checkTomlInput, then prepares it with sanitizeTomlText and parses.
// Afterwards it restores strings and turns any precondition note or syntax error into one located
// Diagnostic; true only with a usable tree in result.
bool parseToml(const std::string& text, const std::string& fileName, toml::parse_result& result, Diagnostic& error) {
  TomlInputProblem problem;
  if (!checkTomlInput(text, problem)) {
    error.file = fileName;
    error.line = problem.line;
    error.column = problem.column;
    error.text = problem.text;
    return false;
  }
  // Drains any note left from an earlier parse, so the one read after this parse belongs to it.
  takeTomlPrecondition();
  std::string sanitized;
  uint32_t standInBase = 0;
  const int standIns = sanitizeTomlText(text, sanitized, standInBase);
  // A negative count is the case the message describes; no parse is attempted.
  if (standIns < 0) {
    error.file = fileName;
    error.line = 1;
    error.column = 1;
    error.text = "the text uses both supplementary private use planes; the TOML reader needs one of them";
    return false;
  }
  // The prepared text is parsed only when it differs (a nonzero count); otherwise the original is
  // parsed unchanged.
  result = toml::parse(standIns ? std::string_view(sanitized) : std::string_view(text), fileName);
  if (standIns && result) restoreStrings(result.table(), standInBase);
  std::string precondition = takeTomlPrecondition();
  if (!precondition.empty()) {
    error.file = fileName;
    error.line = 1;
    error.column = 1;
    error.text = "the TOML reader cannot handle this text (" + precondition + ")";
    // When the reader also failed, its place is more useful than 1:1.
    if (!result) {
      error.line = static_cast<int>(result.error().source().begin.line);
      error.column = static_cast<int>(result.error().source().begin.column);
    }
    return false;
  }
  if (!result) {
    const toml::parse_error& e = result.error();
    error.file = fileName;
    error.line = static_cast<int>(e.source().begin.line);
    error.column = static_cast<int>(e.source().begin.column);
    // The reader's description may quote prepared text, so it is restored before being shown.
    error.text = standIns ? restoreTomlText(std::string(e.description()), standInBase) : std::string(e.description());
    // Lines are taken from the original text, which has the same lines as the text that was
    // parsed.
    plainSyntaxError(text, error);
    return false;
  }
  return true;
}

bool readWholeFile(const std::string& path, std::string& out, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  char buf[65536];
  size_t n = 0;
  out.clear();
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  // An error while reading is detected only after the loop, as fread returns 0 both at the end and
  // on failure.
  bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) error = "read error";
  return ok;
}

}  // namespace

std::string Diagnostic::format() const {
  std::string s = file;
  if (line > 0) s += ":" + std::to_string(line) + ":" + std::to_string(column);
  s += warning ? ": warning: " : ": error: ";
  if (!setting.empty()) s += setting + ": ";
  return s + text;
}

std::string embeddedNameProblem(const std::string& input) {
  std::string name = input;
  // Slashes are turned to backslashes first, as embedEntry stores them, so the launcher's rule
  // sees the stored form.
  std::replace(name.begin(), name.end(), '/', '\\');
  // The names are joined with ';' in the settings text, so a name holding one would split into
  // two.
  if (name.find(';') != std::string::npos) return "';' separates the names of embedded files";
  // The launcher's own rule; settings text holds one character per byte.
  const char* problem = wendle::embeddedNameProblem(name);
  return problem ? problem : "";
}

namespace {

// Findings in file order; those without a place first.
void sortByPlace(std::vector<Diagnostic>& diagnostics) {
  std::stable_sort(diagnostics.begin(), diagnostics.end(), [](const Diagnostic& a, const Diagnostic& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
}

}  // namespace

bool parseConfiguration(const std::string& text, const std::string& fileName, const std::string& baseDir,
                        payload::Payload& out, Diagnostic& error) {
  // Both outputs are reset so a failure never leaves an earlier result behind.
  out = payload::Payload();
  error = Diagnostic();
  toml::parse_result result;
  if (!parseToml(text, fileName, result, error)) return false;
  std::vector<Diagnostic> errors;
  Parser parser(fileName, baseDir, out, errors);
  // No BuildOptions here: neither the build tool's archives nor the runtime is added.
  if (parser.run(result.table())) return true;
  sortByPlace(errors);
  // errors is non-empty here, as run reports failure only when it added an error; only the
  // earliest by place is returned.
  error = errors.front();
  return false;
}

bool loadConfiguration(const std::string& path, payload::Payload& out, Diagnostic& error) {
  std::string text, why;
  if (!readWholeFile(path, text, why)) {
    error = Diagnostic();
    error.file = path;
    error.text = "cannot read the configuration: " + why;
    return false;
  }
  // A configuration path without a folder reads relative paths from ".".
  fs::path base = pathOf(path).parent_path();
  return parseConfiguration(text, path, base.empty() ? std::string(".") : textOf(base), out, error);
}

namespace {

Diagnostic fileError(const std::string& file, std::string text) {
  Diagnostic d;
  d.file = file;
  d.text = std::move(text);
  return d;
}

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  // Both must exist before equivalent() is asked; any error counts as not the same file.
  return fs::exists(pathOf(a), ec) && fs::exists(pathOf(b), ec) && fs::equivalent(pathOf(a), pathOf(b), ec) && !ec;
}

// The output must not be one of the build's inputs: it is replaced at the end.
bool checkOutput(const std::string& configPath, const std::string& stubPath, const std::string& outPath,
                 const payload::Payload& payload, Diagnostic& error) {
  // Refuses a missing output folder or a folder as output. It then lists every file the build
  // reads (configuration, stub, each embedded source, the remainder) and refuses an output that is
  // any of them.
  fs::path parent = pathOf(outPath).parent_path();
  std::error_code ec;
  if (!parent.empty() && !fs::is_directory(parent, ec)) {
    error = fileError(outPath, "the output folder " + textOf(parent) + " does not exist");
    return false;
  }
  if (fs::is_directory(pathOf(outPath), ec)) {
    error = fileError(outPath, "the output is a folder; give the executable's file name with -o");
    return false;
  }
  // The readable names go into the error, e.g. "the output would replace the remainder".
  std::vector<std::pair<std::string, std::string>> inputs = {{configPath, "the configuration"},
                                                             {stubPath, "the launcher stub"}};
  for (const payload::EmbeddedFile& f : payload.files) {
    if (!f.sourcePath.empty()) inputs.emplace_back(f.sourcePath, "the embedded file " + f.name);
  }
  if (!payload.remainderPath.empty()) inputs.emplace_back(payload.remainderPath, "the remainder");
  for (const auto& [path, what] : inputs) {
    if (sameFile(path, outPath)) {
      error = fileError(outPath, "the output would replace " + what + "; choose another name with -o");
      return false;
    }
  }
  return true;
}

bool writeExecutable(const std::string& configPath, const std::string& stubPath, const std::string& outPath,
                     payload::Payload& payload, bool alignForSigning, Diagnostic& error);

}  // namespace

bool buildExecutable(const std::string& configPath, const std::string& stubPath, const std::string& outPath,
                     const BuildOptions& options, std::vector<Diagnostic>& diagnostics, bool* runtimeEmbedded) {
  // Parses, reads with the build tool's options, and checks. When no diagnostic is an error, it
  // checks the output and writes it aligned for signing; runtimeEmbedded reports whether the
  // runtime jar went in.
  diagnostics.clear();
  if (runtimeEmbedded) *runtimeEmbedded = false;
  Diagnostic error;
  std::string text, why;
  if (!readWholeFile(configPath, text, why)) {
    diagnostics.push_back(fileError(configPath, "cannot read the configuration: " + why));
    return false;
  }
  fs::path base = pathOf(configPath).parent_path();
  payload::Payload payload;
  toml::parse_result result;
  if (!parseToml(text, configPath, result, error)) {
    diagnostics.push_back(error);
    return false;
  }
  Parser parser(configPath, base.empty() ? std::string(".") : textOf(base), payload, diagnostics, &options);
  // The result is not needed: every mistake is in diagnostics, and the checks run even after
  // errors, so one run shows them all.
  parser.run(result.table());
  checkConfiguration(parser.checkInput(), diagnostics);
  sortByPlace(diagnostics);
  bool failed = false;
  for (Diagnostic& d : diagnostics) {
    // warningsAsErrors makes every warning fail the build.
    if (options.warningsAsErrors) d.warning = false;
    failed = failed || !d.warning;
  }
  if (failed) return false;
  if (!checkOutput(configPath, stubPath, outPath, payload, error) ||
      !writeExecutable(configPath, stubPath, outPath, payload, true, error)) {
    diagnostics.push_back(error);
    return false;
  }
  if (runtimeEmbedded) {
    // True only when an embedded file came from options.runtimeJar itself, not from a file of the
    // same name given by the configuration.
    for (const payload::EmbeddedFile& f : payload.files) {
      *runtimeEmbedded = *runtimeEmbedded || (!options.runtimeJar.empty() && f.sourcePath == options.runtimeJar);
    }
  }
  return true;
}

// The plain path: no BuildOptions, no checks and no signing padding.
bool buildExecutable(const std::string& configPath, const std::string& stubPath, const std::string& outPath,
                     Diagnostic& error) {
  payload::Payload payload;
  if (!loadConfiguration(configPath, payload, error)) return false;
  return writeExecutable(configPath, stubPath, outPath, payload, false, error);
}

namespace {

// Signing pads a file to a multiple of 8 bytes before it appends the certificate
// table, which would put zeros behind the remainder. A settings entry that the
// launcher does not read takes that padding inside the configuration block.
void alignForSigning(payload::Payload& payload, uint64_t length) {
  // Rounds the length up to a multiple of 8; e.g. 1003 leaves 3, giving 5 spaces, and 1000 gives
  // 0, which still inserts an empty entry.
  size_t padding = static_cast<size_t>((8 - length % 8) % 8);
  // The settings are in key order here, so lower_bound finds the place that keeps that order.
  auto at = std::lower_bound(payload.settings.begin(), payload.settings.end(), kAlignmentKey,
                             [](const auto& entry, int32_t key) { return entry.first < key; });
  payload.settings.insert(at, {kAlignmentKey, std::string(padding, ' ')});
}

bool writeExecutable(const std::string& configPath, const std::string& stubPath, const std::string& outPath,
                     payload::Payload& payload, bool align, Diagnostic& error) {
  std::error_code ec;
  // Checked here too, as the plain buildExecutable reaches this without checkOutput.
  if (sameFile(stubPath, outPath)) {
    error = Diagnostic();
    error.file = outPath;
    error.text = "the output would replace the launcher stub";
    return false;
  }
  // The launcher seeks with signed 32-bit positions: the files it extracts must end below 2 GiB.
  std::string head;
  {
    std::FILE* f = std::fopen(stubPath.c_str(), "rb");
    if (!f) {
      error = Diagnostic();
      error.file = stubPath;
      error.text = std::string("cannot read the launcher stub: ") + std::strerror(errno);
      return false;
    }
    // Only the first 64 KiB are read; payloadOffset works from that head alone.
    head.resize(1 << 16);
    head.resize(std::fread(&head[0], 1, head.size(), f));
    std::fclose(f);
  }
  uint64_t offset = 0;
  if (!payload::payloadOffset(head, offset)) {
    error = Diagnostic();
    error.file = stubPath;
    error.text = "the launcher stub is not a PE executable";
    return false;
  }
  uint64_t records = 0;
  // Each embedded file takes 8 bytes of record besides its contents; a size that cannot be read
  // adds nothing.
  for (const payload::EmbeddedFile& f : payload.files) records += 8 + fs::file_size(pathOf(f.sourcePath), ec);
  if (align) {
    // The padding entry's own key and length add 8 bytes, which keep the length's remainder.
    uint64_t remainder =
        payload.remainderPath.empty() ? payload.remainder.size() : fs::file_size(pathOf(payload.remainderPath), ec);
    // The padding is computed from the unpadded length; the entry's own 8 bytes are a multiple of
    // 8, so they do not change the result.
    alignForSigning(payload, offset + payload::encodeConfigBlock(payload).size() + records + remainder);
  }
  // Measured after padding and without the remainder, which the launcher does not seek into, so
  // only the embedded files must end below the limit.
  uint64_t end = offset + payload::encodeConfigBlock(payload).size() + records;
  if (end > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    error = Diagnostic();
    error.file = configPath;
    error.setting = "files.embed";
    error.text = "the embedded files end at byte " + std::to_string(end) +
                 "; the launcher reads its payload only below 2 GiB";
    return false;
  }
  // Written beside the output under another name, then moved over it in one step.
  const std::string fresh = outPath + ".new";
  std::string why;
  if (!payload::buildLauncher(stubPath, payload, fresh, why) || !replaceFile(fresh, outPath, why)) {
    // Removes a partial file from either a failed build or a failed replace.
    std::remove(fresh.c_str());
    error = Diagnostic();
    error.file = outPath;
    error.text = why;
    return false;
  }
  return true;
}

}  // namespace

}  // namespace wendle::gen
