#include "program_file_win.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

// The little-endian number of the given bytes at a place of data.
uint32_t Get(const std::string& data, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int b = bytes - 1; b >= 0; b--)
        v = v << 8 | static_cast<unsigned char>(data.at(at + size_t(b)));
    return v;
}

// One image of an icon group: its width and height (256 is written 0),
// its bits a pixel and the icon resource that holds it.
struct IconEntry {
    uint32_t width, height, bits, id;
};

// The images of the icon group of that name, in its order: after the
// GRPICONDIR (reserved, type 1, count), 14 bytes an entry, the icon's
// resource id last.
std::vector<IconEntry> IconGroup(const ResourceFile& file, const wchar_t* name)
{
    const std::string group = file.Bytes(name, MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    std::vector<IconEntry> entries;
    if (group.size() < 6 || Get(group, 2, 2) != 1)
        return entries;
    for (size_t i = 0, at = 6; i < Get(group, 4, 2) && at + 14 <= group.size(); i++, at += 14)
        entries.push_back({Get(group, at, 1), Get(group, at + 1, 1), Get(group, at + 6, 2), Get(group, at + 12, 2)});
    return entries;
}

// The images of the icon file, in its order: after the ICONDIR, 16 bytes
// an entry, each ending in the image's length and place.
std::vector<std::string> IconFileImages(const std::string& ico)
{
    std::vector<std::string> images;
    for (uint32_t i = 0; ico.size() >= 6 && i < Get(ico, 4, 2); i++)
        images.push_back(ico.substr(Get(ico, 6 + 16 * i + 12, 4), Get(ico, 6 + 16 * i + 8, 4)));
    return images;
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

// The file version of the block's fixed part, as "major.minor.patch.build".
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

std::string Manifest(const ResourceFile& file)
{
    return file.Bytes(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
}

void ExpectTheFlagIcon(const ResourceFile& file)
{
    std::ifstream in(VK_FLAG_ICON, std::ios::binary);
    const std::vector<std::string> images =
        IconFileImages(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    const std::vector<IconEntry> group = IconGroup(file, L"AAAA");
    ASSERT_EQ(images.size(), 7u);
    ASSERT_EQ(group.size(), images.size());
    const uint32_t sizes[] = {16, 20, 24, 32, 48, 64, 0};  // 256 is written 0
    for (size_t i = 0; i < group.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(group[i].width, sizes[i]);
        EXPECT_EQ(group[i].height, sizes[i]);
        EXPECT_EQ(group[i].bits, 32u);
        const std::string image = file.Bytes(MAKEINTRESOURCEW(group[i].id), MAKEINTRESOURCEW(3));  // RT_ICON
        EXPECT_TRUE(image == images[i]) << "not the icon file's image";
    }
}

void ExpectVersionBlock(const ResourceFile& file, const std::string& description, const std::string& name)
{
    const std::string block = file.Bytes(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16));  // RT_VERSION
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(FixedFileVersion(block), "1.2.0.0");
    EXPECT_EQ(VersionValue(block, L"FileVersion"), "1.2.0");
    EXPECT_EQ(VersionValue(block, L"ProductVersion"), "1.2.0");
    EXPECT_EQ(VersionValue(block, L"ProductName"), "Velkaromba");
    EXPECT_EQ(VersionValue(block, L"FileDescription"), description);
    EXPECT_EQ(VersionValue(block, L"InternalName"), name);
    EXPECT_EQ(VersionValue(block, L"OriginalFilename"), name + ".exe");
}
