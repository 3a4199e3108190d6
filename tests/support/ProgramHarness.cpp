// SPDX-License-Identifier: MIT
#include "tests/support/ProgramHarness.h"

#include "app/Program.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <stdexcept>

ProgramHarness::ProgramHarness()
{
    RestoreStartValues();
    application_ = std::make_unique<TApplication>();
    auto clock = std::make_unique<VirtualClock>();
    clock_ = clock.get();
    application_->UseClock(std::move(clock));
    application_->SetMessageBoxResponder([this](const MessageBoxRequest& request) {
        boxes_.push_back(
            {request.text, request.caption, request.flags, Form1 ? Form1->Caption() : std::string(), Form2 != nullptr});
        return IDOK;
    });
    folder_.emplace();
    previousFolder_ = QDir::currentPath();
    QDir::setCurrent(folder_->path());
}

ProgramHarness::~ProgramHarness()
{
    application_.reset();
    QDir::setCurrent(previousFolder_);
    RestoreStartValues();
}

void ProgramHarness::WriteDigitFile(const std::string& bytes)
{
    QFile file(folder_->filePath("QUENBARROW.DIG"));
    if (!file.open(QIODevice::WriteOnly)
        || file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        throw std::runtime_error("cannot write the digit file in " + folder_->path().toStdString());
}

void ProgramHarness::Start() { StartProgram(); }

void ProgramHarness::StartWithDigits(const std::string& bytes)
{
    WriteDigitFile(bytes);
    Start();
    Advance(100);
}

void ProgramHarness::ResizeClient(int width, int height)
{
    Form1->SetClientWidth(width);
    Form1->SetClientHeight(height);
}

void ProgramHarness::ReleaseKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = Form1->Widget()->focusWidget();
    ReleaseKeyIn(target ? target : Form1->Widget(), qtKey, modifiers);
}

QMetaObject::Connection ProgramHarness::FollowCaptions(std::function<void(const std::string&)> follow)
{
    QWindow* window = Form1->Widget()->windowHandle();
    if (!window)
        throw std::logic_error("the main window is not shown");
    return QObject::connect(window, &QWindow::windowTitleChanged, [follow = std::move(follow)](const QString& title) {
        follow(title.toLatin1().toStdString());
    });
}

void ProgramHarness::DoubleClick() { DoubleClickAt(Form1->StringGrid1.Widget(), QPoint(5, 5)); }

namespace {

// The dialog runs its own loop: answer from inside it, once it shows.
void AnswerWhenShown(std::function<int(TForm2&)> act)
{
    QTimer::singleShot(0, [act = std::move(act)]() mutable {
        if (!Form2 || !Form2->Modal()) {
            AnswerWhenShown(std::move(act));
            return;
        }
        Form2->SetModalResult(act(*Form2));
    });
}

} // namespace

void ProgramHarness::AnswerDialog(std::function<int(TForm2&)> act) { AnswerWhenShown(std::move(act)); }

bool ProgramHarness::CanvasWhite(int x, int y) const
{
    return Form1->StringGrid1.Canvas().Image().pixel(x, y) == 0xffffffffu;
}

void ReleaseKeyIn(QWidget* target, int qtKey, Qt::KeyboardModifiers modifiers)
{
    // Pressed first, as a user does.
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers);
    QCoreApplication::sendEvent(target, &release);
}

void DoubleClickAt(QWidget* widget, QPoint point) { QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, point); }

std::string DigitText(const std::vector<int>& digits)
{
    std::string text;
    for (int digit : digits)
        text += static_cast<char>('0' + digit);
    return text;
}
