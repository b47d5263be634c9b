cmake_minimum_required(VERSION 3.25)
# A profile folder dropped on trail.exe, as Explorer hands it over: the
# folder's path as the one argument. trail.exe runs under Wine with the
# language of a Polish Windows and a Documents folder of the test's (the
# tests' build takes it from TRAIL_TEST_DOCUMENTS; the Wine prefix's own
# Documents is the home folder of whoever runs the tests). Started by ctest,
# trail shares its console (or has none), as from a command prompt: it
# writes the report into Documents, says where in Polish, opens nothing and
# does not wait. That Explorer gives it a console of its own, that the
# report then opens in the default browser and that the window waits for
# Enter on a failure, only Windows shows (the decisions are tested in
# trail_explorer_tests).
#
# In: WINE_RUN, PREFIX, FIXTURE (the test program that writes the fixture
# profile), TRAIL, BUILD_DIR.
set(scratch ${BUILD_DIR}/trail-dropped-profile)
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch}/Dokumenty)
set(profile "${scratch}/Profil Ani")

execute_process(COMMAND ${WINE_RUN} ${PREFIX} ${FIXTURE} --write-fixture-profile ${profile}
                RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 120)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the fixture profile could not be made (${rc}):\n${output}")
endif()
file(GLOB_RECURSE profile_before RELATIVE ${profile} ${profile}/*)

string(TIMESTAMP today "%Y-%m-%d")
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC LANG=pl_PL.UTF-8 LC_ALL=pl_PL.UTF-8
                        TRAIL_TEST_DOCUMENTS=${scratch}/Dokumenty
                        ${WINE_RUN} ${PREFIX} ${TRAIL} ${profile}
                INPUT_FILE /dev/null
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "trail with a dropped profile failed (${rc}):\n${out}\n${err}")
endif()

set(name "presenceTrail - Profil Ani - ${today}.html")
file(GLOB written RELATIVE ${scratch}/Dokumenty ${scratch}/Dokumenty/*)
if(NOT written STREQUAL name)
    message(FATAL_ERROR "Documents holds \"${written}\", not \"${name}\"\n${out}\n${err}")
endif()
file(READ "${scratch}/Dokumenty/${name}" html)
if(NOT html MATCHES "^<!DOCTYPE html>" OR NOT html MATCHES "Łucja Żmijewska")
    message(FATAL_ERROR "the report is no report of the profile with its contacts' names")
endif()
if(NOT out MATCHES "^Raport zapisany: [^\n]*Dokumenty\\\\${name}\n")
    message(FATAL_ERROR "trail did not say in Polish where the report is:\n${out}")
endif()
if(NOT out MATCHES "Z wiersza polecenia trail niczego nie otwiera" OR err MATCHES "Enter")
    message(FATAL_ERROR "trail meant to open the report or to wait:\n${out}\n${err}")
endif()
file(GLOB_RECURSE profile_after RELATIVE ${profile} ${profile}/*)
if(NOT profile_after STREQUAL profile_before)
    message(FATAL_ERROR "the profile changed: ${profile_before} -> ${profile_after}")
endif()
message(STATUS "${out}")
