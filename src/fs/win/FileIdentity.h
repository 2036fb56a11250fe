// A directory's identity (volume and file index), taken without following a
// link, so that a removal can tell whether a path still names the directory
// it made.
#pragma once

#include <cstdint>
#include <string>

namespace wendle {

struct FileIdentity {
  uint32_t volume = 0;
  uint64_t index = 0;
  bool valid = false;
  bool operator==(const FileIdentity& o) const { return valid && o.valid && volume == o.volume && index == o.index; }
};

// The identity of path when it is a directory and not a link (reparse point);
// invalid otherwise.
FileIdentity directoryIdentity(const std::string& path);

}  // namespace wendle
