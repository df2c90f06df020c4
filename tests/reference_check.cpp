/*
 * Compares pictures a test has seen with stored PNG references, or stores them as the new
 * references when the run is in write mode. moment_shots collects one picture per moment, and
 * expect_references hands each to reference_matches, which returns success or a message with the
 * paths of the failure pictures. reference_set_complete looks from the other side, for files in a
 * program's folder that no moment names. The folders and the write mode are function-local statics
 * handed out by reference, so an assignment through them is seen by later calls in the whole
 * process.
 */
#include "reference_check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Cannot be mistaken for a dimmed pixel, whose channels stop at 0x3F.
constexpr uint32_t MARK = 0xFF00FF;

std::string reference_path(const std::string& program, const std::string& moment)
{
    return reference_places().references + "/" + program + "/" + moment + ".png";
}

// The seen picture at a quarter of its brightness with the pixels that
// differ from the reference in the marking colour.
rgb_picture difference(const rgb_picture& seen, const rgb_picture& reference)
{
    // Both pictures must have the same size: the loop counts seen's pixels and indexes reference
    // with the same numbers. reference_matches compares the sizes before it passes a reference
    // this far.
    rgb_picture d = seen;
    // One shift dims all three channels, and the mask drops the two bits each channel pushes into
    // the one below. 0xAA5500 is 0x2A9540 after the shift and 0x2A1500 after the mask.
    for (size_t i = 0; i < d.px.size(); i++)
        d.px[i] = seen.px[i] != reference.px[i] ? MARK : (seen.px[i] >> 2 & 0x3F3F3F);
    return d;
}

// Writes the picture seen (and the difference, when there is a reference
// of the same size) and the paths for the message.
std::string write_failure(const std::string& program, const std::string& moment, const rgb_picture& seen,
                          const rgb_picture* reference)
{
    std::string error, paths;
    const std::string seen_path = reference_failure_path(program, moment, "seen");
    // A picture that cannot be written puts its error in the place of its path, so the mismatch is
    // still reported.
    paths += png_write(seen_path, seen, error) ? "\n  seen: " + seen_path : "\n  " + error;
    if (reference != nullptr) {
        const std::string diff_path = reference_failure_path(program, moment, "difference");
        paths += png_write(diff_path, difference(seen, *reference), error) ? "\n  difference: " + diff_path
                                                                           : "\n  " + error;
    }
    return paths;
}

}  // namespace

reference_folders& reference_places()
{
    static reference_folders places = {VK_REFERENCE_DIR, VK_REFERENCE_FAILURES, VK_REFERENCE_SHEETS};
    return places;
}

bool reference_write_requested(const std::vector<std::string>& arguments)
{
    // Whole arguments are compared, so --write-references=0 does not count as the option.
    return std::find(arguments.begin(), arguments.end(), WRITE_REFERENCES_OPTION) != arguments.end();
}

// The command line is looked at once, at the first call, so that call has to come after GoogleTest
// was given its arguments. Later changes go through the returned reference.
bool& reference_write_mode()
{
    // GoogleTest keeps the arguments its main was given, those it does not
    // know itself among them.
    static bool on = reference_write_requested(testing::internal::GetArgvs());
    return on;
}

std::string reference_failure_path(const std::string& program, const std::string& moment, const char* kind)
{
    return reference_places().failures + "/" + program + "/" + moment + "." + kind + ".png";
}

