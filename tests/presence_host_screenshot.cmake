cmake_minimum_required(VERSION 3.25)
# presence-host's picture under Xvfb, in a Wine prefix with the X11 driver:
# the sample replayed into a scratch profile, a contact selected, and the
# PNG checked for what a person looks for: its size, the network icons
# drawn in the tree's icon column, and text in the history list.
set(scratch ${BUILD_DIR}/screenshot-check)
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch}/profile)
file(COPY ${SAMPLE_PROFILE}/contacts.txt ${SAMPLE_PROFILE}/replay.txt DESTINATION ${scratch}/profile)
set(picture ${scratch}/picture.png)
set(prefix ${BUILD_DIR}/wine-prefix-x11)

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env PT_WINE_GRAPHICS=x11
            ${XVFB_RUN} -a -s "-screen 0 1280x800x24"
            bash -c "\"$0\" ${prefix} \"$@\"; status=$?; WINEPREFIX=${prefix} wineserver -k </dev/null >/dev/null 2>&1; exit $status"
            ${WINE_RUN} ${HOST} --profile ${scratch}/profile --replay ${scratch}/profile/replay.txt
            --screenshot ${picture} --contact "Łucja Żmijewska"
    RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 180)
if(NOT rc EQUAL 0 OR NOT EXISTS ${picture})
    message(FATAL_ERROR "presence-host --screenshot failed (${rc}):\n${output}")
endif()

execute_process(COMMAND ${IDENTIFY} -format "%wx%h" ${picture} OUTPUT_VARIABLE size RESULT_VARIABLE rc)
if(NOT size STREQUAL "860x500")
    message(FATAL_ERROR "the picture is ${size}, not 860x500")
endif()

# Pixels of a region that satisfy an fx test: 1 each, counted.
function(count_pixels region test result)
    execute_process(COMMAND ${CONVERT} ${picture} -crop ${region} +repage -fx "${test} ? 1 : 0"
                            -format "%[fx:round(mean*w*h)]" info:
                    OUTPUT_VARIABLE count RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT count MATCHES "^[0-9]+$")
        message(FATAL_ERROR "cannot read the picture's pixels (${rc}): ${count}")
    endif()
    set(${result} ${count} PARENT_SCOPE)
endfunction()

# The page area starts at 166, 36: the tree's icons are its first column,
# the history list starts 200 pixels to the right.
count_pixels(24x250+166+36 "g>r+0.2 && g>b+0.2" green)
count_pixels(440x150+366+56 "luminance<0.35" dark)
if(green LESS 300)
    message(FATAL_ERROR "only ${green} green pixels in the tree's icon column: no icons drawn")
endif()
if(dark LESS 1000)
    message(FATAL_ERROR "only ${dark} dark pixels in the history list: no rows drawn")
endif()
message(STATUS "${picture}: ${size}, ${green} icon pixels, ${dark} text pixels")
