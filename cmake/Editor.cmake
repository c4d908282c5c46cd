# The editor's third-party code: NanoVG, pugl (Windows only), stb_image_write and the fonts.
#
# Each source file is copied from its system package into the build folder at configure time and mended
# there. A mend that no longer finds its text stops the configuration: the package changed under us, and the
# fault it mended has to be looked at again.

set(KIT_NANOVG_SOURCE ${KIT_DPF_ROOT}/dgl/src/nanovg)
set(KIT_PUGL_SOURCE ${KIT_DPF_ROOT}/dgl/src/pugl-upstream)
set(KIT_STB_WRITE_HEADER /usr/include/stb/stb_image_write.h CACHE FILEPATH
    "stb_image_write.h of the libstb-dev package (copied, so that /usr/include stays off the cross compiler's path)")
set(KIT_FONT_DIR ${PROJECT_SOURCE_DIR}/build/deps/npm/node_modules/@expo-google-fonts CACHE PATH
    "Where the font packages were installed (scripts/build fetches them)")
set(KIT_EDITOR_DEPS ${CMAKE_BINARY_DIR}/deps/editor)

# kit_patch(<variable> <why> <old> <new>): replaces every <old> in the variable's text by <new>; stops the
# configuration when <old> is not there.
function(kit_patch variable why old new)
    string(FIND "${${variable}}" "${old}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${KIT_PATCHING}: the text to mend (${why}) is not there any more; the package changed.")
    endif()
    string(REPLACE "${old}" "${new}" mended "${${variable}}")
    set(${variable} "${mended}" PARENT_SCOPE)
endfunction()

# kit_read_source(<variable> <file>): reads a third-party file and reconfigures when it changes.
function(kit_read_source variable file)
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "${file} not found: install the package that provides it (scripts/build)")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    file(READ ${file} text)
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# kit_write_source(<file> <text>): writes only a changed text, so that a reconfiguration rebuilds nothing.
function(kit_write_source file text)
    if(EXISTS ${file})
        file(READ ${file} old)
        if(old STREQUAL text)
            return()
        endif()
    endif()
    file(WRITE ${file} "${text}")
endfunction()

# kit_copy_sources(<from> <to> <name>...): copies files that need no mend.
function(kit_copy_sources from to)
    foreach(name ${ARGN})
        kit_read_source(text ${from}/${name})
        kit_write_source(${to}/${name} "${text}")
    endforeach()
endfunction()

# --- NanoVG ---------------------------------------------------------------------------------------------

set(nanovg ${KIT_EDITOR_DEPS}/nanovg)
kit_copy_sources(${KIT_NANOVG_SOURCE} ${nanovg} nanovg.h nanovg_gl_utils.h stb_truetype.h)

set(KIT_PATCHING ${KIT_NANOVG_SOURCE}/nanovg_gl.h)
kit_read_source(text ${KIT_PATCHING})
# An off-screen layer asks for the texture of an image that may not have been made: then there is none.
kit_patch(text "texture of a missing image"
    "\tGLNVGtexture* tex = glnvg__findTexture(gl, image);\n\treturn tex->tex;\n"
    "\tGLNVGtexture* tex = glnvg__findTexture(gl, image);\n\treturn tex != NULL ? tex->tex : 0;\n")
kit_write_source(${nanovg}/nanovg_gl.h "${text}")

set(KIT_PATCHING ${KIT_NANOVG_SOURCE}/fontstash.h)
kit_read_source(text ${KIT_PATCHING})
# Font sizes are em sizes, as everywhere else; by pixel height the labels come out about 30 % too small.
kit_patch(text "font size by pixel height"
    [[return stbtt_ScaleForPixelHeight(&font->font, size);]]
    [[return stbtt_ScaleForMappingEmToPixels(&font->font, size);]])
kit_write_source(${nanovg}/fontstash.h "${text}")

set(KIT_PATCHING ${KIT_NANOVG_SOURCE}/nanovg.c)
kit_read_source(text ${KIT_PATCHING})
# When the renderer fails to start, the error path frees the font stash through this record: it must be
# zeroed, not left with a wild pointer.
kit_patch(text "uninitialised font context"
    [[ctx->fontContext = (NVGfontContext*)malloc(sizeof(NVGfontContext));]]
    [[ctx->fontContext = (NVGfontContext*)calloc(1, sizeof(NVGfontContext));]])
kit_write_source(${nanovg}/nanovg.c "${text}")

# --- stb_image_write ------------------------------------------------------------------------------------

