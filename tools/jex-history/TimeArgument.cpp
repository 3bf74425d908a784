#include "tools/jex-history/TimeArgument.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace history {
namespace {

// The shape of a whole time stamp: 'd' stands for a digit, every other character for itself.
constexpr std::wstring_view kShape = L"dddd-dd-ddTdd:dd:dd.dddZ";
// Where a shorter time may end: after the day, hour, minute, second or millisecond.
constexpr std::array<size_t, 6> kLengths = {10, 13, 16, 19, 23, 24};

int numberAt(const std::wstring& text, size_t position, size_t digits) {
  int value = 0;
  for (size_t i = position; i < position + digits; ++i) value = value * 10 + (text[i] - L'0');
  return value;
}

int daysIn(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

bool isTimeArgument(const std::wstring& text) {
  if (std::find(kLengths.begin(), kLengths.end(), text.size()) == kLengths.end()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool fits = kShape[i] == L'd' ? text[i] >= L'0' && text[i] <= L'9' : text[i] == kShape[i];
    if (!fits) return false;
  }
  const int year = numberAt(text, 0, 4);
  const int month = numberAt(text, 5, 2);
  if (month < 1 || month > 12) return false;
  const int day = numberAt(text, 8, 2);
  if (day < 1 || day > daysIn(year, month)) return false;
  if (text.size() >= 13 && numberAt(text, 11, 2) > 23) return false;
  if (text.size() >= 16 && numberAt(text, 14, 2) > 59) return false;
  return text.size() < 19 || numberAt(text, 17, 2) <= 59;
}

}  // namespace history
