/*
 * Holds the texts trail shows, each in Polish and in English, and gives out the one that a Text
 * and a Language name. The table stands in the order of Text, so a lookup is a bounds check and
 * one array access, with no search and nothing that changes at run time. The compiler proves that
 * order: it counts the rows, then walks them, comparing each row's name with its place and its two
 * languages with each other, and a mistake stops the build. Placeholders such as {1} leave here as
 * written, to be filled in by whoever asked for the text.
 */
#include "trail/words/catalogue.h"

#include "trail/words/placeholders.h"

namespace trail {

namespace {

// One row of the table: a key and the same text in both languages. It is a plain aggregate filled
// by position, so the order of these three members is the order in which every row is written, and
// a member moved or put in between means rewriting the rows. The members must stay usable in
// constant expressions, since the table is constexpr and firstWrongEntry() reads it while
// compiling. A std::string would not do here: memory allocated in constant evaluation cannot live
// on into the running program.
struct Entry {
    // Compared with the row's index by firstWrongEntry(), while compiling; catalogueText() does
    // not read it. At run time the position alone decides which text a Text gets, and this name is
    // what ties the position to the enumeration. A new Text therefore needs its row at the same
    // place as its enumerator: one declared between noArchive and noProfileFolder goes between
    // those two rows, not at the end of the table.
    Text name;
    // The Polish text comes before the English one. Both members have the same type, so the
    // compiler accepts them swapped, and the later checks notice a swap only where the texts have
    // lists of word forms, whose number differs between the languages. Long texts are written as
    // several literals that the compiler joins with nothing between them, so each piece has to
    // bring its own space at the join: "archiwum komunikatora " ends in one because "(tabela
    // wtw_desc)" follows.
    const char* polish;
    // A comma left out between the two languages joins them into one long Polish text and leaves
    // this pointer null. That does not compile: firstWrongEntry() would have to read through the
    // null pointer to find the text's length, which is no constant expression. A comma too many,
    // inside a text of several pieces, gives the row a fourth value, and the compiler refuses that
    // as well, because the aggregate has three members.
    const char* english;
};

// Console texts written as they stand keep their lines within 80 columns,
// the width of a console window; a line of a path may run longer. The
// help's texts are one line each: its formatter wraps them (help_format.h).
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

    // The program's help: what trail is, its options, what its footer says
    {Text::programHelp,
     "trail czyta historię statusów, którą presenceTrail zapisuje w archiwum komunikatora "
     "(tabela wtw_desc), niczego nie zmieniając: otwiera bazę tylko do odczytu i czyta ją "
     "krótkimi zapytaniami, więc komunikator zapisuje dalej, kiedy trail działa.",
     "trail reads the status history that presenceTrail keeps in the messenger's archive "
     "(table wtw_desc), without changing anything: it opens the database read-only and reads "
     "it in short statements, so the messenger goes on recording while trail runs."},
    {Text::helpFooterArchive,
     "Archiwum: --profile FOLDER (FOLDER\\.archive\\database.sq3), --archive PLIK albo, bez "
     "żadnej z nich, bieżący folder jako profil, a potem plik database.sq3 w nim.",
     "The archive: --profile FOLDER (FOLDER\\.archive\\database.sq3), --archive FILE, or, "
     "with neither, the current folder as a profile, then database.sq3 in it."},
    {Text::helpFooterDates,
     "Daty: 2025-12-15 (dzień czasu lokalnego), 2025-12-15 08:30 (czas lokalny) albo z "
     "przesunięciem względem UTC, 2025-12-15T08:30:00+01:00 lub ...Z. --since bierze zmiany "
     "od początku tego dnia, tej minuty lub sekundy, --until do ich końca.",
     "Dates: 2025-12-15 (a local day), 2025-12-15 08:30 (local), or with an offset from UTC, "
     "2025-12-15T08:30:00+01:00 or ...Z. --since takes changes from the start of that day, "
     "minute or second, --until up to its end."},
    {Text::helpFooterExitCodes, "Kody wyjścia: {1}.", "Exit codes: {1}."},
    {Text::exitCodeDoneName, "gotowe", "done"},
    {Text::exitCodeBadCommandLineName, "błędne polecenie", "bad command line"},
    {Text::exitCodeNoSuchFileName, "brak pliku", "no such file"},
    {Text::exitCodeNotADatabaseName, "to nie baza SQLite", "not an SQLite database"},
    {Text::exitCodeNoTableName, "brak tabeli wtw_desc (albo widok lub tabela WITHOUT ROWID)", "no table wtw_desc (or a view or a table WITHOUT ROWID)"},
    {Text::exitCodeOtherColumnsName, "w wtw_desc brakuje kolumny", "wtw_desc lacks a column"},
    {Text::exitCodeLockedName, "archiwum zablokowane dłużej, niż trail czeka", "archive locked past the time-out"},
    {Text::exitCodeUnknownContactName, "nieznany kontakt", "unknown contact"},
    {Text::exitCodeMalformedDateName, "błędna data", "malformed date"},
    {Text::exitCodeBadContactsFileName, "błędny plik kontaktów", "bad contacts file"},
    {Text::exitCodeCannotWriteName, "nie da się zapisać pliku wyjściowego", "the output cannot be written"},
    {Text::exitCodeUnexpectedName, "inny błąd", "any other failure"},
    {Text::helpFlagHelp, "wypisz tę pomoc i zakończ", "Print this help message and exit"},
    {Text::profileOptionHelp,
     "folder profilu komunikatora (archiwum to FOLDER\\.archive\\database.sq3, nazwy "
     "kontaktów są w FOLDER\\contacts.txt)",
     "the messenger's profile folder (the archive is FOLDER\\.archive\\database.sq3, the "
     "names in FOLDER\\contacts.txt)"},
    {Text::archiveOptionHelp, "sam plik bazy archiwum", "the archive database file itself"},
    {Text::contactsOptionHelp,
     "nazwy kontaktów: wiersze z identyfikatorem kontaktu, siecią, sid i nazwą (domyślnie "
     "contacts.txt z profilu)",
     "display names: lines of contact id, network, sid and name (default: the profile's "
     "contacts.txt)"},

