// A test's look at the calls a module makes to another one: for the scope
// of an ImportHook, the slot of the module's import table that holds one
// imported function points to a replacement of the test's, which can
// record the call and pass it on to the original. Nothing of the module's
// own code changes, and no handle it has released is ever touched.
#pragma once

#include <windows.h>

namespace page_support {

class ImportHook {
public:
    // function, imported by name from importedModule (compared without
    // regard to case, "COMCTL32.dll"), is replaced in module's table.
    ImportHook(HMODULE module, const char* importedModule, const char* function,
               void* replacement);
    ~ImportHook();
    ImportHook(const ImportHook&) = delete;
    ImportHook& operator=(const ImportHook&) = delete;

    bool installed() const { return slot != nullptr; }
    // The address the slot held before: the imported function itself.
    void* original() const { return originalFunction; }

private:
    void** slot = nullptr;
    void* originalFunction = nullptr;
};

}  // namespace page_support
