// SPDX-License-Identifier: MIT
// The program's work, measured against the bare loops that bound it: the
// loader against reading the same file, at most 8 times as long; one picture
// (LoadGrid1 and the repaint of every touched cell into the canvas and the
// window) against turning the same digits into letters and their 32-bit
// pixels; one reversal pass and its repaint against flipping the letters and
// writing their pixels; each pass at most one and a half times its floor. On
// a real X server the same two passes shown on the screen, against those
// loops writing into a bare window's shared image that the server shows.
// Each benchmark reports its time in ms, the bare loop's, and their ratio.

#include "digits/DigitLoader.h"
#include "support/Captions.h"
#include "support/ExpectedPicture.h"
#include "tests/support/ProgramHarness.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#if QUENBARROW_BENCH_ON_X
#include "bench/XShmWindow.h"

#include <QRect>

#include <xcb/xcb.h>

#include <stdexcept>
#endif

#include <benchmark/benchmark.h>

#include <emmintrin.h>

#include <array>
#include <chrono>
#include <cstring>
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

// The floors of the passes, which do not move with the compiler: a pass's
// letters and their 32-bit pixels, each line in one sweep, in blocks of 64
// pixels written with SSE2 by hand, so that -O2 and -O3 build the same
// loop. A white letter gives a white pixel, any other a black one.
constexpr std::size_t FloorBlock = 64;
constexpr std::uint8_t White = 'W', Black = 'B';

std::uint32_t PixelOf(std::uint8_t letter) { return letter == White ? 0xffffffffu : 0xff000000u; }

// The pixels of 16 letters, from a byte mask of the white ones.
[[gnu::always_inline]] inline void WhitePixels(__m128i white, std::uint32_t* pixels)
{
    const __m128i black = _mm_set1_epi32(static_cast<int>(0xff000000u)), rgb = _mm_set1_epi32(0x00ffffff);
    const __m128i low = _mm_unpacklo_epi8(white, white), high = _mm_unpackhi_epi8(white, white);
    const __m128i words[4] = {_mm_unpacklo_epi16(low, low), _mm_unpackhi_epi16(low, low),
                              _mm_unpacklo_epi16(high, high), _mm_unpackhi_epi16(high, high)};
    for (int i = 0; i < 4; ++i)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 4 * i), _mm_or_si128(black, _mm_and_si128(words[i], rgb)));
}

// The pixels of `count` letters, the blocks and the rest.
void FloorPixels(const std::uint8_t* letters, std::uint32_t* pixels, std::size_t count)
{
    const __m128i white = _mm_set1_epi8(static_cast<char>(White));
    std::size_t x = 0;
    for (; x + FloorBlock <= count; x += FloorBlock)
        for (std::size_t i = 0; i < FloorBlock; i += 16)
            WhitePixels(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(letters + x + i)), white),
                        pixels + x + i);
    for (; x < count; ++x)
        pixels[x] = PixelOf(letters[x]);
}

// The picture's floor: each line's letters from its digits, three a digit, a
// digit's three as one word from a table, then their pixels while the line
// is in the cache.
void FloorPicture(std::vector<std::uint8_t>& letters, std::uint32_t* pixels, int width, int height, std::int32_t start)
{
    static constexpr std::array<std::uint32_t, 8> words = [] {
        std::array<std::uint32_t, 8> table{};
        for (std::uint32_t digit = 0; digit < 8; ++digit)
            for (std::uint32_t bit = 0; bit < 3; ++bit)
                table[digit] |= std::uint32_t{(digit >> (2 - bit)) & 1 ? Black : White} << (8 * bit);
        return table;
    }();
    const auto perLine = static_cast<std::size_t>(ExpectedPicture(width, height).DigitsPerLine());
    const auto columns = static_cast<std::size_t>(width);
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        const std::uint8_t* digit = &DigitStore[static_cast<std::size_t>(start) + 1 + y * perLine];
        std::uint8_t* line = letters.data() + y * (columns + 3);
        for (std::size_t x = 0; x < columns; x += 3, ++digit)
            std::memcpy(line + x, &words[*digit & 7], 4);
        FloorPixels(line, pixels + y * columns, columns);
    }
}

// The reversal's floor: each block of a line's letters flipped, 'B' to 'W'
// and anything else to 'B', and its pixels written, in one sweep.
void FloorReversal(std::vector<std::uint8_t>& letters, std::uint32_t* pixels, int width, int height)
{
    const __m128i black = _mm_set1_epi8(static_cast<char>(Black)), change = _mm_set1_epi8(White ^ Black);
    const auto columns = static_cast<std::size_t>(width);
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        std::uint8_t* line = letters.data() + y * (columns + 3);
        std::uint32_t* out = pixels + y * columns;
        std::size_t x = 0;
        for (; x + FloorBlock <= columns; x += FloorBlock)
            for (std::size_t i = 0; i < FloorBlock; i += 16) {
                auto* at = reinterpret_cast<__m128i*>(line + x + i);
                const __m128i turnsWhite = _mm_cmpeq_epi8(_mm_loadu_si128(at), black);
                _mm_storeu_si128(at, _mm_xor_si128(black, _mm_and_si128(turnsWhite, change)));
                WhitePixels(turnsWhite, out + x + i);
            }
        for (; x < columns; ++x) {
            line[x] = line[x] == Black ? White : Black;
            out[x] = PixelOf(line[x]);
        }
    }
}