    // The values options take, as the help names them
    {Text::folderValue, "FOLDER", "FOLDER"},
    {Text::fileValue, "PLIK", "FILE"},
    {Text::dateValue, "DATA", "DATE"},
    {Text::statusValue, "STATUS", "STATUS"},
    {Text::networkValue, "SIEĆ", "NETWORK"},
    {Text::textValue, "TEKST", "TEXT"},
    {Text::hoursValue, "GODZINY", "HOURS"},
    {Text::countValue, "N", "N"},
    {Text::secondsValue, "SEKUNDY", "SECONDS"},
    {Text::contactValue, "KONTAKT", "CONTACT"},

    // CLI11's own words in the help (help_format.cpp)
    {Text::helpUsage, "Użycie", "Usage"},
    {Text::helpOptionsBadge, "OPCJE", "OPTIONS"},
    {Text::helpSubcommandBadge, "POLECENIE", "SUBCOMMAND"},
    {Text::helpSubcommandsBadge, "POLECENIA", "SUBCOMMANDS"},
    {Text::helpOptions, "Opcje", "Options"},
    {Text::helpPositionals, "Argumenty", "Positionals"},
    {Text::helpSubcommands, "Polecenia", "Subcommands"},
    {Text::helpRequired, "WYMAGANY", "REQUIRED"},
    {Text::helpExcludes, "Wyklucza", "Excludes"},
    {Text::helpNeeds, "Wymaga", "Needs"},
    {Text::helpEnvironment, "Zmienna środowiska", "Env"},

    // A command line that CLI11 refused (parse_failure.cpp): what was typed, the
    // nearest subcommand, all of them, the option or subcommand concerned
    {Text::noSubcommand,
     "potrzebne jest polecenie: {1} (trail --help mówi, co robi każde)",
     "a subcommand is needed: {1} (trail --help says what each does)"},
    {Text::unknownSubcommand,
     "„{1}” to nie polecenie; polecenia to {2}",
     "\"{1}\" is no subcommand; the subcommands are {2}"},
    {Text::unknownSubcommandNear,
     "„{1}” to nie polecenie; czy chodziło o „{2}”? Polecenia to {3}",
     "\"{1}\" is no subcommand; did you mean \"{2}\"? The subcommands are {3}"},
    {Text::unknownOption,
     "„{1}” to nie opcja trail (trail --help je wymienia)",
     "\"{1}\" is no option of trail's (trail --help lists them)"},
    {Text::unknownOptionOf,
     "„{1}” to nie opcja trail ani trail {2} (wymieniają je trail --help i trail {2} --help)",
     "\"{1}\" is no option of trail or of trail {2} (trail --help and trail {2} --help list "
     "them)"},
    {Text::extraArgument,
     "„{1}” to zbędny argument: trail {2} go nie przyjmuje (trail {2} --help mówi, co "
     "przyjmuje)",
     "\"{1}\" is one argument too many: trail {2} does not take it (trail {2} --help says "
     "what it takes)"},
    {Text::missingArgument, "{1}: brak argumentu {2} ({3})", "{1} needs {2} ({3})"},
    {Text::missingOption, "{1}: brak opcji {2} ({3})", "{1} needs {2} ({3})"},
    {Text::missingValue, "{1}: brak wartości ({1} {2})", "{1} needs a value ({1} {2})"},
    {Text::givenTwice,
     "opcję {1} podano więcej niż raz; podaj ją tylko raz",
     "{1} is given more than once; give it once"},
    {Text::optionsExclude,
     "{1} i {2} nie idą w parze: podaj jedną z nich",
     "{1} and {2} do not go together: give one of them"},
    {Text::flagValue,
     "{1} nie przyjmuje wartości, a podano „{2}”",
     "{1} takes no value, not \"{2}\""},
    {Text::notOneOf, "„{1}” nie jest jedną z wartości {2}", "\"{1}\" is not one of {2}"},
    {Text::otherParseFailure,
     "błędne polecenie: {1} (trail --help opisuje opcje)",
     "a bad command line: {1} (trail --help lists the options)"},

