#include "platform/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <memory>
#include <unordered_set>

#include "platform/OwnedFd.h"
#include "platform/Text.h"
#include "platform/Trim.h"

namespace platform {
namespace {

// Where the bytes come from. The file is read in chunks, so its size never matters.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `size` bytes into `into`; 0 at the end (a read error ends the text too).
  virtual size_t read(char* into, size_t size) = 0;
  // Back to the first byte.
  virtual void rewind() = 0;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes), rest_(bytes) {}
  size_t read(char* into, size_t size) override {
    size_t count = std::min(size, rest_.size());
    std::memcpy(into, rest_.data(), count);
    rest_.remove_prefix(count);
    return count;
  }
  void rewind() override { rest_ = bytes_; }

 private:
  std::string_view bytes_;
  std::string_view rest_;
};

class FileSource : public ByteSource {
 public:
  // O_NONBLOCK so that a FIFO at the path cannot block the open; only regular files are read.
  explicit FileSource(const std::wstring& path)
      : fd_(::open(toUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    struct stat st;
    if (fd_.valid() && (::fstat(fd_.get(), &st) != 0 || !S_ISREG(st.st_mode))) fd_.close();
  }

  size_t read(char* into, size_t size) override {
    if (!fd_.valid()) return 0;
    ssize_t got;
    do {
      got = ::read(fd_.get(), into, size);
    } while (got < 0 && errno == EINTR);
    return got > 0 ? static_cast<size_t>(got) : 0;
  }
  // A file that cannot go back reads as ended.
  void rewind() override {
    if (fd_.valid() && ::lseek(fd_.get(), 0, SEEK_SET) != 0) fd_.close();
  }

 private:
  OwnedFd fd_;
};

// Decodes the bytes into characters. A byte order mark names the encoding: UTF-8, UTF-16LE or
// UTF-16BE. Without one, the text is UTF-8 when all of it is well-formed UTF-8, and otherwise
// Windows-1252, as an editor on a Western Windows system writes it (ASCII reads the same
// either way). In UTF-8 or UTF-16 text, a sequence that does not decode gives U+FFFD and
// decoding resumes after its first byte (UTF-8) or unit (UTF-16).
class CharReader {
 public:
  explicit CharReader(ByteSource& source)
      : source_(source), buffer_(std::make_unique_for_overwrite<char[]>(kChunkSize)) {
    ensure(3);
    if (startsWith("\xEF\xBB\xBF")) {
      pos_ += 3;
    } else if (startsWith("\xFF\xFE")) {
      pos_ += 2;
      encoding_ = Encoding::Utf16Le;
    } else if (startsWith("\xFE\xFF")) {
      pos_ += 2;
      encoding_ = Encoding::Utf16Be;
    } else if (!isWellFormedUtf8()) {
      encoding_ = Encoding::Windows1252;
    }
  }

  bool next(wchar_t& c) {
    ensure(4);
    if (available() == 0) return false;
    if (encoding_ == Encoding::Windows1252) {
      c = fromWindows1252(static_cast<unsigned char>(buffer_[pos_]));
      ++pos_;
    } else {
      const CodePointStep step = stepCodePoint();
      c = step.valid ? static_cast<wchar_t>(step.codePoint) : kReplacement;
    }
    return true;
  }

 private:
  enum class Encoding { Utf8, Utf16Le, Utf16Be, Windows1252 };
  static constexpr size_t kChunkSize = 64 * 1024;
  static constexpr wchar_t kReplacement = 0xFFFD;

  size_t available() const { return end_ - pos_; }
  bool startsWith(std::string_view prefix) const {
    return available() >= prefix.size() && std::memcmp(buffer_.get() + pos_, prefix.data(), prefix.size()) == 0;
  }

  // At least `count` bytes buffered, unless the source ends first.
  void ensure(size_t count) {
    while (available() < count && !ended_) {
      std::memmove(buffer_.get(), buffer_.get() + pos_, available());
      end_ -= pos_;
      pos_ = 0;
      size_t got = source_.read(buffer_.get() + end_, kChunkSize - end_);
      if (got == 0) ended_ = true;
      end_ += got;
    }
  }

