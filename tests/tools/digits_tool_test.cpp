// SPDX-License-Identifier: MIT
// Runs quenbarrow-digits as a child process and checks the files it leaves.

#include "tests/desktop/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const Tool = QUENBARROW_DIGITS_TOOL;

// Published digits of pi; positions count the leading 3 as digit 1.
struct KnownDigits {
    size_t position;
    std::string_view digits;
};
constexpr KnownDigits Known[] = {
    {1, "31415926535897932384626433832795028841971693993751"},
    // Around the six 9s at digits 763..768.
    {750, "60518707211349999998372978049951059731732"},
    {763, "999999"},
    // The last ten of the first million decimals.
    {999992, "5779458151"},
};

// Compares `digits` with every known fragment where the two overlap.
void ExpectKnownDigits(const std::string& digits)
{
    for (const auto& known : Known) {
        const size_t begin = known.position - 1;
        if (begin >= digits.size())
            continue;
        const size_t len = std::min(known.digits.size(), digits.size() - begin);
        EXPECT_EQ(digits.substr(begin, len), known.digits.substr(0, len)) << "digits from position " << known.position;
    }
}

void ExpectOnlyDigits(const std::string& text) { EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos); }

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "quenbarrow-digits-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& Path() const { return path_; }

    // Every path below the folder, relative to it.
    std::set<std::string> Entries() const
    {
        std::set<std::string> result;
        for (const auto& entry : fs::recursive_directory_iterator(path_))
            result.insert(entry.path().lexically_relative(path_).string());
        return result;
    }

private:
    fs::path path_;
};

// Whoever holds this owes the process a waitpid and the descriptor a close; finish() does both.
struct Child {
    pid_t pid = -1;
    int stderrFd = -1;
};

struct Result {
    // The raw waitpid status, not an exit code; exitedWith() decodes it.
    int status = 0;
    std::string stderrText;
};

// Starts the tool in `cwd` with default signal handling and its stderr on a
// pipe, or on a terminal (a pseudo-terminal) when `terminal` is set; its
// stdout on `output`.
Child SpawnTool(const std::vector<std::string>& args, const fs::path& cwd, bool terminal = false,
                Stream output = Stream::File("/dev/null"))
{
    Launch launch({Tool});
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.folder = cwd.string();

    int fds[2];
    std::string terminalName;
    if (terminal) {
        fds[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fds[0] < 0 || grantpt(fds[0]) != 0 || unlockpt(fds[0]) != 0)
            throw std::runtime_error("no pseudo-terminal");
        terminalName = ptsname(fds[0]);
        fds[1] = open(terminalName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fds[1] < 0)
            throw std::runtime_error("cannot open " + terminalName);
    } else if (pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe2 failed");
    }
    launch.output = output;
    launch.errors = Stream::Descriptor(fds[1]);
    const pid_t pid = Spawn(launch);
    close(fds[1]);
    return {pid, fds[0]};
}

Result Finish(Child child)
{
    Result result;
    result.stderrText = ReadAll(child.stderrFd);
    close(child.stderrFd);
    result.status = Wait(child.pid);
    return result;
}

Result RunTool(const std::vector<std::string>& args, const fs::path& cwd, bool terminal = false,
               Stream output = Stream::File("/dev/null"))
{
    return Finish(SpawnTool(args, cwd, terminal, output));
}

bool ExitedWith(const Result& result, int code)
{
    return WIFEXITED(result.status) && WEXITSTATUS(result.status) == code;
}

// ---------------------------------------------------------------------------

struct CountCase {
    std::vector<std::string> args; // "F" stands for the output file
    size_t count;
};

// GoogleTest finds this by argument-dependent lookup and prints the arguments with a case instead
// of its raw bytes.
void PrintTo(const CountCase& c, std::ostream* os)
{
    for (const auto& arg : c.args)
        *os << arg << ' ';
}

class DigitCount : public testing::TestWithParam<CountCase> { };

// 5 and 767 stop right before a 9, so rounding instead of truncating would
// change the last digit; 767 also stops inside the run of six 9s.
INSTANTIATE_TEST_SUITE_P(DigitsTool, DigitCount,
                         testing::Values(CountCase{{"F", "1"}, 1}, CountCase{{"F", "-n", "5"}, 5},
                                         CountCase{{"--count", "50", "F"}, 50}, CountCase{{"F", "767"}, 767},
                                         CountCase{{"F", "--count=1000"}, 1000}));

