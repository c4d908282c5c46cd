add_library(kit_warnings INTERFACE)
target_compile_options(kit_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
    -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough
    -Wno-missing-field-initializers) # designated initializers leave the rest at their defaults on purpose
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Float arithmetic that silently runs in double. Clang's flag of the same name also counts every float
    # handed to a double parameter, which the code does on purpose throughout; so GCC alone checks it.
    target_compile_options(kit_warnings INTERFACE -Wdouble-promotion)
    # GCC 12 reports overlapping copies inside std::string at -O3 that cannot happen.
    target_compile_options(kit_warnings INTERFACE -Wno-restrict)
endif()
if(KIT_WERROR)
    target_compile_options(kit_warnings INTERFACE -Werror)
endif()
