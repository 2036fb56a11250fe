// Moving a finished output over the previous one in one step, so that a failed
// build never leaves the previous executable gone.
#pragma once

#include <string>

namespace wendle::gen {

// Renames from to to, replacing an existing to. Paths are narrow text of the file
// functions (UTF-8; see Text.h). On failure returns false with error set.
bool replaceFile(const std::string& from, const std::string& to, std::string& error);

}  // namespace wendle::gen
