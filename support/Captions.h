// SPDX-License-Identifier: MIT
#pragma once

// The main window's captions and the dialog's title as the tests expect
// them, blank for blank, written once for the tests and the benchmarks. Each
// caption is the prefix followed by fixed texts and numbers in plain decimal.
// The painter's captions have a blank after "#" and count their lines from 1;
// the reversal's have none and count from 0.

#include <cstdint>
#include <string>
#include <string_view>

// The application's title: the caption of every message box.
inline const std::string ApplicationTitle = "Quenbarrow";
// The configuration dialog's title.
inline const std::string DialogTitle = "Quenbarrow configuration";

// The prefix of every caption of the main window; its last three characters
// are blanks.
inline const std::string CaptionPrefix = "A Quenbarrow.   ";
inline const std::string LoadingCaption = CaptionPrefix + " Loading the first 4 million digits of pi ...";
inline const std::string PausedCaption = CaptionPrefix + " Paused. Click to continue";

// The captions with their numbers as texts, so that a pattern can stand in
// for a number (TitlePattern).
inline std::string LineCaptionText(const std::string& shown, const std::string& line, const std::string& lines)
{
    return CaptionPrefix + " Starting digit # " + shown + "  (setting pixels on line " + line + " of " + lines + ")";
}
inline std::string PaintedCaptionText(const std::string& shown)
{
    return CaptionPrefix + " Starting digit # " + shown + "     Press ESC to configure";
}
inline std::string ReversingCaptionText(const std::string& shown, const std::string& line, const std::string& lines)
{
    return CaptionPrefix + " Starting digit #" + shown + "  (reversing pixels on line " + line + " of " + lines + ")";
}
inline std::string ReversedCaptionText(const std::string& shown)
{
    return CaptionPrefix + " Starting digit #" + shown + " (pixels reversed)     Press ESC to configure.";
}

// The painter's progress caption as line `line` of `lines` begins (1 to
// lines + 1), and its final caption.
inline std::string LineCaption(std::int64_t shown, std::int64_t line, std::int64_t lines)
{
    return LineCaptionText(std::to_string(shown), std::to_string(line), std::to_string(lines));
}
inline std::string PaintedCaption(std::int64_t shown) { return PaintedCaptionText(std::to_string(shown)); }

// The reversal's caption for line `line` of `lines` (0 to lines), and its
// final caption.
inline std::string ReversingCaption(std::int64_t shown, std::int64_t line, std::int64_t lines)
{
    return ReversingCaptionText(std::to_string(shown), std::to_string(line), std::to_string(lines));
}
inline std::string ReversedCaption(std::int64_t shown) { return ReversedCaptionText(std::to_string(shown)); }

// Stands for any number in a text given to TitlePattern; no caption holds a
// line break.
inline const std::string AnyNumber = "\n";

// An extended regular expression, for std::regex and xdotool alike, that
// matches the window title `text` whole: every character that means
// something in a pattern is escaped, and each AnyNumber becomes a group of
// decimal digits.
inline std::string TitlePattern(const std::string& text)
{
    std::string pattern = "^";
    for (char c : text) {
        if (c == AnyNumber[0]) {
            pattern += "([0-9]+)";
            continue;
        }
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

// The windows by their titles; a caption's group is its starting digit.
inline const std::string PaintedCaptionPattern = TitlePattern(PaintedCaptionText(AnyNumber));
inline const std::string ReversedCaptionPattern = TitlePattern(ReversedCaptionText(AnyNumber));
inline const std::string LineCaptionPattern = TitlePattern(LineCaptionText(AnyNumber, AnyNumber, AnyNumber));
inline const std::string ReversingCaptionPattern = TitlePattern(ReversingCaptionText(AnyNumber, AnyNumber, AnyNumber));
inline const std::string DialogTitlePattern = TitlePattern(DialogTitle);
