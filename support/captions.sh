# SPDX-License-Identifier: MIT
# The program's window titles as the shell scripts that drive it look for
# them, extended regular expressions for `xdotool search --name`, and the
# dialog's "Exit" button from the dialog's top-left corner. Sourced; the C++
# tests have theirs in Captions.h and tests/desktop/DialogOnScreen.h, and
# tests/unit/captions_script_test.cpp checks that the two say the same.
painted_caption='Starting digit # [0-9]+     Press ESC to configure$'
dialog_title='^Quenbarrow configuration$'
exit_button_x=256
exit_button_y=340
export painted_caption dialog_title exit_button_x exit_button_y
