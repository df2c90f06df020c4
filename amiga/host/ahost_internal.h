#pragma once

#include "plat.h"

// What the host's files share among themselves; not for the game.

// Releases every host object (each when present) and forgets the
// registered sources, handler and servers.
void ahost_release();
// Closes the open gamepad, when there is one.
void ahost_pad_close();
// The window lost its picture: the next present sends it even unchanged.
void ahost_repaint();
