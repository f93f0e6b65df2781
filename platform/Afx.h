// The class library in one include.
#pragma once

#include "AfxFile.h"
#include "AfxMenu.h"
#include "AfxObject.h"
#include "AfxResource.h"
#include "AfxString.h"
#include "AfxTime.h"
#include "AfxWinApp.h"
#include "AfxWnd.h"