// A pass takes at most one and a half times its floor.
constexpr double PassGoal = 1.5;

// The floor's letters: each line of the picture and three more, which the
// last digit's word may reach.
std::vector<std::uint8_t> FloorLetters(int width, int height)
{
    return std::vector<std::uint8_t>((static_cast<std::size_t>(width) + 3) * static_cast<std::size_t>(height), Black);
}

void Picture(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    TheProgram().Fit(width, height);
    std::vector<std::uint8_t> letters = FloorLetters(width, height);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    Compare(
        state,
        [] {
            StartDigit = 1000;
            StartOffset = 0;
            Form1->LoadGrid1();
        },
        [&] {
            FloorPicture(letters, pixels.data(), width, height, 1000);
            benchmark::DoNotOptimize(letters.data());
            benchmark::DoNotOptimize(pixels.data());
        },
        PassGoal);
}

void Reversal(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    TheProgram().Fit(width, height);
    std::vector<std::uint8_t> letters = FloorLetters(width, height);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    Compare(
        state, [] { Form1->Timer2Timer(); },
        [&] {
            FloorReversal(letters, pixels.data(), width, height);
            benchmark::DoNotOptimize(letters.data());
            benchmark::DoNotOptimize(pixels.data());
        },
        PassGoal);
}

#if QUENBARROW_BENCH_ON_X
// On a real X server (bench/on-x.sh starts one): the caption the painter sets
// once per line; one whole picture, and one reversal, with its captions, its
// repaint and the upload of the window to the server, each against its floor:
// a bare window of our own beside the program's that shows the same pixels
// through the server's shared memory, written by the floor loops above from
// the same digits.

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

// The floor's window at the grid's size, where it covers no part of the
// program's window (a covered part would not be painted); nothing, and the
// benchmark skipped, where the server or the screen has no room for it.
std::unique_ptr<XShmWindow> FloorWindow(benchmark::State& state, int width, int height)
{
    std::unique_ptr<XShmWindow> floor;
    try {
        floor = std::make_unique<XShmWindow>(width, height);
    } catch (const std::runtime_error& error) {
        state.SkipWithError(error.what());
        return nullptr;
    }
    if (QRect(floor->Left(), floor->Top(), width, height).intersects(Form1->Widget()->frameGeometry())) {
        state.SkipWithError("the screen has no room for the floor beside the program");
        return nullptr;
    }
    return floor;
}

// Fails the benchmark unless the floor's window shows the pixels the
// program's grid shows.
void CheckSamePicture(benchmark::State& state, XShmWindow& floor, int width, int height)
{
    const QRect cells = Form1->StringGrid1.DeviceRect();
    const std::vector<std::uint32_t> program = floor.Grab(Form1->Widget()->winId(), cells.left(), cells.top(), width,
                                                          height);
    const std::vector<std::uint32_t> own = floor.Grab(floor.Id(), 0, 0, width, height);
    if (program != own)
        state.SkipWithError("the floor shows another picture than the program");
}

void PictureOnX(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    TheProgram().Fit(width, height);
    const std::unique_ptr<XShmWindow> floor = FloorWindow(state, width, height);
    if (!floor)
        return;
    std::vector<std::uint8_t> letters = FloorLetters(width, height);
    Compare(
        state,
        [] {
            StartDigit = 1000;
            StartOffset = 0;
            Form1->LoadGrid1();
            Form1->Widget()->repaint();
            SyncWithServer();
        },
        [&] {
            FloorPicture(letters, floor->Pixels(), width, height, 1000);
            floor->Show();
        },
        PassGoal);
    CheckSamePicture(state, *floor, width, height);
}

void ReversalOnX(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    TheProgram().Fit(width, height);
    const std::unique_ptr<XShmWindow> floor = FloorWindow(state, width, height);
    if (!floor)
        return;
    // Both start from the same picture.
    StartDigit = 1000;
    StartOffset = 0;
    Form1->LoadGrid1();
    std::vector<std::uint8_t> letters = FloorLetters(width, height);
    FloorPicture(letters, floor->Pixels(), width, height, 1000);
    Compare(
        state,
        [] {
            Form1->Timer2Timer();
            Form1->Widget()->repaint();
            SyncWithServer();
        },
        [&] {
            FloorReversal(letters, floor->Pixels(), width, height);
            floor->Show();
        },
        PassGoal);
    CheckSamePicture(state, *floor, width, height);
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
