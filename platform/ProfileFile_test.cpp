#include "platform/ProfileFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/TempDirectory.h"
#include "testing/WindowsText.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using jex_testing::utf16beFile;
using jex_testing::utf16leFile;

// The value lookup as a string, through a buffer of `size` characters.
std::wstring valueOf(std::string_view bytes, const wchar_t* section, const wchar_t* key,
                     const wchar_t* defaultValue = L"", uint32_t size = 2000) {
  std::vector<wchar_t> buffer(size + 1, L'#');
  uint32_t count = getProfileStringFromBytes(bytes, section, key, defaultValue, buffer.data(), size);
  if (size > 0) {
    EXPECT_EQ(buffer[count], L'\0');
  }
  EXPECT_EQ(buffer[size], L'#') << "wrote past the buffer";
  return std::wstring(buffer.data(), count);
}

// A name list exactly as the buffer holds it up to and including the final null, with the
// count returned; checks that nothing is written past `size`.
struct List {
  uint32_t count;
  std::wstring raw;
};
List listOf(std::string_view bytes, const wchar_t* section, uint32_t size = 2000) {
  std::vector<wchar_t> buffer(size + 1, L'#');
  uint32_t count = section ? getProfileStringFromBytes(bytes, section, nullptr, L"", buffer.data(), size)
                           : getProfileSectionNamesFromBytes(bytes, buffer.data(), size);
  EXPECT_EQ(buffer[size], L'#') << "wrote past the buffer";
  if (size == 0) return {count, L""};
  EXPECT_LT(count, size);
  return {count, std::wstring(buffer.data(), std::min<size_t>(count + 1, size))};
}

std::wstring names(std::initializer_list<const wchar_t*> list) {
  std::wstring raw;
  for (const wchar_t* name : list) raw += std::wstring(name) + L'\0';
  return raw + L'\0';
}

