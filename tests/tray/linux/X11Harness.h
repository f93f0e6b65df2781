// The X11 harness of the notification-area tests: programs of the test's own, X servers
// (Xvfb) and trays (trayer) they start and end, and displays of the test's own that hold, close
// or relay connections. For tests that run in one program, with GoogleTest.
#pragma once

#include <gtest/gtest.h>
// After GoogleTest: Xlib defines None and Bool as macros, which its templates use as names.
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// A Linux program of ours, ended (SIGTERM) when the object goes.
class Child {
public:
    // Runs argv with extra environment; fd 3 of the child is extraFd when that is not -1.
    Child(std::vector<std::string> argv, int extraFd = -1)
    {
        // Everything the child needs is made before the fork: the test has threads of its own,
        // and one of them may hold the allocator's lock at the fork, for good in the child.
        std::vector<char*> args;
        for (std::string& arg : argv) args.push_back(&arg[0]);
        args.push_back(nullptr);
        m_pid = fork();
        if (m_pid != 0) return;
        if (extraFd >= 0) dup2(extraFd, 3);
        const int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, 0);
        dup2(nothing, 1);
        dup2(nothing, 2);
        execvp(args[0], args.data());
        _exit(127);
    }
    ~Child() { Stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Running() const { return m_pid > 0; }
    bool Ended()
    {
        if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == m_pid) m_pid = -1;
        return m_pid <= 0;
    }
    void Stop()
    {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    int Wait()
    {
        int status = 0;
        if (m_pid > 0) waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
};

template <class Condition>
bool Eventually(Condition condition)
{
    for (int i = 0; i < 1500; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// An X server of the test's own, with DISPLAY naming it while the object lives.
class OwnXServer {
public:
    OwnXServer()
    {
        int ready[2];
        if (pipe(ready) != 0) return;
        m_server.reset(new Child({"Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24",
                                  "-nolisten", "tcp"},
                                 ready[1]));
        close(ready[1]);
        pollfd wait = {ready[0], POLLIN, 0};
        char number[16] = {};
        if (poll(&wait, 1, 20000) > 0 && read(ready[0], number, sizeof number - 1) > 0)
            m_name = ":" + std::to_string(std::atoi(number));
        close(ready[0]);
        const char* previous = std::getenv("DISPLAY");
        m_previous = previous ? previous : "";
        setenv("DISPLAY", m_name.c_str(), 1);
    }
    ~OwnXServer()
    {
        m_server.reset();
        if (m_previous.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", m_previous.c_str(), 1);
    }

    bool Ready() const { return !m_name.empty(); }
    void Kill() { m_server.reset(); }

private:
    std::unique_ptr<Child> m_server;
    std::string m_name;
    std::string m_previous;
};

// Whether trayer comes to own the tray selection before it ends. Asked on one connection: on
// some X servers a connection made right after another has closed is slow to come up, or fails.
bool TrayComesUp(Child& tray);
// trayer, once it owns the tray selection. Now and then it cannot open a display that has just
// come up, and ends: then it is started again.
std::unique_ptr<Child> StartTray();
// What tray_probe finds: "inspect" (one docked icon), "gone" (none docked) or "count" (of
// the icons docked once the number given as argument, or one, has come).
std::map<std::string, std::string> Probe(const char* command, const char* argument = nullptr);

// The listening socket of a display :N of the test's own (abstract or path form), on a number
// that no other display uses.
struct DisplaySocket {
    int listener = 0;
    std::string display;  // ":N", empty when no number was free
    std::string path;     // the socket file of the path form

    explicit DisplaySocket(bool pathForm)
    {
        for (int number = 700 + getpid() % 100; number < 900 && !listener; ++number) {
            const int candidate = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
            socklen_t length;
            if (pathForm) {
                mkdir("/tmp/.X11-unix", 01777);
                std::strcpy(address.sun_path, name.c_str());
                length = sizeof address;
            } else {
                std::memcpy(address.sun_path + 1, name.data(), name.size());
                length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            }
            if (bind(candidate, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                listen(candidate, 8) == 0) {
                listener = candidate;
                display = ":" + std::to_string(number);
                if (pathForm) path = name;
            } else {
                close(candidate);
            }
        }
    }
    ~DisplaySocket()
    {
        if (listener) close(listener);
        if (!path.empty()) unlink(path.c_str());
    }
    DisplaySocket(const DisplaySocket&) = delete;
    DisplaySocket& operator=(const DisplaySocket&) = delete;
};

// A display that takes no connection: every connection made to it waits in its queue, so the
// test can count what was made, however briefly.
class QueueingDisplay {
public:
    QueueingDisplay() : m_socket(false)
    {
        fcntl(m_socket.listener, F_SETFL, O_NONBLOCK);  // a count takes what is queued, no more
    }
    const std::string& Display() const { return m_socket.display; }
    // The connections made since the last count.
    int Count()
    {
        int made = 0;
        for (int client; (client = accept4(m_socket.listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;
             ++made)
            close(client);
        return made;
    }

private:
    DisplaySocket m_socket;
};

// A display of the test's own that is no X server's: it accepts connections and then holds them
// without a word, closes them, or relays them to a real server, each answer late or at once
// (until it is told to hold the answers back).
enum class Behaviour { Silent, Closing, Late, Relaying };

class FakeDisplay {
public:
    FakeDisplay(Behaviour behaviour, bool pathForm, std::string realServer = "")
        : m_behaviour(behaviour), m_realServer(realServer), m_socket(pathForm)
    {
        if (m_socket.listener) m_thread = std::thread([this] { Serve(); });
    }
    ~FakeDisplay()
    {
        m_stop = true;
        shutdown(m_socket.listener, SHUT_RDWR);
        if (m_thread.joinable()) m_thread.join();
        for (int held : m_held) close(held);
    }

    const std::string& Display() const { return m_socket.display; }
    // From now on the server's answers reach no client; requests still reach the server.
    void HoldAnswers() { m_holding = true; }

private:
    void Serve()
    {
        std::vector<std::thread> relays;
        for (;;) {
            const int client = accept4(m_socket.listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0 || m_stop) {
                if (client >= 0) close(client);
                break;
            }
            if (m_behaviour == Behaviour::Closing)
                close(client);
            else if (m_behaviour == Behaviour::Silent)
                m_held.push_back(client);
            else
                relays.emplace_back([this, client] { Relay(client); });
        }
        for (std::thread& relay : relays) relay.join();
    }

    // Every answer of the real server reaches the client 400 ms late (longer than a call of the
    // notification area waits), or at once when relaying, until the answers are held.
    void Relay(int client)
    {
        const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const std::string name = "/tmp/.X11-unix/X" + m_realServer.substr(1);
        std::strcpy(address.sun_path, name.c_str());
        if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(server);
            close(client);
            return;
        }
        char buffer[65536];
        while (!m_stop) {
            pollfd ready[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (poll(ready, 2, 100) < 0) break;
            if (ready[0].revents) {
                const ssize_t got = read(client, buffer, sizeof buffer);
                if (got <= 0 || send(server, buffer, got, MSG_NOSIGNAL) != got) break;
            }
            if (ready[1].revents) {
                const ssize_t got = read(server, buffer, sizeof buffer);
                if (got <= 0) break;
                if (m_holding) continue;
                if (m_behaviour == Behaviour::Late)
                    std::this_thread::sleep_for(std::chrono::milliseconds(400));
                if (send(client, buffer, got, MSG_NOSIGNAL) != got) break;
            }
        }
        close(server);
        close(client);
    }

    Behaviour m_behaviour;
    std::string m_realServer;
    DisplaySocket m_socket;
    std::vector<int> m_held;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_holding{false};
    std::thread m_thread;
};