  // Reads the whole text once, then starts again from its first byte.
  bool isWellFormedUtf8() {
    bool wellFormed = true;
    for (ensure(4); wellFormed && available() > 0; ensure(4)) wellFormed = stepCodePoint().valid;
    source_.rewind();
    pos_ = end_ = 0;
    ended_ = false;
    return wellFormed;
  }

  // Decodes the UTF-8 or UTF-16 code point at the read position and moves past it, or past the
  // first byte or unit of a sequence that does not decode.
  CodePointStep stepCodePoint() {
    std::string_view buffered(buffer_.get() + pos_, available());
    const ByteOrder order = encoding_ == Encoding::Utf16Be ? ByteOrder::BigEndian : ByteOrder::LittleEndian;
    const CodePointStep step = encoding_ == Encoding::Utf8 ? stepUtf8(buffered, 0) : stepUtf16(buffered, 0, order);
    pos_ += step.length;
    return step;
  }

  ByteSource& source_;
  std::unique_ptr<char[]> buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool ended_ = false;
  Encoding encoding_ = Encoding::Utf8;
};

// Blanks as the Windows functions trim them; Ctrl-Z is the end-of-file mark of old DOS editors.
constexpr std::wstring_view kBlanks = L" \t\v\f\x1A";

wchar_t foldCase(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

std::wstring folded(std::wstring_view name) {
  std::wstring out(name);
  for (wchar_t& c : out) c = foldCase(c);
  return out;
}

bool sameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (foldCase(a[i]) != foldCase(b[i])) return false;
  }
  return true;
}

struct Line {
  enum class Kind { Skipped, Header, Entry };
  Kind kind = Kind::Skipped;
  std::wstring_view name;   // the section's or the key's
  std::wstring_view value;  // an entry's, trimmed and unquoted
};

Line classify(std::wstring_view text) {
  Line line;
  text = trim(text, kBlanks);
  if (text.empty() || text.front() == L';') return line;
  if (text.front() == L'[') {
    // The name ends at the first ']', or at the end of the line when there is none.
    text.remove_prefix(1);
    line.kind = Line::Kind::Header;
    line.name = trim(text.substr(0, text.find(L']')), kBlanks);
    return line;
  }
  size_t equals = text.find(L'=');
  if (equals == std::wstring_view::npos) return line;
  line.name = trim(text.substr(0, equals), kBlanks);  // may be empty: a key with the empty name
  line.kind = Line::Kind::Entry;
  line.value = trim(text.substr(equals + 1), kBlanks);
  if (line.value.size() >= 2 && (line.value.front() == L'"' || line.value.front() == L'\'') &&
      line.value.back() == line.value.front()) {
    line.value = line.value.substr(1, line.value.size() - 2);
  }
  return line;
}

// Calls onLine(const Line&) for every header and entry in file order while it returns true.
template <class OnLine>
void forEachLine(ByteSource& source, OnLine&& onLine) {
  CharReader chars(source);
  std::wstring text;
  bool atEnd = false;
  while (!atEnd) {
    text.clear();
    bool unusable = false;
    wchar_t c;
    for (;;) {
      if (!chars.next(c)) {
        atEnd = true;
        break;
      }
      if (c == L'\n' || c == L'\r') break;
      // A null could not be told apart from the separators of a name list.
      if (c == L'\0') unusable = true;
      if (text.size() == kMaxLineLength) {
        unusable = true;
      } else if (!unusable) {
        text += c;
      }
    }
    if (unusable) continue;
    Line line = classify(text);
    if (line.kind != Line::Kind::Skipped && !onLine(line)) return;
  }
}

// Fills a buffer with null-separated names, each name once (without regard to case).
class NameListWriter {
 public:
  NameListWriter(wchar_t* buffer, uint32_t size) : buffer_(buffer), size_(size) {}

  // False once the list is full: it is then cut and closed, and takes nothing more.
  bool add(std::wstring_view name) {
    if (cut_) return false;
    if (name.empty() || !seen_.insert(folded(name)).second) return true;
    // As in the Windows functions, a name goes in whole only while a character is left over
    // beyond it and the final null: a list that needs the whole buffer counts as cut.
    if (used_ + name.size() + 2 < size_) {
      std::wmemcpy(buffer_ + used_, name.data(), name.size());
      used_ += name.size();
      buffer_[used_++] = L'\0';
      return true;
    }
    cut(name);
    return false;
  }

