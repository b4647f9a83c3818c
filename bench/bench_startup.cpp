// Start-up: the program from its process start to its first painted window, beside a Qt Widgets
// hello-world window built the same way (startup_peer), and the limit row: the program's main-window
// form under its style sheet with nothing behind it (startup_form_peer). All are started as
// processes alike (posix_spawn, the same environment), in alternating rounds, and timed up to the
// marker line that each writes after its first paint (OSTREL_FIRST_PAINT_MARKER, app/firstpaint.h);
// the process is then ended, untimed. The program runs from a copy in a fresh folder holding its
// installation record, with a private HOME and settings; a start before the rounds resets those
// settings, so the rounds time the ordinary start. Offscreen always, and on the X display in
// $DISPLAY when one is set.
// Arguments: [rounds] (default 15).

#include "bench_compare.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const char kMarker[] = "first-paint";

bool CopyFile(const std::string &from, const std::string &to)
{
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    bool ok = in >= 0 && out >= 0;
    char buffer[1 << 16];
    while (ok) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = write(out, buffer, size_t(got)) == got;
    }
    if (in >= 0)
        close(in);
    if (out >= 0 && close(out) != 0)
        ok = false;
    return ok;
}

// The environment of every start: this one's, with the platform, the marker and the private folders.
std::vector<std::string> Environment(const std::string &platform, const std::string &home)
{
    std::vector<std::string> env;
    for (char **entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (name != "QT_QPA_PLATFORM" && name != "HOME" && name != "XDG_CONFIG_HOME" &&
            name != "XDG_RUNTIME_DIR" && name != "OSTREL_FIRST_PAINT_MARKER")
            env.push_back(text);
    }
    env.push_back("QT_QPA_PLATFORM=" + platform);
    env.push_back("HOME=" + home);
    env.push_back("XDG_CONFIG_HOME=" + home + "/config");
    env.push_back("XDG_RUNTIME_DIR=" + home + "/run");
    env.push_back(std::string("OSTREL_FIRST_PAINT_MARKER=") + kMarker);
    return env;
}

// Starts the program and answers the seconds up to its marker line (-1 when it ends without one).
double TimeToFirstPaint(const std::string &program, const std::vector<std::string> &environment,
                        const std::vector<std::string> &arguments = {})
{
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &entry : environment)
        envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);

    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    const double start = BenchCompare::Now();
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    double seconds = -1;
    if (spawned == 0) {
        std::string seen;
        char buffer[256];
        ssize_t got;
        while ((got = read(output[0], buffer, sizeof buffer)) > 0) {
            seen.append(buffer, size_t(got));
            if (seen.find(std::string(kMarker) + '\n') != std::string::npos) {
                seconds = BenchCompare::Now() - start;
                break;
            }
        }
        kill(child, SIGTERM);
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    close(output[0]);
    return seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    const int rounds = argc > 1 ? std::max(7, std::atoi(argv[1])) : 15;

    char folderTemplate[] = "/tmp/bench_startup.XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = folderTemplate;
    const std::string program = folder + "/qx410sync";
    const std::string home = folder + "/home";
    mkdir(home.c_str(), 0700);
    mkdir((home + "/run").c_str(), 0700);
    if (!CopyFile(OSTREL_PROGRAM_PATH, program)) {
        std::perror("copying the program");
        return 1;
    }
    const std::string peer = OSTREL_PEER_PATH;
    const std::string formPeer = OSTREL_FORM_PEER_PATH;

    std::vector<std::string> platforms{"offscreen"};
    const char *display = std::getenv("DISPLAY");
    if (display && *display)
        platforms.push_back("xcb");

    bool failed = false;
    for (const std::string &platform : platforms) {
        const std::vector<std::string> environment = Environment(platform, home);
        TimeToFirstPaint(program, environment, {"-r"}); // writes the record and ends, no marker
        // The first start resets the settings and opens maximised; each side starts once untimed.
        if (TimeToFirstPaint(program, environment) < 0 || TimeToFirstPaint(peer, environment) < 0 ||
            TimeToFirstPaint(formPeer, environment) < 0) {
            std::fprintf(stderr, "%s: a side never painted\n", platform.c_str());
            failed = true;
            continue;
        }
        const std::vector<double> medians = BenchCompare::AlternateRuns(
            rounds, {[&] { return TimeToFirstPaint(program, environment); },
                     [&] { return TimeToFirstPaint(peer, environment); },
                     [&] { return TimeToFirstPaint(formPeer, environment); }});
        std::printf("%-44s project %8.1f ms  peer %8.1f ms  ratio %5.2fx  (%d rounds)\n",
                    ("start-up to the first paint, " + platform).c_str(), medians[0] * 1e3,
                    medians[1] * 1e3, medians[1] > 0 ? medians[0] / medians[1] : 0.0, rounds);
        std::printf("%-44s limit   %8.1f ms  (the program's form and style sheet alone)  "
                    "project %5.2fx of it, it %5.2fx of the peer\n",
                    ("  the same, " + platform).c_str(), medians[2] * 1e3,
                    medians[2] > 0 ? medians[0] / medians[2] : 0.0,
                    medians[1] > 0 ? medians[2] / medians[1] : 0.0);
        std::fflush(stdout);
    }
    std::string remove = "rm -rf '" + folder + "'";
    if (std::system(remove.c_str()) != 0)
        failed = true;
    return failed ? 1 : 0;
}
