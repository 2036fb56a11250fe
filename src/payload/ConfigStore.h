// Room payload (above fs): the payload appended to the executable, its reader
// and writer, the configuration store, the locale table, the extraction of
// embedded files into the per-run directory and the removal of leftovers.
//
// The configuration store: the settings table (key to narrow text) and the
// messages table (key to UTF-16 text, adjusted by the locale override sections
// that match the user's locale), filled once from the payload's configuration
// block. An absent key reads as empty text or 0.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/Text.h"
#include "payload/PayloadReader.h"

namespace wendle {

// Key to value, in key order: a sorted vector. A payload holds a few dozen keys,
// written in key order, and a vector costs the launcher far less code than a
// tree would.
template <typename V>
class KeyTable {
 public:
  using value_type = std::pair<int32_t, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  KeyTable() = default;
  KeyTable(std::initializer_list<value_type> items) {
    for (const value_type& item : items) (*this)[item.first] = item.second;
  }

  V& operator[](int32_t key) {
    size_t i = lowerBound(key);
    if (i == items_.size() || items_[i].first != key) items_.insert(items_.begin() + i, value_type(key, V()));
    return items_[i].second;
  }
  iterator find(int32_t key) {
    size_t i = lowerBound(key);
    return i < items_.size() && items_[i].first == key ? items_.begin() + i : items_.end();
  }
  const_iterator find(int32_t key) const {
    size_t i = lowerBound(key);
    return i < items_.size() && items_[i].first == key ? items_.begin() + i : items_.end();
  }
  size_t count(int32_t key) const { return find(key) == end() ? 0 : 1; }
  size_t erase(int32_t key) {
    iterator it = find(key);
    if (it == end()) return 0;
    items_.erase(it);
    return 1;
  }
  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  void clear() { items_.clear(); }

 private:
  // The first place whose key is not less than key.
  size_t lowerBound(int32_t key) const {
    size_t low = 0, high = items_.size();
    while (low < high) {
      size_t mid = low + (high - low) / 2;
      if (items_[mid].first < key)
        low = mid + 1;
      else
        high = mid;
    }
    return low;
  }
  std::vector<value_type> items_;
};

class ConfigStore {
 public:
  KeyTable<std::string> settings;
  KeyTable<std::wstring> messages;
  uint32_t configEndPosition = 0;  // first embedded file record

  void clear();
};

// The process-wide store.
ConfigStore& configStore();

// Reads the configuration block from a reader positioned at the payload's first
// byte: magic, reserved fields, settings, messages, then the locale override
// sections whose prefix matches `locale` (applied in payload order). Sets
// configEndPosition. On failure returns false and errorText receives the text
// to show ("Internal Error: magic" or the reader's own).
// detectedLocale is called between the messages and the sections (the locale
// is detected there) and returns the locale string.
bool loadConfigurationFrom(PayloadReader& reader, ConfigStore& store, std::string (*detectedLocale)(),
                           std::wstring& errorText);

// Receives the configuration block entry by entry, in payload order.
class ConfigBlockVisitor {
 public:
  virtual ~ConfigBlockVisitor() = default;
  virtual void setting(int32_t key, std::string&& value) = 0;
  virtual void message(int32_t key, std::wstring&& value) = 0;
  // After the messages, before the first locale section is read.
  virtual void beforeSections() {}
  virtual void section(const std::string& prefix) = 0;
  // An entry of the section named last.
  virtual void sectionEntry(int32_t key, std::wstring&& value) = 0;
};

// Reads the configuration block from a reader positioned at the payload's first
// byte, handing every entry to visitor; the rule that loadConfigurationFrom
// applies, also for tools that show the block as stored. endPosition receives
// the first byte after the block. On failure errorText receives the text to show.
bool readConfigBlock(PayloadReader& reader, ConfigBlockVisitor& visitor, uint32_t& endPosition,
                     std::wstring& errorText);

// Accessors over the process-wide store.
// The settings value cut to size - 1 characters; a cut logs
// "ERROR: config string %d truncated (%d %d)" with key, size and full length.
std::string getConfigString(int32_t key, int32_t size);
// The whole settings value (empty when absent).
std::string getConfigStringCopy(int32_t key);
// The settings value widened byte by byte, cut to size - 1 units.
std::wstring getConfigWideString(int32_t key, int32_t size);
// The messages-table value (empty when absent), cut to 5999 units.
std::wstring getLocalizedMessage(int32_t key);
// The messages-table value, else the settings value widened (6000-unit limit).
std::wstring getMessage(int32_t key);
// strtol of the settings value read with size 6000, clamped to 32 bits.
int32_t getConfigInt(int32_t key);

// Working buffer size for texts, in characters.

}  // namespace wendle
