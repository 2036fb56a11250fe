// A directory in which the launcher may create files: eleven candidates tried
// in a fixed order, each tested by creating and removing a directory inside
// it. Nothing is cached; every call walks the list again. Implemented for
// Windows in fs/win/TempDir.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include "base/Text.h"

namespace wendle {

// A candidate longer than this many characters is skipped.
constexpr size_t kTempPathLimit = kTextBufferSize;

// The first usable candidate; ends the launcher with message 1015 when none is.
// In a service process a candidate is usable only when its owner is the
// process's account, SYSTEM, Administrators or TrustedInstaller.
std::string chooseTempDir();
// The same with the wide functions; empty when none is usable, and then the
// launcher ends with message 1015 when failWhenNone is set.
std::wstring chooseTempDirW(bool failWhenNone);

// A unique file path in chooseTempDir's directory, always of an empty file
// that this call created and that stays to reserve the name. Normally Windows
// creates it (prefix "wdl"); when that fails, reserveFallbackName makes it.
// Empty when no file could be created.
std::string makeTempFileName();

// Creates the file path only when it does not exist yet; false with the
// system's error code otherwise.
using ExclusiveCreateFn = std::function<bool(const std::string& path, uint32_t& lastError)>;
// "<dir>wdl<n>" with n drawn from the system's random source (0 to 32767) and
// created through create; a name that exists makes it draw again, up to
// kFallbackDraws times. Empty when no name could be created.
constexpr int kFallbackDraws = 100;
std::string reserveFallbackName(const std::string& dirWithSeparator, const ExclusiveCreateFn& create);
// The launcher's ExclusiveCreateFn: CreateFileA with CREATE_NEW.
bool createNewFile(const std::string& path, uint32_t& lastError);

// create: make the last path component first. ansiTest: refuse a directory
// whose long name the ANSI code page cannot represent ("?" in the narrow form).
bool isUsableTempDir(const std::string& dir, bool create, bool ansiTest);
bool isUsableTempDirW(const std::wstring& dir, bool create, bool ansiTest);

// True when the directory "<dir>\wdl_w_testdir" can be created (and is removed
// again). When that name exists and is not an empty directory that can be
// removed, a name of this call's own is tried instead, and the entry is left
// alone.
bool isWritableDir(const std::string& dir);
bool isWritableDirW(const std::wstring& dir);

}  // namespace wendle
