/*
 * Copies the arguments before pointing args->argv at them, since filling text again would leave
 * old pointers dangling.
 */
#include "plat_process.h"

void plat_process_start(int argc, char** argv, plat_args* args)
{
    args->text.assign(argv, argv + argc);
    plat_args_point(args);
}
