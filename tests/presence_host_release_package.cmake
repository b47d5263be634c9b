cmake_minimum_required(VERSION 3.25)
# Makes the release ZIP from the build tree into a scratch folder and checks
# what a user unpacks: the DLL, trail.exe and the two guides in one folder,
# both programs needing nothing but Windows' own DLLs, the guides with
# Windows line ends and the version filled in.
set(scratch ${BUILD_DIR}/release-check)
file(REMOVE_RECURSE ${scratch})
execute_process(COMMAND ${CPACK} -G ZIP -B ${scratch}
                WORKING_DIRECTORY ${BUILD_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cpack failed:\n${output}")
endif()
set(top presenceTrail-${VERSION}-win64)
set(zip ${scratch}/${top}.zip)
if(NOT EXISTS ${zip})
    message(FATAL_ERROR "no ${zip}:\n${output}")
endif()

file(MAKE_DIRECTORY ${scratch}/unpacked)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${scratch}/unpacked
                RESULT_VARIABLE rc)
file(GLOB_RECURSE files RELATIVE ${scratch}/unpacked ${scratch}/unpacked/*)
list(SORT files)
set(expected ${top}/GUIDE.txt ${top}/INSTRUKCJA.txt ${top}/presenceTrail.dll ${top}/trail.exe)
if(NOT rc EQUAL 0 OR NOT files STREQUAL expected)
    message(FATAL_ERROR "the ZIP holds [${files}], not [${expected}]")
endif()

# A MinGW runtime DLL (libstdc++-6.dll, libgcc_s_seh-1.dll,
# libwinpthread-1.dll) is on no user's machine: the programs link theirs in.
foreach(program presenceTrail.dll trail.exe)
    execute_process(COMMAND ${OBJDUMP} -p ${scratch}/unpacked/${top}/${program}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE headers ERROR_VARIABLE headers)
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
    if(NOT rc EQUAL 0 OR NOT imports)
        message(FATAL_ERROR "${program}: cannot read its imports:\n${headers}")
    endif()
    foreach(import IN LISTS imports)
        if(import MATCHES "DLL Name: (lib.*\\.dll)")
            message(FATAL_ERROR "${program} needs ${CMAKE_MATCH_1}, which Windows does not have")
        endif()
    endforeach()
endforeach()

# file(READ) drops carriage returns from text: look at the bytes.
string(HEX "presenceTrail ${VERSION}\r\n" head)
foreach(guide GUIDE.txt INSTRUKCJA.txt)
    file(READ ${scratch}/unpacked/${top}/${guide} hex HEX)
    string(FIND "${hex}" "${head}" at)
    if(NOT at EQUAL 0)
        message(FATAL_ERROR "${guide} does not start with \"presenceTrail ${VERSION}\" and CR LF")
    endif()
    string(REGEX REPLACE "(..)" "\\1;" bytes "${hex}")
    set(previous "")
    foreach(byte IN LISTS bytes)
        if(byte STREQUAL "0a" AND NOT previous STREQUAL "0d")
            message(FATAL_ERROR "${guide} has a line end without CR")
        endif()
        set(previous ${byte})
    endforeach()
endforeach()
file(REMOVE_RECURSE ${scratch})
message(STATUS "${top}.zip: ${files}")
