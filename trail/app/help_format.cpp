/*
 * Gives CLI11's help the user's language and a two-column layout wrapped by character width.
 * setUpHelp installs the formatter and the group names on the program, and must run before options
 * and subcommands are added. addCommand then corrects the help flag's group for each subcommand.
 * When help is printed, CLI11 calls the formatter's overrides, which send their texts through item
 * and wrapped.
 */
#include "trail/app/help_format.h"

#include "trail/core/formats.h"

#include <CLI/CLI.hpp>

#include <memory>

namespace trail {

namespace {

class HelpFormatter : public CLI::Formatter {
public:
    explicit HelpFormatter(const Words& words)
    {
        // The first argument is the key CLI11 looks up, so its spelling and case must stay as they
        // are; a key it does not find is printed as CLI11's own English word.
        label("Usage", words(Text::helpUsage));
        label("OPTIONS", words(Text::helpOptionsBadge));
        label("SUBCOMMAND", words(Text::helpSubcommandBadge));
        label("SUBCOMMANDS", words(Text::helpSubcommandsBadge));
        label("Positionals", words(Text::helpPositionals));
        label("REQUIRED", words(Text::helpRequired));
        label("Excludes", words(Text::helpExcludes));
        label("Needs", words(Text::helpNeeds));
        label("Env", words(Text::helpEnvironment));
    }

    std::string make_description(const CLI::App* app) const override
    {
        const std::string description = app->get_description();
        return description.empty() ? std::string() : wrapped(description, 0, 0) + "\n";
    }

    std::string make_footer(const CLI::App* app) const override
    {
        const std::string footer = app->get_footer();
        return footer.empty() ? std::string() : wrapped(footer, 0, 0) + "\n";
    }

    std::string make_option(const CLI::Option* option, bool positional) const override
    {
        return item(make_option_name(option, positional) + make_option_opts(option),
                    make_option_desc(option));
    }

    std::string make_subcommand(const CLI::App* command) const override
    {
        return item(command->get_display_name(true), command->get_description());
    }

private:
    // "  name   description", the description beside the name in the second
    // column, or below it where the name fills the first.
    std::string item(const std::string& name, const std::string& description) const
    {
        // With a column width of 30, a name line of 20 gets 10 blanks and the description follows.
        // A line of exactly 30 already sends the description below, as the two would touch.
        std::string line = "  " + name;
        const size_t used = textWidth(line);
        if (description.empty())
            return line + "\n";
        if (used >= column_width_)
            line += "\n" + std::string(column_width_, ' ');
        else
            line += std::string(column_width_ - used, ' ');
        return line + wrapped(description, column_width_, column_width_) + "\n";
    }
};

}  // namespace

void setUpHelp(CLI::App& app, const Words& words)
{
    app.formatter(std::make_shared<HelpFormatter>(words));
    // The help flag takes its group from the option defaults, so this must precede set_help_flag.
    app.option_defaults()->group(words(Text::helpOptions));
    app.set_help_flag("-h,--help", words(Text::helpFlagHelp));
    app.group(words(Text::helpSubcommands));
}

CLI::App* addCommand(CLI::App& app, const std::string& name, const std::string& description)
{
    CLI::App* command = app.add_subcommand(name, description);
    // The pointer is null when the command has no help flag.
    if (CLI::Option* help = command->get_help_ptr())
        help->group(app.option_defaults()->get_group());
    return command;
}

std::string wrapped(std::string_view text, size_t used, size_t indent, size_t width)
{
    std::string out;
    size_t column = used;
    bool lineEmpty = true;
    size_t at = 0;
    // The end itself is a valid start: after a trailing blank the word is empty and the loop stops
    // at npos.
    while (at <= text.size()) {
        const size_t end = text.find_first_of(" \n", at);
        const std::string_view word = text.substr(at, end == std::string_view::npos ? end : end - at);
        // Neighbouring blanks give empty words, which are skipped, so a run of blanks shrinks to
        // one.
        if (!word.empty()) {
            const size_t length = textWidth(word);
            // With width 10, "alpha beta gamma" keeps "alpha beta" (5 + 1 + 4 = 10) and moves
            // "gamma" down. A word longer than a whole line is never split; it overruns its line.
            if (!lineEmpty && column + 1 + length > width) {
                out += '\n';
                out.append(indent, ' ');
                column = indent;
                lineEmpty = true;
            }
            if (!lineEmpty) {
                out += ' ';
                ++column;
            }
            out += word;
            column += length;
            lineEmpty = false;
        }
        if (end == std::string_view::npos)
            break;
        // Two of these in a row leave a line holding only the indent.
        if (text[end] == '\n') {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        at = end + 1;
    }
    return out;
}

}  // namespace trail
