#pragma once
// The hive's content as a tree of keys under HKEY_LOCAL_MACHINE, and its .reg text form
// ("Windows Registry Editor Version 5.00"). The hive's own text is UTF-8 with LF line ends.
// Reading takes what the registry editor takes (UTF-16LE after a byte order mark, blank lines,
// ';' comments, CRLF, line continuations, key and value deletions) and the \n escape that
// some exporters write in strings; writing gives one canonical form that reads back to the
// same tree.
#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Registry.h"

namespace platform {

// Keys nest at most this deep below the root, and a key name has at most this many
// characters, as on Windows. The limits also bound the recursion over the tree and the size
// of the text that a tree formats to.
inline constexpr size_t kMaxKeyDepth = 512;
inline constexpr size_t kMaxKeyNameLength = 255;

// A value name the hive can hold: no null, no line feed, only Unicode scalar values.
bool isValidValueName(std::wstring_view name);
// A key name likewise, and neither empty, nor too long, nor holding a backslash.
bool isValidKeyName(std::wstring_view name);
// Compares names without regard to case, the same way in every process whatever its locale.
bool namesEqual(std::wstring_view a, std::wstring_view b);
// L"Software\\Talvern" -> {L"Software", L"Talvern"}; L"" is the root. nullopt when a key
// name is invalid or the path nests too deep.
std::optional<std::vector<std::wstring>> splitKeyPath(std::wstring_view path);

struct HiveValue {
  std::wstring name;  // empty: the key's unnamed value
  RegValue value;
  bool operator==(const HiveValue&) const = default;
};

// One key: its values and subkeys in the order first written, each found by its name without
// regard to case in constant time, so that a large hive still reads in linear time.
// Movable, not copyable (the indexes point into the lists).
class HiveKey {
 public:
  explicit HiveKey(std::wstring name) : name_(std::move(name)) {}
  HiveKey(HiveKey&&) = default;
  HiveKey& operator=(HiveKey&&) = default;

  const std::wstring& name() const { return name_; }
  const std::list<HiveValue>& values() const { return values_; }
  const std::list<HiveKey>& subkeys() const { return subkeys_; }

  const RegValue* findValue(std::wstring_view name) const;
  // Replaces the data of an existing value (keeping its name's case and place) or appends.
  void setValue(std::wstring_view name, const RegValue& value);
  bool deleteValue(std::wstring_view name);

  const HiveKey* findSubkey(std::wstring_view name) const;
  HiveKey* findSubkey(std::wstring_view name);
  HiveKey& createSubkey(std::wstring_view name);
  bool deleteSubkey(std::wstring_view name);

  // Same names (exact case), values and subkeys in the same order.
  bool operator==(const HiveKey& other) const;

 private:
  std::wstring name_;
  std::list<HiveValue> values_;
  std::unordered_map<std::wstring, std::list<HiveValue>::iterator> valueIndex_;
  std::list<HiveKey> subkeys_;
  std::unordered_map<std::wstring, std::list<HiveKey>::iterator> subkeyIndex_;
};

struct HiveError {
  size_t line = 0;
  std::string message;
};

class Hive {
 public:
  // False, with the line and the fault, when the text is malformed; `out` is then unusable.
  // A text with nothing but blank lines and comments is an empty hive.
  static bool parse(std::string_view text, Hive& out, HiveError& error);
  // Applies a .reg text to this hive as the registry editor imports one: keys and values are
  // added or replaced, removals applied. False, with the line and the fault, when the text is
  // malformed; the hive may then hold part of the text's changes.
  bool merge(std::string_view text, HiveError& error);
  std::string format() const;
  // The text of the key at `path` with its subkeys (the root: the whole hive, as format()
  // gives it); nullopt when the key is missing.
  std::optional<std::string> format(const std::vector<std::wstring>& path) const;

  const HiveKey& root() const { return root_; }
  const HiveKey* findKey(const std::vector<std::wstring>& path) const;
  HiveKey& createKey(const std::vector<std::wstring>& path);
  // False when the key is missing. The root cannot be removed.
  bool deleteKey(const std::vector<std::wstring>& path);

  bool operator==(const Hive& other) const { return root_ == other.root_; }

 private:
  HiveKey root_{L"HKEY_LOCAL_MACHINE"};
};

// A .reg text of ours in the form the registry editor writes its files: UTF-16LE after a
// byte order mark, lines ended by CR LF.
std::string toRegistryEditorForm(std::string_view text);

}  // namespace platform
