#pragma once

#include <string>
#include <vector>

// A game program run at a Windows Command Prompt (cmd), as a player runs
// it there (command_prompt_win.cpp).

// One run of a program at the prompt: its arguments as typed after the
// program's full path, a text that what it shows must hold, and the status
// that %errorlevel% must give.
struct prompt_case {
    std::string args, shows;
    int status;
};

// Runs the cases at a prompt in cwd, each run's error stream joined to its
// output, once from a batch file and once as the same lines typed at an
// interactive prompt (which, unlike a batch file, waits for a console
// program but not for a GUI one), and checks that the prompt showed each
// run's text and then got its status.
void expect_each_run_at_prompt(const std::string& program, const std::string& cwd,
                               const std::vector<prompt_case>& cases);
