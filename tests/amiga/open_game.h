#pragma once

#include "adisk.h"
#include "amem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Opens a folder of game files and loads its program file into the image;
// a failure fails the test (wrap the call in ASSERT_NO_FATAL_FAILURE).
inline void open_game_folder(const std::string& folder)
{
    char message[512];
    ASSERT_TRUE(adisk_open(folder.c_str(), message, sizeof message)) << message;
    size_t length = 0;
    uint8_t* vk = adisk_read("vk", &length);
    ASSERT_NE(vk, nullptr);
    const bool loaded = amem_load_exe(vk, length, message, sizeof message);
    std::free(vk);
    ASSERT_TRUE(loaded) << message;
}
