// A sample install for the promotion: app/ with its main program (an empty app/Telmaro.exe) and
// app/update/ with count new files, named file-0000000.dat onwards, and, when asked, the old
// versions of them in app/ and the updater in app/update/.
#pragma once

#include <string>

struct SampleUpdate {
    std::string base;     // the temporary directory that holds app/
    std::string install;  // .../app
    std::string update;   // .../app/update
};

struct SampleContents {
    long newFiles = 0;
    bool oldVersions = false;   // each new file replaces one of the same name
    std::string updater;        // a program to copy into the update directory, or empty
};

// Empty paths when the directories cannot be made.
SampleUpdate MakeSampleUpdate(const std::string& root, const SampleContents& contents);
