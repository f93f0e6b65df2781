// The Linux layer's resource lookup on modules made from .res bytes built in code: what it
// refuses, what it finds in which language, and that no input makes it read out of bounds
// (this program runs under AddressSanitizer).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ResBuilder.h"
#include "platform/linux/resources/ResourceModules.h"

// The .res this program embeds.
extern "C" const BYTE norbe_resources_begin[];
extern "C" const BYTE norbe_resources_end[];

namespace {

// The low ten bits of a language are the primary language and the upper six the sublanguage:
// 0x0419 is primary 0x19, sublanguage 1. The language cases rely on this with 0x0019 and 0x0819,
// which share that primary.
constexpr WORD kNeutral = 0x0000;
constexpr WORD kEnglish = 0x0409;
constexpr WORD kGerman = 0x0407;
constexpr WORD kFrench = 0x040C;
constexpr WORD kRussian = 0x0419;

std::string Data(const char* text) { return std::string(text); }

// The language of the resource a lookup finds, or 0xFFFF for none.
WORD FoundLanguage(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language)
{
    HRSRC resource = FindResourceExW(module, type, name, language);
    if (!resource) return 0xFFFF;
    const auto* data = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    // Each fixture's data is its language, as four hex digits.
    return static_cast<WORD>(
        std::strtoul(std::string(data, SizeofResource(module, resource)).c_str(), nullptr, 16));
}

std::string LanguageData(WORD language)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", language);
    return text;
}

// Sets LC_ALL for one scope, and puts back what was there.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* locale)
    {
        const char* old = std::getenv("LC_ALL");
        m_hadOld = old != nullptr;
        // Copied before the setenv below, which may invalidate the pointer getenv gave.
        if (old) m_old = old;
        ::setenv("LC_ALL", locale, 1);
    }
    ~ScopedLocale()
    {
        if (m_hadOld)
            ::setenv("LC_ALL", m_old.c_str(), 1);
        else
            ::unsetenv("LC_ALL");
    }

private:
    bool m_hadOld = false;
    std::string m_old;
};

