// SPDX-License-Identifier: MIT
// Captions on Wayland, under a headless weston of the test's own: a
// compositor that reads nothing for a while (busy with its own repaint, say)
// must never find the program's socket filled, however many captions a pass
// sets meanwhile, and it gets the pass's last caption at the pump.

#include "support/Captions.h"
#include "tests/desktop/DesktopSession.h"
#include "tests/desktop/Process.h"
#include "tests/desktop/Weston.h"
#include "toolkit/Application.h"
#include "toolkit/forms/Form.h"
#include "toolkit/native/WindowSystem.h"

#include <QApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string RuntimeFolder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/quenbarrow-wayland-XXXXXX";
        if (!mkdtemp(name))
            throw std::runtime_error("mkdtemp");
        return std::string(name);
    }();
    return folder;
}

Weston* weston = nullptr;

// The program's captions of a pass over 4000 lines, as long as they come.
std::string LineCaption(int line) { return ::LineCaption(1234567, line, 4000); }

TEST(WaylandTitleTest, ACompositorThatReadsNothingDuringAPassKeepsTheProgramAndGetsTheLastCaption)
{
    TApplication application;
    TForm form;
    form.SetVisible(true);
    application.ProcessMessages();
    ASSERT_TRUE(form.Widget()->windowHandle());

    // Twice the captions of a pass on a 4K screen, while the compositor
    // reads nothing; then the pass's pump.
    weston->Freeze();
    for (int line = 1; line <= 4000; ++line)
        form.SetCaption(LineCaption(line));
    application.ProcessMessages();
    EXPECT_EQ(form.Widget()->windowHandle()->title().toStdString(), LineCaption(4000));
    weston->GoOn();

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string scene;
    while (std::chrono::steady_clock::now() < end) {
        application.ProcessMessages();
        scene = weston->SceneGraph();
        if (scene.find(LineCaption(4000)) != std::string::npos)
            break;
    }
    EXPECT_NE(scene.find(LineCaption(4000)), std::string::npos) << scene;
}

// What the program has asked of the compositor, as libwayland logs it under
// WAYLAND_DEBUG=client: main sends the log to this file.
std::string WaylandLog() { return RuntimeFolder() + "/requests.log"; }

std::string LoggedSince(std::streamoff start)
{
    std::ifstream log(WaylandLog());
    log.seekg(start);
    return std::string(std::istreambuf_iterator<char>(log), {});
}

std::streamoff LogSize() { return std::ifstream(WaylandLog(), std::ios::ate).tellg(); }

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(WaylandTitleTest, APassSendsItsLastCaptionOnce)
{
    TApplication application;
    TForm form;
    form.SetVisible(true);
    application.ProcessMessages();
    ASSERT_TRUE(form.Widget()->windowHandle());

    const std::streamoff start = LogSize();
    for (int line = 1; line <= 500; ++line)
        form.SetCaption(LineCaption(line));
    // The pass's pump, then whatever the pump left posted.
    for (int pump = 0; pump < 5; ++pump)
        application.ProcessMessages();

    const std::string sent = LoggedSince(start);
    EXPECT_EQ(Count(sent, "set_title(\"" + LineCaption(500) + "\")"), 1) << sent;
    EXPECT_EQ(form.Widget()->windowTitle().toStdString(), LineCaption(500));
}

} // namespace

int main(int argc, char* argv[])
{
    testing::InitGoogleTest(&argc, argv);
    setenv("XDG_RUNTIME_DIR", RuntimeFolder().c_str(), 1);
    int result = 1;
    {
        // Headless: the test needs no X server, and reads the titles from the scene graph.
        Weston compositor(ScreenWidth, ScreenHeight, RuntimeFolder());
        weston = &compositor;
        setenv("WAYLAND_DISPLAY", compositor.Socket().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "wayland", 1);
        unsetenv("DISPLAY");
        // The tests run in a process of their own, which leaves as the
        // program does on Wayland: Qt 6.4's teardown of its connection can
        // wait forever (seen here on a busy machine). weston, this
        // process's, ends once they have.
        std::fflush(nullptr);
        const pid_t tests = fork();
        if (tests == 0) {
            // Every request the program sends, logged to a file the tests read.
            setenv("WAYLAND_DEBUG", "client", 1);
            const int log = ::open(WaylandLog().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (log < 0 || ::dup2(log, STDERR_FILENO) < 0) {
                std::fprintf(stderr, "cannot log to %s\n", WaylandLog().c_str());
                std::_Exit(1);
            }
            ::close(log);
            const int status = [&] {
                QApplication toolkit(argc, argv);
                const int failed = RUN_ALL_TESTS();
                native::EndOnWayland(failed);
                return failed;
            }();
            std::fflush(nullptr);
            std::_Exit(status);
        }
        int status = 0;
        if (tests > 0 && waitpid(tests, &status, 0) == tests && WIFEXITED(status))
            result = WEXITSTATUS(status);
    }
    Run(Launch({"rm", "-rf", RuntimeFolder()}));
    return result;
}
