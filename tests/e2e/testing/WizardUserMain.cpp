// jex-wizard-user: plays the user of a wizard (build/bin/jex in app mode 1) that is already
// running on $DISPLAY, through a whole update of the first N devices the search lists, with a
// screenshot of every step. The demo runs it; the end-to-end tests drive the same way.
//   jex-wizard-user --language LANG.so --picture mback.bmp --shots DIR --devices N
// Exits 0 when the update went through every dialog, 1 with the reason otherwise, 2 on bad use.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "tests/e2e/testing/WizardUser.h"

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  if (argc % 2 == 0 || options.size() != 4 || !options.count("--language") || !options.count("--picture") ||
      !options.count("--shots") || !options.count("--devices")) {
    std::fputs("usage: jex-wizard-user --language LANG.so --picture mback.bmp --shots DIR --devices N\n", stderr);
    return 2;
  }
  std::string error;
  auto user = e2e::WizardUser::make(options["--language"], options["--picture"], options["--shots"], error);
  if (user == nullptr) {
    std::fprintf(stderr, "jex-wizard-user: %s\n", error.c_str());
    return 1;
  }
  const bool done = e2e::updateThroughTheWizard(*user, std::atoi(options["--devices"].c_str()), error);
  for (const auto& shot : user->screenshots()) std::printf("%s\n", shot.c_str());
  if (!done) {
    std::fprintf(stderr, "jex-wizard-user: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
