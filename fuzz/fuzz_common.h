#pragma once

// What every target shares: a scratch folder for the files it writes, and
// the fatal path's exit, which the test machine turns into an exception so
// that a refusal is an ordinary return for the fuzzer.

#include "fixture_files.h"
#include "plat_test.h"

#include <cstddef>
#include <cstdint>
#include <string>

// One folder for the whole run; it is removed when the process ends.
inline const TempDir& fuzz_dir()
{
    static const TempDir dir;
    return dir;
}

inline bytes fuzz_bytes(const uint8_t* data, size_t size) { return bytes(data, data + size); }

// Runs f; an exit through the platform (the quit or fatal path) ends it
// like a return. The exit status is handed back, -1 when f returned.
template <class F>
int fuzz_guard(F&& f)
{
    try {
        f();
    } catch (const plat_test_exit& e) {
        return e.status;
    }
    return -1;
}
