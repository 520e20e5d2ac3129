# Every product, quotient and sum is rounded to double on its own, in the
# order the code gives. The options below come after CMAKE_CXX_FLAGS on every
# compile line (compile options follow the flags variables), so they hold
# whatever a user or a distribution puts there (-march=native, -O0 to -O3,
# -g, hardening flags, -flto).
#
# -fno-fast-math, then -ffp-contract=off: no fast-math, and no contraction
#   of a product and a sum into a fused multiply-add. The order matters:
#   clang's -fno-fast-math sets contraction back to "on".
# x86: -mno-fma -mno-fma4 -mno-avx512f. GCC 12 forms fused
#   multiply-add-subtract from the alternating sums and differences of
#   complex products even under -ffp-contract=off whenever the target has
#   fused instructions (AVX-512 brings its own, so -mno-fma alone does not
#   stop it). The kit never wants them, so the target does not have them.
# x86: -mfpmath=sse, and -msse2 on 32-bit x86, where the default x87
#   arithmetic keeps intermediates in 80-bit registers.
include(CheckCXXSourceCompiles)

check_cxx_source_compiles([[
#if !defined(__x86_64__) && !defined(__i386__)
#error not x86
#endif
int main() { return 0; }
]] kit_target_is_x86)

set(kit_arithmetic_options -fno-fast-math -ffp-contract=off)
if(kit_target_is_x86)
  list(APPEND kit_arithmetic_options -mno-fma -mno-fma4 -mno-avx512f -msse2 -mfpmath=sse)
endif()
add_compile_options(${kit_arithmetic_options})

# With these options every double operation must round to double on its
# own (FLT_EVAL_METHOD 0); refuse to build for a target where it does not.
list(JOIN kit_arithmetic_options " " kit_arithmetic_flags)
set(CMAKE_REQUIRED_FLAGS "${kit_arithmetic_flags}")
check_cxx_source_compiles([[
#include <cfloat>
#if FLT_EVAL_METHOD != 0
#error intermediates wider than double
#endif
int main() { return 0; }
]] kit_double_arithmetic)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT kit_double_arithmetic)
  message(FATAL_ERROR
    "This compiler and target keep floating-point intermediates wider than "
    "double (FLT_EVAL_METHOD is not 0), even with ${kit_arithmetic_flags}. "
    "The kit needs each operation rounded to double; on 32-bit x86 that "
    "takes a processor and compiler with SSE2.")
endif()
