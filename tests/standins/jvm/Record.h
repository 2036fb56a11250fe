// Shared by the stand-in libraries: the record file and the behaviour words,
// both taken from environment variables of the process that loads them.
#pragma once

#include <string>

namespace standin {

// Appends one UTF-8 line to the file named by WENDLE_STANDIN_JVM_RECORD (when
// set); the file is opened and closed per line so a crash keeps what came before.
void record(const std::string& line);
// True when WENDLE_STANDIN_JVM holds the comma-separated word.
bool behaviour(const std::string& word);
// True when WENDLE_STANDIN_JVM holds the word key=value.
bool behaviourValue(const std::string& key, const std::string& value);

std::string utf8(const std::u16string& text);
std::string utf8FromWide(const wchar_t* text, int length = -1);
// Narrow text of the process's ANSI code page as UTF-8.
std::string utf8FromAnsi(const char* text);
// Writes UTF-8 text to the standard output or error handle of the process.
void writeStd(bool error, const std::string& text);

}  // namespace standin
