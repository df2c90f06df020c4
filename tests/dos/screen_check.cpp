// Tells from a screenshot of a DOS program's window (a binary PPM, as
// ImageMagick's import writes it) whether it shows one of the screens the
// window tests wait for. Places are those of the game's 320 x 200 screen,
// taken as fractions of the window, so every build's window and scale
// serves; colours are told apart only as lit or dark, which every build's
// colours and the window's smoothing keep apart.
//
// Usage: screen_check showroom|stage|entry|table|prompt FILE; exit 0 when
// FILE shows it, 1 when it does not, 2 when FILE is no picture.
// screen_check all FILE prints the screens FILE shows, one a line.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    // The brightest channel of the window pixel at (x, y).
    int level(int x, int y) const
    {
        const size_t at = 3 * (size_t(y) * size_t(w) + size_t(x));
        return std::max({rgb[at], rgb[at + 1], rgb[at + 2]});
    }
};

bool read_ppm(const char* path, picture& p)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    if (!(in >> magic >> p.w >> p.h >> max) || magic != "P6" || max != 255 || p.w < 1 || p.h < 1)
        return false;
    in.get();
    p.rgb.resize(3 * size_t(p.w) * size_t(p.h));
    return bool(in.read(reinterpret_cast<char*>(p.rgb.data()), std::streamsize(p.rgb.size())));
}

constexpr int LIT = 96, DARK = 48;

// The window pixels that show the screen's rectangle x0..x1 by y0..y1
// (inclusive), and whether any of them is lit or all of them dark.
struct area {
    const picture& p;
    int x0, y0, x1, y1;
    int wx(int x) const { return x * p.w / 320; }
    int wy(int y) const { return y * p.h / 200; }
    // How many of them are at least this bright.
    int at_least(int level) const
    {
        int n = 0;
        for (int y = wy(y0); y < wy(y1 + 1); y++)
            for (int x = wx(x0); x < wx(x1 + 1); x++)
                n += p.level(x, y) >= level;
        return n;
    }
    int pixels() const { return (wx(x1 + 1) - wx(x0)) * (wy(y1 + 1) - wy(y0)); }
    // The share of them at least this bright, or darker.
    double share_at_least(int level) const { return double(at_least(level)) / std::max(pixels(), 1); }
    double share_below(int level) const { return 1 - share_at_least(level); }
    bool any_lit() const { return at_least(LIT) > 0; }
    bool dark() const { return at_least(DARK) == 0; }
    // Every window column is lit somewhere in the rows: a line across.
    bool line() const
    {
        for (int x = wx(x0); x < wx(x1 + 1); x++) {
            bool lit = false;
            for (int y = wy(y0); y < wy(y1 + 1) && !lit; y++)
                lit = p.level(x, y) >= LIT;
            if (!lit)
                return false;
        }
        return true;
    }
};

// The showroom, or the car driving out of it: the car and its floor lit
// in the top rows, nothing below row 116.
bool showroom(const picture& p)
{
    return area{p, 0, 0, 319, 60}.share_at_least(LIT) >= 0.1 && area{p, 0, 116, 319, 199}.dark();
}

// A stage, by its cockpit below the road view: the plate of the gear box
// lit at its right, the instruments' panel dark but for its dials, and the
// cockpit lit left of it. The intro's pictures, lit and dark all over,
// have no such cockpit.
bool stage(const picture& p)
{
    const area plate{p, 264, 150, 296, 180}, panel{p, 110, 165, 210, 190}, cockpit{p, 0, 120, 88, 150};
    return plate.share_at_least(LIT) >= 0.4 && panel.share_below(DARK) >= 0.8 && panel.share_at_least(LIT) >= 0.02 &&
           panel.share_at_least(LIT) <= 0.15 && cockpit.share_at_least(LIT) >= 0.3;
}

// The name entry: the frame around the field, its top and bottom edges
// across from x 172 to 316 at rows 175 and 190, with nothing typed yet in
// the field's right half and nothing below the frame.
bool entry(const picture& p)
{
    return area{p, 176, 175, 312, 175}.line() && area{p, 176, 190, 312, 190}.line() &&
           area{p, 250, 178, 308, 187}.dark() && area{p, 0, 194, 319, 199}.dark();
}

// The table: the title in the top row, the last four entries' lines from
// x 90 at rows 145 to 182, nothing left of the cars' pictures, and nothing
// between the last entry and the line under it.
bool table(const picture& p)
{
    return area{p, 100, 0, 220, 7}.any_lit() && area{p, 90, 145, 319, 182}.any_lit() &&
           area{p, 0, 0, 28, 199}.dark() && area{p, 0, 185, 319, 187}.dark();
}

// The quit prompt: one line of text at row 100 on a dark screen.
bool prompt(const picture& p)
{
    return area{p, 60, 100, 260, 107}.any_lit() && area{p, 0, 0, 319, 92}.dark() && area{p, 0, 114, 319, 199}.dark();
}

const struct {
    const char* name;
    bool (*shows)(const picture&);
} screens[] = {{"showroom", showroom}, {"stage", stage}, {"entry", entry}, {"table", table}, {"prompt", prompt}};

}  // namespace

int main(int argc, char** argv)
{
    picture p;
    if (argc != 3 || !read_ppm(argv[2], p))
        return 2;
    const std::string screen = argv[1];
    bool shows = false;
    for (const auto& s : screens) {
        if (screen == "all" && s.shows(p))
            std::printf("%s\n", s.name);
        shows = shows || (screen == s.name && s.shows(p));
    }
    return screen == "all" || shows ? 0 : 1;
}
