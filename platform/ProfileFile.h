#pragma once
// Reading INI files ("profile files"): section headers in square brackets, key=value lines.
// The results follow the Windows profile functions that the system was written against:
//
// - Section and key names match without regard to case (ASCII letters).
// - Names and whole values are trimmed of blanks (space, tab, vertical tab, form feed and
//   Ctrl-Z, the end-of-file mark of old DOS editors); a value wrapped in a matching pair of
//   single or double quotes loses them.
// - A header is '[' then the name up to the first ']' or the end of the line. A key line with
//   nothing before its '=' is a key with the empty name: asking for key L"" finds it. It is
//   never listed, since an empty name would end a null-separated list.
// - Lines whose first non-blank character is ';' are comments. Lines that are neither a
//   header nor key=value (no '=', key lines before the first header, a line holding a null
//   character, a line longer than kMaxLineLength characters) are skipped, never fatal. A
//   header with an empty name ends the section before it; it is never listed.
// - Lines end at CR LF, LF or CR. A byte order mark names the encoding: UTF-8, UTF-16LE or
//   UTF-16BE. A file without one is UTF-8 when all of it is well-formed UTF-8, and otherwise
//   Windows-1252, as a Windows editor writes it (a file that is not UTF-8 as a whole would
//   otherwise hide every name with an accent in it). In UTF-8 and UTF-16 text, bytes that
//   do not decode become U+FFFD.
// - Sections of the same name are one section: listed once, at the place of their first
//   header, with the keys of all of them in file order. A key that appears more than once in
//   a section is listed once, and its first value wins. (Windows lists every duplicate but
//   reads only the first section, which would both repeat items and hide keys.)
// - A missing or unreadable file, or anything that is not a regular file, reads as empty.
//
// Results go into a caller's buffer of `size` wide characters and are cut to fit as the
// Windows functions cut them: a value keeps size-1 characters and its null; a list ends in a
// double null, and when it does not fit, or needs the whole buffer, its last name is cut to
// the room left, followed by two nulls, and the count returned is size-2 (so a reader that
// stops at the count never sees that last name).
// The file is read afresh by every call and never held open between calls.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr size_t kMaxLineLength = 65536;

// The section names, each ended by a null, the list ended by an extra null. Returns the
// number of characters written without the final null.
uint32_t getProfileSectionNames(wchar_t* buffer, uint32_t size, const std::wstring& path);

// With a key: the key's value in the section, else `defaultValue` without its trailing spaces;
// returns the length written without the null. Without a key (nullptr): the key names of the
// section as a null-separated list like getProfileSectionNames (empty for a missing section).
uint32_t getProfileString(std::wstring_view section, const wchar_t* key, std::wstring_view defaultValue,
                          wchar_t* buffer, uint32_t size, const std::wstring& path);

// The same two reads over a file's bytes already in memory (tests, fuzzing).
uint32_t getProfileSectionNamesFromBytes(std::string_view bytes, wchar_t* buffer, uint32_t size);
uint32_t getProfileStringFromBytes(std::string_view bytes, std::wstring_view section, const wchar_t* key,
                                   std::wstring_view defaultValue, wchar_t* buffer, uint32_t size);

}  // namespace platform
