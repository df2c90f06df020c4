// The fatal path restores the timer before the host reports the failure,
// so the speaker is silent while the message shows.
#include "fatal.h"

#include "host.h"
#include "timer.h"

#include <string>

void fatal(const char* format, std::initializer_list<dos_arg> args)
{
    char message[512];
    dos_format(message, sizeof message, format, args);
    timer_restore();
    host_fatal("%s", message);
}

void fatal(uint32_t format_lin, std::initializer_list<dos_arg> args)
{
    const std::string format = dos_img_string(format_lin);
    fatal(format.c_str(), args);
}
