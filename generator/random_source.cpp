#include "generator/random_source.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <system_error>

namespace vorlix {

using random_source_detail::initialState;

RandomSource::RandomSource() : state_(initialState) {}

namespace {

// Fills `size` bytes at `bytes` from the system's entropy.
void readEntropy(void* to, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(to);
  std::size_t filled = 0;
  while (filled < size) {
    // A read this small is served whole once the pool is ready, but a signal
    // can still cut it short or interrupt it.
    const ssize_t got = ::getrandom(bytes + filled, size - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "cannot read the system's entropy");
    }
    filled += static_cast<std::size_t>(got);
  }
}

}  // namespace

RandomSource RandomSource::fromEntropy() {
  State state{};
  readEntropy(state.data(), sizeof state);
  return RandomSource(state);
}

std::uint64_t RandomSource::entropySeed() {
  std::uint64_t seed = 0;
  readEntropy(&seed, sizeof seed);
  return seed;
}

}  // namespace vorlix
