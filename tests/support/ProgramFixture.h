// SPDX-License-Identifier: MIT
#pragma once

// The program harness as a googletest fixture: every test starts from the
// program's start values, in a working folder of its own.

#include "tests/support/ProgramHarness.h"

#include <gtest/gtest.h>

class ProgramFixture : public testing::Test, protected ProgramHarness { };
