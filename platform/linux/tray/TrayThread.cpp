// The tray thread: started by the program's first window (or by an icon, when there is none),
// it owns the X connection until the last icon has gone, the server is lost or the program ends.
// Every call hands a copy of its request to the thread and waits for the answer, at most
// kTrayAnswerBound: Xlib gives no way to bound its own waits, so a server that never answers
// can only hold up this thread, never the caller.
#include "platform/linux/process/ProcessApi.h"
#include "platform/linux/tray/TrayApi.h"
#include "platform/linux/tray/TrayThread.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/linux/core/Array.h"
#include "platform/linux/core/Descriptor.h"
#include "platform/linux/core/Errors.h"
#include "platform/linux/core/Interrupted.h"
#include "platform/linux/core/ProcessWide.h"
#include "platform/linux/core/Threads.h"
#include "platform/linux/gui/WindowCreation.h"
#include "platform/linux/text/Names.h"
#include "platform/linux/tray/TrayConnection.h"

namespace {

enum class Operation { Add, Modify, Delete };

struct Request {
    Operation operation = Operation::Add;
    TrayIconKey key;
    TrayIconChange change;  // a copy: a caller that gave up no longer holds its own
    DWORD error = 0;
    bool answered = false;
    bool abandoned = false;  // the caller ran out of time before the answer
    bool settled = false;    // answered, or undone after its caller gave up
};

// What the callers and one tray thread share. It is freed only once the thread has been joined,
// so a thread that is left behind (by a caller that ran out of time, or by the program's end)
// touches nothing freed.
struct Channel {
    Lock lock;
    Condition changed;
    // The one request of the channel. A call waits for the last one's thread to have settled it
    // before it makes the next, so the thread and a caller never hold two.
    Request current;
    Request* request = nullptr;  // the current request, handed over, not yet taken
    Descriptor wake;
    bool quit = false;      // the program ends
    // The thread connects only once asked: until then it has loaded the X library and waits.
    bool connectAsked = false;
    bool closing = false;   // the thread takes no more requests
    bool finished = false;  // and has let go of its connection
    DWORD endError = 0;     // why the finished thread served nobody, or 0
    // A connection begun ahead of the first icon: until it is made, icons are taken here at once
    // and shown by the thread when it is.
    bool takesIconsAhead = false;
    bool connecting = true;
    Array<std::pair<TrayIconKey, TrayIconChange>> iconsAhead;
};

bool SameIcon(const TrayIconKey& a, const TrayIconKey& b)
{
    return a.owner == b.owner && a.id == b.id;
}

// Waits, with the channel's lock held, until done() or the deadline of the monotonic clock
// (milliseconds); whether done() holds.
template <class Done>
bool WaitUntil(Channel& channel, int64_t deadline, Done done)
{
    while (!done())
        if (!channel.changed.WaitUntil(channel.lock, deadline)) return done();
    return true;
}

int64_t AnswerDeadline() { return MonotonicMilliseconds() + kTrayAnswerBound; }

// A request for an icon taken ahead of the connection, answered at once. 0 or the error code.
DWORD TakeAhead(Channel& channel, Operation operation, const TrayIconKey& key,
                const TrayIconChange* change)
{
    auto& icons = channel.iconsAhead;
    size_t at = 0;
    while (at < icons.size() && !SameIcon(icons[at].first, key)) ++at;
    const bool taken = at < icons.size();
    switch (operation) {
    case Operation::Add:
        if (taken) return ERROR_ALREADY_EXISTS;
        icons.emplace_back(key, *change);
        return 0;
    case Operation::Modify:
        if (!taken) return ERROR_FILE_NOT_FOUND;
        if (change->setPicture) icons[at].second.picture = change->picture;
        if (change->setTip) icons[at].second.tip = change->tip;
        return 0;
    case Operation::Delete:
        if (!taken) return ERROR_FILE_NOT_FOUND;
        icons.erase(at);
        return 0;
    }
    return 0;
}

// The connection is made: from now on the thread answers every request itself, and first shows
// the icons taken ahead of it. What the tray says to those has no one left to hear it.
void ShowIconsTakenAhead(Channel& channel, TrayConnection& connection)
{
    Array<std::pair<TrayIconKey, TrayIconChange>> icons;
    {
        Locked hold(channel.lock);
        channel.connecting = false;
        icons = std::move(channel.iconsAhead);
    }
    for (const auto& icon : icons) connection.Add(icon.first, icon.second);
}

void Wake(const Channel& channel)
{
    const uint64_t one = 1;
    RetryInterrupted([&] { return write(channel.wake.get(), &one, sizeof one); });
}

// Takes back what Wake gave, so that the next poll waits for the next wake.
void ClearWake(const Channel& channel)
{
    uint64_t count;
    RetryInterrupted([&] { return read(channel.wake.get(), &count, sizeof count); });
}

Request* TakeRequest(Channel& channel)
{
    ClearWake(channel);
    Locked hold(channel.lock);
    return std::exchange(channel.request, nullptr);
}

DWORD Perform(TrayConnection& connection, const Request& request)
{
    switch (request.operation) {
    case Operation::Add: return connection.Add(request.key, request.change);
    case Operation::Modify: return connection.Modify(request.key, request.change);
    case Operation::Delete: return connection.Delete(request.key);
    }
    return 0;
}

// The thread is done once its icons are gone: the last one removed, or the server lost.
bool Done(TrayConnection& connection, const Request* request)
{
    if (!connection.Empty()) return false;
    return connection.Lost() || (request && request->operation == Operation::Delete);
}

// Gives the caller its answer, or, when it has given up, undoes an add it was told had failed.
// True when the thread is done: it says so with the answer, so the next call starts another.
bool Settle(Channel& channel, TrayConnection& connection, Request& request, DWORD error)
{
    bool undo = false;
    {
        Locked hold(channel.lock);
        undo = request.abandoned;
        if (!undo) {
            request.error = error;
            request.answered = true;
            request.settled = true;
            channel.closing = Done(connection, &request);
            channel.changed.WakeAll();
            return channel.closing;
        }
    }
    if (request.operation == Operation::Add && error == 0) connection.Delete(request.key);
    Locked hold(channel.lock);
    request.settled = true;
    channel.closing = Done(connection, &request);
    return channel.closing;
}

// Between requests: done when the server went while no icon was shown, and no request waits.
bool ClosingBetweenRequests(Channel& channel, TrayConnection& connection)
{
    Locked hold(channel.lock);
    if (!channel.request && Done(connection, nullptr)) channel.closing = true;
    return channel.closing;
}

bool QuitAsked(Channel& channel)
{
    Locked hold(channel.lock);
    return channel.quit;
}

// The program's name as the desktop knows programs: its file's name without directory or
// extension, as X programs take theirs from argv[0].
Text8 ProgramName()
{
    WCHAR path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return Text8();
    DWORD start = length;
    while (start > 0 && path[start - 1] != '\\' && path[start - 1] != '/') --start;
    DWORD end = length;
    for (DWORD i = start; i < length; ++i)
        if (path[i] == '.') end = i;
    return Utf8Of(path + start, static_cast<int>(end - start));
}

// Waits until a connection is asked for; false when the program ends first.
bool ConnectionAsked(Channel& channel)
{
    for (;;) {
        {
            Locked hold(channel.lock);
            if (channel.quit) return false;
            if (channel.connectAsked) return true;
        }
        pollfd asked = {channel.wake.get(), POLLIN, 0};
        if (poll(&asked, 1, -1) < 0 && errno != EINTR) return false;
        ClearWake(channel);
    }
}

// Loads the X library, waits to be asked, connects, then answers requests and the server's
// events until the thread is done. 0, or why there is no connection to serve requests with.
DWORD Serve(Channel& channel)
{
    const X11Library* x = LoadX11Library();
    if (!x) return ERROR_NOT_SUPPORTED;
    if (!ConnectionAsked(channel)) return ERROR_NOT_READY;
    TrayConnection connection(*x, ProgramName());
    const DWORD openError = connection.Open();
    if (openError) return openError;
    ShowIconsTakenAhead(channel, connection);
    while (!QuitAsked(channel)) {
        if (Request* request = TakeRequest(channel))
            if (Settle(channel, connection, *request, Perform(connection, *request))) return 0;
        connection.HandleEvents();
        if (ClosingBetweenRequests(channel, connection)) return 0;
        pollfd ready[2] = {{channel.wake.get(), POLLIN, 0},
                           {connection.EventDescriptor(), POLLIN, 0}};
        if (poll(ready, 2, -1) < 0 && errno != EINTR) return ERROR_BROKEN_PIPE;
    }
    return 0;
}

void* ThreadMain(void* start)
{
    Channel& channel = *static_cast<Channel*>(start);
    const DWORD served = Serve(channel);
    const DWORD error = served ? served : ERROR_BROKEN_PIPE;
    // The connection is closed. A request handed over before the thread could say it was done
    // gets the reason.
    Locked hold(channel.lock);
    if (Request* left = std::exchange(channel.request, nullptr)) {
        left->error = error;
        left->answered = true;
        left->settled = true;
    }
    channel.closing = true;
    channel.finished = true;
    channel.endError = error;
    channel.connecting = false;
    channel.iconsAhead.clear();  // never shown: no connection was made
    channel.changed.WakeAll();
    return nullptr;
}

class TrayThread {
public:
    // Never destroyed: a thread stuck on a server that does not answer keeps its channel.
    static TrayThread& Instance() { return ProcessWide<TrayThread>(); }

