// The Linux name mapping: every byte string, as a name or as a path, comes back from its Windows
// view unchanged, and a name's view holds nothing a Windows name cannot; the other conversions
// keep what they promise.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "ReferenceUtf.h"
#include "platform/linux/text/Names.h"
#include "tests/support/linux/StdText.h"

namespace {

bool HoldsNothingAWindowsNameCannot(const std::u16string& name)
{
    static const std::u16string kForbidden = u"\\/:*?\"<>|";
    for (char16_t c : name)
        if (c < 0x20 || kForbidden.find(c) != std::u16string::npos) return false;
    return true;
}

bool IsWellFormedUtf8(const std::string& bytes)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t i = 0, length; i < bytes.size(); i += length)
        if (!(length = reference::WellFormedLength(data + i, bytes.size() - i))) return false;
    return true;
}

bool HoldsLoneSurrogate(const std::u16string& text)
{
    bool lone = false;
    reference::ForEachCodePoint(
        text, [&lone](char32_t c) { lone = lone || (c >= 0xD800 && c < 0xE000); });
    return lone;
}

// A name is any bytes but '/' and NUL; a path is names joined by '/'.
void CheckNamesAndPaths(const std::string& bytes)
{
    std::string path = bytes.substr(0, bytes.find('\0'));
    const std::u16string view = Std(WindowsPathOf(TextOf(path)));
    FUZZ_CHECK(Std(LinuxPathOf(view.c_str())) == path, "a path round-trips");
    FUZZ_CHECK(Std(LinuxPathOf(view.data(), static_cast<int>(view.size()))) == path,
               "a path round-trips through a counted text");

    std::string name = path;
    for (char& byte : name)
        if (byte == '/') byte = '_';
    const std::u16string nameView = Std(WindowsPathOf(TextOf(name)));
    FUZZ_CHECK(Std(LinuxPathOf(nameView.c_str())) == name, "a name round-trips");
    FUZZ_CHECK(HoldsNothingAWindowsNameCannot(nameView), "a name's view is a Windows name");
    FUZZ_CHECK(nameView.size() <= name.size(), "a view is never longer than its bytes");
}

// Arguments keep every byte; text is strict UTF-8 both ways.
void CheckArgumentsAndText(const std::string& bytes)
{
    const std::u16string argument = Std(Utf16ArgumentOf(TextOf(bytes)));
    FUZZ_CHECK(Std(Utf8ArgumentOf(argument.data(), static_cast<int>(argument.size()))) == bytes,
               "an argument round-trips");

    const std::u16string text = Std(Utf16Of(TextOf(bytes)));
    FUZZ_CHECK(!HoldsLoneSurrogate(text), "text converts to well-formed UTF-16");
    const std::string back = Std(Utf8Of(text.data(), static_cast<int>(text.size())));
    FUZZ_CHECK(IsWellFormedUtf8(back), "text converts to well-formed UTF-8");
    if (IsWellFormedUtf8(bytes)) FUZZ_CHECK(back == bytes, "well-formed text round-trips");
}

// From the Windows side any UTF-16 maps to some Linux path, and that path is a fixed point.
void CheckAnyWindowsPath(const std::u16string& units)
{
    const std::string path = Std(LinuxPathOf(units.data(), static_cast<int>(units.size())));
    const std::u16string view = Std(WindowsPathOf(TextOf(path)));
    FUZZ_CHECK(Std(LinuxPathOf(view.data(), static_cast<int>(view.size()))) == path,
               "a mapped path is stable");
    const std::string text = Std(Utf8Of(units.data(), static_cast<int>(units.size())));
    FUZZ_CHECK(IsWellFormedUtf8(text), "any UTF-16 converts to well-formed UTF-8");
    if (!HoldsLoneSurrogate(units))
        FUZZ_CHECK(Std(Utf16Of(TextOf(text))) == units, "well-formed UTF-16 round-trips");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckNamesAndPaths(bytes);
    CheckArgumentsAndText(bytes);
    FuzzInput input(data, size);
    CheckAnyWindowsPath(input.Units(size / 2));
    return 0;
}
