// The messenger's side of the plug-in boundary: its function table, the
// records that cross it, the names of its services and events, and the
// callback types it calls. 64-bit layouts, little-endian; every size and
// offset is pinned below, so a slip fails the build rather than the host.
//
// Records the plug-in builds are zeroed first and start with their size.
// Reserved bytes are spelled out as fields: nothing is left to padding.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Callback types

// A named host service: wParam and lParam are the service's arguments.
using CallServiceFunction = intptr_t (*)(const wchar_t* service, WPARAM wParam, LPARAM lParam);

// A handler of a host event: the event's wParam and lParam, and the owner
// data given to hookEvent.
using EventHandler = intptr_t (*)(WPARAM wParam, LPARAM lParam, LPARAM ownerData);

// Subscribes a handler to an event; returns a hook handle, 0 if none.
using HookEventFunction = void* (*)(const wchar_t* event, EventHandler handler, LPARAM ownerData);
using UnhookEventFunction = intptr_t (*)(void* hook);

struct ArchPageEvent;
// The archive page callback, called on the host's user-interface thread.
using ArchPageCallback = intptr_t (*)(ArchPageEvent* event);

// ---------------------------------------------------------------------------
// The host's function table, handed to pluginLoad. The plug-in calls three
// of its pointer-sized entries; the others belong to the host.

struct HostFunctions {
    void* hostEntries0[2];              // 0, 8
    CallServiceFunction callService;    // 16
    void* hostEntries3[5];              // 24 .. 56
    HookEventFunction hookEvent;        // 64
    UnhookEventFunction unhookEvent;    // 72
};
static_assert(offsetof(HostFunctions, callService) == 16);
static_assert(offsetof(HostFunctions, hookEvent) == 64);
static_assert(offsetof(HostFunctions, unhookEvent) == 72);
static_assert(sizeof(HostFunctions) == 80);

// ---------------------------------------------------------------------------
// Service and event names

namespace hostNames {
inline constexpr wchar_t log[] = L"WTW/Log";
inline constexpr wchar_t getProfileDir[] = L"WTW/Info/GetProfileDir";
inline constexpr wchar_t findContact[] = L"WTW/CTL/FndContact";
inline constexpr wchar_t getContact[] = L"WTW/CTL/GetContact";
inline constexpr wchar_t addArchPage[] = L"WTW/AddArchPage";
inline constexpr wchar_t removeArchPages[] = L"WTW/RemoveArchPages";
inline constexpr wchar_t onProtocolEvent[] = L"WTW/OnProtocolEvent";
}  // namespace hostNames

// ---------------------------------------------------------------------------
// The plug-in's information record, returned by queryPlugInfo.

struct PluginInfo {
    uint32_t size;                  // 128
    uint32_t reserved4;
    const wchar_t* name;
    const wchar_t* description;
    const wchar_t* copyright;
    const wchar_t* author;
    const wchar_t* authorEmail;
    const wchar_t* authorWeb;
    const wchar_t* emptyText;
    uint64_t pluginVersion;         // four 16-bit parts, most significant first
    uint64_t minimumHostVersion;    // the same form
    uint32_t pluginFlags;           // 5
    uint32_t reserved84[3];
    const wchar_t* guid;            // registry form, lowercase
    uint64_t reserved104[3];
};
static_assert(offsetof(PluginInfo, name) == 8);
static_assert(offsetof(PluginInfo, description) == 16);
static_assert(offsetof(PluginInfo, copyright) == 24);
static_assert(offsetof(PluginInfo, author) == 32);
static_assert(offsetof(PluginInfo, authorEmail) == 40);
static_assert(offsetof(PluginInfo, authorWeb) == 48);
static_assert(offsetof(PluginInfo, emptyText) == 56);
static_assert(offsetof(PluginInfo, pluginVersion) == 64);
static_assert(offsetof(PluginInfo, minimumHostVersion) == 72);
static_assert(offsetof(PluginInfo, pluginFlags) == 80);
static_assert(offsetof(PluginInfo, reserved84) == 84);
static_assert(offsetof(PluginInfo, guid) == 96);
static_assert(offsetof(PluginInfo, reserved104) == 104);
static_assert(sizeof(PluginInfo) == 128);

// ---------------------------------------------------------------------------
// A contact on a network.

struct ContactData {
    uint32_t size;                  // 56
    uint32_t reserved4;
    uint64_t reserved8;
    const wchar_t* contactId;
    const wchar_t* networkName;
    int32_t networkSid;
    uint32_t reserved36;
    uint64_t reserved40[2];
};
static_assert(offsetof(ContactData, contactId) == 16);
static_assert(offsetof(ContactData, networkName) == 24);
static_assert(offsetof(ContactData, networkSid) == 32);
static_assert(sizeof(ContactData) == 56);