set(stb ${KIT_EDITOR_DEPS}/stb)
kit_read_source(text ${KIT_STB_WRITE_HEADER})
kit_write_source(${stb}/stb_image_write.h "${text}")
kit_write_source(${stb}/stb_image_write.c "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include \"stb_image_write.h\"\n")

# --- pugl (the Win32 back end) --------------------------------------------------------------------------

if(WIN32)
    set(pugl ${KIT_EDITOR_DEPS}/pugl)
    kit_copy_sources(${KIT_PUGL_SOURCE}/include ${pugl}/include pugl/pugl.h pugl/gl.h)
    kit_copy_sources(${KIT_PUGL_SOURCE}/src ${pugl}/src
        common.c internal.c internal.h attributes.h platform.h stub.h types.h win.h)

    set(KIT_PATCHING ${KIT_PUGL_SOURCE}/src/win.c)
    kit_read_source(text ${KIT_PATCHING})
    kit_patch(text "module declaration"
        "#include <windowsx.h>\n"
        "#include <windowsx.h>\n\n// The module this code is linked into.\nextern IMAGE_DOS_HEADER __ImageBase;\n")
    # The class is registered for this module; a window made for another module's class of the same name
    # would get that module's window procedure, and the class would outlive the module.
    kit_patch(text "window made for the process's class"
        [[                               (HWND)parent,
                               NULL,
                               NULL,
                               NULL))) {]]
        [[                               (HWND)parent,
                               NULL,
                               (HINSTANCE)&__ImageBase,
                               NULL))) {]])
    kit_patch(text "class unregistered for the process"
        [[UnregisterClass(world->className, NULL);]]
        [[UnregisterClass(world->className, (HINSTANCE)&__ImageBase);]])
    # Showing the editor must not take the keyboard from the host.
    kit_patch(text "showing activates and takes the focus"
        "  ShowWindow(impl->hwnd, SW_SHOWNORMAL);\n  SetFocus(impl->hwnd);\n"
        "  ShowWindow(impl->hwnd, SW_SHOWNA);\n")
    # The window would report itself visible before it is shown.
    kit_patch(text "early visibility message"
        "  case WM_CREATE:\n    PostMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);\n    return 0;\n"
        "  case WM_CREATE:\n    return 0;\n")
    kit_write_source(${pugl}/src/win.c "${text}")

    set(KIT_PATCHING ${KIT_PUGL_SOURCE}/src/win_gl.c)
    kit_read_source(text ${KIT_PATCHING})
    # The profile test is inverted: asking for core gave a compatibility context.
    kit_patch(text "inverted profile"
        "(view->hints[PUGL_USE_COMPAT_PROFILE]\n       ? WGL_CONTEXT_CORE_PROFILE_BIT_ARB"
        "(!view->hints[PUGL_USE_COMPAT_PROFILE]\n       ? WGL_CONTEXT_CORE_PROFILE_BIT_ARB")
    # A second context replaced the one just made, which leaked with every editor.
    kit_patch(text "second context"
        [[if (!(surface->hglrc = wglCreateContext(impl->hdc))) {]]
        [[if (!surface->hglrc && !(surface->hglrc = wglCreateContext(impl->hdc))) {]])
    # The host may draw with OpenGL itself: every place that makes a context current puts the one that was
    # current back afterwards, instead of leaving none.
    kit_patch(text "previous context record"
        "  PuglWinGlProcs procs;\n  HGLRC          hglrc;\n} PuglWinGlSurface;"
        "  PuglWinGlProcs procs;\n  HGLRC          hglrc;\n  HDC            prevDc;\n  HGLRC          prevRc;\n} PuglWinGlSurface;")
    kit_patch(text "configuration leaves no context"
        "  wglMakeCurrent(fakeWin.hdc, fakeRc);\n"
        "  HDC const   prevDc = wglGetCurrentDC();\n  HGLRC const prevRc = wglGetCurrentContext();\n  wglMakeCurrent(fakeWin.hdc, fakeRc);\n")
    kit_patch(text "configuration leaves no context"
        "  wglMakeCurrent(NULL, NULL);\n  wglDeleteContext(fakeRc);\n"
        "  wglMakeCurrent(prevDc, prevRc);\n  wglDeleteContext(fakeRc);\n")
    kit_patch(text "creation keeps its context current"
        "  // Enter context and set swap interval\n  wglMakeCurrent(impl->hdc, surface->hglrc);\n"
        "  // Enter context and set swap interval\n  HDC const   prevDc = wglGetCurrentDC();\n  HGLRC const prevRc = wglGetCurrentContext();\n  wglMakeCurrent(impl->hdc, surface->hglrc);\n")
    kit_patch(text "creation keeps its context current"
        "    surface->procs.wglSwapInterval(swapInterval);\n  }\n\n  return PUGL_SUCCESS;\n"
        "    surface->procs.wglSwapInterval(swapInterval);\n  }\n  wglMakeCurrent(prevDc, prevRc);\n\n  return PUGL_SUCCESS;\n")
    kit_patch(text "destruction clears any context"
        "    wglMakeCurrent(NULL, NULL);\n    wglDeleteContext(surface->hglrc);\n"
        "    if (wglGetCurrentContext() == surface->hglrc) {\n      wglMakeCurrent(NULL, NULL);\n    }\n    wglDeleteContext(surface->hglrc);\n")
    kit_patch(text "entering forgets the previous context"
        "  wglMakeCurrent(view->impl->hdc, surface->hglrc);\n\n  if (expose) {\n"
        "  surface->prevDc = wglGetCurrentDC();\n  surface->prevRc = wglGetCurrentContext();\n  wglMakeCurrent(view->impl->hdc, surface->hglrc);\n\n  if (expose) {\n")
    kit_patch(text "leaving clears the context"
        "    SwapBuffers(view->impl->hdc);\n  }\n\n  wglMakeCurrent(NULL, NULL);\n  return PUGL_SUCCESS;\n"
        "    SwapBuffers(view->impl->hdc);\n  }\n\n  PuglWinGlSurface* const surface = (PuglWinGlSurface*)view->impl->surface;\n  if (surface) {\n    wglMakeCurrent(surface->prevDc, surface->prevRc);\n    surface->prevDc = NULL;\n    surface->prevRc = NULL;\n  } else {\n    wglMakeCurrent(NULL, NULL);\n  }\n  return PUGL_SUCCESS;\n")
    kit_write_source(${pugl}/src/win_gl.c "${text}")
endif()
unset(KIT_PATCHING)

# --- The library ----------------------------------------------------------------------------------------

set(deps_sources ${nanovg}/nanovg.c ${stb}/stb_image_write.c)
# nanovg.c is written for a C++ compiler; NVG_NO_STB leaves out image loading, which the editor never does.
set_source_files_properties(${nanovg}/nanovg.c PROPERTIES LANGUAGE CXX COMPILE_DEFINITIONS NVG_NO_STB)
if(WIN32)
    list(APPEND deps_sources ${pugl}/src/common.c ${pugl}/src/internal.c ${pugl}/src/win.c ${pugl}/src/win_gl.c)
endif()
add_library(kit_ui_deps STATIC ${deps_sources})
target_include_directories(kit_ui_deps SYSTEM PUBLIC ${nanovg} ${stb})
if(WIN32)
    target_include_directories(kit_ui_deps SYSTEM PUBLIC ${pugl}/include PRIVATE ${pugl}/src)
    target_compile_definitions(kit_ui_deps PUBLIC PUGL_STATIC PUGL_DISABLE_DEPRECATED PUGL_NO_INCLUDE_GLU_H)
    target_link_libraries(kit_ui_deps PUBLIC opengl32 gdi32 user32)
else()
    target_link_libraries(kit_ui_deps PUBLIC m)
endif()

# --- Fonts ----------------------------------------------------------------------------------------------

set(KIT_FONT_FILES
    space-grotesk/400Regular/SpaceGrotesk_400Regular.ttf
    space-grotesk/500Medium/SpaceGrotesk_500Medium.ttf
    space-grotesk/700Bold/SpaceGrotesk_700Bold.ttf
    jetbrains-mono/400Regular/JetBrainsMono_400Regular.ttf
    jetbrains-mono/500Medium/JetBrainsMono_500Medium.ttf
    ibm-plex-sans/400Regular/IBMPlexSans_400Regular.ttf
    ibm-plex-sans/500Medium/IBMPlexSans_500Medium.ttf)
set(KIT_FONT_PATHS "")
foreach(file ${KIT_FONT_FILES})
    if(NOT EXISTS ${KIT_FONT_DIR}/${file})
        message(FATAL_ERROR "Font ${file} not found in ${KIT_FONT_DIR}. scripts/build fetches the fonts; by hand:\n"
            "  npm install --prefix build/deps/npm @expo-google-fonts/space-grotesk@0.4.1 "
            "@expo-google-fonts/jetbrains-mono@0.4.1 @expo-google-fonts/ibm-plex-sans@0.4.1")
    endif()
    list(APPEND KIT_FONT_PATHS ${KIT_FONT_DIR}/${file})
endforeach()