TEST_P(DigitCount, WritesExactlyTheFirstNDigitsOfPi)
{
    TempDir dir;
    std::vector<std::string> args = GetParam().args;
    std::replace(args.begin(), args.end(), std::string("F"), std::string("pi.dig"));

    const Result result = RunTool(args, dir.Path());
    ASSERT_TRUE(ExitedWith(result, 0)) << result.stderrText;

    const std::string digits = ReadFile(dir.Path() / "pi.dig");
    EXPECT_EQ(digits.size(), GetParam().count);
    ExpectOnlyDigits(digits);
    ExpectKnownDigits(digits);
    EXPECT_EQ(dir.Entries(), std::set<std::string>{"pi.dig"});
    // Not on a terminal: nothing to say when all goes well.
    EXPECT_EQ(result.stderrText, "");
}

TEST(DigitsTool, ShowsProgressAndTimeTakenOnATerminal)
{
    TempDir dir;
    const Result result = RunTool({"pi.dig", "1000"}, dir.Path(), true);
    ASSERT_TRUE(ExitedWith(result, 0)) << result.stderrText;

    EXPECT_NE(result.stderrText.find("\rquenbarrow-digits: computing the digits of pi 100%"), std::string::npos)
        << result.stderrText;
    EXPECT_NE(result.stderrText.find("quenbarrow-digits: 1000 digits of pi in "), std::string::npos)
        << result.stderrText;
    EXPECT_EQ(ReadFile(dir.Path() / "pi.dig").size(), 1000u);
}

TEST(DigitsTool, DefaultRunWritesFourMillionDigitsToDefaultFile)
{
    TempDir dir;
    const Result result = RunTool({}, dir.Path());
    ASSERT_TRUE(ExitedWith(result, 0)) << result.stderrText;

    EXPECT_EQ(dir.Entries(), std::set<std::string>{"QUENBARROW.DIG"});
    const std::string digits = ReadFile(dir.Path() / "QUENBARROW.DIG");
    EXPECT_EQ(digits.size(), 4'000'000u);
    EXPECT_EQ(digits.substr(0, 5), "31415");
    ExpectOnlyDigits(digits);
    ExpectKnownDigits(digits);
}

TEST(DigitsTool, ReplacesAnExistingFileOnlyByACompleteOne)
{
    TempDir dir;
    const fs::path file = dir.Path() / "pi.dig";
    const std::string old(5000, 'x');
    std::ofstream(file, std::ios::binary) << old;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    struct stat before { };
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    // Keeps the old file readable: a rename leaves it untouched.
    const int oldFd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(oldFd, 0);

    const mode_t savedMask = umask(022);
    const Result result = RunTool({file.string(), "50"}, dir.Path());
    umask(savedMask);
    ASSERT_TRUE(ExitedWith(result, 0)) << result.stderrText;

    const std::string digits = ReadFile(file);
    EXPECT_EQ(digits, Known[0].digits);
    struct stat after { };
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 0777, 0644u);

    std::string oldContent(old.size() + 1, '\0');
    const ssize_t n = pread(oldFd, oldContent.data(), oldContent.size(), 0);
    close(oldFd);
    ASSERT_GE(n, 0);
    oldContent.resize(static_cast<size_t>(n));
    EXPECT_EQ(oldContent, old);
    EXPECT_EQ(dir.Entries(), std::set<std::string>{"pi.dig"});
}

// ---------------------------------------------------------------------------

