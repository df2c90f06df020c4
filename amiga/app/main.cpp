#include "amain.h"

int main(int argc, char** argv)
{
    return amain_run(argc, argv);
}
