/*
 * Reads a launcher executable's payload back into an InspectedPayload and renders it three ways.
 * readPayload drives a PayloadReader over a ByteSource: it finds the payload behind the PE
 * sections, collects the configuration block through a visitor, walks the embedded file records
 * named by the file settings, and measures the remainder up to any certificate table.
 * formatListing, formatJson and formatConfiguration read only that structure. configurationTable
 * turns it back into a TOML configuration and keeps every value that does not round-trip under
 * raw. extractPayload reopens the executable, copies the recorded byte ranges out and then writes
 * that configuration beside them.
 */
#include "Inspect.h"

#include "payload/EmbeddedNames.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "FileByteSource.h"
#include "Packing.h"
#include "Schema.h"
#include "Text.h"
#include "base/ConfigKeys.h"
#include "payload/ConfigStore.h"
#include "payload/PayloadFormat.h"
#include "payload/PayloadReader.h"

namespace wendle::gen {
namespace fs = std::filesystem;
namespace {

// Each version option line takes two keys, so settingName recognises keys from kVersionOptionBase
// up to 2 * 100000 above it, and configurationTable accepts a count of at most this many lines.
constexpr int32_t kMaxVersionLines = 100000;

// Copies each wchar_t to exactly one char16_t, so the result has as many units as the input has
// characters.
std::u16string toU16(const std::wstring& w) {
  std::u16string s;
  s.reserve(w.size());
  for (wchar_t c : w) s.push_back(static_cast<char16_t>(c));
  return s;
}

// Each wide character of the reader's failure text is cast to a single char; with no failure text
// only what is returned.
std::string readerError(PayloadReader& reader, const char* what) {
  std::string text = what;
  if (const wchar_t* f = reader.failure()) {
    text += " (";
    for (const wchar_t* p = f; *p; ++p) text += static_cast<char>(*p);
    text += ")";
  }
  return text;
}

// strtol-like reading of a count, as the launcher reads settings numbers.
int64_t launcherNumber(const std::string& text) {
  // Leading blanks and a sign are accepted, trailing text is ignored and text without digits gives
  // 0. The result is clamped to the int32 range: "99999999999" gives 2147483647 and "12abc" gives
  // 12.
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return v;
}

// Empty pieces are dropped: "a;;b;" gives {"a", "b"} and "" gives nothing. The loop runs while
// start <= size so that a last name with no trailing ';' is still taken.
std::vector<std::string> splitNames(const std::string& list) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= list.size()) {
    size_t semi = list.find(';', start);
    if (semi == std::string::npos) semi = list.size();
    if (semi > start) names.push_back(list.substr(start, semi - start));
    start = semi + 1;
  }
  return names;
}

// A key stored more than once keeps its last value, since later pairs overwrite earlier ones; the
// map also orders the keys.
std::map<int32_t, std::string> lastSettings(const InspectedPayload& p) {
  std::map<int32_t, std::string> m;
  for (const auto& [k, v] : p.settings) m[k] = v;
  return m;
}

// A double quote becomes \" and bytes 0 to 31 and 127 become \xNN in upper-case hex, so a tab
// prints as \x09. Bytes of 128 and above pass through, which keeps UTF-8 text readable.
std::string quoted(const std::string& utf8) {
  std::string s = "\"";
  for (char c : utf8) {
    auto u = static_cast<unsigned char>(c);
    if (c == '"') {
      s += "\\\"";
    } else if (u < 32 || u == 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      s += buf;
    } else {
      s += c;
    }
  }
  return s + "\"";
}

// Catalogue settings win; then the bookkeeping keys are named. Version option keys come in pairs,
// even offsets for the version and odd ones for the options: kVersionOptionBase + 5 gives index 5
// / 2 = 2 and ".options".
std::string settingName(int32_t key) {
  if (const SettingDef* s = findSettingByKey(key)) return qualifiedName(*s);
  if (key == keys::kEmbeddedFileCount) return "files.embed (count)";
  if (key == keys::kEmbeddedFileNames) return "files.embed (names)";
  if (key == kAlignmentKey) return "(padding for signing)";
  if (key == keys::kVersionOptionCount) return "vm.version_options (count)";
  if (key >= keys::kVersionOptionBase && key < keys::kVersionOptionBase + 2 * kMaxVersionLines) {
    int32_t i = (key - keys::kVersionOptionBase) / 2;
    return "vm.version_options[" + std::to_string(i) + "]" + ((key - keys::kVersionOptionBase) % 2 ? ".options" : ".version");
  }
  return "raw.settings";
}

