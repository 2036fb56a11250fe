/*
 * Builds the names of the instance-guard semaphore: a namespace prefix, the instance key with
 * backslashes and blanks replaced, an optional decimal number, and a hashed shortening for names
 * past the system's object-name limit. claimNumberedName feeds numbered names to a caller-supplied
 * attempt until one is free or the highest number is reached.
 */
#include "instance/InstanceGuard.h"

#include "base/Format.h"

namespace wendle {

std::optional<std::string> instanceSemaphoreName;

std::string semaphoreNamespace(bool global) {
  return global ? "Global\\" : "Local\\";
}

std::string sanitiseInstanceKey(const std::string& key, const LeadBytePredicate& isLead) {
  std::string out = key;
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    // An empty predicate marks no lead bytes, so every byte is tested; a lead byte in the last
    // position steps i past the end and the loop ends.
    if (isLead && isLead(c)) {
      ++i;  // the trail byte belongs to this character
      continue;
    }
    if (c == '\\' || c == ' ') out[i] = '_';
  }
  return out;
}

std::optional<std::string> semaphoreName(const std::string& base, std::optional<uint32_t> number) {
  std::string name = base;
  if (number) name += formatA("%u", static_cast<unsigned>(*number));
  // The +1 counts the terminator, so the longest accepted name has kSemaphoreNameLimit - 1 bytes.
  if (name.size() + 1 > kSemaphoreNameLimit) return std::nullopt;
  return name;
}

std::wstring shortenObjectName(const std::wstring& name) {
  if (name.size() <= kObjectNameLimit) return name;
  // FNV-1a over the UTF-16 units: stable across builds and machines.
  uint64_t hash = 14695981039346656037ull;
  for (wchar_t unit : name) {
    hash ^= static_cast<uint16_t>(unit);
    hash *= 1099511628211ull;
  }
  const size_t hashDigits = 16;
  // With the limit of 259, keep is 259 - 1 - 16 = 242 head units, then '~' and 16 digits make 259.
  size_t keep = kObjectNameLimit - 1 - hashDigits;
  wchar_t last = name[keep - 1];
  // Dropping the high surrogate leaves its pair whole and the result one unit shorter, 258.
  if (last >= 0xD800 && last <= 0xDBFF) --keep;  // a high surrogate without its pair
  std::wstring out = name.substr(0, keep);
  out += L'~';
  // The 64-bit hash is written most significant nibble first, in lower-case hexadecimal.
  for (int shift = 60; shift >= 0; shift -= 4) out += L"0123456789abcdef"[(hash >> shift) & 0xF];
  return out;
}

std::optional<std::string> claimNumberedName(const std::string& base, const SemaphoreAttempt& attempt) {
  for (uint32_t n = 0;; ++n) {
    std::optional<std::string> name = semaphoreName(base, n);
    if (!name) return std::nullopt;
    // The name at kHighestInstanceNumber is returned even when its semaphore existed; the attempt
    // is not called again.
    if (!attempt(*name) || n >= kHighestInstanceNumber) return name;
  }
}

}  // namespace wendle
