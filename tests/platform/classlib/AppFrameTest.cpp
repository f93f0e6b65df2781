/*
 * Checks the application frame: the order in which AfxWinMain calls an application's hooks, which
 * result it returns, and how message maps and runtime class records chain to their bases.
 * RecordingApp notes each hook call and passes on to the base class where its behaviour is wanted.
 * Constructing one makes it the application that AfxGetApp and AfxWinMain use.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/classlib/AfxWinApp.h"

namespace {

// An application that records the frame's calls to its hooks.
class RecordingApp : public CWinApp {
public:
    RecordingApp(BOOL startResult, int exitResult) : m_start(startResult), m_exit(exitResult) {}
    BOOL InitInstance() override
    {
        calls.push_back("start");
        if (m_start) PostQuitMessage(7);  // so the message loop, when run, ends at once
        return m_start;
    }
    int Run() override
    {
        calls.push_back("loop");
        return CWinApp::Run();
    }
    int ExitInstance() override
    {
        calls.push_back("exit");
        // The base hook gives the code the loop ended with: 7 after the posted quit, 0 when no
        // loop ran. AfxWinMain must return m_exit instead, so the two are kept apart.
        loopExitCode = CWinApp::ExitInstance();
        return m_exit;
    }
    std::vector<std::string> calls;
    int loopExitCode = -1;

private:
    BOOL m_start;
    int m_exit;
};

TEST(AppFrame, AFailedStartSkipsTheLoopAndEndsWithTheExitHooksResult)
{
    RecordingApp app(0, 42);
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(AfxWinMain(nullptr, nullptr, nullptr, 0), 42);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"start", "exit"}));
    EXPECT_EQ(app.loopExitCode, 0);
}

TEST(AppFrame, ASuccessfulStartRunsTheLoopThenTheExitHookOnce)
{
    RecordingApp app(TRUE, 3);
    EXPECT_EQ(AfxWinMain(nullptr, nullptr, nullptr, 0), 3);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"start", "loop", "exit"}));
    EXPECT_EQ(app.loopExitCode, 7);
}

TEST(AppFrame, MessageMapsChainToTheRoot)
{
    RecordingApp app(0, 0);
    int depth = 0;
    // The root's map has no base function, which ends the walk.
    for (const AFX_MSGMAP* map = static_cast<CCmdTarget&>(app).GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        EXPECT_EQ(map->lpEntries[0].nMessage, 0u);  // no handlers anywhere
        ++depth;
    }
    EXPECT_EQ(depth, 2);  // CWinApp's map, then CCmdTarget's
}

TEST(RuntimeClass, RecordsChainToTheirBase)
{
    RecordingApp app(0, 0);
    CRuntimeClass* cls = app.GetRuntimeClass();
    // RecordingApp declares no runtime class of its own, so its nearest base answers.
    EXPECT_STREQ(cls->m_lpszClassName, "CWinApp");
    EXPECT_STREQ(cls->GetBaseClass()->m_lpszClassName, "CCmdTarget");
    EXPECT_TRUE(app.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_EQ(cls->CreateObject(), nullptr);
}

}  // namespace