// The two service messages are checked before the catalogue, so they are named by their service
// section entries.
std::string messageName(int32_t key) {
  if (key == keys::kMsgServiceDescription) return "service.description";
  if (key == keys::kMsgServiceDisplayName) return "service.display_name";
  if (const MessageDef* m = findMessageByKey(key)) return std::string("messages.") + m->name;
  return "raw.messages";
}

// Inserts an empty table under name on first use and returns the entry under that name as a table,
// so repeated calls add to one table inside root.
toml::table& sectionTable(toml::table& root, const std::string& name) {
  if (!root.contains(name)) root.insert(name, toml::table());
  return *root.get(name)->as_table();
}

// "lib\\a.dll" becomes "lib/a.dll", so the stored name can be joined as a relative path under
// files/ and written as a source path.
std::string sourceName(const std::string& stored) {
  std::string s = stored;
  for (char& c : s) {
    if (c == '\\') c = '/';
  }
  return s;
}

// Works on a copy holding the last value per key and erases every key it places elsewhere; what is
// left after the version block goes through unpackSetting. The file count, file names and signing
// padding are dropped because the files section and the generator produce them.
toml::table configurationTable(const InspectedPayload& p) {
  toml::table root;
  std::map<int32_t, std::string> settings = lastSettings(p);
  settings.erase(keys::kEmbeddedFileCount);
  settings.erase(keys::kEmbeddedFileNames);
  settings.erase(kAlignmentKey);

  // Version-specific option lines, when complete and in the generator's form.
  auto count = settings.find(keys::kVersionOptionCount);
  if (count != settings.end()) {
    int64_t n = launcherNumber(count->second);
    // The count must be in canonical form and in range: "03" reads as 3, but to_string(3) is "3",
    // so such a count is not taken and the whole group stays in settings.
    bool complete = std::to_string(n) == count->second && n >= 0 && n <= kMaxVersionLines;
    for (int32_t i = 0; complete && i < n; ++i) {
      // One missing prefix or option key for any index leaves every key of the group, the count
      // included, to be written under raw.settings.
      complete = settings.count(keys::versionPrefixKey(i)) && settings.count(keys::versionOptionKey(i));
    }
    if (complete) {
      toml::array lines;
      for (int32_t i = 0; i < n; ++i) {
        toml::table line;
        line.insert("version", utf8FromSettingsText(settings[keys::versionPrefixKey(i)]));
        line.insert("options", utf8FromSettingsText(settings[keys::versionOptionKey(i)]));
        lines.push_back(std::move(line));
        settings.erase(keys::versionPrefixKey(i));
        settings.erase(keys::versionOptionKey(i));
      }
      settings.erase(keys::kVersionOptionCount);
      sectionTable(root, "vm").insert("version_options", std::move(lines));
    }
  }

  // Without the key the launcher reads no release file: what release_file = false writes.
  if (!settings.count(keys::kReleaseFile)) sectionTable(root, "java").insert("release_file", false);

  toml::table rawSettings;
  // Settings are visited in key order. A value lands in its catalogue section only when
  // unpackSetting reproduces exactly its text; unknown keys and values that do not round-trip go
  // under raw.settings by decimal key, so the bytes are kept.
  for (const auto& [key, text] : settings) {
    const SettingDef* def = findSettingByKey(key);
    std::optional<std::unique_ptr<toml::node>> value;
    if (def) value = unpackSetting(*def, text);
    if (!value) {
      rawSettings.insert(std::to_string(key), utf8FromSettingsText(text));
      continue;
    }
    // A catalogue entry with an empty section name sits at the top level of the configuration.
    toml::table& target = std::string(def->section).empty() ? root : sectionTable(root, def->section);
    target.insert(def->name, std::move(**value));
  }

  std::map<int32_t, std::u16string> messages;
  // As with settings, a message key stored more than once keeps its last text, and the map orders
  // the keys.
  for (const auto& [k, v] : p.messages) messages[k] = v;
  toml::table rawMessages;
  for (const auto& [key, text] : messages) {
    const MessageDef* def = findMessageByKey(key);
    if (key == keys::kMsgServiceDescription) {
      sectionTable(root, "service").insert("description", utf8FromUtf16(text));
    } else if (key == keys::kMsgServiceDisplayName) {
      sectionTable(root, "service").insert("display_name", utf8FromUtf16(text));
    } else if (def) {
      sectionTable(root, "messages").insert(def->name, utf8FromUtf16(text));
    } else {
      rawMessages.insert(std::to_string(key), utf8FromUtf16(text));
    }
  }

  // Locale sections keep payload order; inside a section insert_or_assign lets a repeated key keep
  // its last text.
  if (!p.sections.empty()) {
    toml::array locales;
    for (const payload::LocaleSection& s : p.sections) {
      toml::table t;
      t.insert("prefix", utf8FromSettingsText(s.prefix));
      toml::table raw;
      for (const auto& [key, text] : s.entries) {
        const MessageDef* def = findMessageByKey(key);
        if (def) {
          t.insert_or_assign(def->name, utf8FromUtf16(text));
        } else {
          raw.insert_or_assign(std::to_string(key), utf8FromUtf16(text));
        }
      }
      if (!raw.empty()) t.insert("raw", std::move(raw));
      locales.push_back(std::move(t));
    }
    root.insert("locale", std::move(locales));
  }

  // Each embedded file points at files/<name>, the place extractPayload copies it to, so the
  // configuration rebuilds from an extracted directory.
  if (!p.files.empty()) {
    toml::array embed;
    for (const InspectedFile& f : p.files) {
      toml::table t;
      t.insert("name", utf8FromSettingsText(sourceName(f.name)));
      t.insert("source", utf8FromSettingsText("files/" + sourceName(f.name)));
      embed.push_back(std::move(t));
    }
    sectionTable(root, "files").insert("embed", std::move(embed));
  }
  // Named only when there is a remainder, matching extractPayload, which writes remainder.bin only
  // in that case.
  if (p.remainderSize > 0) sectionTable(root, "files").insert("remainder", "remainder.bin");

  if (!rawSettings.empty() || !rawMessages.empty()) {
    toml::table& raw = sectionTable(root, "raw");
    if (!rawSettings.empty()) raw.insert("settings", std::move(rawSettings));
    if (!rawMessages.empty()) raw.insert("messages", std::move(rawMessages));
  }
  return root;
}

