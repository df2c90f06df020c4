#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The settings file's bytes as the text they hold, in UTF-8, the encoding
// the file is always written in. A file that starts with a byte-order mark
// is read in the encoding the mark names (UTF-8, UTF-16 or UTF-32, either
// byte order), and any further marks after it are skipped. A file without
// one is UTF-8 when all of it is, and otherwise Latin-1, all of it: one
// program saved the file in one encoding, and a Latin-1 line can look like
// UTF-8 by chance where a whole file hardly does.
//
// No text when the bytes break the encoding their mark names (a byte left
// over, a lone surrogate, a code beyond U+10FFFF, bytes after a UTF-8 mark
// that are not UTF-8) or hold a NUL character, which a settings line cannot
// carry (a UTF-16 or UTF-32 file that lost its mark is one).
std::optional<std::string> SettingsFileText(const char* bytes, size_t size);
