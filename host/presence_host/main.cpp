// presence-host: a small stand-in for the messenger that loads
// presenceTrail.dll, feeds it status changes and prints what it did.
#include "host/standin_host.h"

#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const std::wstring& text)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes > 0 ? bytes : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), bytes, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

int printRow(void*, int columns, char** values, char**)
{
    for (int i = 0; i < columns; ++i)
        std::printf("%s%s", i ? " | " : "  ", values[i] ? values[i] : "NULL");
    std::printf("\n");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring dllPath =
        argc > 1 ? std::wstring(argv[1]) : standin::programDirectory() + L"presenceTrail.dll";
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring profile = std::wstring(temp) + L"presence-host-demo\\";
    const std::wstring archiveFolder = profile + L".archive\\";
    const std::wstring database = archiveFolder + L"database.sq3";
    CreateDirectoryW(profile.c_str(), nullptr);
    CreateDirectoryW(archiveFolder.c_str(), nullptr);
    DeleteFileW(database.c_str());

    sqlite3* db = nullptr;
    sqlite3_open16(database.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE wtw_desc (contact_id TEXT, contact_net TEXT, contact_net_sid "
                 "INTEGER, status_code INTEGER, desc_text TEXT, change_date INTEGER)",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);

    standin::setProfileDirectory(profile);
    standin::setLogSink([](const standin::LogLine& line) {
        std::printf("log [%s] %s\n", utf8(line.tag).c_str(), utf8(line.message).c_str());
    });

    standin::PluginModule plugin;
    if (standin::loadPluginModule(dllPath, plugin) != standin::LoadResult::loaded) {
        std::fprintf(stderr, "presence-host: cannot load %s as a plug-in\n", utf8(dllPath).c_str());
        return 2;
    }
    const PluginInfo* info = plugin.queryPlugInfo(0);
    std::printf("plug-in: %s - %s\n", utf8(info->name).c_str(), utf8(info->description).c_str());
    plugin.pluginLoad(0, standin::hostTable());

    struct Change { const wchar_t* id; const wchar_t* network; int sid; int code; const wchar_t* text; long long time; };
    const Change changes[] = {
        {L"12345", L"GG", 1, 1, L"Dzień dobry!", 1765980000},
        {L"ola@jabber.example", L"XMPP", 3, 3, L"Piszę pracę, nie przeszkadzać", 1765983600},
        {L"12345", L"GG", 1, 4, L"Zaraz wracam, idę po kawę", 1765987200},
    };
    for (const Change& change : changes) {
        standin::StatusChangeEvent ev;
        standin::makeStatusChange(ev, change.id, change.network, change.sid, change.code,
                                  change.text, change.time);
        standin::raiseStatusChange(ev);
    }
    plugin.pluginUnload(0);
    standin::freePluginModule(plugin);

    std::printf("rows in %s:\n", utf8(database).c_str());
    sqlite3_open16(database.c_str(), &db);
    sqlite3_exec(db, "SELECT * FROM wtw_desc", printRow, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}
