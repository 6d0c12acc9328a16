// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/doubles.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace zarkoven::testing {

// Runs the game's clock, keys, sound, random numbers, files and display in memory, with no real
// waiting. The doubles that deal with time share one VirtualClock: key waits advance it, sounds
// are placed on its timeline, and frames are stamped with its elapsed seconds. MemoryFiles keeps
// contents by name and lets handles point to names, so a replaced file is seen through handles
// already open. Its operations first ask fault() whether a test wants them to fail, and return 0
// or an errno value.
float VirtualClock::now() {
  return static_cast<float>(std::fmod(startOfDay_ + time_.now, 86400.0));
}

// Only a timed key whose moment has come counts as pressed. An untimed key does not exist for
// timed waits or flush(); it appears only when readKey() blocks.
bool ScriptedKeyboard::frontIsPressed() const {
  return !script_.empty() && script_.front().at && *script_.front().at <= clock_.elapsed();
}

std::string ScriptedKeyboard::readKey() {
  ++reads_;
  // Runs before the script is checked, so a test also sees the screen at the read that ends the
  // run.
  if (onRead) onRead(reads_);
  if (script_.empty()) throw ScriptExhausted();
  Press press = std::move(script_.front());
  script_.pop_front();
  // A key due later moves the clock to its moment; one already overdue is read at no cost in time.
  if (press.at && *press.at > clock_.elapsed()) clock_.advance(*press.at - clock_.elapsed());
  return press.key;
}

// Leaves the key in the script for readKey() to take. With 10 seconds elapsed and a wait of 2, a
// key at 11 ends the wait after 1 second, one at 12 still counts, and one at 13 lets the full 2
// pass and gives false.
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

// Stops at the first key that is untimed or still to come, even if a later one in the script is
// already due.
void ScriptedKeyboard::flush() {
  while (frontIsPressed()) script_.pop_front();
}

double RecordingSpeaker::Sound::seconds() const {
  double total = 0;
  for (const Tone& t : tones) total += t.seconds;
  return total;
}

void RecordingSpeaker::play(std::span<const Tone> tones, std::string_view source) {
  Sound sound{std::string(source), {tones.begin(), tones.end()}, 0};
  sound.startedAt = clock_.timeline().place(sound.seconds());
  sounds.push_back(std::move(sound));
  // Moves virtual time to the end of the sound, so playing takes as long as it would be heard.
  clock_.waitForTimeline();
}

float ScriptedRandom::next() {
  ++draws;
  if (values_.empty()) return fallback;
  const float v = values_.front();
  values_.pop_front();
  return v;
}

// Replaces a fault already set for the same operation rather than adding to it.
void MemoryFiles::failNext(Op op, int error, int times) { faults_[op] = {error, times}; }

int MemoryFiles::calls(Op op) const {
  auto it = calls_.find(op);
  return it == calls_.end() ? 0 : it->second;
}

int MemoryFiles::fault(Op op) {
  // Counted before the fault is looked up, so calls() includes the failed ones.
  ++calls_[op];
  auto it = faults_.find(op);
  if (it == faults_.end()) return 0;
  const int error = it->second.first;
  if (--it->second.second <= 0) faults_.erase(it);
  return error;
}

std::vector<std::uint8_t>* MemoryFiles::fileOf(Handle handle) {
  auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : &files[it->second];
}

int MemoryFiles::open(const std::string& name, Use use, Handle& handle) {
  if (int e = fault(Op::Open)) return e;
  if (heldElsewhere.count(name)) return EWOULDBLOCK;
  // A save needs the name to itself among the open handles; other uses may share it. Either way a
  // missing file is created empty and an existing one keeps its contents.
  if (use == Use::Save) {
    for (const auto& [open, openName] : handles_) {
      if (openName == name) return EWOULDBLOCK;
    }
  }
  files.try_emplace(name);
  handle = nextHandle_++;
  handles_[handle] = name;
  return 0;
}

int MemoryFiles::length(Handle handle, std::int64_t& bytes) {
  if (int e = fault(Op::Length)) return e;
  auto* file = fileOf(handle);
  if (!file) return EBADF;
  bytes = static_cast<std::int64_t>(file->size());
  return 0;
}

