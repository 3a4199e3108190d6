// SPDX-License-Identifier: MIT
// The loader on real files in a fresh working folder: what each byte of the
// digit file leaves in DigitStore and in the two memories of the folding rule,
// where the data ends, which errors it raises and with which messages, and
// that the file is opened for reading only and closed on every path.

#include "app/ProgramState.h"
#include "digits/DigitLoader.h"
#include "digits/TextFile.h"
#include "support/FoldedDigits.h"
#include "toolkit/base/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The first twenty digits of pi, as the digit file holds them.
const std::string Pi20 = "31415926535897932384";

// What ReadDigitFile ended with.
struct Outcome {
    enum Kind { Loaded, ConvertError, InOutError, NotOpened };
    // Stays Loaded unless a catch in Read() replaces it, so an ending without an exception counts
    // as success.
    Kind kind = Loaded;
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup and prints the name of an ending in a failed
// comparison, not its bare number.
std::ostream& operator<<(std::ostream& out, Outcome::Kind kind)
{
    // Indexed by the enumerator's value, so the order must follow Outcome::Kind and a new kind
    // needs its name at the same place.
    static const char* const names[] = {"loaded", "EConvertError", "EInOutError", "not opened"};
    return out << names[kind];
}

// `count` decimal digits from a fixed pseudo-random sequence, all ten digits
// well mixed, so that every fold happens many times over.
std::string ManyDigits(std::size_t count)
{
    std::string digits(count, '0');
    // The fixed seed makes runs repeatable, and a shorter sequence is the beginning of a longer
    // one.
    std::uint64_t state = 0x9e3779b97f4a7c15u;
    for (char& c : digits) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // The low bits of such a generator repeat after short periods, so the digit comes from the
        // upper 31 bits of the state.
        c = static_cast<char>('0' + (state >> 33) % 10);
    }
    return digits;
}

// "" when DigitStore holds `values` at positions 1 to values.size() - 1 and 0
// everywhere after; otherwise the first position that differs.
std::string StoreDifference(const std::vector<std::uint8_t>& values)
{
    const std::size_t filled = values.size() - 1;
    if (filled > static_cast<std::size_t>(DigitCapacity))
        return "more values than the store has positions";
    const auto mismatch = std::mismatch(values.begin() + 1, values.end(), DigitStore.begin() + 1);
    if (mismatch.first != values.end()) {
        std::ostringstream out;
        out << "position " << (mismatch.first - values.begin()) << " holds " << int(*mismatch.second) << ", expected "
            << int(*mismatch.first);
        return out.str();
    }
    // The rest must be all 0; compared block by block, as most tests look at
    // every position many times.
    static const std::uint8_t zeros[1 << 16] = {};
    auto nonZero = DigitStore.end();
    for (auto block = DigitStore.begin() + 1 + filled; block != DigitStore.end();) {
        const auto length = std::min<std::ptrdiff_t>(sizeof zeros, DigitStore.end() - block);
        if (std::memcmp(&*block, zeros, static_cast<std::size_t>(length)) != 0) {
            nonZero = std::find_if(block, block + length, [](std::uint8_t v) { return v != 0; });
            break;
        }
        block += length;
    }
    if (nonZero != DigitStore.end()) {
        std::ostringstream out;
        out << "position " << (nonZero - DigitStore.begin()) << " holds " << int(*nonZero) << ", expected 0";
        return out.str();
    }
    return "";
}

// The number of open file descriptors of this process.
int OpenDescriptorCount()
{
    // The iterator's own descriptor on the folder is counted too. It adds the same one to each
    // call, so compare two counts and don't rely on a single one.
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// The access mode and status flags of the descriptor open on `path`, or -1
// when no descriptor of this process is open on it.
int OpenFlagsOf(const fs::path& path)
{
    // The links under /proc hold resolved paths, so a temporary folder reached through a symbolic
    // link would not match without this.
    const fs::path target = fs::canonical(path);
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // The overload with an error code does not throw: a link that cannot be read gives an
        // empty path, which differs from the target and is skipped.
        if (fs::read_symlink(entry.path(), error) != target)
            continue;
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        std::string key;
        while (info >> key) {
            if (key == "flags:") {
                std::string octal;
                info >> octal;
                // The kernel writes the flags in octal: "0100002" ends in 2, which is O_RDWR under
                // O_ACCMODE, while "0100000" gives O_RDONLY.
                return static_cast<int>(std::stol(octal, nullptr, 8));
            }
        }
    }
    return -1;
}

