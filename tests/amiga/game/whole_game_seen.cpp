/*
 * Checks pictures taken at named moments of the game by counting pixels. The helpers compare
 * glyphs with the built-in font, count pixels or colours in a block, and turn a block into shares
 * of the driving palette's inks. From these, driving_picture_fault names the first thing wrong
 * with a driving picture, while the methods of Seen fetch their pictures by moment name and hold
 * them to EXPECT checks. Those methods are const and share just the shots, the car and the typed
 * name, so none depends on another having run. Blocks are half-open: x1 and y1 lie outside.
 */
#include "whole_game_seen.h"

#include "amiga_flow.h"
#include "arast.h"
#include "display.h"
#include "drive_art.h"
#include "text_contrast.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string hex(uint32_t c)
{
    char s[16];
    std::snprintf(s, sizeof s, "0x%06X", unsigned(c));
    return s;
}

// Pixels of text written in the built-in font with its baseline on row y
// from column x that are not as they should be: the glyphs' pixels in ink,
// with paper set the rest of their cells in paper. Rows below the picture
// are not looked at.
int text_faults(const picture& p, int x, int y, const std::string& text, uint32_t ink, const uint32_t* paper)
{
    // The baseline is the seventh of a glyph's eight rows, so a cell reaches from y - 6 to y + 1:
    // text on baseline 198 fills rows 192 to 199.
    int faults = 0;
    for (size_t i = 0; i < text.size(); i++)
        for (int r = 0; r < 8 && y - 6 + r < FRAME_H; r++)
            for (int b = 0; b < 8; b++) {
                const bool on = font8_row(uint8_t(text[i]), r) >> (7 - b) & 1;
                const uint32_t seen = lores_at(p, x + 8 * int(i) + b, y - 6 + r);
                // The conditional splits on the glyph's bit: a set bit must show ink, a clear one
                // must show paper. With a null paper the clear bits are not judged, which suits
                // text over a background of several colours.
                if (on ? seen != ink : paper != nullptr && seen != *paper) faults++;
            }
    return faults;
}

// The colour of the first pixel of a character's glyph written with its
// baseline on row y from column x, or of the first pixel of its cell that
// the glyph leaves.
uint32_t cell_colour(const picture& p, int x, int y, char c, bool ink)
{
    // Unlike text_faults this does not stop at FRAME_H, so the whole cell has to lie in the
    // picture. A character without a pixel of the wanted kind, such as the ink of a space, gives
    // 0.
    for (int r = 0; r < 8; r++)
        for (int b = 0; b < 8; b++)
            if ((font8_row(uint8_t(c), r) >> (7 - b) & 1) == (ink ? 1 : 0)) return lores_at(p, x + b, y - 6 + r);
    return 0;
}
uint32_t ink_of(const picture& p, int x, int y, char c) { return cell_colour(p, x, y, c, true); }

// Pixels of a block of rows and columns that are not the one colour.
int not_in(const picture& p, int x0, int x1, int y0, int y1, uint32_t colour)
{
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) n += lores_at(p, x, y) != colour;
    return n;
}

// Pixels that differ between two pictures in a block.
int differ(const picture& a, const picture& b, int x0, int x1, int y0, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) n += lores_at(a, x, y) != lores_at(b, x, y);
    return n;
}

size_t colours_in(const picture& p, int y0, int y1)
{
    std::set<uint32_t> seen;
    for (int y = y0; y < y1; y++)
        for (int x = 0; x < 320; x++) seen.insert(lores_at(p, x, y));
    return seen.size();
}

