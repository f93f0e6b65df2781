// Looks at the notification area from the X server's side, independently of the program's own
// drawing: a Linux program for the tests of both builds (Wine starts it like any other).
//   tray_probe host DIR      starts trayer, writes DIR/tray-ready (its outcome) once the tray
//                            owns the selection, ends trayer when DIR/tray-stop appears
//   tray_probe inspect DIR   waits for one docked icon and writes DIR/inspection
//   tray_probe gone DIR      waits until no icon is docked and writes DIR/gone
//   tray_probe count DIR [N] waits for N icons (or one) to dock and writes how many are in
//                            DIR/count
//   tray_probe shot DIR FILE waits for a docked icon and writes its tray's part of the screen
//                            to FILE as a PPM picture
// Results are files because Wine does not pass on a Linux program's exit code.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const auto kPatience = std::chrono::seconds(30);
const auto kTrayLifetime = std::chrono::seconds(300);

bool FileExists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

void WriteResult(const std::string& path, const std::string& text)
{
    const std::string partial = path + ".partial";
    std::ofstream(partial) << text;
    std::rename(partial.c_str(), path.c_str());  // whole or not at all, for the poller
}

template <class Condition>
bool AwaitCondition(Condition condition, std::chrono::seconds patience = kPatience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

struct Server {
    Display* display = XOpenDisplay(nullptr);
    ~Server()
    {
        if (display) XCloseDisplay(display);
    }
    Window Root() const { return DefaultRootWindow(display); }
    Window TrayOwner() const
    {
        return XGetSelectionOwner(display, XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False));
    }
};

// Windows vanish while we walk the tree; their errors mean nothing here.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

std::vector<Window> ChildrenOf(Display* display, Window window)
{
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> list;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        list.assign(children, children + count);
        if (children) XFree(children);
    }
    return list;
}

bool Viewable(Display* display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

bool HasProperty(Display* display, Window window, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    const bool present = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType,
                                            &type, &format, &count, &after, &data) == Success &&
                         type != None;
    if (data) XFree(data);
    return present;
}

std::string TextProperty(Display* display, Window window, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data && format == 8)
        text.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return text;
}

// Every window below the root, depth first.
void Walk(Display* display, Window window, std::vector<Window>& all)
{
    for (Window child : ChildrenOf(display, window)) {
        all.push_back(child);
        Walk(display, child, all);
    }
}

// Icons embedded in the tray: viewable XEmbed clients that are no longer children of the root.
std::vector<Window> DockedIcons(const Server& server)
{
    std::vector<Window> all, docked;
    Walk(server.display, server.Root(), all);
    const std::vector<Window> topLevel = ChildrenOf(server.display, server.Root());
    for (Window window : all) {
        bool isTopLevel = false;
        for (Window top : topLevel) isTopLevel |= top == window;
        if (!isTopLevel && HasProperty(server.display, window, "_XEMBED_INFO") &&
            Viewable(server.display, window))
            docked.push_back(window);
    }
    return docked;
}

bool HostWindowVisible(const Server& server)
{
    std::vector<Window> all;
    Walk(server.display, server.Root(), all);
    for (Window window : all)
        if (TextProperty(server.display, window, "WM_NAME") == "norbe" &&
            Viewable(server.display, window))
            return true;
    return false;
}

enum class Colour { Navy, Yellow, Other };

// The picture the program's tray icon shows at 16 by 16: navy where this is true, else yellow.
bool NavyAt(int row, int column)
{
    if (row < 2 || row > 13) return false;
    const int reach = 2 * std::min(row - 2, 13 - row);
    return column >= 3 && column <= 3 + reach;
}

