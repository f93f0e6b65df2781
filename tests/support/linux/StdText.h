// The Linux layer's texts and arrays as standard strings and vectors, and back, for the tests and
// the fuzz targets' reference checks (the layer has its own types; they need not).
#pragma once

#include <string>
#include <vector>

#include "platform/linux/core/Array.h"
#include "platform/linux/core/Text.h"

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
