// SPDX-License-Identifier: MIT
// quenbarrow-digits: writes the first N decimal digits of pi (leading 3
// included, no decimal point, no newline) to FILE.
//
// The digits go to a temporary file next to FILE that is renamed into place
// only once it is complete, so FILE is either the old file or a whole new one.
// Only a regular file is replaced (a symlink to one keeps its link and gets a
// new target); any other kind of FILE, a device, a FIFO, a folder, is left as
// it is. FILE "-" is standard output, written straight.
// On a terminal it shows how far it has got and how long it took; otherwise
// it writes nothing but errors.

#include <gmp.h>
#include <mpfr.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* ProgramName = "quenbarrow-digits";
constexpr const char* DefaultFile = "QUENBARROW.DIG";
constexpr const char* StandardOutput = "-";
constexpr unsigned long DefaultCount = 4'000'000;
// Far beyond any real use; keeps the size arithmetic below well inside range.
constexpr unsigned long MaxCount = 1'000'000'000;

constexpr int HandledSignals[] = {SIGINT, SIGTERM, SIGHUP,
                                  // GMP calls abort() when memory runs out.
                                  SIGABRT};

// The signal handler may only touch static storage, so the temporary path
// lives in a fixed buffer rather than a std::string.
char TempPath[PATH_MAX];
volatile sig_atomic_t HaveTemp = 0;

extern "C" void OnSignal(int sig)
{
    if (HaveTemp)
        unlink(TempPath);
    _exit(128 + sig);
}

sigset_t HandledSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : HandledSignals)
        sigaddset(&set, sig);
    return set;
}

// Blocks the handled signals for its lifetime, so that creating, renaming or
// forgetting the temporary file cannot race with the handler.
class SignalBlock {
public:
    SignalBlock()
    {
        const sigset_t set = HandledSet();
        sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalBlock() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

private:
    sigset_t old_;
};

void RemoveTemp()
{
    SignalBlock block;
    if (HaveTemp) {
        unlink(TempPath);
        HaveTemp = 0;
    }
}

[[noreturn]] void Fail(const std::string& message, int err = 0)
{
    RemoveTemp();
    if (err != 0)
        std::fprintf(stderr, "%s: %s: %s\n", ProgramName, message.c_str(), std::strerror(err));
    else
        std::fprintf(stderr, "%s: %s\n", ProgramName, message.c_str());
    std::exit(1);
}

[[noreturn]] void UsageError(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\nusage: %s [FILE] [N]   (or -n/--count N)\n", ProgramName, message.c_str(),
                 ProgramName);
    std::exit(2);
}

unsigned long ParseCount(std::string_view text)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != text.npos)
        UsageError("invalid digit count '" + std::string(text) + "'");
    const unsigned long n = std::stoul(std::string(text));
    if (n < 1 || n > MaxCount)
        UsageError("digit count must be between 1 and " + std::to_string(MaxCount));
    return n;
}

struct Options {
    std::string file = DefaultFile;
    unsigned long count = DefaultCount;
};

Options ParseArgs(int argc, char** argv)
{
    Options opt;
    int positional = 0;
    bool optionsDone = false; // after "--", so FILE may start with '-'
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--") {
                optionsDone = true;
            } else if (arg == "-h" || arg == "--help") {
                std::printf("usage: %s [FILE] [N]\n"
                            "Writes the first N decimal digits of pi to FILE "
                            "(default %s, N = %lu; - for standard output).\n"
                            "  -n, --count N   number of digits\n",
                            ProgramName, DefaultFile, DefaultCount);
                std::exit(0);
            } else if (arg == "-n" || arg == "--count") {
                if (++i == argc)
                    UsageError(std::string(arg) + " needs a value");
                opt.count = ParseCount(argv[i]);
            } else if (arg.starts_with("--count=")) {
                opt.count = ParseCount(arg.substr(8));
            } else {
                UsageError("unknown option '" + std::string(arg) + "'");
            }
        } else if (positional == 0) {
            opt.file = std::string(arg);
            ++positional;
        } else if (positional == 1) {
            opt.count = ParseCount(arg);
            ++positional;
        } else {
            UsageError("too many arguments");
        }
    }
    if (opt.file.empty())
        UsageError("FILE must not be empty");
    return opt;
}

void InstallHandlers()
{
    struct sigaction sa { };
    sa.sa_handler = OnSignal;
    sa.sa_mask = HandledSet();
    for (int sig : HandledSignals) {
        // Keep an inherited "ignore" (e.g. nohup): the caller asked not to be stopped.
        struct sigaction old { };
        sigaction(sig, nullptr, &old);
        if (old.sa_handler != SIG_IGN || sig == SIGABRT)
            sigaction(sig, &sa, nullptr);
    }
}

