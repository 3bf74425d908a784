#pragma once
// Discovery: asks many addresses at once who is there (a Hello on a fresh connection each),
// with a bounded number of connections in flight and a time limit per address.
#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include "JEXComm/Endpoint.h"
#include "JEXComm/Protocol.h"

namespace jexcomm {

// The identity each endpoint reported, in the order of `endpoints`; nullopt where nothing
// answered within `timeout` of its own start, or the answer was not a valid identity.
std::vector<std::optional<DeviceIdentity>> probeIdentities(const std::vector<Endpoint>& endpoints,
                                                           std::chrono::milliseconds timeout, size_t inFlight);

}  // namespace jexcomm
