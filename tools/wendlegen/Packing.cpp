/*
 * Converts TOML values from a configuration into the settings text the launcher reads, and
 * converts that text back. packSetting dispatches on the setting's Kind to checks that either
 * produce the packed string or fill PackError with the node's source position, the dotted setting
 * name and a message; packText, packMessage and packOptionLine are the shared steps. unpackSetting
 * reverses packSetting for Inspect and keeps a result only when packing it again gives identical
 * text, so a value either round-trips exactly or is reported unreadable with std::nullopt. The
 * Letter tables tie the types of list entries to the one-letter prefixes of packed class path and
 * location entries.
 */
#include "Packing.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "Checks.h"
#include "Text.h"
#include "payload/PayloadWriter.h"

namespace wendle::gen {
namespace {

// Fills all three fields of error and returns false, so callers can write return fail(...).
bool fail(PackError& error, const toml::node& node, const std::string& setting, std::string text) {
  error.where = node.source();
  error.setting = setting;
  error.text = std::move(text);
  return false;
}

// 0x20AC gives "U+20AC" and 0x1F600 "U+1F600"; %04X pads to at least four digits.
std::string codePointText(uint32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

bool checkLimit(const SettingDef& def, const toml::node& node, const std::string& packed, PackError& error) {
  // The limit counts a terminating character, so the packed text may hold limit - 1 characters: a
  // limit of 256 allows 255. A limit of 0 or less is not checked.
  if (def.limit > 0 && packed.size() > static_cast<size_t>(def.limit - 1)) {
    return fail(error, node, qualifiedName(def),
                "the packed value is " + std::to_string(packed.size()) + " characters; the launcher reads at most " +
                    std::to_string(def.limit - 1));
  }
  return true;
}

const toml::table* asTable(const toml::node& node) { return node.as_table(); }

// Looks up a string field of a list entry; absent is allowed when optional.
bool stringField(const toml::table& entry, const char* field, const std::string& setting, bool required,
                 std::string& out, bool& present, PackError& error) {
  // present tells the caller whether the field exists; an absent optional field returns true with
  // out untouched. Errors are named setting.field.
  present = false;
  const toml::node* n = entry.get(field);
  if (!n) {
    if (required) return fail(error, entry, setting, std::string("missing \"") + field + "\"");
    return true;
  }
  present = true;
  return packText(*n, setting + "." + field, out, error);
}

bool checkFields(const toml::table& entry, const std::string& setting, std::initializer_list<const char*> allowed,
                 PackError& error) {
  // Stops at the first key not in allowed and points the error at the key itself; names carries
  // the allowed names into unknownSettingText's message.
  for (auto&& [key, value] : entry) {
    bool known = false;
    std::vector<std::string> names;
    for (const char* a : allowed) {
      known = known || key.str() == a;
      names.push_back(a);
    }
    if (!known) {
      error.where = key.source();
      error.setting = setting + "." + std::string(key.str());
      error.text = unknownSettingText(std::string(key.str()), setting, names);
      return false;
    }
  }
  return true;
}

bool noSeparator(const toml::node& node, const std::string& setting, const std::string& value, char sep,
                 PackError& error) {
  // The launcher splits the list at this character, so a value holding it would turn into two
  // entries.
  if (value.find(sep) != std::string::npos) {
    return fail(error, node, setting, std::string("must not contain '") + sep + "', which separates the list's entries");
  }
  return true;
}

// Ties a type name in the configuration to the letter that starts a packed entry and to the one
// field whose text follows the letter.
struct Letter {
  const char* name;
  char letter;
  const char* field;  // "path", "variable" or nullptr (no value)
};

// Lookups take the first match by name or by letter, so names and letters must each be unique
// within a table; 'E' and 'S' appear in both tables, but each lookup searches one table only.
const Letter kClassPathTypes[] = {
    {"archive", 'A', "path"}, {"directory", 'D', "path"}, {"environment", 'E', "variable"}, {"scan", 'S', "path"}};
const Letter kLocationTypes[] = {{"directory", 'A', "path"},      {"bundled", 'B', "path"},
                                 {"runtime", 'R', "path"},        {"environment", 'E', "variable"},
                                 {"search_path", 'S', nullptr},   {"registry", 'Y', nullptr}};

template <size_t N>
const Letter* letterByName(const Letter (&table)[N], const std::string& name) {
  for (const Letter& l : table) {
    if (name == l.name) return &l;
  }
  return nullptr;
}

template <size_t N>
const Letter* letterByChar(const Letter (&table)[N], char c) {
  for (const Letter& l : table) {
    if (c == l.letter) return &l;
  }
  return nullptr;
}

// For kClassPathTypes this gives "archive", "directory", "environment", "scan", each name in
// double quotes, for error messages.
template <size_t N>
std::string typeList(const Letter (&table)[N]) {
  std::string s;
  for (const Letter& l : table) s += (s.empty() ? "\"" : ", \"") + std::string(l.name) + "\"";
  return s;
}

// class_path and java.location: arrays of tables packed into letter-prefixed entries.
template <size_t N>
bool packLetterList(const SettingDef& def, const toml::node& value, const Letter (&types)[N], bool withRequired,
                    std::string& out, PackError& error) {
  // Each entry packs as its letter, then '1' or '0' for required in class paths, then the field
  // text, with ';' between entries. Class path [{type="archive", path="lib/a.jar", required=true},
  // {type="environment", variable="CP"}] packs to "A1lib/a.jar;E0CP"; location
  // [{type="search_path"}] packs to "S".
  const std::string name = qualifiedName(def);
  const toml::array* arr = value.as_array();
  if (!arr) return fail(error, value, name, std::string("expected an array of tables, found ") + typeName(value));
  out.clear();
  for (size_t i = 0; i < arr->size(); ++i) {
    const toml::node& item = *arr->get(i);
    const std::string setting = name + "[" + std::to_string(i) + "]";
    const toml::table* entry = asTable(item);
    if (!entry) return fail(error, item, setting, std::string("expected a table, found ") + typeName(item));
    if (withRequired) {
      if (!checkFields(*entry, setting, {"type", "path", "variable", "required"}, error)) return false;
    } else if (!checkFields(*entry, setting, {"type", "path", "variable"}, error)) {
      return false;
    }
    std::string type;
    bool present = false;
    if (!stringField(*entry, "type", setting, true, type, present, error)) return false;
    const Letter* letter = letterByName(types, type);
    if (!letter) {
      return fail(error, *entry->get("type"), setting + ".type",
                  "unknown type \"" + type + "\"; expected one of " + typeList(types));
    }
    std::string text;
    // A path or variable the type does not use is an error rather than ignored, such as a path on
    // a registry entry.
    for (const char* field : {"path", "variable"}) {
      const toml::node* n = entry->get(field);
      if (n && !(letter->field && std::string(letter->field) == field)) {
        return fail(error, *n, setting + "." + field, "not used by type \"" + type + "\"");
      }
    }
    if (letter->field) {
      const std::string fieldName = setting + "." + letter->field;
      if (!stringField(*entry, letter->field, setting, true, text, present, error)) return false;
      const toml::node& n = *entry->get(letter->field);
      if (!noSeparator(n, fieldName, text, ';', error)) return false;
      if (text.empty()) return fail(error, n, fieldName, "must not be empty");
    }
    bool required = false;
    if (withRequired) {
      if (const toml::node* r = entry->get("required")) {
        if (!r->is_boolean()) {
          return fail(error, *r, setting + ".required", std::string("expected a boolean, found ") + typeName(*r));
        }
        required = r->as_boolean()->get();
      }
    }
    // A missing required defaults to '0', so every class path entry has the flag the unpacker
    // expects at position 1.
    if (!out.empty()) out += ';';
    out += letter->letter;
    if (withRequired) out += required ? '1' : '0';
    out += text;
  }
  // The limit applies to the whole packed list, and its error points at the array.
  return checkLimit(def, value, out, error);
}

bool parseCanonicalInt(const std::string& text, int64_t& value) {
  // Only text that to_string would print is accepted: "-12" passes, "012", " 12" and "+12" do not.
  // Eleven characters fit "-2147483648"; the int32 range itself is checked later, when the value
  // is packed again.
  if (text.empty() || text.size() > 11) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  if (std::to_string(v) != text) return false;  // no leading zeros, blanks or '+'
  value = v;
  return true;
}

std::unique_ptr<toml::node> stringNode(const std::string& settingsText) {
  return std::unique_ptr<toml::node>(new toml::value<std::string>(utf8FromSettingsText(settingsText)));
}

}  // namespace

// The article is part of the name, so messages read "found an integer".
const char* typeName(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "an array";
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a floating-point number";
    case toml::node_type::boolean: return "a boolean";
    case toml::node_type::date: return "a date";
    case toml::node_type::time: return "a time";
    case toml::node_type::date_time: return "a date-time";
    default: return "nothing";
  }
}

// settingsTextFromUtf8 reports the first code point it cannot store in bad; 0 there means the text
// held U+0000.
bool packText(const toml::node& value, const std::string& setting, std::string& out, PackError& error) {
  const auto* s = value.as_string();
  if (!s) return fail(error, value, setting, std::string("expected a string, found ") + typeName(value));
  uint32_t bad = 0;
  if (!settingsTextFromUtf8(s->get(), out, bad)) {
    if (bad == 0) return fail(error, value, setting, "contains U+0000, which would end the text");
    return fail(error, value, setting,
                "contains " + codePointText(bad) + "; settings text holds only characters U+0001 to U+00FF");
  }
  return true;
}

// The length is counted in UTF-16 units, so a character outside the Basic Multilingual Plane
// counts two; at most kMessageLimit - 1 units are allowed.
bool packMessage(const toml::node& value, const std::string& setting, std::u16string& out, PackError& error) {
  const auto* s = value.as_string();
  if (!s) return fail(error, value, setting, std::string("expected a string, found ") + typeName(value));
  out = payload::utf16FromUtf8(s->get());
  if (out.size() > static_cast<size_t>(kMessageLimit - 1)) {
    return fail(error, value, setting,
                "is " + std::to_string(out.size()) + " UTF-16 units long; the launcher shows at most " +
                    std::to_string(kMessageLimit - 1));
  }
  return true;
}

// A string is taken as the whole line. Array items are joined with single spaces: bare when plain,
// otherwise in double quotes, or in single quotes when the item holds a double quote. ["-Xmx1g",
// "a b", "say \"hi\"", "${HOME}"] gives -Xmx1g "a b" 'say "hi"' "${HOME}", and an empty item
// becomes "".
bool packOptionLine(const toml::node& value, const std::string& setting, std::string& out, PackError& error) {
  if (value.is_string()) return packText(value, setting, out, error);
  const toml::array* arr = value.as_array();
  if (!arr) {
    return fail(error, value, setting, std::string("expected a string or an array of strings, found ") + typeName(value));
  }
  out.clear();
  for (size_t i = 0; i < arr->size(); ++i) {
    std::string item;
    const std::string itemName = setting + "[" + std::to_string(i) + "]";
    if (!packText(*arr->get(i), itemName, item, error)) return false;
    // The launcher expands a line before it splits it: an item that holds a
    // variable is quoted whatever its own text, since the value may hold blanks
    // or single quotes (inside double quotes both are ordinary characters).
    bool expands = item.find("${") != std::string::npos || item.find('%') != std::string::npos;
    bool plain = !item.empty() && !expands && item.find_first_of(" \"'") == std::string::npos;
    if (!out.empty()) out += ' ';
    if (plain) {
      out += item;
    } else if (item.find('"') == std::string::npos) {
      out += '"' + item + '"';
    } else if (item.find('\'') == std::string::npos) {
      out += '\'' + item + '\'';
    } else {
      return fail(error, *arr->get(i), itemName,
                  "holds both kinds of quote; the launcher's command-line splitting cannot keep it in one piece");
    }
  }
  return true;
}

// The list and text kinds end in checkLimit; Flag, Number, LauncherKind and Flavour produce short
// fixed text and skip it.
bool packSetting(const SettingDef& def, const toml::node& value, std::string& out, PackError& error) {
  const std::string name = qualifiedName(def);
  switch (def.kind) {
    case Kind::Text:
      if (!packText(value, name, out, error)) return false;
      return checkLimit(def, value, out, error);
    case Kind::Flag:
      if (!value.is_boolean()) return fail(error, value, name, std::string("expected a boolean, found ") + typeName(value));
      out = value.as_boolean()->get() ? "1" : "0";
      return true;
    case Kind::Number: {
      if (!value.is_integer()) return fail(error, value, name, std::string("expected an integer, found ") + typeName(value));
      int64_t v = value.as_integer()->get();
      if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        return fail(error, value, name, "is outside the signed 32-bit range");
      }
      out = std::to_string(v);
      return true;
    }
    case Kind::LauncherKind: {
      // Any int32 is accepted as a kind, so a code with no name still packs; a name maps to its
      // code, such as "message-box" to "5".
      if (value.is_integer()) {
        int64_t v = value.as_integer()->get();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
          return fail(error, value, name, "is outside the signed 32-bit range");
        }
        out = std::to_string(v);
        return true;
      }
      const auto* s = value.as_string();
      if (!s) return fail(error, value, name, std::string("expected a string or an integer, found ") + typeName(value));
      static const std::pair<const char*, const char*> kinds[] = {
          {"service", "0"}, {"windowed", "1"}, {"auto-start-service", "4"}, {"message-box", "5"}};
      for (const auto& [k, code] : kinds) {
        if (s->get() == k) {
          out = code;
          return true;
        }
      }
      return fail(error, value, name,
                  "unknown kind \"" + s->get() +
                      "\"; expected \"service\", \"auto-start-service\", \"windowed\", \"message-box\" or a number");
    }
    case Kind::Flavour: {
      const auto* s = value.as_string();
      if (!s) return fail(error, value, name, std::string("expected a string, found ") + typeName(value));
      if (s->get() == "wendle") {
        out = "e";
      } else if (s->get() == "strandix") {
        out = "i";
      } else {
        return fail(error, value, name, "unknown flavour \"" + s->get() + "\"; expected \"wendle\" or \"strandix\"");
      }
      return true;
    }
    // Items are joined with ',' and may not be empty: ["a", "b"] packs to "a,b", and an empty
    // array gives "".
    case Kind::NameList: {
      const toml::array* arr = value.as_array();
      if (!arr) return fail(error, value, name, std::string("expected an array of strings, found ") + typeName(value));
      out.clear();
      for (size_t i = 0; i < arr->size(); ++i) {
        std::string item;
        const std::string itemName = name + "[" + std::to_string(i) + "]";
        if (!packText(*arr->get(i), itemName, item, error)) return false;
        if (item.empty()) return fail(error, *arr->get(i), itemName, "must not be empty");
        if (!noSeparator(*arr->get(i), itemName, item, ',', error)) return false;
        if (i > 0) out += ',';
        out += item;
      }
      return checkLimit(def, value, out, error);
    }
    case Kind::OptionLine:
      if (!packOptionLine(value, name, out, error)) return false;
      return checkLimit(def, value, out, error);
    case Kind::ClassPath:
      return packLetterList(def, value, kClassPathTypes, true, out, error);
    case Kind::JvmLocations:
      return packLetterList(def, value, kLocationTypes, false, out, error);
    // Each entry holds only a path; the paths are joined with ';'.
    case Kind::LibraryDirs: {
      const toml::array* arr = value.as_array();
      if (!arr) return fail(error, value, name, std::string("expected an array of tables, found ") + typeName(value));
      out.clear();
      for (size_t i = 0; i < arr->size(); ++i) {
        const std::string setting = name + "[" + std::to_string(i) + "]";
        const toml::table* entry = arr->get(i)->as_table();
        if (!entry) return fail(error, *arr->get(i), setting, std::string("expected a table, found ") + typeName(*arr->get(i)));
        if (!checkFields(*entry, setting, {"path"}, error)) return false;
        std::string path;
        bool present = false;
        if (!stringField(*entry, "path", setting, true, path, present, error)) return false;
        if (path.empty()) return fail(error, *entry->get("path"), setting + ".path", "must not be empty");
        if (!noSeparator(*entry->get("path"), setting + ".path", path, ';', error)) return false;
        if (i > 0) out += ';';
        out += path;
      }
      return checkLimit(def, value, out, error);
    }
  }
  // Reached only for a Kind value that none of the cases above handles.
  return fail(error, value, name, "unsupported setting");
}

