// The wide string against a plain model (std::u16string): searches, left and rest parts on any
// text and at any position, the extremes of int included; and the formatter against snprintf
// for numbers, and against the model for characters and texts.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "platform/classlib/AfxString.h"

namespace {

using Model = std::u16string;

// Tested before a doubling, so it is no hard limit: 4096 units still become 8192, which is then
// not doubled again, while single units and short texts can be added at any length.
constexpr size_t kLongest = 4096;  // units; longer texts find nothing new

bool Same(const CString& string, const Model& model)
{
    // The lengths are compared first, which keeps memcmp in range. Comparing by bytes sees past
    // NULs inside the text, and the last test reads the unit just after it, which has to be the
    // ending NUL.
    return string.GetLength() == static_cast<int>(model.size()) &&
           std::memcmp(string.GetString(), model.data(), model.size() * sizeof(WCHAR)) == 0 &&
           string.GetString()[model.size()] == 0;
}

int IndexOf(size_t position) { return position == Model::npos ? -1 : static_cast<int>(position); }

// A position: mostly near the text, sometimes any int.
int ReadPosition(FuzzInput& input)
{
    const uint8_t byte = input.Byte();
    if (byte & 0x80) return input.Int();
    // Bytes below 0x80 give -8 to 119: 0 becomes -8, 8 becomes 0 and 0x7F becomes 119, so negative
    // starts and starts past a short text are common.
    return static_cast<int>(byte & 0x7F) - 8;
}

// A unit to look for: one of the text's, so that searches find something, or any.
WCHAR ReadUnit(FuzzInput& input, const Model& model)
{
    const uint8_t byte = input.Byte();
    // The low bit makes the choice and the other seven pick the unit: byte 0x0B on a text of 3
    // units gives 5 % 3, index 2. An empty text is ruled out first, as the remainder would divide
    // by zero.
    if ((byte & 1) && !model.empty()) return model[(byte >> 1) % model.size()];
    return input.Word();
}

// A text to look for (it ends at a NUL, as the search reads it): a part of the text, or any.
Model ReadNeedle(FuzzInput& input, const Model& model)
{
    const uint8_t byte = input.Byte();
    Model needle;
    if ((byte & 1) && !model.empty()) {
        // Always below the size, so substr cannot throw; a count running past the end is cut off
        // there.
        const size_t first = input.Byte() % model.size();
        needle = model.substr(first, input.Count(16));
    } else {
        needle = input.Units(input.Count(8));
    }
    // Without a NUL, find gives npos and the whole needle stays. It may also end up empty, which
    // the model finds at any start up to the end of the text, and not beyond.
    return needle.substr(0, needle.find(u'\0'));
}

// A negative int converted directly would become a huge size_t, turning "before the start" into
// "far past the end".
size_t Clamped(int position) { return position < 0 ? 0 : static_cast<size_t>(position); }

Model ModelLeft(const Model& model, int count) { return model.substr(0, Clamped(count)); }

Model ModelMid(const Model& model, int first, int count)
{
    // A negative first moves to 0 without shortening the count: first -3 with count 5 takes the
    // first five units.
    const size_t start = Clamped(first);
    // std::u16string::substr throws when the start lies beyond the end, whereas Mid is expected to
    // give an empty text.
    if (start >= model.size()) return Model();
    return model.substr(start, Clamped(count));
}

void CheckSearches(FuzzInput& input, const CString& string, const Model& model)
{
    // The unit may be NUL. The model then finds one inside the text, but not the one that ends it.
    const WCHAR unit = ReadUnit(input, model);
    const int start = ReadPosition(input);
    FUZZ_CHECK(string.Find(unit, start) == IndexOf(model.find(unit, Clamped(start))),
               "Find of a character gives the first at or after the start");
    FUZZ_CHECK(string.ReverseFind(unit) == IndexOf(model.rfind(unit)),
               "ReverseFind gives the last");

    const Model needle = ReadNeedle(input, model);
    const int from = ReadPosition(input);
    FUZZ_CHECK(string.Find(needle.c_str(), from) == IndexOf(model.find(needle, Clamped(from))),
               "Find of a text gives the first at or after the start");
}

void CheckParts(FuzzInput& input, const CString& string, const Model& model)
{
    // Drawn in separate statements, because the order in which the arguments of one call are
    // evaluated is unspecified and the same input has to replay the same way.
    const int first = ReadPosition(input);
    const int count = ReadPosition(input);
    FUZZ_CHECK(Same(string.Left(count), ModelLeft(model, count)), "Left takes the first count");
    FUZZ_CHECK(Same(string.Mid(first), ModelMid(model, first, INT_MAX)),
               "Mid takes the rest from first");
    FUZZ_CHECK(Same(string.Mid(first, count), ModelMid(model, first, count)),
               "Mid takes count from first");
}

// The text changes between checks: a part of it, or more appended by each kind of append.
void Change(FuzzInput& input, CString& string, Model& model)
{
    // Each case draws its values once and applies them to both texts; a draw made for one side
    // only would set them apart. Cases 0 and 1 also assign the string a part of itself.
    switch (input.Byte() % 5) {
        case 0: {
            const int count = ReadPosition(input);
            string = string.Left(count);
            model = ModelLeft(model, count);
            break;
        }
        case 1: {
            const int first = ReadPosition(input);
            const int count = ReadPosition(input);
            string = string.Mid(first, count);
            model = ModelMid(model, first, count);
            break;
        }
        case 2: {
            const WCHAR unit = input.Word();
            // A NUL is appended like any other unit and makes the text longer, unlike the pointer
            // append below, which stops at the first one.
            string += unit;
            model += unit;
            break;
        }
        case 3: {
            const Model more = input.Units(input.Count(16));
            string += more.c_str();
            model += more.substr(0, more.find(u'\0'));
            break;
        }
        default:
            if (model.size() > kLongest) break;  // doubling, kept from growing without bound
            // Source and target are the same object, so the append has to cope with its own buffer
            // being replaced while it copies.
            string += string;
            model += model;
            break;
    }
    FUZZ_CHECK(Same(string, model), "the text changes as its model does");
}

// --- the formatter ---------------------------------------------------------------------------

struct Conversion {
    std::string flags;  // '-' and '0'
    int width = -1;     // -1: none
    int precision = -1;
    char type = 'd';

