// Fitting an icon's picture into the window size a tray gives it.
#pragma once

#include "platform/linux/gui/IconImage.h"

// The picture scaled to fit width by height, aspect kept, centred; the margins are transparent.
// Each pixel takes the source pixel under its centre, so the colours stay the icon's own.
// Empty for an empty picture or size.
IconImage FittedIcon(const IconImage& picture, int width, int height);
