#include "platform/posix/RegistryHive.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstdio>

#include "platform/HexDigit.h"
#include "platform/Text.h"
#include "platform/Trim.h"

namespace platform {
namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::wstring_view kRootName = L"HKEY_LOCAL_MACHINE";
// Hex data lines are wrapped before this column, as the registry editor does.
constexpr size_t kHexLineWidth = 77;

wchar_t foldCase(wchar_t c) {
  if (c < 0x80) return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
  // A fixed locale, so that every process matches names alike whatever locale it runs in.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  return utf8 ? static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), utf8)) : c;
}

std::wstring foldedName(std::wstring_view name) {
  std::wstring out(name);
  for (auto& c : out) c = foldCase(c);
  return out;
}

bool isScalarValue(wchar_t wc) {
  auto c = static_cast<uint32_t>(wc);
  return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

constexpr std::string_view kBlanks = " \t";
// A line's end may hold a CR as well, from a file with CR LF line ends.
constexpr std::string_view kLineEndBlanks = " \t\r";

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Parses 1 to 8 hex digits that make up the whole text.
std::optional<uint32_t> parseHexNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : digits) {
    int d = hexDigitValue(c);
    if (d < 0) return std::nullopt;
    value = (value << 4) | static_cast<uint32_t>(d);
  }
  return value;
}

// The text of a string value that can be written between quotes and reads back to the very
// same bytes: exactly one terminating null, no line breaks, well-formed UTF-16.
std::optional<std::wstring> quotableText(const RegValue& value) {
  if (value.type != RegType::Sz) return std::nullopt;
  auto text = value.text();
  if (!text || RegValue::string(*text).data != value.data) return std::nullopt;
  if (text->find_first_of(L"\r\n") != std::wstring::npos) return std::nullopt;
  return text;
}

void appendQuoted(std::string& out, std::wstring_view text) {
  out += '"';
  // UTF-8 never holds '\\' or '"' inside a multi-byte sequence, so escaping bytes is safe.
  for (char c : toUtf8(text)) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

void appendHexBytes(std::string& out, size_t lineStart, const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  size_t column = out.size() - lineStart;
  for (size_t i = 0; i < bytes.size(); ++i) {
    size_t itemWidth = i + 1 < bytes.size() ? 3 : 2;
    if (i > 0 && column + itemWidth > kHexLineWidth) {
      out += "\\\n  ";
      column = 2;
    }
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0xF];
    if (i + 1 < bytes.size()) out += ',';
    column += itemWidth;
  }
}

void appendValueLine(std::string& out, const HiveValue& v) {
  size_t lineStart = out.size();
  if (v.name.empty()) out += '@'; else appendQuoted(out, v.name);
  out += '=';
  if (auto text = quotableText(v.value)) {
    appendQuoted(out, *text);
  } else if (v.value.type == RegType::Dword && v.value.data.size() == 4) {
    const auto& d = v.value.data;
    char digits[16];
    std::snprintf(digits, sizeof digits, "dword:%08x",
                  static_cast<unsigned>(d[0] | (d[1] << 8) | (d[2] << 16) | (uint32_t{d[3]} << 24)));
    out += digits;
  } else {
    if (v.value.type == RegType::Binary) {
      out += "hex:";
    } else {
      char prefix[24];
      std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(v.value.type));
      out += prefix;
    }
    appendHexBytes(out, lineStart, v.value.data);
  }
  out += '\n';
}

void appendSection(std::string& out, const std::string& path, const HiveKey& key) {
  out += '[';
  out += path;
  out += "]\n";
  for (const auto& v : key.values()) appendValueLine(out, v);
  out += '\n';
}

void appendTree(std::string& out, const std::string& parentPath, const HiveKey& key) {
  std::string path = parentPath + '\\' + toUtf8(key.name());
  appendSection(out, path, key);
  for (const auto& sub : key.subkeys()) appendTree(out, path, sub);
}

// Reads the text line by line; every fault names the line it was found on.
class HiveParser {
 public:
  HiveParser(std::string_view text, Hive& hive, HiveError& error)
      : rest_(text), hive_(hive), error_(error) {}

