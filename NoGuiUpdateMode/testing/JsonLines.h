#pragma once
// Reads the JSON lines of "-o json" with a real JSON parser (python3's json module): every line
// must be one object. Each object comes back with its top-level fields; a string field as its
// text, any other value (numbers, true, null, objects) as its JSON text.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace nogui_testing {

using JsonObject = std::map<std::string, std::string>;

// Fields are separated by a unit separator and the objects by a record separator, characters
// that the parser's output escapes everywhere else.
inline std::vector<JsonObject> parseJsonLines(const std::string& text) {
  const std::filesystem::path input =
      std::filesystem::temp_directory_path() / ("jsonlines-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(input, std::ios::binary) << text;
  const std::string command =
      "python3 -c '"
      "import json, sys\n"
      "for line in open(sys.argv[1], encoding=\"utf-8\"):\n"
      "    obj = json.loads(line)\n"
      "    assert isinstance(obj, dict)\n"
      "    fields = [k + \"=\" + (v if isinstance(v, str) else json.dumps(v, sort_keys=True)) for k, v in obj.items()]\n"
      "    sys.stdout.write(\"\\x1f\".join(fields).replace(\"\\n\", \" \") + \"\\x1e\")\n"
      "' " + input.string();
  std::vector<JsonObject> objects;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "python3 could not be started";
    return objects;
  }
  std::string parsed;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) parsed.append(buffer, n);
  const int status = ::pclose(pipe);
  std::filesystem::remove(input);
  EXPECT_EQ(status, 0) << "not JSON lines:\n" << text;
  size_t start = 0;
  for (size_t end; (end = parsed.find('\x1e', start)) != std::string::npos; start = end + 1) {
    JsonObject object;
    const std::string record = parsed.substr(start, end - start);
    size_t fieldStart = 0;
    while (fieldStart <= record.size()) {
      size_t fieldEnd = record.find('\x1f', fieldStart);
      if (fieldEnd == std::string::npos) fieldEnd = record.size();
      const std::string field = record.substr(fieldStart, fieldEnd - fieldStart);
      const size_t equals = field.find('=');
      if (equals != std::string::npos) object[field.substr(0, equals)] = field.substr(equals + 1);
      fieldStart = fieldEnd + 1;
    }
    objects.push_back(object);
  }
  return objects;
}

// The objects whose "event" is `event`.
inline std::vector<JsonObject> eventsOf(const std::vector<JsonObject>& objects, const std::string& event) {
  std::vector<JsonObject> found;
  for (const JsonObject& object : objects) {
    auto e = object.find("event");
    if (e != object.end() && e->second == event) found.push_back(object);
  }
  return found;
}

}  // namespace nogui_testing
