# cmake --install: the pressiva executable (its data files are built into it). On Windows the
# Qt DLLs and plugins (windeployqt) and the compiler's runtime DLLs go beside it, so that the
# installed folder runs on a machine without Qt or Visual Studio.
if(NOT TARGET pressiva)
  return()
endif()

include(GNUInstallDirs)
install(TARGETS pressiva RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Linux: the udev rule that lets the logged-in user create the virtual keyboard of Wayland
# sessions, and the modules-load file that loads uinput at boot. udev and systemd read these
# folders under /usr (a package's prefix); under /usr/local they are not read, so a source
# build copies the two files to /etc instead (see the README).
if(NOT WIN32)
  set(PRESSIVA_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING
      "Where cmake --install puts the udev rule (relative: under the prefix)")
  set(PRESSIVA_MODULES_LOAD_DIR "lib/modules-load.d" CACHE STRING
      "Where cmake --install puts the modules-load.d file (relative: under the prefix)")
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/udev/60-pressiva-uinput.rules
          DESTINATION ${PRESSIVA_UDEV_RULES_DIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/modules-load/pressiva-uinput.conf
          DESTINATION ${PRESSIVA_MODULES_LOAD_DIR})
endif()

if(NOT WIN32)
  return()
endif()

set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${CMAKE_INSTALL_BINDIR})
include(InstallRequiredSystemLibraries)

# Qt 6.5 and later have windeployqt in qtbase (Qt6::windeployqt); otherwise it sits beside
# qmake, and vcpkg keeps Qt's host tools in tools/Qt6/bin.
if(TARGET Qt6::windeployqt)
  set(PRESSIVA_WINDEPLOYQT "$<TARGET_FILE:Qt6::windeployqt>")
else()
  find_program(PRESSIVA_WINDEPLOYQT NAMES windeployqt windeployqt6
               HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" "${QT6_INSTALL_PREFIX}/tools/Qt6/bin")
endif()
if(NOT PRESSIVA_WINDEPLOYQT)
  message(WARNING "windeployqt was not found: the installed pressiva.exe will need Qt's DLLs "
                  "on the PATH")
  return()
endif()

install(CODE "
  set(pressiva_exe \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:pressiva>\")
  message(STATUS \"Deploying Qt beside \${pressiva_exe}\")
  execute_process(
    COMMAND \"${PRESSIVA_WINDEPLOYQT}\" --no-translations --no-compiler-runtime
            --no-system-d3d-compiler --no-opengl-sw \"\${pressiva_exe}\"
    RESULT_VARIABLE windeployqt_result)
  if(NOT windeployqt_result EQUAL 0)
    message(FATAL_ERROR \"windeployqt failed (\${windeployqt_result}) for \${pressiva_exe}\")
  endif()
")
