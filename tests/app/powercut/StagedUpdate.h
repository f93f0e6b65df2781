// An update staged the way a main program stages one: new files written into app/update/ with
// no flush, beside the updater, over an install with old versions of some of them. Each file's
// contents name it and its version, and lengths vary from a few bytes to several blocks, so an
// empty, short or mixed-up file shows.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class StagedUpdate {
public:
    static const int kFileCount = 300;

    explicit StagedUpdate(std::string root);  // root: where app/ goes

    const std::string& InstallDir() const { return m_install; }
    const std::string& UpdateDir() const { return m_update; }
    std::string MainProgramPath() const { return m_install + "Telmaro.exe"; }

    bool Stage(const std::string& updaterProgram) const;

    // What holds after a cut at any point: every file whole, old or new, in the install, or whole
    // and new still in the update directory; a main program, old or new, in the install; the log
    // of whole lines only. Each fault is a line of the result.
    std::vector<std::string> FaultsAfterCut() const;
    // What holds once a run has ended: every new file in the install, none left to move.
    std::vector<std::string> FaultsOfCompleteUpdate() const;
    // What holds of an update that is over: no name in either directory but the update's own
    // (its files, the log, the update directory, the updater), so nothing a cut run set aside or
    // began is left for good.
    std::vector<std::string> Leftovers() const;

    // Whether a staged file is still in the update directory, under any name but the updater's.
    bool HasFilesToMove() const;

    // Starts the updater from the update directory, as the main program does.
    pid_t StartUpdater() const;

private:
    static std::string NameOf(int index);  // index -1: the main program
    static std::string NewContents(int index);
    static std::string OldContents(int index);
    static bool HasOldVersion(int index) { return index < 0 || index % 2 == 0; }

    std::string m_install;
    std::string m_update;
};

// Whether the log holds whole lines only, each one of its forms; empty when it does.
std::string LogFault(const std::string& log);