    // At the program's end the thread lets go of its connection, and so of our icons, before
    // the process is taken down around it; it is waited for at most the bound. One still stuck
    // then is in a read from a server that has not answered, and the process's end takes it.
    static void EndAtExit() { Instance().End(); }

    void End()
    {
        Locked oneCallAtATime(m_callLock);
        if (!m_channel) return;
        {
            Locked hold(m_channel->lock);
            m_channel->quit = true;
            Wake(*m_channel);
            if (!WaitUntil(*m_channel, AnswerDeadline(), [&] { return m_channel->finished; }))
                return;
        }
        pthread_join(m_thread, nullptr);
        m_channel.reset();
        m_ranOut = false;
    }

    void Prepare()
    {
        Locked oneCallAtATime(m_callLock);
        if (!m_channel) Start();
    }

    void Begin()
    {
        Locked oneCallAtATime(m_callLock);
        if (!m_channel && Start() != 0) return;
        Locked hold(m_channel->lock);
        AskToConnectLocked(true);
    }

    BOOL Call(Operation operation, const TrayIconKey& key, const TrayIconChange* change)
    {
        Locked oneCallAtATime(m_callLock);
        const int64_t deadline = AnswerDeadline();
        if (StillOnARequestThatRanOut()) return FailWith(ERROR_TIMEOUT);
        if (!Serving(deadline)) {
            if (operation != Operation::Add) return FailWith(ERROR_FILE_NOT_FOUND);  // none shown
            if (m_channel) return FailWith(ERROR_TIMEOUT);  // the last thread is still ending
            const DWORD error = Start();
            if (error) return FailWith(error);
        }
        Locked hold(m_channel->lock);
        if (!m_channel->connectAsked) {
            // A thread that was only prepared has shown no icon.
            if (operation != Operation::Add) return FailWith(ERROR_FILE_NOT_FOUND);
            AskToConnectLocked(false);
        }
        // A thread that has found no X library, or has just ended, says so at once.
        if (m_channel->finished) return FailWith(m_channel->endError);
        if (m_channel->takesIconsAhead && m_channel->connecting) {
            const DWORD error = TakeAhead(*m_channel, operation, key, change);
            if (error) return FailWith(error);
            return TRUE;
        }
        Request& request = m_channel->current;
        request = Request();
        request.operation = operation;
        request.key = key;
        if (change) request.change = *change;
        m_channel->request = &request;
        Wake(*m_channel);
        if (!WaitUntil(*m_channel, deadline, [&] { return request.answered; })) {
            request.abandoned = true;
            m_ranOut = true;
            return FailWith(ERROR_TIMEOUT);
        }
        if (request.error) return FailWith(request.error);
        return TRUE;
    }

private:
    // Has a thread that has not been asked yet connect; with takeIconsAhead, icons are taken at
    // once until the connection is made. From now on the thread's connection is let go of at the
    // program's end.
    void AskToConnectLocked(bool takeIconsAhead)
    {
        if (m_channel->connectAsked || m_channel->closing) return;
        m_channel->connectAsked = true;
        m_channel->takesIconsAhead = takeIconsAhead;
        Wake(*m_channel);
        if (!m_endsAtExit) m_endsAtExit = std::atexit(&TrayThread::EndAtExit) == 0;
    }

