#pragma once

// The Amiga program's way out to the machine. Until the window exists this
// is only the fatal path and the error box; both go through the platform
// interface, so tests follow them on the test machine.

// Formats the message into 512 bytes, prints "fatal: %s\n" to the error
// stream, shows it in a message box titled "Velkaromba" and ends the
// program with status 3.
[[noreturn]] void ahost_fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// An error message box titled "Velkaromba" with no parent window; skipped
// where no display can show it.
void ahost_error_box(const char* text);
