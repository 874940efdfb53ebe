// For the files built for AVX, AVX2 or AVX-512 only. Their kernels are called from SSE code, and
// SSE code that runs while the upper halves of the vector registers are in use is slowed several
// times over until something clears them (in this process or after it: the state outlives the
// call). Compilers clear them on return only when optimising, and not on every path (GCC 12
// skips it after a tail call into a helper that takes a vector argument), so the kernels'
// tables hold UpperStateCleared<kernel>::Run, which clears them whatever the build.
#pragma once

#include <immintrin.h>

template <auto Kernel>
struct UpperStateCleared;

template <typename... Args, void (*Kernel)(Args...)>
struct UpperStateCleared<Kernel> {
  static void Run(Args... args) {
    Kernel(args...);
    _mm256_zeroupper();
  }
};