  bool run() {
    if (rest_.substr(0, 2) == "\xFE\xFF") {
      lineNumber_ = 1;
      return fail("big-endian UTF-16 text; a .reg file is UTF-8, or UTF-16LE after its byte order mark");
    }
    if (rest_.substr(0, 2) == "\xFF\xFE") {
      if (!decodeUtf16()) return false;
    } else if (rest_.substr(0, 3) == "\xEF\xBB\xBF") {
      rest_.remove_prefix(3);
    }
    if (!checkEncoding()) return false;
    bool headerSeen = false;
    while (nextLine()) {
      if (line_.empty() || line_[0] == ';') continue;
      if (!headerSeen) {
        if (line_ != kHeader) return fail("expected \"" + std::string(kHeader) + "\" as the first line");
        headerSeen = true;
      } else if (line_[0] == '[') {
        if (!parseKeyLine()) return false;
      } else if (line_[0] == '@' || line_[0] == '"') {
        if (!parseValueLine()) return false;
      } else {
        return fail("expected a [key] line or a value line");
      }
    }
    return true;
  }

 private:
  bool fail(std::string message) {
    error_.line = lineNumber_;
    error_.message = std::move(message);
    return false;
  }

  // The registry editor's own form, UTF-16LE after its byte order mark, is read on as UTF-8.
  bool decodeUtf16() {
    std::wstring wide;
    size_t decoded = fromUtf16le(rest_.substr(2), wide);
    if (decoded != rest_.size() - 2) {
      lineNumber_ = 1 + static_cast<size_t>(std::count(wide.begin(), wide.end(), L'\n'));
      return fail("text that is not UTF-16");
    }
    decoded_ = toUtf8(wide);
    rest_ = decoded_;
    return true;
  }

  // Every byte must be UTF-8 and none a null, which no name or text can hold.
  bool checkEncoding() {
    size_t line = 1;
    for (size_t i = 0; i < rest_.size();) {
      if (rest_[i] == '\n') ++line;
      if (rest_[i] == '\0') {
        lineNumber_ = line;
        return fail("a null character");
      }
      const CodePointStep step = stepUtf8(rest_, i);
      if (!step.valid) {
        lineNumber_ = line;
        return fail("text that is not UTF-8");
      }
      i += step.length;
    }
    return true;
  }

  // The next line without its line break and surrounding blanks.
  bool nextLine() {
    if (rest_.empty() && ended_) return false;
    size_t end = rest_.find('\n');
    std::string_view line = rest_.substr(0, end);
    if (end == std::string_view::npos) {
      rest_ = {};
      ended_ = true;
    } else {
      rest_.remove_prefix(end + 1);
      if (rest_.empty()) ended_ = true;
    }
    ++lineNumber_;
    line_ = trimBack(trimFront(line, kBlanks), kLineEndBlanks);
    return true;
  }

  bool parseKeyLine() {
    if (line_.back() != ']') return fail("a key line must end with ']'");
    std::string_view inner = line_.substr(1, line_.size() - 2);
    bool removal = !inner.empty() && inner.front() == '-';
    if (removal) inner.remove_prefix(1);
    std::wstring path = fromUtf8(inner);
    std::wstring_view below(path);
    if (!namesEqual(below.substr(0, kRootName.size()), kRootName) ||
        (below.size() > kRootName.size() && below[kRootName.size()] != L'\\')) {
      return fail("keys must lie under HKEY_LOCAL_MACHINE");
    }
    below.remove_prefix(std::min(below.size(), kRootName.size() + 1));
    auto names = splitKeyPath(below);
    if (!names || (names->empty() && path.size() > kRootName.size())) {
      return fail("an empty, overlong or invalid key name, or keys nested deeper than " +
                  std::to_string(kMaxKeyDepth) + " levels");
    }
    if (removal) {
      if (names->empty()) return fail("HKEY_LOCAL_MACHINE itself cannot be removed");
      hive_.deleteKey(*names);
      key_ = nullptr;
    } else {
      key_ = &hive_.createKey(*names);
    }
    inKeySection_ = true;
    return true;
  }

  bool parseValueLine() {
    if (!inKeySection_) return fail("a value line before any [key] line");
    if (!key_) return fail("a value line in the section of a removed key");
    size_t pos = 0;
    std::string name;
    if (line_[0] == '@') {
      pos = 1;
    } else if (!parseQuoted(line_, pos, name)) {
      return false;
    } else if (name.find('\n') != std::string::npos) {
      return fail("a value name cannot hold a line break");
    }
    std::string_view rest = trimFront(line_.substr(pos), kBlanks);
    if (rest.empty() || rest.front() != '=') return fail("expected '=' after the value name");
    std::string_view data = trimFront(rest.substr(1), kBlanks);
    std::wstring wideName = fromUtf8(name);

    if (data == "-") {
      key_->deleteValue(wideName);
      return true;
    }
    RegValue value;
    if (!data.empty() && data[0] == '"') {
      size_t end = 0;
      std::string text;
      if (!parseQuoted(data, end, text)) return false;
      if (end != data.size()) return fail("unexpected text after the closing '\"'");
      value = RegValue::string(fromUtf8(text));
    } else if (startsWithNoCase(data, "dword:")) {
      auto number = parseHexNumber(data.substr(6));
      if (!number) return fail("dword: needs 1 to 8 hex digits and nothing after them");
      value = RegValue::dword(*number);
    } else if (startsWithNoCase(data, "hex")) {
      if (!parseHexValue(data.substr(3), value)) return false;
    } else {
      return fail("unrecognised value data; expected \"text\", dword:, hex: or hex(N):");
    }
    key_->setValue(wideName, value);
    return true;
  }

