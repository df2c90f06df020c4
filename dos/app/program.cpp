/*
 * Prepares the process arguments, then hands them to main_run.
 */
#include "main.h"
#include "plat_process.h"

int main(int argc, char** argv)
{
    plat_args args;
    plat_process_start(argc, argv, &args);
    return main_run(args.argc(), args.argv.data());
}
