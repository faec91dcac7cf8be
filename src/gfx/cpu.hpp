#pragma once
// What the processor offers beyond the baseline the program is built for.
// The hottest pixel loops have a second version for it, picked by a plain
// test at run time (no ifunc, which the sanitizer runtimes cannot start
// under).

namespace tv::gfx {

// True where the processor runs AVX2 instructions (x86-64 only).
inline bool has_avx2() {
#if defined(__x86_64__)
  static const bool yes = __builtin_cpu_supports("avx2") != 0;
  return yes;
#else
  return false;
#endif
}

}  // namespace tv::gfx