struct FailureCase {
    // Becomes part of the test's name, so it may hold only letters and digits.
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    // A plain function pointer, so a case's lambda cannot capture; it gets the folder as its
    // argument and runs before the tool.
    void (*setUp)(const fs::path& dir);
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class Failure : public testing::TestWithParam<FailureCase> { };

INSTANTIATE_TEST_SUITE_P(
    DigitsTool, Failure,
    testing::Values(FailureCase{"MissingFolder", {"missing/pi.dig", "50"}, 1, [](const fs::path&) {}},
                    FailureCase{"FolderIsAFile",
                                {"plain/pi.dig", "50"},
                                1,
                                [](const fs::path& dir) { std::ofstream(dir / "plain") << "x"; }},
                    // No user, root included, can create a file in /proc.
                    FailureCase{"UnwritableFolder", {"/proc/pi.dig", "50"}, 1, [](const fs::path&) {}},
                    FailureCase{"ZeroCount", {"pi.dig", "0"}, 2, [](const fs::path&) {}},
                    FailureCase{"CountNotANumber", {"pi.dig", "12x"}, 2, [](const fs::path&) {}},
                    FailureCase{"UnknownOption", {"--fast", "pi.dig"}, 2, [](const fs::path&) {}}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_P(Failure, ExitsWithAMessageAndLeavesNothing)
{
    TempDir dir;
    GetParam().setUp(dir.Path());
    const std::set<std::string> before = dir.Entries();

    const Result result = RunTool(GetParam().args, dir.Path());
    EXPECT_TRUE(ExitedWith(result, GetParam().exitCode)) << "status " << result.status << ": " << result.stderrText;
    EXPECT_NE(result.stderrText.find("quenbarrow-digits: "), std::string::npos) << result.stderrText;
    EXPECT_EQ(dir.Entries(), before);
}

// ---------------------------------------------------------------------------

// What a path is, as lstat sees it: a refused FILE must still be the very
// node it was.
struct Node {
    dev_t device;
    ino_t inode;
    mode_t mode;
    bool operator==(const Node&) const = default;
};

Node NodeAt(const fs::path& path)
{
    struct stat st { };
    if (lstat(path.c_str(), &st) != 0)
        throw std::runtime_error("cannot look at " + path.string());
    return {st.st_dev, st.st_ino, st.st_mode};
}

struct NotRegularCase {
    const char* name;
    // Makes "pi.dig" in the folder; false when this system does not let it.
    bool (*make)(const fs::path& dir);
    const char* said;
};

void PrintTo(const NotRegularCase& c, std::ostream* os) { *os << c.name; }

// The device /dev/full is (1, 7): writing to it fails, so a tool that wrote
// through the node instead of refusing it would fail too, but differently.
bool MakeFullDevice(const fs::path& path) { return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0; }

class NotRegular : public testing::TestWithParam<NotRegularCase> { };

INSTANTIATE_TEST_SUITE_P(
    DigitsTool, NotRegular,
    testing::Values(NotRegularCase{"Fifo",
                                   [](const fs::path& dir) { return mkfifo((dir / "pi.dig").c_str(), 0644) == 0; },
                                   "'pi.dig' is a FIFO, not a regular file"},
                    NotRegularCase{"Device", [](const fs::path& dir) { return MakeFullDevice(dir / "pi.dig"); },
                                   "'pi.dig' is a character device, not a regular file"},
                    NotRegularCase{"Folder", [](const fs::path& dir) { return fs::create_directory(dir / "pi.dig"); },
                                   "'pi.dig' is a folder, not a regular file"},
                    NotRegularCase{"SymlinkToADevice",
                                   [](const fs::path& dir) {
                                       if (!MakeFullDevice(dir / "full"))
                                           return false;
                                       fs::create_symlink("full", dir / "pi.dig");
                                       return true;
                                   },
                                   "'pi.dig' leads to a character device, not a regular file"},
                    NotRegularCase{"SymlinkToAFifo",
                                   [](const fs::path& dir) {
                                       fs::create_directory(dir / "sub");
                                       fs::create_symlink("sub/fifo", dir / "pi.dig");
                                       return mkfifo((dir / "sub" / "fifo").c_str(), 0644) == 0;
                                   },
                                   "'pi.dig' leads to a FIFO, not a regular file"},
                    NotRegularCase{"SymlinkToNothing",
                                   [](const fs::path& dir) {
                                       fs::create_symlink("missing", dir / "pi.dig");
                                       return true;
                                   },
                                   "cannot follow the symlink 'pi.dig'"}),
    [](const testing::TestParamInfo<NotRegularCase>& info) { return std::string(info.param.name); });

// Only a regular file is replaced: a device, a FIFO, a folder or a symlink
// to one stays the node it was, with a message and status 1.
TEST_P(NotRegular, IsRefusedAndLeftAsItIs)
{
    TempDir dir;
    if (!GetParam().make(dir.Path()))
        GTEST_SKIP() << "this system does not let the test make the node: " << std::strerror(errno);
    std::vector<std::pair<std::string, Node>> before;
    for (const std::string& entry : dir.Entries())
        before.emplace_back(entry, NodeAt(dir.Path() / entry));

    const Result result = RunTool({"pi.dig", "50"}, dir.Path());
    EXPECT_TRUE(ExitedWith(result, 1)) << "status " << result.status << ": " << result.stderrText;
    EXPECT_TRUE(result.stderrText.starts_with("quenbarrow-digits: ")) << result.stderrText;
    EXPECT_NE(result.stderrText.find(GetParam().said), std::string::npos) << result.stderrText;
    std::vector<std::pair<std::string, Node>> after;
    for (const std::string& entry : dir.Entries())
        after.emplace_back(entry, NodeAt(dir.Path() / entry));
    EXPECT_EQ(after, before);
}

// A symlink to a regular file keeps its link; the file it names gets the
// digits.
TEST(DigitsTool, ReplacesTheFileASymlinkNames)
{
    TempDir dir;
    fs::create_directory(dir.Path() / "data");
    std::ofstream(dir.Path() / "data" / "pi.dig") << "old";
    fs::create_symlink("data/pi.dig", dir.Path() / "pi.dig");

    const Result result = RunTool({"pi.dig", "50"}, dir.Path());
    ASSERT_TRUE(ExitedWith(result, 0)) << result.stderrText;
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "pi.dig"));
    EXPECT_EQ(fs::read_symlink(dir.Path() / "pi.dig"), "data/pi.dig");
    EXPECT_EQ(ReadFile(dir.Path() / "data" / "pi.dig"), Known[0].digits);
    EXPECT_EQ(dir.Entries(), (std::set<std::string>{"data", "data/pi.dig", "pi.dig"}));
}

// "-" is standard output, a pipe here, written straight; /dev/stdout is a
// path like any other, and a pipe is not a regular file.
TEST(DigitsTool, WritesToStandardOutputForADash)
{
    for (const bool dash : {true, false}) {
        SCOPED_TRACE(dash ? "-" : "/dev/stdout");
        TempDir dir;
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        const Child child = SpawnTool({dash ? "-" : "/dev/stdout", "50"}, dir.Path(), false,
                                      Stream::Descriptor(fds[1]));
        close(fds[1]);
        const std::string written = ReadAll(fds[0]);
        close(fds[0]);
        const Result result = Finish(child);
        if (dash) {
            ASSERT_TRUE(ExitedWith(result, 0)) << result.stderrText;
            EXPECT_EQ(written, Known[0].digits);
            EXPECT_EQ(result.stderrText, "");
        } else {
            EXPECT_TRUE(ExitedWith(result, 1)) << "status " << result.status;
            EXPECT_NE(result.stderrText.find("'/dev/stdout' leads to a FIFO, not a regular file"), std::string::npos)
                << result.stderrText;
            EXPECT_EQ(written, "");
        }
        EXPECT_TRUE(dir.Entries().empty());
    }
}

// ---------------------------------------------------------------------------

class StoppedBySignal : public testing::TestWithParam<int> { };

INSTANTIATE_TEST_SUITE_P(DigitsTool, StoppedBySignal, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

TEST_P(StoppedBySignal, RemovesItsTemporaryFile)
{
    TempDir dir;
    const int inotifyFd = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(inotifyFd, 0);
    ASSERT_GE(inotify_add_watch(inotifyFd, dir.Path().c_str(), IN_CREATE), 0);

    const Child child = SpawnTool({"pi.dig", "4000000"}, dir.Path());

    // Block until the temporary file appears; the stderr pipe closing first
    // means the tool ended before creating it.
    std::string created;
    std::string earlyStderr;
    while (created.empty()) {
        pollfd fds[] = {{inotifyFd, POLLIN, 0}, {child.stderrFd, POLLIN, 0}};
        ASSERT_GT(poll(fds, 2, -1), 0);
        if (fds[0].revents & POLLIN) {
            alignas(inotify_event) char buf[4096];
            const ssize_t n = read(inotifyFd, buf, sizeof buf);
            ASSERT_GT(n, 0);
            const auto* event = reinterpret_cast<const inotify_event*>(buf);
            created = event->len > 0 ? event->name : "?";
        } else if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buf[256];
            const ssize_t n = read(child.stderrFd, buf, sizeof buf);
            if (n <= 0) {
                Finish(child);
                close(inotifyFd);
                FAIL() << "tool ended before creating its temporary file: " << earlyStderr;
            }
            earlyStderr.append(buf, static_cast<size_t>(n));
        }
    }
    close(inotifyFd);
    EXPECT_TRUE(created.starts_with("pi.dig.")) << created;

    ASSERT_EQ(kill(child.pid, GetParam()), 0);
    const Result result = Finish(child);

    // The handler's exit code, not a plain death by the signal.
    EXPECT_TRUE(ExitedWith(result, 128 + GetParam())) << "status " << result.status;
    EXPECT_TRUE(dir.Entries().empty());
}

} // namespace
