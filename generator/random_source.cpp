#include "generator/random_source.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <system_error>

namespace vorlix {

using random_source_detail::expandSeed;
using random_source_detail::initialState;

RandomSource::RandomSource() : state_(initialState) {}

RandomSource::RandomSource(std::uint64_t seed) : state_(expandSeed(seed)) {}

RandomSource::RandomSource(const State& state) : state_(state) {
  if (state_ == State{}) state_ = initialState;
}

RandomSource RandomSource::fromEntropy() {
  State state{};
  auto* bytes = reinterpret_cast<unsigned char*>(state.data());
  std::size_t filled = 0;
  while (filled < sizeof state) {
    // A read this small is served whole once the pool is ready, but a signal
    // can still cut it short or interrupt it.
    const ssize_t got = ::getrandom(bytes + filled, sizeof state - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "cannot read the system's entropy");
    }
    filled += static_cast<std::size_t>(got);
  }
  return RandomSource(state);
}

}  // namespace vorlix
