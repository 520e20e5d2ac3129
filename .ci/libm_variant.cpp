// Prints where sin and cos resolve inside the C library's libm, as offsets
// from its load address. glibc picks one of several builds of each (FMA,
// AVX, SSE2) by processor when the program loads; two runs print the same
// offsets exactly when they got the same build. .ci/cross uses it to check
// that under qemu-x86_64 -cpu Nehalem the programs really call glibc's
// non-FMA sine and cosine.
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>

int main() {
  for (const char* name : {"sin", "cos"}) {
    void* f = dlsym(RTLD_DEFAULT, name);
    Dl_info info;
    if (f == nullptr || dladdr(f, &info) == 0 || info.dli_fbase == nullptr) {
      std::fprintf(stderr, "cannot find %s\n", name);
      return 1;
    }
    std::printf(
        "%s %s+%#lx\n", name, info.dli_fname,
        static_cast<unsigned long>(static_cast<char*>(f) - static_cast<char*>(info.dli_fbase)));
  }
  // Keep the program linked with libm whatever the linker's defaults.
  volatile double x = 0.5;
  return std::sin(x) > 1.0 ? 1 : 0;
}
