#pragma once

// What the game calls in place of AmigaDOS.

// Delay: n times 20 ms.
void dos_Delay(int n);
