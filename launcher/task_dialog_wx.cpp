/*
 * Builds the message dialog from wxWidgets controls, shows it and returns once it is closed. The
 * instruction and the content lines are stacked in a column to the right of the icon, with the OK
 * button below. Each content line becomes a row of its own, holding a text or link control per
 * run, and clicked links go to the caller's handler.
 */
#include "task_dialog.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

void ShowTaskDialog(const TaskDialogConfig& config)
{
    wxDialog dialog(config.parent, wxID_ANY, config.title);
    const int gap = dialog.FromDIP(8);

    auto* text = new wxBoxSizer(wxVERTICAL);
    auto* instruction = new wxStaticText(&dialog, wxID_ANY, config.instruction);
    instruction->SetFont(dialog.GetFont().Bold().Scaled(1.2f));
    text->Add(instruction, 0, wxBOTTOM, gap);
    for (const TaskDialogLine& line : config.content) {
        if (line.empty()) {
            text->AddSpacer(dialog.GetCharHeight());  // an empty line is a line high
            continue;
        }
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        for (const TaskDialogRun& run : line) {
            if (run.target.empty()) {
                row->Add(new wxStaticText(&dialog, wxID_ANY, run.text), 0, wxALIGN_CENTER_VERTICAL);
                continue;
            }
            auto* link = new wxHyperlinkCtrl(&dialog, wxID_ANY, run.text, run.target);
            // The library would open the link itself; the caller decides.
            link->Bind(wxEVT_HYPERLINK, [&config](wxHyperlinkEvent& event) {
                // config is held by reference, which is enough because links can be clicked only
                // while ShowModal runs, before this function returns.
                if (config.onLink)
                    config.onLink(event.GetURL());
            });
            row->Add(link, 0, wxALIGN_CENTER_VERTICAL);
        }
        text->Add(row, 0);
    }

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(new wxStaticBitmap(&dialog, wxID_ANY, config.mainIcon), 0, wxRIGHT, 2 * gap);
    body->Add(text, 1);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(body, 1, wxALL, 2 * gap);
    sizer->Add(dialog.CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 2 * gap);
    dialog.SetSizerAndFit(sizer);
    // The OK button is the only one, so Esc and the close box act as it.
    dialog.SetEscapeId(wxID_OK);
    // Centred only after SetSizerAndFit, since the position depends on the final size.
    dialog.CentreOnParent();
    dialog.ShowModal();
}
