#pragma once
// The times that --since accepts: the history's own UTC time stamps ("2026-05-04T13:07:09.250Z")
// or their beginnings cut after the day, the hour, the minute, the second or the millisecond
// ("2026-05-04", "2026-05-04T13:07"). Every one of them sorts as the time it names against the
// recorded stamps, which a text of another shape ("2026-5-4", "1 week ago") would not.
#include <string>

namespace history {

bool isTimeArgument(const std::wstring& text);

}  // namespace history
