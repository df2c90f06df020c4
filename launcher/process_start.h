#pragma once

#include <wx/string.h>

#include <vector>

// Starts args[0] with args as its arguments, each one argument whatever it
// holds, with the inherited environment and workDir as its working folder,
// and does not wait for it. False with the system's message when the
// program could not be made to run. One source per system
// (process_start_posix.cpp, process_start_win.cpp).
bool StartProcess(const std::vector<wxString>& args, const wxString& workDir, wxString* message);