    std::string PrintfFormat() const
    {
        // Puts the parts in the order printf reads them: flags "-0", width 12, precision 3 and
        // type x give "%-012.3x". A width of 0 is written as "0", which printf takes as the flag.
        std::string format = "%" + flags;
        if (width >= 0) format += std::to_string(width);
        if (precision >= 0) format += "." + std::to_string(precision);
        return format + type;
    }
};

Conversion ReadConversion(FuzzInput& input, bool numeric)
{
    Conversion conversion;
    const uint8_t shape = input.Byte();
    // Bits 0 and 1 of shape give the number of flags, and bits 2 to 4 choose each one: 0x2A gives
    // two, "-0". Characters and texts get only '-', since C leaves '0' undefined for them.
    for (int i = 0; i < (shape & 3); ++i)
        conversion.flags += (numeric && (shape >> (2 + i)) & 1) ? '0' : '-';
    if (shape & 0x20) conversion.width = input.Byte() % 40;
    // Replaces the smaller width when both bits are set; the byte for that one has been drawn all
    // the same.
    if (shape & 0x40) conversion.width = input.Word() % 1000;
    if (numeric && (shape & 0x80)) conversion.precision = input.Byte() % 24;
    return conversion;
}

// Literal text around a conversion: any unit but NUL, '%' written as "%%".
void ReadLiteral(FuzzInput& input, Model& format, Model& expected)
{
    for (char16_t unit : input.Units(input.Count(6))) {
        // Format reads its format text up to a NUL, so one here would cut off everything after it,
        // the conversion included.
        if (unit == 0) continue;
        format += unit;
        if (unit == u'%') format += u'%';
        expected += unit;
    }
}

// Widens char by char, which is right only for ASCII; format strings and printed numbers are
// nothing else.
Model Widened(const std::string& ascii) { return Model(ascii.begin(), ascii.end()); }

Model Padded(const Conversion& conversion, const Model& body)
{
    const size_t width = conversion.width > 0 ? static_cast<size_t>(conversion.width) : 0;
    // Returning here also keeps the subtraction below from wrapping. For width 5, "ab" gets three
    // spaces, after it with '-' and before it otherwise.
    if (body.size() >= width) return body;
    const Model padding(width - body.size(), u' ');
    return conversion.flags.find('-') != std::string::npos ? body + padding : padding + body;
}

void CheckFormat(FuzzInput& input)
{
    Model format, expected;
    ReadLiteral(input, format, expected);
    CString formatted;
    // Kinds 0 to 4 index kNumberTypes and are compared with snprintf; 5 is a character and 6 a
    // text, whose expected result is built from the model.
    const uint8_t kind = input.Byte() % 7;
    static const char kNumberTypes[] = {'d', 'i', 'u', 'x', 'X'};
    if (kind < 5) {
        Conversion conversion = ReadConversion(input, true);
        conversion.type = kNumberTypes[kind];
        const int value = input.Int();
        const bool isSigned = conversion.type == 'd' || conversion.type == 'i';
        // Widths stay below 1000 and precisions below 24, so the longest number fits with its NUL.
        char printed[2048];
        if (isSigned)
            std::snprintf(printed, sizeof printed, conversion.PrintfFormat().c_str(), value);
        else
            std::snprintf(printed, sizeof printed, conversion.PrintfFormat().c_str(),
                          static_cast<unsigned>(value));
        format += Widened(conversion.PrintfFormat());
        expected += Widened(printed);
        ReadLiteral(input, format, expected);
        if (isSigned)
            formatted.Format(format.c_str(), value);
        else
            formatted.Format(format.c_str(), static_cast<unsigned>(value));
    } else if (kind == 5) {
        Conversion conversion = ReadConversion(input, false);
        conversion.type = 'c';
        const WCHAR unit = input.Word();
        format += Widened(conversion.PrintfFormat());
        // The unit may be NUL, and it still counts as one unit of the result, so the comparison
        // has to go by length.
        expected += Padded(conversion, Model(1, unit));
        ReadLiteral(input, format, expected);
        formatted.Format(format.c_str(), static_cast<int>(unit));
    } else {
        Conversion conversion = ReadConversion(input, false);
        conversion.type = 's';
        if (input.Byte() & 1) conversion.precision = input.Byte() % 24;
        Model text = input.Units(input.Count(24));
        text = text.substr(0, text.find(u'\0'));
        format += Widened(conversion.PrintfFormat());
        // The precision cuts the text before the width pads it: "%5.2s" with "abc" gives three
        // spaces and "ab". Without a precision, INT_MAX leaves the text whole.
        expected += Padded(
            conversion,
            text.substr(0, Clamped(conversion.precision < 0 ? INT_MAX : conversion.precision)));
        ReadLiteral(input, format, expected);
        formatted.Format(format.c_str(), text.c_str());
    }
    FUZZ_CHECK(Same(formatted, expected), "Format gives what printf gives");
}

}  // namespace

// Keeps one string and its model through the whole input, so each check meets the text that
// earlier changes left behind. Only Change alters the pair, always both together; the searches and
// parts just read it, and CheckFormat works on texts of its own. Every pass draws at least the
// byte that chooses its check.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    Model model = input.Units(input.Count(64));
    CString string(model.data(), static_cast<int>(model.size()));
    FUZZ_CHECK(Same(string, model), "a counted text is taken whole, NULs and all");

    while (!input.AtEnd()) {
        switch (input.Byte() % 4) {
            case 0:
                CheckSearches(input, string, model);
                break;
            case 1:
                CheckParts(input, string, model);
                break;
            case 2:
                Change(input, string, model);
                break;
            default:
                CheckFormat(input);
                break;
        }
    }
    return 0;
}