    // Options whose values trail reads itself (options.cpp): the option, what
    // was typed, the least and the most it takes
    {Text::notHours,
     "{1}: „{2}” to nie liczba godzin (od {3} do {4})",
     "{1}: \"{2}\" is not a number of hours ({3} to {4})"},
    {Text::notContacts,
     "{1}: „{2}” to nie całkowita liczba kontaktów (od {3} do {4})",
     "{1}: \"{2}\" is not a whole number of contacts ({3} to {4})"},
    {Text::notSeconds,
     "{1}: „{2}” to nie liczba sekund (od {3} do {4})",
     "{1}: \"{2}\" is not a number of seconds ({3} to {4})"},
    {Text::notADate,
     "{1}: „{2}” to nie data (2025-12-15, 2025-12-15 08:30 albo 2025-12-15T08:30:00+01:00)",
     "{1}: \"{2}\" is not a date (2025-12-15, 2025-12-15 08:30 or 2025-12-15T08:30:00+01:00)"},
    {Text::notAStatus,
     "--status: „{1}” to nie status (kod od 1 do 7 albo nazwa)",
     "--status: \"{1}\" is no status (a code 1 to 7 or a name)"},
    {Text::emptyText,
     "{1}: tekst do znalezienia jest pusty (znalazłby każdą zmianę)",
     "{1}: the text to find is empty (it would find every change)"},
    {Text::foldsToNothing,
     "{1}: w „{2}” bez wielkości liter i znaków diakrytycznych nie zostaje nic do znalezienia",
     "{1}: \"{2}\" is nothing to find once case and diacritics are set aside"},
    {Text::excelWithoutCsv,
     "--excel zapisuje CSV dla Excela i nie idzie w parze z --format {1}",
     "--excel writes CSV for Excel and does not go with --format {1}"},

    // The options several subcommands share (options.cpp)
    {Text::sinceOptionHelp, "zmiany od tej daty lub godziny", "changes from this date or time on"},
    {Text::untilOptionHelp,
     "zmiany do końca tej daty lub godziny",
     "changes up to the end of this date or time"},
    {Text::statusOptionHelp,
     "tylko te statusy: kody 1-7 albo nazwy (Dostępny, Niedostępny, ...), rozdzielone "
     "przecinkami lub powtórzone",
     "only these statuses: codes 1-7 or names (Dostępny, Niedostępny, ...), comma-separated "
     "or repeated"},
    {Text::netOptionHelp, "tylko te sieci (GG, XMPP, ...)", "only these networks (GG, XMPP, ...)"},
    {Text::grepOptionHelp,
     "opisy zawierające TEKST, bez względu na wielkość liter i polskie znaki",
     "descriptions containing TEXT, case and diacritics ignored"},
    {Text::gapHoursOptionHelp,
     "cisza w całym archiwum dłuższa niż tyle godzin to czas nieznany (domyślnie 12)",
     "a silence of the whole archive longer than this is unknown time (default 12)"},
    {Text::burstContactsOptionHelp,
     "tyle kontaktów zmieniających status razem to fala logowania (domyślnie 5)",
     "contacts changing together that make a login burst (default 5)"},
    {Text::burstSecondsOptionHelp,
     "w ciągu ilu sekund zmieniają status (domyślnie 30)",
     "within how many seconds they change (default 30)"},
    {Text::collapseOptionHelp,
     "pokaż ciąg zgłoszeń niezmienionego statusu i opisu jednego kontaktu (identyfikator, "
     "sieć, sid) jako jeden wiersz: pierwsze zgłoszenie, ich liczbę i ostatnie; zgłoszenia z "
     "fali logowania (zob. stats --help) są liczone osobno. Archiwum się nie zmienia",
     "show a run of reports of an unchanged status and description by one contact (id, "
     "network, sid) as one row: its first report, how many, the last; reports made in a login "
     "burst (see stats --help) are counted as such. The archive is not changed"},

