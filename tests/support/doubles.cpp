#include "support/doubles.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace zarkoven::testing {

float VirtualClock::now() { return static_cast<float>(std::fmod(startOfDay_ + elapsed_, 86400.0)); }

void VirtualClock::sleep(double seconds) {
  if (seconds > 0) elapsed_ += seconds;
}

bool ScriptedKeyboard::frontIsPressed() const {
  return !script_.empty() && script_.front().at && *script_.front().at <= clock_.elapsed();
}

std::string ScriptedKeyboard::readKey() {
  ++reads_;
  if (onRead) onRead(reads_);
  if (script_.empty()) throw ScriptExhausted();
  Press press = std::move(script_.front());
  script_.pop_front();
  if (press.at && *press.at > clock_.elapsed()) clock_.advance(*press.at - clock_.elapsed());
  return press.key;
}

bool ScriptedKeyboard::waitForKey(double seconds) {
  if (onWait) onWait(seconds);
  if (frontIsPressed()) return true;
  if (!script_.empty() && script_.front().at && *script_.front().at <= clock_.elapsed() + seconds) {
    clock_.advance(*script_.front().at - clock_.elapsed());
    return true;
  }
  clock_.advance(seconds);
  return false;
}

void ScriptedKeyboard::flush() {
  while (frontIsPressed()) script_.pop_front();
}

double RecordingSpeaker::Sound::seconds() const {
  double total = 0;
  for (const Tone& t : tones) total += t.seconds;
  return total;
}

void RecordingSpeaker::play(std::span<const Tone> tones, std::string_view source) {
  Sound sound{std::string(source), {tones.begin(), tones.end()}, clock_.elapsed()};
  clock_.advance(sound.seconds());
  sounds.push_back(std::move(sound));
}

float ScriptedRandom::next() {
  ++draws;
  if (values_.empty()) return fallback;
  const float v = values_.front();
  values_.pop_front();
  return v;
}

void MemoryFiles::failNext(Op op, int error, int times) { faults_[op] = {error, times}; }

int MemoryFiles::calls(Op op) const {
  auto it = calls_.find(op);
  return it == calls_.end() ? 0 : it->second;
}

int MemoryFiles::fault(Op op) {
  ++calls_[op];
  auto it = faults_.find(op);
  if (it == faults_.end()) return 0;
  const int error = it->second.first;
  if (--it->second.second <= 0) faults_.erase(it);
  return error;
}

int MemoryFiles::open(const std::string& name, Handle& handle) {
  if (int e = fault(Op::Open)) return e;
  files.try_emplace(name);
  handle = nextHandle_++;
  handles_[handle] = name;
  return 0;
}

int MemoryFiles::length(Handle handle, std::int64_t& bytes) {
  if (int e = fault(Op::Length)) return e;
  auto it = handles_.find(handle);
  if (it == handles_.end()) return EBADF;
  bytes = static_cast<std::int64_t>(files[it->second].size());
  return 0;
}

int MemoryFiles::read(Handle handle, std::span<std::uint8_t> data, std::size_t& done) {
  done = 0;
  if (int e = fault(Op::Read)) return e;
  auto it = handles_.find(handle);
  if (it == handles_.end()) return EBADF;
  const auto& bytes = files[it->second];
  done = std::min(bytes.size(), data.size());
  std::copy_n(bytes.begin(), done, data.begin());
  return 0;
}

int MemoryFiles::write(Handle handle, std::span<const std::uint8_t> data, std::size_t& done) {
  done = 0;
  if (int e = fault(Op::Write)) return e;
  auto it = handles_.find(handle);
  if (it == handles_.end()) return EBADF;
  auto& bytes = files[it->second];
  done = shortWrite_ ? std::min(*shortWrite_, data.size()) : data.size();
  shortWrite_.reset();
  if (bytes.size() < done) bytes.resize(done);
  std::copy_n(data.begin(), done, bytes.begin());
  return 0;
}

int MemoryFiles::sync(Handle handle) {
  if (int e = fault(Op::Sync)) return e;
  return handles_.count(handle) ? 0 : EBADF;
}

int MemoryFiles::close(Handle handle) {
  const int e = fault(Op::Close);
  // A failed close still releases the descriptor, as close(2) does.
  if (handles_.erase(handle) == 0) return EBADF;
  return e;
}

int MemoryFiles::createTemporary(const std::string& prefix, Handle& handle, std::string& name) {
  if (int e = fault(Op::CreateTemporary)) return e;
  name = prefix + ".tmp" + std::to_string(++temporaries_);
  files[name];
  handle = nextHandle_++;
  handles_[handle] = name;
  return 0;
}

int MemoryFiles::rename(const std::string& from, const std::string& to) {
  if (int e = fault(Op::Rename)) return e;
  auto it = files.find(from);
  if (it == files.end()) return ENOENT;
  auto bytes = std::move(it->second);
  files.erase(it);
  files[to] = std::move(bytes);
  return 0;
}

int MemoryFiles::remove(const std::string& name) {
  if (int e = fault(Op::Remove)) return e;
  return files.erase(name) ? 0 : ENOENT;
}

int MemoryFiles::syncDirectory() { return fault(Op::SyncDirectory); }

void RecordingDisplay::present(const TextScreen& screen) {
  ++presents;
  shown = screen;
  if (keepFrames) frames.push_back({screen, clock_.elapsed()});
}

}  // namespace zarkoven::testing
