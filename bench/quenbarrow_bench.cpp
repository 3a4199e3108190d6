// SPDX-License-Identifier: MIT
// The program's work, measured against the bare loops that bound it: the
// loader against reading the same file, at most 8 times as long; one picture
// (LoadGrid1 and the repaint of every touched cell into the canvas) against
// turning the same digits into the same number of 32-bit pixels; one
// reversal pass and its repaint against inverting the same pixels.
// Each benchmark reports its time in ms, the bare loop's, and their ratio.

#include "digits/DigitLoader.h"
#include "support/Captions.h"
#include "support/ExpectedPicture.h"
#include "tests/support/ProgramHarness.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#if QUENBARROW_BENCH_ON_X
#include <xcb/xcb.h>
#endif

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <memory>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The program on the virtual clock, in a folder holding 4,000,000 digits.
struct Program : ProgramHarness {
    Program()
    {
        std::mt19937 generator(314159);
        std::string digits(DigitCapacity, '0');
        for (char& digit : digits)
            digit = static_cast<char>('0' + generator() % 10);
        WriteDigitFile(digits);
        Start();
        RandomStart = false;
    }

    void Fit(int width, int height)
    {
        ResizeClient(width, height);
        Application->ProcessMessages();
    }
};

// Made on first use and ended before the QApplication is.
std::unique_ptr<Program> program;

Program& TheProgram()
{
    if (!program)
        program = std::make_unique<Program>();
    return *program;
}

// The budget: the work takes at most twice its bare loop.
constexpr double RatioGoal = 2.0;

// Times `work` and `bare` in every iteration; the benchmark's time is the
// work's, and the counters give both, their ratio and the ratio's goal.
template <class Work, class Bare> void Compare(benchmark::State& state, Work work, Bare bare, double goal = RatioGoal)
{
    double workSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        work();
        const auto t1 = Clock::now();
        bare();
        const auto t2 = Clock::now();
        workSeconds += Seconds(t0, t1);
        bareSeconds += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ms"] = workSeconds * 1e3 / iterations;
    state.counters["bare_ms"] = bareSeconds * 1e3 / iterations;
    state.counters["ratio"] = workSeconds / bareSeconds;
    state.counters["goal"] = goal;
}

// The loader folds the digits as fast as memory takes them: at most 8 times
// a plain read of the file.
constexpr double LoaderGoal = 8.0;

void Loader(benchmark::State& state)
{
    TheProgram();
    Compare(
        state,
        [&] {
            if (OpenDigitFile() != 0)
                state.SkipWithError("no digit file");
            ReadDigitFile();
        },
        // Read the same file in the same blocks, and nothing else.
        [&] {
            const int fd = ::open(DigitFileName, O_RDONLY);
            unsigned char buffer[1 << 16];
            while (::read(fd, buffer, sizeof buffer) > 0)
                benchmark::DoNotOptimize(buffer);
            ::close(fd);
        },
        LoaderGoal);
}

// The bare picture: the same digits, three pixels each, into 32-bit pixels,
// branch-free and unrolled by the three pixels of a digit.
void BarePicture(std::vector<std::uint32_t>& pixels, int width, int height, std::int32_t start)
{
    // A set bit gives black, a clear one white.
    const auto pixel = [](unsigned bit) { return 0xffffffffu - bit * 0x00ffffffu; };
    const auto perLine = static_cast<std::size_t>(ExpectedPicture(width, height).DigitsPerLine());
    std::uint32_t* out = pixels.data();
    for (int y = 0; y < height; ++y, out += width) {
        const std::uint8_t* digit
            = &DigitStore[static_cast<std::size_t>(start) + 1 + static_cast<std::size_t>(y) * perLine];
        int x = 0;
        for (; x + 3 <= width; x += 3, ++digit) {
            out[x] = pixel((*digit >> 2) & 1);
            out[x + 1] = pixel((*digit >> 1) & 1);
            out[x + 2] = pixel(*digit & 1);
        }
        for (; x < width; ++x)
            out[x] = pixel((digit[0] >> (2 - x % 3)) & 1);
    }
}

void Picture(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    TheProgram().Fit(width, height);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    Compare(
        state,
        [] {
            StartDigit = 1000;
            StartOffset = 0;
            Form1->LoadGrid1();
        },
        [&] {
            BarePicture(pixels, width, height, 1000);
            benchmark::DoNotOptimize(pixels.data());
        });
}

void Reversal(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    TheProgram().Fit(width, height);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0xff000000u);
    Compare(
        state, [] { Form1->Timer2Timer(); },
        [&] {
            for (std::uint32_t& pixel : pixels)
                pixel ^= 0x00ffffffu;
            benchmark::DoNotOptimize(pixels.data());
        });
}

#if QUENBARROW_BENCH_ON_X
// On a real X server (bench/on-x.sh starts one): the caption the painter sets
// once per line, and one whole picture, and one reversal, with its captions,
// its repaint and the upload of the window to the server.

// Waits until the X server has handled every request sent so far.
void SyncWithServer()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

void CaptionOnX(benchmark::State& state)
{
    TheProgram();
    const std::string captions[2] = {LineCaption(1000, 17, 2160), LineCaption(1000, 18, 2160)};
    std::size_t next = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Form1->SetCaption(captions[next ^= 1]);
        state.SetIterationTime(Seconds(t0, Clock::now()));
    }
}

void PictureOnX(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    TheProgram().Fit(width, height);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        StartDigit = 1000;
        StartOffset = 0;
        Form1->LoadGrid1();
        Form1->Widget()->repaint();
        SyncWithServer();
        state.SetIterationTime(Seconds(t0, Clock::now()));
    }
}

void ReversalOnX(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    TheProgram().Fit(width, height);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Form1->Timer2Timer();
        Form1->Widget()->repaint();
        SyncWithServer();
        state.SetIterationTime(Seconds(t0, Clock::now()));
    }
}

// On X, registers the benchmarks on the server and says so.
bool RegisterOnX()
{
    if (QGuiApplication::platformName() != "xcb")
        return false;
    using benchmark::RegisterBenchmark;
    RegisterBenchmark("CaptionOnX", CaptionOnX)->UseManualTime()->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("PictureOnX", PictureOnX)->Args({3840, 2160})->UseManualTime()->Unit(benchmark::kMillisecond);
    RegisterBenchmark("ReversalOnX", ReversalOnX)->Args({3840, 2160})->UseManualTime()->Unit(benchmark::kMillisecond);
    return true;
}
#else
bool RegisterOnX() { return false; }
#endif

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication toolkit(argc, argv);
    using benchmark::RegisterBenchmark;
    if (!RegisterOnX()) {
        RegisterBenchmark("Loader", Loader)->UseManualTime()->Unit(benchmark::kMillisecond);
        RegisterBenchmark("Picture", Picture)
            ->Args({2000, 1999})
            ->Args({3840, 2160})
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        RegisterBenchmark("Reversal", Reversal)
            ->Args({2000, 1999})
            ->Args({3840, 2160})
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    program.reset();
    return 0;
}
