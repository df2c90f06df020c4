// What the launcher's program file carries for Windows, read from the
// built Velkaromba.exe as the system reads it: the manifest, the icon group
// and the version block.

#include <gtest/gtest.h>

#include <string>

#include "program_file_win.h"

namespace {

const std::wstring kLauncher = BuiltProgram(L"Velkaromba.exe");

}  // namespace

TEST(LauncherProgramFile, ManifestAsksForCommonControls6AndSystemDpiAwareness)
{
    ResourceFile file(kLauncher);
    ASSERT_NE(file.get(), nullptr);
    const std::string manifest = Manifest(file);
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
    ExpectTheFlagIcon(file);
}

TEST(LauncherProgramFile, VersionBlockNamesVelkaromba120)
{
    ResourceFile file(kLauncher);
    ASSERT_NE(file.get(), nullptr);
    ExpectVersionBlock(file, "Velkaromba", "Velkaromba");
}
