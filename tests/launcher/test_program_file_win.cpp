// What the launcher's program file carries for Windows, read from the
// built Velkaromba.exe as the system reads it: the manifest, the icon group
// and the version block.

#include <gtest/gtest.h>

#include <string>

#include "versions.h"

#include <wx/msw/wrapwin.h>

namespace {

// The program file as a module of resources only, freed on return.
class ResourceFile {
public:
    ResourceFile()
    {
        // The tests are built one folder below the programs.
        const std::wstring path = (LauncherFolder() + L"\\..\\Velkaromba.exe").ToStdWstring();
        module_ = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    }
    ~ResourceFile()
    {
        if (module_ != nullptr)
            FreeLibrary(module_);
    }
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;

    HMODULE get() const { return module_; }
    std::string Bytes(const wchar_t* name, const wchar_t* type) const
    {
        HRSRC found = FindResourceW(module_, name, type);
        if (found == nullptr)
            return {};
        HGLOBAL data = LoadResource(module_, found);
        return std::string(static_cast<const char*>(LockResource(data)), SizeofResource(module_, found));
    }

private:
    HMODULE module_ = nullptr;
};

std::string VersionValue(const std::string& block, const wchar_t* key)
{
    void* text = nullptr;
    UINT length = 0;
    std::string copy = block;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
    if (!VerQueryValueW(copy.data(), path.c_str(), &text, &length) || length == 0)
        return {};
    return wxString(static_cast<const wchar_t*>(text)).utf8_string();
}

}  // namespace

TEST(LauncherProgramFile, ManifestAsksForCommonControls6AndSystemDpiAwareness)
{
    ResourceFile file;
    ASSERT_NE(file.get(), nullptr);
    const std::string manifest = file.Bytes(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos);
    EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);  // Windows 10
    EXPECT_NE(manifest.find("<description>Velkaromba</description>"), std::string::npos);
}

TEST(LauncherProgramFile, IconGroupHoldsTheFlagAtSevenSizes)
{
    ResourceFile file;
    ASSERT_NE(file.get(), nullptr);
    const std::string group = file.Bytes(L"AAAA", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u);
    // GRPICONDIR: reserved, type 1, count; then 14 bytes an entry.
    EXPECT_EQ(group[2], 1);
    ASSERT_EQ(group[4], 7);
    ASSERT_EQ(group.size(), 6u + 7 * 14);
    const int sizes[] = {16, 20, 24, 32, 48, 64, 0};  // 256 is written 0
    for (int i = 0; i < 7; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<unsigned char>(group[6 + 14 * i]), sizes[i]);
        EXPECT_EQ(static_cast<unsigned char>(group[6 + 14 * i + 6]), 32);  // bits a pixel
    }
}

TEST(LauncherProgramFile, VersionBlockNamesVelkaromba120)
{
    ResourceFile file;
    ASSERT_NE(file.get(), nullptr);
    const std::string block = file.Bytes(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16));  // RT_VERSION
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(VersionValue(block, L"FileVersion"), "1.2.0");
    EXPECT_EQ(VersionValue(block, L"ProductVersion"), "1.2.0");
    EXPECT_EQ(VersionValue(block, L"FileDescription"), "Velkaromba");
    EXPECT_EQ(VersionValue(block, L"ProductName"), "Velkaromba");
    EXPECT_EQ(VersionValue(block, L"InternalName"), "Velkaromba");
    EXPECT_EQ(VersionValue(block, L"OriginalFilename"), "Velkaromba.exe");
}