int CreateTemp(const std::string& file)
{
    const std::string pattern = file + ".XXXXXX";
    if (pattern.size() >= sizeof TempPath)
        Fail("path too long: " + file);
    SignalBlock block;
    std::memcpy(TempPath, pattern.c_str(), pattern.size() + 1);
    const int fd = mkostemp(TempPath, O_CLOEXEC);
    if (fd < 0)
        Fail("cannot create a temporary file for '" + file + "'", errno);
    HaveTemp = 1;
    return fd;
}

const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// The path the digits are renamed to: FILE itself when it is a regular file
// or does not exist yet, the file a symlink names when that is a regular one.
// Anything else is refused before it can be replaced; a path that cannot be
// looked at is left for creating the temporary file beside it to report.
std::string FileToReplace(const std::string& file)
{
    struct stat st { };
    if (lstat(file.c_str(), &st) != 0)
        return file;
    const bool link = S_ISLNK(st.st_mode);
    if (link && stat(file.c_str(), &st) != 0)
        Fail("cannot follow the symlink '" + file + "'", errno);
    if (!S_ISREG(st.st_mode))
        Fail("'" + file + (link ? "' leads to " : "' is ") + KindOf(st.st_mode)
             + ", not a regular file: left as it is (- writes to standard output)");
    if (!link)
        return file;
    char* resolved = realpath(file.c_str(), nullptr);
    if (resolved == nullptr)
        Fail("cannot follow the symlink '" + file + "'", errno);
    std::string target = resolved;
    std::free(resolved);
    return target;
}

// A percentage on one terminal line, then the time the whole run took.
class Progress {
public:
    Progress() : shown_(isatty(STDERR_FILENO) == 1), start_(std::chrono::steady_clock::now()) { }

    void Show(double fraction)
    {
        const int percent = static_cast<int>(fraction * 100);
        if (!shown_ || percent == percent_)
            return;
        percent_ = percent;
        std::fprintf(stderr, "\r%s: computing the digits of pi %3d%%", ProgramName, percent);
    }

    void Finish(unsigned long count)
    {
        if (!shown_)
            return;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start_;
        std::fprintf(stderr, "\r%s: %lu digits of pi in %.1f s          \n", ProgramName, count, took.count());
    }

private:
    bool shown_;
    std::chrono::steady_clock::time_point start_;
    int percent_ = -1;
};

Progress TheProgress;

// The series below takes most of the time; the final division and the
// conversion to decimal take the rest.
constexpr double SeriesShare = 0.7;
constexpr double DivisionShare = 0.15;

// The work of summing a range of the series, in the same steps as SplitSeries():
// a merge of n terms costs about n log n for its products.
double MergeWork(unsigned long terms) { return static_cast<double>(terms) * std::log2(static_cast<double>(terms)); }

double SeriesWork(unsigned long a, unsigned long b)
{
    if (b - a == 1)
        return 1;
    const unsigned long m = a + (b - a) / 2;
    return SeriesWork(a, m) + SeriesWork(m, b) + MergeWork(b - a);
}

struct SeriesProgress {
    double total;
    double done = 0;
    void Add(double work)
    {
        done += work;
        TheProgress.Show(SeriesShare * done / total);
    }
};

// P, Q and T of one range of the binary-split Chudnovsky series.
struct Split {
    mpz_t p, q, t;
    Split() { mpz_inits(p, q, t, nullptr); }
    ~Split() { mpz_clears(p, q, t, nullptr); }
    Split(const Split&) = delete;
    Split& operator=(const Split&) = delete;
};

// 640320^3 / 24; the per-term factors below need 64-bit unsigned long.
constexpr unsigned long C3Over24 = 10'939'058'860'032'000UL;
static_assert(ULONG_MAX >= C3Over24);

// Sums terms [a, b). P is only needed by a left neighbour, so the rightmost
// branch skips its (largest) product.
void SplitSeries(unsigned long a, unsigned long b, Split& s, bool needP, SeriesProgress& progress)
{
    if (b - a == 1) {
        if (a == 0) {
            mpz_set_ui(s.p, 1);
            mpz_set_ui(s.q, 1);
        } else {
            mpz_set_ui(s.p, 6 * a - 5);
            mpz_mul_ui(s.p, s.p, 2 * a - 1);
            mpz_mul_ui(s.p, s.p, 6 * a - 1);
            mpz_set_ui(s.q, a);
            mpz_mul_ui(s.q, s.q, a);
            mpz_mul_ui(s.q, s.q, a);
            mpz_mul_ui(s.q, s.q, C3Over24);
        }
        mpz_set_ui(s.t, 545'140'134);
        mpz_mul_ui(s.t, s.t, a);
        mpz_add_ui(s.t, s.t, 13'591'409);
        mpz_mul(s.t, s.t, s.p);
        if (a & 1)
            mpz_neg(s.t, s.t);
        progress.Add(1);
        return;
    }
    const unsigned long m = a + (b - a) / 2;
    Split r;
    SplitSeries(a, m, s, true, progress);
    SplitSeries(m, b, r, needP, progress);
    mpz_mul(s.t, s.t, r.q);
    mpz_mul(r.t, r.t, s.p);
    mpz_add(s.t, s.t, r.t);
    if (needP)
        mpz_mul(s.p, s.p, r.p);
    mpz_mul(s.q, s.q, r.q);
    progress.Add(MergeWork(b - a));
}