    // A thread still busy with a request whose caller gave up serves nobody until it is done.
    bool StillOnARequestThatRanOut()
    {
        if (!m_ranOut) return false;
        Locked hold(m_channel->lock);
        if (!m_channel->current.settled && !m_channel->finished) return true;
        m_ranOut = false;
        return false;
    }

    // Whether a thread takes requests. One that is done is joined once it has closed its
    // connection, which it is given until the deadline.
    bool Serving(int64_t deadline)
    {
        if (!m_channel) return false;
        {
            Locked hold(m_channel->lock);
            if (!m_channel->closing) return true;
            if (!WaitUntil(*m_channel, deadline, [&] { return m_channel->finished; }))
                return false;
        }
        pthread_join(m_thread, nullptr);
        m_channel.reset();
        return false;
    }

    DWORD Start()
    {
        // Without a display there is no need for the library or a thread.
        const char* display = std::getenv("DISPLAY");
        if (!display || !display[0]) return ERROR_NOT_READY;
        std::unique_ptr<Channel> channel(new Channel);
        channel->wake.reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!channel->wake) return ERROR_NOT_ENOUGH_MEMORY;
        // Signals stay with the program's own thread.
        sigset_t all, previous;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        const int started = pthread_create(&m_thread, nullptr, &ThreadMain, channel.get());
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        if (started != 0) return ERROR_NOT_ENOUGH_MEMORY;
        m_channel = std::move(channel);
        return 0;
    }

    Lock m_callLock;
    std::unique_ptr<Channel> m_channel;  // the thread's, from its start until it is joined
    bool m_ranOut = false;  // the channel's current request is one whose caller gave up
    bool m_endsAtExit = false;
    pthread_t m_thread = {};
};

}  // namespace

BOOL AddTrayIcon(const TrayIconKey& key, const TrayIconChange& change)
{
    return TrayThread::Instance().Call(Operation::Add, key, &change);
}

BOOL ModifyTrayIcon(const TrayIconKey& key, const TrayIconChange& change)
{
    return TrayThread::Instance().Call(Operation::Modify, key, &change);
}

BOOL DeleteTrayIcon(const TrayIconKey& key)
{
    return TrayThread::Instance().Call(Operation::Delete, key, nullptr);
}

void PrepareTray() { TrayThread::Instance().Prepare(); }

void BeginTrayConnection() { TrayThread::Instance().Begin(); }

// Begun as the window is made, so that the icon that follows does not wait for the connection.
void NoteWindowCreation() { BeginTrayConnection(); }
