#include "Common/CmdLineOpts.h"

#include <algorithm>
#include <climits>
#include <cwchar>

#include "Common/Logger.h"
#include "Common/RecordTrace.h"

namespace {

// The standard wide decimal conversion: leading white space, optional sign, the leading
// digits; the rest is ignored and no digits give 0. Out-of-range values saturate.
int32_t toNumber(const std::wstring& text) {
  long long value = std::wcstoll(text.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

bool containsExe(const std::wstring& path) {
  std::wstring upper = path;
  for (wchar_t& c : upper) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return upper.find(L".EXE") != std::wstring::npos;
}

const wchar_t* const kOptions[] = {L"-m", L"-l", L"-e", L"-f", L"-dialog", L"-d"};

bool isOption(const std::wstring& argument) {
  for (const wchar_t* option : kOptions) {
    if (argument == option) return true;
  }
  return false;
}

std::wstring boolText(bool value) { return value ? L"true" : L"false"; }

}  // namespace

std::optional<std::wstring> unknownArgumentError(const std::vector<std::wstring>& arguments,
                                                 const std::vector<std::wstring>& modeOptions) {
  for (size_t i = 1; i < arguments.size(); i += 2) {
    const std::wstring& name = arguments[i];
    const bool known = isOption(name) || std::find(modeOptions.begin(), modeOptions.end(), name) != modeOptions.end();
    if (!known) return L"unknown argument \"" + name + L"\"; nothing was touched.";
    if (i + 1 >= arguments.size()) return name + L" needs a value.";
  }
  return std::nullopt;
}

CmdLineOpts::CmdLineOpts() { RecordTrace trace(logJEXInit, [] { return L"CmdLineOpts::CmdLineOpts(): "; }); }

CmdLineOpts::~CmdLineOpts() { RecordTrace trace(logJEXInit, [] { return L"CmdLineOpts::~CmdLineOpts(): "; }); }

int32_t CmdLineOpts::parseCmdLine(int32_t argc, const wchar_t* const argv[]) {
  RecordTrace trace(logJEXInit, [] { return L"CmdLineOpts::parseCmdLine: "; });
  int32_t error = 0;
  auto argument = [&](int32_t i) { return std::wstring(i < argc && argv[i] != nullptr ? argv[i] : L""); };

  programPath_ = argument(0);
  if (!containsExe(programPath_)) programPath_ = L"Not Provided";
  trace.logMessage(L"App path: " + programPath_);

  // Argument 0 is the program path whatever its name; the ".EXE" test above only decides what
  // is logged for it.
  int32_t i = 1;
  while (i < argc) {
    const std::wstring name = argument(i);
    const bool hasValue = i + 1 < argc;
    const std::wstring value = argument(i + 1);
    if (!isOption(name)) {
      error = 1;
      trace.logMessage(L"Invalid command line argument!: " + name + (hasValue ? L" " + value : L""));
      i += 2;
      continue;
    }
    trace.logMessage(L"CL option: " + name + L": " + value);
    if (!hasValue) {
      trace.logMessage(L"Param without argument!: " + name);
      error = 1;
      break;
    }
    bool valid = true;
    if (name == L"-d") {
      size_t start = 0;
      while (start <= value.size()) {
        size_t comma = value.find(L',', start);
        if (comma == std::wstring::npos) comma = value.size();
        std::wstring item = value.substr(start, comma - start);
        if (!item.empty() && item != L" ") deviceNames_.push_back(item);
        start = comma + 1;
      }
    } else {
      const int32_t number = toNumber(value);
      const bool oneOrTwo = number == 1 || number == 2;
      if (name == L"-m") {
        valid = number >= 1 && number <= 3;
        if (valid) appMode_ = number;
      } else if (name == L"-dialog") {
        valid = number >= 0;
        if (valid) dialogNum_ = number;
      } else {
        valid = oneOrTwo;
        bool& flag = name == L"-l" ? lFlag_ : name == L"-e" ? errors_ : force_;
        if (valid) flag = number == 1;
      }
    }
    if (!valid) {
      error = 1;
      trace.logMessage(L"Invalid command line argument!: " + name + L" " + value);
    }
    i += 2;
  }
  if (error == 0) trace.logMessage(L"Command line parsing successful!");
  return error;
}

int32_t CmdLineOpts::getAppMode() {
  logMessage(logJEXInit, [&] {
    return L"CmdLineOpts::getAppMode: rc=" + std::to_wstring(static_cast<uint32_t>(appMode_)) + L".";
  });
  return appMode_;
}

bool CmdLineOpts::getErrors() {
  logMessage(logJEXInit, [&] { return L"CmdLineOpts::getErrors: rc=" + boolText(errors_) + L"."; });
  return errors_;
}

bool CmdLineOpts::getListFlag() {
  logMessage(logJEXInit, [&] { return L"CmdLineOpts::getListFlag: rc=" + boolText(lFlag_) + L"."; });
  return lFlag_;
}

bool CmdLineOpts::getForceMode() {
  logMessage(logJEXInit, [&] { return L"CmdLineOpts::getForceMode: rc=" + boolText(force_) + L"."; });
  return force_;
}

int32_t CmdLineOpts::getDialogNum() {
  logMessage(logJEXInit, [&] {
    return L"CmdLineOpts::getDialogNum: rc=" + std::to_wstring(static_cast<uint32_t>(dialogNum_)) + L".";
  });
  return dialogNum_;
}

std::vector<std::wstring>& CmdLineOpts::getDeviceList() {
  logMessage(logJEXInit, [] { return L"CmdLineOpts::getDeviceList: "; });
  return deviceNames_;
}
