#pragma once

// The DOS programs' start-up: options, executable, host, game flow.
// Returns the process exit status.
int main_run(int argc, char** argv);