testing::AssertionResult reference_matches(const std::string& program, const std::string& moment,
                                           const rgb_picture& seen)
{
    const std::string path = reference_path(program, moment);
    std::string error;
    // Write mode returns before any comparison: the picture replaces whatever reference there was,
    // and only a failed write is a failure.
    if (reference_write_mode()) {
        if (!png_write(path, seen, error)) return testing::AssertionFailure() << error;
        return testing::AssertionSuccess();
    }
    const std::optional<rgb_picture> reference = png_read(path, error);
    if (!reference)
        return testing::AssertionFailure() << "moment \"" << moment << "\" of " << program << ": no reference ("
                                           << error << "); scripts/update-references.sh writes it"
                                           << write_failure(program, moment, seen, nullptr);
    // The loops below read both pictures at the same x and y, so the sizes have to agree first.
    // Pictures of unequal size have no difference picture, hence the null reference.
    if (reference->w != seen.w || reference->h != seen.h)
        return testing::AssertionFailure() << "moment \"" << moment << "\" of " << program << ": the picture is "
                                           << seen.w << " x " << seen.h << ", its reference " << reference->w
                                           << " x " << reference->h << write_failure(program, moment, seen, nullptr);
    // The box starts inside out, so the first differing pixel sets all four bounds. They are
    // inclusive: differences at (7, 5), (60, 30) and (0, 39) give x 0..60, y 5..39.
    int differ = 0, x0 = seen.w, y0 = seen.h, x1 = -1, y1 = -1;
    for (int y = 0; y < seen.h; y++)
        for (int x = 0; x < seen.w; x++)
            if (seen.at(x, y) != reference->at(x, y)) {
                differ++;
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (differ == 0) {
        // The pictures of an earlier failure would only mislead.
        std::error_code ec;
        // With an error code remove does not throw, and a file that is not there is no error.
        fs::remove(reference_failure_path(program, moment, "seen"), ec);
        fs::remove(reference_failure_path(program, moment, "difference"), ec);
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "moment \"" << moment << "\" of " << program << ": " << differ << " of "
                                       << seen.w * seen.h << " pixels differ from " << path << " (within x "
                                       << x0 << ".." << x1 << ", y " << y0 << ".." << y1 << ")"
                                       << write_failure(program, moment, seen, &*reference);
}

testing::AssertionResult reference_set_complete(const std::string& program, const std::vector<std::string>& moments)
{
    const std::set<std::string> named(moments.begin(), moments.end());
    // The set drops repeats: b, a, b leaves 2 names for 3 moments. Returning here, ahead of write
    // mode, means such a table removes no files.
    if (named.size() != moments.size())
        return testing::AssertionFailure() << program << ": a moment is named twice";
    std::vector<std::string> others;
    std::error_code ec;
    // Given an error code, a folder that cannot be opened yields an empty loop instead of an
    // exception.
    for (const fs::directory_entry& e : fs::directory_iterator(reference_places().references + "/" + program, ec)) {
        const fs::path p = e.path();
        if (p.extension() == ".png" && named.count(p.stem().string()) == 0) others.push_back(p.string());
    }
    // Directory order is unspecified; sorting keeps the message the same from run to run.
    std::sort(others.begin(), others.end());
    if (reference_write_mode()) {
        for (const std::string& p : others) fs::remove(p, ec);
        const std::string list = reference_places().sheets + "/" + program + ".txt";
        // An error here is not looked at: the list then fails to open, and the check after the
        // loop reports it.
        fs::create_directories(reference_places().sheets, ec);
        // Read by the update script: lines end in LF on every system.
        std::ofstream out(list, std::ios::binary);
        for (const std::string& m : moments) out << m << "\n";
        if (!out) return testing::AssertionFailure() << "cannot write " << list;
        return testing::AssertionSuccess();
    }
    if (others.empty()) return testing::AssertionSuccess();
    std::ostringstream text;
    for (const std::string& p : others) text << "\n  " << p;
    return testing::AssertionFailure() << program << ": references of no moment (scripts/update-references.sh "
                                       << "removes them):" << text.str();
}

void moment_shots::take(const std::string& moment, const rgb_picture& picture)
{
    // Both failures are non-fatal, so the game under test goes on. emplace leaves an existing
    // entry alone, so the first picture of a moment taken twice is the one kept.
    if (std::find(table_.begin(), table_.end(), moment) == table_.end()) {
        ADD_FAILURE() << "moment \"" << moment << "\" is not in the table";
    } else if (!shots_.emplace(moment, picture).second) {
        ADD_FAILURE() << "moment \"" << moment << "\" taken twice";
    }
}

const rgb_picture& moment_shots::operator[](const std::string& moment) const
{
    // Static because the caller gets a reference to it, which must outlive the call.
    static const rgb_picture none;
    const auto found = shots_.find(moment);
    return found == shots_.end() ? none : found->second;
}

void moment_shots::expect_references(const std::string& program) const
{
    for (const std::string& m : table_) {
        if (taken(m)) {
            // A mismatch does not stop the loop, so one run reports every failing moment of the
            // table.
            EXPECT_TRUE(reference_matches(program, m, shots_.at(m)));
        } else {
            ADD_FAILURE() << "moment \"" << m << "\" of " << program << " never came";
        }
    }
}
