# Test cases that an emulator cannot run, left out by name on the builds tested under it. Each
# is a limit of the emulator, not of norbe: the same cases run on the machine's own build.

# qemu-user (linux-aarch64, linux-armhf). qemu turns vfork into fork, so posix_spawn's child
# cannot report a failed exec: a start that Linux refuses comes back as a started child that
# exits with 127.
norbe_leave_out(handover_test UNDER qemu
  REASON "a failed exec after posix_spawn is a child exiting 127 under qemu-user"
  CASES ProcessTest.AnImageThatCannotRunFailsAsOnWindowsAndStartsNothing
        ProcessStart.ADirectoryIsNoProgram
        HandoverStepsTest.AfterAFailedStartTheMutexIsHeldUntilTheExitStepReleasesIt
        PeerTest.AFailedHandOverEndsTheMainProgramsHoldToo)
norbe_leave_out(handover_library_test UNDER qemu
  REASON "a failed exec after posix_spawn is a child exiting 127 under qemu-user"
  CASES HandoverLibraryTest.AFailedHandOverGivesTheSystemsCodeAndTheMutexBack)
norbe_leave_out(fault_run_test UNDER qemu
  REASON "a failed exec after posix_spawn is a child exiting 127 under qemu-user"
  CASES FailedRelaunch.IsLoggedWithTheSystemsCode)
# qemu-user has no seccomp: the runs confined by a filter that refuses a system call cannot be
# made.
norbe_leave_out(handover_test UNDER qemu REASON "qemu-user has no seccomp"
  CASES StartWithoutPidfd.*)
norbe_leave_out(linux_layer_test UNDER qemu REASON "qemu-user has no seccomp"
  CASES FileMoveTest.WithoutANonReplacingRenameAMoveStillNeverReplaces)
norbe_leave_out(fault_run_test UNDER qemu REASON "qemu-user has no seccomp"
  CASES HostWithoutLocks.*)
# The power cuts mount an ext4 image on a loop device, which needs the machine's own root: the
# namespace in which scripts/qemu-run registers qemu has only a root of its own.
norbe_leave_out(power_cut_test UNDER qemu
  REASON "loop mounts need the machine's root, outside qemu-run's user namespace" WHOLE)

# Wine: a program that a process started just before it was killed can stay stuck in its own
# start for good (the hand-over mutex is free meanwhile: any other process gets it at once), and
# holds the test's output, so the run never ends. The kills that may land just after the
# relaunch of a main program are left out there.
norbe_leave_out(rollback_test UNDER wine
  REASON "a program started just before its starter is killed can stay stuck in its start"
  CASES RollbackInterruptionTest.AnUndoKilledIsFinishedAtTheNextStart
        RollbackKillPointsTest.*)
