/*
 * Starts nothing and hands back a default result, its arguments unused.
 */
#include "DeepStart.h"

ProgramResult RunBeneathCreateProcess(const CString&, const CString&) { return ProgramResult(); }
