/*
 * Expanding the macro list KIT_GL_FUNCTIONS declares one extern function pointer per entry point
 * inside kit::ui::gl, with the pointer types taken from glext.h. The defines at the end then turn
 * the plain OpenGL names into those pointers, so drawing code keeps the usual spelling. The list
 * and the defines are separate, so a new entry point needs a line in both. No check stands between
 * a call and its pointer, so the pointers must be filled before the first call. The sequence
 * matters too: system headers first, then the pointer declarations, then the defines.
 */
#pragma once

// OpenGL for the editor: the 1.1 calls from the system library, and the OpenGL 3 entry points that NanoVG's
// GL3 back end needs, resolved at run time into pointers (Windows exports nothing beyond 1.1). After this
// header, a call such as glBindFramebuffer goes through its pointer; kit::ui::loadGl fills them.

#if defined(_WIN32) && !(defined(APIENTRY) && defined(WINGDIAPI))
// MinGW's GL/gl.h pulls in <windows.h> unless these two are defined; the editor's drawing code keeps clear
// of it. They are dropped again below, so that a later <windows.h> defines them its own way.
#define APIENTRY __stdcall
// The system headers put WINGDIAPI on the functions imported from the OpenGL library and APIENTRY
// on functions and pointer types alike, as their calling convention. Both macros must therefore
// last until glext.h has been read, and the typedefs keep the convention after the #undef. When an
// earlier <windows.h> has already defined the two, this block is skipped, the marker stays
// undefined and the macros are left as they were.
#define WINGDIAPI __declspec(dllimport)
#define KIT_GL_DEFINED_WIN_MACROS
#endif

#include <GL/gl.h>
#include <GL/glext.h>

#ifdef KIT_GL_DEFINED_WIN_MACROS
#undef APIENTRY
#undef WINGDIAPI
#undef KIT_GL_DEFINED_WIN_MACROS
#endif

/// X(pointer type, name) for each of the 45 OpenGL 3 entry points.
#define KIT_GL_FUNCTIONS(X)                                                                                  \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                                               \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                                                 \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                                                     \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                                                     \
    X(PFNGLBINDBUFFERRANGEPROC, glBindBufferRange)                                                           \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                                                           \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                                                         \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                                                           \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)                                                       \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                                                     \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                                             \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                                               \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                                               \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                                                 \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                                               \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                                                     \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                                               \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                                                   \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                                                 \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                                                     \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)                                         \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                                           \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)                                           \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                                                 \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                                                     \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                                                           \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                                                         \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                                                           \
    X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)                                                             \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                                                       \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                                                 \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                                                         \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                                                   \
    X(PFNGLGETUNIFORMBLOCKINDEXPROC, glGetUniformBlockIndex)                                                 \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                                                     \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                                                   \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                                                   \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                                                 \
    X(PFNGLSTENCILOPSEPARATEPROC, glStencilOpSeparate)                                                       \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                                                       \
    X(PFNGLUNIFORM2FVPROC, glUniform2fv)                                                                     \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv)                                                                     \
    X(PFNGLUNIFORMBLOCKBINDINGPROC, glUniformBlockBinding)                                                   \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                                                     \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)

namespace kit::ui::gl {

// The namespace keeps these variables apart from functions of the same name that a system header
// may declare globally. This is only a declaration: each pointer needs exactly one definition in
// some source file.
#define KIT_GL_DECLARE(type, name) extern type name;
// For the first entry this yields "extern PFNGLACTIVETEXTUREPROC glActiveTexture;". It has to
// stand above the defines below, which would otherwise expand the name to its qualified form and
// break the declaration.
KIT_GL_FUNCTIONS(KIT_GL_DECLARE)
#undef KIT_GL_DECLARE

} // namespace kit::ui::gl

