// SPDX-License-Identifier: MIT
// Captions on Wayland, under a headless weston of the test's own: a
// compositor that reads nothing for a while (busy with its own repaint, say)
// must never find the program's socket filled, however many captions a pass
// sets meanwhile, and it gets the pass's last caption at the pump.

#include "toolkit/Application.h"
#include "toolkit/forms/Form.h"

#include <QApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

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

pid_t Spawn(const std::vector<std::string>& arguments, const std::string& output)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + arguments[0]);
    return pid;
}

std::string Contents(const std::string& file)
{
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
        pid_ = Spawn({"weston", "--config=" + config, "--backend=headless-backend.so", "--use-pixman",
                      std::string("--socket=") + Socket, "--width=1280", "--height=1024", "--idle-time=0", "--debug"},
                     "/dev/null");
        const std::string socket = RuntimeFolder() + "/" + Socket;
        struct stat info;
        for (int wait = 0; wait < 500 && stat(socket.c_str(), &info) != 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~Weston()
    {
        kill(pid_, SIGCONT);
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

    void Stop() { kill(pid_, SIGSTOP); }
    void Continue() { kill(pid_, SIGCONT); }

    // The titles of the top-level windows, as the compositor has them now.
    std::string SceneGraph() const
    {
        const std::string output = RuntimeFolder() + "/scene-graph";
        const pid_t debug = Spawn({"weston-debug", "scene-graph"}, output);
        int status = 0;
        waitpid(debug, &status, 0);
        return Contents(output);
    }

private:
    pid_t pid_ = -1;
};

Weston* weston = nullptr;

std::string LineCaption(int line)
{
    return "A Quenbarrow.    Starting digit # 1234567  (setting pixels on line " + std::to_string(line) + " of 4000)";
}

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
    std::system(("rm -rf " + RuntimeFolder()).c_str());
    return result;
}