  // A quoted text starting at `pos`, with \\, \" and \n (a line feed, as some exporters
  // write it) as its only escapes; `pos` ends past the closing quote.
  bool parseQuoted(std::string_view text, size_t& pos, std::string& out) {
    ++pos;
    while (pos < text.size()) {
      char c = text[pos++];
      if (c == '"') return true;
      if (c == '\\') {
        if (pos == text.size()) break;
        char escaped = text[pos++];
        if (escaped == 'n') {
          c = '\n';
        } else if (escaped == '\\' || escaped == '"') {
          c = escaped;
        } else {
          return fail(std::string("unknown escape \\") + escaped + " in a quoted text");
        }
      }
      out += c;
    }
    return fail("a quoted text without its closing '\"'");
  }

  // After "hex": an optional "(type)", then ':' and the bytes.
  bool parseHexValue(std::string_view rest, RegValue& value) {
    value.type = RegType::Binary;
    if (!rest.empty() && rest[0] == '(') {
      size_t close = rest.find(')');
      auto type = close == std::string_view::npos ? std::nullopt : parseHexNumber(rest.substr(1, close - 1));
      if (!type) return fail("hex(N): needs a type of 1 to 8 hex digits");
      value.type = static_cast<RegType>(*type);
      rest.remove_prefix(close + 1);
    }
    if (rest.empty() || rest[0] != ':') return fail("expected ':' after hex or hex(N)");
    rest.remove_prefix(1);
    return parseBytes(rest, value.data);
  }

  // Comma-separated bytes of one or two hex digits; a backslash that ends a line continues
  // the list on the next line.
  bool parseBytes(std::string_view segment, std::vector<uint8_t>& out) {
    enum class Expect { ByteOrEnd, CommaOrEnd, Byte } expect = Expect::ByteOrEnd;
    size_t pos = 0;
    for (;;) {
      pos = std::min(segment.find_first_not_of(kBlanks, pos), segment.size());
      if (pos == segment.size()) {
        if (expect == Expect::Byte) return fail("expected a hex byte after ','");
        return true;
      }
      char c = segment[pos];
      if (c == '\\' && pos + 1 == segment.size()) {
        if (!nextLine()) return fail("the last line ends with a continuation '\\'");
        segment = line_;
        pos = 0;
        continue;
      }
      if (expect == Expect::CommaOrEnd) {
        if (c != ',') return fail("expected ',' between hex bytes");
        ++pos;
        expect = Expect::Byte;
        continue;
      }
      size_t digits = 0;
      unsigned byte = 0;
      while (pos < segment.size() && hexDigitValue(segment[pos]) >= 0) {
        byte = (byte << 4) | static_cast<unsigned>(hexDigitValue(segment[pos]));
        ++pos;
        if (++digits > 2) return fail("a hex byte has at most two digits");
      }
      if (digits == 0) return fail("expected a hex byte");
      out.push_back(static_cast<uint8_t>(byte));
      expect = Expect::CommaOrEnd;
    }
  }

  std::string_view rest_;
  std::string decoded_;  // the text of a UTF-16 file
  bool ended_ = false;
  std::string_view line_;
  size_t lineNumber_ = 0;
  Hive& hive_;
  HiveError& error_;
  HiveKey* key_ = nullptr;
  bool inKeySection_ = false;
};

}  // namespace

bool isValidValueName(std::wstring_view name) {
  for (wchar_t c : name) {
    if (c == L'\0' || c == L'\n' || !isScalarValue(c)) return false;
  }
  return true;
}

bool isValidKeyName(std::wstring_view name) {
  return !name.empty() && name.size() <= kMaxKeyNameLength &&
         name.find(L'\\') == std::wstring_view::npos && isValidValueName(name);
}

bool namesEqual(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && foldCase(a[i]) != foldCase(b[i])) return false;
  }
  return true;
}