// Shares of a block's lores pixels by colour of the driving palette (-1
// for the pixels in none of them): of every pixel, or of one in nine as
// driving_picture_fault says.
class ink_shares {
public:
    ink_shares(const picture& p, int x0, int x1, int y0, int y1, bool every = false)
    {
        // Built once, on first use. Pens go in from 31 down to 1 and the sort is stable, so where
        // pens share a colour the highest stands first and gets the pixels: with 5 and 9 alike, 9
        // is counted and 5 stays at nothing. Pen 0 is left out because slot 0 of count_ holds the
        // pixels of no ink.
        static const std::vector<std::pair<uint32_t, int>> inks = [] {
            std::vector<std::pair<uint32_t, int>> v;
            for (int k = 31; k >= 1; k--) v.push_back({drive_rgb(k), k});
            std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            return v;
        }();
        // When sampling, rows and columns go in steps of 3, and k % 3 moves the start one column
        // on with each sampled row: x0, x0 + 1, x0 + 2, then x0 again. An upright line one pixel
        // wide is therefore still met in some rows, where a fixed start could miss it altogether.
        const int step = every ? 1 : 3;
        // Neighbours mostly share their colour: the last one looked up is
        // kept.
        uint32_t last = 0;
        int last_ink = -1;
        for (int y = y0, k = 0; y < y1; y += step, k++)
            for (int x = x0 + (every ? 0 : k % 3); x < x1; x += step) {
                const uint32_t c = lores_at(p, x, y);
                // The test for a negative last_ink forces a lookup for the first pixel, which may
                // itself be colour 0, the starting value of last. Colours outside the palette are
                // remembered too, as slot 0.
                if (c != last || last_ink < 0) {
                    // Pairing the colour with 0, below every listed pen, makes the search land on
                    // the first entry of that colour and so on its highest pen.
                    const auto at = std::lower_bound(inks.begin(), inks.end(), std::make_pair(c, 0));
                    last = c;
                    last_ink = at != inks.end() && at->first == c ? at->second : 0;
                }
                count_[last_ink]++;
                total_++;
            }
    }
    // The share of an ink, -1 for none.
    double operator[](int ink) const { return double(count_[ink < 0 ? 0 : ink]) / std::max(total_, 1); }
    // Pixels outside the palette compete here as well, as one group. An empty block gives 0, since
    // the divisor is kept at 1 or more.
    double most() const { return double(*std::max_element(std::begin(count_), std::end(count_))) / std::max(total_, 1); }

private:
    int count_[32] = {};
    int total_ = 0;
};

}  // namespace

std::string driving_picture_fault(const picture& p)
{
    // The road's markings and the mirror are thin: every pixel of them.
    const ink_shares glass(p, 30, 224, 12, 117), road(p, 30, 224, 80, 117, true), cockpit(p, 0, 320, 117, 200),
        mirror(p, 240, 320, 26, 43, true), roof(p, 0, 320, 0, 10);
    // Tests run in order and the first to fail supplies the message; an empty string means no
    // fault. The colour test comes first because the later shares mean little for a picture in
    // other colours.
    if (glass[-1] + cockpit[-1] > 0) return "colours outside the driving palette";
    if (glass.most() >= 0.9) return "the windscreen in one colour";
    // In a bend or a dip the land may hide most of the sky; over a crest
    // the road ahead shows only where it comes into sight again, and a car
    // close behind fills the mirror: the road shows ahead or behind.
    if (glass[SKY] + glass[CLOUD] + glass[CLOUD_SHADE] < 0.03) return "no sky";
    // The block has 194 by 37, or 7178 pixels, so this asks for at least 72 of asphalt and 8 of
    // markings.
    const bool ahead = road[ASPHALT] >= 0.01 && road[VERGE] + road[CENTRE_LINE] + road[LANE_LINE] >= 0.001;
    // The mirror has 80 by 17, or 1360 pixels: at least 136 of asphalt and 7 of markings.
    const bool behind = mirror[ASPHALT] >= 0.1 && mirror[VERGE] + mirror[CENTRE_LINE] + mirror[LANE_LINE] >= 0.005;
    if (!ahead && !behind) return "no road with its markings ahead or in the mirror";
    if (cockpit[INK] <= 0.05) return "no cockpit";
    if (roof[SKY] > 0.5) return "no roof over the windscreen";
    return "";
}

car_pixels cars_in(const picture& p, const block& b)
{
    const uint32_t car[] = {drive_rgb(GLASS), drive_rgb(TAIL_LAMP), drive_rgb(ORANGE), drive_rgb(CAR_BLUE),
                            drive_rgb(CAR_GREEN)};
    // The extent starts inside out, so the first match sets both ends and a block without a match
    // keeps x0 greater than x1. Unlike the block's own x1, the x1 returned is the last matching
    // column itself.
    car_pixels c{0, b.x1, b.x0 - 1};
    for (int y = b.y0; y < b.y1; y++)
        for (int x = b.x0; x < b.x1; x++)
            if (std::find(std::begin(car), std::end(car), lores_at(p, x, y)) != std::end(car)) {
                c.n++;
                c.x0 = std::min(c.x0, x), c.x1 = std::max(c.x1, x);
            }
    return c;
}

bool car_ahead(const picture& p) { return cars_in(p, WINDSCREEN).n >= A_CAR; }

bool car_in_the_mirror(const picture& p)
{
    const car_pixels c = cars_in(p, MIRROR);
    // The matching pixels must keep 6 columns clear of both sides of the mirror, so a car cut off
    // by its edge does not count. One stray pixel of a car's colour in those margins is enough to
    // make this false.
    return c.n >= A_CAR && c.x0 >= MIRROR.x0 + 6 && c.x1 < MIRROR.x1 - 6;
}

