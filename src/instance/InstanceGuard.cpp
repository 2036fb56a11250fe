#include "instance/InstanceGuard.h"

namespace wendle {

std::optional<std::string> instanceSemaphoreName;

std::string semaphoreNamespace(bool global) {
  return global ? "Global\\" : "Local\\";
}

std::string sanitiseInstanceKey(const std::string& key, const LeadBytePredicate& isLead) {
  std::string out = key;
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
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
  if (number) name += std::to_string(*number);
  if (name.size() + 1 > kSemaphoreNameLimit) return std::nullopt;
  return name;
}

std::optional<std::string> claimNumberedName(const std::string& base, const SemaphoreAttempt& attempt) {
  for (uint32_t n = 0;; ++n) {
    std::optional<std::string> name = semaphoreName(base, n);
    if (!name) return std::nullopt;
    if (!attempt(*name) || n >= kHighestInstanceNumber) return name;
  }
}

}  // namespace wendle