TEST(ResourceModule, RefusesBytesThatAreNoResFile)
{
    const std::string good = ResBuilder().Add(6, 1, kRussian, StringBlock({u"", u"a"})).Bytes();
    // Overwrites four bytes in place, so the length and the other fields stay as they were. In an
    // entry the data size is at offset 0 and the header size at offset 4.
    const auto withDword = [&good](size_t offset, uint32_t value) {
        std::string bytes = good;
        bytes.replace(offset, 4, LittleEndian32(value));
        return bytes;
    };
    constexpr size_t kEntry = 32;  // the first real entry, after the marker
    // Near 4 GiB the danger is wrapping: 0xFFFFFFF0 plus the 64 bytes of marker and entry header
    // is 0x30 in 32 bits, which looks as if it fits. In the row without a NUL the 32-byte header
    // has room for 12 characters after its two sizes, and the text runs on beyond it. In the last
    // row 8 bytes of sizes, 16 of type name and 4 of numeric name use 28 of the 32, leaving 4 for
    // fixed fields that need 16.
    const struct {
        const char* what;
        std::string bytes;
    } kCases[] = {
        {"nothing", ""},
        {"a header cut short", good.substr(0, 20)},
        {"no marker first", ResEntry(6, 1, kRussian, "abcd")},
        {"marker with data", ResEntry(0, 0, 0, "abcd") + good.substr(kEntry)},
        {"header size below the smallest header", withDword(kEntry + 4, 28)},
        {"header size not a multiple of four", withDword(kEntry + 4, 34)},
        {"header size beyond the end", withDword(kEntry + 4, 0x10000)},
        {"data size beyond the end", withDword(kEntry, static_cast<uint32_t>(good.size()))},
        {"data size near 4 GiB", withDword(kEntry, 0xFFFFFFF0u)},
        {"bytes left over that hold no header", good + std::string(4, '\0')},
        {"a type name without its NUL", good.substr(0, kEntry) + LittleEndian32(0) +
                                            LittleEndian32(32) +
                                            Utf16Bytes(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ")},
        {"names that leave no room for the fixed fields",
         good.substr(0, kEntry) + LittleEndian32(0) + LittleEndian32(32) + Utf16Bytes(u"ABCDEFG") +
             LittleEndian16(0) + LittleEndian16(0xFFFF) + LittleEndian16(1) + std::string(8, '\0')},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Cleared for each row, so the code checked below comes from this load and not from the
        // row before.
        SetLastError(0);
        EXPECT_FALSE(LoadResourceModule(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
    }
    ResourceModuleOwner accepted(good.data(), good.size());
    EXPECT_TRUE(accepted.Get());
    const std::string unpadded = good.substr(0, good.size() - 2);  // last padding missing
    ResourceModuleOwner cut(unpadded.data(), unpadded.size());
    EXPECT_TRUE(cut.Get()) << "a file cut inside the last entry's padding";
}

TEST(ResourceModule, WithoutResourcesFindsNoneAndSaysSo)
{
    const std::string bytes = ResBuilder().Bytes();
    ResourceModuleOwner empty(bytes.data(), bytes.size());
    ASSERT_TRUE(empty.Get());
    SetLastError(0);
    EXPECT_FALSE(FindResourceW(empty.Get(), MAKEINTRESOURCEW(1), RT_STRING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
}

TEST(ResourceModule, HandlesThatAreNoneFail)
{
    const std::string bytes = ResBuilder().Add(6, 1, kRussian, StringBlock({u"", u"a"})).Bytes();
    // Two modules from the same bytes: their contents are equal, so a resource handle has to be
    // tied to its module to be told apart.
    ResourceModuleOwner first(bytes.data(), bytes.size());
    ResourceModuleOwner second(bytes.data(), bytes.size());
    HRSRC ofFirst = FindResourceW(first.Get(), MAKEINTRESOURCEW(1), RT_STRING);
    ASSERT_TRUE(ofFirst);

    const auto expectInvalid = [](const char* what, bool failed) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(failed);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    };
    int local = 0;
    HMODULE bogus = reinterpret_cast<HMODULE>(&local);
    expectInvalid("find in no module", !FindResourceW(bogus, MAKEINTRESOURCEW(1), RT_STRING));
    expectInvalid("another module's resource", !LoadResource(second.Get(), ofFirst));
    expectInvalid("size of another module's resource", SizeofResource(second.Get(), ofFirst) == 0);
    expectInvalid(
        "a resource handle that is none",
        !LoadResource(first.Get(), reinterpret_cast<HRSRC>(reinterpret_cast<char*>(ofFirst) + 1)));
    expectInvalid("free the program", !FreeResourceModule(GetModuleHandleW(nullptr)));
    expectInvalid("free no module", !FreeResourceModule(bogus));

    // A bare handle instead of an owner, because the test frees it itself and goes on using the
    // stale value. Both later calls have to fail without reading freed memory, which
    // AddressSanitizer would report.
    HMODULE freed = LoadResourceModule(bytes.data(), bytes.size());
    ASSERT_TRUE(FreeResourceModule(freed));
    expectInvalid("free twice", !FreeResourceModule(freed));
    expectInvalid("find in a freed module", !FindResourceW(freed, MAKEINTRESOURCEW(1), RT_STRING));
}

TEST(FindResource, TakesNamesAsWindowsDoes)
{
    const std::string bytes = ResBuilder()
                                  .Add(u"CONFIG", u"MAIN", kNeutral, Data("text names"))
                                  .Add(10, 300, kNeutral, Data("number names"))
                                  .Bytes();
    ResourceModuleOwner module(bytes.data(), bytes.size());
    // The "#" rows pin down the parsing: leading zeros are accepted, trailing letters are not, and
    // 65836, which is 65536 + 300, must not be cut down to 300.
    const struct {
        LPCWSTR type;
        LPCWSTR name;
        const char* data;  // null: not found
    } kCases[] = {
        {u"CONFIG", u"MAIN", "text names"},
        {u"config", u"Main", "text names"},  // letter case does not count
        {u"CONFIG", u"MAI", nullptr},
        {u"CONFIG", u"MAINS", nullptr},
        {MAKEINTRESOURCEW(10), MAKEINTRESOURCEW(300), "number names"},
        {u"#10", u"#300", "number names"},  // "#n" is the number n
        {u"#10", u"#0300", "number names"},
        {u"#10", u"#300x", nullptr},
        {u"#10", u"#65836", nullptr},  // not the number 300 again, 16 bits on
        {MAKEINTRESOURCEW(10), MAKEINTRESOURCEW(301), nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string("expecting ") + (c.data ? c.data : "none"));
        // The name comes before the type here, the reverse of FindResourceExW; swapping them still
        // compiles, as both are LPCWSTR.
        HRSRC resource = FindResourceW(module.Get(), c.name, c.type);
        if (!c.data) {
            EXPECT_FALSE(resource);
            continue;
        }
        ASSERT_TRUE(resource);
        const auto* data =
            static_cast<const char*>(LockResource(LoadResource(module.Get(), resource)));
        EXPECT_EQ(std::string(data, SizeofResource(module.Get(), resource)), c.data);
    }
}

TEST(FindResource, ChoosesTheLanguageAsWindowsDoes)
{
    // Read together, the rows give the order for a neutral request: neutral, the user's language
    // (exact or primary alone), English, then the first stored. A request for a specific language
    // has no such fallback: 0x0819 shares primary language 0x19 with kRussian and is still not
    // found.
    const struct {
        const char* what;
        std::vector<WORD> stored;
        const char* locale;
        WORD wanted;
        WORD found;  // 0xFFFF: none
    } kCases[] = {
        {"the one language there is", {kRussian}, "de_DE.UTF-8", kNeutral, kRussian},
        {"neutral before the user's", {kRussian, kNeutral}, "ru_RU.UTF-8", kNeutral, kNeutral},
        {"the user's before English", {kEnglish, kRussian}, "ru_RU.UTF-8", kNeutral, kRussian},
        {"English failing the user's", {kGerman, kEnglish, kRussian}, "fr_FR", kNeutral, kEnglish},
        {"the user's primary language", {kEnglish, 0x0019}, "ru_RU", kNeutral, 0x0019},
        {"the first found at last", {kGerman, kFrench}, "C", kNeutral, kGerman},
        {"a C locale names no language", {kRussian, kEnglish}, "C", kNeutral, kEnglish},
        {"the language asked for", {kGerman, kFrench}, "C", kFrench, kFrench},
        {"only the language asked for", {kGerman}, "C", kRussian, 0xFFFF},
        {"not another sublanguage", {0x0819}, "C", kRussian, 0xFFFF},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        ResBuilder builder;
        for (WORD language : c.stored)
            builder.Add(6, 1, language, LanguageData(language));
        const std::string bytes = builder.Bytes();
        ResourceModuleOwner module(bytes.data(), bytes.size());
        // Changed from row to row within one process, so a lookup that kept the first locale it
        // saw would fail here.
        ScopedLocale locale(c.locale);
        SetLastError(0);
        EXPECT_EQ(FoundLanguage(module.Get(), RT_STRING, MAKEINTRESOURCEW(1), c.wanted), c.found);
        if (c.found == 0xFFFF) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));
        }
    }
}

TEST(FindResource, NamesWhatIsMissing)
{
    const std::string bytes = ResBuilder().Add(6, 1, kRussian, StringBlock({u"", u"a"})).Bytes();
    ResourceModuleOwner module(bytes.data(), bytes.size());
    SetLastError(0);
    EXPECT_FALSE(FindResourceW(module.Get(), MAKEINTRESOURCEW(2), RT_STRING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    // No reset is needed between the lookups: the last code was for a missing name, so seeing the
    // one for a missing type proves it was set anew.
    EXPECT_FALSE(FindResourceW(module.Get(), MAKEINTRESOURCEW(1), RT_MENU));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

TEST(LoadString, ReadsOnlyWhatTheBlockHolds)
{
    // Slot 1 claims more characters than the block has: it and every later slot are unreadable.
    const std::string overlong = LittleEndian16(0) + LittleEndian16(200) + Utf16Bytes(u"abc");
    // A string's block is id / 16 + 1 and its slot id % 16. Block 1 covers ids 0 to 15, and its
    // slot 1 claims 200 characters, 400 bytes, where 6 follow.
    const std::string bytes = ResBuilder()
                                  .Add(6, 1, kNeutral, overlong)
                                  .Add(6, 2, kNeutral, StringBlock({u"sixteen"}))
                                  .Add(6, 3, kNeutral, std::string("\x05", 1))  // half a length
                                  .Bytes();
    ResourceModuleOwner module(bytes.data(), bytes.size());
    WCHAR buffer[32];
    // Id 16 is block 2, slot 0, and "sixteen" has 7 characters; 17 is the empty slot after it. Id
    // 32 falls in block 3, whose single byte cannot hold a two-byte length. An empty slot and an
    // unreadable one both give 0 and the same error.
    const struct {
        UINT id;
        int result;
    } kCases[] = {{0, 0}, {1, 0}, {2, 0}, {16, 7}, {17, 0}, {32, 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE("string " + std::to_string(c.id));
        SetLastError(0);
        EXPECT_EQ(LoadStringW(module.Get(), c.id, buffer, 32), c.result);
        if (c.result == 0) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
        }
    }
    SetLastError(0);
    EXPECT_EQ(LoadStringW(module.Get(), 16, nullptr, 32), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A mark that the call has to overwrite, so the zero checked below is known to be written by
    // it.
    buffer[0] = u'#';
    EXPECT_EQ(LoadStringW(module.Get(), 16, buffer, 1), 0);
    EXPECT_EQ(buffer[0], 0) << "a buffer of one holds just the NUL";
}

// Types, names and languages as the enumeration gives them, one line each.
std::vector<std::string> Enumerated(HMODULE module)
{
    std::vector<std::string> lines;
    // The callbacks must be plain functions and cannot capture lines, so the vector's address
    // travels as the LONG_PTR through the three levels: types, names, languages. The walk is over
    // before lines goes out of scope.
    struct Walk {
        static std::string KeyText(LPCWSTR key)
        {
            // Checked before the key is read as text: a numeric key is the number itself in place
            // of a pointer, and reading through it would crash.
            if (IS_INTRESOURCE(key))
                return std::to_string(LOWORD(reinterpret_cast<ULONG_PTR>(key)));
            std::string text;
            for (; *key; ++key)
                text.push_back(static_cast<char>(*key));
            return text;
        }
        static BOOL CALLBACK Type(HMODULE m, LPWSTR type, LONG_PTR lines)
        {
            // The inner walk's result is handed on, so a failure or stop further down also ends
            // the outer walk and shows in the check on EnumResourceTypesW.
            return EnumResourceNamesW(m, type, &Walk::Name, lines);
        }
        static BOOL CALLBACK Name(HMODULE m, LPCWSTR type, LPWSTR name, LONG_PTR lines)
        {
            return EnumResourceLanguagesW(m, type, name, &Walk::Language, lines);
        }
        static BOOL CALLBACK Language(HMODULE m, LPCWSTR type, LPCWSTR name, WORD language,
                                      LONG_PTR lines)
        {
            // A callback may look resources up itself.
            EXPECT_TRUE(FindResourceExW(m, type, name, language));
            reinterpret_cast<std::vector<std::string>*>(lines)->push_back(
                KeyText(type) + " " + KeyText(name) + " " + std::to_string(language));
            return TRUE;
        }
    };
    EXPECT_TRUE(EnumResourceTypesW(module, &Walk::Type, reinterpret_cast<LONG_PTR>(&lines)));
    return lines;
}

TEST(EnumResources, GoesInTheOrderOfAWindowsResourceDirectory)
{
    // Stored in an order that differs from the expected one at each level. Text keys come first,
    // compared without case, so alpha precedes ZETA although 'Z' is the smaller code; numbers
    // follow in ascending order, and 0x0409 (1033) comes before 0x0419 (1049).
    const std::string bytes = ResBuilder()
                                  .Add(6, 2, kRussian, "")
                                  .Add(u"ZETA", 1, kNeutral, "")
                                  .Add(6, 1, kRussian, "")
                                  .Add(6, 1, kEnglish, "")
                                  .Add(u"alpha", u"b", kNeutral, "")
                                  .Add(u"alpha", u"A", kNeutral, "")
                                  .Add(3, 7, kNeutral, "")
                                  .Bytes();
    ResourceModuleOwner module(bytes.data(), bytes.size());
    const std::vector<std::string> expected = {
        "alpha A 0", "alpha b 0", "ZETA 1 0", "3 7 0", "6 1 1033", "6 1 1049", "6 2 1049",
    };
    EXPECT_EQ(Enumerated(module.Get()), expected);
}

// Names that differ only in case are one name to a lookup: the walk gives each once, spelled as
// the file first spells it, however many there are; an empty name is walked like any other.
TEST(EnumResources, GivesEachNameOnceAsTheFileFirstSpellsIt)
{
    ResBuilder res;
    std::vector<std::u16string> spellings;
    for (int round = 0; round < 3; ++round)
        for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
            // In the first round even digits get N and odd ones n; the other two rounds swap them.
            // The file thus starts with N0, n1, N2, and the later n0, N1, n2 must be recognised as
            // the same names.
            const bool upperFirst = (digit - u'0') % 2 == 0;
            spellings.push_back({(round == 0) == upperFirst ? u'N' : u'n', digit});
        }
    for (const std::u16string& name : spellings)
        res.Add(3, name.c_str(), kNeutral, "");
    // Added last yet expected first, since an empty text sorts before any other; its line has
    // nothing between the two spaces.
    res.Add(3, u"", kNeutral, "");
    const std::string bytes = res.Bytes();
    ResourceModuleOwner module(bytes.data(), bytes.size());

    std::vector<std::string> expected = {"3  0"};
    for (char digit = '0'; digit <= '9'; ++digit)
        expected.push_back(std::string("3 ") + ((digit - '0') % 2 == 0 ? 'N' : 'n') + digit + " 0");
    EXPECT_EQ(Enumerated(module.Get()), expected);
}

TEST(EnumResources, StopsWhenTheCallbackSaysSo)
{
    // Two types, so that a walk ignoring the callback's FALSE would make a second call and show in
    // the count.
    const std::string bytes = ResBuilder().Add(3, 1, kNeutral, "").Add(6, 1, kNeutral, "").Bytes();
    ResourceModuleOwner module(bytes.data(), bytes.size());
    int calls = 0;
    struct Stop {
        static BOOL CALLBACK Type(HMODULE, LPWSTR, LONG_PTR calls)
        {
            ++*reinterpret_cast<int*>(calls);
            return FALSE;
        }
    };
    SetLastError(0);
    EXPECT_FALSE(EnumResourceTypesW(module.Get(), &Stop::Type, reinterpret_cast<LONG_PTR>(&calls)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_ENUM_USER_STOP));
    EXPECT_EQ(calls, 1);
}

// Uses every service on a module, as a program would, whatever the module holds.
void UseEverything(HMODULE module)
{
    struct Walk {
        static BOOL CALLBACK Type(HMODULE m, LPWSTR type, LONG_PTR)
        {
            // The result is dropped, unlike in Enumerated, so that trouble within one type does
            // not keep the rest from being tried.
            EnumResourceNamesW(m, type, &Walk::Name, 0);
            return TRUE;
        }
        static BOOL CALLBACK Name(HMODULE m, LPCWSTR type, LPWSTR name, LONG_PTR)
        {
            HRSRC resource = FindResourceW(m, name, type);
            // Volatile makes each read really happen: the sum is thrown away, and without it the
            // compiler could drop the loop and AddressSanitizer would have nothing to check.
            const auto* data =
                static_cast<const volatile BYTE*>(LockResource(LoadResource(m, resource)));
            const DWORD size = SizeofResource(m, resource);
            unsigned sum = 0;
            for (DWORD i = 0; i < size; ++i)
                sum += data[i];  // every byte is readable
            (void)sum;
            LoadIconW(m, name);
            if (HMENU menu = LoadMenuW(m, name)) DestroyMenu(menu);
            return TRUE;
        }
    };
    EnumResourceTypesW(module, &Walk::Type, 0);
    WCHAR buffer[8];
    // Ids 0 to 47 cover string blocks 1 to 3, and a buffer of eight characters also makes longer
    // strings be cut.
    for (UINT id = 0; id < 48; ++id)
        LoadStringW(module, id, buffer, 8);
}

TEST(ResourceModule, SurvivesEveryCutAndDamageOfARealResFile)
{
    // This program's own .res (the program's resources and a menu): every kind the layer reads.
    const std::string bytes(reinterpret_cast<const char*>(norbe_resources_begin),
                            static_cast<size_t>(norbe_resources_end - norbe_resources_begin));
    // Without this an empty or tiny embedded file would let the loops below pass with hardly
    // anything tested.
    ASSERT_GT(bytes.size(), 1000u);
    for (size_t length = 0; length <= bytes.size(); ++length) {
        // A copy of its own and not a shorter length over bytes, so reading beyond the cut leaves
        // this string instead of landing on the real bytes that follow.
        const std::string cut = bytes.substr(0, length);
        ResourceModuleOwner module(cut.data(), cut.size());
        if (module.Get()) UseEverything(module.Get());
    }
    unsigned seed = 12345;
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = bytes;
        // One to four bytes are written, and their kind changes with round % 3; as 3 and 4 share
        // no factor, 12 rounds go through each pairing. Round 5, for example, writes 2 values from
        // the generator.
        for (int flips = 0; flips < 1 + round % 4; ++flips) {
            seed = seed * 1103515245u + 12345u;
            // The lowest bits of this kind of generator repeat after short cycles, so they are
            // shifted out before the position is taken.
            const size_t at = (seed >> 8) % damaged.size();
            damaged[at] = static_cast<char>(round % 3 == 0   ? 0xFF
                                            : round % 3 == 1 ? 0
                                                             : (seed >> 20));
        }
        ResourceModuleOwner module(damaged.data(), damaged.size());
        if (module.Get()) UseEverything(module.Get());
    }
}

}  // namespace