// Cars count from 0 in the code and from 1 in the names: car 0 with "traffic" gives
// "car1-traffic".
std::string car_moment(int car, const std::string& what) { return "car" + std::to_string(car + 1) + "-" + what; }

Seen::Seen(const moment_shots& shots, int car, std::string name)
    : shots_(shots), car_(car), car_name_("car" + std::to_string(car + 1)), typed_(std::move(name))
{
}

const picture& Seen::operator()(const std::string& moment) const
{
    // A moment that was not taken yields a blank picture of full size, so the checks can still
    // read its pixels and report. It is static because a reference to it is returned.
    static const picture none(size_t(FRAME_W) * FRAME_H, 0);
    return shots_.taken(moment) ? shots_[moment].px : none;
}

void Seen::showroom() const
{
    // The first car's showroom goes by its bare name, without the car's prefix.
    const std::string m = car_ == 0 ? "showroom" : moment("showroom");
    const picture& room = (*this)(m);
    EXPECT_GE(colours_in(room, 0, 88), 8u) << m << ": the car's picture";
    EXPECT_GE(colours_in(room, 88, 199), 2u) << m << ": the panel";
    // The row is compared with its own first pixel: it may have whatever colour, but just one.
    EXPECT_EQ(not_in(room, 0, 320, 199, 200, lores_at(room, 0, 199)), 0) << m << ": nothing below the panel";
}

void Seen::stages(int n, const std::map<std::string, block>& gauges) const
{
    for (int stage = 1; stage <= n; stage++) {
        const std::string m = moment("stage-" + std::to_string(stage));
        const picture& p = (*this)(m);
        // These maps are not const because operator[] adds an ink that is absent with share 0, so
        // an ink missing from the picture reads as 0.
        std::map<int, double> glass = drive_inks(p, 30, 224, 12, 117), top = drive_inks(p, 40, 200, 12, 40),
                              road = drive_inks(p, 30, 224, 80, 117), cockpit = drive_inks(p, 0, 320, 117, 200),
                              mirror = drive_inks(p, 240, 320, 26, 43);
        EXPECT_EQ(glass[-1] + cockpit[-1], 0.0) << m;
        EXPECT_GT(top[SKY] + top[CLOUD] + top[CLOUD_SHADE], 0.6) << m;
        EXPECT_EQ(top[ASPHALT], 0.0) << m;
        // Stricter than driving_picture_fault: a stage's picture must show the road both ahead and
        // in the mirror, where that function accepts either.
        EXPECT_GT(road[ASPHALT], 0.2) << m;
        EXPECT_GT(road[VERGE] + road[CENTRE_LINE] + road[LANE_LINE], 0.01) << m << ": the road's markings";
        for (const auto& [ink, share] : road) EXPECT_LT(share, 0.9) << m << " ink " << ink;
        EXPECT_GT(cockpit[INK], 0.05) << m;
        EXPECT_LE(drive_inks(p, 0, 320, 0, 10)[SKY], 0.5) << m << ": sky above the windscreen, not the roof";
        EXPECT_GT(mirror[ASPHALT], 0.1) << m << ": the mirror's road";
        EXPECT_GT(mirror[VERGE] + mirror[CENTRE_LINE] + mirror[LANE_LINE], 0.005) << m << ": its markings";
    }
    const std::string start = moment("stage-1"), fast = moment("traffic");
    // The gauges are looked up under the full moment name of stage 1, and that one block is used
    // for both pictures. Without an entry, block{} stands in and the size check below reports it.
    const auto found = gauges.find(start);
    const block g = found == gauges.end() ? block{} : found->second;
    EXPECT_TRUE(g.x1 > g.x0 && g.y1 > g.y0) << car_name_ << ": no gauges";
    EXPECT_GT(differ((*this)(start), (*this)(fast), g.x0, g.x1, g.y0, g.y1), 20)
        << car_name_ << ": the gauges of " << start << " and " << fast;
}

void Seen::traffic() const
{
    const picture& p = (*this)(moment("traffic"));
    EXPECT_TRUE(car_ahead(p)) << moment("traffic") << ": a car ahead";
    EXPECT_TRUE(car_in_the_mirror(p)) << moment("traffic") << ": a car in the mirror";
}

