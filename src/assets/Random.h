#pragma once
// Picks 0 ... 32767 from the C library's generator, whatever its RAND_MAX: the effects
// that fill things at random scale this by 1 / 32767.
int randomUpTo32767();
