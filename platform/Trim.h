#pragma once
// Trimming blanks off the ends of a text. What counts as a blank differs between the formats
// the system reads (an INI file, a .reg file, a command line), so every caller names its own
// set: the characters of `blanks`. The results are views into `text`; a text of blanks only
// gives an empty view.
#include <string_view>

namespace platform {

namespace trim_detail {

template <class View>
View front(View text, View blanks) {
  const size_t first = text.find_first_not_of(blanks);
  return first == View::npos ? text.substr(text.size()) : text.substr(first);
}

template <class View>
View back(View text, View blanks) {
  const size_t last = text.find_last_not_of(blanks);
  return last == View::npos ? text.substr(0, 0) : text.substr(0, last + 1);
}

}  // namespace trim_detail

inline std::string_view trimFront(std::string_view text, std::string_view blanks) {
  return trim_detail::front(text, blanks);
}
inline std::wstring_view trimFront(std::wstring_view text, std::wstring_view blanks) {
  return trim_detail::front(text, blanks);
}

inline std::string_view trimBack(std::string_view text, std::string_view blanks) {
  return trim_detail::back(text, blanks);
}
inline std::wstring_view trimBack(std::wstring_view text, std::wstring_view blanks) {
  return trim_detail::back(text, blanks);
}

inline std::string_view trim(std::string_view text, std::string_view blanks) {
  return trimBack(trimFront(text, blanks), blanks);
}
inline std::wstring_view trim(std::wstring_view text, std::wstring_view blanks) {
  return trimBack(trimFront(text, blanks), blanks);
}

}  // namespace platform
