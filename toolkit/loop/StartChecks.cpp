// SPDX-License-Identifier: MIT
#include "toolkit/loop/StartChecks.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>

namespace {

QtMessageHandler PreviousHandler = nullptr;
void (*SayThreadFailure)(const char*) = nullptr;

// Qt says it, and goes on without the thread.
constexpr char ThreadCreationError[] = "QThread::start: Thread creation error";

void HandleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (PreviousHandler)
        PreviousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    if (!message.startsWith(QLatin1String(ThreadCreationError)))
        return;
    // "... error (Resource temporarily unavailable)": the system's words.
    QByteArray reason = message.mid(int(sizeof ThreadCreationError) - 1).trimmed().toLocal8Bit();
    if (reason.startsWith('(') && reason.endsWith(')'))
        reason = reason.mid(1, reason.size() - 2);
    SayThreadFailure(reason.constData());
    std::fflush(stderr);
    // Qt is half-built, maybe mid-construction: nothing of it is torn down.
    std::_Exit(1);
}

} // namespace

bool AddressSpaceLeft(std::size_t bytes)
{
    // Address space only, no memory: the limit counts it all the same.
    void* probe = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    ::munmap(probe, bytes);
    return true;
}

void EndWhenAThreadCannotStart(void (*say)(const char* reason))
{
    SayThreadFailure = say;
    PreviousHandler = qInstallMessageHandler(HandleMessage);
}
