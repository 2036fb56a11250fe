// The report of the diagnose run mode, written as it is gathered: one writer
// for both forms, so that the text and the JSON object hold the same facts.
// The text is indented "name: value" lines (names in words, lists with "- ");
// the JSON form is one object whose every character outside printable ASCII
// is escaped, so that any code page reads it.
#pragma once

#include <string>
#include <vector>

namespace wendle {

class DiagnosisWriter {
 public:
  explicit DiagnosisWriter(bool json) : json_(json) { out_ = json ? L"{" : L""; }

  void field(const char* name, const std::wstring& value);
  // Text in the ANSI code page (converted by the Windows side: win/Diagnose.cpp).
  void field(const char* name, const std::string& value);
  void flag(const char* name, bool value);
  // A member that is absent: null, or "none" in the text.
  void none(const char* name);
  // A named list; items are texts or objects (beginItem .. endItem).
  void beginList(const char* name);
  void item(const std::wstring& value);
  void beginItem();
  void endItem() { close(L'}'); }
  void endList() { close(L']'); }
  // A named object.
  void beginObject(const char* name);
  void endObject() { close(L'}'); }
  // The whole report; closes the JSON object.
  std::wstring finish();

 private:
  void key(const char* name);
  void close(wchar_t bracket);
  void quoted(const std::wstring& text);

  bool json_;
  std::wstring out_;
  int depth_ = 0;
  bool dash_ = false;  // the next text line starts an item
};

// The class path elements of the assembled VM options, in order (none when no
// option sets the class path). A ';' byte is never part of a double-byte character.
std::vector<std::string> classPathElements(const std::vector<std::string>& vmOptions);

// The executable a service command line names: the text inside leading quotes,
// else the text up to the first blank.
std::string commandLineExecutable(const std::string& commandLine);

}  // namespace wendle
