// SPDX-License-Identifier: MIT
#pragma once

// The main block up to the main loop: the application prepared and titled,
// the main window created (its first show loads the digits and makes the
// first fit), then the hidden configuration dialog. Needs a TApplication.
void StartProgram();
