// The Linux layer's texts and arrays beside the standard strings and vectors that tests keep,
// compare and print: the layer has its own types, the tests need not.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "StdText.h"

template <class Char>
bool operator==(const BasicText<Char>& text, const std::basic_string<Char>& string)
{
    return Std(text) == string;
}
template <class Char>
bool operator==(const std::basic_string<Char>& string, const BasicText<Char>& text)
{
    return Std(text) == string;
}
template <class Char>
bool operator!=(const BasicText<Char>& text, const std::basic_string<Char>& string)
{
    return !(text == string);
}
template <class Char>
bool operator!=(const std::basic_string<Char>& string, const BasicText<Char>& text)
{
    return !(text == string);
}
template <class Char>
bool operator==(const Array<BasicText<Char>>& texts, const std::vector<std::basic_string<Char>>& strings)
{
    return Std(texts) == strings;
}

// How gtest shows them: as the standard strings would be shown.
template <class Char>
void PrintTo(const BasicText<Char>& text, std::ostream* out)
{
    *out << ::testing::PrintToString(Std(text));
}
template <class Char>
void PrintTo(const Array<BasicText<Char>>& texts, std::ostream* out)
{
    *out << ::testing::PrintToString(Std(texts));
}

inline std::ostream& operator<<(std::ostream& out, const Text8& text) { return out << Std(text); }
