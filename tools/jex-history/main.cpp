// jex-history: the update history of this machine, oldest attempt first.
//   jex-history [--device NAME] [--since TIME] [-o json] [--db FILE]
// --device: attempts of the device with this name or address; --since: attempts started at or
// after this UTC time ("2026-05-04", "2026-05-04T13:00"); -o json: one JSON object per line;
// --db: another database than "$ALLUSERSPROFILE/JEXhistory.db".
// Exit codes: 0 listed (also when nothing matched), 1 bad arguments, 2 the history cannot be read.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "NoGuiUpdateMode/Console.h"
#include "NoGuiUpdateMode/JsonLine.h"
#include "NoGuiUpdateMode/Table.h"
#include "platform/CommandLine.h"
#include "platform/Text.h"
#include "program/history/UpdateHistory.h"

namespace {

constexpr int kListed = 0;
constexpr int kBadArguments = 1;
constexpr int kUnreadable = 2;

constexpr const char* kUsage = "usage: jex-history [--device NAME] [--since TIME] [-o json] [--db FILE]\n";

void tellError(const std::wstring& text) {
  std::fputs(platform::toUtf8(L"jex-history: " + nogui::printable(text) + L"\n").c_str(), stderr);
}

std::wstring orDash(const std::wstring& text) { return text.empty() ? L"-" : text; }

void printJson(nogui::Console& console, const std::vector<jexhistory::Attempt>& attempts) {
  const auto optional = [](const std::wstring& text) { return text.empty() ? std::nullopt : std::optional(text); };
  for (const jexhistory::Attempt& a : attempts) {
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

void printTable(nogui::Console& console, const std::vector<jexhistory::Attempt>& attempts) {
  if (attempts.empty()) {
    console.writeLine(L"No update attempts recorded.");
    return;
  }
  std::vector<nogui::TableRow> rows;
  for (const jexhistory::Attempt& a : attempts) {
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
  jexhistory::Filter filter;
  bool json = false;
  std::optional<std::wstring> path = jexhistory::UpdateHistory::defaultPath();
  for (size_t i = 1; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) {
      tellError(args[i] + L" needs a value.");
      std::fputs(kUsage, stderr);
      return kBadArguments;
    }
    const std::wstring& value = args[i + 1];
    if (args[i] == L"--device") {
      filter.device = value;
    } else if (args[i] == L"--since") {
      filter.since = value;
    } else if (args[i] == L"--db") {
      path = value;
    } else if (args[i] == L"-o" && value == L"json") {
      json = true;
    } else {
      tellError(L"unknown argument " + args[i] + L" " + value + L".");
      std::fputs(kUsage, stderr);
      return kBadArguments;
    }
  }
  if (!path) {
    tellError(L"the profile directory (ALLUSERSPROFILE) is not known.");
    return kUnreadable;
  }
  std::wstring error;
  std::vector<jexhistory::Attempt> attempts;
  const auto history = jexhistory::UpdateHistory::open(*path, false, error);
  if (history == nullptr || !history->list(filter, attempts, error)) {
    tellError(L"the history " + *path + L" cannot be read: " + error + L".");
    return kUnreadable;
  }
  nogui::Console console(false);
  json ? printJson(console, attempts) : printTable(console, attempts);
  return kListed;
}
