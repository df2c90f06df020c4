#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

#include <functional>
#include <vector>

class wxWindow;

// A message dialog with a main icon, a main instruction, content that may
// hold links, and one OK button; Esc and the close box close it too. It is
// placed over its parent. On Windows it is the system's task dialog
// (task_dialog_win.cpp); elsewhere a dialog of the library's controls
// (task_dialog_wx.cpp).

// A run of the content: plain text, or a link when target is not empty.
struct TaskDialogRun {
    wxString text;
    wxString target;
};
using TaskDialogLine = std::vector<TaskDialogRun>;

struct TaskDialogConfig {
    wxWindow* parent = nullptr;
    wxString title;
    wxBitmap mainIcon;
    wxString instruction;
    std::vector<TaskDialogLine> content;  // an empty line leaves a gap
    // Called with a clicked link's target; the dialog stays open.
    std::function<void(const wxString& target)> onLink;
};

void ShowTaskDialog(const TaskDialogConfig& config);

// The content in the task dialog's own markup: one line of text a line,
// each link as <a href="target">text</a>.
wxString TaskDialogMarkup(const std::vector<TaskDialogLine>& content);
