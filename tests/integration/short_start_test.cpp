// SPDX-License-Identifier: MIT
// The real program started short of what a start takes, under limits an
// administrator or a container sets: it ends with its message and status 1,
// never with a signal or as a process whose window never comes.

#include "tests/desktop/Process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include <sys/wait.h>

namespace {

// The test's own mapping, about what the program has mapped when its main
// block starts: both link the same libraries.
std::uint64_t OwnAddressSpace()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * 4096;
}

struct ShortStart {
    const char* what;
    std::uint64_t addressSpace;
    std::uint64_t stack; // 0: as the test has it
    const char* said;
};

TEST(ShortStart, EndsWithAMessageAndStatusOne)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs a vast address space: the limits would stop it, not the program";
#endif
    constexpr std::uint64_t MiB = 1 << 20;
    const ShortStart cases[] = {
        {"an address-space limit a little above what the libraries take", OwnAddressSpace() + 64 * MiB, 0,
         "quenbarrow: Not enough memory to start\n"},
        // Each thread gets a stack of the stack limit's size, which the
        // address space cannot hold: Qt's first thread cannot start.
        {"a thread stack larger than the address space", 1024 * MiB, 2048 * MiB,
         "quenbarrow: Not enough memory to start: the toolkit could not create a thread ("},
    };
    for (const ShortStart& c : cases) {
        SCOPED_TRACE(c.what);
        // Bounded: a program that never ends is killed, and the status says so.
        Launch launch({"timeout", "-s", "KILL", "60", "prlimit", "--as=" + std::to_string(c.addressSpace)},
                      Environment({}, {"QT_QPA_PLATFORM=offscreen"}));
        if (c.stack != 0)
            launch.argv.push_back("--stack=" + std::to_string(c.stack));
        launch.argv.insert(launch.argv.end(), {"--", QUENBARROW_PROGRAM});
        const CommandResult result = ::Run(launch);
        ASSERT_TRUE(WIFEXITED(result.status)) << "status " << result.status << ": " << result.errors;
        EXPECT_EQ(result.exitCode, 1) << result.errors;
        EXPECT_NE(result.errors.find(c.said), std::string::npos) << result.errors;
    }
}

} // namespace
