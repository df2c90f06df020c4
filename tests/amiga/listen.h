#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

// Captured audio (signed 16-bit little-endian stereo at 44100 Hz) as a
// listener takes it in, 100 ms at a time: how loud each side is, and the
// pitch of the left side (channels 0 and 3, where the songs' lead plays)
// as the nearest note, 60 being middle C, counted from its zero crossings.

inline constexpr double LISTEN_QUIET = 100;  // RMS below which nothing is heard

struct heard {
    double left, right;  // RMS
    int note;            // of the left side; -1 while it is quiet
    bool loud() const { return left >= LISTEN_QUIET || right >= LISTEN_QUIET; }
};

inline std::vector<heard> listen(const std::vector<uint8_t>& audio)
{
    constexpr size_t FRAMES = 4410;
    auto sample = [&](size_t frame, size_t side) {
        const size_t at = 4 * frame + 2 * side;
        return double(int16_t(uint16_t(audio[at] | audio[at + 1] << 8)));
    };
    std::vector<heard> out;
    for (size_t w = 0; (w + 1) * FRAMES * 4 <= audio.size(); w++) {
        double left = 0, right = 0;
        int crossings = 0;
        for (size_t f = w * FRAMES; f < (w + 1) * FRAMES; f++) {
            left += sample(f, 0) * sample(f, 0);
            right += sample(f, 1) * sample(f, 1);
            if (f > w * FRAMES && (sample(f - 1, 0) < 0) != (sample(f, 0) < 0)) crossings++;
        }
        heard h{std::sqrt(left / FRAMES), std::sqrt(right / FRAMES), -1};
        // Two crossings a cycle over a tenth of a second.
        const double hz = crossings * 5.0;
        if (h.left >= LISTEN_QUIET && hz >= 20) h.note = int(std::lround(69 + 12 * std::log2(hz / 440)));
        out.push_back(h);
    }
    return out;
}

// The share of windows in which something is heard.
inline double heard_share(const std::vector<heard>& windows)
{
    size_t loud = 0;
    for (const heard& h : windows) loud += h.loud() ? 1 : 0;
    return windows.empty() ? 0 : double(loud) / double(windows.size());
}

// The notes heard in at least two windows: held notes, not the mixtures
// of a window that spans two.
inline std::set<int> held_notes(const std::vector<heard>& windows)
{
    std::map<int, int> count;
    for (const heard& h : windows)
        if (h.note >= 0) count[h.note]++;
    std::set<int> notes;
    for (const auto& [note, n] : count)
        if (n >= 2) notes.insert(note);
    return notes;
}
