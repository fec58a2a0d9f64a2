#pragma once

#include <cstdio>
#include <cstdlib>

/// Stops the fuzzer with a message when an invariant does not hold. libFuzzer treats the abort
/// as a crash and saves the input that caused it.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)