    // The rules of the time trail counts: the footer of the help of contacts,
    // stats and report, and word for word in the README and the user guides
    {Text::unknownTimeRule,
     "Czas nieznany: archiwum zawiera zmiany tylko z czasu, gdy komunikator działał, i nic w "
     "nim nie mówi, kiedy komunikator został zamknięty. Czas w statusie kontaktu liczy się "
     "tylko od jednej zapisanej zmiany (dowolnego kontaktu) do następnej, jeśli dzieli je "
     "najwyżej --gap-hours godzin (domyślnie 12): gdy komunikator działa, ktoś zmienia status "
     "przynajmniej raz na kilka godzin, więc dłuższa cisza w całym archiwum oznacza, że "
     "komunikator był zamknięty, najczęściej w nocy. Przed pierwszą zmianą kontaktu nic o nim "
     "nie wiadomo, podobnie jak po ostatniej zmianie w archiwum, a zmiana z datą późniejszą "
     "niż dzień od teraz nie jest brana pod uwagę. Czas nieznany jest pokazywany osobno i nie "
     "jest wliczany do żadnego udziału. Bez --since i --until okresem jest całe archiwum: "
     "liczą się wszystkie jego zmiany, a czas tam, gdzie według archiwum komunikator działał.",
     "Unknown time: the archive holds changes only while the messenger ran, and nothing in it "
     "says when the messenger stopped. Time counts in a contact's status only from one "
     "recorded change (of any contact) to the next, when the two are at most --gap-hours "
     "apart (12 by default): a running messenger sees someone change within hours, so a "
     "longer silence of the whole archive is the messenger closed, most often overnight. "
     "Before a contact's first change nothing is known of it, nor after the archive's last "
     "change, and a change dated more than a day after now takes no part. Unknown time is "
     "shown apart and left out of every share. Without --since and --until the period is the "
     "whole archive: all its changes count, and its time where the archive shows the "
     "messenger running."},
    {Text::loginBurstRule,
     "Fale logowania: co najmniej --burst-contacts różnych kontaktów (domyślnie 5) "
     "zmieniających status w ciągu --burst-seconds sekund (domyślnie 30) to fala logowania: "
     "komunikator łączy się i zgłasza statusy wszystkich naraz. Od ostatniej zmiany przed "
     "falą do końca fali czas jest nieznany, choćby był krótki: komunikator nie był wtedy "
     "połączony, a do swojego zgłoszenia w fali kontakt ma status sprzed połączenia. Z "
     "--collapse zgłoszenia z fali logowania są liczone jako zgłoszenia przy logowaniu.",
     "Login bursts: --burst-contacts or more different contacts (5 by default) changing "
     "within --burst-seconds (30 by default) are a login burst: the messenger connecting and "
     "reporting everyone's status at once. From the last change before a burst to the burst's "
     "end the time is unknown, however short: the messenger had not been connected, and until "
     "its report in the burst a contact's status is the one from before. With --collapse, the "
     "reports made in a login burst are counted as made at login."},
    {Text::lastSeenRule,
     "Ostatnio w sieci: w sieci to statusy od 1 do 5 (od Dostępny do Wrócę później; nie 6 "
     "Niewidoczny ani 7 Niedostępny). Kontakt był ostatnio w sieci na końcu swojego "
     "ostatniego znanego czasu w jednym z tych statusów albo w chwili swojej ostatniej zmiany "
     "na taki status, jeśli jest późniejsza, także zmiany, po której nic więcej nie wiadomo; "
     "„nigdy”, jeśli takiej chwili nie ma. To ta sama chwila w contacts, w stats i w raporcie.",
     "Last seen online: online is the statuses 1 to 5 (Dostępny to Wrócę później; not 6 "
     "Niewidoczny or 7 Niedostępny). A contact was last seen online at the end of its last "
     "known time in one of them, or at its last change to one if that is later, also a change "
     "after which nothing more is known; \"never\" where there is none. It is the same moment "
     "in contacts, stats and the report."},

