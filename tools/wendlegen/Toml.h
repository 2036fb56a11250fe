// toml++ as the generator uses it: no exceptions (parse results are checked), and
// compiled once (TomlImpl.cpp) instead of in every file that includes it.
#pragma once

#ifndef TOML_EXCEPTIONS
#define TOML_EXCEPTIONS 0
#endif
#ifndef TOML_HEADER_ONLY
#define TOML_HEADER_ONLY 0
#endif
// The library's internal checks report to the generator instead of aborting
// (TomlGuard.h); in NDEBUG builds the library drops them, so the inputs known
// to reach them are refused before parsing.
#include "TomlGuard.h"
#ifndef TOML_ASSERT
#define TOML_ASSERT(expr) ((expr) ? static_cast<void>(0) : ::wendle::gen::noteTomlPrecondition(#expr))
#endif
#include <toml++/toml.h>
