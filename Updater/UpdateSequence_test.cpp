#include "Updater/UpdateSequence.h"

#include <gtest/gtest.h>

namespace {

TEST(UpdateSequence, StepTypeIsTheKeyWithoutItsFirstTwoCharacters) {
  EXPECT_EQ(stepTypeOf(L"01Files"), StepType::Files);
  EXPECT_EQ(stepTypeOf(L"xxExec"), StepType::Exec);
  EXPECT_EQ(stepTypeOf(L"99Cmds"), StepType::Cmds);
  for (const wchar_t* none : {L"1Files", L"01files", L"01FILES", L"01Files ", L"01", L"1", L"", L"01Other"})
    EXPECT_EQ(stepTypeOf(none), StepType::None) << none;
}

struct ItemCase {
  const wchar_t* item;
  const wchar_t* action;
  const wchar_t* expected;
  int32_t delay;
};

TEST(UpdateSequence, FilesAndExecItems) {
  for (const ItemCase& c : {ItemCase{L"flash.fls:0", L"flash.fls", L"", 0}, ItemCase{L"flash.fls", L"flash.fls", L"", 0},
                            ItemCase{L"3x", L"3x", L"", 3}, ItemCase{L"a.bin:12:3", L"a.bin", L"", 12},
                            ItemCase{L"POR_ALERT: 5", L"POR_ALERT", L"", 5}, ItemCase{L":7", L"", L"", 7}}) {
    const SequenceItem item = parseFilesOrExecItem(c.item);
    EXPECT_EQ(item.action, c.action) << c.item;
    EXPECT_EQ(item.delaySeconds, c.delay) << c.item;
  }
}

TEST(UpdateSequence, CmdsItemsSplitThreeWays) {
  for (const ItemCase& c : {
           ItemCase{L"1b2a:a5e0:4", L"1B2A", L"A5E0", 4},         // command, expected, delay
           ItemCase{L"1b2a:5", L"1B2A", L"5", 5},                 // one ":": expected is the delay text
           ItemCase{L"1b2a", L"1B2A", L"1B2A", 1},                // none: the whole item thrice
           ItemCase{L"10:A1:b2:6", L"10", L"A1:B2", 6},           // between the first and the last ":"
           ItemCase{L"10::2", L"10", L"", 2},
           ItemCase{L"10:por:0", L"10", L"POR", 0},
       }) {
    const SequenceItem item = parseCmdsItem(c.item);
    EXPECT_EQ(item.action, c.action) << c.item;
    EXPECT_EQ(item.expected, c.expected) << c.item;
    EXPECT_EQ(item.delaySeconds, c.delay) << c.item;
  }
}

TEST(UpdateSequence, VerbsAndExpectedTexts) {
  EXPECT_FALSE(execWaitsForRestart(L""));
  EXPECT_FALSE(execWaitsForRestart(L"POR_NOALERT"));
  EXPECT_TRUE(execWaitsForRestart(L"POR_ALERT"));
  EXPECT_TRUE(execWaitsForRestart(L"por_noalert"));
  EXPECT_TRUE(execWaitsForRestart(L"RESET"));
  EXPECT_FALSE(examinesReply(L""));
  EXPECT_FALSE(examinesReply(L"POR"));
  EXPECT_TRUE(examinesReply(L"PORX"));
}

}  // namespace
