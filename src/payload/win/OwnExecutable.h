// The launcher's own executable as a ByteSource: every read is one ReadFile on
// the file handle, every seek an absolute seek with a signed 32-bit distance.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "payload/ByteSource.h"

namespace wendle {

// Opens the running executable (wide long module path) for reading, sharing
// read and write. Returns only on success: a failure logs
// "Could not open %s" and ends the launcher with the media-file error text.
std::unique_ptr<ByteSource> openOwnExecutable();

// Any file as such a ByteSource (opened the same way); null when it cannot be
// opened, with the system's error code in lastError.
std::unique_ptr<ByteSource> openFileSource(const std::wstring& path, uint32_t& lastError);

}  // namespace wendle