// The host's description of a contact, filled by "WTW/CTL/GetContact".
struct ContactInfo {
    uint32_t size;                  // 136
    uint8_t hostFields4[60];
    const wchar_t* displayName;     // owned by the host
    uint8_t hostFields72[64];
};
static_assert(offsetof(ContactInfo, displayName) == 64);
static_assert(sizeof(ContactInfo) == 136);

// ---------------------------------------------------------------------------
// "WTW/Log"

struct LogRecord {
    uint32_t size;                  // 40
    int32_t level;
    const wchar_t* tag;
    const wchar_t* message;
    uint64_t reserved24;
    uint64_t reserved32;
};
static_assert(offsetof(LogRecord, level) == 4);
static_assert(offsetof(LogRecord, tag) == 8);
static_assert(offsetof(LogRecord, message) == 16);
static_assert(offsetof(LogRecord, reserved24) == 24);
static_assert(offsetof(LogRecord, reserved32) == 32);
static_assert(sizeof(LogRecord) == 40);

// ---------------------------------------------------------------------------
// "WTW/Info/GetProfileDir": the host writes the directory into the buffer.

struct ProfileDirRequest {
    uint32_t size;                  // 24
    uint32_t reserved4;
    wchar_t* buffer;
    uint32_t capacity;              // in UTF-16 code units
    uint32_t reserved20;
};
static_assert(offsetof(ProfileDirRequest, buffer) == 8);
static_assert(offsetof(ProfileDirRequest, capacity) == 16);
static_assert(offsetof(ProfileDirRequest, reserved20) == 20);
static_assert(sizeof(ProfileDirRequest) == 24);

// ---------------------------------------------------------------------------
// "WTW/OnProtocolEvent": wParam is a ProtocolEvent, lParam its payload.

namespace protocolEvents {
inline constexpr int32_t contactType = 3;
inline constexpr int32_t statusChangeSubtype = 2;  // payload: StatusChange
}  // namespace protocolEvents

struct ProtocolEvent {
    uint8_t hostFields0[20];
    int32_t eventType;
    int32_t eventSubtype;
};
static_assert(offsetof(ProtocolEvent, eventType) == 20);
static_assert(offsetof(ProtocolEvent, eventSubtype) == 24);

struct StatusChange {
    uint64_t hostField0;
    const ContactData* contact;
    int32_t statusCode;
    uint32_t hostField20;
    const wchar_t* description;
    int64_t time;                   // seconds since 1970-01-01 00:00 UTC
};
static_assert(offsetof(StatusChange, contact) == 8);
static_assert(offsetof(StatusChange, statusCode) == 16);
static_assert(offsetof(StatusChange, description) == 24);
static_assert(offsetof(StatusChange, time) == 32);
static_assert(sizeof(StatusChange) == 40);

// ---------------------------------------------------------------------------
// The archive window's pages: "WTW/AddArchPage" and "WTW/RemoveArchPages"
// take an ArchPageInfo; the host then calls the page's callback with an
// ArchPageEvent.

struct ArchPageInfo {
    uint32_t size;                  // 80
    uint32_t reserved4;
    const wchar_t* pageId;
    uint64_t reserved16;
    const wchar_t* pageName;        // 0 in the removal record
    uint64_t reserved32[3];
    ArchPageCallback callback;      // 0 in the removal record
    uint64_t reserved64[2];
};
static_assert(offsetof(ArchPageInfo, pageId) == 8);
static_assert(offsetof(ArchPageInfo, pageName) == 24);
static_assert(offsetof(ArchPageInfo, callback) == 56);
static_assert(sizeof(ArchPageInfo) == 80);

namespace archPageActions {
inline constexpr int32_t create = 1;
inline constexpr int32_t destroy = 2;
inline constexpr int32_t close = 5;     // destroys the page as well
inline constexpr int32_t resize = 6;
}  // namespace archPageActions

inline constexpr size_t archPageNameCapacity = 256;  // UTF-16 code units
// The host sizes the second text buffer; the plug-in writes the 25 code
// units of its page title there, terminator included.
inline constexpr size_t archPageTitleLength = 25;

// Owned by the host; the plug-in reads and writes only the named fields.
struct ArchPageEvent {
    uint8_t hostFields0[16];
    int32_t action;
    uint32_t hostField20;
    HWND parent;
    uint8_t hostFields32[8];
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    uint8_t hostFields56[8];
    wchar_t pageName[archPageNameCapacity];
    wchar_t pageTitle[archPageTitleLength];
};
static_assert(offsetof(ArchPageEvent, action) == 16);
static_assert(offsetof(ArchPageEvent, parent) == 24);
static_assert(offsetof(ArchPageEvent, x) == 40);
static_assert(offsetof(ArchPageEvent, y) == 44);
static_assert(offsetof(ArchPageEvent, width) == 48);
static_assert(offsetof(ArchPageEvent, height) == 52);
static_assert(offsetof(ArchPageEvent, pageName) == 64);
static_assert(offsetof(ArchPageEvent, pageTitle) == 576);
