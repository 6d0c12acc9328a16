// SPDX-License-Identifier: GPL-2.0-or-later
// The web page in headless Chromium: its size, the time from loading it to
// the banner, the main thread while the menu waits, key press to changed
// picture. The browser is driven by a Python helper (web_bench.py, Debian's
// Selenium); each line it prints is one figure.

#include <sys/wait.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench.h"

namespace zarkoven::bench {

std::vector<Figure> webFigures(const std::string& page) {
  std::vector<Figure> figures;
  try {
    const std::string command =
        std::string("'") + ZARKOVEN_PYTHON + "' '" + ZARKOVEN_WEB_BENCH + "' '" + page + "'";
    FILE* helper = popen(command.c_str(), "r");
    if (!helper) throw std::runtime_error("the helper did not start");
    char line[4096];
    while (std::fgets(line, sizeof line, helper)) {
      std::vector<std::string> fields(1);
      for (const char* c = line; *c && *c != '\n'; ++c) {
        if (*c == '\t') {
          fields.emplace_back();
        } else {
          fields.back() += *c;
        }
      }
      fields.resize(4);
      figures.push_back({fields[0], fields[1], fields[2], fields[3]});
    }
    const int status = pclose(helper);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      throw std::runtime_error(
          "web_bench.py failed (make web builds the page; Chromium, its "
          "driver and Debian's python3-selenium drive it)");
    }
  } catch (const std::exception& e) {
    figures.push_back(failed("Web page: size, load, idle, latency", e));
  }
  return figures;
}

}  // namespace zarkoven::bench
