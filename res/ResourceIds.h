// Identifiers of the program's resources.
#pragma once

#define IDS_MAIN_EXECUTABLE 1  // file name of the main program in the install directory
#define IDS_LOG_FILE 2         // file name of the update log in the install directory
#define IDI_PROGRAM 128        // the executable's own icon
#define IDI_TRAY 129           // the notification-area icon
