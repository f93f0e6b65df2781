/* The hand-over's names (HandoverContract.h) as UTF-16 literals. */
#ifndef NORBE_WIDE_CONTRACT_H
#define NORBE_WIDE_CONTRACT_H

#include "contract/HandoverContract.h"

#define NORBE_WIDE_(text) L##text
#define NORBE_WIDE(text) NORBE_WIDE_(text)

#endif
