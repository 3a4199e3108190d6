// SPDX-License-Identifier: MIT
#include "app/Program.h"

#include "Unit2/Unit2.h"
#include "app/ProgramState.h"
#include "pi/pi.h"
#include "toolkit/Application.h"

// Prepares the global Application first, then has it create Form1 before Form2, both defined in
// ProgramState.cpp.
void StartProgram()
{
    Application->Initialize();
    Application->SetTitle("Quenbarrow");
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
}
