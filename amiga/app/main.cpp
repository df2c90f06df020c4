/*
 * Lets the platform prepare the arguments, then runs the program.
 */
#include "amain.h"
#include "plat_process.h"

int main(int argc, char** argv)
{
    plat_args args;
    plat_process_start(argc, argv, &args);
    return amain_run(args.argc(), args.argv.data());
}
