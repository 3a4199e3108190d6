// SPDX-License-Identifier: MIT
#pragma once

// The errors a handler can raise. An error that leaves a handler is caught
// where the toolkit dispatches the event and shown as the default error
// report (TApplication::ShowException); the program then goes on.

#include <string>
#include <utility>

class Exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) { }
    virtual ~Exception() = default;

    // The message as raised; it may hold any byte, a zero byte included.
    const std::string& Message() const { return message_; }

private:
    std::string message_;
};

// A text that is not a decimal number.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Memory ran short for a picture of `width` x `height` pixels; told in
// those words, as a user would understand it.
class EOutOfMemory : public Exception {
public:
    EOutOfMemory(int width, int height);
};

// An input/output error and its error number.
class EInOutError : public Exception {
public:
    // The message of a number of the run time's own table.
    explicit EInOutError(int errorCode);
    EInOutError(int errorCode, std::string message) : Exception(std::move(message)), errorCode_(errorCode) { }
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};
