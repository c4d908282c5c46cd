# Third-party code comes from the system's packages and is used in place, never copied into the tree.
set(KIT_DPF_ROOT /usr/share/dpf CACHE PATH "Where the dpf-source package keeps its sources")
set(KIT_CLAP_HEADERS ${KIT_DPF_ROOT}/distrho/src/clap)
set(KIT_TRAVESTY_HEADERS ${KIT_DPF_ROOT}/distrho/src/travesty)
if(NOT EXISTS ${KIT_CLAP_HEADERS}/entry.h)
    message(FATAL_ERROR "CLAP headers not found in ${KIT_CLAP_HEADERS}: install the dpf-source package "
                        "(scripts/build installs what is missing)")
endif()

# Expose only the interface folders, so nothing else of that package is reachable by include.
set(KIT_DEPS_INCLUDE ${CMAKE_BINARY_DIR}/deps/include)
file(MAKE_DIRECTORY ${KIT_DEPS_INCLUDE})
foreach(pair "clap;${KIT_CLAP_HEADERS}" "travesty;${KIT_TRAVESTY_HEADERS}")
    list(GET pair 0 name)
    list(GET pair 1 target)
    if(NOT EXISTS ${KIT_DEPS_INCLUDE}/${name})
        file(CREATE_LINK ${target} ${KIT_DEPS_INCLUDE}/${name} SYMBOLIC)
    endif()
endforeach()

add_library(kit_clap_headers INTERFACE)
target_include_directories(kit_clap_headers SYSTEM INTERFACE ${KIT_DEPS_INCLUDE})

if(KIT_BUILD_TESTS)
    if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
        message(FATAL_ERROR "GoogleTest sources not found: install the googletest package "
                            "(scripts/build installs what is missing)")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/gtest EXCLUDE_FROM_ALL SYSTEM)
endif()