void Seen::results(int n) const
{
    std::vector<std::string> shown = {moment("results-1-line-3"), moment("results-1-line-6")};
    for (int stage = 1; stage <= n; stage++) shown.push_back(moment("results-" + std::to_string(stage)));
    for (const std::string& m : shown) {
        const picture& p = (*this)(m);
        // The bottom right corner is clear of the text: the last line has 37 characters and ends
        // before column 296.
        const uint32_t paper = lores_at(p, 319, 199);
        // The ink is the first colour other than paper from row 184 down. If there is none it
        // stays equal to paper, which leaves no contrast for the next check.
        uint32_t ink = paper;
        for (int y = 184; y < 200 && ink == paper; y++)
            for (int x = 0; x < 320 && ink == paper; x++) ink = lores_at(p, x, y);
        EXPECT_GE(contrast_ratio(ink, paper), READABLE_CONTRAST) << m << ": " << hex(ink) << " on " << hex(paper);
        // The pictures taken part way through the lines are held to the contrast alone, as the
        // closing prompt is not expected in them yet.
        if (m.find("line") != std::string::npos) continue;
        const std::string last = "Press the joystick button to continue";
        EXPECT_EQ(text_faults(p, 0, 198, last, ink, &paper), 0) << m;
        EXPECT_EQ(not_in(p, 8 * int(last.size()), 320, 192, 200, paper), 0) << m;
        // Rows 184 to 191 hold the line above the prompt. The ink is normally found there first,
        // so the prompt has to be in the same colour as that line.
        int line_above = 0;
        for (int x = 0; x < 320; x++)
            for (int y = 184; y < 192; y++) line_above += lores_at(p, x, y) == ink;
        EXPECT_GT(line_above, 40) << m << ": the line before it";
        EXPECT_GE(colours_in(p, 0, 184), 6u) << m << ": the gas station";
    }
}

void Seen::name_entry() const
{
    const std::string m = moment("name");
    const picture& name = (*this)(m);
    // The pen is read from the picture, so no particular colour is asked for, but all four texts
    // must share it. The paper serves the contrast check only.
    const uint32_t pen = ink_of(name, 40, 150, 'Y'), paper = cell_colour(name, 40, 150, 'Y', false);
    EXPECT_EQ(text_faults(name, 40, 150, "You have qualified as one", pen, nullptr), 0) << m;
    EXPECT_EQ(text_faults(name, 30, 160, "of Velkaromba's best drivers.", pen, nullptr), 0) << m;
    EXPECT_EQ(text_faults(name, 25, 180, "Enter your name:", pen, nullptr), 0) << m;
    // The prompt has 16 characters, so the typed name starts 5 columns after its end, at 25 + 128
    // + 5 = 158.
    EXPECT_EQ(text_faults(name, 25 + 16 * 8 + 5, 180, typed_, pen, nullptr), 0) << m;
    EXPECT_GE(contrast_ratio(pen, paper), READABLE_CONTRAST) << m << ": " << hex(pen) << " on " << hex(paper);
}

void Seen::table(int32_t score) const
{
    const std::string m = moment("table");
    const picture& table = (*this)(m);
    const uint32_t back = lores_at(table, 0, 1), ink = ink_of(table, 95, 9, 'V');
    // Only the first car's table is held to exact logo colours; for the others a readable contrast
    // is enough.
    if (car_ == 0) {
        EXPECT_EQ(back, screen_rgb(flow_logo_colour(0)));
        EXPECT_EQ(ink, screen_rgb(flow_logo_colour(1)));
    }
    EXPECT_GE(contrast_ratio(ink, back), READABLE_CONTRAST) << m << ": " << hex(ink) << " on " << hex(back);
    EXPECT_EQ(text_faults(table, 95, 9, "Velkaromba Top Scores", ink, &back), 0) << m;
    char line[64];
    // The score is set right in 7 places and followed by two spaces, so up to 7 digits the name
    // starts 9 cells in, at column 90 + 72 = 162.
    std::snprintf(line, sizeof line, "%7d  %s", int(score), typed_.c_str());
    EXPECT_EQ(text_faults(table, 90, 20, line, ink, &back), 0) << m;
    std::snprintf(line, sizeof line, "Your Score : %d", int(score));
    // Centres the line on 40 cells: "Your Score : 1234" has 17 characters and starts at (40 - 17)
    // * 4 = 92, leaving 92 columns on its right too.
    EXPECT_EQ(text_faults(table, (40 - int(std::strlen(line))) * 4, 199, line, ink, &back), 0) << m;
    EXPECT_GT(not_in(table, 16, 48, 3, 3 + FLOW_LOGO_ROWS, back), 20) << m << ": the logo";
    EXPECT_EQ(not_in(table, 0, 320, 1, 3, back), 0) << m;
    // The first place, on baseline 20, ends with row 21, and the score line on baseline 199 begins
    // at row 193. Between them the table must be empty.
    EXPECT_EQ(not_in(table, 0, 320, 22, 193, back), 0) << m << ": below the first place";
    EXPECT_EQ(not_in(table, 48, 90, 3, 22, back), 0) << m << ": between the logo and the text";
}

