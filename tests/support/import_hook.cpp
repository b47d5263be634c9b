/*
 * Redirects one imported function of a loaded module by exchanging a pointer in its import table.
 * The constructor walks the module's mapped PE headers to the slot, keeps the old pointer and
 * writes the replacement; the destructor writes the old pointer back. Calls that do not go through
 * this table, such as those by way of GetProcAddress, are unaffected. Hooks on the same slot must
 * end in reverse order, as each restores what it found.
 */
#include "tests/support/import_hook.h"

#include <cstdint>
#include <cstring>

namespace page_support {

namespace {

// The import table slot through which module calls function of
// importedModule; null when the module imports no such function by name.
void** importSlot(HMODULE module, const char* importedModule, const char* function)
{
    auto* base = reinterpret_cast<uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (!module || dos->e_magic != IMAGE_DOS_SIGNATURE)
        return nullptr;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress)
        return nullptr;
    // The descriptors end with one whose Name is zero.
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         entry->Name; ++entry) {
        if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), importedModule) != 0)
            continue;
        // Loading overwrites FirstThunk's entries with addresses, while OriginalFirstThunk's still
        // lead to the names. The two arrays run in parallel, so the name at index 3 belongs to the
        // slot at index 3.
        const DWORD namesAt = entry->OriginalFirstThunk ? entry->OriginalFirstThunk
                                                        : entry->FirstThunk;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + namesAt);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
}

// Writes value into a slot of a table the loader may have made read-only.
bool writeSlot(void** slot, void* value)
{
    DWORD protection = 0;
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection))
        return false;
    *slot = value;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
    return true;
}

}  // namespace

ImportHook::ImportHook(HMODULE module, const char* importedModule, const char* function,
                       void* replacement)
{
    void** found = importSlot(module, importedModule, function);
    if (!found)
        return;
    void* original = *found;
    // The members are set once the write has succeeded; otherwise installed() stays false and the
    // destructor leaves the table alone.
    if (writeSlot(found, replacement)) {
        slot = found;
        originalFunction = original;
    }
}

ImportHook::~ImportHook()
{
    if (slot)
        writeSlot(slot, originalFunction);
}

}  // namespace page_support