TEST(ProfileFile, ValueLookupTable) {
  struct Case {
    const char* file;
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* expected;
  } cases[] = {
      {"[Timers]\nFlashTimeout=145\n", L"Timers", L"FlashTimeout", L"145"},
      {"[TIMERS]\nflashtimeout=145\n", L"timers", L"FLASHTIMEOUT", L"145"},
      {"  [ Timers ]  \n\t Retries \t=  6 ,7\t \n", L"Timers", L"Retries", L"6 ,7"},
      {"[S]\nk=\"  quoted  \"\n", L"S", L"k", L"  quoted  "},
      {"[S]\nk=  'single'  \n", L"S", L"k", L"single"},
      {"[S]\nk=\"mixed'\n", L"S", L"k", L"\"mixed'"},
      {"[S]\nk=\"\"inner\"\"\n", L"S", L"k", L"\"inner\""},
      {"[S]\nk=\"\n", L"S", L"k", L"\""},
      {"[S]\nk=a=b\n", L"S", L"k", L"a=b"},
      {"[S]\nk=;not a comment\n", L"S", L"k", L";not a comment"},
      {"[S]\n;k=commented\n  ; k=also\nk=real\n", L"S", L"k", L"real"},
      {"[S]\nk=first\nK=second\n", L"S", L"k", L"first"},
      {"[S]\nk=\n", L"S", L"k", L""},
      {"[S] trailing text\nk=v\n", L"S", L"k", L"v"},
      {"[S\nk=v\n", L"S", L"k", L"v"},
      {"[S]\nno equals sign\n=empty name\n[\nk=v\n", L"S", L"k", L"<default>"},
      // A key with the empty name.
      {"[S]\n=v\n", L"S", L"", L"v"},
      {"[S]\n \t= v \nk=w\n", L"S", L" ", L"v"},
      {"[S]\nk=w\n", L"S", L"", L"<default>"},
      // Form feed and Ctrl-Z are blanks.
      {"\f[S]\x1A\n\x1A\fk\f=\x1A v\f\x1A\n", L"S", L"k", L"v"},
      {"[\fS\x1A]\nk=v\x1A", L"S", L"k", L"v"},
      {"[S]\nk=\f\x1A\n", L"S", L"k", L""},
      {"k=before any header\n[S]\n", L"S", L"k", L"<default>"},
      {"[S]\r\nk=crlf\r\n", L"S", L"k", L"crlf"},
      {"[S]\rk=cr only\r", L"S", L"k", L"cr only"},
      {"[S]\nk=v", L"S", L"k", L"v"},
      {"[S]\nk=v\n[]\nj=w\n", L"S", L"j", L"<default>"},
      {"[S]\nk=v\n[]\nj=w\n", L"", L"j", L"w"},
      {"[Other]\nk=wrong\n[S]\nk=right\n", L"S", L"k", L"right"},
      {"[S]\nk=v\n", L"Missing", L"k", L"<default>"},
      {"[S]\nk=v\n", L" S ", L" k ", L"v"},
      // Sections of one name are one section: the first value of a key wins, and a key that
      // only the later one has is still found.
      {"[S]\nk=1\n[T]\n[s]\nk=2\nj=3\n", L"S", L"k", L"1"},
      {"[S]\nk=1\n[T]\n[s]\nk=2\nj=3\n", L"S", L"j", L"3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(valueOf(c.file, c.section, c.key, L"<default>"), c.expected) << c.file;
  }
}

TEST(ProfileFile, LinesWithNullsOrBeyondTheLengthLimitAreSkipped) {
  std::string file = "[S]\nk=a";
  file += '\0';
  file += "b\n";
  EXPECT_EQ(valueOf(file, L"S", L"k", L"none"), L"none");

  std::string tooLong = "[S]\nlong=" + std::string(kMaxLineLength, 'x') + "\nnext=ok\n";
  EXPECT_EQ(valueOf(tooLong, L"S", L"long", L"none"), L"none");
  EXPECT_EQ(valueOf(tooLong, L"S", L"next"), L"ok");
  std::string atLimit = "[S]\nlong=" + std::string(kMaxLineLength - 5, 'x') + "\n";
  EXPECT_EQ(valueOf(atLimit, L"S", L"long", L"", 100000).size(), kMaxLineLength - 5);
}

TEST(ProfileFile, DefaultLosesTrailingSpacesOnly) {
  EXPECT_EQ(valueOf("", L"S", L"k", L"  def  "), L"  def");
  EXPECT_EQ(valueOf("", L"S", L"k", L"def\t "), L"def\t");
  EXPECT_EQ(valueOf("[S]\n", L"S", L"k", L"abcdef", 4), L"abc");
}

TEST(ProfileFile, ValueIsCutToSizeMinusOne) {
  const char* file = "[S]\nk=abcdef\n";
  EXPECT_EQ(valueOf(file, L"S", L"k", L"", 7), L"abcdef");
  EXPECT_EQ(valueOf(file, L"S", L"k", L"", 6), L"abcde");
  EXPECT_EQ(valueOf(file, L"S", L"k", L"", 1), L"");
  wchar_t untouched = L'#';
  EXPECT_EQ(getProfileStringFromBytes(file, L"S", L"k", L"", &untouched, 0), 0u);
  EXPECT_EQ(untouched, L'#');
}

TEST(ProfileFile, SectionNamesInFileOrderEachOnce) {
  const char* file =
      "; a leading comment\n[DeviceInfo]\nVendor=Talvern\n[Versions]\n[]\n[ deviceinfo ]\n[Timers]\n";
  List list = listOf(file, nullptr);
  EXPECT_EQ(list.raw, names({L"DeviceInfo", L"Versions", L"Timers"}));
  EXPECT_EQ(list.count, list.raw.size() - 1);
  // No sections: a count of 0 and an empty list.
  EXPECT_EQ(listOf("k=v\n", nullptr).raw, std::wstring(1, L'\0'));
  EXPECT_EQ(listOf("k=v\n", nullptr).count, 0u);
}

TEST(ProfileFile, KeyNamesInFileOrderAcrossSectionsOfOneName) {
  const char* file =
      "[UpdateSequence]\n01Files=flash.fls:0\n02Cmds=1B:POR:5\n[Timers]\nRetries=6\n"
      "[updatesequence]\n03Exec=POR_ALERT:0\n01FILES=again\n04Empty=\n";
  EXPECT_EQ(listOf(file, L"UpdateSequence").raw, names({L"01Files", L"02Cmds", L"03Exec", L"04Empty"}));
  EXPECT_EQ(listOf(file, L"Missing").count, 0u);
  EXPECT_EQ(listOf(file, L"Missing").raw, std::wstring(1, L'\0'));
}

TEST(ProfileFile, ListsAreCutAsTheWindowsFunctionsCutThem) {
  // Both give the list "abc\0de\0fghij\0\0", which needs 14 characters.
  const char* sections = "[abc]\n[de]\n[fghij]\n";
  const char* keys = "[S]\nabc=1\nde=2\nfghij=3\n";
  struct Case {
    uint32_t size;
    uint32_t count;
    std::wstring raw;  // up to and including the final null
  } cases[] = {
      {15, 13, names({L"abc", L"de", L"fghij"})},
      // A list that needs the whole buffer counts as cut: the count ends before its last name.
      {14, 12, std::wstring(L"abc\0de\0fghij\0", 13)},
      {13, 11, std::wstring(L"abc\0de\0fghi\0", 12)},  // "fghij" cut, the count ends before it
      {9, 7, std::wstring(L"abc\0de\0\0", 8)},        // "fghij" cut to nothing
      {8, 6, std::wstring(L"abc\0de\0", 7)},           // "de" just fills the buffer
      {7, 5, std::wstring(L"abc\0d\0", 6)},
      {5, 3, std::wstring(L"abc\0", 4)},
      {4, 2, std::wstring(L"ab\0", 3)},
      {2, 0, std::wstring(L"\0", 1)},
      {1, 0, std::wstring(L"\0", 1)},
      {0, 0, L""},
  };
  for (const auto& c : cases) {
    for (const wchar_t* section : {static_cast<const wchar_t*>(nullptr), L"S"}) {
      List list = listOf(section ? keys : sections, section, c.size);
      EXPECT_EQ(list.count, c.count) << c.size << (section ? " keys" : " sections");
      EXPECT_EQ(list.raw, c.raw) << c.size << (section ? " keys" : " sections");
    }
  }
  // A reader that stops at the count sees whole names only.
  std::vector<wchar_t> buffer(13);
  uint32_t count = getProfileSectionNamesFromBytes(sections, buffer.data(), 13);
  EXPECT_EQ(std::wstring(buffer.data(), count), std::wstring(L"abc\0de\0fghi", 11));
  EXPECT_EQ(buffer[count], L'\0');
  EXPECT_EQ(buffer[count + 1], L'\0');
}

TEST(ProfileFile, Encodings) {
  // UTF-8 with and without its byte order mark.
  EXPECT_EQ(valueOf("\xEF\xBB\xBF[S]\nk=Gr\xC3\xBC\xC3\x9F\n", L"S", L"k"), L"Gr\u00FC\u00DF");
  EXPECT_EQ(valueOf("[S]\nk=\xE2\x82\xAC \xF0\x9F\x96\xA8\n", L"S", L"k"), L"\u20AC \U0001F5A8");
  // After a UTF-8 byte order mark, undecodable bytes become U+FFFD; the rest reads on.
  EXPECT_EQ(valueOf("\xEF\xBB\xBF[S]\nk=a\xFF\xC3(\xE2\x82\n[T]\nj=ok\n", L"S", L"k"),
            L"a\uFFFD\uFFFD(\uFFFD\uFFFD");
  EXPECT_EQ(valueOf("\xEF\xBB\xBF[S]\nk=a\xFF\xC3(\xE2\x82\n[T]\nj=ok\n", L"T", L"j"), L"ok");
  EXPECT_EQ(valueOf("\xEF\xBB\xBF[S]\nk=\xC0\xAF\xED\xA0\x80\n", L"S", L"k"), std::wstring(5, L'\uFFFD'));

  // Without a byte order mark, a file that is not UTF-8 as a whole is Windows-1252, every
  // byte of it, including bytes that would have been UTF-8 on their own.
  struct Ansi {
    std::string file;
    const wchar_t* section;
    const wchar_t* key;
    std::wstring expected;
  } ansi[] = {
      {"[Ger\xE4t]\nMod\xE8le=\x80 5\n", L"Ger\u00E4t", L"Mod\u00E8le", L"\u20AC 5"},
      {"[S]\nk=\x85\x81\x8D\x8F\x90\x9D\x9F\xFF\n", L"S", L"k", L"\u2026\u0081\u008D\u008F\u0090\u009D\u0178\u00FF"},
      {"[S]\nk=\xC3\xA9\nj=\xE9\n", L"S", L"k", L"\u00C3\u00A9"},
      {"[S]\nk=\xE2\x82", L"S", L"k", L"\u00E2\u201A"},  // cut short at the end
      {"[S]\nk=\xC3\xA9\n", L"S", L"k", L"\u00E9"},      // well-formed: UTF-8
  };
  for (const auto& c : ansi) EXPECT_EQ(valueOf(c.file, c.section, c.key), c.expected) << c.file;

  // UTF-16LE after its byte order mark, CR LF, a surrogate pair, a lone surrogate, an odd byte.
  std::string file = utf16leFile(u"[Ger\u00E4t]\r\nName=\u20AC\U0001F5A8\r\nBad=x\xD800y\r\n");
  EXPECT_EQ(valueOf(file, L"GER\u00E4T", L"name"), L"\u20AC\U0001F5A8");
  EXPECT_EQ(valueOf(file, L"Ger\u00E4t", L"Bad"), L"x\uFFFDy");
  EXPECT_EQ(listOf(file, nullptr).raw, names({L"Ger\u00E4t"}));
  EXPECT_EQ(valueOf(file + "\x41", L"Ger\u00E4t", L"Bad"), L"x\uFFFDy");
  // Names match without regard to case for ASCII letters only.
  EXPECT_EQ(valueOf(file, L"GER\u00C4T", L"name", L"none"), L"none");

  // UTF-16BE after its byte order mark.
  std::string bigEndian = utf16beFile(u"[Ger\u00E4t]\nName=\u20AC\U0001F5A8\rBad=x\xD800y");
  EXPECT_EQ(valueOf(bigEndian, L"Ger\u00E4t", L"Name"), L"\u20AC\U0001F5A8");
  EXPECT_EQ(valueOf(bigEndian, L"Ger\u00E4t", L"Bad"), L"x\uFFFDy");
  EXPECT_EQ(listOf(bigEndian, nullptr).raw, names({L"Ger\u00E4t"}));

  // The text is read in chunks of 64 KiB: a character may straddle two of them.
  auto lastTwo = [](const std::wstring& text) { return text.substr(text.size() - 2); };
  std::string straddling = "[S]\nk=" + std::string(65536 - 6 - 1, 'x') + "\xE2\x82\xAC\n";
  EXPECT_EQ(lastTwo(valueOf(straddling, L"S", L"k", L"", 100000)), L"x\u20AC");
  std::string pair = utf16leFile(u"[S]\nk=" + std::u16string(32767 - 7, u'x') + u"\U0001F5A8\n");
  EXPECT_EQ(lastTwo(valueOf(pair, L"S", L"k", L"", 100000)), L"x\U0001F5A8");
}

class ProfileFileOnDisk : public ::testing::Test {
 protected:
  std::wstring path(const char* name) const { return (dir_ / name).wstring(); }

  jex_testing::TempDirectory dir_;
};

TEST_F(ProfileFileOnDisk, ReadsTheFileAfreshOnEveryCall) {
  dir_.write("config.ini", "[Timers]\nRetries=6\n");
  wchar_t buffer[2000];
  EXPECT_EQ(getProfileString(L"Timers", L"Retries", L"", buffer, 2000, path("config.ini")), 1u);
  EXPECT_STREQ(buffer, L"6");
  dir_.write("config.ini", "[Timers]\nRetries=12\n");
  EXPECT_EQ(getProfileString(L"Timers", L"Retries", L"", buffer, 2000, path("config.ini")), 2u);
  EXPECT_STREQ(buffer, L"12");
  EXPECT_EQ(getProfileSectionNames(buffer, 2000, path("config.ini")), 7u);
  EXPECT_EQ(std::wstring(buffer, 8), names({L"Timers"}));
}

TEST_F(ProfileFileOnDisk, AnythingButARegularFileReadsAsEmpty) {
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);  // would block a plain open
  fs::create_directory(dir_ / "dir");
  for (const char* name : {"missing.ini", "fifo", "dir"}) {
    wchar_t buffer[16] = {L'#', L'#'};
    EXPECT_EQ(getProfileSectionNames(buffer, 16, path(name)), 0u) << name;
    EXPECT_EQ(buffer[0], L'\0');
    EXPECT_EQ(getProfileString(L"S", L"k", L"dflt", buffer, 16, path(name)), 4u) << name;
    EXPECT_STREQ(buffer, L"dflt");
    EXPECT_EQ(getProfileString(L"S", nullptr, L"", buffer, 16, path(name)), 0u) << name;
  }
}

