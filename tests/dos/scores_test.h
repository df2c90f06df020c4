#pragma once

#include "flow_test.h"
#include "host_files.h"
#include "score_table.h"
#include "scores.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// The three arrays of a high-score table, filled and read as strings.
struct score_arrays {
    score_field names[SCORE_ENTRIES] = {}, cars[SCORE_ENTRIES] = {};
    int32_t points[SCORE_ENTRIES] = {};

    void set(int i, const score_row& r)
    {
        std::memset(names[i], 0, SCORE_FIELD);
        std::memset(cars[i], 0, SCORE_FIELD);
        std::memcpy(names[i], r.name.data(), std::min<size_t>(r.name.size(), SCORE_FIELD));
        std::memcpy(cars[i], r.car.data(), std::min<size_t>(r.car.size(), SCORE_FIELD));
        points[i] = r.points;
    }
    void set_all(const std::vector<score_row>& rows)
    {
        for (size_t i = 0; i < rows.size(); i++)
            set(int(i), rows[i]);
    }
    void load() { scores_load(names, points, cars); }
    void save() const { scores_save(names, points, cars); }
    // A field in full, NULs and all.
    std::string name(int i) const { return std::string(names[i], SCORE_FIELD); }
    std::string car(int i) const { return std::string(cars[i], SCORE_FIELD); }
};

// The text of a game file found as the game finds it (any case), or
// "(none)".
inline std::string game_file_text(const std::string& name)
{
    const host_file f = host_game_open(name.c_str(), "rb", false);
    if (!f)
        return "(none)";
    return read_rest(f.get());
}

// A field as the table holds it after loading: padded with blanks.
inline std::string padded(const std::string& s) { return (s + std::string(SCORE_FIELD, ' ')).substr(0, SCORE_FIELD); }
// A field as made in memory: the characters, then NULs.
inline std::string nul_padded(const std::string& s) { return (s + std::string(SCORE_FIELD, '\0')).substr(0, SCORE_FIELD); }
inline const std::string blank_field = nul_padded(" ");
