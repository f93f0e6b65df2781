// The one application object of the program; the class library's main routine drives it.
#include "app/UpdaterApp.h"

CUpdaterApp theApp;
