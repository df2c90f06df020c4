#include "settings.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "native_path.h"
#include "settings_text.h"
#include "system_folders.h"

namespace fs = std::filesystem;

namespace {

// A settings file is a few hundred bytes; anything this big is not ours.
constexpr std::uintmax_t kMaxSettingsFile = 1 << 20;

// Reads blanks, an optional sign and decimal digits at p, as strtol would,
// but refuses a number outside int instead of clamping it.
bool ParseLeadingInt(const char*& p, int* value)
{
    while (std::isspace(static_cast<unsigned char>(*p)))
        p++;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        p++;
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    long long n = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); p++) {
        n = n * 10 + (*p - '0');
        if (n > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    n = negative ? -n : n;
    if (n > INT_MAX)
        return false;
    *value = static_cast<int>(n);
    return true;
}

// Whether the file at path may be read into the store: missing (a new file)
// or a plain file of sensible size that opens and holds text. A file the
// store cannot read is left as it is, never replaced by what the store holds.
bool Readable(const fs::path& path)
{
    std::error_code ec;
    if (!fs::exists(path, ec))
        return !ec;
    if (!fs::is_regular_file(path, ec))
        return false;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > kMaxSettingsFile)
        return false;
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!in.read(bytes.data(), std::streamsize(size)) || in.peek() != std::ifstream::traits_type::eof())
        return false;
    return SettingsFileText(bytes.data(), bytes.size()).has_value();
}

// The file the store writes: where a settings file that is a link leads,
// so the link stays (the library would put a plain file in its place) and
// the file it names gets the new text. A chain of links that does not end
// is left as it is; such a file cannot be read, and is never written.
fs::path WriteTarget(const fs::path& path)
{
    fs::path at = path;
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(at, ec); hops++) {
        const fs::path to = fs::read_symlink(at, ec);
        if (ec)
            break;
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    return at;
}

// The settings file's encoding: read as SettingsFileText says, written in
// UTF-8 always (the library's automatic conversion would write a file back
// in the encoding it was read in, Latin-1 or UTF-16 without its mark).
class SettingsConv : public wxMBConv {
public:
    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen = wxNO_LEN) const override
    {
        const bool terminated = srcLen == wxNO_LEN;
        const std::optional<std::string> text = SettingsFileText(src, terminated ? std::strlen(src) : srcLen);
        if (!text)
            return wxCONV_FAILED;
        // The library takes a file that gives no text at all for one it
        // cannot read, and then never writes it: a file of marks alone
        // gives a blank line.
        const std::string& lines = text->empty() && !terminated && srcLen != 0 ? std::string(1, '\n') : *text;
        return wxConvUTF8.ToWChar(dst, dstLen, lines.c_str(), terminated ? wxNO_LEN : lines.size());
    }
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override
    {
        return wxConvUTF8.FromWChar(dst, dstLen, src, srcLen);
    }
    wxMBConv* Clone() const override { return new SettingsConv; }
};

}  // namespace

wxString SettingsKey(const wxString& group, const wxString& key)
{
    return "/" + group + "/" + key;
}

wxString SettingsFolderIn(const wxString& configFolder)
{
    return configFolder + wxFILE_SEP_PATH + "Velkaromba Launcher";
}

wxString SettingsFolder()
{
    const wxString folder = SettingsFolderIn(UserConfigFolder());
    std::error_code ec;
    fs::create_directories(ToNativePath(folder), ec);
    return folder;
}

bool ParseSettingInt(const wxString& text, int* value)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const char* p = utf8.data() ? utf8.data() : "";
    int n = 0;
    if (!ParseLeadingInt(p, &n))
        return false;
    while (std::isspace(static_cast<unsigned char>(*p)))
        p++;
    if (*p != '\0')
        return false;
    *value = n;
    return true;
}

SettingsStore::SettingsStore(const wxString& folder) : path_(folder + wxFILE_SEP_PATH + "settings.ini")
{
    // The configuration library reports unreadable files and bad lines in
    // message boxes; the launcher reports nothing and uses the defaults.
    wxLogNull quiet;
    // The path is absolute already: asking for relative paths keeps the
    // library from looking up a standard folder to put it in.
    const long style = wxCONFIG_USE_NO_ESCAPE_CHARACTERS | wxCONFIG_USE_RELATIVE_PATH;
    if (Readable(ToNativePath(path_))) {
        const wxString file = FromNativePath(WriteTarget(ToNativePath(path_)));
        config_ = std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString, file, wxEmptyString,
                                                 style | wxCONFIG_USE_LOCAL_FILE, SettingsConv());
    } else {
        // Without a local file the store only lives in memory, so the
        // player's file is never replaced by one made of defaults.
        config_ = std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString, wxEmptyString,
                                                 wxEmptyString, style, SettingsConv());
        mayFlush_ = false;
    }
    // Every write is flushed on its own; nothing is left to write at the end.
    config_->DisableAutoSave();
}

