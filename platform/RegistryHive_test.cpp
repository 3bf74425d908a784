#include "platform/posix/RegistryHive.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/WindowsText.h"

namespace platform {
namespace {

using jex_testing::utf16leFile;
using namespace std::string_view_literals;

const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";

Hive parsed(const std::string& text) {
  Hive hive;
  HiveError error;
  EXPECT_TRUE(Hive::parse(text, hive, error)) << "line " << error.line << ": " << error.message;
  return hive;
}

std::vector<std::wstring> path(std::wstring_view text) { return *splitKeyPath(text); }

// Each input reads to a tree whose canonical text is `written`; that text reads back to the
// same tree and writes out unchanged.
TEST(RegistryHive, ReadsAndWritesTheRegTextFormat) {
  struct Case {
    const char* what;
    std::string input;
    std::string written;
  } cases[] = {
      {"empty text is an empty hive", "", kHeader},
      {"only comments and blank lines", "\n; nothing\n\n", kHeader},
      {"plain values",
       kHeader + "[HKEY_LOCAL_MACHINE\\Software\\Talvern]\n\"jexlog\"=dword:00000001\n"
                 "\"name\"=\"text\"\n@=\"default\"\n",
       kHeader + "[HKEY_LOCAL_MACHINE\\Software]\n\n[HKEY_LOCAL_MACHINE\\Software\\Talvern]\n"
                 "\"jexlog\"=dword:00000001\n\"name\"=\"text\"\n@=\"default\"\n\n"},
      {"escapes in names and texts",
       kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"a\\\\b \\\"c\\\"\"=\"C:\\\\dir\\\\ \\\"q\\\"\"\n",
       kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"a\\\\b \\\"c\\\"\"=\"C:\\\\dir\\\\ \\\"q\\\"\"\n\n"},
      {"what the registry editor tolerates: BOM, CRLF, comments, blanks, case, short dword",
       "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n; comment\r\n"
       "  [HKEY_LOCAL_MACHINE\\K]  \r\n\t\"d\" = DWORD:1F\r\n\"b\"=HEX:0A, b ,C\r\n\r\n",
       kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"d\"=dword:0000001f\n\"b\"=hex:0a,0b,0c\n\n"},
      {"typed raw bytes; a dword or string only when the bytes fit that form",
       kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"none\"=hex(0):\n\"exp\"=hex(2):25,00,00,00\n"
                 "\"multi\"=hex(7):61,00,00,00,00,00\n\"q\"=hex(b):01,00,00,00,00,00,00,00\n"
                 "\"d4\"=hex(4):01,02,03,04\n\"d3\"=hex(4):01,02,03\n\"sz\"=hex(1):41,00,00,00\n"
                 "\"sznonull\"=hex(1):41,00\n\"szodd\"=hex(1):41,00,00\n"
                 "\"szcrlf\"=hex(1):41,00,0d,00,0a,00,00,00\n\"bin3\"=hex(3):ff\n"
                 "\"big\"=hex(ffffffff):01\n",
       kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"none\"=hex(0):\n\"exp\"=hex(2):25,00,00,00\n"
                 "\"multi\"=hex(7):61,00,00,00,00,00\n\"q\"=hex(b):01,00,00,00,00,00,00,00\n"
                 "\"d4\"=dword:04030201\n\"d3\"=hex(4):01,02,03\n\"sz\"=\"A\"\n"
                 "\"sznonull\"=hex(1):41,00\n\"szodd\"=hex(1):41,00,00\n"
                 "\"szcrlf\"=hex(1):41,00,0d,00,0a,00,00,00\n\"bin3\"=hex:ff\n"
                 "\"big\"=hex(ffffffff):01\n\n"},
      {"continued hex lines, wrapped again at 80 columns",
       kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"bin\"=hex:\\\n  00,01,02,03,04,05,06,07,08,09,\\\n"
                 "  0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,18,19,1a,1b,1c,1d,1e,1f\n",
       kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"bin\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,"
                 "0e,0f,10,11,12,13,14,15,\\\n  16,17,18,19,1a,1b,1c,1d,1e,1f\n\n"},
      {"sections of one key merge; a repeated value keeps its first name and place",
       kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"Val\"=dword:1\n\"other\"=\"x\"\n"
                 "[hkey_local_machine\\k]\n\"VAL\"=dword:2\n",
       kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"Val\"=dword:00000002\n\"other\"=\"x\"\n\n"},
      {"key and value removals, as the registry editor applies them",
       kHeader + "[HKEY_LOCAL_MACHINE\\A\\B\\C]\n\"x\"=dword:1\n[HKEY_LOCAL_MACHINE\\A]\n"
                 "\"keep\"=dword:1\n\"gone\"=dword:1\n\"gone\"=-\n[-HKEY_LOCAL_MACHINE\\A\\B]\n"
                 "[-HKEY_LOCAL_MACHINE\\Never]\n",
       kHeader + "[HKEY_LOCAL_MACHINE\\A]\n\"keep\"=dword:00000001\n\n"},
      {"an empty key stays; the unnamed value may be written \"\"",
       kHeader + "[HKEY_LOCAL_MACHINE\\Empty]\n[HKEY_LOCAL_MACHINE\\K]\n\"\"=\"d\"\n",
       kHeader + "[HKEY_LOCAL_MACHINE\\Empty]\n\n[HKEY_LOCAL_MACHINE\\K]\n@=\"d\"\n\n"},
      {"values of the root itself",
       kHeader + "[HKEY_LOCAL_MACHINE]\n\"r\"=dword:1\n",
       kHeader + "[HKEY_LOCAL_MACHINE]\n\"r\"=dword:00000001\n\n"},
      {"the registry editor's own file: UTF-16LE after its byte order mark, CR LF",
       utf16leFile(u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Caf\u00E9]\r\n"
                   u"\"\u00E9t\u00E9\"=\"\u20AC \U0001F600\"\r\n\"bin\"=hex:00,\\\r\n  01\r\n\r\n"),
       kHeader + "[HKEY_LOCAL_MACHINE\\Caf\xC3\xA9]\n\"\xC3\xA9t\xC3\xA9\"=\"\xE2\x82\xAC \xF0\x9F\x98\x80\"\n"
                 "\"bin\"=hex:00,01\n\n"},
      {"the \\n escape some exporters write: a string with a line feed, kept as bytes",
       kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"a\"=\"x\\ny\\\\n\"\n",
       kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"a\"=hex(1):78,00,0a,00,79,00,5c,00,6e,00,00,00\n\n"},
      {"UTF-8 names and texts, characters beyond the BMP, ']' in a key name",
       kHeader + "[HKEY_LOCAL_MACHINE\\Caf\xC3\xA9]x]]\n\"\xC3\xA9t\xC3\xA9\"=\"\xE2\x82\xAC \xF0\x9F\x98\x80\"\n",
       kHeader + "[HKEY_LOCAL_MACHINE\\Caf\xC3\xA9]x]]\n\"\xC3\xA9t\xC3\xA9\"=\"\xE2\x82\xAC \xF0\x9F\x98\x80\"\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Hive hive = parsed(c.input);
    EXPECT_EQ(hive.format(), c.written);
    Hive again = parsed(c.written);
    EXPECT_TRUE(again == hive);
    EXPECT_EQ(again.format(), c.written);
  }
}

TEST(RegistryHive, KeepsValuesAsWindowsStoresThem) {
  Hive hive = parsed(kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"s\"=\"A\xF0\x9F\x98\x80\"\n\"d\"=dword:01020304\n");
  const HiveKey* key = hive.findKey(path(L"K"));
  ASSERT_NE(key, nullptr);
  // UTF-16LE with a surrogate pair and the terminating null.
  EXPECT_EQ(*key->findValue(L"s"),
            (RegValue{RegType::Sz, {0x41, 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}}));
  EXPECT_EQ(*key->findValue(L"d"), (RegValue{RegType::Dword, {4, 3, 2, 1}}));
  EXPECT_EQ(key->findValue(L"s")->text(), L"A\U0001F600");
  EXPECT_EQ(RegValue::string(L"").data, (std::vector<uint8_t>{0, 0}));
}

TEST(RegistryHive, MatchesNamesWithoutRegardToCaseAndKeepsTheFirstCase) {
  Hive hive;
  hive.createKey(path(L"Software\\Talvern")).setValue(L"JexLog", RegValue::dword(1));
  hive.createKey(path(L"SOFTWARE\\talvern")).setValue(L"jexlog", RegValue::dword(2));
  hive.createKey(path(L"software\\\u00C9T\u00C9")).setValue(L"\u00E9", RegValue::dword(3));

  const HiveKey* key = hive.findKey(path(L"sOfTwArE\\TALVERN"));
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->name(), L"Talvern");
  ASSERT_EQ(key->values().size(), 1u);
  EXPECT_EQ(key->values().front().name, L"JexLog");
  EXPECT_EQ(*key->findValue(L"JEXLOG"), RegValue::dword(2));
  ASSERT_NE(hive.findKey(path(L"Software\\\u00E9t\u00E9")), nullptr);
  EXPECT_EQ(*hive.findKey(path(L"Software\\\u00E9t\u00E9"))->findValue(L"\u00C9"), RegValue::dword(3));
  EXPECT_EQ(hive.findKey(path(L"Software\\Talvern2")), nullptr);
}

TEST(RegistryHive, DeletesKeysWithTheirSubkeys) {
  Hive hive;
  hive.createKey(path(L"A\\B\\C")).setValue(L"x", RegValue::dword(1));
  EXPECT_TRUE(hive.deleteKey(path(L"a\\b")));
  EXPECT_EQ(hive.findKey(path(L"A\\B\\C")), nullptr);
  EXPECT_NE(hive.findKey(path(L"A")), nullptr);
  EXPECT_FALSE(hive.deleteKey(path(L"A\\B")));
  EXPECT_FALSE(hive.deleteKey({}));
}

TEST(RegistryHive, SplitsKeyPathsAndRefusesNamesTheHiveCannotHold) {
  EXPECT_EQ(splitKeyPath(L""), std::vector<std::wstring>{});
  EXPECT_EQ(splitKeyPath(L"Software\\Talvern"), (std::vector<std::wstring>{L"Software", L"Talvern"}));
  for (const wchar_t* bad : {L"\\A", L"A\\", L"A\\\\B", L"A\nB", L"\\"}) {
    EXPECT_EQ(splitKeyPath(bad), std::nullopt) << bad;
  }
  EXPECT_NE(splitKeyPath(std::wstring(255, L'k')), std::nullopt);
  EXPECT_EQ(splitKeyPath(std::wstring(256, L'k')), std::nullopt);
  std::wstring deep = L"k";
  for (size_t i = 1; i < kMaxKeyDepth; ++i) deep += L"\\k";
  EXPECT_NE(splitKeyPath(deep), std::nullopt);
  EXPECT_EQ(splitKeyPath(deep + L"\\k"), std::nullopt);
  EXPECT_TRUE(isValidValueName(L""));
  EXPECT_TRUE(isValidValueName(L"a\\b \"c\""));
  EXPECT_FALSE(isValidValueName(std::wstring(L"a\0b", 3)));
  EXPECT_FALSE(isValidValueName(L"a\nb"));
  EXPECT_FALSE(isValidValueName(std::wstring(1, static_cast<wchar_t>(0xD800))));
}

TEST(RegistryHive, MalformedTextIsRefusedWithTheLineOfTheFault) {
  const std::string key = "[HKEY_LOCAL_MACHINE\\K]\n";
  struct Case {
    std::string text;
    size_t line;
    const char* message;
  } cases[] = {
      {"REGEDIT4\n", 1, "as the first line"},
      {"\n\n[HKEY_LOCAL_MACHINE\\K]\n", 3, "as the first line"},
      {kHeader + "\"a\"=dword:1\n", 3, "before any [key]"},
      {kHeader + "[HKEY_CURRENT_USER\\K]\n", 3, "HKEY_LOCAL_MACHINE"},
      {kHeader + "[HKEY_LOCAL_MACHINEX]\n", 3, "HKEY_LOCAL_MACHINE"},
      {kHeader + "[HKEY_LOCAL_MACHINE\\A\\\\B]\n", 3, "key name"},
      {kHeader + "[HKEY_LOCAL_MACHINE\\]\n", 3, "key name"},
      {kHeader + "[HKEY_LOCAL_MACHINE\\" + std::string(256, 'k') + "]\n", 3, "key name"},
      {kHeader + "[HKEY_LOCAL_MACHINE\\K\n", 3, "must end with ']'"},
      {kHeader + "[-HKEY_LOCAL_MACHINE]\n", 3, "cannot be removed"},
      {kHeader + "[-HKEY_LOCAL_MACHINE\\K]\n\"a\"=dword:1\n", 4, "removed key"},
      {kHeader + key + "\"a\"=\"text\n", 4, "closing"},
      {kHeader + key + "\"a\"=\"a\\tb\"\n", 4, "unknown escape"},
      {kHeader + key + "\"a\\nb\"=dword:1\n", 4, "cannot hold a line break"},
      {kHeader + key + "\"a\"=\"x\" junk\n", 4, "after the closing"},
      {kHeader + key + "\"a\"dword:1\n", 4, "expected '='"},
      {kHeader + key + "\"a\"=\n", 4, "unrecognised value data"},
      {kHeader + key + "\"a\"=qword:1\n", 4, "unrecognised value data"},
      {kHeader + key + "\"a\"=dword:123456789\n", 4, "dword:"},
      {kHeader + key + "\"a\"=dword:xyz\n", 4, "dword:"},
      {kHeader + key + "\"a\"=dword:\n", 4, "dword:"},
      {kHeader + key + "\"a\"=hex:01,02,\n", 4, "after ','"},
      {kHeader + key + "\"a\"=hex:01 02\n", 4, "expected ','"},
      {kHeader + key + "\"a\"=hex:123\n", 4, "two digits"},
      {kHeader + key + "\"a\"=hex:zz\n", 4, "expected a hex byte"},
      {kHeader + key + "\"a\"=hex(zz):01\n", 4, "hex(N)"},
      {kHeader + key + "\"a\"=hex(1:01\n", 4, "hex(N)"},
      {kHeader + key + "\"a\"=hex(123456789):01\n", 4, "hex(N)"},
      {kHeader + key + "\"a\"=hex;01\n", 4, "expected ':'"},
      {kHeader + key + "\"a\"=hex:01,\\\n  02,\\\n  0g\n", 6, "expected ','"},
      {kHeader + key + "\"a\"=hex:01,\\\n", 4, "continuation"},
      {kHeader + key + "something else\n", 4, "expected a [key] line"},
      {kHeader + key + "\"a\"=\"\xC3(\"\n", 4, "not UTF-8"},
      {kHeader + key + "\"a\"=\"\xED\xA0\x80\"\n", 4, "not UTF-8"},
      {kHeader + key + std::string("\"a\"=\"\0\"\n", 7), 4, "null"},
      {std::string("\xFE\xFF\0W\0i", 6), 1, "big-endian UTF-16"},
      {utf16leFile(u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\K]\r\n\"a\"=\"\xDC00\"\r\n"), 4,
       "not UTF-16"},
      {utf16leFile(u"Windows Registry Editor Version 5.00\r\n") + "\x41", 2, "not UTF-16"},
      {utf16leFile(u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\K]\r\n\"a\"=\"\0\"\r\n"sv), 4,
       "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Hive hive;
    HiveError error;
    EXPECT_FALSE(Hive::parse(c.text, hive, error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
  }
}

TEST(RegistryHive, MergesATextIntoAHiveAsTheRegistryEditorImportsIt) {
  Hive hive = parsed(kHeader + "[HKEY_LOCAL_MACHINE\\Software\\Talvern]\n\"jexlog\"=dword:1\n\"old\"=\"x\"\n"
                               "[HKEY_LOCAL_MACHINE\\Software\\Gone\\Sub]\n");
  HiveError error;
  ASSERT_TRUE(hive.merge(kHeader + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\talvern]\n\"JEXLOG\"=dword:0\n\"old\"=-\n"
                                   "\"JexRetCode\"=dword:b\n[-HKEY_LOCAL_MACHINE\\Software\\Gone]\n",
                         error))
      << error.message;
  EXPECT_EQ(hive.format(), kHeader + "[HKEY_LOCAL_MACHINE\\Software]\n\n[HKEY_LOCAL_MACHINE\\Software\\Talvern]\n"
                                     "\"jexlog\"=dword:00000000\n\"JexRetCode\"=dword:0000000b\n\n");
}

TEST(RegistryHive, FormatsOneKeyWithItsSubkeysInTheRegistryEditorsForm) {
  Hive hive = parsed(kHeader + "[HKEY_LOCAL_MACHINE\\Software\\Talvern]\n\"jexlog\"=dword:1\n"
                               "[HKEY_LOCAL_MACHINE\\Software\\Talvern\\Sub]\n\"b\"=hex:00,\\\n  01\n"
                               "[HKEY_LOCAL_MACHINE\\Software\\Vosk]\n\"other\"=dword:2\n");
  const std::string talvern = kHeader + "[HKEY_LOCAL_MACHINE\\Software\\Talvern]\n\"jexlog\"=dword:00000001\n\n"
                                        "[HKEY_LOCAL_MACHINE\\Software\\Talvern\\Sub]\n\"b\"=hex:00,01\n\n";
  EXPECT_EQ(hive.format(path(L"software\\TALVERN")), talvern);
  EXPECT_EQ(hive.format(path(L"")), hive.format());
  EXPECT_EQ(hive.format(path(L"Software\\Missing")), std::nullopt);
  EXPECT_EQ(toRegistryEditorForm(talvern),
            utf16leFile(u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Talvern]\r\n"
                        u"\"jexlog\"=dword:00000001\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Talvern\\Sub]\r\n"
                        u"\"b\"=hex:00,01\r\n\r\n"));
  EXPECT_EQ(toRegistryEditorForm("\"\xE2\x82\xAC\xF0\x9F\x98\x80\"\n"), utf16leFile(u"\"\u20AC\U0001F600\"\r\n"));
}

TEST(RegistryHive, RefusesKeysNestedDeeperThanWindowsAllows) {
  std::string deep = "[HKEY_LOCAL_MACHINE";
  for (size_t i = 0; i < kMaxKeyDepth; ++i) deep += "\\k";
  Hive hive = parsed(kHeader + deep + "]\n");
  EXPECT_EQ(parsed(hive.format()).format(), hive.format());
  HiveError error;
  EXPECT_FALSE(Hive::parse(kHeader + deep + "\\k]\n", hive, error));
  EXPECT_EQ(error.line, 3u);
}

}  // namespace
}  // namespace platform
