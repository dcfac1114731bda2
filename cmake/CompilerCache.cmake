# Compiler cache and precompiled headers.
#
# ccache cannot reuse an object compiled against a precompiled header unless it
# is told to ignore the header's time stamps and __DATE__/__TIME__ (sloppiness),
# and GCC must pass the header through the preprocessor (-fpch-preprocess).
# CCACHE_BASEDIR makes paths relative, so several checkouts of the tree share
# one cache. Set TESSEL_PCH=OFF to build without precompiled headers.
option(TESSEL_PCH "Use precompiled headers" ON)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" CCACHE_NOHASHDIR=1
      ${CCACHE_PROGRAM})
endif()

# target_precompile_headers for `target`, with the flags that let ccache cache
# what uses them.
function(tessel_precompile_headers target)
  if(NOT TESSEL_PCH)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${ARGN})
  if(CCACHE_PROGRAM AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
endfunction()
