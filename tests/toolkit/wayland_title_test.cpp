// SPDX-License-Identifier: MIT
// Captions on Wayland, under a headless weston of the test's own: a
// compositor that reads nothing for a while (busy with its own repaint, say)
// must never find the program's socket filled, however many captions a pass
// sets meanwhile, and it gets the pass's last caption at the pump.

#include "support/Captions.h"
#include "tests/desktop/Process.h"
#include "toolkit/Application.h"
#include "toolkit/forms/Form.h"

#include <QApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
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

// Headless weston on a socket of its own, with its debug interface, which
// tells the windows it has and their titles.
class Weston {
public:
    static constexpr const char* Socket = "quenbarrow-titles";

    Weston()
    {
        const std::string config = RuntimeFolder() + "/weston.ini";
        std::ofstream(config) << "[core]\nidle-time=0\n[input-method]\npath=\n[shell]\npanel-position=none\n";
        Launch launch({"weston", "--config=" + config, "--backend=headless-backend.so", "--use-pixman",
                       std::string("--socket=") + Socket, "--width=1280", "--height=1024", "--idle-time=0", "--debug"});
        launch.output = launch.errors = Stream::File("/dev/null");
        pid_ = Spawn(launch);
        const std::string socket = RuntimeFolder() + "/" + Socket;
        struct stat info;
        PollUntil([&] { return stat(socket.c_str(), &info) == 0; }, 10);
    }
    ~Weston()
    {
        kill(pid_, SIGCONT);
        ::Stop(pid_, SIGTERM);
    }

    void Stop() { kill(pid_, SIGSTOP); }
    void Continue() { kill(pid_, SIGCONT); }

    // The titles of the top-level windows, as the compositor has them now.
    std::string SceneGraph() const { return Run(Launch({"weston-debug", "scene-graph"})).output; }

private:
    pid_t pid_ = -1;
};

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
    weston->Stop();
    for (int line = 1; line <= 4000; ++line)
        form.SetCaption(LineCaption(line));
    application.ProcessMessages();
    EXPECT_EQ(form.Widget()->windowHandle()->title().toStdString(), LineCaption(4000));
    weston->Continue();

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

} // namespace

int main(int argc, char* argv[])
{
    testing::InitGoogleTest(&argc, argv);
    setenv("XDG_RUNTIME_DIR", RuntimeFolder().c_str(), 1);
    int result = 0;
    {
        Weston compositor;
        weston = &compositor;
        setenv("WAYLAND_DISPLAY", Weston::Socket, 1);
        setenv("QT_QPA_PLATFORM", "wayland", 1);
        unsetenv("DISPLAY");
        QApplication toolkit(argc, argv);
        result = RUN_ALL_TESTS();
    }
    Run(Launch({"rm", "-rf", RuntimeFolder()}));
    return result;
}