std::optional<std::unique_ptr<toml::node>> unpackSetting(const SettingDef& def, const std::string& text) {
  std::unique_ptr<toml::node> node;
  switch (def.kind) {
    case Kind::Text:
    case Kind::OptionLine:
      node = stringNode(text);
      break;
    case Kind::Flag:
      // Any text but exactly "0" or "1" is unreadable as a flag.
      if (text != "0" && text != "1") return std::nullopt;
      node.reset(new toml::value<bool>(text == "1"));
      break;
    case Kind::Number: {
      int64_t v = 0;
      if (!parseCanonicalInt(text, v)) return std::nullopt;
      node.reset(new toml::value<int64_t>(v));
      break;
    }
    case Kind::LauncherKind: {
      static const std::pair<const char*, const char*> kinds[] = {
          {"0", "service"}, {"1", "windowed"}, {"4", "auto-start-service"}, {"5", "message-box"}};
      // The codes differ, so at most one matches. "4" reads as "auto-start-service", and a
      // canonical number without a name, such as "7", reads as the integer 7.
      for (const auto& [code, k] : kinds) {
        if (text == code) node.reset(new toml::value<std::string>(k));
      }
      int64_t v = 0;
      if (!node && parseCanonicalInt(text, v)) node.reset(new toml::value<int64_t>(v));
      if (!node) return std::nullopt;
      break;
    }
    case Kind::Flavour:
      if (text == "e") {
        node.reset(new toml::value<std::string>("wendle"));
      } else if (text == "i") {
        node.reset(new toml::value<std::string>("strandix"));
      } else {
        return std::nullopt;
      }
      break;
    case Kind::NameList: {
      auto* arr = new toml::array();
      node.reset(arr);
      size_t start = 0;
      // Empty text gives an empty array. "a,,b" gives three items, one of them empty; packSetting
      // rejects the empty item, so the check below returns nullopt.
      while (!text.empty()) {
        size_t comma = text.find(',', start);
        arr->push_back(utf8FromSettingsText(text.substr(start, comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      break;
    }
    case Kind::ClassPath:
    case Kind::JvmLocations:
    case Kind::LibraryDirs: {
      auto* arr = new toml::array();
      node.reset(arr);
      size_t start = 0;
      // "A1lib/a.jar" reads as archive, path lib/a.jar, required true. For a location type without
      // a field any text after the letter is dropped: "Sx" reads as {type="search_path"}, which
      // packs to "S", so the check below rejects it.
      while (!text.empty()) {
        size_t semi = text.find(';', start);
        std::string entry = text.substr(start, semi - start);
        toml::table t;
        if (def.kind == Kind::LibraryDirs) {
          t.insert("path", utf8FromSettingsText(entry));
        } else {
          bool cp = def.kind == Kind::ClassPath;
          const Letter* l = entry.empty() ? nullptr
                            : cp          ? letterByChar(kClassPathTypes, entry[0])
                                          : letterByChar(kLocationTypes, entry[0]);
          if (!l || (cp && (entry.size() < 2 || (entry[1] != '0' && entry[1] != '1')))) return std::nullopt;
          std::string rest = entry.substr(cp ? 2 : 1);
          t.insert("type", l->name);
          if (l->field) t.insert(l->field, utf8FromSettingsText(rest));
          if (cp) t.insert("required", entry[1] == '1');
        }
        arr->push_back(std::move(t));
        if (semi == std::string::npos) break;
        start = semi + 1;
      }
      break;
    }
  }
  // Only a value that packs back to the very same bytes is readable.
  std::string again;
  PackError ignored;
  // The repacked text must equal the stored text byte for byte; the pack error itself is
  // discarded.
  if (!packSetting(def, *node, again, ignored) || again != text) return std::nullopt;
  return node;
}

}  // namespace wendle::gen
