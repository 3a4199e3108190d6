// SPDX-License-Identifier: MIT
#include "toolkit/forms/MaskEdit.h"

#include "toolkit/forms/Latin1.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>
#include <iterator>

// The places of a masked field, edited in place over a line edit that only
// shows them. Every way the line edit knows to change its text is taken over
// here: a key, a shortcut, a paste, a drop or an input method either follows
// the field's rules or changes nothing, so the line edit always shows exactly
// the field's content.
class MaskEditWidget final : public QLineEdit {
public:
    MaskEditWidget(int places, QWidget* parent) : QLineEdit(parent), places_(places)
    {
        setMaxLength(32767);
        setDragEnabled(false);
        setAcceptDrops(false);
        setContextMenuPolicy(Qt::NoContextMenu);
        setAttribute(Qt::WA_InputMethodEnabled, false);
        Write(QString());
    }

    QString Content() const { return content_; }

    void Write(const QString& text)
    {
        content_ = text;
        if (content_.size() < places_)
            content_ += QString(places_ - content_.size(), QLatin1Char(' '));
        Show(0);
    }

protected:
    bool event(QEvent* event) override
    {
        const bool handled = QLineEdit::event(event);
        // Should any path of the line edit's own still reach its text, the
        // field's content is put back: what it shows is what it holds.
        if (text() != content_)
            Show(std::min<int>(cursorPosition(), content_.size()));
        return handled;
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
        if (event->key() == Qt::Key_Backspace && (modifiers & ~Qt::ShiftModifier) == 0) {
            const auto [from, to] = Selection();
            if (from < to)
                Blank(from, to);
            else if (from > 0)
                Blank(from - 1, from);
            return;
        }
        if (event->key() == Qt::Key_Delete && modifiers == Qt::NoModifier) {
            const auto [from, to] = Selection();
            Blank(from, from < to ? to : std::min<int>(from + 1, content_.size()));
            if (from == to)
                Show(from);
            return;
        }
        if (event->matches(QKeySequence::Paste)) {
            Paste(QApplication::clipboard()->text());
            return;
        }
        if (event->matches(QKeySequence::Cut)) {
            copy();
            const auto [from, to] = Selection();
            Blank(from, to);
            return;
        }
        if (MovesOrCopies(*event)) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        if ((modifiers & ~Qt::ShiftModifier) == 0 && !event->text().isEmpty() && event->text().at(0).isPrint()) {
            Type(event->text());
            return;
        }
        // Every other editing shortcut (deleting words or lines, undo, redo)
        // is refused; Enter, ESC and Tab go on to the dialog.
        event->ignore();
    }

    void inputMethodEvent(QInputMethodEvent* event) override
    {
        // Only committed text counts, as typed keys; a preedit is not shown.
        Type(event->commitString());
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The middle button pastes the selection, by the rules of a paste.
        if (event->button() == Qt::MiddleButton) {
            if (QApplication::clipboard()->supportsSelection())
                Paste(QApplication::clipboard()->text(QClipboard::Selection));
            return;
        }
        QLineEdit::mouseReleaseEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override { event->ignore(); }
    void dragEnterEvent(QDragEnterEvent* event) override { event->ignore(); }
    void dragMoveEvent(QDragMoveEvent* event) override { event->ignore(); }
    void dropEvent(QDropEvent* event) override { event->ignore(); }

private:
    // The keys the line edit may handle itself: they move the caret, select
    // or copy, and never change the text.
    static bool MovesOrCopies(const QKeyEvent& event)
    {
        static constexpr QKeySequence::StandardKey keys[] = {
            QKeySequence::MoveToNextChar,
            QKeySequence::MoveToPreviousChar,
            QKeySequence::MoveToNextWord,
            QKeySequence::MoveToPreviousWord,
            QKeySequence::MoveToStartOfLine,
            QKeySequence::MoveToEndOfLine,
            QKeySequence::MoveToStartOfBlock,
            QKeySequence::MoveToEndOfBlock,
            QKeySequence::MoveToStartOfDocument,
            QKeySequence::MoveToEndOfDocument,
            QKeySequence::SelectNextChar,
            QKeySequence::SelectPreviousChar,
            QKeySequence::SelectNextWord,
            QKeySequence::SelectPreviousWord,
            QKeySequence::SelectStartOfLine,
            QKeySequence::SelectEndOfLine,
            QKeySequence::SelectStartOfBlock,
            QKeySequence::SelectEndOfBlock,
            QKeySequence::SelectStartOfDocument,
            QKeySequence::SelectEndOfDocument,
            QKeySequence::SelectAll,
            QKeySequence::Deselect,
            QKeySequence::Copy,
        };
        return std::any_of(std::begin(keys), std::end(keys), [&](auto key) { return event.matches(key); });
    }

    static bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

    std::pair<int, int> Selection() const
    {
        if (hasSelectedText())
            return {selectionStart(), selectionEnd()};
        return {cursorPosition(), cursorPosition()};
    }

    void Blank(int from, int to)
    {
        for (int i = from; i < to; ++i)
            content_[i] = QLatin1Char(' ');
        Show(from);
    }

    // Every character is a key of its own: a digit overwrites the place at
    // the caret, anything else is refused with the beep.
    void Type(const QString& text)
    {
        for (const QChar c : text) {
            if (!IsDigit(c)) {
                QApplication::beep();
                continue;
            }
            auto [from, to] = Selection();
            // Past the last place no digit is taken, even where a longer
            // text written by the program goes on.
            if (from >= places_)
                return;
            if (from < to)
                Blank(from + 1, to);
            content_[from] = c;
            Show(from + 1);
        }
    }

    // A pasted text is typed when it is all digits, and refused whole with
    // the beep otherwise.
    void Paste(const QString& text)
    {
        if (!std::all_of(text.begin(), text.end(), IsDigit)) {
            QApplication::beep();
            return;
        }
        Type(text);
    }

    void Show(int caret)
    {
        setText(content_);
        setCursorPosition(caret);
    }

    int places_;
    QString content_;
};

TMaskEdit::TMaskEdit(TForm& owner, int places, int left, int top, int width, int height)
    : TControl(owner, new MaskEditWidget(places, nullptr), left, top, width, height),
      edit_(static_cast<MaskEditWidget*>(Widget()))
{
}

std::string TMaskEdit::Text() const
{
    QString text = edit_->Content();
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);
    return text.toLatin1().toStdString();
}

void TMaskEdit::SetText(const std::string& text) { edit_->Write(Latin1(text)); }
