# Packages built with cpack from an installed tree (see cmake/Install.cmake):
#   Linux:   a .deb for Debian 12 / Ubuntu, whose dependencies dpkg-shlibdeps reads from the
#            pressiva binary itself.
#   Windows: an MSI installer (WiX Toolset 3) that installs for the current user without
#            administrator rights, and a portable zip of the same folder. A cross build makes
#            the same MSI with wixl instead (packaging/windows/pressiva-wixl.wxs.in).
# scripts/package.sh builds the .deb in Release, scripts/package-windows.sh the Windows packages
# of a cross build; the README's Windows section gives the native commands.
if(NOT TARGET pressiva)
  return()
endif()

set(CPACK_PACKAGE_NAME pressiva)
set(CPACK_PACKAGE_VENDOR "${PRESSIVA_VENDOR}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Presses keyboard keys automatically")
set(CPACK_PACKAGE_HOMEPAGE_URL "${PRESSIVA_HOMEPAGE}")
set(CPACK_PACKAGE_CONTACT "${PRESSIVA_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE.txt")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Pressiva")
# Only what the install rules name; binaries lose their debugging symbols.
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
  set(CPACK_GENERATOR WIX ZIP)
  set(CPACK_PACKAGE_FILE_NAME "pressiva-${PROJECT_VERSION}-win64")
  # A Start-menu shortcut "Pressiva" to bin/pressiva.exe, which shows the program's own icon,
  # directly in the Programs folder of the Start menu.
  set(CPACK_PACKAGE_EXECUTABLES pressiva Pressiva)
  set(CPACK_WIX_PROGRAM_MENU_FOLDER .)
  # Keep this GUID for every release: it is how Windows Installer knows that a newer MSI
  # replaces an older one instead of installing beside it.
  set(CPACK_WIX_UPGRADE_GUID "45ACD3F7-2CD0-4550-BF0D-F24ED55A7B2C")
  set(CPACK_WIX_PRODUCT_ICON "${PROJECT_SOURCE_DIR}/assets/icon.ico")
  set(CPACK_WIX_PROPERTY_ARPURLINFOABOUT "${PRESSIVA_HOMEPAGE}")
  # Per-user by default: the template marks the package as needing no elevation, and
  # ALLUSERS=2 with MSIINSTALLPERUSER=1 makes Windows Installer install for the current user
  # into %LOCALAPPDATA%\Programs, with the shortcut and the uninstall entry in that user's
  # profile. "msiexec /i <msi> ALLUSERS=1" from an administrator prompt installs for all users.
  set(CPACK_WIX_TEMPLATE "${PROJECT_SOURCE_DIR}/packaging/windows/pressiva.wxs.in")
  set(CPACK_WIX_PROPERTY_ALLUSERS 2)
  set(CPACK_WIX_PROPERTY_MSIINSTALLPERUSER 1)
  # The same installer as wixl builds it, from the same settings.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/pressiva-wixl.wxs.in
                 ${PROJECT_BINARY_DIR}/pressiva-wixl.wxs @ONLY)
elseif(UNIX AND NOT APPLE)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # pressiva_<version>_<arch>.deb
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The package's long description, below the summary line.
  set(CPACK_PACKAGE_DESCRIPTION
      "Pressiva presses a sequence of keys in turn as system-wide key events, which
reach whatever program has the keyboard focus, until a stop key is held, Stop
is clicked or the window is closed. The pause between presses is fixed, random
within a range, or a base with a percentage of jitter. Setups are kept as named
profiles, one of which can start by itself after launch.")
endif()

include(CPack)