    // The subcommands' help (*_command.cpp)
    {Text::contactsHelp,
     "wszystkie zapisane kontakty: liczba zmian, pierwsza i ostatnia zmiana, ostatni status i "
     "opis oraz to, kiedy kontakt był ostatnio w sieci (statusy 1-5), tak jak w stats",
     "every archived contact: its changes, first and last change, last status and "
     "description, and when it was last seen online (statuses 1-5), as stats has it"},
    {Text::historyHelp,
     "zmiany jednego kontaktu, od najnowszej, tak jak pokazuje je strona „Statusy”",
     "one contact's changes, newest first, as the page shows them"},
    {Text::historyContactHelp,
     "identyfikator kontaktu albo nazwa z pliku kontaktów",
     "a contact id, or a name from the contacts file"},
    {Text::searchHelp,
     "opisy wszystkich kontaktów zawierające TEKST, bez względu na wielkość liter i polskie "
     "znaki („zolw” znajdzie „Żółw”), od najnowszego",
     "descriptions of every contact that contain TEXT, case and diacritics ignored (\"zolw\" "
     "finds \"Żółw\"), newest first"},
    {Text::searchTextHelp, "tekst do znalezienia", "the text to find"},
    {Text::exportHelp,
     "wszystkie zmiany (albo te, które przejdą filtry) jako CSV, JSON albo NDJSON, od "
     "najstarszej: identyfikator kontaktu, sieć, sid, kod i nazwa statusu, opis, czas UTC i "
     "czas lokalny",
     "every change (or the filtered ones) as CSV, JSON or NDJSON, in date order: contact id, "
     "network, sid, status code and name, description, time in UTC and local time"},
    {Text::formatOptionHelp, "csv (domyślnie), json albo ndjson", "csv (default), json or ndjson"},
    {Text::excelOptionHelp,
     "CSV dla Excela: znacznik kolejności bajtów, „;” między polami i żadnej komórki, którą "
     "Excel wykonałby jako formułę",
     "CSV for Excel: a byte order mark, ';' between fields, and no cell that Excel would run "
     "as a formula"},
    {Text::exportOutputHelp,
     "zapisz do pliku PLIK zamiast na standardowe wyjście",
     "write to FILE, not to standard output"},
    {Text::exportContactHelp,
     "tylko ten kontakt (identyfikator albo nazwa)",
     "only this contact (id or name)"},
    {Text::exportCollapseMore,
     "; dodaje kolumny reports, last_time_utc, last_time_local i at_login i zapisuje każdy "
     "ciąg, gdy się skończy",
     "; adds the columns reports, last_time_utc, last_time_local and at_login, and writes "
     "each run when it ends"},
    {Text::statsHelp,
     "dla każdego kontaktu: czas w każdym statusie w okresie (domyślnie całe archiwum), "
     "osobno czas nieznany, zmiany na dzień, część znanego czasu w sieci i to, kiedy kontakt "
     "był ostatnio w sieci",
     "per contact: the time in each status over the period (default: the whole archive), "
     "unknown time apart, changes a day, the share of the known time online and when it was "
     "last seen online"},
    {Text::statsContactHelp,
     "tylko ten kontakt (identyfikator albo nazwa z pliku kontaktów)",
     "only this contact (id or name from the contacts file)"},
    {Text::reportHelp,
     "jeden samodzielny plik HTML (otworzy go każda przeglądarka, także bez internetu): "
     "tabela kontaktów, a dla każdego kontaktu ze zmianą w okresie jego statystyki, oś czasu "
     "(ostatnie dwa tygodnie dzień po dniu, wcześniej tydzień po tygodniu), godziny tygodnia, "
     "w których kontakt zwykle jest w sieci, i jego najnowsze wiersze historii",
     "one self-contained HTML file (opens in any browser, offline): a table of the contacts "
     "and, for each with a change in the period, its statistics, a timeline (the last two "
     "weeks day by day, the weeks before week by week), the hours of the week when it is "
     "usually online, and the newest rows of its history"},
    {Text::reportOutputHelp, "plik HTML do zapisania", "the HTML file to write"},

    // The archive and the contacts the command line names (context.cpp): paths
    {Text::noArchive, "nie ma archiwum {1}", "no archive {1}"},
    {Text::noProfileFolder, "nie ma folderu profilu {1}", "no profile folder {1}"},
    {Text::noArchiveInProfile, "w profilu nie ma archiwum: {1}", "no archive in the profile: {1}"},
    {Text::noArchiveHere,
     "tu nie ma archiwum: nie ma ani {1}, ani {2}; podaj --profile FOLDER albo --archive PLIK",
     "no archive here: tried {1} and {2}; give --profile FOLDER or --archive FILE"},
    {Text::noContactsFile, "nie ma pliku kontaktów {1}", "no contacts file {1}"},
    {Text::contactsFileUnreadable, "{1}: nie da się go odczytać", "{1}: cannot be read"},
    {Text::contactsFileFields,
     "{1}:{2}: oczekiwano: identyfikator kontaktu, sieć, sid, nazwa",
     "{1}:{2}: expected: contact id, network, sid, display name"},
    {Text::contactsFileNotUtf8, "{1}:{2}: to nie tekst UTF-8", "{1}:{2}: not UTF-8 text"},
    {Text::contactsFileBadSid,
     "{1}:{2}: sid „{3}” to nie 32-bitowa liczba całkowita",
     "{1}:{2}: the sid \"{3}\" is not a 32-bit integer"},
    {Text::ambiguousName,
     "„{1}” to nazwa kilku kontaktów ({2}): podaj identyfikator",
     "\"{1}\" is the name of several contacts ({2}): give the id"},
    {Text::unknownContact,
     "w {2} nie ma zmian kontaktu „{1}”",
     "no changes of the contact \"{1}\" in {2}"},
    {Text::logWithoutSharedMemory,
     "uwaga: {1}-wal może zawierać zmiany, których nie widać: do ich odczytania potrzebny "
     "byłby obok niego plik {1}-shm, a trail nie tworzy plików; będą widoczne, gdy "
     "komunikator znów otworzy archiwum",
     "note: {1}-wal may hold changes that are not shown: reading them would need {1}-shm "
     "beside it, and trail makes no file; they are shown once the messenger has opened the "
     "archive"},
    {Text::logSharedMemoryUnusable,
     "uwaga: {1}-wal może zawierać zmiany, których nie widać: pliku {1}-shm obok niego nie da "
     "się użyć; będą widoczne, gdy komunikator znów otworzy archiwum",
     "note: {1}-wal may hold changes that are not shown: {1}-shm beside it cannot be used; "
     "they are shown once the messenger has opened the archive"},

