// What the making of a window sets off beyond the window table. Declared here, below the tray,
// and defined by the tray (tray/TrayThread.cpp): a program's first window is the sign that it
// may show an icon, so the tray begins its connection to the display then, in the background.
#pragma once

void NoteWindowCreation();
