/*
 * Loads the resources embedded in the built program, so that tests can examine what the program
 * really carries. The constructor reads the executable, cuts out the bytes between two marker
 * symbols and opens them as a resource module. Each step depends on the one before, and the first
 * to fail leaves a message in m_failure and ends the work.
 */
#include "BuiltProgram.h"

#include <elf.h>
#include <link.h>

#include <cstring>

#include "TestFiles.h"
#include "TestProcess.h"
#include "platform/linux/resources/ResourceModules.h"

// Owns the module that m_module refers to, so the handle is good only while this owner exists.
struct CBuiltProgramResources::Storage {
    std::unique_ptr<ResourceModuleOwner> module;
};

namespace {

template <class Record>
bool RecordAt(const std::string& file, size_t offset, Record& record)
{
    // Testing the offset first keeps the subtraction from wrapping. The record is then copied out,
    // since its place in the string need not be aligned for its type.
    if (offset > file.size() || file.size() - offset < sizeof record) return false;
    std::memcpy(&record, file.data() + offset, sizeof record);
    return true;
}

// The file offset of a symbol's address, through the section that holds it.
bool FileOffsetOfSymbol(const std::string& file, const ElfW(Ehdr) & header,
                        const ElfW(Sym) & symbol, size_t& offset)
{
    ElfW(Shdr) section;
    // The upper bound also turns away reserved indexes such as SHN_ABS, which name no section.
    if (symbol.st_shndx == SHN_UNDEF || symbol.st_shndx >= header.e_shnum) return false;
    if (!RecordAt(file, header.e_shoff + symbol.st_shndx * sizeof section, section)) return false;
    if (symbol.st_value < section.sh_addr) return false;
    // For example, a section at address 0x4000 and file offset 0x3000 puts a symbol of value
    // 0x4010 at offset 0x3010.
    offset = section.sh_offset + (symbol.st_value - section.sh_addr);
    return offset <= file.size();
}

// The bytes between the symbols norbe_resources_begin and norbe_resources_end of an ELF file.
bool EmbeddedResources(const std::string& file, std::string& resources, std::string& failure)
{
    ElfW(Ehdr) header;
    if (!RecordAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        failure = "not an ELF file";
        return false;
    }
    size_t begin = 0, end = 0;
    bool haveBegin = false, haveEnd = false;
    for (size_t i = 0; i < header.e_shnum; ++i) {
        ElfW(Shdr) symbols, names;
        if (!RecordAt(file, header.e_shoff + i * sizeof symbols, symbols)) break;
        // Only the full symbol table is searched; a stripped program lacks it and so ends in the
        // failure below.
        if (symbols.sh_type != SHT_SYMTAB) continue;
        // For a symbol table, sh_link is the index of the section that holds its names.
        if (!RecordAt(file, header.e_shoff + symbols.sh_link * sizeof names, names)) break;
        for (size_t at = 0; at + sizeof(ElfW(Sym)) <= symbols.sh_size; at += sizeof(ElfW(Sym))) {
            ElfW(Sym) symbol;
            if (!RecordAt(file, symbols.sh_offset + at, symbol)) break;
            const size_t nameAt = names.sh_offset + symbol.st_name;
            // With the start inside the file, strcmp stops at the latest at the string's own
            // closing NUL.
            if (nameAt >= file.size()) continue;
            const char* name = file.c_str() + nameAt;
            if (std::strcmp(name, "norbe_resources_begin") == 0)
                haveBegin = FileOffsetOfSymbol(file, header, symbol, begin);
            if (std::strcmp(name, "norbe_resources_end") == 0)
                haveEnd = FileOffsetOfSymbol(file, header, symbol, end);
        }
    }
    // Equal offsets pass here and give an empty resource string, which is left for the module
    // loader to judge.
    if (!haveBegin || !haveEnd || end < begin) {
        failure = "no norbe_resources_begin/end symbols in the program";
        return false;
    }
    resources = file.substr(begin, end - begin);
    return true;
}

}  // namespace

CBuiltProgramResources::CBuiltProgramResources() : m_storage(new Storage)
{
    const std::string file = ReadBytes(NorbeExecutable());
    std::string resources;
    if (file.empty()) {
        m_failure = "cannot read " + Narrow(NorbeExecutable());
        return;
    }
    if (!EmbeddedResources(file, resources, m_failure)) return;
    m_storage->module.reset(new ResourceModuleOwner(resources.data(), resources.size()));
    m_module = m_storage->module->Get();
    if (!m_module)
        m_failure = "the embedded resources are not a well-formed .res (error " +
                    std::to_string(GetLastError()) + ")";
}

CBuiltProgramResources::~CBuiltProgramResources() = default;
