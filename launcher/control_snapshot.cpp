/*
 * Records the values of the input controls below a window as integers and later puts them back.
 * The snapshot keeps plain window pointers, so the controls must still exist when it is restored.
 */
#include "control_snapshot.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>

// Entries are added to what the snapshot already holds. Children of other kinds are searched in
// turn, so controls nested in panels are found too.
void SnapshotControls(ControlSnapshot& snapshot, wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* box = dynamic_cast<wxCheckBox*>(child))
            snapshot.emplace_back(box, static_cast<int>(box->Get3StateValue()));
        else if (auto* radio = dynamic_cast<wxRadioButton*>(child))
            snapshot.emplace_back(radio, radio->GetValue() ? 1 : 0);
        else if (auto* choice = dynamic_cast<wxChoice*>(child))
            snapshot.emplace_back(choice, choice->GetSelection());
        else if (auto* spin = dynamic_cast<wxSpinCtrl*>(child))
            snapshot.emplace_back(spin, spin->GetValue());
        else
            SnapshotControls(snapshot, child);
    }
}

void RestoreControls(const ControlSnapshot& snapshot)
{
    for (const auto& [window, value] : snapshot) {
        if (auto* box = dynamic_cast<wxCheckBox*>(window)) {
            if (box->Is3State())
                box->Set3StateValue(static_cast<wxCheckBoxState>(value));
            else
                box->SetValue(value != 0);
        } else if (auto* radio = dynamic_cast<wxRadioButton*>(window)) {
            // Only the chosen button is set, since choosing it clears the others of its group.
            if (value == 1)
                radio->SetValue(true);
        } else if (auto* choice = dynamic_cast<wxChoice*>(window)) {
            choice->SetSelection(value);
        } else if (auto* spin = dynamic_cast<wxSpinCtrl*>(window)) {
            spin->SetValue(value);
        }
    }
}
