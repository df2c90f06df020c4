#pragma once

#include <string>
#include <vector>

// What the checks made on every picture of a run found, picture by
// picture: how many pictures were looked at, how many had a fault, and the
// first few of those, each with where it was seen.
struct picture_faults {
    int looked_at = 0, failed = 0;
    std::vector<std::string> first;

    // One picture looked at; its fault, or nothing.
    void note(const std::string& where, const std::string& fault)
    {
        looked_at++;
        if (!fault.empty() && failed++ < 5)
            first.push_back(where + ": " + fault);
    }
};
