// The system's codes the hand-over library reports for the cases its tests make, per system.
#pragma once

struct SystemCodes {
    long nullPath;       // a null path given for a path
    long missingFolder;  // a folder that does not exist
    long knownCode;      // a code the system has a description for
    long unknownCode;    // one it has none for
};

extern const SystemCodes kSystemCodes;