// Returns void because ASSERT_TRUE needs it. A failed assertion leaves only this function, and the
// calling test goes on.
void WriteFile(const std::string& name, const std::string& bytes)
{
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check, so that an error in flushing the last buffered bytes shows in the
    // stream's state as well.
    file.close();
    ASSERT_TRUE(file) << "cannot write " << name;
}

// Reads the bytes unconverted. A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& name)
{
    std::ifstream file(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The message EConvertError carries for a refused one-byte text.
std::string NotAnInteger(char byte) { return std::string("'") + byte + "' is not a valid integer value"; }

// Gives each test its own empty working folder and the globals' start values. The loader takes no
// arguments: it works on DigitFile, DigitStore and the memories, so a test prepares the file on
// disk, calls OpenDigitFile, then ReadDigitFile, and inspects those globals.
class LoaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        RestoreStartValues();
        ASSERT_TRUE(folder_.isValid());
        // Saved before the switch, as TearDown needs the way back.
        previousFolder_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder_.path()));
    }

    void TearDown() override
    {
        // The folder is left before folder_ is destroyed, because its destructor deletes the
        // folder the process would still be standing in.
        QDir::setCurrent(previousFolder_);
        // The globals outlive the fixture; without this the digits of one test would still be
        // there for tests outside this class.
        RestoreStartValues();
    }

    // The name is relative, so the file lands in whatever folder is current at the call. A file
    // already there is replaced.
    static void WriteDigitFile(const std::string& bytes) { WriteFile(DigitFileName, bytes); }

    // Runs the loader on the open digit file and says how it ended.
    static Outcome Read()
    {
        // Needs a successful OpenDigitFile first. Only the two expected exception types become an
        // outcome; another one leaves this function and fails the test.
        Outcome outcome;
        try {
            ReadDigitFile();
        } catch (const EConvertError& error) {
            outcome = {Outcome::ConvertError, error.Message()};
        } catch (const EInOutError& error) {
            outcome = {Outcome::InOutError, error.Message()};
        }
        return outcome;
    }

    // Writes `bytes` as the digit file, opens it and loads it.
    static Outcome Load(const std::string& bytes)
    {
        WriteDigitFile(bytes);
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
        // NotOpened returned, which keeps ReadDigitFile from running without an open file.
        if (const int code = OpenDigitFile(); code != 0) {
            ADD_FAILURE() << "OpenDigitFile returned " << code;
            return {Outcome::NotOpened, ""};
        }
        return Read();
    }

    QTemporaryDir folder_;
    QString previousFolder_;
};

// --- What the digits leave behind ---------------------------------------

