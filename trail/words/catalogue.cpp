#include "trail/words/catalogue.h"

#include "trail/words/placeholders.h"

namespace trail {

namespace {

struct Entry {
    Text name;
    const char* polish;
    const char* english;
};

// Console texts keep their lines within 80 columns, the width of a console
// window; a line of a path may run longer.
constexpr Entry catalogue[] = {
    // --lang
    {Text::languageOptionHelp,
     "język tekstów trail: pl (polski) albo en (angielski); domyślnie język Windows",
     "the language trail writes in: pl (Polish) or en (English); by default Windows' language"},
    {Text::languageMissing,
     "--lang: brak języka; trail pisze po polsku (pl) i po angielsku (en)",
     "--lang needs a language: pl (Polish) or en (English)"},
    {Text::languageRefused,
     "--lang: „{1}” to nie język trail; trail pisze po polsku (pl) i po angielsku (en)",
     "--lang: \"{1}\" is no language of trail; it writes Polish (pl) and English (en)"},

    // report --open
    {Text::openOptionHelp,
     "po zapisaniu otwórz raport w domyślnej przeglądarce",
     "open the report in the default browser once it is written"},
    {Text::cannotOpen,
     "Windows nie otworzył raportu {1} (czy jakiś program otwiera pliki .html?); otwórz go sam",
     "Windows did not open the report {1} (does a program open .html files?); open it yourself"},

    // A start from Explorer
    {Text::explorerUsage,
     "trail robi raport z historii statusów, którą presenceTrail zapisuje\n"
     "w archiwum komunikatora. W tym folderze nie ma archiwum:\n"
     "  {1}\n"
     "\n"
     "Jak zrobić raport:\n"
     "  - przeciągnij folder profilu komunikatora (ten, w którym jest folder\n"
     "    .archive) albo plik archiwum database.sq3 na trail.exe i tam go upuść,\n"
     "  - albo skopiuj trail.exe do folderu profilu i uruchom go tam dwuklikiem.\n"
     "trail zapisze raport w folderze Dokumenty i otworzy go w przeglądarce.\n"
     "\n"
     "Pozostałe polecenia (kontakty, historia, wyszukiwanie, eksport, statystyki)\n"
     "działają w wierszu polecenia (cmd.exe albo PowerShell): opisuje je\n"
     "„trail --help”.\n",
     "trail makes a report of the status history that presenceTrail keeps in the\n"
     "messenger's archive. There is no archive in this folder:\n"
     "  {1}\n"
     "\n"
     "To make a report:\n"
     "  - drag the messenger's profile folder (the one that holds the folder\n"
     "    .archive) or the archive file database.sq3 onto trail.exe and drop it,\n"
     "  - or copy trail.exe into the profile folder and double-click it there.\n"
     "trail writes the report into your Documents folder and opens it in your\n"
     "browser.\n"
     "\n"
     "The other commands (contacts, history, search, export, statistics) work in\n"
     "a command prompt (cmd.exe or PowerShell): \"trail --help\" describes them.\n"},
    {Text::pressEnter,
     "Naciśnij Enter, aby zamknąć to okno.",
     "Press Enter to close this window."},
    {Text::reportWritten,
     "Raport zapisany: {1}",
     "Report written: {1}"},
    {Text::reportReplaced,
     "Raport zapisany (zastąpił dzisiejszy raport tego archiwum): {1}",
     "Report written (it replaces today's earlier report of this archive): {1}"},
    {Text::notOpenedFromPrompt,
     "Z wiersza polecenia trail niczego nie otwiera; „report --open” otwiera raport.",
     "From a command prompt trail opens nothing; \"report --open\" opens the report."},
    {Text::noDocumentsFolder,
     "nie ma folderu Dokumenty, w którym trail zapisuje raport",
     "there is no Documents folder for trail to write the report into"},
    {Text::folderHoldsNoArchive,
     "w folderze {1} nie ma archiwum (ani {2}, ani {3}); upuść na trail.exe folder "
     "profilu komunikatora albo plik database.sq3",
     "the folder {1} holds no archive (neither {2} nor {3}); drop the messenger's profile "
     "folder or the file database.sq3 on trail.exe"},

    // Numbers, dates and durations: {1} year, {2} month, {3} day, {4} hour,
    // {5} minute, {6} second, each of two digits but the year of four.
    {Text::percentForm, "{1} %", "{1} %"},
    {Text::dateForm, "{3}.{2}.{1}", "{1}-{2}-{3}"},
    {Text::dateTimeForm, "{4}:{5}:{6} {3}.{2}.{1}", "{1}-{2}-{3} {4}:{5}:{6}"},
    // {1} the year, {2} the month's name in a date, {3} the day without a
    // leading zero.
    {Text::longDateForm, "{3} {2} {1}", "{3} {2} {1}"},
    // {1} days, {2} hours, {3} minutes of two digits; {1} seconds
    {Text::durationDays, "{1} d {2} h {3} min", "{1} d {2} h {3} min"},
    {Text::durationHours, "{1} h {2} min", "{1} h {2} min"},
    {Text::durationMinutes, "{1} min", "{1} min"},
    {Text::durationSeconds, "{1} s", "{1} s"},

    {Text::monday, "poniedziałek", "Monday"},
    {Text::tuesday, "wtorek", "Tuesday"},
    {Text::wednesday, "środa", "Wednesday"},
    {Text::thursday, "czwartek", "Thursday"},
    {Text::friday, "piątek", "Friday"},
    {Text::saturday, "sobota", "Saturday"},
    {Text::sunday, "niedziela", "Sunday"},
    {Text::mondayShort, "pon.", "Mon"},
    {Text::tuesdayShort, "wt.", "Tue"},
    {Text::wednesdayShort, "śr.", "Wed"},
    {Text::thursdayShort, "czw.", "Thu"},
    {Text::fridayShort, "pt.", "Fri"},
    {Text::saturdayShort, "sob.", "Sat"},
    {Text::sundayShort, "niedz.", "Sun"},
    {Text::january, "styczeń", "January"},
    {Text::february, "luty", "February"},
    {Text::march, "marzec", "March"},
    {Text::april, "kwiecień", "April"},
    {Text::may, "maj", "May"},
    {Text::june, "czerwiec", "June"},
    {Text::july, "lipiec", "July"},
    {Text::august, "sierpień", "August"},
    {Text::september, "wrzesień", "September"},
    {Text::october, "październik", "October"},
    {Text::november, "listopad", "November"},
    {Text::december, "grudzień", "December"},
    {Text::januaryOfDate, "stycznia", "January"},
    {Text::februaryOfDate, "lutego", "February"},
    {Text::marchOfDate, "marca", "March"},
    {Text::aprilOfDate, "kwietnia", "April"},
    {Text::mayOfDate, "maja", "May"},
    {Text::juneOfDate, "czerwca", "June"},
    {Text::julyOfDate, "lipca", "July"},
    {Text::augustOfDate, "sierpnia", "August"},
    {Text::septemberOfDate, "września", "September"},
    {Text::octoberOfDate, "października", "October"},
    {Text::novemberOfDate, "listopada", "November"},
    {Text::decemberOfDate, "grudnia", "December"},
};

constexpr int textCount = static_cast<int>(Text::count_);

// The first entry out of its place, or whose languages disagree; -1 when
// every one is right.
constexpr int firstWrongEntry()
{
    for (int i = 0; i < textCount; ++i) {
        const Entry& entry = catalogue[i];
        if (static_cast<int>(entry.name) != i)
            return i;
        const std::string_view polish = entry.polish;
        const std::string_view english = entry.english;
        if (polish.empty() || english.empty())
            return i;
        const PlaceholderUse inPolish = placeholdersOf(polish, 3, 4);
        const PlaceholderUse inEnglish = placeholdersOf(english, 2, 2);
        if (inPolish.arguments != inEnglish.arguments || inPolish.formsWrong || inEnglish.formsWrong)
            return i;
    }
    return -1;
}

static_assert(sizeof catalogue / sizeof catalogue[0] == textCount,
              "every Text has one entry in the catalogue");
static_assert(firstWrongEntry() == -1,
              "the catalogue's entry at this index is out of the order of Text, lacks a language, "
              "or its languages use different placeholders or the wrong number of forms");

}  // namespace

std::string_view catalogueText(Text text, Language language)
{
    const int index = static_cast<int>(text);
    if (index < 0 || index >= textCount)
        return {};
    const Entry& entry = catalogue[index];
    return language == Language::polish ? entry.polish : entry.english;
}

}  // namespace trail
