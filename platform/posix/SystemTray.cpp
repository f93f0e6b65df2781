// The tray thread: started by the first icon, ended with the last. Every call hands its request
// to the thread and waits for the answer, so the tray has the change when the call returns.
#include "SystemTray.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>

#include "Descriptor.h"
#include "Errors.h"
#include "TrayConnection.h"

namespace {

enum class Operation { Add, Modify, Delete, Quit };

// Lives on the stack of Call, which does not return before answered is set, so the tray thread may
// use it and the change it points to without copying. The change is null for Delete and Quit.
struct Request {
    Operation operation;
    TrayIconKey key;
    const TrayIconChange* change;
    DWORD error = 0;
    bool answered = false;
};

class TrayThread {
public:
    static TrayThread& Instance()
    {
        static TrayThread thread;
        return thread;
    }

    // At exit, icons still shown leave the tray with the thread.
    ~TrayThread()
    {
        if (m_running) Call(Operation::Quit, TrayIconKey(), nullptr);
    }

    BOOL Call(Operation operation, const TrayIconKey& key, const TrayIconChange* change)
    {
        // Held for the whole call: the single m_request slot then has one user at a time, and
        // starting or joining the thread cannot overlap another call.
        std::lock_guard<std::mutex> oneCallAtATime(m_callLock);
        if (!m_running) {
            if (operation != Operation::Add) return FailWith(ERROR_FILE_NOT_FOUND);  // none shown
            const DWORD error = Start();
            if (error) return FailWith(error);
        }
        Request request = {operation, key, change};
        {
            // The request is posted under m_lock, and the wait releases that lock so that
            // TakeRequest and Answer can take it. The predicate guards against spurious wakeups.
            std::unique_lock<std::mutex> held(m_lock);
            m_request = &request;
            Wake();
            m_answered.wait(held, [&] { return request.answered; });
        }
        // Answer sets m_ended together with answered, so it is settled here. Joining now also
        // waits for the connection's destructor, and lets a later Add start a fresh thread.
        if (m_ended) Join();
        if (request.error) return FailWith(request.error);
        return TRUE;
    }

private:
    TrayThread() = default;

    DWORD Start()
    {
        // Without a display there is no need to load the library.
        const char* display = std::getenv("DISPLAY");
        if (!display || !display[0]) return ERROR_NOT_READY;
        m_x = LoadX11Library();
        if (!m_x) return ERROR_NOT_SUPPORTED;
        m_wake.reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!m_wake) return ERROR_NOT_ENOUGH_MEMORY;
        // Signals stay with the program's own thread.
        sigset_t all, previous;
        // A new thread inherits the mask of its creator, so everything is blocked just around
        // pthread_create and the caller's own mask is put back whether or not that succeeded.
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        const int started = pthread_create(&m_thread, nullptr, &TrayThread::Main, this);
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        if (started != 0) {
            m_wake.reset();
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        m_running = true;
        m_ended = false;
        return 0;
    }

    void Join()
    {
        pthread_join(m_thread, nullptr);
        m_running = false;
        m_ended = false;
        m_wake.reset();
    }

    // Adds one to the eventfd counter, which makes the descriptor readable and ends the poll in
    // Serve.
    void Wake()
    {
        const uint64_t one = 1;
        while (write(m_wake.get(), &one, sizeof one) < 0 && errno == EINTR) {
        }
    }

    static void* Main(void* self)
    {
        static_cast<TrayThread*>(self)->Serve();
        return nullptr;
    }

    // Answers requests and the server's events until no icon is left.
    void Serve()
    {
        TrayConnection connection(*m_x);
        // A failure here is not lost: it becomes the answer to the Add that started the thread,
        // and that answer is also the last.
        const DWORD openError = connection.Open();
        for (;;) {
            if (Request* request = TakeRequest()) {
                request->error = openError ? openError : Perform(connection, *request);
                // Worked out before Answer, since the request may be gone once its caller wakes.
                // Empty also ends the thread after a first Add that failed and left no icon.
                const bool last = openError || connection.Empty() ||
                                  request->operation == Operation::Quit;
                Answer(*request, last);
                if (last) return;
            }
            // Runs before each poll because Xlib may already have read events into its own queue,
            // and the descriptor would not show those as readable.
            connection.HandleEvents();
            pollfd ready[2] = {{m_wake.get(), POLLIN, 0},
                               {connection.EventDescriptor(), POLLIN, 0}};
            if (poll(ready, 2, -1) < 0 && errno != EINTR) return;
        }
    }

    static DWORD Perform(TrayConnection& connection, const Request& request)
    {
        switch (request.operation) {
        case Operation::Add: return connection.Add(request.key, *request.change);
        case Operation::Modify: return connection.Modify(request.key, *request.change);
        case Operation::Delete: return connection.Delete(request.key);
        case Operation::Quit: break;
        }
        return 0;
    }

    // Returns null when the thread was woken by the X server alone; the read does not block then,
    // as the eventfd is non-blocking. The counter is cleared before the slot is looked at, so a
    // request posted in between still leaves it set and the next poll returns at once.
    Request* TakeRequest()
    {
        uint64_t count;
        while (read(m_wake.get(), &count, sizeof count) < 0 && errno == EINTR) {
        }
        std::lock_guard<std::mutex> hold(m_lock);
        Request* request = m_request;
        m_request = nullptr;
        return request;
    }

    void Answer(Request& request, bool last)
    {
        // Notifying under the lock keeps Call from returning, and its request from vanishing,
        // until this is done with both.
        std::lock_guard<std::mutex> hold(m_lock);
        m_ended = last;
        request.answered = true;
        m_answered.notify_all();
    }

    // Taken before m_lock, which guards only the handover of m_request and its answer.
    std::mutex m_callLock;
    std::mutex m_lock;
    std::condition_variable m_answered;
    Request* m_request = nullptr;
    const X11Library* m_x = nullptr;
    Descriptor m_wake;
    pthread_t m_thread = {};
    bool m_running = false;
    bool m_ended = false;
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
