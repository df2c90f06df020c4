#include "program_file_win.h"

#include <string>

namespace {

std::string Utf8(const wchar_t* text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

std::wstring BuiltProgram(const std::wstring& fileName)
{
    wchar_t self[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    std::wstring folder(self, n);
    folder.resize(folder.find_last_of(L"\\/"));
    return folder + L"\\..\\" + fileName;
}

ResourceFile::ResourceFile(const std::wstring& path)
    : module_(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
{
}

ResourceFile::~ResourceFile()
{
    if (module_ != nullptr)
        FreeLibrary(module_);
}

std::string ResourceFile::Bytes(const wchar_t* name, const wchar_t* type) const
{
    HRSRC found = FindResourceW(module_, name, type);
    if (found == nullptr)
        return {};
    HGLOBAL data = LoadResource(module_, found);
    return std::string(static_cast<const char*>(LockResource(data)), SizeofResource(module_, found));
}

std::vector<IconEntry> IconGroup(const ResourceFile& file, const wchar_t* name)
{
    // GRPICONDIR: reserved, type 1, count; then 14 bytes an entry, the
    // icon's resource id last.
    const std::string group = file.Bytes(name, MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    const auto byte = [&](size_t at) { return int(static_cast<unsigned char>(group[at])); };
    std::vector<IconEntry> entries;
    if (group.size() < 6 || byte(2) != 1)
        return entries;
    const size_t count = size_t(byte(4) | byte(5) << 8);
    for (size_t i = 0; i < count && 6 + 14 * (i + 1) <= group.size(); i++) {
        const size_t at = 6 + 14 * i;
        entries.push_back({byte(at), byte(at + 1), byte(at + 6) | byte(at + 7) << 8, byte(at + 12) | byte(at + 13) << 8});
    }
    return entries;
}

std::string VersionValue(const std::string& block, const wchar_t* key)
{
    void* text = nullptr;
    UINT length = 0;
    std::string copy = block;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
    if (!VerQueryValueW(copy.data(), path.c_str(), &text, &length) || length == 0)
        return {};
    return Utf8(static_cast<const wchar_t*>(text));
}

std::string FixedFileVersion(const std::string& block)
{
    void* data = nullptr;
    UINT length = 0;
    std::string copy = block;
    if (!VerQueryValueW(copy.data(), L"\\", &data, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return {};
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(data);
    return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(info->dwFileVersionLS)) + "." + std::to_string(LOWORD(info->dwFileVersionLS));
}
