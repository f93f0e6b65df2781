// The application frame: the one application object and the main routine that drives it.
#pragma once

#include "platform/classlib/AfxObject.h"

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    // Constructing the application object makes it the process's application.
    explicit CWinApp(LPCWSTR appName = nullptr);
    ~CWinApp() override;

    // Start hook: nonzero runs the message loop, zero goes straight to the exit hook.
    virtual BOOL InitInstance();
    // The message loop; ends on WM_QUIT and returns the exit hook's result.
    virtual int Run();
    // Exit hook: its result is the process's exit code. The base gives the loop's exit code.
    virtual int ExitInstance();

    LPCWSTR m_pszAppName;

protected:
    int m_nLoopExitCode = 0;

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();

// The main routine: InitInstance once, then Run or ExitInstance; gives the process's exit code.
int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);
