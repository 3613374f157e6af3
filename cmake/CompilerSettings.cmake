# Warning flags and sanitizers shared by every target of the project.

# ccache, where installed, makes rebuilds of unchanged sources (another build folder, a fresh
# clone, CI on the same machine) near-instant. PRESSIVA_CCACHE=OFF turns it off.
option(PRESSIVA_CCACHE "Compile through ccache when it is installed" ON)
if(PRESSIVA_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(PRESSIVA_CCACHE_PROGRAM ccache)
  if(PRESSIVA_CCACHE_PROGRAM)
    # Paths below the source folder are hashed relative to it, so that two clones share hits.
    set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
                 ${PRESSIVA_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
  endif()
endif()

add_library(pressiva_warnings INTERFACE)
if(MSVC)
  target_compile_options(pressiva_warnings INTERFACE /W4 /utf-8 $<$<BOOL:${PRESSIVA_WERROR}>:/WX>)
else()
  target_compile_options(pressiva_warnings INTERFACE -Wall -Wextra -Wpedantic
                         $<$<BOOL:${PRESSIVA_WERROR}>:-Werror>)
endif()

if(PRESSIVA_SANITIZE)
  if(MSVC)
    message(FATAL_ERROR "PRESSIVA_SANITIZE is for GCC and Clang builds")
  endif()
  add_compile_options(-fsanitize=${PRESSIVA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${PRESSIVA_SANITIZE})
endif()