// Parent directories are created with their errors ignored; a failure surfaces at fopen. The range
// is copied in 1 MiB chunks and each byte is XORed with kContentMask when unmask is set. A read of
// zero bytes before size is used up, from an early end or a read error, fails the copy; the partly
// written output is closed and left in place.
bool copyRange(std::FILE* in, uint64_t offset, uint64_t size, bool unmask, const fs::path& target, std::string& error) {
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  std::FILE* out = std::fopen(target.string().c_str(), "wb");
  if (!out) {
    error = "cannot create " + target.string() + ": " + std::strerror(errno);
    return false;
  }
  // The offset is narrowed to long for fseek, as FileByteSource does.
  bool ok = std::fseek(in, static_cast<long>(offset), SEEK_SET) == 0;
  std::vector<char> buf(1 << 20);
  while (ok && size > 0) {
    size_t want = size < buf.size() ? static_cast<size_t>(size) : buf.size();
    size_t got = std::fread(buf.data(), 1, want, in);
    if (got == 0) {
      ok = false;
      break;
    }
    if (unmask) {
      for (size_t i = 0; i < got; ++i) buf[i] = static_cast<char>(static_cast<uint8_t>(buf[i]) ^ payload::kContentMask);
    }
    ok = std::fwrite(buf.data(), 1, got, out) == got;
    size -= got;
  }
  // A failing fclose also fails the copy, since buffered data is written out when the file is
  // closed.
  if (std::fclose(out) != 0) ok = false;
  if (!ok) error = "cannot copy to " + target.string();
  return ok;
}

}  // namespace