int MemoryFiles::read(Handle handle, std::span<std::uint8_t> data, std::size_t& done) {
  done = 0;
  if (int e = fault(Op::Read)) return e;
  auto* file = fileOf(handle);
  if (!file) return EBADF;
  // There is no file position: each read starts at the first byte. With 10 bytes stored, room for
  // 8 and a short read of 3, it gets 3, and the next call gets 8.
  done = std::min({file->size(), data.size(), shortRead_.value_or(data.size())});
  shortRead_.reset();
  std::copy_n(file->begin(), done, data.begin());
  return 0;
}

int MemoryFiles::write(Handle handle, std::span<const std::uint8_t> data, std::size_t& done) {
  done = 0;
  if (int e = fault(Op::Write)) return e;
  auto* file = fileOf(handle);
  if (!file) return EBADF;
  done = shortWrite_ ? std::min(*shortWrite_, data.size()) : data.size();
  shortWrite_.reset();
  // Writing starts at the first byte and only ever lengthens the file. Four bytes written over ten
  // leave the old last six until truncate() is called.
  if (file->size() < done) file->resize(done);
  std::copy_n(data.begin(), done, file->begin());
  return 0;
}

int MemoryFiles::truncate(Handle handle, std::int64_t bytes) {
  if (int e = fault(Op::Truncate)) return e;
  auto* file = fileOf(handle);
  if (!file) return EBADF;
  file->resize(static_cast<std::size_t>(bytes));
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

int MemoryFiles::createTemporary(Handle beside, const std::string& prefix, Handle& temporary) {
  if (int e = fault(Op::CreateTemporary)) return e;
  if (!handles_.count(beside)) return EBADF;
  std::string count = std::to_string(++temporaries_);
  // Pads the count to six digits, so the first name ends in ".000001"; removeLeftovers() relies on
  // this length.
  const std::string name = prefix + "." + std::string(6 - count.size(), '0') + count;
  files[name];
  temporary = nextHandle_++;
  handles_[temporary] = name;
  return 0;
}

int MemoryFiles::replace(Handle temporary, Handle target) {
  if (int e = fault(Op::Replace)) return e;
  auto from = handles_.find(temporary);
  auto to = handles_.find(target);
  if (from == handles_.end() || to == handles_.end()) return EBADF;
  // Taken out before the erase, which would destroy them; this also keeps the contents when both
  // handles name the same file.
  auto bytes = std::move(files[from->second]);
  files.erase(from->second);
  files[to->second] = std::move(bytes);
  // The temporary's handle stays open and now names the target, so it still has to be closed.
  // Passing it to discard() would delete the target.
  from->second = to->second;
  return 0;
}

int MemoryFiles::discard(Handle temporary) {
  const int e = fault(Op::Discard);
  auto it = handles_.find(temporary);
  if (it == handles_.end()) return EBADF;
  // A failed discard leaves the file behind but still releases the handle.
  if (e == 0) files.erase(it->second);
  handles_.erase(it);
  return e;
}

int MemoryFiles::removeLeftovers(Handle beside, const std::string& prefix) {
  if (int e = fault(Op::RemoveLeftovers)) return e;
  if (!handles_.count(beside)) return EBADF;
  std::erase_if(files, [&](const auto& file) {
    const std::string& name = file.first;
    // Seven is the dot and six more characters, which are not checked to be digits. Files locked
    // by another program are kept.
    const bool leftover = name.size() == prefix.size() + 7 && name.starts_with(prefix + ".");
    return leftover && !heldElsewhere.count(name);
  });
  return 0;
}

int MemoryFiles::syncDirectory(Handle beside) {
  if (int e = fault(Op::SyncDirectory)) return e;
  return handles_.count(beside) ? 0 : EBADF;
}

void RecordingDisplay::present(const TextScreen& screen) {
  ++presents;
  shown = screen;
  if (keepFrames) frames.push_back({screen, clock_.elapsed()});
}

void DoubleFrontEnd::waitUntil(double deadline) {
  // A deadline already past changes nothing, so time cannot run backwards.
  if (deadline > clock_.elapsed()) clock_.advance(deadline - clock_.elapsed());
}

}  // namespace zarkoven::testing
