/*
 * Builds the markup by joining each line's runs, with a newline between lines and none after the
 * last.
 */
#include "task_dialog.h"

wxString TaskDialogMarkup(const std::vector<TaskDialogLine>& content)
{
    wxString text;
    for (size_t i = 0; i < content.size(); i++) {
        if (i > 0)
            text += L'\n';
        for (const TaskDialogRun& run : content[i])
            text += run.target.empty() ? run.text : "<a href=\"" + run.target + "\">" + run.text + "</a>";
    }
    return text;
}
