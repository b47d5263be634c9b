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

    // The report. Its statuses keep the page's names, the messenger's own.
    {Text::reportTitle, "Historia statusów", "Status history"},
    {Text::reportCounts,
     "{1} {1:kontakt|kontakty|kontaktów}, {2} {2:zmiana|zmiany|zmian}",
     "{1} {1:contact|contacts}, {2} {2:change|changes}"},
    // {1} and {2} dates and times
    {Text::reportWholeArchive,
     "całe archiwum, jego znany czas od {1} do {2}",
     "the whole archive, its known time from {1} to {2}"},
    {Text::reportPeriod, "okres od {1} do {2}", "the period from {1} to {2}"},
    {Text::reportNothingKnown,
     "w archiwum nie widać działającego komunikatora",
     "the archive shows the messenger running at no time"},
    {Text::reportCollapsed,
     "powtórzone zgłoszenia zwinięte",
     "repeated reports collapsed"},
    // {1} the hours of a silence, {2} the contacts and {3} the seconds of a
    // login burst
    {Text::reportRules,
     "Czas liczy się w statusie tylko tam, gdzie archiwum pokazuje działający komunikator: "
     "od jednej zapisanej zmiany (dowolnego kontaktu) do następnej, jeśli dzieli je najwyżej "
     "{1} {1:godzina|godziny|godzin|godziny}. Fala logowania ({2} lub więcej kontaktów "
     "zmieniających status w ciągu {3} {3:sekundy|sekund|sekund|sekundy}) to łączący się "
     "komunikator: od ostatniej zmiany przed nią do jej końca czas jest nieznany. Czas "
     "nieznany nie liczy się do żadnego udziału.",
     "Time counts in a status only where the archive shows the messenger running: from one "
     "recorded change (of any contact) to the next, unless they are more than "
     "{1} {1:hour|hours} apart. A login burst ({2} or more contacts changing within "
     "{3} {3:second|seconds}) is the messenger connecting: from the last change before it to "
     "its end the time is unknown. Unknown time is left out of every share."},
    {Text::reportTimelineBounds,
     "Oś czasu pokazuje ostatnie dwa tygodnie okresu dzień po dniu, w kwadransach, "
     "a wcześniejsze tygodnie tydzień po tygodniu; dni albo tygodnie, w których cały znany "
     "czas kontaktu jest w jednym statusie, są jednym wierszem.",
     "The timeline shows the period's last two weeks day by day, in quarter hours, and the "
     "weeks before week by week; days or weeks with all of a contact's known time in one "
     "status are one line."},
    // {1} the most rows of a contact's history
    {Text::reportHistoryBound,
     "Historia kontaktu to {1} {1:najnowszy wiersz|najnowsze wiersze|najnowszych wierszy} "
     "z okresu; wszystkie wypisuje „trail history KONTAKT”, a „trail report --full-history” "
     "zapisuje je w raporcie.",
     "A contact's history is its {1} newest {1:row|rows} of the period; \"trail history "
     "CONTACT\" lists them all, and \"trail report --full-history\" writes them into the report."},
    {Text::reportHistoryWhole,
     "Historia kontaktu to wszystkie jego wiersze z okresu.",
     "A contact's history is every row of it in the period."},
    {Text::reportSections,
     "Swoją część raportu ma każdy kontakt, który w okresie zmienił status.",
     "Every contact with a change in the period has a section."},
    {Text::reportContactsHeading, "Kontakty", "Contacts"},
    {Text::reportColumnContact, "Kontakt", "Contact"},
    {Text::reportColumnNetwork, "Sieć", "Network"},
    {Text::reportColumnChanges, "Zmiany", "Changes"},
    {Text::reportColumnLastChange, "Ostatnia zmiana", "Last change"},
    {Text::reportColumnLastStatus, "Ostatni status", "Last status"},
    {Text::reportColumnOnline, "W sieci", "Online"},
    {Text::reportColumnUnknown, "Czas nieznany", "Unknown time"},
    {Text::reportColumnLastSeen, "Ostatnio w sieci", "Last seen online"},
    {Text::reportContactsNote,
     "W sieci: część znanego czasu w statusach od 1 do 5, od Dostępny do Wrócę później "
     "(bez Niewidoczny i Niedostępny). Czas nieznany: gdy archiwum nie pokazuje działającego "
     "komunikatora; nie liczy się do żadnego udziału. Ostatnio w sieci: koniec ostatniego "
     "znanego czasu w sieci albo ostatnia zmiana na status w sieci, jeśli jest późniejsza.",
     "Online: the share of the known time in the statuses 1 to 5, from Dostępny to Wrócę "
     "później (not Niewidoczny or Niedostępny). Unknown time: where the archive does not show "
     "the messenger running; it is left out of every share. Last seen online: the end of the "
     "last known time online, or the last change to an online status if that is later."},
    {Text::reportNever, "nigdy", "never"},
    {Text::reportNeverInPeriod, "nigdy w tym okresie", "never in the period"},
    {Text::reportNoContactId, "(bez identyfikatora)", "(no contact id)"},
    {Text::reportSid, "sid {1}", "sid {1}"},
    {Text::reportTimeInEachStatus, "Czas w każdym statusie", "Time in each status"},
    {Text::reportColumnStatus, "Status", "Status"},
    {Text::reportColumnTime, "Czas", "Time"},
    {Text::reportColumnShare, "Udział w znanym czasie", "Share of the known time"},
    {Text::reportUnknownTime, "czas nieznany", "unknown time"},
    {Text::reportNotCounted, "nie liczy się", "not counted"},
    {Text::reportChangesInPeriod, "Zmiany w okresie", "Changes in the period"},
    // {1} the changes, {2} a day
    {Text::reportChangesValue, "{1} ({2} dziennie)", "{1} ({2} a day)"},
    // {1} the share, {2} the time online, {3} the known time
    {Text::reportOnlineValue,
     "{1} znanego czasu ({2} z {3})",
     "{1} of the known time ({2} of {3})"},
    {Text::reportFirstAndLast, "Pierwsza i ostatnia zmiana", "First and last change"},
    {Text::reportOnlyChange, "Jedyna zmiana", "The only change"},
    // {1} the status, {2} the known time, {3} the unknown time
    {Text::reportOneStatus,
     "{1} przez cały znany czas, {2}; czas nieznany: {3}",
     "{1} for all of the known time, {2}; unknown time: {3}"},
    {Text::reportNoKnownTime, "Brak znanego czasu w okresie.", "No known time in the period."},
    {Text::reportTimelineHeading, "Oś czasu", "Timeline"},
    {Text::reportWeeksCaption,
     "Tydzień po tygodniu: udział każdego statusu w znanym czasie tygodnia; z prawej znany "
     "czas",
     "Week by week: each status's share of the week's known time; on the right the known time"},
    {Text::reportDaysCaption,
     "Dzień po dniu, w kwadransach: w każdym to, co trwało w nim najdłużej",
     "Day by day, in quarter hours: each shows what held longest in it"},
    // {1} the week's days, {2} the share of its known time online
    {Text::reportWeekTitle, "{1}: w sieci {2}", "{1}: online {2}"},
    {Text::reportHours, "{1} h", "{1} h"},
    // {1} and {2} the piece's start and end on the clock, {3} its status
    {Text::reportPiece, "{1}–{2} {3}", "{1}–{2} {3}"},
    {Text::reportPieceUnknown, "{1}–{2} czas nieznany", "{1}–{2} unknown time"},
    {Text::reportPieceOutside, "{1}–{2} poza okresem", "{1}–{2} outside the period"},
    // {1} a status, {2} its description
    {Text::reportStatusDescribed, "{1} „{2}”", "{1} \"{2}\""},
    // {1} the days, {2} the status, {3} the known time
    {Text::reportSameLine,
     "{1}: {2}, bez zmian; znany czas {3}",
     "{1}: {2}, no change; {3} known"},
    {Text::reportUnknownLine, "{1}: brak znanego czasu", "{1}: no known time"},
    // {1} year, {2} month, {3} day, as in dateForm
    {Text::reportShortDate, "{3}.{2}", "{2}-{3}"},
    {Text::reportDateRange, "{1}–{2}", "{1} – {2}"},
    {Text::reportWeekChartHeading,
     "W sieci według godzin tygodnia",
     "Online by hour of the week"},
    // {1} the weekday, {2} and {3} the hour's start and end, {4} the share
    // online, {5} the known time
    {Text::reportWeekCell, "{1} {2}–{3}: {4} z {5}", "{1} {2}–{3}: {4} of {5}"},
    {Text::reportWeekCellUnknown, "{1} {2}–{3}: brak znanego czasu", "{1} {2}–{3}: no known time"},
    {Text::reportAlwaysOnline,
     "Przez cały znany czas w sieci.",
     "Online all of its known time."},
    {Text::reportNeverOnline,
     "Ani chwili znanego czasu w sieci.",
     "Online at no moment of its known time."},
    {Text::reportHistoryHeading, "Historia", "History"},
    {Text::reportColumnDescription, "Opis", "Description"},
    {Text::reportColumnDate, "Data", "Date"},
    {Text::reportColumnReports, "Zgłoszenia", "Reports"},
    // {1} the reports, {2} the last one's date
    {Text::reportRepeats, "×{1}, ostatnie {2}", "×{1}, last {2}"},
    {Text::reportAtLogin, "przy logowaniu", "at login"},
    {Text::reportAtLoginTimes, "przy logowaniu ×{1}", "at login ×{1}"},
    {Text::reportAtLoginMeaning,
     "zgłoszone, gdy komunikator się łączył",
     "reported when the messenger connected"},
    // {1} the rows left out, {2} the command that lists them
    {Text::reportLeftOut,
     "{1} {1:starszy wiersz pominięty|starsze wiersze pominięte|starszych wierszy pominiętych}; "
     "wszystkie wypisuje {2}",
     "{1} older {1:row|rows} left out; {2} lists them all"},
    {Text::reportLegendOnline, "W sieci:", "Online:"},
    {Text::reportLegendNotOnline, "Nie w sieci:", "Not online:"},
    // {1} the page's name of the status codes it does not name
    {Text::reportLegendUnnamed,
     "{1} (kod statusu, którego komunikator nie nazywa)",
     "{1} (a status code the messenger does not name)"},
    {Text::reportLegendUnknown,
     "czas nieznany (komunikator nie działał, o ile wiadomo)",
     "unknown time (the messenger not known to be running)"},
    {Text::reportLegendOutside, "poza okresem", "outside the period"},
    {Text::reportLegendWeek, "Godziny tygodnia:", "Hours of the week:"},
    {Text::reportLegendNeverOnline, "nigdy w sieci", "never online"},
    {Text::reportLegendHalfOnline, "w sieci przez połowę czasu", "online half of the time"},
    {Text::reportLegendAlwaysOnline, "zawsze w sieci", "always online"},
    {Text::reportWrittenBy,
     "Zapisane przez trail, czytnik archiwum presenceTrail.",
     "Written by trail, the reader of presenceTrail's archive."},
    {Text::reportFullHistoryHelp,
     "cała historia każdego kontaktu w raporcie, nie tylko najnowsze wiersze: raport rośnie "
     "wtedy ze zmianami (około 100 bajtów na zmianę, 100 MB na milion), a przeglądarka może "
     "go nie otworzyć",
     "every row of each contact's history in the report, not only the newest: the report then "
     "grows with the changes (some 100 bytes a change, 100 MB for a million) and a browser may "
     "not open it"},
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
