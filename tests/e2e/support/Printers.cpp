#include "tests/e2e/support/Printers.h"

#include <gtest/gtest.h>

namespace e2e {

std::unique_ptr<jexcomm::testing::SimulatorProcess> startPrinter(const std::string& listen,
                                                                 std::vector<std::string> args) {
  args.insert(args.begin(), {"--listen", listen, "--flash-seconds", "0.2", "--restart-seconds", "0.5"});
  std::string error;
  std::unique_ptr<jexcomm::testing::SimulatorProcess> process = jexcomm::testing::SimulatorProcess::start(args, error);
  EXPECT_TRUE(process) << error;
  return process;
}

}  // namespace e2e
