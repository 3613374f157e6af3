# Cross-compiles for 64-bit Windows with mingw-w64 on Debian/Ubuntu, and runs the test programs
# under Wine.   usage: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake ...
# With Qt for Windows: <qt>/bin/qt-cmake -DQT_CHAINLOAD_TOOLCHAIN_FILE=<this file> ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
# The "-posix" variant uses winpthreads, which std::thread and std::mutex need; the default
# "-win32" variant of Debian's mingw-w64 has no std::thread.
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One C++ runtime per process: programs load libstdc++, libgcc and winpthread as DLLs, as the
# Qt DLLs built with this compiler do. A static copy beside them would be a second runtime, with
# its own heap, exception handling and thread-local state. Under Wine, ctest and
# gtest_discover_tests run the programs with the runtime's folders on Wine's search path.
include(${CMAKE_CURRENT_LIST_DIR}/MingwRuntime.cmake)
pressiva_mingw_runtime_dlls(runtime_dlls)
set(runtime_dirs)
foreach(dll ${runtime_dlls})
  get_filename_component(dll_dir "${dll}" DIRECTORY)
  list(APPEND runtime_dirs ${dll_dir})
endforeach()
list(REMOVE_DUPLICATES runtime_dirs)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run-with-wine.sh)
foreach(dll_dir ${runtime_dirs})
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR --dll-dir ${dll_dir})
endforeach()

# nlohmann_json is header-only, so the build machine's copy serves Windows as it is. Its
# package would add its include folder, /usr/include, whose C library headers must not reach a
# Windows compile: the package is found in a folder of links that holds nothing else.
if(NOT nlohmann_json_DIR AND EXISTS /usr/share/cmake/nlohmann_json/nlohmann_jsonConfig.cmake
   AND EXISTS /usr/include/nlohmann/json.hpp AND NOT CMAKE_IN_TRY_COMPILE)
  set(host_headers ${CMAKE_BINARY_DIR}/host-header-only)
  file(MAKE_DIRECTORY ${host_headers}/include ${host_headers}/share/cmake)
  file(CREATE_LINK /usr/include/nlohmann ${host_headers}/include/nlohmann SYMBOLIC)
  file(CREATE_LINK /usr/share/cmake/nlohmann_json ${host_headers}/share/cmake/nlohmann_json
       SYMBOLIC)
  set(nlohmann_json_DIR ${host_headers}/share/cmake/nlohmann_json CACHE PATH
      "nlohmann_json's package (the build machine's, without its neighbours)")
endif()
