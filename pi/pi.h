// SPDX-License-Identifier: MIT
#pragma once

// The main window: a grid of one-pixel cells that fills the client area, and
// two timers that take turns.
//
// Data flow:
//   Timer1 fires -> Timer1Timer -> LoadGrid1 writes a picture into
//     CellColours (increment moves the cursor, one caption per line),
//     touches each written cell, arms Timer2 and pumps: the grid repaints the
//     touched cells through StringGrid1DrawCell, run by run
//     (StringGrid1DrawCells).
//   Timer2 fires -> Timer2Timer inverts every position, touches each cell,
//     arms Timer1 and pumps: the inverted picture is drawn.
//   A resize -> FormResize -> ResizeForm fits the grid to the client area and
//     arms Timer1 for 100 ms, so a new picture follows.
//   ESC released -> FormKeyUp shows the configuration dialog and applies it.
//   A double-click -> StringGrid1DblClick pauses or resumes the cycle.
// Every handler works on the program state (app/ProgramState.h).

#include "toolkit/forms/Form.h"
#include "toolkit/forms/StringGrid.h"
#include "toolkit/loop/Timer.h"

#include <cstdint>

class TForm1 : public TForm {
public:
    TForm1();

    TTimer Timer1;
    TStringGrid StringGrid1;
    TTimer Timer2;

    void FormActivate();
    void increment();
    void LoadGrid1();
    void ResizeForm();
    void StringGrid1DblClick();
    void Timer1Timer();
    void StringGrid1DrawCell(std::int32_t ACol, std::int32_t ARow, const TRect& Rect);
    std::int32_t StringGrid1DrawCells(std::int32_t ARow, std::int32_t AFirst, std::int32_t ALast);
    void Timer2Timer();
    void FormResize();
    void FormDeactivate();
    void FormClose();
    void FormKeyUp(std::uint16_t& Key);
};
