/*
 * Asks Windows for the program's folder and the roaming application-data folder; either comes back
 * empty when the call fails.
 */
#include "system_folders.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

const char* const kProgramExtension = ".exe";

wxString ProgramFolder()
{
    // A path can be longer than MAX_PATH; the buffer grows until it fits.
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        // A path that does not fit is cut short and n equals the buffer's size, so only a smaller
        // n proves it whole; 260 then grows to 520.
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return wxString();
        if (n < path.size()) {
            const wxString file(path.data(), n);
            return file.BeforeLast(L'\\');
        }
        path.resize(path.size() * 2);
    }
}

wxString UserConfigFolder()
{
    PWSTR folder = nullptr;
    wxString result;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &folder)))
        result = folder;
    CoTaskMemFree(folder);
    return result;
}
