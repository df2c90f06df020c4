#pragma once

#include <wx/string.h>

#include <filesystem>
#include <string>

// File names go to the system as it takes them: on Windows as UTF-16 (a
// narrow name would pass through the ANSI code page and lose every
// character outside it), elsewhere as the bytes of the file-name encoding.

inline std::filesystem::path ToNativePath(const wxString& text)
{
#ifdef _WIN32
    return std::filesystem::path(text.ToStdWstring());
#else
    const wxScopedCharBuffer bytes = text.fn_str();
    return std::filesystem::path(std::string(bytes.data(), bytes.length()));
#endif
}

inline wxString FromNativePath(const std::filesystem::path& path)
{
#ifdef _WIN32
    return wxString(path.wstring());
#else
    return wxString(path.string().c_str(), *wxConvFileName);
#endif
}

// A name as the game programs' file lookup takes it: UTF-8 on Windows, the
// file-name bytes elsewhere.
inline std::string ToLookupName(const wxString& text)
{
#ifdef _WIN32
    return text.utf8_string();
#else
    return ToNativePath(text).string();
#endif
}

inline wxString FromLookupName(const std::string& name)
{
#ifdef _WIN32
    return wxString::FromUTF8(name);
#else
    return FromNativePath(std::filesystem::path(name));
#endif
}