class Mpfr {
public:
    explicit Mpfr(mpfr_prec_t prec) { mpfr_init2(x_, prec); }
    ~Mpfr() { mpfr_clear(x_); }
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;
    mpfr_ptr Get() { return x_; }

private:
    mpfr_t x_;
};

// Returns the first `count` digits of pi, truncated (never rounded).
//
// pi = 426880 * sqrt(10005) * Q / T. With `guard` extra digits of precision
// and series terms, the absolute error stays far below 10^-(count + guard - 5).
// The value is converted with round-toward-zero to `count + check` digits; if
// the `check` digits past the cut are neither all 0 nor all 9, the error
// cannot carry across the cut, so the first `count` digits are exact.
// Otherwise retry with more guard digits.
std::string PiDigits(unsigned long count)
{
    constexpr double Log2Of10 = 3.3219280948873623;
    constexpr double DigitsPerTerm = 14.181647462725477;
    constexpr unsigned long CheckDigits = 10;
    for (unsigned long guard = 20; guard <= 640; guard *= 2) {
        const unsigned long digits = count + guard;
        const auto terms = static_cast<unsigned long>(digits / DigitsPerTerm) + 2;
        Split s;
        SeriesProgress progress{SeriesWork(0, terms)};
        SplitSeries(0, terms, s, false, progress);

        Mpfr pi(static_cast<mpfr_prec_t>(digits * Log2Of10) + 64);
        mpfr_sqrt_ui(pi.Get(), 10005, MPFR_RNDN);
        mpfr_mul_ui(pi.Get(), pi.Get(), 426880, MPFR_RNDN);
        mpfr_mul_z(pi.Get(), pi.Get(), s.q, MPFR_RNDN);
        mpfr_div_z(pi.Get(), pi.Get(), s.t, MPFR_RNDN);
        TheProgress.Show(SeriesShare + DivisionShare);

        mpfr_exp_t exp = 0;
        char* str = mpfr_get_str(nullptr, &exp, 10, count + CheckDigits, pi.Get(), MPFR_RNDZ);
        if (str == nullptr)
            Fail("digit conversion failed");
        std::string all(str);
        mpfr_free_str(str);
        if (exp != 1 || all.size() != count + CheckDigits || all[0] != '3')
            Fail("internal error: unexpected value of pi");

        const std::string_view tail = std::string_view(all).substr(count);
        if (tail.find_first_not_of('0') != tail.npos && tail.find_first_not_of('9') != tail.npos) {
            TheProgress.Show(1);
            all.resize(count);
            return all;
        }
    }
    Fail("internal error: could not settle the last digit");
}

void WriteAll(int fd, std::string_view data, const char* what)
{
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(std::string("cannot write ") + what, errno);
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
}

} // namespace

int main(int argc, char** argv)
{
    const Options opt = ParseArgs(argc, argv);

    // mkstemp creates 0600; the result should get the usual umask-based mode.
    const mode_t mask = umask(0);
    umask(mask);

    if (opt.file == StandardOutput) {
        const std::string digits = PiDigits(opt.count);
        mpfr_free_cache();
        WriteAll(STDOUT_FILENO, digits, "to standard output");
        TheProgress.Finish(opt.count);
        return 0;
    }

    InstallHandlers();
    // Looked at, and the temporary file created, before the long computation
    // so a bad FILE fails fast.
    const std::string file = FileToReplace(opt.file);
    const int fd = CreateTemp(file);

    const std::string digits = PiDigits(opt.count);
    mpfr_free_cache();

    WriteAll(fd, digits, "the temporary file");
    if (fchmod(fd, 0666 & ~mask) != 0)
        Fail("cannot set the mode of the temporary file", errno);
    // The data must be on disk before the rename makes it visible as FILE.
    if (fsync(fd) != 0)
        Fail("cannot flush the temporary file", errno);
    if (close(fd) != 0)
        Fail("cannot close the temporary file", errno);

    // FILE may have been made something else while the digits were computed.
    if (FileToReplace(opt.file) != file)
        Fail("'" + opt.file + "' changed while the digits were computed: left as it is");
    {
        SignalBlock block;
        if (rename(TempPath, file.c_str()) != 0)
            Fail("cannot replace '" + file + "'", errno);
        HaveTemp = 0;
    }
    TheProgress.Finish(opt.count);
    return 0;
}
