#include "platform/CodePage.h"

#include <iconv.h>

#include <vector>

namespace platform {
namespace {

// wchar_t holds one code point on Linux; iconv writes it in the machine's byte order.
constexpr const char* kWideEncoding = "WCHAR_T";

class Converter {
 public:
  explicit Converter(const std::string& from) : handle_(iconv_open(kWideEncoding, from.c_str())) {}
  ~Converter() {
    if (valid()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t handle() const { return handle_; }

 private:
  iconv_t handle_;
};

}  // namespace

std::optional<std::wstring> decodeCodePage(std::string_view bytes, const std::string& codePage) {
  Converter converter(codePage);
  if (!converter.valid()) return std::nullopt;
  // Every code page makes at most one character of each byte.
  std::vector<wchar_t> output(bytes.size() + 1);
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* out = reinterpret_cast<char*>(output.data());
  size_t outLeft = output.size() * sizeof(wchar_t);
  if (iconv(converter.handle(), &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) {
    return std::nullopt;
  }
  return std::wstring(output.data(), reinterpret_cast<wchar_t*>(out));
}

}  // namespace platform
