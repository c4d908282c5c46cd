add_library(kit_warnings INTERFACE)
target_compile_options(kit_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
    -Woverloaded-virtual -Wnull-dereference -Wdouble-promotion -Wimplicit-fallthrough
    -Wno-missing-field-initializers) # designated initializers leave the rest at their defaults on purpose
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports overlapping copies inside std::string at -O3 that cannot happen.
    target_compile_options(kit_warnings INTERFACE -Wno-restrict)
endif()
if(KIT_WERROR)
    target_compile_options(kit_warnings INTERFACE -Werror)
endif()
