/*
 * Predicts the log by looking at the disk, so it must be called before the updater moves anything.
 * The main program is handled apart and skipped in the loop, which keeps it from being listed
 * twice. A failure code of 0 means no failure and adds no error line.
 */
#include "ExpectedLog.h"

namespace {

const WCHAR kMainProgram[] = TEXT("Telmaro.exe");

int FailureOf(const std::vector<FailedMove>& failures, const CString& name)
{
    for (const FailedMove& failure : failures)
        if (name == failure.name) return failure.code;
    return 0;
}

bool IsStagedFile(const SampleInstall& sample, const CString& name)
{
    return name != FileNameOf(sample.Updater()) && Exists(sample.Staged(name)) &&
           !IsDirectory(sample.Staged(name));
}

void AddMove(std::vector<CString>& messages, const CString& name, int failure)
{
    messages.push_back(MoveMessage(name));
    if (failure != 0) messages.push_back(MoveErrorMessage(failure));
}

}  // namespace

std::vector<CString> ExpectedLog(const SampleInstall& sample,
                                 const std::vector<FailedMove>& failures)
{
    std::vector<CString> messages;
    if (IsStagedFile(sample, kMainProgram)) {
        const int failure = FailureOf(failures, kMainProgram);
        messages.push_back(DeletionMessage(kMainProgram));
        if (!Exists(sample.Installed(kMainProgram))) {
            messages.push_back(DeletionErrorMessage(2));
        } else if (failure != 0) {
            // With code 5 for an installed main program the log gets four lines: deletion,
            // deletion error 5, move, move error 5.
            messages.push_back(DeletionErrorMessage(failure));
        }
        AddMove(messages, kMainProgram, failure);
    }
    for (const CString& name : ListNames(sample.UpdateDir()))
        if (name != CString(kMainProgram) && IsStagedFile(sample, name))
            AddMove(messages, name, FailureOf(failures, name));
    return messages;
}