// out is reset first; on failure it keeps whatever this call had read up to that point.
bool readPayload(ByteSource& source, uint64_t fileSize, InspectedPayload& out, std::string& error) {
  out = InspectedPayload();
  out.fileSize = fileSize;
  PayloadReader reader(source);
  if (!reader.seekToPayload()) {
    // The reader's own failure text ("Internal Error: readShort") means nothing to a user here.
    error = "not a launcher: it is not a PE executable";
    return false;
  }
  // seekToPayload leaves the source at the first byte behind the PE sections, which is where the
  // payload starts.
  out.payloadOffset = source.position();
  if (out.payloadOffset >= fileSize) {
    error = "not a launcher: no payload follows its PE sections (the file ends at offset " +
            std::to_string(out.payloadOffset) + ")";
    return false;
  }
  // The block as the launcher reads it, entry by entry in payload order.
  struct Collector final : ConfigBlockVisitor {
    explicit Collector(InspectedPayload& p) : p_(p) {}
    void setting(int32_t key, std::string&& value) override { p_.settings.emplace_back(key, std::move(value)); }
    void message(int32_t key, std::wstring&& value) override { p_.messages.emplace_back(key, toU16(value)); }
    void section(const std::string& prefix) override {
      p_.sections.emplace_back();
      p_.sections.back().prefix = prefix;
    }
    // Entries go to the section opened last, so this relies on readConfigBlock reporting a section
    // before its entries.
    void sectionEntry(int32_t key, std::wstring&& value) override {
      p_.sections.back().entries.emplace_back(key, toU16(value));
    }
    InspectedPayload& p_;
  } collector(out);
  uint32_t blockEnd = 0;
  std::wstring failure;
  if (!readConfigBlock(reader, collector, blockEnd, failure)) {
    // For a magic mismatch a fresh reader reads the four bytes again from payloadOffset to show
    // them; the result of readInt is not checked, so magic stays 0 if that read fails.
    if (failure == L"Internal Error: magic") {
      source.seek(static_cast<int32_t>(out.payloadOffset));
      int32_t magic = 0;
      PayloadReader again(source);
      again.readInt(magic);
      char buf[160];
      std::snprintf(buf, sizeof buf, "not a launcher: no wendle payload follows its PE sections (wrong magic 0x%08X, expected 0x%08X)",
                    static_cast<unsigned>(magic), static_cast<unsigned>(payload::kMagic));
      error = buf;
    } else {
      error = "the configuration block is cut short (";
      for (wchar_t c : failure) error += static_cast<char>(c);
      error += ")";
    }
    return false;
  }
  // blockEnd is where the first embedded file record starts.
  out.configEnd = blockEnd;

  std::map<int32_t, std::string> settings = lastSettings(out);
  // operator[] gives "" for an absent key, which reads as 0, so no records are read. The loop
  // stops at the first of the count or the name list to run out, and names beyond the count are
  // ignored.
  int64_t fileCount = launcherNumber(settings[keys::kEmbeddedFileCount]);
  uint64_t pos = out.configEnd;
  for (const std::string& name : splitNames(settings[keys::kEmbeddedFileNames])) {
    if (static_cast<int64_t>(out.files.size()) >= fileCount) break;
    int64_t size = 0;
    // Each record is an 8-byte length followed by the content. The shared source is moved to pos
    // first, since the reader reads wherever the source stands.
    source.seek(static_cast<int32_t>(pos));
    if (!reader.readLong(size)) {
      error = readerError(reader, ("the record of embedded file \"" + name + "\" is cut short").c_str());
      return false;
    }
    pos += 8;
    InspectedFile f{name, size, pos};
    // A size of zero or less has no content: pos stays behind the length field and the negative
    // size is kept in the record.
    if (size > 0) {
      // Comparing with the bytes left, rather than adding size to pos, keeps a huge size from
      // wrapping the sum: with fileSize 1000, pos 900 and size 200, 200 > 100 fails.
      if (static_cast<uint64_t>(size) > fileSize - pos) {
        error = "embedded file \"" + name + "\" (" + std::to_string(size) + " bytes) runs past the end of the file";
        return false;
      }
      pos += static_cast<uint64_t>(size);
    }
    out.files.push_back(std::move(f));
  }
  out.remainderOffset = pos;
  out.remainderSize = fileSize - pos;
  // Signing appends a certificate table behind the remainder: the remainder ends where it begins.
  std::string headers(4096, '\0');
  uint32_t got = 0, lastError = 0;
  source.seek(0);
  // Up to 4096 bytes of headers, fewer for a short file, go to certificateTable. A table is taken
  // only if it starts at or after the end of the records and inside the file: with fileSize 10000,
  // pos 8000 and a table at 9000, the remainder is 1000 bytes and the table 1000. If reading
  // fails, the remainder runs to the end of the file.
  if (source.read(&headers[0], static_cast<uint32_t>(headers.size()), got, lastError)) {
    headers.resize(got);
    uint64_t tableOffset = 0, tableSize = 0;
    if (payload::certificateTable(headers, tableOffset, tableSize) && tableOffset >= pos && tableOffset <= fileSize) {
      out.remainderSize = tableOffset - pos;
      out.certificateTableSize = fileSize - tableOffset;
    }
  }
  return true;
}

