# cmake --install: the pressiva executable (its data files are built into it) and its guardian.
# On Linux the desktop integration and the documents that the .deb carries go with it (under
# /usr there); on Windows the Qt DLLs and plugins (windeployqt, or a list of them where it is
# missing) and the compiler's runtime DLLs go beside it, so that the installed folder runs on a
# machine without Qt or a compiler. The packages are made from this tree (cmake/Packaging.cmake).
if(NOT TARGET pressiva)
  return()
endif()

include(GNUInstallDirs)
install(TARGETS pressiva RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The guardian that lets go of held keys if pressiva dies: beside pressiva.exe on Windows, in
# the helper programs' folder on Linux (/usr/libexec/pressiva), where pressiva looks for it.
if(TARGET pressiva-guardian)
  if(WIN32)
    install(TARGETS pressiva-guardian RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  else()
    install(TARGETS pressiva-guardian RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/pressiva)
  endif()
endif()

if(UNIX AND NOT APPLE)
  # Desktop integration: the menu entry, its icons and the software-centre description, all
  # named after the application id that main() gives the window.
  set(pressiva_linux ${PROJECT_SOURCE_DIR}/packaging/linux)
  install(FILES ${pressiva_linux}/${PRESSIVA_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(DIRECTORY ${pressiva_linux}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  # The AppStream file names the release of project(VERSION) with this date, and shows
  # packaging/linux/screenshots/main-window.png as published on the home page.
  set(PRESSIVA_RELEASE_DATE "2026-12-17")
  set(PRESSIVA_SCREENSHOT_URL "${PRESSIVA_HOMEPAGE}screenshots/main-window.png")
  configure_file(${pressiva_linux}/${PRESSIVA_APP_ID}.metainfo.xml.in
                 ${PROJECT_BINARY_DIR}/${PRESSIVA_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${PRESSIVA_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The licence, the change log and the manual page where Debian's policy wants them: under
  # the package name, not the project name; compressed with gzip -9n (no name, no time stamp).
  set(pressiva_docdir ${CMAKE_INSTALL_DATADIR}/doc/pressiva)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE.txt DESTINATION ${pressiva_docdir}
          RENAME copyright)
  find_program(PRESSIVA_GZIP gzip)
  if(PRESSIVA_GZIP)
    foreach(doc changelog pressiva.1)
      add_custom_command(
        OUTPUT ${PROJECT_BINARY_DIR}/${doc}.gz
        COMMAND ${PRESSIVA_GZIP} -9nc ${pressiva_linux}/${doc} > ${PROJECT_BINARY_DIR}/${doc}.gz
        DEPENDS ${pressiva_linux}/${doc}
        COMMENT "Compressing ${doc}")
    endforeach()
    add_custom_target(pressiva_compressed_docs ALL
                      DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz ${PROJECT_BINARY_DIR}/pressiva.1.gz)
    install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${pressiva_docdir})
    install(FILES ${PROJECT_BINARY_DIR}/pressiva.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()

  # Wayland support: the udev rule that lets the logged-in user create the virtual keyboard of
  # Wayland sessions, and the modules-load file that loads uinput at boot. udev and systemd read
  # these folders under /usr (the package's prefix); under /usr/local they are not read, so a
  # source build copies the two files to /etc instead (see the README).
  set(PRESSIVA_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING
      "Where cmake --install puts the udev rule (relative: under the prefix)")
  set(PRESSIVA_MODULES_LOAD_DIR "lib/modules-load.d" CACHE STRING
      "Where cmake --install puts the modules-load.d file (relative: under the prefix)")
  install(FILES ${pressiva_linux}/udev/60-pressiva-uinput.rules
          DESTINATION ${PRESSIVA_UDEV_RULES_DIR})
  install(FILES ${pressiva_linux}/modules-load/pressiva-uinput.conf
          DESTINATION ${PRESSIVA_MODULES_LOAD_DIR})
endif()

if(NOT WIN32)
  return()
endif()
# Qt's targets of this folder: the ones that src/ found are not seen here.
find_package(Qt6 REQUIRED COMPONENTS Widgets Network)

# The compiler's runtime beside pressiva.exe: mingw-w64's C++ runtime DLLs, which the program and
# the Qt DLLs share, or the Visual C++ runtime.
if(MINGW)
  include(${CMAKE_CURRENT_LIST_DIR}/MingwRuntime.cmake)
  pressiva_mingw_runtime_dlls(pressiva_runtime_dlls)
  install(FILES ${pressiva_runtime_dlls} DESTINATION ${CMAKE_INSTALL_BINDIR})
else()
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${CMAKE_INSTALL_BINDIR})
  include(InstallRequiredSystemLibraries)
endif()

# Qt 6.5 and later have windeployqt in qtbase (Qt6::windeployqt); otherwise it sits beside
# qmake, and vcpkg keeps Qt's host tools in tools/Qt6/bin. A cross build has none that runs here.
if(TARGET Qt6::windeployqt)
  set(PRESSIVA_WINDEPLOYQT "$<TARGET_FILE:Qt6::windeployqt>")
elseif(NOT CMAKE_CROSSCOMPILING)
  find_program(PRESSIVA_WINDEPLOYQT NAMES windeployqt windeployqt6
               HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" "${QT6_INSTALL_PREFIX}/tools/Qt6/bin")
endif()

if(PRESSIVA_WINDEPLOYQT)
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
  return()
endif()

# Without windeployqt: what pressiva.exe loads of Qt, named. The modules it links; the Windows
# platform plugin, without which no window opens; the ICO reader of the window icon. The
# application style draws every widget, so no Windows style plugin is needed.
foreach(module Core Gui Widgets Network)
  install(FILES $<TARGET_FILE:Qt6::${module}> DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>
        DESTINATION ${CMAKE_INSTALL_BINDIR}/platforms)
install(FILES $<TARGET_FILE:Qt6::QICOPlugin> DESTINATION ${CMAKE_INSTALL_BINDIR}/imageformats)

# The DLLs above come with their symbols (Qt's, the compiler's runtime): an install with
# stripping (cmake --install --strip, and CPack's, CPACK_STRIP_FILES) strips them as it strips
# pressiva.exe, which more than halves the deployed folder.
if(CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      file(GLOB_RECURSE pressiva_dlls \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/*.dll\")
      foreach(dll IN LISTS pressiva_dlls)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${dll}\"
                        RESULT_VARIABLE strip_result)
        if(NOT strip_result EQUAL 0)
          message(FATAL_ERROR \"${CMAKE_STRIP} failed (\${strip_result}) for \${dll}\")
        endif()
      endforeach()
    endif()
  ")
endif()