  // The count without the final null.
  uint32_t finish() {
    if (cut_) return count_;
    if (size_ == 0) return 0;
    buffer_[used_] = L'\0';
    if (used_ == 0 && size_ >= 2) buffer_[1] = L'\0';
    return static_cast<uint32_t>(used_);
  }

 private:
  // The name that does not go in whole is cut to what room is left, followed by two nulls, and
  // the count is size-2.
  void cut(std::wstring_view name) {
    cut_ = true;
    if (size_ < 2) {
      if (size_ == 1) buffer_[0] = L'\0';
      count_ = 0;
      return;
    }
    size_t room = size_ - 2 - used_;
    std::wmemcpy(buffer_ + used_, name.data(), std::min(room, name.size()));
    buffer_[size_ - 2] = L'\0';
    buffer_[size_ - 1] = L'\0';
    count_ = size_ - 2;
  }

  wchar_t* buffer_;
  size_t size_;
  size_t used_ = 0;
  bool cut_ = false;
  uint32_t count_ = 0;
  std::unordered_set<std::wstring> seen_;
};

uint32_t copyValue(std::wstring_view value, wchar_t* buffer, uint32_t size) {
  if (size == 0) return 0;
  size_t count = std::min<size_t>(value.size(), size - 1);
  std::wmemcpy(buffer, value.data(), count);
  buffer[count] = L'\0';
  return static_cast<uint32_t>(count);
}

uint32_t sectionNames(ByteSource& source, wchar_t* buffer, uint32_t size) {
  NameListWriter names(buffer, size);
  forEachLine(source, [&](const Line& line) { return line.kind != Line::Kind::Header || names.add(line.name); });
  return names.finish();
}

uint32_t keyNames(ByteSource& source, std::wstring_view section, wchar_t* buffer, uint32_t size) {
  NameListWriter names(buffer, size);
  bool inSection = false;
  forEachLine(source, [&](const Line& line) {
    if (line.kind == Line::Kind::Header) {
      inSection = sameName(line.name, section);
      return true;
    }
    return !inSection || names.add(line.name);
  });
  return names.finish();
}

uint32_t profileString(ByteSource& source, std::wstring_view section, const wchar_t* key,
                       std::wstring_view defaultValue, wchar_t* buffer, uint32_t size) {
  section = trim(section, kBlanks);
  if (key == nullptr) return keyNames(source, section, buffer, size);
  std::wstring_view wanted = trim(key, kBlanks);
  bool inSection = false;
  bool found = false;
  uint32_t count = 0;
  forEachLine(source, [&](const Line& line) {
    if (line.kind == Line::Kind::Header) {
      inSection = sameName(line.name, section);
    } else if (inSection && sameName(line.name, wanted)) {
      found = true;
      count = copyValue(line.value, buffer, size);
    }
    return !found;
  });
  if (found) return count;
  defaultValue = trimBack(defaultValue, L" ");
  return copyValue(defaultValue, buffer, size);
}

}  // namespace

uint32_t getProfileSectionNames(wchar_t* buffer, uint32_t size, const std::wstring& path) {
  FileSource file(path);
  return sectionNames(file, buffer, size);
}

uint32_t getProfileString(std::wstring_view section, const wchar_t* key, std::wstring_view defaultValue,
                          wchar_t* buffer, uint32_t size, const std::wstring& path) {
  FileSource file(path);
  return profileString(file, section, key, defaultValue, buffer, size);
}

uint32_t getProfileSectionNamesFromBytes(std::string_view bytes, wchar_t* buffer, uint32_t size) {
  MemorySource memory(bytes);
  return sectionNames(memory, buffer, size);
}

uint32_t getProfileStringFromBytes(std::string_view bytes, std::wstring_view section, const wchar_t* key,
                                   std::wstring_view defaultValue, wchar_t* buffer, uint32_t size) {
  MemorySource memory(bytes);
  return profileString(memory, section, key, defaultValue, buffer, size);
}

}  // namespace platform
