// Message queues, one per thread, in the platform's order: messages that other threads send are
// handled first, inside GetMessageW or while the thread itself waits in SendMessageW; then posted
// messages, oldest first; WM_QUIT once no posted message is left.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <unordered_map>

#include "Errors.h"
#include "WindowTarget.h"

namespace {

const DWORD kErrorWindowOfOtherThread = 1408;
const DWORD kErrorInvalidThreadId = 1444;
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));

struct MessageQueue;

// A message one thread sends to another's window; the sender waits until it is answered.
struct SentMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    MessageQueue* sender;
    LRESULT result = 0;
    bool answered = false;
};

struct MessageQueue {
    std::condition_variable wake;
    std::deque<MSG> posted;
    std::deque<SentMessage*> sent;
    bool quitPosted = false;
    int quitCode = 0;
    bool threadEnded = false;
};

// One lock for all queues: a send touches two of them, and nothing here is hot.
std::mutex& QueuesLock()
{
    static std::mutex lock;
    return lock;
}

// The thread's queue, made on first use; called with the lock held.
MessageQueue& QueueOf(DWORD thread)
{
    static std::unordered_map<DWORD, std::unique_ptr<MessageQueue>> queues;
    std::unique_ptr<MessageQueue>& queue = queues[thread];
    if (!queue) queue.reset(new MessageQueue);
    return *queue;
}

void Answer(SentMessage& sent, LRESULT result)
{
    sent.result = result;
    sent.answered = true;
    sent.sender->wake.notify_all();
}

// Runs what other threads sent to this one, with the lock let go during each procedure.
void HandleSentMessages(MessageQueue& queue, std::unique_lock<std::mutex>& held)
{
    while (!queue.sent.empty()) {
        SentMessage* sent = queue.sent.front();
        queue.sent.pop_front();
        held.unlock();
        WindowTarget target;
        const LRESULT result = FindWindowTarget(sent->window, target)
                                   ? target.procedure(sent->window, sent->message, sent->wParam,
                                                      sent->lParam)
                                   : 0;
        held.lock();
        Answer(*sent, result);
    }
}

// A thread that ends answers what is still sent to it with 0 and takes no more messages.
struct ThreadRecord {
    DWORD id = static_cast<DWORD>(gettid());

    ~ThreadRecord()
    {
        std::lock_guard<std::mutex> hold(QueuesLock());
        MessageQueue& queue = QueueOf(id);
        queue.threadEnded = true;
        queue.posted.clear();
        for (SentMessage* sent : queue.sent) Answer(*sent, 0);
        queue.sent.clear();
    }
};

bool Matches(const MSG& message, HWND window, UINT first, UINT last)
{
    if (window == kThreadMessagesOnly ? message.hwnd != nullptr : window && message.hwnd != window)
        return false;
    return (first == 0 && last == 0) || (message.message >= first && message.message <= last);
}

}  // namespace

DWORD GetCurrentThreadId()
{
    thread_local ThreadRecord record;
    return record.id;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowTarget target;
    if (!FindWindowTarget(window, target)) return 0;
    const DWORD self = GetCurrentThreadId();
    if (target.thread == self) return target.procedure(window, message, wParam, lParam);

    std::unique_lock<std::mutex> held(QueuesLock());
    MessageQueue& receiver = QueueOf(target.thread);
    if (receiver.threadEnded) return 0;
    MessageQueue& own = QueueOf(self);
    SentMessage sent = {window, message, wParam, lParam, &own};
    receiver.sent.push_back(&sent);
    receiver.wake.notify_all();
    for (;;) {
        HandleSentMessages(own, held);  // so that two threads sending to each other both go on
        if (sent.answered) return sent.result;
        own.wake.wait(held);
    }
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD thread = GetCurrentThreadId();  // a null window posts to the calling thread
    if (window) {
        WindowTarget target;
        if (!FindWindowTarget(window, target)) return FALSE;
        thread = target.thread;
    }
    const MSG posted = {window, message, wParam, lParam, GetTickCount(), {0, 0}};
    std::lock_guard<std::mutex> hold(QueuesLock());
    MessageQueue& queue = QueueOf(thread);
    if (queue.threadEnded) return FailWith(kErrorInvalidThreadId);
    queue.posted.push_back(posted);
    queue.wake.notify_all();
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    const DWORD self = GetCurrentThreadId();
    std::lock_guard<std::mutex> hold(QueuesLock());
    MessageQueue& queue = QueueOf(self);
    queue.quitPosted = true;
    queue.quitCode = exitCode;
}

// Nonzero for a message, 0 for WM_QUIT, -1 (last error set) for a bad argument.
BOOL GetMessageW(LPMSG message, HWND window, UINT first, UINT last)
{
    if (!message) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (window && window != kThreadMessagesOnly && !IsWindow(window)) return -1;
    const DWORD self = GetCurrentThreadId();
    std::unique_lock<std::mutex> held(QueuesLock());
    MessageQueue& queue = QueueOf(self);
    for (;;) {
        HandleSentMessages(queue, held);
        for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
            if (!Matches(*it, window, first, last)) continue;
            *message = *it;
            queue.posted.erase(it);
            return message->message == WM_QUIT ? FALSE : TRUE;
        }
        if (queue.quitPosted) {
            queue.quitPosted = false;
            *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, GetTickCount(),
                           {0, 0}};
            return FALSE;
        }
        queue.wake.wait(held);
    }
}

// No keyboard input reaches these windows, so there is nothing to translate.
BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageW(const MSG* message)
{
    if (!message) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!message->hwnd) return 0;  // a thread message has no procedure to go to
    WindowTarget target;
    if (!FindWindowTarget(message->hwnd, target)) return 0;
    if (target.thread != GetCurrentThreadId()) {
        SetLastError(kErrorWindowOfOtherThread);
        return 0;
    }
    return target.procedure(message->hwnd, message->message, message->wParam, message->lParam);
}
