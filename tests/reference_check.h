#pragma once

#include "png_io.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// The whole-game tests compare the picture the window was given at named
// moments with reference pictures kept in the tree, in
// tests/reference/<program>/<moment>.png, pixel for pixel.
//
// A mismatch names the moment and the number of pixels that differ, and
// writes the picture seen and a difference picture (the differing pixels
// marked over a dimmed copy of it) into the build folder's
// reference-failures/<program>/, with their paths in the message.
//
// A test program started with --write-references makes the pictures seen
// the references instead. Only scripts/update-references.sh starts one so
// (for every program, and then draws their contact sheets): no test run
// can pass the option, and nothing in the environment turns it on, so a
// test run never rewrites the tracked references.

inline constexpr char WRITE_REFERENCES_OPTION[] = "--write-references";

// Whether the arguments a test program was started with ask for the
// references to be written.
bool reference_write_requested(const std::vector<std::string>& arguments);
// Whether this run writes references: as its command line asked, unless a
// test of this module says otherwise.
bool& reference_write_mode();

// The three folders: the references, the failures' pictures, the lists of
// moments for the contact sheets. The tree's and the build's unless a test
// of this module points them elsewhere.
struct reference_folders {
    std::string references, failures, sheets;
};
reference_folders& reference_places();

// The moment's picture against its reference (or written as it).
testing::AssertionResult reference_matches(const std::string& program, const std::string& moment,
                                           const rgb_picture& seen);

// The program's folder holds a reference for each of its moments (of all
// its games) and for nothing else. In write mode the others are
// removed and the moments' order is written to the build folder's
// reference-sheets/<program>.txt for the contact sheet.
testing::AssertionResult reference_set_complete(const std::string& program, const std::vector<std::string>& moments);

// The pictures a whole game took at its moments, checked against the
// test's table of moments and their references.
class moment_shots {
public:
    explicit moment_shots(std::vector<std::string> table) : table_(std::move(table)) {}

    void take(const std::string& moment, const rgb_picture& picture);
    bool taken(const std::string& moment) const { return shots_.count(moment) != 0; }
    // The picture of a moment taken (an empty one for a moment missed, so
    // the checks on it fail rather than the test stopping).
    const rgb_picture& operator[](const std::string& moment) const;
    // Every moment of the table taken (each once), and each picture like
    // its reference.
    void expect_references(const std::string& program) const;

private:
    std::vector<std::string> table_;
    std::map<std::string, rgb_picture> shots_;
};

// Where a failing moment's pictures go.
std::string reference_failure_path(const std::string& program, const std::string& moment, const char* kind);
