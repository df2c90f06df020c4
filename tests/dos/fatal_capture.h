#pragma once

#include "plat_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Runs f, which must end through the fatal path on the test machine, and
// returns the text of the message box it showed, or "(no fatal)". The exit
// status must be 3 and the error stream must carry the same text.
inline std::string fatal_text(const std::function<void()>& f)
{
    const size_t boxes = plat_test().boxes.size();
    testing::internal::CaptureStderr();
    int status = -1;
    try {
        f();
    } catch (const plat_test_exit& e) {
        status = e.status;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    if (plat_test().boxes.size() == boxes)
        return "(no fatal)";
    EXPECT_EQ(status, 3);
    const std::string message = plat_test().boxes.back().text;
    EXPECT_EQ(err, "fatal: " + message + "\n");
    return message;
}