    // What is wrong with an archive (core/archive_error.h): the file, then
    // SQLite's message, the columns missing, the plug-in's six, those there
    {Text::archiveCannotOpen, "{1}: nie da się otworzyć ({2})", "{1}: cannot be opened ({2})"},
    {Text::archiveNotADatabase, "{1}: to nie baza SQLite", "{1}: not an SQLite database"},
    {Text::archiveReadFailed,
     "{1}: odczyt archiwum się nie udał: {2}",
     "{1}: reading the archive failed: {2}"},
    {Text::archiveLocked,
     "{1}: wciąż zablokowane przez inny program po {2} ms; spróbuj ponownie, gdy komunikator "
     "nie będzie zapisywał",
     "{1}: still locked by another program after {2} ms; try again when the messenger is not "
     "writing"},
    {Text::archiveNoTable,
     "{1}: nie ma tabeli wtw_desc (czy to archiwum komunikatora?)",
     "{1}: no table wtw_desc (is this the messenger's archive?)"},
    {Text::archiveView,
     "{1}: wtw_desc to widok, a nie tabela, którą zapisuje wtyczka; trail czyta tylko tę "
     "tabelę",
     "{1}: wtw_desc is a view, not the table the plug-in writes; trail reads only that table"},
    {Text::archiveWithoutRowid,
     "{1}: wtw_desc to tabela WITHOUT ROWID, a nie taka, jaką tworzy komunikator; trail czyta "
     "tabelę po jej rowid",
     "{1}: wtw_desc is a table WITHOUT ROWID, not as the messenger makes it; trail reads the "
     "table by its rowids"},
    {Text::archiveMissingColumns,
     "{1}: w tabeli wtw_desc brakuje {2:kolumny|kolumn|kolumn} {3} spośród sześciu kolumn "
     "wtyczki ({4}); są w niej {5}",
     "{1}: the table wtw_desc lacks the {2:column|columns} {3} of the plug-in's six ({4}); it "
     "has {5}"},
    {Text::archiveRowidColumn,
     "{1}: tabela wtw_desc ma własną kolumnę o nazwie rowid, która zasłania rowid, po których "
     "trail ją czyta",
     "{1}: the table wtw_desc has a column of its own named rowid, which hides the rowids "
     "that trail reads it by"},

    // The -o file (context.cpp): its full path
    {Text::outputIsArchive,
     "{1}: to samo archiwum (albo jego dziennik); zapisz wynik gdzie indziej",
     "{1}: is the archive itself (or its journal); write the output elsewhere"},
    {Text::outputIsFolder,
     "{1}: to folder; podaj nazwę pliku",
     "{1}: is a folder; give a file name"},
    {Text::outputReadOnly,
     "{1}: jest tylko do odczytu; trail go nie zastąpi",
     "{1}: is read-only; trail does not replace it"},
    {Text::outputInUse,
     "{1}: jest otwarty w innym programie; zamknij go tam i uruchom trail ponownie",
     "{1}: is open in another program; close it there and run trail again"},
    {Text::outputCannotBeMade, "{1}: nie da się go zapisać", "{1}: cannot be written"},
    {Text::outputNotWritten,
     "{1}: nie udało się go zapisać do końca; plik jest taki, jaki był",
     "{1}: could not be written to the end; the file is as it was"},
    {Text::outputNotReplaced,
     "{1}: nie udało się go zastąpić (czy jest otwarty w innym programie?); plik jest taki, "
     "jaki był",
     "{1}: could not be replaced (is it open in another program?); the file is as it was"},
    {Text::unexpectedFailure, "nieoczekiwany błąd: {1}", "an unexpected failure: {1}"},
    {Text::unknownFailure, "nieoczekiwany błąd", "an unexpected failure"},

