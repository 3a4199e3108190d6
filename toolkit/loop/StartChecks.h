// SPDX-License-Identifier: MIT
#pragma once

// What a start needs before the toolkit is up, checked so that a start short
// of it ends with a message and status 1, not with a crash inside Qt (a
// font, a connection or a buffer it could not allocate) or a process whose
// window never comes (a thread it could not create).

#include <cstddef>

// Whether `bytes` of address space can still be mapped: an address-space
// limit (ulimit -v, prlimit --as) may leave less.
bool AddressSpaceLeft(std::size_t bytes);

// From now on, a thread Qt cannot create (the one that reads the X server's
// events, among others) ends the program: `say` is given the system's
// reason, then the program ends with status 1.
void EndWhenAThreadCannotStart(void (*say)(const char* reason));
