#pragma once

// The game flow; returns 0 when the player confirms quitting.
int game_main();
