/*
 * Supplies the Win32 codes; missing folder and missing file differ here.
 */
#include "SystemCodes.h"

#include "platform/system/SystemApi.h"

const SystemCodes kSystemCodes = {ERROR_INVALID_PARAMETER, ERROR_PATH_NOT_FOUND,
                                  ERROR_FILE_NOT_FOUND, 0x2badc0de};
