#include "tools/jex-printer-sim/StateFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace printersim {

namespace {

// Bytes outside printable ASCII are written as \u00XX, so any file name from the network
// still gives valid JSON.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

std::string stateJson(const Printer& printer, const std::string& listen) {
  const auto& identity = printer.settings().identity;
  const FirmwareVersions& v = printer.versions();
  std::string out = "{\n";
  out += "  \"name\": " + quoted(identity.name) + ",\n";
  out += "  \"model\": " + quoted(identity.model) + ",\n";
  out += "  \"listen\": " + quoted(listen) + ",\n";
  out += "  \"power\": " + quoted(powerName(printer.power())) + ",\n";
  out += "  \"versions\": {\"aio\": " + quoted(v.aio) + ", \"panel\": " + quoted(v.panel) +
         ", \"flash\": " + quoted(v.flash) + "},\n";
  out += "  \"files\": [";
  for (size_t i = 0; i < printer.files().size(); ++i) {
    const ReceivedFile& f = printer.files()[i];
    out += i ? ",\n    " : "\n    ";
    out += "{\"name\": " + quoted(f.name) + ", \"bytes\": " + std::to_string(f.bytes) +
           ", \"checksum_ok\": " + (f.checksumOk ? "true" : "false") + "}";
  }
  out += printer.files().empty() ? "],\n" : "\n  ],\n";
  out += "  \"commands\": [";
  for (size_t i = 0; i < printer.commands().size(); ++i) {
    out += (i ? ", " : "") + quoted(printer.commands()[i]);
  }
  out += "],\n";
  out += "  \"restarts\": " + std::to_string(printer.restarts()) + "\n}\n";
  return out;
}

std::string writeStateFile(const std::string& path, const std::string& json) {
  std::string temp = path + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return "cannot write " + temp + ": " + std::strerror(errno);
  size_t done = 0;
  while (done < json.size()) {
    ssize_t n = ::write(fd, json.data() + done, json.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::string error = "cannot write " + temp + ": " + std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return error;
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    std::string error = "cannot replace " + path + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return error;
  }
  return "";
}

}  // namespace printersim
