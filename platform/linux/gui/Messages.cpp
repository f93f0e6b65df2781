// Message queues, one per thread, in the platform's order (contract: GuiApi.h).
#include <memory>

#include "platform/linux/core/Array.h"
#include "platform/linux/core/Errors.h"
#include "platform/linux/core/ProcessWide.h"
#include "platform/linux/core/ThreadIdentity.h"
#include "platform/linux/core/Threads.h"
#include "platform/linux/gui/GuiApi.h"
#include "platform/linux/gui/WindowTarget.h"

namespace {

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
    DWORD thread = 0;
    Condition wake;
    Array<MSG> posted;  // oldest first
    Array<SentMessage*> sent;
    bool quitPosted = false;
    int quitCode = 0;
    bool threadEnded = false;
};

// Every thread's queue, under one lock: a send touches two of them, and nothing here is hot. A
// process has a few threads, so their queues are looked up one by one.
struct Queues {
    Lock lock;
    Array<std::unique_ptr<MessageQueue>> byThread;
};

Queues& AllQueues() { return ProcessWide<Queues>(); }
Lock& QueuesLock() { return AllQueues().lock; }

// The thread's queue, made on first use; called with the lock held.
MessageQueue& QueueOf(DWORD thread)
{
    Array<std::unique_ptr<MessageQueue>>& queues = AllQueues().byThread;
    for (const std::unique_ptr<MessageQueue>& queue : queues)
        if (queue->thread == thread) return *queue;
    MessageQueue* queue = new MessageQueue;
    queue->thread = thread;
    return *queues.emplace_back(queue);
}

void Answer(SentMessage& sent, LRESULT result)
{
    sent.result = result;
    sent.answered = true;
    sent.sender->wake.WakeAll();
}

// Runs what other threads sent to this one, with the lock (held) let go during each procedure.
void HandleSentMessages(MessageQueue& queue, Lock& held)
{
    while (!queue.sent.empty()) {
        SentMessage* sent = queue.sent[0];
        queue.sent.erase(0);
        held.Give();
        WindowTarget target;
        const LRESULT result = FindWindowTarget(sent->window, target)
                                   ? target.procedure(sent->window, sent->message, sent->wParam,
                                                      sent->lParam)
                                   : 0;
        held.Take();
        Answer(*sent, result);
    }
}

// A thread that ends answers what is still sent to it with 0 and takes no more messages.
void EndThreadQueue(DWORD thread)
{
    Locked hold(QueuesLock());
    MessageQueue& queue = QueueOf(thread);
    queue.threadEnded = true;
    queue.posted.clear();
    for (SentMessage* sent : queue.sent) Answer(*sent, 0);
    queue.sent.clear();
}

// Every thread that has an id ends its queue as it ends, whether it made a queue or not: a
// window of it may still be sent to.
const bool g_queuesEndWithThreads = (CallWhenThreadsEnd(&EndThreadQueue), true);

bool Matches(const MSG& message, HWND window, UINT first, UINT last)
{
    if (window == kThreadMessagesOnly ? message.hwnd != nullptr : window && message.hwnd != window)
        return false;
    return (first == 0 && last == 0) || (message.message >= first && message.message <= last);
}

}  // namespace

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowTarget target;
    if (!FindWindowTarget(window, target)) return 0;
    const DWORD self = GetCurrentThreadId();
    if (target.thread == self) return target.procedure(window, message, wParam, lParam);

    Lock& held = QueuesLock();
    Locked hold(held);
    MessageQueue& receiver = QueueOf(target.thread);
    if (receiver.threadEnded) return 0;
    MessageQueue& own = QueueOf(self);
    SentMessage sent = {window, message, wParam, lParam, &own};
    receiver.sent.push_back(&sent);
    receiver.wake.WakeAll();
    for (;;) {
        HandleSentMessages(own, held);  // so that two threads sending to each other both go on
        if (sent.answered) return sent.result;
        own.wake.Wait(held);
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
    Locked hold(QueuesLock());
    MessageQueue& queue = QueueOf(thread);
    if (queue.threadEnded) return FailWith(ERROR_INVALID_THREAD_ID);
    queue.posted.push_back(posted);
    queue.wake.WakeAll();
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    const DWORD self = GetCurrentThreadId();
    Locked hold(QueuesLock());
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
    Lock& held = QueuesLock();
    Locked hold(held);
    MessageQueue& queue = QueueOf(self);
    for (;;) {
        HandleSentMessages(queue, held);
        for (size_t i = 0; i < queue.posted.size(); ++i) {
            if (!Matches(queue.posted[i], window, first, last)) continue;
            *message = queue.posted[i];
            queue.posted.erase(i);
            return message->message == WM_QUIT ? FALSE : TRUE;
        }
        if (queue.quitPosted) {
            queue.quitPosted = false;
            *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, GetTickCount(),
                           {0, 0}};
            return FALSE;
        }
        queue.wake.Wait(held);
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
        SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
        return 0;
    }
    return target.procedure(message->hwnd, message->message, message->wParam, message->lParam);
}
