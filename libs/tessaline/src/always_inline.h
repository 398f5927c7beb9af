// Makes a function or lambda inline wherever it is called. At -O2, GCC
// leaves a lambda that a hot loop calls out of line once it is a few dozen
// instructions long, and each call then passes the loop's locals through
// memory: the scans of the grid's cells ran a fifth slower so.
#pragma once

#define TESSALINE_ALWAYS_INLINE __attribute__((always_inline))
