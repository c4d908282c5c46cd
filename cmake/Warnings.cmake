add_library(kit_warnings INTERFACE)
target_compile_options(kit_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
    -Woverloaded-virtual -Wnull-dereference -Wdouble-promotion -Wimplicit-fallthrough
    -Wno-missing-field-initializers) # designated initializers leave the rest at their defaults on purpose
if(KIT_WERROR)
    target_compile_options(kit_warnings INTERFACE -Werror)
endif()
