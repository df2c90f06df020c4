/*
 * Fills in and shows the launcher's About box, with its flag picture, version and library links.
 */
#include "icon.h"
#include "launcher_frame.h"
#include "task_dialog.h"
#include "vk_version.h"

void LauncherFrame::ShowAbout()
{
    TaskDialogConfig config;
    config.parent = this;
    config.title = "About Velkaromba";
    config.mainIcon = DrawFlagBitmap(FromDIP(32));
    config.instruction = "Velkaromba " VK_VERSION_TEXT;
    config.content = {
        {{"The launcher of the SDL3 port of Velkaromba, the 1987 driving game.", ""}},
        {},
        {{"Made by the Velkaromba port's makers with ", ""},
         {"SDL", "https://www.libsdl.org/"},
         {" and ", ""},
         {"wxWidgets", "https://www.wxwidgets.org/"},
         {".", ""}},
    };
    // Link targets go to the launcher's services. The lambda keeps a pointer to this frame, so the
    // frame must exist whenever it runs.
    config.onLink = [this](const wxString& target) { services.openLink(target); };
    ShowTaskDialog(config);
}
