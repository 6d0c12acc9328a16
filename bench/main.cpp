// SPDX-License-Identifier: GPL-2.0-or-later
// make bench: measurements of the real binary in a pseudo-terminal and of the
// game headless on the doubles. They are figures to read, not pass/fail tests.
//
// Usage: zarkoven_bench BUILD-DIRECTORY-OR-BINARY [terminal] [sound] [device] [clock] [window]
// [web] [headless]

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "bench.h"

namespace {

// Absolute, since each game runs in a directory of its own.
std::string binaryPath(const std::string& given) {
  std::error_code error;
  // The error_code overloads report failure instead of throwing, so a path that does not exist
  // passes through unchanged in kind and is turned down by main's access() check.
  std::filesystem::path path = std::filesystem::absolute(given, error);
  if (std::filesystem::is_directory(path, error)) path /= "zarkoven";
  // Normalising works on the text alone: "/a/b/../c" becomes "/a/c" without looking at the disk,
  // so symbolic links are not resolved.
  return path.lexically_normal().string();
}

// Counts UTF-8 characters, not bytes, by skipping continuation bytes (10xxxxxx). "►" is E2 96 BA:
// only E2 counts, giving 1 where size() gives 3. Wide or combining characters would still count as
// one each.
std::size_t columns(const std::string& text) {
  std::size_t n = 0;
  for (const unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

std::string padded(const std::string& text, std::size_t width) {
  // Both sizes are unsigned, so the comparison must come first: without it a text wider than
  // `width` would wrap to a huge count of spaces. Such a text is returned uncut.
  return text + std::string(width > columns(text) ? width - columns(text) : 0, ' ');
}

// The processor's name and the kernel, for the table's heading.
std::string machine() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string model = "unknown processor";
  for (std::string line; std::getline(cpuinfo, line);) {
    // The first processor's entry is enough. Where no line starts with "model name", the default
    // text stays. The + 2 steps over the colon and the space after it.
    if (line.rfind("model name", 0) == 0 && line.find(':') != std::string::npos) {
      model = line.substr(line.find(':') + 2);
      break;
    }
  }
  utsname system{};
  if (uname(&system) == 0) model += std::string(", ") + system.sysname + " " + system.release;
  return model;
}

// Two passes: the widths must be known before the first row is printed. They start from the
// headings, so a column of empty cells is still as wide as its title.
void printTable(const std::vector<zarkoven::bench::Figure>& figures) {
  std::size_t w1 = columns("measurement"), w2 = columns("result"), w3 = columns("goal");
  for (const auto& f : figures) {
    w1 = std::max(w1, columns(f.what));
    w2 = std::max(w2, columns(f.result));
    w3 = std::max(w3, columns(f.goal));
  }
  auto row = [&](const std::string& a, const std::string& b, const std::string& c) {
    std::printf("| %s | %s | %s |\n", padded(a, w1).c_str(), padded(b, w2).c_str(),
                padded(c, w3).c_str());
  };
  row("measurement", "result", "goal");
  // The row of dashes makes this a Markdown table.
  row(std::string(w1, '-'), std::string(w2, '-'), std::string(w3, '-'));
  for (const auto& f : figures) row(f.what, f.result, f.goal);
  // Notes go below the table, each led by its figure's name, so long texts do not widen the
  // columns.
  for (const auto& f : figures) {
    if (!f.note.empty()) std::printf("\n%s: %s\n", f.what.c_str(), f.note.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zarkoven::bench;
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s BUILD-DIRECTORY-OR-BINARY [terminal] [sound] [device] [clock] [window] "
                 "[web] [headless]\n",
                 argv[0]);
    return 2;
  }
  const std::string binary = binaryPath(argv[1]);
  // Checked before any measurement, and needed even for groups that do not take the binary, such
  // as clock.
  if (access(binary.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "zarkoven_bench: no game binary at %s\n", binary.c_str());
    return 2;
  }
  // A set, so naming a group twice runs it once, and the order is that of the blocks below. With
  // argc == 2 the range is empty, which selects every group.
  std::set<std::string> groups(argv + 2, argv + argc);
  const bool all = groups.empty();

  const auto began = std::chrono::steady_clock::now();
  std::vector<Figure> figures;
  // Rows are held until the end while progress goes to stderr, so stdout carries only the report.
  auto add = [&](const std::vector<Figure>& more) {
    figures.insert(figures.end(), more.begin(), more.end());
  };
  if (all || groups.count("terminal")) {
    std::fprintf(stderr,
                 "measuring the main menu and the start-up, game and peers (about 50 s)...\n");
    add(terminalFigures(binary));
  }
  if (all || groups.count("sound")) {
    std::fprintf(stderr, "measuring the sweeps, the opening tunes and the turns (about 60 s)...\n");
    add(soundFigures(binary));
  }
  if (all || groups.count("device")) {
    std::fprintf(stderr,
                 "measuring the sweep, the idle device and the opening on PulseAudio (about "
                 "45 s)...\n");
    add(deviceFigures(binary));
  }
  if (all || groups.count("clock")) {
    std::fprintf(stderr, "measuring the clock's waits (about 3 s)...\n");
    add(clockFigures());
  }
  if (all || groups.count("window")) {
    std::fprintf(stderr, "measuring the window under Xvfb (about 8 s)...\n");
    add(windowFigures(binary));
  }
  if (all || groups.count("web")) {
    std::fprintf(stderr, "measuring the web page in headless Chromium (about 15 s)...\n");
    add(webFigures(ZARKOVEN_WEB_PAGE));
  }
  if (all || groups.count("headless")) {
    std::fprintf(stderr, "running the headless battles...\n");
    add(headlessFigures());
  }

  char date[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d", std::localtime(&now));
  // No path: the table is pasted into the README, where the machine's own
  // directories mean nothing.
  std::printf("\nZARKOVEN benchmarks, %s, %ld CPUs (nproc) of %s\n\n", date, cpuCount(),
              machine().c_str());
  printTable(figures);
  std::printf("\n(%.0f s in all)\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
  // A failed measurement does not change the status: the sound and terminal groups, for instance,
  // turn exceptions into rows of the table.
  return 0;
}
