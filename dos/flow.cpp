#include "flow.h"

int game_main()
{
    return 0;
}
