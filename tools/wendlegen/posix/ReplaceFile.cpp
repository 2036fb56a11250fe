/*
 * Moves a finished file over its target with std::rename; on failure the message names both paths
 * and the errno text.
 */
#include "ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace wendle::gen {

bool replaceFile(const std::string& from, const std::string& to, std::string& error) {
  // rename(2) replaces the target atomically.
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  error = "cannot rename " + from + " to " + to + ": " + std::strerror(errno);
  return false;
}

}  // namespace wendle::gen
