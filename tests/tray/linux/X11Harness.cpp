#include "X11Harness.h"

#include <fstream>

// Whether trayer comes to own the tray selection before it ends. Asked on one connection: on
// some X servers a connection made right after another has closed is slow to come up, or fails.
bool TrayComesUp(Child& tray)
{
    Display* display = nullptr;
    if (!Eventually([&] { return (display = XOpenDisplay(nullptr)) != nullptr; })) return false;
    const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
    const bool up = Eventually([&] {
        return XGetSelectionOwner(display, selection) != None || tray.Ended();
    }) && !tray.Ended();
    XCloseDisplay(display);
    return up;
}

// trayer, once it owns the tray selection. Now and then it cannot open a display that has just
// come up, and ends: then it is started again.
std::unique_ptr<Child> StartTray()
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::unique_ptr<Child> tray(new Child(
            {"trayer", "--edge", "top", "--height", "24", "--widthtype", "request",
             "--SetDockType", "false"}));
        if (TrayComesUp(*tray)) return tray;
    }
    ADD_FAILURE() << "trayer took no selection";
    return nullptr;
}

std::map<std::string, std::string> Probe(const char* command, const char* argument)
{
    char directory[] = "/tmp/norbe-probe-XXXXXX";
    std::map<std::string, std::string> fields;
    if (!mkdtemp(directory)) return fields;
    std::vector<std::string> words = {TRAY_PROBE_PATH, command, directory};
    if (argument) words.push_back(argument);
    Child probe(words);
    probe.Wait();
    const std::string file = command == std::string("inspect") ? "inspection" : command;
    std::ifstream result(std::string(directory) + "/" + file);
    for (std::string line; std::getline(result, line);)
        if (line.find('=') != std::string::npos)
            fields[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    std::system(("rm -rf " + std::string(directory)).c_str());
    return fields;
}
