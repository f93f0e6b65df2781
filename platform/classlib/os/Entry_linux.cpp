// The process entry on Linux: straight into the class library's main routine.
#include "platform/classlib/AfxWinApp.h"
#include "platform/linux/process/OwnArguments.h"

int main(int argc, char** argv)
{
    KeepOwnArguments(argc, argv);
    return AfxWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), 1);
}
