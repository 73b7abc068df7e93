// Preloaded after libfiu's POSIX library, this adds what the sweep needs and
// that library lacks: a fault point for fstat, and short transfers sized
// by the run's seed.
#define FIU_ENABLE 1

#include <dlfcn.h>
#include <fiu.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace {

template <class Function>
Function next_definition(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// Fails with EIO when the point "posix/io/stat/fstat" fires.
extern "C" int fstat(int fd, struct stat* st) noexcept {
  static auto real = next_definition<int (*)(int, struct stat*)>("fstat");
  if (fiu_fail("posix/io/stat/fstat")) {
    errno = EIO;
    return -1;
  }
  return real(fd, st);
}

// The POSIX library seeds random(), which sizes short reads and writes,
// from the clock; seeding it from FIU_PRNG_SEED makes a seed repeat a run.
extern "C" void srandom(unsigned) noexcept {
  static auto real = next_definition<void (*)(unsigned)>("srandom");
  const char* seed = std::getenv("FIU_PRNG_SEED");
  real(seed ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : 1u);
}
