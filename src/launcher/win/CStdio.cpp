// MinGW-w64 routes the C++ program's printf family to its own C99 formatter,
// which links its floating-point conversion code (about 20 KB) into the
// launcher for a few lines of plain text. The launcher executable alone
// (tests keep the library's) sends these two entry points to the system C
// runtime's formatter instead, with the C99 results kept: the full length is
// returned and the output is always terminated. The launcher formats only
// text and integers this way; for floating-point conversions the system
// formatter writes three exponent digits where C99 writes at least two.
//
// No <stdio.h> here: its inline wrappers carry the same names.
#include <cstdarg>
#include <cstddef>

extern "C" {

int _vscprintf(const char* format, va_list args);
int _vsnprintf(char* buffer, size_t count, const char* format, va_list args);
int vfprintf(void* stream, const char* format, va_list args);

int __mingw_vsnprintf(char* buffer, size_t size, const char* format, va_list args) {
  va_list counting;
  va_copy(counting, args);
  int length = _vscprintf(format, counting);
  va_end(counting);
  if (length < 0 || buffer == nullptr || size == 0) return length;
  size_t written = static_cast<size_t>(length) < size ? static_cast<size_t>(length) : size - 1;
  _vsnprintf(buffer, written, format, args);
  buffer[written] = '\0';
  return length;
}

int __mingw_vfprintf(void* stream, const char* format, va_list args) { return vfprintf(stream, format, args); }

}  // extern "C"
