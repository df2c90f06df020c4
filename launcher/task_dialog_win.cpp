#include "task_dialog.h"

#include <wx/icon.h>
#include <wx/window.h>

#include <windows.h>
#include <commctrl.h>

namespace {

// The dialog's callback: a clicked link goes to the caller's handler; every
// notification is answered S_OK, so the dialog carries on as usual.
HRESULT CALLBACK AboutLinkCallback(HWND, UINT notification, WPARAM, LPARAM lParam, LONG_PTR data)
{
    const auto* config = reinterpret_cast<const TaskDialogConfig*>(data);
    if (notification == TDN_HYPERLINK_CLICKED && config->onLink)
        config->onLink(wxString(reinterpret_cast<const wchar_t*>(lParam)));
    return S_OK;
}

}  // namespace

void ShowTaskDialog(const TaskDialogConfig& config)
{
    wxIcon icon;
    icon.CopyFromBitmap(config.mainIcon);
    const std::wstring title = config.title.ToStdWstring();
    const std::wstring instruction = config.instruction.ToStdWstring();
    const std::wstring content = TaskDialogMarkup(config.content).ToStdWstring();

    TASKDIALOGCONFIG dialog{};
    static_assert(sizeof dialog == 160);
    dialog.cbSize = sizeof dialog;
    dialog.hwndParent = config.parent != nullptr ? static_cast<HWND>(config.parent->GetHWND()) : nullptr;
    dialog.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_USE_HICON_MAIN | TDF_ALLOW_DIALOG_CANCELLATION |
                     TDF_POSITION_RELATIVE_TO_WINDOW;
    dialog.dwCommonButtons = TDCBF_OK_BUTTON;
    dialog.pszWindowTitle = title.c_str();
    dialog.hMainIcon = static_cast<HICON>(icon.GetHICON());
    dialog.pszMainInstruction = instruction.c_str();
    dialog.pszContent = content.c_str();
    dialog.pfCallback = AboutLinkCallback;
    dialog.lpCallbackData = reinterpret_cast<LONG_PTR>(&config);
    // A dialog that fails shows nothing; there is nothing to tell.
    TaskDialogIndirect(&dialog, nullptr, nullptr, nullptr);
}
