// The Linux layer's texts and arrays beside the standard strings and vectors that tests keep,
// compare and print: the layer has its own types, the tests need not.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Array.h"
#include "Text.h"

template <class Char>
std::basic_string<Char> Std(const BasicText<Char>& text)
{
    return std::basic_string<Char>(text.c_str(), text.size());
}

template <class Char>
std::vector<std::basic_string<Char>> Std(const Array<BasicText<Char>>& texts)
{
    std::vector<std::basic_string<Char>> strings;
    for (const BasicText<Char>& text : texts) strings.push_back(Std(text));
    return strings;
}

// Every byte or unit, a zero among them too.
template <class Char>
BasicText<Char> TextOf(const std::basic_string<Char>& string)
{
    return BasicText<Char>(string.data(), string.size());
}

template <class Char>
Array<BasicText<Char>> TextOf(const std::vector<std::basic_string<Char>>& strings)
{
    Array<BasicText<Char>> texts;
    for (const std::basic_string<Char>& string : strings) texts.push_back(TextOf(string));
    return texts;
}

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
