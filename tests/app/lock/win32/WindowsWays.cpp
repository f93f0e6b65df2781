// The ways two updaters on one Windows install reach it apart: through two letter cases of its
// path (the folder's Cyrillic name in capitals too), through its short (8.3) name and through a
// second drive letter for one of its folders.
#include "SecondDrive.h"
#include "TogetherRuns.h"

namespace {

class TwoLetterCases : public TwoWays {
public:
    std::vector<UpdaterStart> StartsFor(const SampleInstall& install, std::string&) override
    {
        CString capitals = install.Updater();
        CharUpperW(capitals.GetBuffer());
        capitals.ReleaseBuffer();
        return {UpdaterAt(install.Updater()), UpdaterAt(capitals)};
    }
};

class ShortName : public TwoWays {
public:
    std::vector<UpdaterStart> StartsFor(const SampleInstall& install, std::string& whyNot) override
    {
        const CString updater = install.Updater();
        WCHAR shortName[MAX_PATH] = {};
        const DWORD length = GetShortPathNameW(updater, shortName, MAX_PATH);
        if (length == 0 || length >= MAX_PATH || updater == shortName) {
            whyNot = "the file system gives the install no short name";
            return {};
        }
        return {UpdaterAt(updater), UpdaterAt(shortName)};
    }
};

// The install directory's parent, with its trailing backslash.
CString ParentOf(const CString& directory)
{
    const CString withoutSeparator = directory.Left(directory.GetLength() - 1);
    return withoutSeparator.Left(withoutSeparator.ReverseFind('\\') + 1);
}

class SecondDriveLetter : public TwoWays {
public:
    std::vector<UpdaterStart> StartsFor(const SampleInstall& install, std::string& whyNot) override
    {
        m_drive = std::make_unique<CSecondDrive>(ParentOf(install.InstallDir()));
        if (!m_drive->Exists()) {
            whyNot = "no second drive letter for the install's folder";
            return {};
        }
        const CString updater = install.Updater();
        return {UpdaterAt(updater), UpdaterAt(m_drive->Spelling(updater))};
    }

private:
    std::unique_ptr<CSecondDrive> m_drive;
};

template <class Ways>
std::unique_ptr<TwoWays> Make()
{
    return std::make_unique<Ways>();
}

}  // namespace

std::vector<TwoWaysRow> TwoWaysOfThisSystem()
{
    return {{"InTwoLetterCases", Make<TwoLetterCases>},
            {"ThroughAShortName", Make<ShortName>},
            {"ThroughASecondDriveLetter", Make<SecondDriveLetter>}};
}
