cmake_minimum_required(VERSION 3.25)
# trail's HTML report opened in headless Chromium, as a person opens it:
# trail.exe writes the report of the fixture archive under Wine; Chromium
# loads the file with its network off, and the test checks that it logged
# no console message (no markup or SVG error, nothing it tried to fetch),
# that the page's DOM holds each contact's expected number of day bands,
# and keeps a screenshot for people to look at.
#
# In: WINE_RUN, PREFIX, FIXTURE (the test program that writes the fixture
# profile), TRAIL, CHROMIUM, BUILD_DIR, BANDS (each section's day bands, "3,1,...").
set(scratch ${BUILD_DIR}/trail-report-check)
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch})
set(profile ${scratch}/profile)
set(report ${BUILD_DIR}/trail-report.html)
set(screenshot ${BUILD_DIR}/trail-report.png)
file(REMOVE ${report} ${screenshot})

execute_process(COMMAND ${WINE_RUN} ${PREFIX} ${FIXTURE} --write-fixture-profile ${profile}
                RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 120)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the fixture profile could not be made (${rc}):\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
                        ${WINE_RUN} ${PREFIX} ${TRAIL} --profile ${profile} report --collapse -o ${report}
                RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 120)
if(NOT rc EQUAL 0 OR NOT EXISTS ${report})
    message(FATAL_ERROR "trail report failed (${rc}):\n${output}")
endif()

# A fresh profile every time; no network, no updates, no first-run pages.
# Chromium's sandbox refuses to run as root, and only there is it left off.
set(flags --headless --disable-gpu --no-first-run --disable-background-networking
          --disable-component-update --disable-sync --disable-default-apps
          --user-data-dir=${scratch}/chromium-profile --enable-logging=stderr --v=0)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
    list(APPEND flags --no-sandbox)
endif()

execute_process(COMMAND ${CHROMIUM} ${flags} --dump-dom file://${report}
                RESULT_VARIABLE rc OUTPUT_VARIABLE dom ERROR_VARIABLE log TIMEOUT 120)
if(NOT rc EQUAL 0 OR dom STREQUAL "")
    message(FATAL_ERROR "Chromium could not load the report (${rc}):\n${log}")
endif()
# Chromium logs every console message, and every resource it could not
# load, as a line with "CONSOLE" in it.
string(REGEX MATCHALL "[^\n]*CONSOLE[^\n]*" console "${log}")
if(console)
    string(REPLACE ";" "\n" console "${console}")
    message(FATAL_ERROR "the report logged to the console:\n${console}")
endif()

# Each contact's section as the browser parsed it: its day bands, and the
# 7 x 24 cells of its hours of the week.
string(REGEX MATCHALL "<section class=\"contact\"" sections "${dom}")
list(LENGTH sections found)
set(counts "")
set(rest "${dom}")
string(FIND "${rest}" "<section class=\"contact\"" start)
while(NOT start EQUAL -1)
    string(SUBSTRING "${rest}" ${start} -1 rest)
    string(SUBSTRING "${rest}" 1 -1 after)
    string(FIND "${after}" "<section class=\"contact\"" next)
    if(next EQUAL -1)
        set(body "${rest}")
        set(rest "")
    else()
        math(EXPR length "${next} + 1")
        string(SUBSTRING "${rest}" 0 ${length} body)
        string(SUBSTRING "${rest}" ${length} -1 rest)
    endif()
    string(REGEX MATCHALL "<svg class=\"day\"" bands "${body}")
    string(REGEX MATCHALL "<rect class=\"hour\"" cells "${body}")
    list(LENGTH bands count)
    list(LENGTH cells hours)
    if(NOT hours EQUAL 168)
        message(FATAL_ERROR "a week chart of ${hours} cells, not 7 x 24")
    endif()
    list(APPEND counts ${count})
    string(FIND "${rest}" "<section class=\"contact\"" start)
endwhile()
string(REPLACE ";" "," counts "${counts}")
if(NOT counts STREQUAL "${BANDS}")
    message(FATAL_ERROR "day bands of the ${found} contacts: ${counts}, expected ${BANDS}")
endif()

execute_process(COMMAND ${CHROMIUM} ${flags} --hide-scrollbars --window-size=1280,2000
                        --screenshot=${screenshot} file://${report}
                RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 120)
if(NOT rc EQUAL 0 OR NOT EXISTS ${screenshot})
    message(FATAL_ERROR "Chromium took no screenshot (${rc}):\n${output}")
endif()
message(STATUS "${found} contacts, their bands as expected; the report ${report}, "
               "its screenshot ${screenshot}")
