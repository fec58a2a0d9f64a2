#pragma once

#include <signal.h>

#include <chrono>
#include <string_view>

namespace vorlix {

/// Writes all of `bytes` to the file descriptor `fd`, carrying on after partial writes and
/// interruptions by signals, and waiting while a non-blocking descriptor is full. Any other
/// failure throws FatalError("cannot write output: <reason>"), with the write's errno as its
/// cause.
void writeAll(int fd, std::string_view bytes);

/// Writes all of `bytes` to `fd` as writeAll does, but returns false where writeAll would throw:
/// for what is said where a failure to say it has nowhere left to be told (the last message on
/// a standard error that may be gone, a log that is no reason to stop).
bool tryWriteAll(int fd, std::string_view bytes);

/// One write of as much of `bytes` as `fd` takes, removed from the front of `bytes`; waits first
/// while a non-blocking descriptor is full. Returns false when a signal interrupted it before
/// anything was written. Fails as writeAll does.
bool writeSome(int fd, std::string_view& bytes);

enum class WaitResult {
  ready,  // input is waiting, or the other end has hung up
  timedOut,
  interrupted,  // a signal arrived first
};

/// Waits until `fd` has input to read (or has hung up, or failed) or `timeout` has passed,
/// reading nothing. A negative timeout waits for as long as it takes. With `signalMask`, the
/// wait runs with that set of blocked signals, put in place and taken away again atomically
/// (ppoll), so a signal blocked until the wait cannot slip in just before it and be missed.
WaitResult waitForInput(int fd, std::chrono::milliseconds timeout,
                        const sigset_t* signalMask = nullptr);

/// Waits like waitForInput until the input is ready or `deadline` has passed, waiting again
/// after every signal unless `onSignal` returns false. Returns whether the input is ready.
template <typename OnSignal>
bool waitForInputUntil(int fd, std::chrono::steady_clock::time_point deadline, OnSignal onSignal,
                       const sigset_t* signalMask = nullptr) {
  // One poll waits at most this long; a longer wait polls again.
  constexpr std::chrono::milliseconds longestPoll{1 << 30};
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    switch (waitForInput(fd, std::min(left, longestPoll), signalMask)) {
      case WaitResult::ready:
        return true;
      case WaitResult::timedOut:
        break;
      case WaitResult::interrupted:
        if (!onSignal()) return false;
        break;
    }
  }
}

}  // namespace vorlix
