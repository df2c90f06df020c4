#pragma once

#include <wx/string.h>

#include <functional>
#include <memory>
#include <vector>

class wxFileConfig;

// The launcher's settings file, "settings.ini" in its own folder of the
// per-user configuration folder, read in the encoding its byte-order mark
// names, or UTF-8, or Latin-1 (settings_text.h), and written in UTF-8.
// Every write goes to disk at once, and every line read is written back;
// when the file cannot be written the launcher is told once and goes on
// with what it holds.

// "/group/key": an entry's address in the store.
wxString SettingsKey(const wxString& group, const wxString& key);

// The launcher's own folder in a per-user configuration folder.
wxString SettingsFolderIn(const wxString& configFolder);
// The settings folder of this user, created (with its parents) when missing.
wxString SettingsFolder();

// A decimal integer that fills the whole text and fits an int.
bool ParseSettingInt(const wxString& text, int* value);

// An entry as the store holds it; group is its path below the root,
// empty for an entry before the file's first group.
struct SettingsEntry {
    wxString group, key, value;
    bool operator==(const SettingsEntry&) const = default;
};

class SettingsStore {
public:
    // The store of folder + "/settings.ini". A file that exists but from
    // which nothing can be read (not a plain file, one that does not open,
    // one far larger than any settings file, or bytes that are no text) is
    // left alone: the store starts empty and keeps its writes in memory. A
    // file that is a link is written where the link leads; the link stays.
    explicit SettingsStore(const wxString& folder);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The default when the entry is missing or not a decimal int.
    int ReadInt(const wxString& group, const wxString& key, int def) const;
    wxString ReadString(const wxString& group, const wxString& key, const wxString& def) const;
    void WriteInt(const wxString& group, const wxString& key, int value);
    // Stored verbatim. A value with a line break or a NUL is not stored: it
    // would not read back as written, and would damage the lines after it.
    // A key the file marks unchangeable ("!Scale=2") keeps its value, without
    // a word.
    void WriteString(const wxString& group, const wxString& key, const wxString& value);

    // Every entry, each group's together.
    std::vector<SettingsEntry> Entries() const;

    const wxString& FilePath() const { return path_; }

    // Called with FilePath() the first time a write does not reach the file
    // (the folder or the file cannot be written, or the file could not be
    // read and so is left alone) while a handler is set; never again after
    // that. The values stay in the store all the same.
    void OnWriteFailure(std::function<void(const wxString& path)> handler);

private:
    void Flush();

    wxString path_;
    std::unique_ptr<wxFileConfig> config_;
    bool mayFlush_ = true;
    std::function<void(const wxString& path)> onWriteFailure_;
    bool failureTold_ = false;
};

// The one store of the process, on SettingsFolder(); made on first use and
// never destroyed.
SettingsStore& Settings();

int ReadSettingInt(const wxString& group, const wxString& key, int def);
void WriteSettingInt(const wxString& group, const wxString& key, int value);
wxString ReadSettingString(const wxString& group, const wxString& key, const wxString& def);
void WriteSettingString(const wxString& group, const wxString& key, const wxString& value);

// A window's top-left corner as kept under the group "Windows".
struct WindowPlace {
    int x = 0;
    int y = 0;
};

// "%d,%d": two decimal integers (leading blanks and a sign allowed) with a
// comma between; anything after the second number is ignored.
bool ParseWindowPlace(const wxString& text, WindowPlace* place);
wxString FormatWindowPlace(WindowPlace place);
// Whether a window of the given width put at place shows on some display:
// the middle of its top edge, or failing that its top-left corner, must lie
// on one (both probed 8 pixels down).
bool PlaceIsOnDisplay(WindowPlace place, int width, const std::function<bool(int x, int y)>& onDisplay);
