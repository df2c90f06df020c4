#pragma once

#include <wx/string.h>

#include <string>

// File names go to the system as the bytes of the file-name encoding.
inline std::string ToNative(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.fn_str();
    return std::string(bytes.data(), bytes.length());
}

inline wxString FromNative(const std::string& bytes)
{
    return wxString(bytes.c_str(), *wxConvFileName);
}
