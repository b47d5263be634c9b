# Header-only libraries from Debian's packages: CLI11 (libcli11-dev) and
# nlohmann-json (nlohmann-json3-dev). Their folders are copied into the build
# tree, so that the cross-build sees them and nothing else of the build
# machine's /usr/include.
set(PT_HEADER_LIBRARY_ROOT /usr/include CACHE PATH "Where CLI/ and nlohmann/ are found")
set(header_library_dir ${CMAKE_BINARY_DIR}/_deps/include)

foreach(folder CLI nlohmann)
    set(source ${PT_HEADER_LIBRARY_ROOT}/${folder})
    if(NOT EXISTS ${source})
        message(FATAL_ERROR "No ${source}: apt-get install libcli11-dev nlohmann-json3-dev")
    endif()
    file(COPY ${source} DESTINATION ${header_library_dir})
endforeach()

add_library(cli11 INTERFACE)
target_include_directories(cli11 SYSTEM INTERFACE ${header_library_dir})
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${header_library_dir})
