#include "command_prompt.h"

#include "plat_path.h"
#include "process_run.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

// What the prompt showed of one run, then the status it got.
struct prompt_step {
    std::string text;
    int status = -1;
};

// What the prompt showed in all, and the runs found in it.
struct prompt_result {
    std::string shown;
    std::vector<prompt_step> steps;
};

constexpr char start_mark[] = "--- prompt ready";

// The lines the prompt is given: echo off first, so that an interactive
// prompt shows neither itself nor what is typed; then a mark, as an
// interactive prompt greets first with its own lines; then each run with
// its status.
std::string prompt_lines(const std::string& program, const std::vector<std::string>& arg_lines)
{
    const std::string full = plat_utf8(std::filesystem::absolute(plat_path(program)));
    std::string lines = std::string("@echo off\r\necho ") + start_mark + "\r\n";
    for (const std::string& args : arg_lines)
        lines += "\"" + full + "\" " + args + " 2>&1\r\necho status %errorlevel%\r\n";
    return lines;
}

prompt_result steps_of(const std::string& shown)
{
    prompt_result r{shown, {}};
    const size_t start = shown.find(std::string(start_mark) + "\n");
    if (start == std::string::npos)
        return r;
    std::istringstream in(shown.substr(start + std::strlen(start_mark) + 1));
    prompt_step step;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("status ", 0) == 0) {
            step.status = std::atoi(line.c_str() + 7);
            r.steps.push_back(step);
            step = {};
        } else {
            step.text += line + "\n";
        }
    }
    return r;
}

bool write_text(const std::string& path, const std::string& text)
{
    std::FILE* out = plat_fopen(path, "wb");
    return out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fclose(out) == 0;
}

prompt_result run_at_prompt(const std::string& program, const std::vector<std::string>& arg_lines,
                            const std::string& cwd, bool typed)
{
    // Lines read from a file that stands in for the keyboard are typed at
    // an interactive prompt, which a batch file starts.
    const std::string lines = prompt_lines(program, arg_lines);
    if (!write_text(cwd + "/runs.bat", typed ? "@cmd < typed.txt\r\n" : lines) ||
        (typed && !write_text(cwd + "/typed.txt", lines))) {
        ADD_FAILURE() << "cannot write the prompt's lines in " << cwd;
        return {};
    }
    wchar_t system[MAX_PATH];
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    const std::string cmd = plat_utf8(std::filesystem::path(std::wstring(system, n)) / L"cmd.exe");
    const run_result r = run_program(cmd, {"cmd", "/c", "runs.bat"}, headless_environment(), cwd, nullptr, 60000);
    return steps_of(r.out + r.err);
}

}  // namespace

void expect_each_run_at_prompt(const std::string& program, const std::string& cwd,
                               const std::vector<prompt_case>& cases)
{
    std::vector<std::string> arg_lines;
    for (const prompt_case& c : cases)
        arg_lines.push_back(c.args);
    for (bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "from a batch file");
        const prompt_result r = run_at_prompt(program, arg_lines, cwd, typed);
        ASSERT_EQ(r.steps.size(), cases.size()) << r.shown;
        for (size_t i = 0; i < cases.size(); i++) {
            // clang-format off
            EXPECT_NE(r.steps[i].text.find(cases[i].shows), std::string::npos) << cases[i].args << "\n" << r.shown;
            // clang-format on
            EXPECT_EQ(r.steps[i].status, cases[i].status) << cases[i].args;
        }
    }
}
