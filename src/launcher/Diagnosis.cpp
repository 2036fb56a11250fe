/*
 * Builds the diagnose report in one wide string as members are added. Each call writes a key
 * through key() and then its value, either as an indented text line or as a JSON member followed
 * by a comma. The begin calls raise depth_, and close() lowers it again. The free functions take
 * the class path from the VM options and the executable from a service command line.
 */
#include "launcher/Diagnosis.h"

#include "base/Format.h"
#include "windows/VmOptions.h"

namespace wendle {
namespace {
// The class path option is found by this prefix, compared byte for byte and case-sensitively; the
// length leaves out the terminating zero.
constexpr char kClassPathOption[] = "-Djava.class.path=";
constexpr size_t kClassPathOptionLength = sizeof(kClassPathOption) - 1;
}  // namespace

void DiagnosisWriter::quoted(const std::wstring& text) {
  out_ += L'"';
  for (wchar_t c : text) {
    unsigned long v = static_cast<unsigned long>(c);
    // A quote or backslash gets a backslash first and then, being printable, is kept, so '"'
    // becomes \".
    if (c == L'"' || c == L'\\') out_ += L'\\';
    if (v >= 0x20 && v < 0x7F) {
      out_ += c;
      continue;
    }
    if (v > 0xFFFF) {  // a 32-bit wchar_t: a surrogate pair
      v -= 0x10000;
      out_ += formatW(L"\\u%04x", static_cast<unsigned>(0xD800 + (v >> 10)));
      v = 0xDC00 + (v & 0x3FF);
    }
    out_ += formatW(L"\\u%04x", static_cast<unsigned>(v));
  }
  out_ += L'"';
}

// JSON: "name": ; text: the indented name in words ("serviceName" as
// "service name"), or "- " before it when it opens an item.
void DiagnosisWriter::key(const char* name) {
  if (json_) {
    out_ += L'"';
    out_ += widenBytes(name);
    out_ += L"\":";
    return;
  }
  // An item's first key sits one level to the left of the item's depth, so its "- " lines up with
  // the item; the item's later keys use the full depth.
  out_.append(static_cast<size_t>(dash_ ? depth_ - 1 : depth_) * 2, L' ');
  if (dash_) out_ += L"- ";
  dash_ = false;
  for (const char* p = name; *p != 0; ++p) {
    if (*p >= 'A' && *p <= 'Z') out_ += L' ';
    out_ += static_cast<wchar_t>(*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p);
  }
  out_ += L':';
}

void DiagnosisWriter::field(const char* name, const std::wstring& value) {
  key(name);
  if (json_) {
    quoted(value);
    out_ += L',';
  } else {
    out_ += L' ' + value + L'\n';
  }
}

void DiagnosisWriter::flag(const char* name, bool value) {
  key(name);
  out_ += json_ ? (value ? L"true," : L"false,") : (value ? L" yes\n" : L" no\n");
}

void DiagnosisWriter::none(const char* name) {
  key(name);
  out_ += json_ ? L"null," : L" none\n";
}

void DiagnosisWriter::beginList(const char* name) {
  key(name);
  out_ += json_ ? L"[" : L"\n";
  ++depth_;
}

void DiagnosisWriter::item(const std::wstring& value) {
  if (json_) {
    quoted(value);
    out_ += L',';
  } else {
    out_.append(static_cast<size_t>(depth_) * 2, L' ');
    out_ += L"- " + value + L'\n';
  }
}

void DiagnosisWriter::beginItem() {
  if (json_) out_ += L'{';
  dash_ = true;
  ++depth_;
}

void DiagnosisWriter::beginObject(const char* name) {
  key(name);
  out_ += json_ ? L"{" : L"\n";
  ++depth_;
}

// Every JSON value is followed by a comma; the last one in a bracket goes.
void DiagnosisWriter::close(wchar_t bracket) {
  --depth_;
  dash_ = false;
  if (!json_) return;
  // An empty list or object has no comma to drop, so "[" becomes "[]".
  if (out_.back() == L',') out_.pop_back();
  out_ += bracket;
  out_ += L',';
}

std::wstring DiagnosisWriter::finish() {
  if (json_) {
    close(L'}');
    // The comma left after the outer object becomes the report's final newline.
    out_.back() = L'\n';
  }
  return out_;
}

std::vector<std::string> classPathElements(const std::vector<std::string>& vmOptions) {
  std::vector<std::string> elements;
  for (const std::string& option : vmOptions) {
    if (option.compare(0, kClassPathOptionLength, kClassPathOption) != 0) continue;
    elements = splitAtSemicolons(option.substr(kClassPathOptionLength));  // the last setting wins, as in the VM
  }
  return elements;
}

std::string commandLineExecutable(const std::string& commandLine) {
  // Without a closing quote the rest after the opening quote is taken; without a blank the whole
  // line is the executable.
  if (!commandLine.empty() && commandLine[0] == '"') {
    size_t close = commandLine.find('"', 1);
    return commandLine.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  return commandLine.substr(0, commandLine.find(' '));
}

}  // namespace wendle
