// jex-history: the update history of this machine, oldest attempt first (kUsage tells how).
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "JexVersion.h"
#include "NoGuiUpdateMode/Console.h"
#include "NoGuiUpdateMode/JsonLine.h"
#include "NoGuiUpdateMode/Table.h"
#include "platform/CommandLine.h"
#include "platform/Text.h"
#include "program/history/UpdateHistory.h"
#include "tools/jex-history/TimeArgument.h"

namespace {

constexpr int kListed = 0;
constexpr int kBadArguments = 1;
constexpr int kUnreadable = 2;

constexpr const char* kUsage =
    "usage: jex-history [--device NAME]... [--since TIME] [-o json] [--db FILE]\n"
    "Lists the update attempts of this machine, oldest first.\n"
    "  --device NAME  the attempts of the device with this name or address; given more than once,\n"
    "                 the attempts of any of these devices\n"
    "  --since TIME   the attempts started at or after this UTC time: a day (2026-05-04), an hour\n"
    "                 (2026-05-04T13), a minute (2026-05-04T13:07), a second (2026-05-04T13:07:09)\n"
    "                 or a time as listed (2026-05-04T13:07:09.250Z)\n"
    "  -o json        one JSON object per attempt and line\n"
    "  --db FILE      another database than \"$ALLUSERSPROFILE/JEXhistory.db\"\n"
    "  -h, --help     this text; --version: the program's version\n"
    "Every option but --device is given at most once.\n"
    "Exit codes: 0 listed (also when nothing matched), 1 bad arguments, 2 the history cannot be read.\n";

void tellError(const std::wstring& text) {
  std::fputs(platform::toUtf8(L"jex-history: " + nogui::printable(text) + L"\n").c_str(), stderr);
}

// One line for arguments that cannot be used.
int refuseArguments(const std::wstring& text) {
  tellError(text + L" (jex-history --help tells the options).");
  return kBadArguments;
}

std::wstring orDash(const std::wstring& text) { return text.empty() ? L"-" : text; }

void printJson(nogui::Console& console, const std::vector<history::Attempt>& attempts) {
  const auto optional = [](const std::wstring& text) { return text.empty() ? std::nullopt : std::optional(text); };
  for (const history::Attempt& a : attempts) {
    nogui::JsonLine line;
    line.number("id", a.id)
        .text("device", a.device)
        .text("address", optional(a.address))
        .text("model", optional(a.model))
        .text("oldVersion", optional(a.oldVersion))
        .text("packageVersion", optional(a.packageVersion))
        .text("newVersion", optional(a.newVersion))
        .number("result", a.result)
        .text("outcome", a.outcome)
        .text("cause", optional(a.cause))
        .text("started", a.started)
        .text("ended", a.ended)
        .text("program", a.program);
    console.writeLine(platform::fromUtf8(line.str()));
  }
}

void printTable(nogui::Console& console, const std::vector<history::Attempt>& attempts) {
  if (attempts.empty()) {
    console.writeLine(L"No update attempts recorded.");
    return;
  }
  std::vector<nogui::TableRow> rows;
  for (const history::Attempt& a : attempts) {
    std::wstring outcome = a.outcome;
    if (!a.cause.empty()) outcome += L": " + a.cause;
    rows.push_back({a.started, a.device, orDash(a.address), orDash(a.oldVersion), orDash(a.newVersion), outcome, a.program});
  }
  nogui::printTable(console, {L"Started (UTC)", L"Device", L"Address", L"Old version", L"New version", L"Outcome", L"Program"},
                    rows);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::wstring> args = platform::wideArguments(argc, argv);
  history::Filter filter;
  bool json = false;
  std::optional<std::wstring> path = history::UpdateHistory::defaultPath();
  std::set<std::wstring> given;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::wstring& option = args[i];
    if (option == L"-h" || option == L"--help") {
      std::fputs(kUsage, stdout);
      return kListed;
    }
    if (option == L"--version") {
      std::printf("jex-history %s\n", kJexVersion);
      return kListed;
    }
    if (option != L"--device" && option != L"--since" && option != L"--db" && option != L"-o") {
      return refuseArguments(L"unknown argument \"" + option + L"\"");
    }
    if (i + 1 >= args.size()) return refuseArguments(option + L" needs a value");
    const std::wstring& value = args[++i];
    if (option == L"--device") {
      filter.devices.push_back(value);
    } else if (!given.insert(option).second) {
      return refuseArguments(option + L" is given more than once");
    } else if (option == L"--since") {
      if (!history::isTimeArgument(value)) {
        return refuseArguments(L"--since takes a UTC time such as 2026-05-04 or 2026-05-04T13:07, not \"" + value + L"\"");
      }
      filter.since = value;
    } else if (option == L"--db") {
      path = value;
    } else if (value == L"json") {
      json = true;
    } else {
      return refuseArguments(L"-o takes json, not \"" + value + L"\"");
    }
  }
  if (!path) {
    tellError(L"the profile directory (ALLUSERSPROFILE) is not known.");
    return kUnreadable;
  }
  std::wstring error;
  std::vector<history::Attempt> attempts;
  const auto history = history::UpdateHistory::open(*path, false, error);
  if (history == nullptr || !history->list(filter, attempts, error)) {
    tellError(L"the history " + *path + L" cannot be read: " + error + L".");
    return kUnreadable;
  }
  nogui::Console console(false);
  json ? printJson(console, attempts) : printTable(console, attempts);
  return kListed;
}
