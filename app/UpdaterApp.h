// The application: its start hook performs the whole update, its exit hook ends the hand-over.
#pragma once

#include "platform/classlib/AfxWinApp.h"

class CUpdaterApp : public CWinApp {
public:
    CUpdaterApp() : CWinApp(nullptr) {}
    ~CUpdaterApp() override = default;

    DECLARE_MESSAGE_MAP()

public:
    BOOL InitInstance() override;
    int ExitInstance() override;
};
