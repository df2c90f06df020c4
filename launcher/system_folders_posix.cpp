/*
 * Finds the program's folder through /proc/self/exe and the configuration folder from the
 * environment and the home directory.
 */
#include "system_folders.h"

#include <wx/utils.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "native_path.h"

namespace fs = std::filesystem;

const char* const kProgramExtension = "";

wxString ProgramFolder()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, the current folder stands in.
    fs::path folder = ec ? fs::current_path(ec) : exe.parent_path();
    return FromNativePath(folder);
}

wxString XdgConfigFolder(const wxString& xdgConfigHome, const wxString& home)
{
    // An unset variable arrives here as empty text and falls back as a relative path does.
    return xdgConfigHome.StartsWith("/") ? xdgConfigHome : home + "/.config";
}

wxString UserConfigFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    return XdgConfigFolder(FromNativePath(xdg ? xdg : ""), wxGetHomeDir());
}
