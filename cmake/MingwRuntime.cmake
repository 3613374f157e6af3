# pressiva_mingw_runtime_dlls(<variable>): the full paths of the C++ runtime DLLs that programs
# built by the mingw-w64 compiler of this build load: libstdc++, libgcc and winpthread. Shared
# by the toolchain file (Wine finds them beside the tests) and the install rules (they go
# beside pressiva.exe).
function(pressiva_mingw_runtime_dlls variable)
  set(dlls)
  foreach(name libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    # The compiler prints the bare name back when it has no such file.
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${name} is")
    endif()
    get_filename_component(path "${path}" REALPATH)
    list(APPEND dlls "${path}")
  endforeach()
  set(${variable} "${dlls}" PARENT_SCOPE)
endfunction()
