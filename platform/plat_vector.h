#pragma once

// Around code that uses the x86 vector intrinsics: GCC 12's AVX-512 header
// builds its "undefined" vectors from themselves, which the uninitialized-use
// warnings report inside every caller. PLAT_VECTOR_BEGIN goes before
// <immintrin.h>, PLAT_VECTOR_END after the last caller.
#ifdef __clang__
#define PLAT_VECTOR_BEGIN _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wuninitialized\"")
#else
#define PLAT_VECTOR_BEGIN                                                                                              \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wuninitialized\"")                             \
        _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")
#endif
#define PLAT_VECTOR_END _Pragma("GCC diagnostic pop")
