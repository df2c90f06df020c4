#pragma once

// What the pictures of a whole game on the sample must show whatever their
// references hold: the showroom's car and panel, the road, the cockpit and
// its gauges, the results' text standing out from its paper, the name
// entry, the table, and for the first car the intro, the crash, the ending
// and the play-again menu.

#include "flow_fixture.h"
#include "reference_check.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The moment of a car's game (car 0 the first).
std::string car_moment(int car, const std::string& what);

// A block of the picture's low-resolution columns and rows.
struct block {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

// The windscreen between the mirror and the bonnet, and the mirror's glass.
inline constexpr block WINDSCREEN = {24, 320, 46, 103}, MIRROR = {240, 320, 26, 43};
// The pixels of a block in the colours that on the road only the
// traffic's cars show (their bodies, windows and lamps): how many, and the
// columns they take.
struct car_pixels {
    int n = 0, x0 = 0, x1 = -1;
};
car_pixels cars_in(const picture& p, const block& b);
// So many make a car that can be told at a glance: on the road ahead, and
// whole in the mirror, clear of its edges.
inline constexpr int A_CAR = 30;
bool car_ahead(const picture& p);
bool car_in_the_mirror(const picture& p);

// What is wrong with a picture of driving, or nothing: the checks of
// Seen::stages below as far as they hold for every picture while a stage
// is driven, on one lores pixel in nine (every third of every third row,
// each row starting one further on, so that no pattern of two, four or
// eight hides one of its colours), of every pixel where the things looked
// for are thin. Every pixel of the windscreen and the cockpit is in the
// driving palette; the windscreen is not of one colour; sky (or clouds)
// shows; the road with its markings below the horizon or in the mirror;
// the cockpit's ink; the roof over the windscreen.
std::string driving_picture_fault(const picture& p);

class Seen {
public:
    // The pictures a car's game took; name is the name typed for it.
    Seen(const moment_shots& shots, int car, std::string name);

    // A moment's picture; a moment missed (the test fails on it already)
    // shows colour 0 throughout.
    const picture& operator()(const std::string& moment) const;
    std::string moment(const std::string& what) const { return car_moment(car_, what); }

    // The showroom: the car's picture above the hires panel, and the line
    // below the panel clear.
    void showroom() const;
    // The first n stages: sky above the horizon, a road of more than one
    // colour below it, the cockpit with the roof over the windscreen, all
    // in the driving palette; the mirror shows road. The gauges (where
    // gauges says each moment had them) are there and move between a
    // little way into the stage and speed.
    void stages(int n, const std::map<std::string, block>& gauges) const;
    // The traffic: a car on the road ahead and one in the mirror.
    void traffic() const;
    // The first n results: the gas station above its strip, whose last
    // line asks for the button in one ink on one paper, the rest of the
    // line clear; the ink of every line stands apart from the paper as it
    // rises.
    void results(int n) const;
    // The name entry over the car's logo picture, the name typed in its
    // box, in a pen that stands out.
    void name_entry() const;
    // The table: its title, the new first place and the score in the
    // first band's colours (the car's own, or the table's), the car's logo,
    // and nothing anywhere else.
    void table(int32_t score) const;
    // The first car's game only: the credits, every line of the program's
    // list centred on its row in its pen's colour on the paper, each
    // reading on it, and nothing else on the screen.
    void credits() const;
    // The first car's game only: the publisher's picture, the keys' help
    // dissolved into the logo, the cracked windscreen, the ending's
    // dealership above the cockpit, and the play-again menu with its
    // choice moved.
    void intro_crash_and_ending() const;
    void menu() const;

private:
    const moment_shots& shots_;
    int car_;
    std::string car_name_, typed_;
};