void Seen::credits() const
{
    const picture& p = (*this)("credits");
    const uint32_t paper = screen_rgb(flow_score_colour(0));
    const std::vector<credit_line> lines = flow_credit_lines();
    int glyph_pixels = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string text = lines[i].text;
        const int x = (320 - 8 * int(text.size())) / 2, y = 7 + 8 * int(i);
        const uint32_t ink = screen_rgb(flow_score_colour(lines[i].pen));
        EXPECT_EQ(text_faults(p, x, y, text, ink, &paper), 0) << "credits line " << i << ": " << text;
        if (!text.empty()) {
            EXPECT_GE(contrast_ratio(ink, paper), READABLE_CONTRAST) << text << ": " << hex(ink) << " on " << hex(paper);
        }
        // Adds up the pixels the font itself sets for the text, whatever the picture shows.
        for (char c : text)
            for (int r = 0; r < 8; r++) glyph_pixels += std::popcount(unsigned(font8_row(uint8_t(c), r)));
    }
    EXPECT_GT(glyph_pixels, 1000) << "the credits say little";
    // Every line was matched above, so a count of other than paper that equals the font's own
    // total leaves no room for anything else on the screen.
    EXPECT_EQ(not_in(p, 0, 320, 0, 200, paper), glyph_pixels) << "the credits: something beside their lines";
}

void Seen::intro_crash_and_ending() const
{
    EXPECT_GE(colours_in((*this)("intro-publisher"), 0, 200), 8u);
    EXPECT_GT(differ((*this)("intro-logo"), (*this)("intro-keys"), 0, 320, 0, 200), 20) << "the keys' help";
    // The crash: the windscreen cracked in the crack pen.
    EXPECT_GT(drive_inks((*this)(moment("crash")), 30, 224, 12, 117)[LANE_LINE],
              drive_inks((*this)(moment("stage-2")), 30, 224, 12, 117)[LANE_LINE] + 0.005);
    // The ending: the dealership above the last cockpit. The roof, pillar
    // and mirror over the dealership keep the cockpit's colours: the
    // picture above them is in the same palette.
    const picture& ending = (*this)(moment("ending"));
    EXPECT_EQ(drive_inks(ending, 0, 320, 117, 200)[-1], 0.0);
    EXPECT_GT(drive_inks(ending, 0, 320, 117, 200)[INK], 0.05);
    EXPECT_GE(colours_in(ending, 0, 117), 6u);
    EXPECT_EQ(drive_inks(ending, 0, 320, 0, 117)[-1], 0.0);
}

void Seen::menu() const
{
    // Its box and two lines, the first highlighted, then the second, on a
    // clear screen.
    const uint32_t clear = screen_rgb(FLOW_MENU_COLOURS[0]), box = screen_rgb(FLOW_MENU_COLOURS[3]),
                   text = screen_rgb(FLOW_MENU_COLOURS[1]), lit = screen_rgb(FLOW_MENU_COLOURS[2]);
    const picture &menu = (*this)("menu"), &moved = (*this)("menu-new-car");
    // Both texts are 28 characters, the second padded with spaces, so each fills columns 48 to 271
    // and the highlight can be checked over the full width, padding included.
    EXPECT_EQ(text_faults(menu, 48, 96, "Play again with the same car", text, &lit), 0);
    EXPECT_EQ(text_faults(menu, 48, 108, "      Select a new car      ", text, &box), 0);
    EXPECT_EQ(text_faults(moved, 48, 96, "Play again with the same car", text, &box), 0);
    EXPECT_EQ(text_faults(moved, 48, 108, "      Select a new car      ", text, &lit), 0);
    EXPECT_GE(std::min(contrast_ratio(text, lit), contrast_ratio(text, box)), READABLE_CONTRAST);
    // The box reaches 10 columns beyond the text on either side; the two checks after these want
    // the screen clear all round it.
    EXPECT_EQ(not_in(menu, 38, 48, 86, 114, box), 0);
    EXPECT_EQ(not_in(menu, 272, 282, 86, 114, box), 0);
    EXPECT_EQ(not_in(menu, 0, 320, 0, 86, clear) + not_in(menu, 0, 320, 114, 200, clear), 0);
    EXPECT_EQ(not_in(menu, 0, 38, 86, 114, clear) + not_in(menu, 282, 320, 86, 114, clear), 0);
}
