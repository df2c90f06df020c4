// The launcher's settings file: the fuzz bytes are "settings.ini", read
// through the settings store as the main window and the key page read it,
// then one entry written. A file the store could not read must be left
// byte for byte. Otherwise a fresh store must find every other entry read
// from the bytes with its value, and the one written with its new value;
// and every line of the bytes, as the library's own automatic conversion
// reads them, must still be a line of the file, in order, but the written
// entry's.
#include "fuzz_common.h"
#include "launcher_settings.h"
#include "settings.h"

#include <wx/convauto.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

bool entry_less(const SettingsEntry& a, const SettingsEntry& b)
{
    return std::tie(a.group, a.key, a.value) < std::tie(b.group, b.key, b.value);
}

std::vector<SettingsEntry> sorted(std::vector<SettingsEntry> entries)
{
    std::sort(entries.begin(), entries.end(), entry_less);
    return entries;
}

// The lines of text split as the library splits them: at CR LF, CR or LF.
std::vector<wxString> lines_of(const wxString& text)
{
    std::vector<wxString> lines;
    wxString line;
    for (size_t i = 0; i < text.size(); i++) {
        const wxUniChar c = text[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            i++;
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Whether a line is an entry for a key as the library reads it: without
// regard to case or blanks, a backslash taking the next character as it is.
bool is_entry_line(const wxString& line, const wxString& key)
{
    const int equals = line.Find('=');
    if (equals == wxNOT_FOUND)
        return false;
    const wxString written = line.Left(size_t(equals)).Strip(wxString::both);
    wxString name;
    for (size_t i = 0; i < written.size(); i++)
        name += written[written[i] == '\\' && i + 1 < written.size() ? ++i : i];
    return name.IsSameAs(key, false);
}

// The text of the fuzz bytes as the library's own automatic conversion
// reads it.
wxString file_text(const char* chars, size_t size)
{
    // Its conversion takes overlong forms, encoded surrogates and
    // codes past U+10FFFF for UTF-8, which they are not: a file without a
    // mark that holds them is Latin-1. (Of a few bytes that may start a mark
    // it reads nothing, and nothing is checked.) A mark repeated after the
    // first is skipped along with it.
    wxString text(chars, wxConvAuto(wxFONTENCODING_ISO8859_1), size);
    const bool unmarked = wxConvAuto::DetectBOM(chars, size) == wxBOM_None;
    const wxScopedCharBuffer again_utf8 = text.utf8_str();
    if (unmarked && (std::string(again_utf8.data(), again_utf8.length()) != std::string(chars, size) ||
                     std::any_of(text.begin(), text.end(), [](wxUniChar c) {
                         return (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF;
                     })))
        text = wxString(chars, wxConvISO8859_1, size);
    while (text.StartsWith(wxString(wxUniChar(0xFEFF))))
        text.erase(0, 1);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bytes input = fuzz_bytes(data, size);
    const std::string path = fuzz_dir().write("settings.ini", input);
    const wxString folder = wxString::FromUTF8(fuzz_dir().path());
    std::vector<SettingsEntry> read;
    bool refused = false;
    {
        SettingsStore store(folder);
        store.OnWriteFailure([&](const wxString&) { refused = true; });
        const LauncherSettings s = ReadLauncherSettings(store, folder);
        if (s.scale < kMinScale || s.scale > kMaxScale || s.frameRate < kMinFrameRate || s.frameRate > kMaxFrameRate)
            __builtin_trap();
        keys::LoadKeys(store);
        WindowPlace place;
        ParseWindowPlace(store.ReadString("Windows", "Launcher", ""), &place);
        store.ReadInt("Preferences", "AlwaysOnTop", 0);
        read = store.Entries();
        store.WriteInt("Launcher", "Scale", 4);
    }
    if (refused) {
        if (!read.empty() || read_file(path) != input)
            __builtin_trap();
        return 0;
    }
    // A key marked unchangeable ("!Scale") keeps its value when written.
    const std::vector<wxString> lines = lines_of(file_text(reinterpret_cast<const char*>(data), size));
    const bool locked = std::any_of(lines.begin(), lines.end(), [](const wxString& l) { return is_entry_line(l, "!Scale"); });
    const SettingsStore again(folder);
    if (!locked && again.ReadInt("Launcher", "Scale", 3) != 4)
        __builtin_trap();
    // The library finds groups and keys without regard to case. A key
    // marked unchangeable ("!key") that stands twice in a group is held
    // twice under one name, and which of the two a read finds depends on
    // the other keys of the group: such keys are left out of the check.
    const auto same_key = [](const SettingsEntry& a, const SettingsEntry& b) {
        return a.group.IsSameAs(b.group, false) && a.key.IsSameAs(b.key, false);
    };
    const auto twice = [&](const SettingsEntry& e) {
        return std::count_if(read.begin(), read.end(), [&](const SettingsEntry& o) { return same_key(e, o); }) > 1;
    };
    std::vector<SettingsEntry> held = again.Entries();
    std::erase_if(held, twice);
    std::erase_if(read, [&](const SettingsEntry& e) { return twice(e) || same_key(e, {"Launcher", "Scale", ""}); });
    const std::vector<SettingsEntry> before = sorted(read), after = sorted(held);
    if (!std::includes(after.begin(), after.end(), before.begin(), before.end(), entry_less))
        __builtin_trap();

    const bytes out = read_file(path);
    const std::vector<wxString> written = lines_of(wxString::FromUTF8(reinterpret_cast<const char*>(out.data()), out.size()));
    auto at = written.begin();
    for (const wxString& line : lines) {
        if (is_entry_line(line, "Scale"))
            continue;
        at = std::find(at, written.end(), line);
        if (at == written.end())
            __builtin_trap();
        ++at;
    }
    return 0;
}
