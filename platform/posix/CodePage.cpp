#include "platform/CodePage.h"

#include <iconv.h>

#include <vector>

namespace platform {
namespace {

// wchar_t holds one code point on Linux; iconv writes it in the machine's byte order.
constexpr const char* kWideEncoding = "WCHAR_T";
constexpr const char* kUtf8 = "UTF-8";

class Converter {
 public:
  Converter(const std::string& to, const std::string& from) : handle_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (valid()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  // All of `input` converted into `output` (large enough for any result); false when a byte
  // sequence does not convert. `output` then ends where the result ends.
  template <class Unit>
  bool convert(std::string_view input, std::vector<Unit>& output, size_t& units) {
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* out = reinterpret_cast<char*>(output.data());
    size_t outLeft = output.size() * sizeof(Unit);
    if (iconv(handle_, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return false;
    units = output.size() - outLeft / sizeof(Unit);
    return true;
  }

 private:
  iconv_t handle_;
};

}  // namespace

std::optional<std::wstring> decodeCodePage(std::string_view bytes, const std::string& codePage) {
  Converter converter(kWideEncoding, codePage);
  if (!converter.valid()) return std::nullopt;
  // Every code page makes at most one character of each byte.
  std::vector<wchar_t> output(bytes.size() + 1);
  size_t units = 0;
  if (!converter.convert(bytes, output, units)) return std::nullopt;
  return std::wstring(output.data(), units);
}

std::optional<std::string> encodeCodePage(std::string_view utf8, const std::string& codePage) {
  Converter converter(codePage, kUtf8);
  if (!converter.valid()) return std::nullopt;
  // A double-byte code page needs at most two bytes per character, UTF-8 at least one.
  std::vector<char> output(utf8.size() * 2 + 1);
  size_t units = 0;
  if (!converter.convert(utf8, output, units)) return std::nullopt;
  return std::string(output.data(), units);
}

}  // namespace platform
