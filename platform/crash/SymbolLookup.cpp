// The name of the function an address lies in, found from inside a signal handler.
#include "platform/crash/SymbolLookup.h"

#include "platform/crash/SignalSafeWriter.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The loaded file that holds an address: its path and load bias, filled by the callback.
struct LoadedFile {
    // Set by the caller before the walk; the other fields are filled only when a segment matches.
    uintptr_t address = 0;
    uintptr_t bias = 0;
    const char* path = nullptr;
    bool found = false;
};

// Called by dl_iterate_phdr for one loaded file at a time, with the LoadedFile as data. A return
// of 1 ends the walk, 0 goes on to the next file.
int FindLoadedFile(dl_phdr_info* info, size_t, void* data)
{
    auto* file = static_cast<LoadedFile*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD)
            continue;
        const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        // Subtracting after the first test avoids the overflow that start + p_memsz could have.
        // The memory size also covers the zero-filled tail that is not in the file.
        if (file->address >= start && file->address - start < segment.p_memsz) {
            file->bias = info->dlpi_addr;
            // The program itself has no name in the list.
            file->path = info->dlpi_name && info->dlpi_name[0] ? info->dlpi_name : "/proc/self/exe";
            file->found = true;
            return 1;
        }
    }
    return 0;
}

// A mapped file, unmapped and closed when it goes.
class CMappedFile {
public:
    // Any failure leaves m_bytes null, which makes At return null, so users need no separate check
    // that the file opened.
    explicit CMappedFile(const char* path)
    {
        m_fd = open(path, O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (m_fd < 0 || fstat(m_fd, &info) != 0 || info.st_size <= 0)
            return;
        void* bytes = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, m_fd, 0);
        if (bytes == MAP_FAILED)
            return;
        m_bytes = static_cast<const unsigned char*>(bytes);
        m_size = static_cast<size_t>(info.st_size);
    }
    ~CMappedFile()
    {
        if (m_bytes)
            munmap(const_cast<unsigned char*>(m_bytes), m_size);
        if (m_fd >= 0)
            close(m_fd);
    }
    // A copy would unmap and close the same file a second time.
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    // The bytes at offset when count items of size fit inside the file; else null.
    const void* At(uint64_t offset, uint64_t count, uint64_t size) const
    {
        // Divides instead of multiplying, since count * size from a damaged header could overflow.
        // With 1000 bytes, offset 900 and items of 24, 100 / 24 = 4 items fit and a fifth is
        // refused. The offset test comes first so that m_size - offset cannot wrap.
        if (!m_bytes || offset > m_size || (size && count > (m_size - offset) / size))
            return nullptr;
        return m_bytes + offset;
    }

private:
    int m_fd = -1;
    const unsigned char* m_bytes = nullptr;
    size_t m_size = 0;
};

// The symbol table of one type and its string table, or false.
bool FindTable(const CMappedFile& file, const ElfW(Ehdr) & header, uint32_t type, const ElfW(Sym) * *symbols,
               uint64_t* count, const char** strings, uint64_t* stringsSize)
{
    const auto* sections = static_cast<const ElfW(Shdr)*>(file.At(header.e_shoff, header.e_shnum, sizeof(ElfW(Shdr))));
    // The array is indexed with this build's section header size, so the file must use the same
    // one.
    if (!sections || header.e_shentsize != sizeof(ElfW(Shdr)))
        return false;
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        const ElfW(Shdr)& table = sections[i];
        // For a symbol table sh_link is the index of its string table's section; it is checked
        // here because it indexes sections below.
        if (table.sh_type != type || table.sh_entsize != sizeof(ElfW(Sym)) || table.sh_link >= header.e_shnum)
            continue;
        const ElfW(Shdr)& names = sections[table.sh_link];
        *count = table.sh_size / sizeof(ElfW(Sym));
        *symbols = static_cast<const ElfW(Sym)*>(file.At(table.sh_offset, *count, sizeof(ElfW(Sym))));
        *strings = static_cast<const char*>(file.At(names.sh_offset, names.sh_size, 1));
        *stringsSize = names.sh_size;
        // The first matching section decides, even if its ranges fall outside the file. The
        // pointers lead into the mapping and last only as long as the CMappedFile.
        return *symbols && *strings;
    }
    return false;
}

}  // namespace

// Finds the loaded file, maps it, picks a symbol table and scans it for the nearest function. name
// and offset are written only on success.
bool LookupSymbol(uintptr_t address, char* name, size_t size, uintptr_t* offset)
{
    LoadedFile loaded;
    loaded.address = address;
    dl_iterate_phdr(FindLoadedFile, &loaded);
    if (!loaded.found)
        return false;
    const CMappedFile file(loaded.path);
    const auto* header = static_cast<const ElfW(Ehdr)*>(file.At(0, 1, sizeof(ElfW(Ehdr))));
    if (!header || header->e_ident[EI_MAG0] != ELFMAG0 || header->e_ident[EI_MAG1] != ELFMAG1 ||
        header->e_ident[EI_MAG2] != ELFMAG2 || header->e_ident[EI_MAG3] != ELFMAG3)
        return false;
    const ElfW(Sym)* symbols = nullptr;
    const char* strings = nullptr;
    uint64_t count = 0, stringsSize = 0;
    if (!FindTable(file, *header, SHT_SYMTAB, &symbols, &count, &strings, &stringsSize) &&
        !FindTable(file, *header, SHT_DYNSYM, &symbols, &count, &strings, &stringsSize))
        return false;
    // Symbol values are addresses before loading, so the load bias comes off first. With bias
    // 0x7f0000000000, address 0x7f0000001234 becomes 0x1234, and a function at 0x1200 gives offset
    // 0x34.
    const uintptr_t target = address - loaded.bias;
    const ElfW(Sym)* best = nullptr;
    for (uint64_t i = 0; i < count; ++i) {
        const ElfW(Sym)& symbol = symbols[i];
        const unsigned kind = ELF64_ST_TYPE(symbol.st_info);
        // The table need not be sorted by address, so the whole of it is scanned and the highest
        // start not above the target wins; among equal starts the first stays. The symbol's size
        // is not consulted, so an address past a function's end still gets its name.
        if ((kind != STT_FUNC && kind != STT_GNU_IFUNC) || symbol.st_shndx == SHN_UNDEF || symbol.st_value > target ||
            symbol.st_name >= stringsSize || (best && symbol.st_value <= best->st_value))
            continue;
        best = &symbol;
    }
    if (!best)
        return false;
    // The name's end must lie inside the string table.
    const char* text = strings + best->st_name;
    size_t length = 0;
    while (best->st_name + length < stringsSize && text[length])
        ++length;
    if (best->st_name + length >= stringsSize)
        return false;
    // Copied while the file is still mapped, because text points into it.
    CopyText(name, size, text);
    *offset = target - best->st_value;
    return true;
}