// Checks the window's pixels as the server has them: the icon's picture, scaled, on whatever the
// tray has around it. The navy triangle gives the picture's place and scale (it spans rows 2 to
// 13 and columns 3 to 13 of 16); every pixel of the picture must then have its colour, except
// where its centre lies within half a pixel of an edge of the picture's grid.
std::string PictureVerdict(const Server& server, Window window, int width, int height)
{
    XImage* image = XGetImage(server.display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) return "no image";
    std::vector<Colour> colours(static_cast<size_t>(width) * height);
    int left = width, top = height, right = -1, bottom = -1;
    bool anyYellow = false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const unsigned red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF,
                           blue = pixel & 0xFF;
            Colour colour = Colour::Other;
            if (red == 0 && green == 0 && blue == 128) colour = Colour::Navy;
            if (red == 255 && green == 255 && blue == 0) colour = Colour::Yellow;
            colours[static_cast<size_t>(y) * width + x] = colour;
            anyYellow |= colour == Colour::Yellow;
            if (colour != Colour::Navy) continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    XDestroyImage(image);
    if (right < 0) return anyYellow ? "no navy triangle" : "neither navy nor yellow";

    const double side = (bottom - top + 1) * 16.0 / 12;
    if (std::abs((right - left + 1) - side * 11 / 16) > 1) return "the triangle is out of shape";
    if (side < 15.5) return "the picture is smaller than 16 pixels";
    const double pictureLeft = left - side * 3 / 16, pictureTop = top - side * 2 / 16;
    if (pictureLeft < -0.5 || pictureTop < -0.5 || pictureLeft + side > width + 0.5 ||
        pictureTop + side > height + 0.5)
        return "the picture does not fit the window";
    int navy = 0, yellow = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double gridX = (x + 0.5 - pictureLeft) * 16 / side;
            const double gridY = (y + 0.5 - pictureTop) * 16 / side;
            if (gridX < 0 || gridY < 0 || gridX >= 16 || gridY >= 16) continue;
            const double edgeX = std::min(gridX - int(gridX), int(gridX) + 1 - gridX) * side / 16;
            const double edgeY = std::min(gridY - int(gridY), int(gridY) + 1 - gridY) * side / 16;
            if (edgeX < 0.5 || edgeY < 0.5) continue;
            const bool expectNavy = NavyAt(int(gridY), int(gridX));
            const Colour colour = colours[static_cast<size_t>(y) * width + x];
            if (colour != (expectNavy ? Colour::Navy : Colour::Yellow)) {
                std::ostringstream where;
                where << "pixel " << x << "," << y << " is the wrong colour";
                return where.str();
            }
            (expectNavy ? navy : yellow)++;
        }
    if (!navy || !yellow) return "no triangle";
    return "ok";
}

