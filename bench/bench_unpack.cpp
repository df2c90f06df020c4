// The squeezed and crunched decoders on a 64 KB archive, file reading
// included.
#include "archive_builder.h"
#include "host.h"
#include "keybind.h"
#include "place.h"
#include "plat_test.h"
#include "res.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

void BM_PackedArchive64K(benchmark::State& state, pes_method method)
{
    TempDir dir;
    // The three entries add up to 65506 bytes, leaving 30 of the 64 KB for what the raw archive
    // holds besides them.
    const bytes archive = make_raw_archive(make_entries({20000, 30000, 65536 - 30 - 50000}, 5));
    dir.write("bench.pes", make_pes(method, archive));
    kb_init(1);
    plat_test_reset().fail_audio = true;
    std::FILE* quiet = std::freopen("/dev/null", "w", stderr);  // "audio unavailable"
    if (quiet == nullptr || !host_init(dir.path().c_str(), 3)) {
        state.SkipWithError("host did not start");
        return;
    }
    std::memset(mem, 0, sizeof mem);
    const uint32_t name = img_ds(0xF000);
    // Ten bytes are the nine characters and the closing zero.
    std::memcpy(mem + name, "bench.pes", 10);
    for (auto _ : state) {
        // Memory and the cache table are reset on every pass; otherwise a later pass could find
        // the archive already loaded and time no decoding.
        mem_init();
        std::memset(mem + img_addr(P_cache_table), 0, CACHE_ENTRIES * 16);
        benchmark::DoNotOptimize(load_packed_archive(name, 0));
    }
    // Counts unpacked bytes, so the rates of both methods compare directly, however small each
    // packed file is.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(archive.size()));
    host_shutdown();
}
BENCHMARK_CAPTURE(BM_PackedArchive64K, squeezed, pes_method::squeezed)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PackedArchive64K, crunched, pes_method::crunched)->Unit(benchmark::kMicrosecond);

}  // namespace
