// The process entry on Linux: straight into the class library's main routine.
#include "AfxWinApp.h"

int main() { return AfxWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), 1); }
