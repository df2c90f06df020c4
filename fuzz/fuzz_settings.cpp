// The launcher's settings file: the fuzz bytes are "settings.ini", read
// through the settings store as the main window and the key page read it,
// then one entry written and read back from a fresh store.
#include "fuzz_common.h"
#include "launcher_settings.h"
#include "settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_dir().write("settings.ini", fuzz_bytes(data, size));
    const wxString folder = wxString::FromUTF8(fuzz_dir().path());
    {
        SettingsStore store(folder);
        const LauncherSettings s = ReadLauncherSettings(store, folder);
        if (s.scale < kMinScale || s.scale > kMaxScale || s.frameRate < kMinFrameRate || s.frameRate > kMaxFrameRate)
            __builtin_trap();
        keys::LoadKeys(store);
        WindowPlace place;
        ParseWindowPlace(store.ReadString("Windows", "Launcher", ""), &place);
        store.ReadInt("Preferences", "AlwaysOnTop", 0);
        store.WriteInt("Launcher", "Scale", 4);
    }
    SettingsStore again(folder);
    again.ReadInt("Launcher", "Scale", 3);
    return 0;
}
