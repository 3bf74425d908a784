// A run's attempts in the update history: one row per attempted device, the same whether the
// devices were updated one after another or at once; a history that cannot be used costs a
// warning, never the update.
#include <gtest/gtest.h>

#include <fstream>

#include "NoGuiUpdateMode/testing/NonInteractiveRunFixture.h"
#include "Updater/UpdateCause.h"
#include "program/history/UpdateHistory.h"

namespace {

using nogui_testing::listedDevice;
using ::testing::HasSubstr;

class RunHistory : public nogui_testing::NonInteractiveRunFixture {
 protected:
  void fleet() {
    updater.devices = {listedDevice(L"PRN1", L"10.0.0.5", L"M612_V061511_00"),
                       listedDevice(L"PRN2", L"10.0.0.4", L"M612_V061511_00"),
                       listedDevice(L"PRN3", L"10.0.0.3", L"M612_V061511_00")};
    updater.devices[1].updateResult = 9;
    updater.devices[1].cause = update_cause::kOldVersion;
    updater.devices[1].causeDetail = 4;
    updater.devices[2].packageNewer = false;
  }

  std::wstring historyPath() const { return (env.root() / "profile" / "JEXhistory.db").wstring(); }

  // The rows as "device result outcome new-version cause", in the order given.
  std::vector<std::string> rows() {
    std::wstring error;
    auto history = history::UpdateHistory::open(historyPath(), false, error);
    std::vector<history::Attempt> attempts;
    if (history == nullptr || !history->list({}, attempts, error)) ADD_FAILURE() << std::string(error.begin(), error.end());
    std::vector<std::string> found;
    for (const auto& a : attempts) {
      const std::wstring row = a.device + L" " + std::to_wstring(a.result) + L" " + a.outcome + L" " + a.newVersion +
                               L" " + a.cause + L" " + a.program + L" " + a.model;
      found.emplace_back(row.begin(), row.end());
    }
    return found;
  }
};

TEST_F(RunHistory, OneRowPerAttemptWhateverTheNumberOfWorkers) {
  fleet();
  commandLine({L"-m", L"2", L"-f", L"2"});
  EXPECT_EQ(run().result, 16);
  const std::vector<std::string> sequential = rows();
  EXPECT_EQ(sequential, (std::vector<std::string>{
                            "PRN1 0 Updated M612_V082511_00  jex -m 2 Talvern Q300-R400 Series",
                            "PRN2 14 Failed  still reports the old version after 4 tries jex -m 2 Talvern Q300-R400 Series"}));
  std::filesystem::remove(historyPath());
  EXPECT_EQ(run(false, parallel(3)).result, 16);
  std::vector<std::string> parallel = rows();
  std::sort(parallel.begin(), parallel.end());
  EXPECT_EQ(parallel, sequential);
}

TEST_F(RunHistory, AnUnusableHistoryCostsAWarningNotTheUpdate) {
  fleet();
  std::ofstream(std::filesystem::path(historyPath())) << "not a database, only text that is long enough to be read\n";
  commandLine({L"-m", L"2", L"-d", L"PRN1"});
  const nogui_testing::RunOutput output = run();
  EXPECT_EQ(output.result, 0);
  EXPECT_THAT(output.text, HasSubstr("Warning: the update history could not be opened ("));
  EXPECT_THAT(output.text, HasSubstr("  Updated in 0:00.\n"));
  EXPECT_EQ(installedVersion(), L"M612_V082511_00");
}

}  // namespace