// A call glActiveTexture(GL_TEXTURE0) becomes ::kit::ui::gl::glActiveTexture(GL_TEXTURE0). The
// name inside its own replacement is not expanded again, so the expansion stops there, and the
// leading :: makes it work from any namespace. Having no parameters, the macro also covers uses
// without a call, such as assigning the pointer or comparing it with null. Code that expands
// KIT_GL_FUNCTIONS after this point gets the qualified names, except where its macro applies # or
// ## to the name: #name still gives "glActiveTexture".
#define glActiveTexture ::kit::ui::gl::glActiveTexture
#define glAttachShader ::kit::ui::gl::glAttachShader
// A location bound here takes effect only when the program is next linked, so the call belongs
// before glLinkProgram.
#define glBindAttribLocation ::kit::ui::gl::glBindAttribLocation
#define glBindBuffer ::kit::ui::gl::glBindBuffer
#define glBindBufferRange ::kit::ui::gl::glBindBufferRange
#define glBindFramebuffer ::kit::ui::gl::glBindFramebuffer
#define glBindRenderbuffer ::kit::ui::gl::glBindRenderbuffer
#define glBindVertexArray ::kit::ui::gl::glBindVertexArray
#define glBlendFuncSeparate ::kit::ui::gl::glBlendFuncSeparate
#define glBufferData ::kit::ui::gl::glBufferData
#define glCheckFramebufferStatus ::kit::ui::gl::glCheckFramebufferStatus
// Returns nothing: success has to be asked for with glGetShaderiv, as it is with glGetProgramiv
// after glLinkProgram.
#define glCompileShader ::kit::ui::gl::glCompileShader
#define glCreateProgram ::kit::ui::gl::glCreateProgram
#define glCreateShader ::kit::ui::gl::glCreateShader
#define glDeleteBuffers ::kit::ui::gl::glDeleteBuffers
#define glDeleteFramebuffers ::kit::ui::gl::glDeleteFramebuffers
#define glDeleteProgram ::kit::ui::gl::glDeleteProgram
#define glDeleteRenderbuffers ::kit::ui::gl::glDeleteRenderbuffers
#define glDeleteShader ::kit::ui::gl::glDeleteShader
#define glDeleteVertexArrays ::kit::ui::gl::glDeleteVertexArrays
#define glDisableVertexAttribArray ::kit::ui::gl::glDisableVertexAttribArray
#define glEnableVertexAttribArray ::kit::ui::gl::glEnableVertexAttribArray
#define glFramebufferRenderbuffer ::kit::ui::gl::glFramebufferRenderbuffer
#define glFramebufferTexture2D ::kit::ui::gl::glFramebufferTexture2D
#define glGenBuffers ::kit::ui::gl::glGenBuffers
#define glGenFramebuffers ::kit::ui::gl::glGenFramebuffers
#define glGenRenderbuffers ::kit::ui::gl::glGenRenderbuffers
#define glGenVertexArrays ::kit::ui::gl::glGenVertexArrays
#define glGenerateMipmap ::kit::ui::gl::glGenerateMipmap
#define glGetProgramInfoLog ::kit::ui::gl::glGetProgramInfoLog
#define glGetProgramiv ::kit::ui::gl::glGetProgramiv
#define glGetShaderInfoLog ::kit::ui::gl::glGetShaderInfoLog
#define glGetShaderiv ::kit::ui::gl::glGetShaderiv
// Uniform blocks take three of these calls: this one finds the block's index in a linked program,
// glUniformBlockBinding ties that index to a binding point, and glBindBufferRange attaches part of
// a buffer to the same point.
#define glGetUniformBlockIndex ::kit::ui::gl::glGetUniformBlockIndex
#define glGetUniformLocation ::kit::ui::gl::glGetUniformLocation
#define glLinkProgram ::kit::ui::gl::glLinkProgram
#define glRenderbufferStorage ::kit::ui::gl::glRenderbufferStorage
#define glShaderSource ::kit::ui::gl::glShaderSource
#define glStencilOpSeparate ::kit::ui::gl::glStencilOpSeparate
// The glUniform calls write to the program currently in use, so glUseProgram has to come first.
#define glUniform1i ::kit::ui::gl::glUniform1i
#define glUniform2fv ::kit::ui::gl::glUniform2fv
#define glUniform4fv ::kit::ui::gl::glUniform4fv
#define glUniformBlockBinding ::kit::ui::gl::glUniformBlockBinding
#define glUseProgram ::kit::ui::gl::glUseProgram
// While a buffer is bound to GL_ARRAY_BUFFER, the last argument is a byte offset into it and not
// an address.
#define glVertexAttribPointer ::kit::ui::gl::glVertexAttribPointer