bool inspectExecutable(const std::string& path, InspectedPayload& out, std::string& error) {
  FileByteSource source;
  if (!source.open(path, error)) return false;
  if (!readPayload(source, source.size(), out, error)) {
    // 15 is the length of "not a launcher:", so such errors read "<path> is not a launcher: ..."
    // and all others "<path>: ...".
    error = path + (error.compare(0, 15, "not a launcher:") == 0 ? " is " : ": ") + error;
    return false;
  }
  return true;
}

// Lists settings, messages and sections as stored, with repeated keys shown each time, unlike
// configurationTable. Only the key and name go through the 512-byte buffer; values are appended
// after it through quoted.
std::string formatListing(const InspectedPayload& p) {
  std::ostringstream o;
  char line[512];
  o << "payload at offset " << p.payloadOffset << " of " << p.fileSize << " bytes, configuration block "
    << (p.configEnd - p.payloadOffset) << " bytes\n";
  o << "settings: " << p.settings.size() << "\n";
  for (const auto& [key, value] : p.settings) {
    std::snprintf(line, sizeof line, "  %6d  %-34s ", static_cast<int>(key), settingName(key).c_str());
    o << line << quoted(utf8FromSettingsText(value));
    // The location list also gets its entries' type names in parentheses.
    if (key == keys::kJvmLocations) o << " (" << locationTypeNames(value) << ")";
    o << "\n";
  }
  o << "messages: " << p.messages.size() << "\n";
  for (const auto& [key, value] : p.messages) {
    std::snprintf(line, sizeof line, "  %6d  %-34s ", static_cast<int>(key), messageName(key).c_str());
    o << line << quoted(utf8FromUtf16(value)) << "\n";
  }
  o << "locale sections: " << p.sections.size() << "\n";
  for (const payload::LocaleSection& s : p.sections) {
    o << "  prefix " << quoted(utf8FromSettingsText(s.prefix)) << ", " << s.entries.size() << " entries\n";
    for (const auto& [key, value] : s.entries) {
      std::snprintf(line, sizeof line, "    %6d  %-32s ", static_cast<int>(key), messageName(key).c_str());
      o << line << quoted(utf8FromUtf16(value)) << "\n";
    }
  }
  o << "embedded files: " << p.files.size() << "\n";
  for (const InspectedFile& f : p.files) {
    std::snprintf(line, sizeof line, "  %-42s %lld bytes\n", utf8FromSettingsText(f.name).c_str(),
                  static_cast<long long>(f.size));
    o << line;
  }
  o << "remainder: " << p.remainderSize << " bytes\n";
  if (p.certificateTableSize > 0) o << "certificate table (signature): " << p.certificateTableSize << " bytes\n";
  return o.str();
}

