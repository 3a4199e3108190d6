// SPDX-License-Identifier: MIT
#include "tests/picture/PictureFixture.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <regex>

namespace {

// Gives picture tests their expected values and their hold on the running program. The captions
// and the letters of a picture are worked out here from plain numbers and digits, to be compared
// with what the program shows and keeps in CellColours. The fixture sets the program's shared
// globals directly, and its hooks on captions and cell drawing record what happens while messages
// are processed. Calls posted by a test pass through one receiver, so the destructor can drop
// those still waiting.
const QEvent::Type PostedCallType = static_cast<QEvent::Type>(QEvent::registerEventType());

class PostedCallEvent final : public QEvent {
public:
    explicit PostedCallEvent(std::function<void()> call) : QEvent(PostedCallType), call(std::move(call)) { }
    std::function<void()> call;
};

// How many of `captions` match `pattern` whole.
int CountMatching(const std::vector<std::string>& captions, const std::string& pattern)
{
    const std::regex wanted(pattern);
    return static_cast<int>(std::count_if(captions.begin(), captions.end(), [&](const std::string& caption) {
        return std::regex_match(caption, wanted);
    }));
}

} // namespace

std::string LettersOnLine(std::int32_t line, std::int32_t columns)
{
    std::string letters;
    for (std::int32_t column = 0; column < columns; ++column)
        letters += static_cast<char>(CellColours(column, line));
    return letters;
}

// Goes down each column in turn, so the cell at (column, line) is letter column * lines + line:
// with 3 lines, cell (1, 2) is letter 5.
std::string LetterRegion(std::int32_t columns, std::int32_t lines)
{
    std::string letters;
    for (std::int32_t column = 0; column < columns; ++column)
        for (std::int32_t line = 0; line < lines; ++line)
            letters += static_cast<char>(CellColours(column, line));
    return letters;
}

PictureLetters WorkOutPicture(std::int32_t P, std::int32_t L, const std::function<int(std::int32_t)>& digit)
{
    const ExpectedPicture rule(P, L);
    PictureLetters picture;
    for (std::int32_t line = 0; rule.PositionsOn(line) > 0; ++line)
        for (std::int32_t position = 0; position < rule.PositionsOn(line); ++position) {
            const auto k = static_cast<std::int32_t>(rule.DigitOf(position, line));
            picture.letters[{position, line}] = ExpectedPicture::Letter(digit(k), position);
            picture.digitsRead = std::max(picture.digitsRead, k + 1);
        }
    return picture;
}

PostedCall* PostedCall::Receiver()
{
    // Never deleted, so no destructor runs for it at program exit.
    static PostedCall* receiver = new PostedCall;
    return receiver;
}

void PostedCall::Post(std::function<void()> call)
{
    // Qt's queue owns the event from here and deletes it after delivery; the call runs only once
    // messages are processed.
    QCoreApplication::postEvent(Receiver(), new PostedCallEvent(std::move(call)));
}

bool PostedCall::event(QEvent* event)
{
    if (event->type() != PostedCallType)
        return QObject::event(event);
    static_cast<PostedCallEvent*>(event)->call();
    return true;
}

PictureFixture::~PictureFixture()
{
    QObject::disconnect(captionConnection_);
    // The callbacks may refer to locals of a test that has ended.
    onCaption_ = nullptr;
    beforeEachDraw_ = nullptr;
    // Nothing the test posted may run once it is over.
    QCoreApplication::removePostedEvents(PostedCall::Receiver());
}

void PictureFixture::StartAt(int width, int height)
{
    WriteDigitFile("31415926535897932384");
    Start();
    ResizeClient(width, height);
    // A failed check leaves only this function, before the messages are processed; the calling
    // test goes on.
    ASSERT_EQ(PixelsPerLine, width);
    ASSERT_EQ(LineCount, height);
    Application->ProcessMessages();
}

void PictureFixture::SpecifyStart(std::int32_t start, std::int32_t offset)
{
    RandomStart = false;
    StartDigit = start;
    StartOffset = offset;
}

// Writes straight into the store, past the loader and its folding of a 9 into the digit before it.
void PictureFixture::SetDigits(std::int32_t first, const std::vector<int>& values)
{
    for (std::size_t i = 0; i < values.size(); ++i)
        DigitStore[static_cast<std::size_t>(first) + i] = static_cast<std::uint8_t>(values[i]);
}

void PictureFixture::FillLetters(std::int32_t columns, std::int32_t lines, char letter)
{
    for (std::int32_t column = 0; column < columns; ++column)
        for (std::int32_t line = 0; line < lines; ++line)
            CellColours(column, line) = static_cast<ColourLetter>(letter);
}

void PictureFixture::RepaintGrid()
{
    for (std::int32_t row = 0; row < Form1->StringGrid1.RowCount(); ++row)
        for (std::int32_t col = 0; col < Form1->StringGrid1.ColCount(); ++col)
            Form1->StringGrid1.TouchCell(col, row);
    Application->ProcessMessages();
}

void PictureFixture::RecordCaptions()
{
    captionConnection_ = FollowCaptions([this](const std::string& caption) {
        // Stored before the callback runs, so a callback that counts captions includes the current
        // one.
        captions_.push_back(caption);
        if (onCaption_)
            onCaption_(caption);
    });
}

int PictureFixture::PicturesPainted() const { return CountMatching(captions_, PaintedCaptionPattern); }

int PictureFixture::ReversalsDone() const { return CountMatching(captions_, ReversedCaptionPattern); }

void PictureFixture::WatchDrawing()
{
    // Takes the place of the grid's handler and passes each call on to the form's own. The depth
    // covers only that inner call, so a draw begun inside another raises it to 2, while one begun
    // from beforeEachDraw_ does not.
    Form1->StringGrid1.OnDrawCell = [this](std::int32_t col, std::int32_t row, const TRect& rect) {
        ++drawCalls_;
        cellsDrawn_.emplace_back(col, row);
        if (beforeEachDraw_)
            beforeEachDraw_();
        ++drawDepth_;
        Form1->StringGrid1DrawCell(col, row, rect);
        --drawDepth_;
    };
}

QImage PictureFixture::Canvas() const
{
    // The canvas writes through a pointer into its image: a shallow copy
    // would change along with it.
    return Form1->StringGrid1.Canvas().Image().copy();
}

bool PictureFixture::IsWhite(const QImage& image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    // Any other colour fails the test without stopping it, and then counts as not white.
    EXPECT_TRUE(pixel == 0xffffffffu || pixel == 0xff000000u)
        << "pixel (" << x << ", " << y << ") is neither white nor black: " << std::hex << pixel;
    return pixel == 0xffffffffu;
}
