// Damaged input of every loader, made by flipping bytes of good files: each
// must end in a result or a refusal, never a fault or a hang.
#include "adf_builder.h"
#include "adisk.h"
#include "amem.h"
#include "dos/fatal_capture.h"
#include "files.h"
#include "hunk_builder.h"
#include "pckd_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Overwrites up to flips bytes at random places from offset from to the end. A place can be hit
// twice or receive the value it already had, so fewer bytes may change. The size never changes,
// and b must be longer than from, since size() - 1 would wrap on an empty buffer.
void damage(bytes& b, std::mt19937& rng, int flips, size_t from = 0)
{
    std::uniform_int_distribution<size_t> at(from, b.size() - 1);
    for (int k = 0; k < flips; k++)
        b[at(rng)] = uint8_t(rng());
}

TEST(Hostile, DamagedLoadFilesAreLoadedOrRefused)
{
    plat_test_reset();
    std::mt19937 rng(1);
    const bytes good = make_expected_vk();
    for (int round = 0; round < 400; round++) {
        bytes f = good;
        damage(f, rng, 1 + round % 4);
        char message[512];
        // The loader's own answer is ignored, as both success and refusal are fine; the test fails
        // when a fatal error is raised.
        EXPECT_EQ(fatal_text([&] { amem_load_exe(f.data(), f.size(), message, sizeof message); }), "(no fatal)");
    }
}

TEST(Hostile, DamagedPackedFilesStayInsideTheirBlock)
{
    plat_test_reset();
    std::mt19937 rng(2);
    const bytes data = pckd_sample_data(3000, 5);
    constexpr uint32_t IN = 0x40000, OUT = 0x100000;
    for (pckd_method m : {pckd_method::rle90, pckd_method::squeezed, pckd_method::crunched}) {
        const bytes good = make_pckd(m, data, {.max_bits = 16});
        for (int round = 0; round < 150; round++) {
            bytes f = good;
            // Bytes before this offset stay whole, and the check below still takes data.size() as
            // the end of the output.
            damage(f, rng, 1 + round % 8, pckd_field::header);
            // The 64 bytes after the expected output are cleared too, so that any write past its
            // end shows up in tail.
            amem_set(OUT, 0, data.size() + 64);
            amem_put(IN, f.data(), f.size());
            EXPECT_EQ(fatal_text([&] { pckd_unpack(IN, OUT, uint32_t(f.size())); }), "(no fatal)");
            bytes tail(64);
            amem_get(tail.data(), OUT + uint32_t(data.size()), tail.size());
            EXPECT_EQ(tail, bytes(64, 0)) << int(m) << " round " << round;
        }
    }
}

TEST(Hostile, DamagedImagesReadAndListWithoutFaults)
{
    plat_test_reset();
    std::mt19937 rng(3);
    for (bool ffs : {false, true}) {
        adf_image img(ffs);
        img.add_file("Cars.Txt", bytes(100, 'c'));
        img.add_file("pics/deep/Big", pckd_sample_data(50000, 1));
        img.add_file("sfx/Bump", bytes(700, 'b'));
        const bytes good = img.build();
        // The blocks that hold structure: root, headers, extensions.
        std::vector<uint32_t> blocks{ADF_ROOT, img.header_block("Cars.Txt"), img.header_block("pics"),
                                     img.header_block("pics/deep"), img.header_block("pics/deep/Big"),
                                     img.extension_blocks("pics/deep/Big")[0]};
        TempDir dir;
        for (int round = 0; round < 120; round++) {
            bytes b = good;
            for (int k = 0; k < 1 + round % 6; k++) {
                const uint32_t blk = blocks[rng() % blocks.size()];
                b[size_t(blk) * 512 + rng() % 512] = uint8_t(rng());
            }
            const std::string path = dir.write("d.adf", b);
            char message[512];
            // Opening must succeed even when the root block is damaged; the damage is met later,
            // by the listing and the reads.
            ASSERT_TRUE(adisk_open(path.c_str(), message, sizeof message));
            std::vector<std::string> names;
            adisk_list([](const char* p, void* u) { static_cast<std::vector<std::string>*>(u)->push_back(p); },
                       &names);
            // Damage may hide this file from the listing, so it is asked for by name as well,
            // which also walks its extension block.
            names.push_back("pics/deep/Big");
            for (const std::string& n : names) {
                size_t length = 0;
                // The caller owns the returned block, and free accepts null, so a refused read
                // needs no separate branch.
                std::free(adisk_read(n.c_str(), &length));
            }
        }
        adisk_close();
    }
}

}  // namespace