TEST_F(ProfileFileOnDisk, AFileIsWindows1252FromItsFirstByteWhenAnyPartIsNotUtf8) {
  // The one byte that is not UTF-8 lies chunks away from the name that it decides.
  dir_.write("ansi.ini", "[S]\nk=\xC3\xA9\n" + std::string(200000, ';') + "\n[T]\nj=\xE9\n");
  wchar_t buffer[16];
  EXPECT_EQ(getProfileString(L"S", L"k", L"", buffer, 16, path("ansi.ini")), 2u);
  EXPECT_STREQ(buffer, L"\u00C3\u00A9");
  EXPECT_EQ(getProfileString(L"T", L"j", L"", buffer, 16, path("ansi.ini")), 1u);
  EXPECT_STREQ(buffer, L"\u00E9");
}

TEST_F(ProfileFileOnDisk, LargeFileReadsAcrossChunks) {
  // Many sections and long lines put multi-byte characters across every read boundary.
  std::string file = "\xEF\xBB\xBF";
  for (int i = 0; i < 3000; ++i) {
    file += "[Section" + std::to_string(i) + "]\nkey=\xE2\x82\xAC" + std::string(i % 97, 'x') + "\xC3\xBC\n";
  }
  file += "[Last]\nkey=found\n";
  dir_.write("big.ini", file);
  wchar_t buffer[2000];
  EXPECT_EQ(getProfileString(L"last", L"KEY", L"", buffer, 2000, path("big.ini")), 5u);
  EXPECT_STREQ(buffer, L"found");
  for (int i : {0, 1234, 2999}) {
    std::wstring section = L"Section" + std::to_wstring(i);
    uint32_t count = getProfileString(section, L"key", L"", buffer, 2000, path("big.ini"));
    EXPECT_EQ(std::wstring(buffer, count), L"\u20AC" + std::wstring(i % 97, L'x') + L"\u00FC") << i;
  }
  // The list is cut to the buffer: whole names up to the count, then a double null.
  uint32_t count = getProfileSectionNames(buffer, 2000, path("big.ini"));
  EXPECT_EQ(count, 1998u);
  EXPECT_EQ(buffer[1998], L'\0');
  EXPECT_EQ(buffer[1999], L'\0');
}

}  // namespace
}  // namespace platform
