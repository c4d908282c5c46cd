# kit_add_module(<target> <file name> SOURCES ...): a plug-in module that a host loads by its exported entry.
# The file lands in the build folder's root as <file name>.clap.
function(kit_add_module target file_name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_library(${target} MODULE ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/kit/entry/ClapEntry.cpp)
    target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} kit kit_warnings)
    set_target_properties(${target} PROPERTIES
        PREFIX "" SUFFIX ".clap" OUTPUT_NAME ${file_name}
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
        CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    if(WIN32)
        target_link_options(${target} PRIVATE -static -Wl,--gc-sections -Wl,--no-insert-timestamp)
    else()
        target_link_options(${target} PRIVATE -Wl,--gc-sections -Wl,--no-undefined)
    endif()
endfunction()

# Executables built for Windows carry their runtime inside, so Wine needs no MinGW DLLs.
function(kit_static_runtime target)
    if(WIN32)
        target_link_options(${target} PRIVATE -static)
    endif()
endfunction()