    // The tables of contacts, history, search and stats (*_command.cpp)
    {Text::columnContact, "kontakt", "contact"},
    {Text::columnNetwork, "sieć", "network"},
    {Text::columnSid, "sid", "sid"},
    {Text::columnName, "nazwa", "name"},
    {Text::columnChanges, "zmiany", "changes"},
    {Text::columnFirstChange, "pierwsza zmiana", "first change"},
    {Text::columnLastChange, "ostatnia zmiana", "last change"},
    {Text::columnLastStatus, "ostatni status", "last status"},
    {Text::columnLastSeen, "ostatnio w sieci", "last seen online"},
    {Text::columnLastDescription, "ostatni opis", "last description"},
    {Text::columnDate, "data", "date"},
    {Text::columnLastReport, "ostatnie zgłoszenie", "last report"},
    {Text::columnStatus, "status", "status"},
    {Text::columnReports, "zgłoszenia", "reports"},
    {Text::columnDescription, "opis", "description"},
    {Text::reportsAtLogin, "{1}, {2} przy logowaniu", "{1}, {2} at login"},
    {Text::neverSeen, "nigdy", "never"},
    {Text::neverSeenInPeriod, "nigdy w tym okresie", "never in the period"},
    {Text::statsWholeArchive,
     "okres: całe archiwum, {1} - {2} ({3})",
     "period: the whole archive, {1} - {2} ({3})"},
    {Text::statsPeriod, "okres: {1} - {2} ({3})", "period: {1} - {2} ({3})"},
    {Text::statsWholeArchiveNothingKnown,
     "okres: całe archiwum, które nie pokazuje żadnego czasu działania komunikatora",
     "period: the whole archive, in which the messenger is known to run at no time"},
    {Text::statsNoPeriod,
     "okres: żaden (między --since a --until archiwum nie pokazuje żadnego czasu działania "
     "komunikatora)",
     "period: none (the messenger is known to run at no time between --since and --until)"},
    {Text::statsContact, "{1} ({2}, {3}, sid {4})", "{1} ({2}, {3}, sid {4})"},
    {Text::noContactId, "(bez identyfikatora)", "(no contact id)"},
    {Text::statsUnknownTime, "czas nieznany", "unknown time"},
    {Text::statsNotCounted, "nie liczy się", "not counted"},
    {Text::statsPerDay, "{1}, {2} dziennie", "{1}, {2} a day"},
    {Text::statsOnline, "w sieci", "online"},
    {Text::statsOfKnownTime, "{1} znanego czasu", "{1} of the known time"},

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
     "wtedy ze zmianami (około 110 bajtów na zmianę, 120 MB na milion), a przeglądarka może "
     "go nie otworzyć",
     "every row of each contact's history in the report, not only the newest: the report then "
     "grows with the changes (some 110 bytes a change, 120 MB for a million) and a browser may "
     "not open it"},
};

// count_ serves as the number of texts, which holds as long as it is the last enumerator and the
// ones before it run from 0 without gaps. A new Text belongs before it. One declared after it
// would get a number of at least textCount, and catalogueText() would answer it with an empty text
// although the build succeeds. The same number bounds the walk over the rows, the check of the
// table's size and the lookup, so the three cannot drift apart.
constexpr int textCount = static_cast<int>(Text::count_);

