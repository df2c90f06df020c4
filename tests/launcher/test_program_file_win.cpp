// What the launcher's program file carries for Windows, read from the
// built Velkaromba.exe as the system reads it: the manifest, the icon group
// and the version block.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_file_win.h"

namespace {

const std::wstring kLauncher = BuiltProgram(L"Velkaromba.exe");

}  // namespace

TEST(LauncherProgramFile, ManifestAsksForCommonControls6AndSystemDpiAwareness)
{
    ResourceFile file(kLauncher);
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
    ResourceFile file(kLauncher);
    ASSERT_NE(file.get(), nullptr);
    const std::vector<IconEntry> group = IconGroup(file, L"AAAA");
    ASSERT_EQ(group.size(), 7u);
    const int sizes[] = {16, 20, 24, 32, 48, 64, 0};  // 256 is written 0
    for (size_t i = 0; i < group.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(group[i].width, sizes[i]);
        EXPECT_EQ(group[i].bits, 32);
    }
}

TEST(LauncherProgramFile, VersionBlockNamesVelkaromba120)
{
    ResourceFile file(kLauncher);
    ASSERT_NE(file.get(), nullptr);
    const std::string block = file.Bytes(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16));  // RT_VERSION
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(FixedFileVersion(block), "1.2.0.0");
    EXPECT_EQ(VersionValue(block, L"FileVersion"), "1.2.0");
    EXPECT_EQ(VersionValue(block, L"ProductVersion"), "1.2.0");
    EXPECT_EQ(VersionValue(block, L"FileDescription"), "Velkaromba");
    EXPECT_EQ(VersionValue(block, L"ProductName"), "Velkaromba");
    EXPECT_EQ(VersionValue(block, L"InternalName"), "Velkaromba");
    EXPECT_EQ(VersionValue(block, L"OriginalFilename"), "Velkaromba.exe");
}
