/*
 * Turns a catalog entry into a loaded plug-in. elf_problem checks the file's ELF identification,
 * header, program headers and extent against this host. open then dlopens the file and finds its
 * elab_funcs table, and load checks the table's filled slots against the entry before caching the
 * plug-in by entry name. A plug-in that fails any check is not cached, so a later load tries the
 * file again.
 */
#include "host/loader.h"

#include <dlfcn.h>
#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <type_traits>

namespace host {

namespace {

// This host's ELF class, byte order and machine: a plug-in must match all three.
#if defined(__LP64__)
constexpr unsigned char host_class = ELFCLASS64;
#else
constexpr unsigned char host_class = ELFCLASS32;
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char host_data = ELFDATA2LSB;
#else
constexpr unsigned char host_data = ELFDATA2MSB;
#endif
#if defined(__x86_64__)
constexpr std::uint16_t host_machine = EM_X86_64;
#elif defined(__i386__)
constexpr std::uint16_t host_machine = EM_386;
#elif defined(__aarch64__)
constexpr std::uint16_t host_machine = EM_AARCH64;
#else
// Elsewhere host_machine is EM_NONE, so elf_problem rejects every file whose header names a
// machine.
constexpr std::uint16_t host_machine = EM_NONE;
#endif

std::string machine_name(std::uint16_t machine) {
  switch (machine) {
    case EM_386:
      return "x86 (32-bit)";
    case EM_X86_64:
      return "x86-64";
    case EM_ARM:
      return "ARM";
    case EM_AARCH64:
      return "AArch64";
    case EM_RISCV:
      return "RISC-V";
    default:
      return "machine " + std::to_string(machine);
  }
}

std::string bits(unsigned char elf_class) {
  return elf_class == ELFCLASS64 ? "64-bit" : elf_class == ELFCLASS32 ? "32-bit" : "unknown-class";
}

// What makes the file unusable as a plug-in of this host, or "" when its ELF header and its
// program headers are sound. Checked before dlopen, which would otherwise map a truncated file
// or report a foreign one in the dynamic linker's terms.
std::string elf_problem(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened leaves the stream failed without end of file.
  if (!in.eof() && in.fail()) return "cannot read the file";
  // The EI_NIDENT identification bytes must be present before the magic, class and byte order are
  // read.
  if (bytes.size() < EI_NIDENT || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0) {
    return "not a shared library (no ELF header)";
  }
  const auto* ident = reinterpret_cast<const unsigned char*>(bytes.data());
  if (ident[EI_CLASS] != host_class) {
    // A 32-bit plug-in on a 64-bit host reads "a 32-bit plug-in; this host is 64-bit".
    return "a " + bits(ident[EI_CLASS]) + " plug-in; this host is " + bits(host_class);
  }
  if (ident[EI_DATA] != host_data) return "built for the other byte order";
  using Ehdr = std::conditional_t<host_class == ELFCLASS64, Elf64_Ehdr, Elf32_Ehdr>;
  using Phdr = std::conditional_t<host_class == ELFCLASS64, Elf64_Phdr, Elf32_Phdr>;
  if (bytes.size() < sizeof(Ehdr)) return "truncated in its ELF header";
  Ehdr header;
  // Copied out rather than cast, which reads the header from the raw bytes without relying on
  // their alignment.
  std::memcpy(&header, bytes.data(), sizeof header);
  if (header.e_machine != host_machine) {
    return "built for " + machine_name(header.e_machine) + "; this host is " +
           machine_name(host_machine);
  }
  // Only ET_DYN passes, so executables and relocatable objects are refused.
  if (header.e_type != ET_DYN)
    return "not a shared library (ELF type " + std::to_string(header.e_type) + ")";
  const std::uint64_t size = bytes.size();
  const auto truncated = [&](std::uint64_t needed) {
    return "truncated: " + std::to_string(size) + " bytes where its headers describe at least " +
           std::to_string(needed);
  };
  // Entries are read at sizeof(Phdr) strides, so any other entry size would misread them.
  if (header.e_phentsize != sizeof(Phdr) || header.e_phnum == 0) return "no program headers";
  const std::uint64_t headers_end =
      static_cast<std::uint64_t>(header.e_phoff) + std::uint64_t{header.e_phnum} * sizeof(Phdr);
  if (headers_end > size) return truncated(headers_end);
  // The section headers come last in a linked file: a copy cut short loses them first.
  const std::uint64_t sections_end = static_cast<std::uint64_t>(header.e_shoff) +
                                     std::uint64_t{header.e_shnum} * header.e_shentsize;
  if (sections_end > size) return truncated(sections_end);
  for (std::uint16_t k = 0; k < header.e_phnum; ++k) {
    Phdr segment;
    std::memcpy(&segment, bytes.data() + header.e_phoff + k * sizeof(Phdr), sizeof segment);
    const std::uint64_t end =
        static_cast<std::uint64_t>(segment.p_offset) + static_cast<std::uint64_t>(segment.p_filesz);
    // Only loaded and dynamic segments must lie within the file; other segment types go unchecked.
    if ((segment.p_type == PT_LOAD || segment.p_type == PT_DYNAMIC) && end > size) {
      return truncated(end);
    }
  }
  return "";
}

}  // namespace

// Sets one bit per non-null slot of the table, for load to compare with the catalog's mask.
unsigned filled_slots(const elab_funcs_table& table) {
  unsigned slots = 0;
  if (table.elab_desent) slots |= slot::elab_desent;
  if (table.usr_eval) slots |= slot::usr_eval;
  if (table.code_suprgs) slots |= slot::code_suprgs;
  if (table.ac_code_suprgs) slots |= slot::ac_code_suprgs;
  if (table.ams_elab_tavo) slots |= slot::ams_elab_tavo;
  if (table.ams_each_iter) slots |= slot::ams_each_iter;
  return slots;
}

std::string describe_slots(unsigned slots) {
  std::string text;
  // Lists the set bits 0 to 5 by position: mask 5 gives "0,2", and 0 gives "none".
  for (int i = 0; i < 6; ++i) {
    if ((slots & (1u << i)) == 0) continue;
    if (!text.empty()) text += ',';
    text += std::to_string(i);
  }
  return text.empty() ? "none" : text;
}

Plugin Loader::open(const std::filesystem::path& path, const std::string& name) {
  std::error_code error;
  // The error_code overload makes a path that cannot be inspected count as missing instead of
  // throwing.
  if (!std::filesystem::is_regular_file(path, error)) {
    throw LoadError(path.string() + ": no such plug-in file");
  }
  if (const std::string problem = elf_problem(path); !problem.empty()) {
    throw LoadError(path.string() + ": cannot load plug-in: " + problem);
  }
  // RTLD_NOW: a service the host does not provide fails here, not in the middle of a run.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // RTLD_LOCAL keeps the plug-in's symbols from resolving libraries loaded later, so plug-ins that
  // define the same names stay apart; a null handle takes its reason from dlerror.
  if (handle == nullptr) {
    const char* reason = dlerror();
    throw LoadError(path.string() + ": cannot load plug-in: " + (reason ? reason : "unknown"));
  }
  // elab_funcs names the table itself, so the symbol's address is the table.
  auto* table = static_cast<const elab_funcs_table*>(dlsym(handle, "elab_funcs"));
  if (table == nullptr) {
    dlclose(handle);
    throw LoadError(path.string() + ": not a plug-in: no elab_funcs");
  }
  return {name, path, table};
}

const Plugin& Loader::load(const CatalogEntry& entry) {
  if (auto it = loaded_.find(entry.name); it != loaded_.end()) return it->second;
  const std::string name(entry.name);
  // The file is the entry name plus ".so", in the loader's directory.
  Plugin plugin = open(directory_ / (name + ".so"), name);
  const auto problem = [&](const std::string& what) {
    return LoadError(plugin.path.string() + ": elab_funcs does not fit a " +
                     std::string(kind_name(entry.kind)) + " unit: " + what);
  };
  const unsigned slots = filled_slots(*plugin.table);
  // The mask must match exactly: a slot that is filled, or empty, against the catalog fails either
  // way.
  if (slots != entry.slots) {
    throw problem("slots " + describe_slots(slots) + " filled, expected " +
                  describe_slots(entry.slots));
  }
  if (const ams_elab_tavo_table* tavo = plugin.table->ams_elab_tavo) {
    // The first three tavo entries must be set and the last two must be null.
    if (!tavo->tavo[0] || !tavo->tavo[1] || !tavo->tavo[2] || tavo->tavo[3] || tavo->tavo[4]) {
      throw problem("ams__elab_tavo must hold three entries and two nulls");
    }
  }
  if (const ams_each_iter_table* iter = plugin.table->ams_each_iter) {
    if (!iter->each_iter || !iter->each_iter_ac || iter->unused) {
      throw problem("ams__each_iter_fct_t must hold two entries and a null");
    }
  }
  return loaded_.emplace(name, std::move(plugin)).first->second;
}

}  // namespace host