// The first entry out of its place, or whose languages disagree; -1 when
// every one is right.
constexpr int firstWrongEntry()
{
    // Runs to the number of texts, not of rows. Rows beyond that number are not looked at here,
    // which is why the table's size has an assertion of its own. The walk stops at the first row
    // that fails, so with several mistakes the later ones show only once the earlier are put
    // right. A row left out shifts each one after it, and the index returned is then the place
    // where the missing row belongs.
    for (int i = 0; i < textCount; ++i) {
        // With fewer rows than texts this would reach past the end of the table. In constant
        // evaluation that is an error of compilation, not a read of stray memory, so a table that
        // is too short stops the build here too. The reference only saves copying the row.
        const Entry& entry = catalogue[i];
        // The place is checked before the texts, so a misplaced row is reported as such whatever
        // its texts hold. If the rows of monday and tuesday changed places, the row at monday's
        // index would carry tuesday, one more than i, and monday's index would be returned;
        // without this check catalogueText(Text::monday) would give "wtorek" or "Tuesday". A row
        // written twice fails the same way: the second copy stands one place further on than its
        // name says.
        if (static_cast<int>(entry.name) != i)
            return i;
        // The length comes from the terminating zero, so a text ends at its first zero byte and
        // must not contain one of its own. It counts bytes, not letters: in UTF-8 "środa" has five
        // letters and six bytes, since ś takes two. The checks below need no count of letters; the
        // 80 columns asked for above the table are not checked here and are left to whoever edits
        // a text.
        const std::string_view polish = entry.polish;
        // Read the same way as the Polish text and kept beside it, because the checks that follow
        // compare the two. Neither view copies any characters; both look straight into the
        // literals.
        const std::string_view english = entry.english;
        // An empty text is refused even when both languages have it empty. That gives callers a
        // firm rule: a Text that has a row gets at least one character back, in either language,
        // so an empty answer from catalogueText() can only mean a number outside the table. A text
        // meant to show nothing has no place here; the code that would print it has to leave it
        // out instead.
        if (polish.empty() || english.empty())
            return i;
        // Polish needs more word forms after a number than English: 1 kontakt, 2 kontakty, 5
        // kontaktów, and a fraction takes a form of its own, as in 1,5 godziny. The Polish lists
        // in the table accordingly have three forms, as {1:kontakt|kontakty|kontaktów}, or four,
        // as {1:godzina|godziny|godzin|godziny}, and the 3 and 4 passed here match them. Forms
        // that happen to be equal are still written out: {2:kolumny|kolumn|kolumn} repeats its
        // last one, since leaving it out would leave two.
        const PlaceholderUse inPolish = placeholdersOf(polish, 3, 4);
        // English lists have two forms, one for a single thing and one for other numbers, as
        // {1:contact|contacts}; hence the same number twice. The two languages are examined
        // separately because a list of three forms is right in one and wrong in the other, so the
        // lists cannot simply be compared with each other.
        const PlaceholderUse inEnglish = placeholdersOf(english, 2, 2);
        // The languages must use the same arguments, but may put them in another order: dateForm
        // is "{3}.{2}.{1}" in Polish and "{1}-{2}-{3}" in English, and passes. A number may also
        // be missing from both, as {1} is from reportShortDate, whose arguments are numbered like
        // dateForm's. A translation of "no archive {1}" without its {1} is refused, since its
        // readers would not learn which path was meant. What each number stands for is not
        // compared; the comments beside the rows record that and have to be kept true by hand.
        if (inPolish.arguments != inEnglish.arguments || inPolish.formsWrong || inEnglish.formsWrong)
            return i;
    }
    // Reached only when the loop has passed every text. The answer for success has to lie outside
    // the indexes, and 0 does not, being the place of the first row, so a result of 0 is a mistake
    // in that row.
    return -1;
}

// The table's size is not written in its declaration, so the compiler takes it from the rows, and
// this compares it with the enumeration. It catches what the walk over the rows does not see: a
// row left over at the end, after the last Text, for instance when an enumerator was removed and
// its row was not. Dividing the size of the whole array by that of one row gives the number of
// rows, whatever the size of a pointer.
static_assert(sizeof catalogue / sizeof catalogue[0] == textCount,
              "every Text has one entry in the catalogue");
// Runs the whole check in the compiler, so a program that was built has passed it and pays nothing
// for it when it starts. Compilers that print the two sides of a failed comparison show the index
// of the row at fault, counted from 0 in the order of Text; others give only the message. Being
// evaluated here also obliges firstWrongEntry(), and placeholdersOf() which it calls, to remain
// constexpr: something that works only at run time, such as writing to a log, cannot be added to
// them.
static_assert(firstWrongEntry() == -1,
              "the catalogue's entry at this index is out of the order of Text, lacks a language, "
              "or its languages use different placeholders or the wrong number of forms");

}  // namespace

// Gives the text as it stands in the table, with its placeholders and lists of forms still in it:
// reportWritten comes back as "Report written: {1}", and the path has yet to be put in. The view
// points into a string literal, which lasts as long as the program, so a caller may keep it
// without copying. Nothing is allocated or changed, and the language comes with each call instead
// of being remembered, so two calls in a row may ask for different languages.
std::string_view catalogueText(Text text, Language language)
{
    // The number of the enumerator is the row's index, which the assertions on the table guarantee
    // for each Text before count_. The conversion is to a signed int so that a negative number
    // stays negative and the first half of the test below can see it.
    const int index = static_cast<int>(text);
    // An enumeration can hold a number that none of its enumerators has, for instance after a cast
    // from an int, so the index is tested before the table is read; reading outside the array
    // would be undefined. Text::count_ itself is refused as well: its index equals textCount, one
    // past the last row. The answer is then an empty view whose data() is null, so a caller that
    // passes data() on to something expecting a C string has to look at empty() first.
    if (index < 0 || index >= textCount)
        return {};
    // No comparison of entry.name with text is needed here, as the build would have failed if a
    // row stood anywhere but at its own number. Whoever loosens those assertions, or fills the
    // table in some other way, has to bring a search or a comparison back to this place, or texts
    // would be exchanged for one another without any error.
    const Entry& entry = catalogue[index];
    // Any Language other than polish gets English, so a language added to the enumeration would
    // read English until it had a member in Entry, a part in the checks of firstWrongEntry() and a
    // branch here. The choice is between two pointers, and the view is made from the one chosen,
    // which means its length is counted at each call; for texts of at most a few paragraphs that
    // is little work. The result is also zero-terminated just past its end, as literals are.
    return language == Language::polish ? entry.polish : entry.english;
}

}  // namespace trail
