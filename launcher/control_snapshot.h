#pragma once

#include "launcher_frame.h"

// Appends (control, value) for every check box, radio button, choice and
// spin control below window, depth first in child order.
void SnapshotControls(ControlSnapshot& snapshot, wxWindow* window);
// Puts the values back in order, without change events. A radio button is
// only ever set (which clears the others of its group), never cleared.
void RestoreControls(const ControlSnapshot& snapshot);
