/*
 * Takes trail from its arguments to an exit code, with each subcommand set up by a function of its
 * own. The language is settled first, because the help texts handed to CLI11 are already in that
 * language. Then the options and subcommands are registered, a start from Explorer gets its
 * chance, and app.parse both judges the command line and runs the chosen subcommand. Failures
 * arrive here as exceptions and leave through failed(), which writes one line and passes the code
 * on.
 */
#include "trail/app/command_line.h"

#include "trail/app/contacts_command.h"
#include "trail/app/explorer_start.h"
#include "trail/app/export_command.h"
#include "trail/app/failure.h"
#include "trail/app/help_format.h"
#include "trail/app/history_command.h"
#include "trail/app/parse_failure.h"
#include "trail/app/report_command.h"
#include "trail/app/search_command.h"
#include "trail/app/stats_command.h"

#include <CLI/CLI.hpp>

#include <exception>
#include <functional>
#include <optional>

namespace trail {

namespace {

// "Exit codes: 0 done, 1 ..., 11 ...." from failure.h's table.
std::string exitCodesFooter(const Words& words)
{
    std::string list;
    for (const ExitCodeName& entry : exitCodeNames) {
        if (!list.empty())
            list += ", ";
        list += std::to_string(entry.code) + " " + words(entry.name);
    }
    return words(Text::helpFooterExitCodes, {list});
}

// The one line of a failure, and its exit code.
int failed(const Streams& streams, int code, const std::string& message)
{
    // Output already written goes out first, so the error line follows it when both streams share
    // a console.
    streams.out.flush();
    streams.err << "trail: " << message << '\n';
    streams.err.flush();
    return code;
}

}  // namespace

int runTrail(const std::vector<std::string>& arguments, const Streams& streams,
             const Desktop& desktop)
{
    const LanguageOption language = findLanguageOption(arguments);
    // A --lang without a usable value is refused in the desktop's language, as the one asked for
    // is not known. hasValue separates a value that is refused from one that is missing.
    if (language.given && !language.language) {
        const Words refusal(desktop.language);
        return failed(streams, exitBadCommandLine,
                      refusal(language.hasValue ? Text::languageRefused : Text::languageMissing,
                              {language.value}));
    }
    const Words words(language.language.value_or(desktop.language));
    // The options and subcommands are set up on this object, so it has to live until app.parse
    // returns.
    Context context(streams, words, desktop);

    CLI::App app(words(Text::programHelp), "trail");
    setUpHelp(app, words);
    app.footer(words(Text::helpFooterArchive) + "\n" + words(Text::helpFooterDates) + "\n" +
               exitCodesFooter(words));
    app.require_subcommand(1);
    // Lets the program's own options stand after the subcommand too, as in "trail stats --lang
    // pl".
    app.fallthrough();
    addSourceOptions(app, context.sourceOptions, words);
    std::string languageValue;   // read before the parse, by findLanguageOption
    // Registered so that the parser accepts the option and lists it in the help; TakeLast keeps a
    // repeated --lang from being an error.
    app.add_option("--lang", languageValue, words(Text::languageOptionHelp))
        ->type_name("pl|en")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    setupContactsCommand(app, context);
    setupHistoryCommand(app, context);
    setupSearchCommand(app, context);
    setupExportCommand(app, context);
    setupStatsCommand(app, context);
    setupReportCommand(app, context);

    const auto isSubcommand = [&](const std::string& name) {
        const std::function<bool(const CLI::App*)> named = [&](const CLI::App* each) {
            return each->check_name(name);
        };
        // The cast to const picks the overload whose filter takes a const App. With a filter,
        // CLI11 searches the registered subcommands and not the parsed ones, of which there are
        // none yet.
        return !static_cast<const CLI::App&>(app).get_subcommands(named).empty();
    };
    // A value means that the start from Explorer has settled the run and its exit code; without
    // one the normal parse follows.
    if (const std::optional<int> started =
            startFromExplorer(arguments, isSubcommand, words, streams, desktop))
        return *started;

    // The command line is judged whole before anything is opened: the
    // chosen subcommand runs once it is parsed.
    try {
        // CLI11 takes the arguments of a vector from its back, so they are handed over in reverse.
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // A request for help also arrives as a ParseError, with the success code; app.exit then
        // prints the help text. The handler for std::exception has to stay last, since ParseError
        // derives from it.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            app.exit(e, streams.out, streams.err);
            return exitDone;
        }
        return failed(streams, exitBadCommandLine, parseFailure(app, e, words));
    } catch (const Failure& failure) {
        return failed(streams, failure.code, failure.message);
    } catch (const ArchiveError& error) {
        return failed(streams, exitCodeOf(error.problem), archiveErrorText(error, words));
    } catch (const std::exception& error) {
        return failed(streams, exitUnexpected, words(Text::unexpectedFailure, {error.what()}));
    }
    streams.out.flush();
    return exitDone;
}

}  // namespace trail
