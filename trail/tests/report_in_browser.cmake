cmake_minimum_required(VERSION 3.25)
# trail's HTML report opened in headless Chromium, as a person opens it, in
# Polish and in English: trail.exe writes the report of the fixture archive
# and of an archive of ten weeks under Wine; Chromium loads each file with
# its network off, and the test checks that it logged no console message
# (no markup error, nothing it tried to fetch), that the page is in the
# language asked for, that each section as the browser parsed it holds the
# expected day bands, week bands, lines and cells of the hours of the week,
# and keeps a screenshot of each for people to look at:
# trail-report-pl.png, trail-report-en.png (the fixture) and
# trail-report-ten-weeks-pl.png, -en.png.
#
# In: WINE_RUN, PREFIX, FIXTURE (the test program that writes the
# profiles), TRAIL, CHROMIUM, BUILD_DIR.

# Each section's "day bands/week bands/lines/cells" of the hours of the
# week, in the report's order. The fixture's six days: days only, the days
# without known time a line, a status that holds a line, a chart where a
# contact is online and not. The ten weeks': Ala's and Celina's eight weeks
# (one of them without known time, a line) and fourteen days, Bolek's
# lines.
set(FIXTURE_SECTIONS "3/0/1/168,1/0/2/168,3/0/1/0,1/0/0/0,1/0/0/168,1/0/2/0,1/0/0/0,1/0/0/0")
set(TEN_WEEKS_SECTIONS "14/7/1/168,0/0/3/0,14/7/1/168")

set(scratch ${BUILD_DIR}/trail-report-check)
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch})

# A fresh profile every time; no network, no updates, no first-run pages.
# Chromium's sandbox refuses to run as root, and only there is it left off.
set(flags --headless --disable-gpu --no-first-run --disable-background-networking
          --disable-component-update --disable-sync --disable-default-apps
          --user-data-dir=${scratch}/chromium-profile --enable-logging=stderr --v=0)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
    list(APPEND flags --no-sandbox)
endif()

# Each section's counts, "days/weeks/lines/cells", of a page as Chromium
# parsed it.
function(count_sections dom result)
    set(counts "")
    set(rest "${dom}")
    string(FIND "${rest}" "<section " start)
    while(NOT start EQUAL -1)
        string(SUBSTRING "${rest}" ${start} -1 rest)
        string(SUBSTRING "${rest}" 1 -1 after)
        string(FIND "${after}" "<section " next)
        if(next EQUAL -1)
            set(body "${rest}")
            set(rest "")
        else()
            math(EXPR length "${next} + 1")
            string(SUBSTRING "${rest}" 0 ${length} body)
            string(SUBSTRING "${rest}" ${length} -1 rest)
        endif()
        # The timeline, from its box to the next heading; the hours of the
        # week, their table.
        string(REGEX MATCH "<div class=\"tl\">.*</div>[\n ]*<h3>" timeline "${body}")
        string(REGEX MATCHALL "<i><i class=" days "${timeline}")
        string(REGEX MATCHALL "<i style=\"background:" weeks "${timeline}")
        string(REGEX MATCHALL "<p>" lines "${timeline}")
        string(REGEX MATCH "<table class=\"wk\">.*</table>" chart "${body}")
        string(REGEX MATCHALL "<td " cells "${chart}")
        list(LENGTH days day_count)
        list(LENGTH weeks week_count)
        list(LENGTH lines line_count)
        list(LENGTH cells cell_count)
        list(APPEND counts "${day_count}/${week_count}/${line_count}/${cell_count}")
        string(FIND "${rest}" "<section " start)
    endwhile()
    string(REPLACE ";" "," counts "${counts}")
    set(${result} "${counts}" PARENT_SCOPE)
endfunction()

set(checked "")
foreach(profile_name fixture ten-weeks)
    set(profile ${scratch}/${profile_name})
    if(profile_name STREQUAL "fixture")
        set(make --write-fixture-profile)
        set(expected "${FIXTURE_SECTIONS}")
        set(picture_name trail-report)
    else()
        set(make --write-ten-weeks-profile)
        set(expected "${TEN_WEEKS_SECTIONS}")
        set(picture_name trail-report-ten-weeks)
    endif()
    execute_process(COMMAND ${WINE_RUN} ${PREFIX} ${FIXTURE} ${make} ${profile}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 120)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "the ${profile_name} profile could not be made (${rc}):\n${output}")
    endif()
    foreach(language pl en)
        set(report ${BUILD_DIR}/${picture_name}-${language}.html)
        set(screenshot ${BUILD_DIR}/${picture_name}-${language}.png)
        file(REMOVE ${report} ${screenshot})
        execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
                                ${WINE_RUN} ${PREFIX} ${TRAIL} --lang ${language} --profile ${profile}
                                report --collapse -o ${report}
                        RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 120)
        if(NOT rc EQUAL 0 OR NOT EXISTS ${report})
            message(FATAL_ERROR "trail report --lang ${language} failed (${rc}):\n${output}")
        endif()

        execute_process(COMMAND ${CHROMIUM} ${flags} --dump-dom file://${report}
                        RESULT_VARIABLE rc OUTPUT_VARIABLE dom ERROR_VARIABLE log TIMEOUT 120)
        if(NOT rc EQUAL 0 OR dom STREQUAL "")
            message(FATAL_ERROR "Chromium could not load ${report} (${rc}):\n${log}")
        endif()
        # Chromium logs every console message, and every resource it could
        # not load, as a line with "CONSOLE" in it.
        string(REGEX MATCHALL "[^\n]*CONSOLE[^\n]*" console "${log}")
        if(console)
            string(REPLACE ";" "\n" console "${console}")
            message(FATAL_ERROR "${report} logged to the console:\n${console}")
        endif()
        if(language STREQUAL "pl")
            set(title "Historia statusów")
        else()
            set(title "Status history")
        endif()
        string(FIND "${dom}" "<html lang=\"${language}\">" lang_at)
        string(FIND "${dom}" "<h1>${title}</h1>" title_at)
        if(lang_at EQUAL -1 OR title_at EQUAL -1)
            message(FATAL_ERROR "${report} is not the report in ${language}")
        endif()
        count_sections("${dom}" counts)
        if(NOT counts STREQUAL "${expected}")
            message(FATAL_ERROR "${report}: the sections' day bands/week bands/lines/cells are "
                                "${counts}, expected ${expected}")
        endif()

        execute_process(COMMAND ${CHROMIUM} ${flags} --hide-scrollbars --window-size=1280,2000
                                --screenshot=${screenshot} file://${report}
                        RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 120)
        if(NOT rc EQUAL 0 OR NOT EXISTS ${screenshot})
            message(FATAL_ERROR "Chromium took no screenshot of ${report} (${rc}):\n${output}")
        endif()
        list(APPEND checked ${screenshot})
    endforeach()
endforeach()
string(REPLACE ";" "\n  " checked "${checked}")
message(STATUS "the reports' sections as expected in both languages; their screenshots:\n  ${checked}")
