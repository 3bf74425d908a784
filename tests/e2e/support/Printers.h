#pragma once
// The simulated printers of the whole-program tests.
#include <memory>
#include <string>
#include <vector>

#include "JEXComm/testing/SimulatorProcess.h"

namespace e2e {

// A printer on `listen` one release behind the package, restarting in half a second, with the
// further simulator arguments `args`; a test failure saying why when it does not start.
std::unique_ptr<jexcomm::testing::SimulatorProcess> startPrinter(const std::string& listen,
                                                                 std::vector<std::string> args = {});

}  // namespace e2e