std::optional<std::vector<std::wstring>> splitKeyPath(std::wstring_view path) {
  std::vector<std::wstring> names;
  if (path.empty()) return names;
  for (;;) {
    size_t end = path.find(L'\\');
    std::wstring_view name = path.substr(0, end);
    if (!isValidKeyName(name) || names.size() == kMaxKeyDepth) return std::nullopt;
    names.emplace_back(name);
    if (end == std::wstring_view::npos) return names;
    path.remove_prefix(end + 1);
  }
}

const RegValue* HiveKey::findValue(std::wstring_view name) const {
  auto it = valueIndex_.find(foldedName(name));
  return it == valueIndex_.end() ? nullptr : &it->second->value;
}

void HiveKey::setValue(std::wstring_view name, const RegValue& value) {
  auto [it, inserted] = valueIndex_.try_emplace(foldedName(name));
  if (inserted) {
    values_.push_back(HiveValue{std::wstring(name), value});
    it->second = std::prev(values_.end());
  } else {
    it->second->value = value;
  }
}

bool HiveKey::deleteValue(std::wstring_view name) {
  auto it = valueIndex_.find(foldedName(name));
  if (it == valueIndex_.end()) return false;
  values_.erase(it->second);
  valueIndex_.erase(it);
  return true;
}

const HiveKey* HiveKey::findSubkey(std::wstring_view name) const {
  auto it = subkeyIndex_.find(foldedName(name));
  return it == subkeyIndex_.end() ? nullptr : &*it->second;
}

HiveKey* HiveKey::findSubkey(std::wstring_view name) {
  auto it = subkeyIndex_.find(foldedName(name));
  return it == subkeyIndex_.end() ? nullptr : &*it->second;
}

HiveKey& HiveKey::createSubkey(std::wstring_view name) {
  auto [it, inserted] = subkeyIndex_.try_emplace(foldedName(name));
  if (inserted) {
    subkeys_.emplace_back(std::wstring(name));
    it->second = std::prev(subkeys_.end());
  }
  return *it->second;
}

bool HiveKey::deleteSubkey(std::wstring_view name) {
  auto it = subkeyIndex_.find(foldedName(name));
  if (it == subkeyIndex_.end()) return false;
  subkeys_.erase(it->second);
  subkeyIndex_.erase(it);
  return true;
}

bool HiveKey::operator==(const HiveKey& other) const {
  return name_ == other.name_ && values_ == other.values_ && subkeys_ == other.subkeys_;
}

bool Hive::parse(std::string_view text, Hive& out, HiveError& error) {
  out = Hive();
  return out.merge(text, error);
}

bool Hive::merge(std::string_view text, HiveError& error) { return HiveParser(text, *this, error).run(); }

std::string Hive::format() const {
  std::string out(kHeader);
  out += "\n\n";
  std::string rootPath = toUtf8(root_.name());
  if (!root_.values().empty()) appendSection(out, rootPath, root_);
  for (const auto& sub : root_.subkeys()) appendTree(out, rootPath, sub);
  return out;
}

std::optional<std::string> Hive::format(const std::vector<std::wstring>& path) const {
  if (path.empty()) return format();
  std::string parentPath = toUtf8(root_.name());
  const HiveKey* key = &root_;
  for (const auto& name : path) {
    if (key != &root_) parentPath += '\\' + toUtf8(key->name());
    key = key->findSubkey(name);
    if (key == nullptr) return std::nullopt;
  }
  std::string out(kHeader);
  out += "\n\n";
  appendTree(out, parentPath, *key);
  return out;
}

std::string toRegistryEditorForm(std::string_view text) {
  std::wstring lines;
  for (wchar_t c : fromUtf8(text)) {
    if (c == L'\n') lines += L'\r';
    lines += c;
  }
  return "\xFF\xFE" + toUtf16le(lines);
}

const HiveKey* Hive::findKey(const std::vector<std::wstring>& path) const {
  const HiveKey* key = &root_;
  for (const auto& name : path) {
    key = key->findSubkey(name);
    if (key == nullptr) return nullptr;
  }
  return key;
}

HiveKey& Hive::createKey(const std::vector<std::wstring>& path) {
  HiveKey* key = &root_;
  for (const auto& name : path) key = &key->createSubkey(name);
  return *key;
}

bool Hive::deleteKey(const std::vector<std::wstring>& path) {
  if (path.empty()) return false;
  HiveKey* parent = &root_;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    parent = parent->findSubkey(path[i]);
    if (parent == nullptr) return false;
  }
  return parent->deleteSubkey(path.back());
}

}  // namespace platform
