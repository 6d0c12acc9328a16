// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/small_stack.h"

#include <pthread.h>

#include <exception>
#include <stdexcept>

namespace zarkoven::testing {
namespace {

// Runs a callable on a new pthread with a chosen stack size. runJob stores any exception in the
// Job, and runOnSmallStack rethrows it on the calling thread.
struct Job {
  const std::function<void()>* body;
  std::exception_ptr error;
};

void* runJob(void* arg) {
  auto* job = static_cast<Job*>(arg);
  try {
    (*job->body)();
  } catch (...) {
    job->error = std::current_exception();
  }
  return nullptr;
}

}  // namespace

void runOnSmallStack(std::size_t bytes, const std::function<void()>& body) {
  Job job{&body, nullptr};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, bytes);
  pthread_t thread;
  if (pthread_create(&thread, &attr, runJob, &job) != 0) {
    pthread_attr_destroy(&attr);
    throw std::runtime_error("cannot start a thread with a small stack");
  }
  pthread_attr_destroy(&attr);
  // Join before reading job.error or returning: the new thread works through a pointer to this
  // frame's job.
  pthread_join(thread, nullptr);
  if (job.error) std::rethrow_exception(job.error);
}

}  // namespace zarkoven::testing