SettingsStore::~SettingsStore() = default;

int SettingsStore::ReadInt(const wxString& group, const wxString& key, int def) const
{
    wxString text;
    int value = def;
    if (!config_->Read(SettingsKey(group, key), &text) || !ParseSettingInt(text, &value))
        return def;
    return value;
}

wxString SettingsStore::ReadString(const wxString& group, const wxString& key, const wxString& def) const
{
    return config_->Read(SettingsKey(group, key), def);
}

void SettingsStore::WriteInt(const wxString& group, const wxString& key, int value)
{
    WriteString(group, key, wxString::Format("%d", value));
}

void SettingsStore::WriteString(const wxString& group, const wxString& key, const wxString& value)
{
    // A line break would turn into further lines of the file; a NUL would
    // end the line early, its line end and all, and run it into the next.
    if (value.find_first_of(wxString("\r\n\0", 3)) != wxString::npos)
        return;
    {
        // A key the file marks unchangeable ("!Scale=2") keeps the file's
        // value, as the player wants; the library would say so in a
        // warning box at every save, which keeps the launcher open until
        // it is dismissed.
        wxLogNull quiet;
        config_->Write(SettingsKey(group, key), value);
    }
    Flush();
}

std::vector<SettingsEntry> SettingsStore::Entries() const
{
    std::vector<SettingsEntry> entries;
    std::vector<wxString> groups{""};
    wxString name;
    long index = 0;
    for (size_t g = 0; g < groups.size(); g++) {
        config_->SetPath("/" + groups[g]);
        for (bool more = config_->GetFirstEntry(name, index); more; more = config_->GetNextEntry(name, index))
            entries.push_back({groups[g], name, config_->Read(name, wxString())});
        for (bool more = config_->GetFirstGroup(name, index); more; more = config_->GetNextGroup(name, index))
            groups.push_back(groups[g].empty() ? name : groups[g] + "/" + name);
    }
    config_->SetPath("/");
    return entries;
}

void SettingsStore::OnWriteFailure(std::function<void(const wxString& path)> handler)
{
    onWriteFailure_ = std::move(handler);
}

void SettingsStore::Flush()
{
    {
        wxLogNull quiet;
        if (mayFlush_ && config_->Flush())
            return;
    }
    if (failureTold_ || !onWriteFailure_)
        return;
    failureTold_ = true;
    onWriteFailure_(path_);
}

SettingsStore& Settings()
{
    static SettingsStore* const store = new SettingsStore(SettingsFolder());
    return *store;
}

int ReadSettingInt(const wxString& group, const wxString& key, int def)
{
    return Settings().ReadInt(group, key, def);
}

void WriteSettingInt(const wxString& group, const wxString& key, int value)
{
    Settings().WriteInt(group, key, value);
}

wxString ReadSettingString(const wxString& group, const wxString& key, const wxString& def)
{
    return Settings().ReadString(group, key, def);
}

void WriteSettingString(const wxString& group, const wxString& key, const wxString& value)
{
    Settings().WriteString(group, key, value);
}

bool ParseWindowPlace(const wxString& text, WindowPlace* place)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const char* p = utf8.data() ? utf8.data() : "";
    WindowPlace got;
    if (!ParseLeadingInt(p, &got.x) || *p++ != ',' || !ParseLeadingInt(p, &got.y))
        return false;
    *place = got;
    return true;
}

wxString FormatWindowPlace(WindowPlace place)
{
    return wxString::Format("%d,%d", place.x, place.y);
}

bool PlaceIsOnDisplay(WindowPlace place, int width, const std::function<bool(int x, int y)>& onDisplay)
{
    // A stored place may be anything up to INT_MAX; a probe beyond int is
    // on no display.
    auto probe = [&](long long x, long long y) {
        return x >= INT_MIN && x <= INT_MAX && y >= INT_MIN && y <= INT_MAX &&
               onDisplay(static_cast<int>(x), static_cast<int>(y));
    };
    const long long x = place.x, y = place.y;
    return probe(x + width / 2, y + 8) || probe(x + 8, y + 8);
}
