/*
 * Drives update against a FakeComTarget whose device replies, absences and file-receipt hook are
 * scripted on the world's virtual seconds, so waits cost no real time. Each test writes a package
 * configuration, arranges the device, runs one update or a table of cases, and then checks the
 * result code, the trace messages, the virtual seconds of the target's calls, the progress values
 * and the cause query. The tables use a fresh target and updater per case, or reset the fixture's
 * device, so that calls and replies do not leak between cases.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

#include "Updater/DeviceCommands.h"
#include "Updater/ISDUpdater.h"
#include "Updater/UpdateCause.h"
#include "Updater/testing/FakeComTarget.h"
#include "Updater/testing/UpdaterTestSupport.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using Kind = FakeComTarget::Call::Kind;

// The progress callback is a free function, so it records into this file-level vector, which SetUp
// clears.
std::vector<int32_t> progressSeen;
void recordProgress(int32_t percent) { progressSeen.push_back(percent); }

// By default the device reports kOld and the package declares kNew, so an update must happen
// before the confirmation passes.
const std::string kOld = "M612_V010111_00";
const std::string kNew = "M612_V082511_00";

// The example package of a single model with one firmware file, with its timers.
std::string packageConfig(const std::string& sequence = "01Files=flash.fls:0\n",
                          const std::string& verifications = "CheckSpr=false\n",
                          const std::string& timers = "FlashTimeout=145\nBootTimeout=40\nRetryTimeout=20\nRetries=6\n") {
  // The defaults are one file without delay, CheckSpr off, and FlashTimeout=145, BootTimeout=40,
  // RetryTimeout=20, Retries=6; the timing checks below depend on these.
  return "; package\n[DeviceInfo]\nVendor=Talvern\nModelName=M612\n[Versions]\nFirmwareVersion1=" + kNew +
         "\n[UpdateSequence]\n" + sequence + "[Verifications]\n" + verifications + "[Timers]\n" + timers;
}

class UpdateEngine : public ::testing::Test {
 protected:
  // Every run passes the status probe unless a test overrides it, and the device reports kOld from
  // second 0.
  void SetUp() override {
    progressSeen.clear();
    world.writePackageFile("flash.fls", "firmware image");
    device.reply(kStatusProbe, bytesOf("ok"));
    runs(kOld);
  }

  // The reply applies from fromSecond on, which lets a later call replace the version the device
  // reports.
  void runs(const std::string& aio, int64_t fromSecond = 0) {
    device.reply(kInformationQuery, informationReply(" X " + aio + " Y"), fromSecond);
  }
  // After each file: answers for `after` seconds, is away for `away` seconds, then runs `aio`.
  void restartsAfterFile(int64_t after, int64_t away, const std::string& aio = kNew) {
    // At receipt second s, the device answers until s+after, is away until s+after+away, and then
    // reports aio.
    target->onFileReceived = [this, after, away, aio](int64_t second) {
      device.away(second + after, second + after + away);
      runs(aio, second + after + away);
    };
  }
  int32_t update(bool skipSprCheck = false, ProgressCallback progress = recordProgress) {
    return updater.update(&world.options, index, progress, skipSprCheck);
  }
  std::vector<std::string> messages() { return world.messagesOf("ISDUpdater::update(): "); }
  // Virtual seconds of the calls of one kind (and command, when given).
  std::vector<int64_t> secondsOf(Kind kind, const std::wstring& text = L"") {
    std::vector<int64_t> seconds;
    for (const auto& call : target->calls()) {
      if (call.kind == kind && (text.empty() || call.text == text)) seconds.push_back(call.second);
    }
    return seconds;
  }

  // Declaration order matters: index needs world, updater and device need target, and start is
  // read before any update runs.
  UpdaterTestWorld world;
  FakeComTarget* target = new FakeComTarget;
  ISDUpdater updater{target};
  int32_t index = world.addDevice(L"printer");
  FakeDevice& device = target->device(L"printer");
  const int64_t start = world.nowSeconds();
};

// Timeline: file at start, device away 10 to 30, restart seen at 30.5, boot wait of 40 s, and
// confirmation at start+70.
TEST_F(UpdateEngine, FullUpdateWaitsForTheRestartBootsAndConfirms) {
  world.writeConfig(packageConfig());
  restartsAfterFile(10, 20);
  EXPECT_EQ(update(), 0);

  ASSERT_EQ(target->filesReceived().size(), 1u);
  EXPECT_EQ(target->filesReceived()[0].path, world.options.getPackagePath() + L"flash.fls");
  EXPECT_EQ(target->filesReceived()[0].content, "firmware image");
  EXPECT_EQ(target->filesReceived()[0].second, start);
  // Away from start+10 to start+30; the boot wait of 40 s runs in 2-second turns from start+30.5.
  EXPECT_THAT(secondsOf(Kind::CommandEx), ElementsAre());
  // With CheckSpr off, the only information query is the confirmation itself.
  EXPECT_THAT(secondsOf(Kind::Command, kInformationQuery), ElementsAre(start + 70));
  EXPECT_EQ(world.nowSeconds(), start + 70);
  EXPECT_THAT(messages(), ElementsAre("File Sent=flash.fls", "Waiting for device to POR...", "Device has PORed.",
                                      "Boot Timeout.", "Update completed!"));

  // Progress: a tick after the timers (0), rising, never 100, then the 99 of the confirmation.
  ASSERT_GE(progressSeen.size(), 3u);
  EXPECT_EQ(progressSeen.front(), 0);
  EXPECT_TRUE(std::is_sorted(progressSeen.begin(), progressSeen.end()));
  EXPECT_EQ(progressSeen.back(), 99);
  // The last tick before the 99 is at 70 s of 145, which gives ceil(48.27) = 49.
  EXPECT_EQ(progressSeen[progressSeen.size() - 2], static_cast<int32_t>(std::ceil(70 * 100.0f / 145)));
}

// About 30 seconds of half-second polls plus a few checks around them. The tolerance absorbs the
// edges.
TEST_F(UpdateEngine, RestartWaitPollsTwiceASecondAndNeverBusyWaits) {
  world.writeConfig(packageConfig());
  restartsAfterFile(10, 20);
  update();
  // From the file (start) to the restart seen at start+30: one verify per half second.
  const auto verifies = secondsOf(Kind::Verify);
  const auto inWait = std::count_if(verifies.begin(), verifies.end(), [&](int64_t s) { return s <= start + 30; });
  EXPECT_NEAR(inWait, 2 * 30 + 2, 2);
}

// The device never stops answering, so the final wait runs to start+145, the boot wait is skipped,
// and six retries follow 20 s apart. The cause is kNotBack.
TEST_F(UpdateEngine, DeviceThatNeverRestartsRunsTheWaitToItsDeadlineThenRetries) {
  world.writeConfig(packageConfig());
  EXPECT_EQ(update(), 9);
  // No restart: no boot wait; the first confirmation at the deadline start+145, then six more
  // after 20 seconds each.
  EXPECT_THAT(secondsOf(Kind::Command, kInformationQuery),
              ElementsAre(start + 145, start + 165, start + 185, start + 205, start + 225, start + 245, start + 265));
  const auto texts = messages();
  EXPECT_THAT(texts, Not(Contains("Boot Timeout.")));
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Retry Timeout."), 6);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Unable to verify FW Version from the Device...Trying Again."), 6);
  EXPECT_EQ(texts.back(), "Update Failed!");
  // Ticks stop once the elapsed time reaches FlashTimeout: nothing of 100 or more is reported.
  EXPECT_EQ(progressSeen.back(), 99);
  EXPECT_TRUE(std::all_of(progressSeen.begin(), progressSeen.end(), [](int32_t p) { return p < 100; }));
}

// The device reports kNew from start+185, so the second retry completes the update.
TEST_F(UpdateEngine, ConfirmationSucceedsOnALaterRetry) {
  world.writeConfig(packageConfig());
  runs(kNew, start + 185);
  EXPECT_EQ(update(), 0);
  EXPECT_THAT(secondsOf(Kind::Command, kInformationQuery), ElementsAre(start + 145, start + 165, start + 185));
  EXPECT_EQ(progressSeen.back(), 99);
  EXPECT_EQ(messages().back(), "Update completed!");
}

// With Retries=0, a device that restarted on the old version fails at once and writes no retry
// messages.
TEST_F(UpdateEngine, RetriesZeroFailsAtTheFirstConfirmation) {
  world.writeConfig(packageConfig("01Files=flash.fls:0\n", "CheckSpr=false\n",
                                  "FlashTimeout=145\nBootTimeout=40\nRetryTimeout=20\nRetries=0\n"));
  restartsAfterFile(2, 4, kOld);
  EXPECT_EQ(update(), 9);
  EXPECT_THAT(messages(), ElementsAre("File Sent=flash.fls", "Waiting for device to POR...", "Device has PORed.",
                                      "Boot Timeout.", "Update Failed!"));
}

// A newer device ends the run at its first question; the 99 has already been reported by then.
TEST_F(UpdateEngine, DeviceNewerAtConfirmationReports99ThenFails) {
  world.writeConfig(packageConfig());
  restartsAfterFile(2, 4, "M612_V123111_00");
  EXPECT_EQ(update(), 9);
  EXPECT_EQ(progressSeen.back(), 99);  // passed before versionsMatch is looked at
  EXPECT_EQ(secondsOf(Kind::Command, kInformationQuery).size(), 1u);
  EXPECT_EQ(messages().back(), "Update Failed!");
}

TEST_F(UpdateEngine, NullCallbackGetsNoCalls) {
  world.writeConfig(packageConfig());
  restartsAfterFile(2, 4);
  EXPECT_EQ(update(false, nullptr), 0);
  EXPECT_TRUE(progressSeen.empty());
}

// Nothing may be sent to a device that fails the first verify.
TEST_F(UpdateEngine, DeviceThatDoesNotAnswerIsLeftAlone) {
  world.writeConfig(packageConfig());
  device.away(0, 1'000'000);
  EXPECT_EQ(update(), 13);
  EXPECT_TRUE(target->commandsSent().empty());
  EXPECT_TRUE(target->filesReceived().empty());
  EXPECT_THAT(messages(), ElementsAre("Unable to verify device - Communication Error"));
}

// The only progress value is the 0 tick taken before the probe.
TEST_F(UpdateEngine, BusyDeviceFailsBeforeAnythingIsSent) {
  world.writeConfig(packageConfig());
  device.reply(kStatusProbe, {});
  EXPECT_EQ(update(), 9);
  EXPECT_TRUE(target->filesReceived().empty());
  EXPECT_EQ(messages().back(), "Printer Busy - Update Failed!");
  EXPECT_THAT(progressSeen, ElementsAre(0));
}

// Each case uses a fresh target whose status probe gets no reply, so passing the check ends at
// "Printer Busy" with 9. Counting information queries shows the path: 0 when the check is off or
// skipped, 1 when the characters after '_' match, and 2 when the SprList is consulted.
TEST_F(UpdateEngine, SprCheck) {
  struct Case {
    const char* why;
    std::string verifications;
    std::string deviceAio;
    bool skip;
    int32_t deviceReadings;  // information queries before the status probe
    bool rejected;
  };
  const Case cases[] = {
      {"off: no reading", "CheckSpr=FALSE\n", "M612_W010111_00", false, 0, false},
      {"same character after _", "CheckSpr=true\n", "M612_V010111_00", false, 1, false},
      {"SPR code listed", "CheckSpr=true\nSprList=spr1,spr7\n", "spr7-x_W010111_00", false, 2, false},
      {"SPR code not listed", "CheckSpr=true\nSprList=SPR1\n", "SPR7-X_W010111_00", false, 2, true},
      {"empty list", "CheckSpr=true\nSprList=\n", "M612_W010111_00", false, 2, true},
      {"skipped", "CheckSpr=true\nSprList=SPR1\n", "SPR7-X_W010111_00", true, 0, false},
  };
  for (const Case& c : cases) {
    // A fresh target gives each case an empty call log and its own replies while reusing the
    // fixture's options and device index.
    FakeComTarget* fresh = new FakeComTarget;
    ISDUpdater freshUpdater(fresh);
    fresh->device(L"printer").reply(kStatusProbe, {}).reply(kInformationQuery, informationReply(" X " + c.deviceAio + " Y"));
    world.writeConfig(packageConfig("01Files=flash.fls:0\n", c.verifications));
    world.clearLog();
    const int32_t result = freshUpdater.update(&world.options, index, nullptr, c.skip);
    // Passing the check ends at the busy probe here (no reply): result 9.
    EXPECT_EQ(result, c.rejected ? 12 : 9) << c.why;
    const auto sent = fresh->commandsSent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), std::wstring(kInformationQuery)), c.deviceReadings) << c.why;
    EXPECT_EQ(std::count(sent.begin(), sent.end(), std::wstring(kStatusProbe)), c.rejected ? 0 : 1) << c.why;
    EXPECT_EQ(messages().back(), c.rejected ? "Revision Mismatch" : "Printer Busy - Update Failed!") << c.why;
  }
}

// The empty reply leaves both readings empty, so the run fails with 9 after the second query, and
// no file is sent.
TEST_F(UpdateEngine, SprCheckWithAnUnreadableDeviceFailsInAnOrderlyWay) {
  world.writeConfig(packageConfig("01Files=flash.fls:0\n", "CheckSpr=true\nSprList=SPR1\n"));
  device.reply(kInformationQuery, {});
  EXPECT_EQ(update(), 9);
  EXPECT_THAT(messages(), ElementsAre("CheckSpr=TRUE", "Unable to read the SPR code from the device"));
  EXPECT_TRUE(target->filesReceived().empty());
}

// "Retries=," counts as no value, while "FlashTimeout=abc" gets past the read and fails the
// positivity check. No progress is reported, because the first tick follows these checks.
TEST_F(UpdateEngine, MissingOrUnusableSettingsFailBeforeAnythingIsSent) {
  const std::string allTimers = "FlashTimeout=145\nBootTimeout=40\nRetryTimeout=20\nRetries=6\n";
  const std::pair<std::string, std::string> cases[] = {
      {packageConfig("01Files=flash.fls:0\n", "SprList=x\n"), "No value for CheckSpr in the package configuration"},
      {packageConfig("01Files=flash.fls:0\n", "CheckSpr=false\n", "BootTimeout=40\nRetryTimeout=20\nRetries=6\n"),
       "No value for FlashTimeout in the package configuration"},
      {packageConfig("01Files=flash.fls:0\n", "CheckSpr=false\n", "FlashTimeout=145\nBootTimeout=40\nRetryTimeout=20\nRetries=,\n"),
       "No value for Retries in the package configuration"},
      {packageConfig("01Files=flash.fls:0\n", "CheckSpr=false\n", "FlashTimeout=0\nBootTimeout=40\nRetryTimeout=20\nRetries=6\n"),
       "FlashTimeout must be greater than 0"},
      {packageConfig("01Files=flash.fls:0\n", "CheckSpr=false\n", "FlashTimeout=abc\nBootTimeout=40\nRetryTimeout=20\nRetries=6\n"),
       "FlashTimeout must be greater than 0"},
  };
  for (const auto& [config, message] : cases) {
    world.writeConfig(config);
    world.clearLog();
    EXPECT_EQ(update(), 9) << message;
    EXPECT_EQ(messages().back(), message);
  }
  EXPECT_TRUE(target->commandsSent().empty());
  EXPECT_TRUE(target->filesReceived().empty());
  EXPECT_TRUE(progressSeen.empty());
}

// "01Files" is empty in UpdateSequence, but its values in [More] are still sent, before 02Files.
// "1Files" and "03files" are never used.
TEST_F(UpdateEngine, ItemsComeFromEverySectionInOrderAndDelaysRunInTwoSecondTurns) {
  world.writeConfig(packageConfig("01Files=\n02Files=c.bin:0\n1Files=never.bin:0\n03files=never.bin:0\n",
                                  "CheckSpr=false\n[More]\n01Files=a.bin:3,b.bin:1\n"));
  update();
  const auto& files = target->filesReceived();
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].path, world.options.getPackagePath() + L"a.bin");
  EXPECT_EQ(files[1].path, world.options.getPackagePath() + L"b.bin");
  EXPECT_EQ(files[2].path, world.options.getPackagePath() + L"c.bin");
  // a.bin is not in the package, yet it is still sent.
  EXPECT_FALSE(files[0].content.has_value());  // not in the package: sent anyway, the confirmation decides
  // 3 seconds wait two turns (4 s), 1 second one turn (2 s).
  EXPECT_EQ(files[1].second, start + 4);
  EXPECT_EQ(files[2].second, start + 6);
}

// After the verify and the status probe, the third call must be the command, sent in upper case.
// Successful cases only check that the run reached the final wait; the device is gone by then, so
// their final result is not checked.
TEST_F(UpdateEngine, CmdsStepChecksRepliesAsSubstringsOfTheExpectedText) {
  struct Case {
    const char* item;
    ReplyBytes reply;
    int32_t result;  // 0: the run went on to the final restart wait
    const char* lastMessage;
  };
  const Case cases[] = {
      {"1b2a:A5E0:0", {0xA5, 0xE0}, 0, "Waiting for device to POR..."},
      {"1b2a:a1b2:c3d4:0", {0xC3, 0xD4}, 0, "Waiting for device to POR..."},
      {"1b2a:a1b2:c3d4:0", {0xA1, 0xB2}, 0, "Waiting for device to POR..."},
      {"1b2a:A5E0:0", {0xBE, 0xEF}, 9, "Invalid Response=BEEF"},
      {"1b2a:A5E0:0", {}, 9, "No Response"},
      {"1b2a:POR:0", {}, 0, "Waiting for device to POR..."},
      {"1b2a::0", {}, 0, "Waiting for device to POR..."},
  };
  for (const Case& c : cases) {
    FakeComTarget* fresh = new FakeComTarget;
    ISDUpdater freshUpdater(fresh);
    FakeDevice& d = fresh->device(L"printer");
    d.reply(kStatusProbe, bytesOf("ok")).reply(L"1B2A", c.reply);
    // The device goes away for good once the command is through, so the run ends quickly.
    d.away(world.nowSeconds() + 1, 1'000'000);
    world.writeConfig(packageConfig(std::string("01Cmds=") + c.item + "\n", "CheckSpr=false\n",
                                    "FlashTimeout=4\nBootTimeout=0\nRetryTimeout=0\nRetries=0\n"));
    world.clearLog();
    progressSeen.clear();
    const int32_t result = freshUpdater.update(&world.options, index, recordProgress, false);
    const auto texts = messages();
    EXPECT_EQ(fresh->calls()[2].kind, Kind::CommandEx) << c.item;
    EXPECT_EQ(fresh->calls()[2].text, L"1B2A") << c.item;
    EXPECT_EQ(fresh->calls()[2].option, 1) << c.item;
    EXPECT_EQ(texts.at(0), "Cmd Sent=1B2A") << c.item;
    if (c.result != 0) {
      EXPECT_EQ(result, c.result) << c.item;
      EXPECT_EQ(texts.back(), c.lastMessage) << c.item;
    } else {
      EXPECT_EQ(texts.at(1), c.lastMessage) << c.item;
    }
  }
}

// FlashTimeout=6 ends the waits quickly. Verbs that wait fail with "Device did not POR." because
// the device never stops answering. The others reach the confirmation, which fails because this
// fresh device gives no version. Per this table, the no-wait verb matches only in upper case.
TEST_F(UpdateEngine, ExecVerbsDecideWhetherTheStepWaitsForARestart) {
  const std::pair<const char*, bool> verbs[] = {
      {"", false}, {"POR_NOALERT", false}, {"POR_ALERT", true}, {"por_noalert", true}, {"RESET", true}};
  for (const auto& [verb, waits] : verbs) {
    FakeComTarget* fresh = new FakeComTarget;
    ISDUpdater freshUpdater(fresh);
    fresh->device(L"printer").reply(kStatusProbe, bytesOf("ok"));
    world.writeConfig(packageConfig(std::string("01Exec=") + verb + ":0\n", "CheckSpr=false\n",
                                    "FlashTimeout=6\nBootTimeout=0\nRetryTimeout=0\nRetries=0\n"));
    world.clearLog();
    EXPECT_EQ(freshUpdater.update(&world.options, index, nullptr, false), 9) << verb;
    EXPECT_EQ(messages().back(), waits ? "Device did not POR." : "Update Failed!") << verb;
  }
}

// The file's 10-second delay covers the whole absence from +2 to +6, so the Exec wait finds an
// answering device and runs until start+145.
TEST_F(UpdateEngine, ARestartBeforeTheWaitBeganIsNotSeen) {
  // The device restarts during the file's 10-second delay; the Exec wait that follows sees a
  // device that never stops answering and runs to start + FlashTimeout.
  world.writeConfig(packageConfig("01Files=flash.fls:10\n02Exec=POR_ALERT:0\n"));
  restartsAfterFile(2, 4);
  EXPECT_EQ(update(), 9);
  EXPECT_EQ(world.nowSeconds(), start + 145);
  EXPECT_EQ(messages().back(), "Device did not POR.");
}

// The Exec wait sees the absence from +2 to +6 and the final wait the absence from +10 to +20. The
// boot wait from about +20.5 then puts the confirmation at start+60.
TEST_F(UpdateEngine, ExecRestartThenFinalRestart) {
  world.writeConfig(packageConfig("01Files=flash.fls:0\n02Exec=POR_ALERT:0\n"));
  // Away from +2 to +6, back; then away again from +10 to +20 for the final restart.
  restartsAfterFile(2, 4);
  device.away(start + 10, start + 20);
  EXPECT_EQ(update(), 0);
  EXPECT_THAT(messages(), ElementsAre("File Sent=flash.fls", "Waiting for device to POR...", "Device has PORed.",
                                      "Waiting for device to POR...", "Device has PORed.", "Boot Timeout.",
                                      "Update completed!"));
  EXPECT_THAT(secondsOf(Kind::Command, kInformationQuery), ElementsAre(start + 60));
}

// The 12-second delay passes the 10-second FlashTimeout, so the final wait returns at once without
// a boot wait. The device is back on kNew by then, and the confirmation at start+12 succeeds.
TEST_F(UpdateEngine, RunPastFlashTimeoutSkipsTheFinalWaitAndTheBootWait) {
  world.writeConfig(packageConfig("01Files=flash.fls:12\n", "CheckSpr=false\n",
                                  "FlashTimeout=10\nBootTimeout=40\nRetryTimeout=20\nRetries=0\n"));
  restartsAfterFile(2, 4);
  EXPECT_EQ(update(), 0);
  EXPECT_THAT(secondsOf(Kind::Command, kInformationQuery), ElementsAre(start + 12));
  EXPECT_THAT(messages(), ElementsAre("File Sent=flash.fls", "Waiting for device to POR...", "Update completed!"));
}

// With no steps, the run goes straight to the final wait, which sees the absence from +3 to +5.
TEST_F(UpdateEngine, NoStepsGoesStraightToTheFinalWait) {
  world.writeConfig(packageConfig(""));
  device.away(start + 3, start + 5);
  runs(kNew, start + 5);
  EXPECT_EQ(update(), 0);
  EXPECT_THAT(messages(), ElementsAre("Waiting for device to POR...", "Device has PORed.", "Boot Timeout.",
                                      "Update completed!"));
}

// A detail of 145 is the FlashTimeout, and 7 is Retries+1. "stopped answering" restarts once and
// then stays away, so no question of the confirmation is answered. "file refused" fails the
// confirmation, and the failed send replaces kOldVersion as the cause.
TEST_F(UpdateEngine, TellsWhyTheLastUpdateEndedThroughThePassThroughSlots) {
  using namespace update_cause;
  const struct {
    const char* what;
    std::string sequence;
    std::function<void()> arrange;
    int32_t result, cause, detail;
  } cases[] = {
      {"confirmed", "01Files=flash.fls:0\n", [this] { restartsAfterFile(2, 4); }, 0, kUnknown, 0},
      {"no answer", "01Files=flash.fls:0\n", [this] { device.away(0, 1'000'000); }, 13, kNoAnswer, 0},
      {"busy", "01Files=flash.fls:0\n", [this] { device.reply(kStatusProbe, {}); }, 9, kBusy, 0},
      {"never back", "01Files=flash.fls:0\n", [] {}, 9, kNotBack, 145},
      {"old version", "01Files=flash.fls:0\n", [this] { restartsAfterFile(2, 4, kOld); }, 9, kOldVersion, 7},
      {"stopped answering", "01Files=flash.fls:0\n",
       [this] {
         target->onFileReceived = [this](int64_t second) {
           device.away(second + 2, second + 6);
           device.away(second + 8, 1'000'000);
         };
       },
       9, kStoppedAnswering, 0},
      {"newer version", "01Files=flash.fls:0\n", [this] { restartsAfterFile(2, 4, "M612_V123111_00"); }, 9,
       kNewerVersion, 0},
      {"no restart", "01Exec=POR_ALERT:0\n", [] {}, 9, kNoRestart, 145},
      {"no reply", "01Cmds=1B2A:A5E0:0\n", [] {}, 9, kNoReply, 0},
      {"wrong reply", "01Cmds=1B2A:A5E0:0\n", [this] { device.reply(L"1B2A", {0x01}); }, 9, kWrongReply, 0},
      {"file refused", "01Files=flash.fls:0\n",
       [this] {
         target->sendFileResult = kSendFileRefused;
         restartsAfterFile(2, 4, kOld);
       },
       9, kFileNotSent, kSendFileRefused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    world.writeConfig(packageConfig(c.sequence));
    c.arrange();
    EXPECT_EQ(update(), c.result);
    EXPECT_EQ(updater.passThroughA(kLastUpdateCauseQuery), c.cause);
    EXPECT_EQ(updater.passThroughB(kLastUpdateCauseQuery), c.detail);
    // Every other value still reaches the communication targe
    EXPECT_EQ(updater.passThroughA(3), target->auxiliaryA(3));
    // The updater, target and device are shared by all cases, so the hooks, the send result and
    // the device's script are reset to the SetUp state.
    target->sendFileResult = 0;
    target->onFileReceived = nullptr;
    device = FakeDevice();
    device.reply(kStatusProbe, bytesOf("ok"));
    runs(kOld);
  }
}

}  // namespace