TEST_F(LoaderTest, WorkedExamplesFoldEightsAndNinesIntoTheValueStoredBefore)
{
    struct Case {
        std::string digits;
        std::vector<std::uint8_t> stored; // from position 1
        // The two memories after the last digit. They follow the stored values, not the digits
        // read.
        std::int32_t lastEven, lastOdd;
    };
    // An 8 is stored as the last even value and a 9 as the last odd one. In the first case the 9
    // at position 6 follows 4 1 5 and becomes 5; the 8 at position 12 follows the 6 at position 8
    // and becomes 6.
    const Case cases[] = {
        {Pi20, {3, 1, 4, 1, 5, 5, 2, 6, 5, 3, 5, 6, 5, 7, 7, 3, 2, 3, 2, 4}, 4, 3},
        // The leading 8 and the two 9s meet memories still 0.
        {"899198", {0, 0, 0, 1, 1, 0}, 0, 1},
        // The 9 is stored as 0, an even value: the 8 after it repeats that 0,
        // not the 2.
        {"298", {2, 0, 0}, 0, 0},
        {"6398", {6, 3, 3, 6}, 6, 3},
        {"7989", {7, 7, 0, 7}, 0, 7},
        {"0123456789", {0, 1, 2, 3, 4, 5, 6, 7, 6, 7}, 6, 7},
        {"5", {5}, 0, 5},
        {"8", {0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("digits " + c.digits);
        // Each round starts afresh: a longer file before this one would leave values beyond the
        // new end, and the old memories would change how a leading 8 or 9 folds.
        RestoreStartValues();
        const Outcome outcome = Load(c.digits);
        EXPECT_EQ(outcome.kind, Outcome::Loaded) << outcome.message;
        // Puts the filler for position 0 in front, as StoreDifference expects.
        std::vector<std::uint8_t> expected{0};
        expected.insert(expected.end(), c.stored.begin(), c.stored.end());
        EXPECT_EQ(StoreDifference(expected), "");
        EXPECT_EQ(LastEvenDigit, c.lastEven);
        EXPECT_EQ(LastOddDigit, c.lastOdd);
        // CurrentDigit ends as the folded value: after "0123456789" it is 7, not the 9 that was
        // read.
        EXPECT_EQ(CurrentDigit, c.stored.back());
        EXPECT_FALSE(DigitFile.IsOpen());
    }
}

TEST_F(LoaderTest, EveryByteValueAtTheFirstAMiddleAndTheLastPosition)
{
    const std::size_t positions[] = {1, Pi20.size() / 2, Pi20.size()};
    for (std::size_t position : positions) {
        for (int code = 0; code < 256; ++code) {
            const char byte = static_cast<char>(code);
            SCOPED_TRACE("byte " + std::to_string(code) + " at position " + std::to_string(position));
            RestoreStartValues();
            std::string file = Pi20;
            file[position - 1] = byte;

            const bool digit = code >= '0' && code <= '9';
            // A digit loads with the rest; a byte 26 ends the data there;
            // any other byte is refused there.
            const FoldedDigits expected(digit ? std::string_view(file)
                                              : std::string_view(file).substr(0, position - 1));

            const int descriptors = OpenDescriptorCount();
            const Outcome outcome = Load(file);
            if (digit || code == 26) {
                EXPECT_EQ(outcome.kind, Outcome::Loaded) << outcome.message;
                EXPECT_EQ(CurrentDigit, expected.last);
            } else {
                EXPECT_EQ(outcome.kind, Outcome::ConvertError);
                EXPECT_EQ(outcome.message, NotAnInteger(byte));
            }
            // Before the byte: the values; from it on: 0.
            EXPECT_EQ(StoreDifference(expected.values), "");
            EXPECT_EQ(LastEvenDigit, expected.lastEven);
            EXPECT_EQ(LastOddDigit, expected.lastOdd);
            EXPECT_FALSE(DigitFile.IsOpen());
            EXPECT_EQ(OpenDescriptorCount(), descriptors);
        }
    }
}

// The loader takes the digits many at a time; each way a text can begin and
// end around those blocks and the read buffer's must load as the digits one
// at a time do: files of every length up to three blocks and round the
// buffer's 65,536 bytes, starting with an odd digit, with 8s and 9s before
// any odd digit (a 9 then stores 0, an even value), with even digits only for
// a while, and with an 8 or a 9 that takes its value from a block before.
TEST_F(LoaderTest, AnyLengthAndAnyStartFoldsAsTheDigitsOneAtATime)
{
    const std::string starts[] = {"",
                                  "3",
                                  "8",
                                  "9",
                                  "98",
                                  "298",
                                  "2999999999999999999998",
                                  "438",
                                  "88889999",
                                  "0246802468024680246802468",
                                  "302460246024602469",
                                  "7"};
    std::vector<std::size_t> lengths;
    for (std::size_t length = 1; length <= 50; ++length)
        lengths.push_back(length);
    for (std::size_t length : {65535u, 65536u, 65537u, 65551u, 65552u, 65553u, 131090u})
        lengths.push_back(length);
    for (const std::string& start : starts) {
        for (std::size_t length : lengths) {
            const std::string digits = (start + ManyDigits(length)).substr(0, length);
            SCOPED_TRACE(std::to_string(length) + " digits starting with \"" + start + "\"");
            RestoreStartValues();
            const FoldedDigits expected(digits);
            const Outcome outcome = Load(digits);
            ASSERT_EQ(outcome.kind, Outcome::Loaded) << outcome.message;
            ASSERT_EQ(StoreDifference(expected.values), "");
            EXPECT_EQ(LastEvenDigit, expected.lastEven);
            EXPECT_EQ(LastOddDigit, expected.lastOdd);
            EXPECT_EQ(CurrentDigit, expected.last);
        }
    }
}

// A byte 26 or a byte that is not a digit at any place of the first blocks,
// at either side of the read buffer's end, and right after the first digit:
// the data ends there, or is refused there quoting that byte, with every
// digit before it stored.
TEST_F(LoaderTest, AByteThatIsNoDigitEndsOrRefusesTheDataWhereverItFalls)
{
    const std::string digits = "3" + ManyDigits(65600);
    std::vector<std::size_t> positions;
    for (std::size_t position = 1; position <= 70; ++position)
        positions.push_back(position);
    for (std::size_t position : {65535u, 65536u, 65537u, 65538u, 65552u})
        positions.push_back(position);
    // Just outside the digits on either side ('/' and ':'), with the top
    // bit set, a line break, and the end of the data.
    const char bytes[] = {'/', ':', static_cast<char>('0' + 128), '\n', '\0', '\x1a'};
    for (std::size_t position : positions) {
        for (char byte : bytes) {
            SCOPED_TRACE("byte " + std::to_string(static_cast<unsigned char>(byte)) + " at position "
                         + std::to_string(position));
            RestoreStartValues();
            std::string file = digits;
            file[position - 1] = byte;
            const FoldedDigits expected(std::string_view(file).substr(0, position - 1));
            const Outcome outcome = Load(file);
            if (byte == '\x1a') {
                EXPECT_EQ(outcome.kind, Outcome::Loaded) << outcome.message;
            } else {
                EXPECT_EQ(outcome.kind, Outcome::ConvertError);
                EXPECT_EQ(outcome.message, NotAnInteger(byte));
            }
            ASSERT_EQ(StoreDifference(expected.values), "");
            EXPECT_EQ(LastEvenDigit, expected.lastEven);
            EXPECT_EQ(LastOddDigit, expected.lastOdd);
            EXPECT_EQ(CurrentDigit, expected.last);
            EXPECT_FALSE(DigitFile.IsOpen());
        }
    }
}

TEST_F(LoaderTest, EmptyFileStoresNothingWithoutError)
{
    const Outcome outcome = Load("");
    EXPECT_EQ(outcome.kind, Outcome::Loaded) << outcome.message;
    // With position 0 alone given, the whole rest of the store has to be 0.
    EXPECT_EQ(StoreDifference({0}), "");
    EXPECT_EQ(LastEvenDigit, 0);
    EXPECT_EQ(LastOddDigit, 0);
    EXPECT_EQ(CurrentDigit, 0);
    EXPECT_FALSE(DigitFile.IsOpen());
}

TEST_F(LoaderTest, Byte26EndsTheDataAndNothingAfterItIsRead)
{
    struct Case {
        std::string bytes;
        std::string digitsLoaded;
    };
    const Case cases[] = {
        {"314\x1a"
         "159",
         "314"},
        {"314\x1a\r\n", "314"},
        {"314\x1a"
         ".x-+ \n",
         "314"},
        {"2\x1a\x1a"
         "9",
         "2"},
        {"\x1a"
         "31415",
         ""},
        {Pi20 + "\x1a", Pi20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("file of " + std::to_string(c.bytes.size()) + " bytes loading \"" + c.digitsLoaded + "\"");
        RestoreStartValues();
        const FoldedDigits expected(c.digitsLoaded);
        const Outcome outcome = Load(c.bytes);
        EXPECT_EQ(outcome.kind, Outcome::Loaded) << outcome.message;
        EXPECT_EQ(StoreDifference(expected.values), "");
        EXPECT_EQ(LastEvenDigit, expected.lastEven);
        EXPECT_EQ(LastOddDigit, expected.lastOdd);
        EXPECT_FALSE(DigitFile.IsOpen());
    }
}

TEST_F(LoaderTest, ExactlyFourMillionDigitsFillEveryPosition)
{
    // One digit for each position from 1 to DigitCapacity, with the end of the file directly
    // behind the last.
    const std::string digits = ManyDigits(DigitCapacity);
    const FoldedDigits expected(digits);
    const Outcome outcome = Load(digits);
    EXPECT_EQ(outcome.kind, Outcome::Loaded) << outcome.message;
    EXPECT_EQ(StoreDifference(expected.values), "");
    EXPECT_EQ(DigitStore[DigitCapacity], expected.values[DigitCapacity]);
    EXPECT_EQ(LastEvenDigit, expected.lastEven);
    EXPECT_EQ(LastOddDigit, expected.lastOdd);
    EXPECT_EQ(CurrentDigit, expected.last);
    EXPECT_FALSE(DigitFile.IsOpen());
}

TEST_F(LoaderTest, BytesAfterTheFourMillionthDigitAreIgnored)
{
    const std::string digits = ManyDigits(DigitCapacity);
    const FoldedDigits expected(digits);
    const std::string tails[] = {
        "\r\nThese are the first four million digits of pi.\r\n",
        "\n",
        "\r",
        ".",
        std::string(1, '\0'),
        "\x1a",
        "31415", // more digits than the store holds
    };
    for (const std::string& tail : tails) {
        SCOPED_TRACE("tail of " + std::to_string(tail.size()) + " bytes starting with byte "
                     + std::to_string(static_cast<unsigned char>(tail[0])));
        RestoreStartValues();
        const Outcome outcome = Load(digits + tail);
        EXPECT_EQ(outcome.kind, Outcome::Loaded) << outcome.message;
        EXPECT_EQ(StoreDifference(expected.values), "");
        EXPECT_EQ(LastEvenDigit, expected.lastEven);
        EXPECT_EQ(LastOddDigit, expected.lastOdd);
        // The byte after the last digit is not converted.
        EXPECT_EQ(CurrentDigit, expected.last);
        EXPECT_FALSE(DigitFile.IsOpen());
    }
}

TEST_F(LoaderTest, LineBreakAfterFewerDigitsIsRefusedQuotingItsFirstByte)
{
    const std::string almostFull = ManyDigits(DigitCapacity - 1);
    struct Case {
        std::string digits;
        std::string lineBreak;
    };
    const Case cases[] = {
        {Pi20, "\r\n"},
        {Pi20, "\n"},
        {almostFull, "\r\n"}, // the line break's first byte is digit 4,000,000
        {almostFull, "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.digits.size()) + " digits, then byte "
                     + std::to_string(static_cast<unsigned char>(c.lineBreak[0])));
        RestoreStartValues();
        const FoldedDigits expected(c.digits);
        const Outcome outcome = Load(c.digits + c.lineBreak);
        EXPECT_EQ(outcome.kind, Outcome::ConvertError);
        EXPECT_EQ(outcome.message, NotAnInteger(c.lineBreak[0]));
        EXPECT_EQ(StoreDifference(expected.values), "");
        EXPECT_EQ(LastEvenDigit, expected.lastEven);
        EXPECT_EQ(LastOddDigit, expected.lastOdd);
        EXPECT_FALSE(DigitFile.IsOpen());
    }
}

TEST_F(LoaderTest, DecimalPointAfterTheThreeIsRefused)
{
    const Outcome outcome = Load("3.14159265358979");
    EXPECT_EQ(outcome.kind, Outcome::ConvertError);
    EXPECT_EQ(outcome.message, "'.' is not a valid integer value");
    // The 3 went into position 1 before the point was met at position 2, and a refusal does not
    // take back what is already stored.
    EXPECT_EQ(StoreDifference({0, 3}), "");
    EXPECT_EQ(LastEvenDigit, 0);
    EXPECT_EQ(LastOddDigit, 3);
    EXPECT_FALSE(DigitFile.IsOpen());
}

// --- Opening ---------------------------------------------------------------

TEST_F(LoaderTest, TheFileIsLookedUpInTheWorkingFolder)
{
    // The two files differ in their digit, so the value stored tells which of them was opened.
    WriteDigitFile("1");
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    ASSERT_TRUE(QDir::setCurrent(other.path()));
    WriteDigitFile("2");
    ASSERT_EQ(OpenDigitFile(), 0);
    EXPECT_EQ(Read().kind, Outcome::Loaded);
    EXPECT_EQ(StoreDifference({0, 2}), "");
    // `other` is destroyed at the end of this function, before TearDown runs, so its folder must
    // be left here.
    ASSERT_TRUE(QDir::setCurrent(folder_.path()));
}

TEST_F(LoaderTest, MissingFileIsNumberTwo)
{
    const int descriptors = OpenDescriptorCount();
    // 2 is the number that stands for "File not found" in the message table tested below.
    EXPECT_EQ(OpenDigitFile(), 2);
    EXPECT_FALSE(DigitFile.IsOpen());
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    EXPECT_EQ(StoreDifference({0}), "");
}

TEST_F(LoaderTest, FolderNamedLikeTheFileCannotBeOpened)
{
    // On Linux a plain open() for reading succeeds on a folder, so a refusal cannot be taken for
    // granted, and a descriptor gained on the way must be closed again.
    ASSERT_TRUE(QDir().mkdir(DigitFileName));
    const int descriptors = OpenDescriptorCount();
    // Non-zero: start-up reports the missing file.
    EXPECT_NE(OpenDigitFile(), 0);
    EXPECT_FALSE(DigitFile.IsOpen());
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    EXPECT_EQ(StoreDifference({0}), "");
}

// Only a regular file or a named pipe is a digit file: a device, a socket or
// a folder is refused as access denied, and a device is not even opened
// (opening one can act: a terminal, a tape, a watchdog). A symlink counts
// as what it leads to.
TEST_F(LoaderTest, OnlyARegularFileOrANamedPipeOpens)
{
    WriteFile("digits", Pi20);
    ASSERT_TRUE(QDir().mkdir("folder"));
    // A device node of the folder's own, watched for opens, where this
    // system lets the test make one; /dev/null otherwise.
    const bool ownDevice = ::mknod("device", S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    if (!ownDevice) {
        ASSERT_EQ(::symlink("/dev/null", "device"), 0);
    }
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(socketFd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "socket");
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    if (ownDevice) {
        ASSERT_GE(::inotify_add_watch(watch, "device", IN_OPEN), 0);
    }

    struct Case {
        const char* target;
        int code;
    };
    const Case cases[] = {{"digits", 0}, {"device", 5}, {"socket", 5}, {"folder", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        std::remove(DigitFileName);
        ASSERT_EQ(::symlink(c.target, DigitFileName), 0);
        const int descriptors = OpenDescriptorCount();
        EXPECT_EQ(OpenDigitFile(), c.code);
        EXPECT_EQ(DigitFile.IsOpen(), c.code == 0);
        DigitFile.CloseQuietly();
        EXPECT_EQ(OpenDescriptorCount(), descriptors);
    }
    char event[sizeof(inotify_event) + NAME_MAX + 1];
    EXPECT_LT(::read(watch, event, sizeof event), 0) << "the device was opened";
    ::close(watch);
    ::close(socketFd);
}

// Digits fed through a named pipe by another program load as from a file,
// whether the writer opened the pipe before the program or just after it.
TEST_F(LoaderTest, ANamedPipeLoadsWhetherItsWriterCameBeforeOrAfterTheOpen)
{
    for (const bool writerFirst : {true, false}) {
        SCOPED_TRACE(writerFirst ? "the writer came first" : "the writer came after the open");
        RestoreStartValues();
        std::remove(DigitFileName);
        ASSERT_EQ(::mkfifo(DigitFileName, 0600), 0);
        int held = -1;
        std::thread writer;
        if (writerFirst) {
            // Open for both ways, a pipe's open waits for nobody: the digits
            // are in the pipe before the program opens it.
            held = ::open(DigitFileName, O_RDWR);
            ASSERT_GE(held, 0);
            ASSERT_EQ(::write(held, Pi20.data(), Pi20.size()), static_cast<ssize_t>(Pi20.size()));
        } else {
            writer = std::thread([] {
                // A pipe without a reader refuses a writer that does not
                // wait: this opens only once the program has opened it.
                int fd;
                while ((fd = ::open(DigitFileName, O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO)
                    std::this_thread::yield();
                if (fd >= 0) {
                    [[maybe_unused]] const ssize_t written = ::write(fd, Pi20.data(), Pi20.size());
                    ::close(fd);
                }
            });
        }
        const int code = OpenDigitFile();
        if (held >= 0)
            ::close(held);
        if (writer.joinable())
            writer.join();
        ASSERT_EQ(code, 0);
        EXPECT_EQ(Read().kind, Outcome::Loaded);
        EXPECT_EQ(StoreDifference(FoldedDigits(Pi20).values), "");
        EXPECT_FALSE(DigitFile.IsOpen());
    }
}

// A named pipe nobody writes to is refused like a file that cannot be
// opened, after the wait for its writer, here cut to nothing.
TEST_F(LoaderTest, ANamedPipeNobodyWritesToCannotBeOpened)
{
    ASSERT_EQ(::mkfifo(DigitFileName, 0600), 0);
    const std::chrono::milliseconds wait = std::exchange(TextFile::WriterWait, std::chrono::milliseconds(0));
    const int descriptors = OpenDescriptorCount();
    EXPECT_NE(OpenDigitFile(), 0);
    TextFile::WriterWait = wait;
    EXPECT_FALSE(DigitFile.IsOpen());
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    EXPECT_EQ(StoreDifference({0}), "");
}

TEST_F(LoaderTest, UnreadableFileIsAccessDenied)
{
    WriteDigitFile(Pi20);
    // The control file: the child opens it to show that only the digit file's permissions stand in
    // its way.
    WriteFile("readable", Pi20);
    ASSERT_EQ(::chmod(DigitFileName, 0), 0);

    if (::geteuid() != 0) {
        // A process that is not root can still hold the right to bypass permissions, so a plain
        // open tests for that first.
        const int probe = ::open(DigitFileName, O_RDONLY);
        if (probe >= 0) {
            ::close(probe);
            GTEST_SKIP() << "this process reads files whatever their permissions";
        }
        EXPECT_EQ(OpenDigitFile(), 5);
        EXPECT_FALSE(DigitFile.IsOpen());
        return;
    }

    // Root reads every file: try as the unprivileged user, in a child that
    // reports the open's result through its exit status.
    constexpr int CannotDropPrivileges = 250;
    // These two codes lie above 249, the highest the child passes on from OpenDigitFile, so the
    // parent can tell them from a result.
    constexpr int FolderUnreachable = 251;
    // QTemporaryDir creates its folder for the owner alone; another user needs the search
    // permission to reach the files in it.
    ASSERT_EQ(::chmod(QFile::encodeName(folder_.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod("readable", 0644), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. The child leaves by _exit, so that it neither runs the fixture's clean-up nor
        // deletes the folder the parent still uses.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(CannotDropPrivileges);
        // The folder must be reachable, or the refusal proves nothing.
        const int control = ::open("readable", O_RDONLY);
        if (control < 0)
            ::_exit(FolderUnreachable);
        ::close(control);
        // An exit status carries only eight bits, so a number of 256 would arrive as 0 and look
        // like success; hence the limit of 249.
        const int code = OpenDigitFile();
        ::_exit(code == 0 ? 0 : std::min(code, 249));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only after a normal exit, so a child ended by a signal is sorted
    // out first.
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
    const int code = WEXITSTATUS(status);
    if (code == CannotDropPrivileges)
        GTEST_SKIP() << "cannot switch to uid/gid 65534 here";
    ASSERT_NE(code, FolderUnreachable) << "the unprivileged user cannot reach the test folder";
    EXPECT_EQ(code, 5);
}

TEST_F(LoaderTest, TooManyOpenFilesIsNumberFour)
{
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &previous), 0);
    // Written before the limit is lowered, as writing needs a descriptor too.
    WriteDigitFile(Pi20);
    // Lower the limit to the lowest free descriptor: every open then fails.
    const int lowestFree = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit lowered = previous;
    // The limit is one more than the highest descriptor allowed. If 7 is the lowest free one, a
    // limit of 7 allows 0 to 6, and those are all taken. Only the soft limit changes, so it can be
    // raised again without privileges.
    lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    const int probe = ::open("/dev/null", O_RDONLY);
    // Kept at once, because the calls that follow may overwrite errno.
    const int probeError = errno;
    // No assertion stands between lowering and restoring the limit: an early return would leave
    // the rest of the process unable to open files.
    const int code = OpenDigitFile();
    ::setrlimit(RLIMIT_NOFILE, &previous);
    if (probe >= 0)
        ::close(probe);
    // Shows that the limit really took effect; otherwise the loader's number would prove nothing.
    ASSERT_LT(probe, 0);
    ASSERT_EQ(probeError, EMFILE);
    EXPECT_EQ(code, 4);
    EXPECT_FALSE(DigitFile.IsOpen());
}

TEST_F(LoaderTest, FileIsOpenedForReadingOnlyAndLeftUnchanged)
{
    const std::string bytes = Pi20
                              + "\x1a"
                                "not read";
    WriteDigitFile(bytes);
    // An old modification time, so that any write would show.
    const timespec times[2] = {{978307200, 0}, {978307200, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, DigitFileName, times, 0), 0);
    struct stat before { };
    ASSERT_EQ(::stat(DigitFileName, &before), 0);

    ASSERT_EQ(OpenDigitFile(), 0);
    const int flags = OpenFlagsOf(DigitFileName);
    ASSERT_NE(flags, -1) << "no descriptor is open on the digit file";
    EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
    // Other programs may read it meanwhile, even under a shared lock.
    const int reader = ::open(DigitFileName, O_RDONLY);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(::flock(reader, LOCK_SH | LOCK_NB), 0);
    ::close(reader);

    EXPECT_EQ(Read().kind, Outcome::Loaded);
    struct stat after { };
    ASSERT_EQ(::stat(DigitFileName, &after), 0);
    EXPECT_EQ(ReadFile(DigitFileName), bytes);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mode, before.st_mode);
}

// --- Closing ---------------------------------------------------------------

TEST_F(LoaderTest, FileIsClosedAfterEveryEnding)
{
    struct Case {
        const char* name;
        std::string bytes;
        Outcome::Kind ending;
    };
    const Case cases[] = {
        {"digits to the end", Pi20, Outcome::Loaded},
        {"empty", "", Outcome::Loaded},
        {"byte 26",
         "31\x1a"
         "4",
         Outcome::Loaded},
        {"more than four million digits", ManyDigits(DigitCapacity) + "\r\n", Outcome::Loaded},
        {"first byte refused", "\r\n", Outcome::ConvertError},
        {"later byte refused", "3.14", Outcome::ConvertError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestoreStartValues();
        WriteDigitFile(c.bytes);
        const int descriptors = OpenDescriptorCount();
        ASSERT_EQ(OpenDigitFile(), 0);
        EXPECT_TRUE(DigitFile.IsOpen());
        EXPECT_EQ(OpenDescriptorCount(), descriptors + 1);
        EXPECT_EQ(Read().kind, c.ending);
        EXPECT_FALSE(DigitFile.IsOpen());
        EXPECT_EQ(OpenDescriptorCount(), descriptors);
    }
}

TEST_F(LoaderTest, ReadErrorRaisesInOutErrorWithTheSystemNumberAndCloses)
{
    // Reading this process's memory at offset 0 fails with the system's
    // input/output error, which has no message of its own.
    {
        // The same read is tried directly first, as the system decides how it fails; with another
        // result the test is skipped.
        const int probe = ::open("/proc/self/mem", O_RDONLY);
        if (probe < 0)
            GTEST_SKIP() << "/proc/self/mem cannot be opened here";
        char byte;
        // errno is read straight after the failed read, before close can change it.
        const bool failsWithEio = ::read(probe, &byte, 1) < 0 && errno == EIO;
        ::close(probe);
        if (!failsWithEio)
            GTEST_SKIP() << "reading /proc/self/mem at offset 0 does not fail with EIO here";
    }
    // The loader knows only its fixed file name, so a link under that name leads it to the failing
    // source.
    ASSERT_EQ(::symlink("/proc/self/mem", DigitFileName), 0);
    const int descriptors = OpenDescriptorCount();
    // Opening succeeds here; the failure arrives only with the first read, inside ReadDigitFile.
    ASSERT_EQ(OpenDigitFile(), 0);
    const Outcome outcome = Read();
    EXPECT_EQ(outcome.kind, Outcome::InOutError);
    // EIO is 5 on Linux, the table's number for "File access denied", yet the message must give
    // the bare number.
    EXPECT_EQ(outcome.message, "I/O error " + std::to_string(EIO));
    EXPECT_FALSE(DigitFile.IsOpen());
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    EXPECT_EQ(StoreDifference({0}), "");
}

// --- Error numbers and messages ---------------------------------------------

TEST(InOutErrorTest, MessageByErrorNumber)
{
    struct Case {
        int number;
        const char* message;
    };
    // The first seven numbers have a text of their own. The others, among them the neighbours 1,
    // 6, 99, 102, 105 and 107, fall back to "I/O error" and the number.
    const Case cases[] = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        {0, "I/O error 0"},
        {1, "I/O error 1"},
        {6, "I/O error 6"},
        {30, "I/O error 30"},
        {99, "I/O error 99"},
        {102, "I/O error 102"},
        {103, "I/O error 103"},
        {105, "I/O error 105"},
        {107, "I/O error 107"},
        {1000, "I/O error 1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const EInOutError error(c.number);
        EXPECT_EQ(error.Message(), c.message);
        EXPECT_EQ(error.ErrorCode(), c.number);
    }
}

TEST(InOutErrorTest, SystemErrorsMapOntoTheTableWhereOneFits)
{
    struct Case {
        int systemError;
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {ENOENT, "ENOENT", "File not found"},      {EACCES, "EACCES", "File access denied"},
        {EMFILE, "EMFILE", "Too many open files"}, {ENFILE, "ENFILE", "Too many open files"},
        {ENOSPC, "ENOSPC", "Disk full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SystemInOutError(c.systemError).Message(), c.message);
    }
    EXPECT_EQ(IoErrorNumber(ENOENT), 2);
    EXPECT_EQ(IoErrorNumber(EACCES), 5);
    EXPECT_EQ(IoErrorNumber(EMFILE), 4);
    EXPECT_EQ(IoErrorNumber(ENOSPC), 101);
}

TEST(InOutErrorTest, OtherSystemErrorsKeepTheirOwnNumber)
{
    // Some of them share their number with another message of the table
    // (EIO and "File access denied" are both 5); the system's error wins.
    const int errors[] = {EIO, ESRCH, EINTR, ENXIO, EBADF, EFBIG, EROFS, ESPIPE, EOVERFLOW, ESTALE};
    for (int error : errors) {
        SCOPED_TRACE(std::strerror(error));
        EXPECT_EQ(IoErrorNumber(error), error);
        const EInOutError raised = SystemInOutError(error);
        EXPECT_EQ(raised.ErrorCode(), error);
        // EInOutError(5) says "File access denied", but SystemInOutError(EIO) says "I/O error 5".
        // The code alone therefore does not determine the message, and building the error from the
        // number only would give the wrong text.
        EXPECT_EQ(raised.Message(), "I/O error " + std::to_string(error));
    }
}

} // namespace
