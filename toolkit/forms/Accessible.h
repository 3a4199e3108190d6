// SPDX-License-Identifier: MIT
#pragma once

// What a screen reader is told of the toolkit's own windows, which Qt would
// take for plain containers: the main form is a window, every other form a
// dialog, and a grid a picture. Installed once the QApplication exists, so
// that it is asked before Qt's own widgets.
void InstallAccessibleRoles();
