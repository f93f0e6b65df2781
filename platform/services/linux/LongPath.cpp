// Linux takes every path below PATH_MAX bytes in every call: the path itself.
#include "platform/services/LongPath.h"

CLongPath::CLongPath(LPCWSTR path) : m_path(path) {}