pid_t StartTrayer()
{
    const pid_t tray = fork();
    if (tray == 0) {
        execlp("trayer", "trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
               "--height", "24", "--SetDockType", "false", "--tint", "0x404040", "--transparent",
               "true", "--alpha", "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    return tray;
}

int Host(const std::string& directory)
{
    // Whoever started us may wait for its output to close (a test runner does): we and the tray
    // keep none of it.
    const int nothing = open("/dev/null", O_RDWR);
    for (int stream = 0; stream < 3; ++stream) dup2(nothing, stream);
    if (nothing > 2) close(nothing);
    Server server;
    pid_t tray = -1;
    bool ready = false;
    // trayer now and then fails to open a display that has just come up, and ends: start it again.
    for (int attempt = 0; attempt < 5 && server.display && !ready; ++attempt) {
        tray = StartTrayer();
        bool ended = false;
        ready = tray > 0 && AwaitCondition([&] {
            ended = waitpid(tray, nullptr, WNOHANG) == tray;
            return ended || server.TrayOwner() != None;
        }) && !ended;
        if (!ended) break;
        tray = -1;
    }
    WriteResult(directory + "/tray-ready", ready ? "ready" : "no tray");
    // Also when the test has gone without a word: its directory goes with it.
    AwaitCondition([&] { return FileExists(directory + "/tray-stop") || !FileExists(directory); },
                   kTrayLifetime);
    if (tray > 0) {
        kill(tray, SIGTERM);
        waitpid(tray, nullptr, 0);
    }
    WriteResult(directory + "/tray-stopped", "stopped");
    return ready ? 0 : 1;
}

int Inspect(const std::string& directory)
{
    Server server;
    std::ostringstream result;
    std::vector<Window> docked;
    // Docked and sized: trays resize an icon when they embed it.
    const bool found = server.display && AwaitCondition([&] {
        docked = DockedIcons(server);
        return docked.size() == 1;
    });
    result << "docked=" << (found ? docked.size() : 0) << "\n";
    if (found) {
        // The tray gives the icon its size when it gets round to it, and trays and Wine paint
        // when they do: each look at the picture takes the window's size of the moment.
        XWindowAttributes attributes = {};
        std::string verdict;
        AwaitCondition(
            [&] {
                XGetWindowAttributes(server.display, docked[0], &attributes);
                verdict = PictureVerdict(server, docked[0], attributes.width, attributes.height);
                return verdict == "ok";
            },
            std::chrono::seconds(5));
        result << "size=" << attributes.width << "x" << attributes.height << "\n";
        result << "name=" << TextProperty(server.display, docked[0], "_NET_WM_NAME") << "\n";
        result << "picture=" << verdict << "\n";
        result << "host-visible=" << HostWindowVisible(server) << "\n";
    }
    WriteResult(directory + "/inspection", result.str());
    return found ? 0 : 1;
}

int Gone(const std::string& directory)
{
    Server server;
    const bool gone =
        server.display && AwaitCondition([&] { return DockedIcons(server).empty(); });
    WriteResult(directory + "/gone", gone ? "gone=1\n" : "gone=0\n");
    return gone ? 0 : 1;
}

// The icons dock one by one as the tray takes their requests: the count is taken once as many
// as expected have come (or after the patience).
int Count(const std::string& directory, size_t expected)
{
    Server server;
    const bool come =
        server.display && AwaitCondition([&] { return DockedIcons(server).size() >= expected; });
    WriteResult(directory + "/count",
                "docked=" + std::to_string(server.display ? DockedIcons(server).size() : 0) +
                    "\n");
    return come ? 0 : 1;
}

// The tray's panel (the top-level window around the docked icon) with a margin of the screen
// around it, once an icon is docked, as a binary PPM.
int Shot(const std::string& directory, const std::string& file)
{
    Server server;
    std::vector<Window> docked;
    if (!server.display || !AwaitCondition([&] {
            docked = DockedIcons(server);
            return !docked.empty();
        }))
        return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // painted by now
    Window panel = docked[0];
    for (Window parent = panel; parent != server.Root();) {
        panel = parent;
        Window root, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(server.display, panel, &root, &parent, &children, &count)) return 1;
        if (children) XFree(children);
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(server.display, panel, &attributes)) return 1;
    const int margin = 8;
    const int screenWidth = DisplayWidth(server.display, DefaultScreen(server.display));
    const int screenHeight = DisplayHeight(server.display, DefaultScreen(server.display));
    const int left = std::max(0, attributes.x - margin), top = std::max(0, attributes.y - margin);
    const int width = std::min(screenWidth, attributes.x + attributes.width + margin) - left;
    const int height = std::min(screenHeight, attributes.y + attributes.height + margin) - top;
    XImage* image =
        XGetImage(server.display, server.Root(), left, top, width, height, AllPlanes, ZPixmap);
    if (!image) return 1;
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            out.put(static_cast<char>((pixel >> 16) & 0xFF));
            out.put(static_cast<char>((pixel >> 8) & 0xFF));
            out.put(static_cast<char>(pixel & 0xFF));
        }
    XDestroyImage(image);
    out.close();
    WriteResult(directory + "/shot", "shot");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    XSetErrorHandler(&IgnoreErrors);
    const std::string command = argc > 2 ? argv[1] : "";
    if (command == "host") return Host(argv[2]);
    if (command == "inspect") return Inspect(argv[2]);
    if (command == "gone") return Gone(argv[2]);
    if (command == "count") return Count(argv[2], argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1);
    if (command == "shot" && argc > 3) return Shot(argv[2], argv[3]);
    std::fprintf(stderr, "usage: tray_probe host|inspect|gone|count DIR | count DIR N | shot DIR FILE\n");
    return 2;
}
