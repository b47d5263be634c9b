/*
 * Tells which comctl32.dll is in use, by two separate ways. One starts from a loaded module, found
 * by name or by the address of a control's window procedure, and asks that module for its path and
 * version. The other reads the activation context, so its answer does not depend on the DLL being
 * loaded. Results come back as plain values, with zeros and empty strings where a lookup fails.
 */
#include "tests/support/common_controls.h"

#include <shlwapi.h>

#include <cwchar>
#include <vector>

namespace page_support {

namespace {

CommonControlsModule describe(HMODULE module)
{
    CommonControlsModule description;
    if (!module)
        return description;
    wchar_t path[MAX_PATH * 2] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH * 2);
    // The length excludes the terminator and is 0 on failure, which leaves the path empty.
    description.path.assign(path, length);
    auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllGetVersion")));
    DLLVERSIONINFO version = {};
    // DllGetVersion goes by cbSize to tell which structure it was given, so it must be set before
    // the call.
    version.cbSize = sizeof version;
    if (getVersion && getVersion(&version) == S_OK) {
        description.majorVersion = version.dwMajorVersion;
        description.minorVersion = version.dwMinorVersion;
    }
    return description;
}

}  // namespace

CommonControlsModule loadedCommonControls()
{
    return describe(GetModuleHandleW(L"comctl32.dll"));
}

CommonControlsModule commonControlsOf(HWND control)
{
    const auto procedure = GetWindowLongPtrW(control, GWLP_WNDPROC);
    HMODULE module = nullptr;
    // The flags take the address as lying inside the wanted module and add no reference, so no
    // FreeLibrary is owed. For a subclassed control this finds the subclass procedure's module.
    if (!procedure ||
        !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(procedure), &module))
        return {};
    return describe(module);
}

CommonControlsAssembly commonControlsAssembly()
{
    CommonControlsAssembly assembly;
    ACTCTX_SECTION_KEYED_DATA redirection = {};
    redirection.cbSize = sizeof redirection;
    if (!FindActCtxSectionStringW(FIND_ACTCTX_SECTION_KEY_RETURN_HACTCTX, nullptr,
                                  ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll",
                                  &redirection))
        return assembly;
    DWORD index = redirection.ulAssemblyRosterIndex;
    SIZE_T needed = 0;
    // Called without a buffer just to learn the size; its failure is expected.
    QueryActCtxW(0, redirection.hActCtx, &index, AssemblyDetailedInformationInActivationContext,
                 nullptr, 0, &needed);
    std::vector<uint8_t> buffer(needed ? needed : 1);
    if (needed &&
        QueryActCtxW(0, redirection.hActCtx, &index,
                     AssemblyDetailedInformationInActivationContext, buffer.data(), buffer.size(),
                     &needed)) {
        const auto* detail =
            reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(
                buffer.data());
        // The identity reads: name,processorArchitecture="...",...,version="6.0.x.y"
        if (detail->lpAssemblyEncodedAssemblyIdentity) {
            // The structure counts bytes, while assign wants characters.
            assembly.identity.assign(detail->lpAssemblyEncodedAssemblyIdentity,
                                     detail->ulEncodedAssemblyIdentityLength / sizeof(wchar_t));
            // The searched text is 9 characters long, so parsing starts at the digits and stops at
            // the first dot: 6.0.x.y gives 6.
            const size_t version = assembly.identity.find(L"version=\"");
            if (version != std::wstring::npos)
                assembly.majorVersion = static_cast<DWORD>(
                    std::wcstoul(assembly.identity.c_str() + version + 9, nullptr, 10));
        }
        if (detail->lpAssemblyDirectoryName)
            assembly.directory.assign(detail->lpAssemblyDirectoryName,
                                      detail->ulAssemblyDirectoryNameLength / sizeof(wchar_t));
    }
    // The lookup's RETURN_HACTCTX flag added a reference to the context, which is given back here.
    ReleaseActCtx(redirection.hActCtx);
    return assembly;
}

}  // namespace page_support
