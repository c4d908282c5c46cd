# The VST3 layer that every module carries beside its CLAP entry.
file(GLOB KIT_VST3_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/kit/vst3/*.cpp)

# kit_add_vst3(<target> <file name>): compiles the VST3 layer into a module that defines `clap_entry`, and
# lays out a copy of it as a VST3 bundle in the build folder's root: <file name>.vst3/Contents/x86_64-win/
# <file name>.vst3 on Windows, <file name>.vst3/Contents/x86_64-linux/<file name>.so elsewhere.
function(kit_add_vst3 target file_name)
    target_sources(${target} PRIVATE ${KIT_VST3_SOURCES})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE kit_clap_headers)
    if(WIN32)
        set(binary ${CMAKE_BINARY_DIR}/${file_name}.vst3/Contents/x86_64-win/${file_name}.vst3)
    else()
        set(binary ${CMAKE_BINARY_DIR}/${file_name}.vst3/Contents/x86_64-linux/${file_name}.so)
    endif()
    get_filename_component(folder ${binary} DIRECTORY)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${binary}
        VERBATIM)
endfunction()

# kit_add_module(<target> <file name> [PRODUCT <name>] SOURCES ...): a plug-in module that a host loads by
# its exported entry. The file lands in the build folder's root as <file name>.clap, with its VST3 bundle
# beside it; on Windows it carries a version resource naming the product.
function(kit_add_module target file_name)
    cmake_parse_arguments(ARG "" "PRODUCT" "SOURCES;LIBRARIES" ${ARGN})
    add_library(${target} MODULE ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/kit/entry/ClapEntry.cpp)
    if(WIN32)
        set(KIT_RC_FILE ${file_name})
        set(KIT_RC_PRODUCT ${file_name})
        if(ARG_PRODUCT)
            set(KIT_RC_PRODUCT ${ARG_PRODUCT})
        endif()
        configure_file(${PROJECT_SOURCE_DIR}/cmake/VersionInfo.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
        target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    endif()
    target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} kit kit_warnings)
    kit_module_properties(${target} ${file_name})
    kit_add_vst3(${target} ${file_name})
endfunction()

# kit_module_properties(<target> <file name>): the file name, the hidden symbols and the link options that
# every module shares.
function(kit_module_properties target file_name)
    set_target_properties(${target} PROPERTIES
        PREFIX "" SUFFIX ".clap" OUTPUT_NAME ${file_name}
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
        CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    if(WIN32)
        target_link_options(${target} PRIVATE -static -Wl,--gc-sections -Wl,--no-insert-timestamp)
    else()
        # The static libraries inside keep default visibility: the map hides all but the entry points.
        target_link_options(${target} PRIVATE -Wl,--gc-sections -Wl,--no-undefined
                            -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/module-exports.map)
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/module-exports.map)
    endif()
endfunction()

# Executables built for Windows carry their runtime inside, so Wine needs no MinGW DLLs.
function(kit_static_runtime target)
    if(WIN32)
        target_link_options(${target} PRIVATE -static)
    endif()
endfunction()
