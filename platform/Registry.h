#pragma once
// The machine-wide registry, HKEY_LOCAL_MACHINE only, kept in one hive file in the .reg text
// format. Key paths are written below the root, e.g. L"Software\\Talvern" (L"" is the root);
// key and value names match without regard to case and keep the case they were first written
// in. Values keep their type and raw bytes as Windows stores them (a string is UTF-16LE with
// its terminating null), so a read "as 4 bytes whatever the type" behaves as on Windows.
// Writes replace the file atomically under an exclusive lock; a reader never sees half a file.
// Every call returns 0 or an errno value.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class RegType : uint32_t {
  None = 0,
  Sz = 1,
  ExpandSz = 2,
  Binary = 3,
  Dword = 4,
  MultiSz = 7,
  Qword = 11,
};

struct RegValue {
  RegType type = RegType::None;
  std::vector<uint8_t> data;

  static RegValue dword(uint32_t value);
  // A string value with its terminating null, as RegSetValueEx stores it.
  static RegValue string(const std::wstring& text);

  // The data read as a UTF-16LE string up to its first null (or its end); nullopt when the
  // bytes are no such string (odd length, unpaired surrogate). The type is not consulted.
  std::optional<std::wstring> text() const;

  bool operator==(const RegValue&) const = default;
};

class Registry {
 public:
  // The hive named by JEX_REGISTRY, else /var/lib/jex/registry.reg.
  Registry();
  explicit Registry(std::string hivePath);

  const std::string& hivePath() const { return path_; }

  // ENOENT when the key or the value is missing (or the hive is); EBADMSG for a malformed
  // hive; EINVAL for a key path with an empty name in it. With a buffer: EOVERFLOW when the
  // value is larger than `size` (size then tells the size needed), as a read into a fixed
  // buffer fails on Windows; otherwise `size` becomes the value's size. A null buffer only
  // asks for the size.
  int queryValue(const std::wstring& key, const std::wstring& name, RegValue& out) const;
  int queryValue(const std::wstring& key, const std::wstring& name, void* buffer,
                 uint32_t& size, RegType* type = nullptr) const;
  bool keyExists(const std::wstring& key) const;

  // Creates the key (and its parents) as needed. Refuses to rewrite a malformed hive
  // (EBADMSG). A name holding a null or a line feed is refused (EINVAL): the hive could not
  // hold it.
  int setValue(const std::wstring& key, const std::wstring& name, const RegValue& value);
  int createKey(const std::wstring& key);
  // ENOENT when there is nothing to delete.
  int deleteValue(const std::wstring& key, const std::wstring& name);
  // Removes the key with its values and subkeys; the root cannot be removed (EINVAL).
  int deleteKey(const std::wstring& key);

  // The hive's text after a successful parse, normalised; for listing.
  int exportText(std::string& out, std::string& error) const;
  // The key (L"" for the whole hive) with its subkeys as the registry editor writes them to
  // a .reg file: UTF-16LE after a byte order mark, CR LF line ends. ENOENT when the key is
  // missing, EINVAL for an invalid key path; on any other failure `error` says what failed.
  int exportForRegistryEditor(const std::wstring& key, std::string& out, std::string& error) const;
  // Merges a .reg file into the hive as the registry editor imports one: keys and values are
  // added or replaced, removals applied, all in one atomic write or not at all. The file is
  // UTF-8, or UTF-16LE after its byte order mark as the registry editor writes it. EBADMSG
  // when the file or the hive is malformed. On failure `error` says what failed, naming the
  // file (with the line of a fault in it) or the hive.
  int importFile(const std::string& regFile, std::string& error);

  // A message for a result of this registry's calls, naming the hive: for EBADMSG the line
  // and the fault found in the hive as it is now, otherwise the system's text.
  std::string errorText(int result) const;

 private:
  std::string path_;
};

}  // namespace platform
