// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/display_probe.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zarkoven::window {
namespace {

// The child's exit status when it could not even try: SDL is left to try.
constexpr int kNoProbe = 100;

const char* named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value ? value : nullptr;
}

// Connects to the X server in a child process, whose standard error (where
// libxcb writes the server's reason for a refusal) comes back here: empty when
// the server took the connection, else the phrase.
std::string probeX11(const std::string& display, const std::function<void()>& meanwhile) {
  int reason[2];
  if (pipe2(reason, O_CLOEXEC) != 0) return {};
  const pid_t child = fork();
  if (child < 0) {
    close(reason[0]);
    close(reason[1]);
    if (meanwhile) meanwhile();
    return {};
  }
  if (child == 0) {
    dup2(reason[1], STDERR_FILENO);
    void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb) _exit(kNoProbe);
    auto* connect = reinterpret_cast<decltype(&xcb_connect)>(dlsym(xcb, "xcb_connect"));
    auto* hasError = reinterpret_cast<decltype(&xcb_connection_has_error)>(
        dlsym(xcb, "xcb_connection_has_error"));
    auto* getSetup = reinterpret_cast<decltype(&xcb_get_setup)>(dlsym(xcb, "xcb_get_setup"));
    auto* screens =
        reinterpret_cast<decltype(&xcb_setup_roots_length)>(dlsym(xcb, "xcb_setup_roots_length"));
    if (!connect || !hasError || !getSetup || !screens) _exit(kNoProbe);
    // What the child finds is all it reports; ending it closes the connection.
    int screen = 0;
    xcb_connection_t* connection = connect(nullptr, &screen);
    if (const int failed = hasError(connection)) _exit(failed);
    _exit(screen < screens(getSetup(connection)) ? 0 : XCB_CONN_CLOSED_INVALID_SCREEN);
  }
  close(reason[1]);
  if (meanwhile) meanwhile();
  std::string said;
  char buffer[256];
  for (ssize_t n; (n = read(reason[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0 && said.size() < 1000) said.append(buffer, static_cast<std::size_t>(n));
    if (n < 0 && errno != EINTR) break;
  }
  close(reason[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == kNoProbe) return {};
  while (!said.empty() && std::strchr(" \n\r\t", said.back())) said.pop_back();
  const std::string tried = "a tela " + display + " (DISPLAY)";
  switch (WEXITSTATUS(status)) {
    case XCB_CONN_CLOSED_PARSE_ERR:
      return "DISPLAY=" + display + " não é o nome de uma tela";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      return tried + " não existe";
    case XCB_CONN_ERROR:
      return said.empty() ? tried + " não responde" : tried + " recusou a conexão: " + said;
    default:
      return tried + " não aceitou a conexão";
  }
}

// Whether the compositor's socket takes a connection: libwayland would look
// for it in the same place, and print to standard error when it cannot.
std::string probeWayland(const std::string& display) {
  std::string path = display;
  const std::string tried = "a tela " + display + " (WAYLAND_DISPLAY)";
  if (path.front() != '/') {
    const char* runtime = named("XDG_RUNTIME_DIR");
    if (!runtime) return tried + " não foi achada: XDG_RUNTIME_DIR não está definido";
    path = std::string(runtime) + "/" + path;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return tried + " não responde";
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  const bool answered =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return answered ? std::string() : tried + " não responde";
}

}  // namespace

DisplayProbe probeDisplays(const std::function<void()>& meanwhile) {
  DisplayProbe probe;
  bool doneMeanwhile = false;
  const auto tryDriver = [&](const char* variable, const char* driver, auto&& check) {
    const char* display = named(variable);
    if (!display) return;
    probe.displays += (probe.displays.empty() ? "" : ", ") + std::string(variable) + "=" + display;
    const std::string problem = check(display);
    if (problem.empty()) {
      probe.drivers += probe.drivers.empty() ? driver : std::string(",") + driver;
    } else {
      probe.problem += probe.problem.empty() ? problem : "; " + problem;
    }
  };
  tryDriver("DISPLAY", "x11", [&](const std::string& display) {
    doneMeanwhile = true;
    return probeX11(display, meanwhile);
  });
  tryDriver("WAYLAND_DISPLAY", "wayland", probeWayland);
  if (!doneMeanwhile && meanwhile) meanwhile();
  return probe;
}

}  // namespace zarkoven::window