// Builds a TOML tree and prints it with the JSON formatter. "payload" holds the stored entries in
// order with their names, and "configuration" holds the same table that formatConfiguration
// prints. Sizes and offsets become int64 because TOML integers are signed.
std::string formatJson(const InspectedPayload& p) {
  toml::table root;
  toml::table payloadTable;
  payloadTable.insert("file_size", static_cast<int64_t>(p.fileSize));
  payloadTable.insert("offset", static_cast<int64_t>(p.payloadOffset));
  payloadTable.insert("configuration_size", static_cast<int64_t>(p.configEnd - p.payloadOffset));
  toml::array settings;
  for (const auto& [key, value] : p.settings) {
    toml::table t;
    t.insert("key", key);
    t.insert("name", settingName(key));
    t.insert("value", utf8FromSettingsText(value));
    settings.push_back(std::move(t));
  }
  payloadTable.insert("settings", std::move(settings));
  toml::array messages;
  for (const auto& [key, value] : p.messages) {
    toml::table t;
    t.insert("key", key);
    t.insert("name", messageName(key));
    t.insert("value", utf8FromUtf16(value));
    messages.push_back(std::move(t));
  }
  payloadTable.insert("messages", std::move(messages));
  toml::array sections;
  for (const payload::LocaleSection& s : p.sections) {
    toml::table t;
    t.insert("prefix", utf8FromSettingsText(s.prefix));
    toml::array entries;
    for (const auto& [key, value] : s.entries) {
      toml::table e;
      e.insert("key", key);
      e.insert("name", messageName(key));
      e.insert("value", utf8FromUtf16(value));
      entries.push_back(std::move(e));
    }
    t.insert("entries", std::move(entries));
    sections.push_back(std::move(t));
  }
  payloadTable.insert("locale_sections", std::move(sections));
  toml::array files;
  for (const InspectedFile& f : p.files) {
    toml::table t;
    t.insert("name", utf8FromSettingsText(f.name));
    t.insert("size", f.size);
    files.push_back(std::move(t));
  }
  payloadTable.insert("files", std::move(files));
  payloadTable.insert("remainder_size", static_cast<int64_t>(p.remainderSize));
  payloadTable.insert("certificate_table_size", static_cast<int64_t>(p.certificateTableSize));
  root.insert("payload", std::move(payloadTable));
  root.insert("configuration", configurationTable(p));
  std::ostringstream o;
  o << toml::json_formatter{root} << "\n";
  return o.str();
}

// The comment line first, then the table as TOML.
std::string formatConfiguration(const InspectedPayload& p) {
  std::ostringstream o;
  o << "# Configuration read back from a launcher by wendlegen inspect.\n";
  o << toml::toml_formatter{configurationTable(p)} << "\n";
  return o.str();
}

// p must come from readPayload on the same executable, since its offsets are used as they stand.
// Files are copied first, then the remainder, and wendle.toml is written only when both succeed.
// The first failure stops the work and leaves the files already written in place.
bool extractPayload(const std::string& exePath, const InspectedPayload& p, const std::string& dir, std::string& error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = "cannot create " + dir + ": " + ec.message();
    return false;
  }
  std::FILE* in = std::fopen(exePath.c_str(), "rb");
  if (!in) {
    error = "cannot open " + exePath + ": " + std::strerror(errno);
    return false;
  }
  bool ok = true;
  const fs::path filesDir = (fs::path(dir) / "files").lexically_normal();
  for (const InspectedFile& f : p.files) {
    // Names come from an executable that may be crafted: the launcher's rule
    // first, then a check that the path stays below the target directory.
    if (const char* problem = wendle::embeddedNameProblem(f.name)) {
      error = "refusing the embedded file name \"" + utf8FromSettingsText(f.name) + "\": " + problem;
      ok = false;
      break;
    }
    // After normalising, a name that climbs out gives a relative path starting with "..":
    // "a/../../x" becomes <dir>/x, which is "../x" relative to filesDir. An empty result means the
    // two paths share no root.
    fs::path target = (filesDir / fs::path(sourceName(f.name))).lexically_normal();
    fs::path inside = target.lexically_relative(filesDir);
    if (inside.empty() || inside.is_absolute() || *inside.begin() == "..") {
      error = "refusing the embedded file name \"" + utf8FromSettingsText(f.name) + "\": outside " + filesDir.string();
      ok = false;
      break;
    }
    // Content is unmasked on the way out. A size of zero or less copies nothing but still creates
    // an empty file.
    ok = copyRange(in, f.contentOffset, f.size > 0 ? static_cast<uint64_t>(f.size) : 0, true, target, error);
    if (!ok) break;
  }
  if (ok && p.remainderSize > 0) {
    // The remainder is copied as stored, without unmasking.
    ok = copyRange(in, p.remainderOffset, p.remainderSize, false, fs::path(dir) / "remainder.bin", error);
  }
  std::fclose(in);
  if (!ok) return false;
  // Written last, so its files/ and remainder.bin entries name what is now in dir.
  fs::path config = fs::path(dir) / "wendle.toml";
  std::FILE* out = std::fopen(config.string().c_str(), "wb");
  if (!out) {
    error = "cannot create " + config.string() + ": " + std::strerror(errno);
    return false;
  }
  std::string text = formatConfiguration(p);
  ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (std::fclose(out) != 0 || !ok) {
    error = "cannot write " + config.string();
    return false;
  }
  return true;
}

}  // namespace wendle::gen
