/*
 * Runs the process around one registered application object. The object must exist before
 * AfxWinMain, which otherwise returns -1. Both the loop's end and a failed start lead to
 * ExitInstance.
 */
#include "platform/classlib/AfxWinApp.h"

namespace {
CWinApp* g_app = nullptr;
}

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCWSTR appName) : m_pszAppName(appName) { g_app = this; }

CWinApp::~CWinApp()
{
    // A later application object may have taken the place, and must keep it.
    if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run()
{
    MSG message = {};
    // GetMessageW gives 0 for WM_QUIT and -1 on error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    m_nLoopExitCode = static_cast<int>(message.message == WM_QUIT ? message.wParam : 0);
    return ExitInstance();
}

int CWinApp::ExitInstance() { return m_nLoopExitCode; }

CWinApp* AfxGetApp() { return g_app; }

int AfxWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    if (!app->InitInstance()) return app->ExitInstance();
    return app->Run();
}
