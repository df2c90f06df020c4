#pragma once

#include <cstddef>
#include <string>

// Replaces the file at path with data, whole or not at all: what the game
// programs save goes through here. The data is written into a file made
// new beside path (never through a link, never over anything that stands
// there: when the first name is taken another is tried), flushed to the
// disk, and only then renamed over path; the folder is flushed after,
// where the system allows. A crash or a power loss at any moment thus
// leaves the old file or the new one, whole.
//
// Returns false when the file was not replaced: path is then as it was and
// nothing of the attempt is left behind, and failure (when given) says
// "<file or folder>: <reason>" for the step that failed, the path as the
// system writes it (plat_native) and the reason in the system's words
// (plat_error_text).
//
// One source per system implements it (plat_save_posix.cpp). Where rename
// does not replace a file that exists, the implementation must replace it
// in the one step all the same, so path never stands missing.
bool plat_save_file(const std::string& path, const void* data, size_t length, std::string* failure);

// Makes the folder at path where none stands, with any folders missing
// above it; true when path is a folder after. On false, failure (when
// given) says "<folder>: <reason>", as plat_save_file's does.
bool plat_make_folder(const std::string& path, std::string* failure);
