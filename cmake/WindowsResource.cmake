# The resource script of pressiva.exe (icon and version information), filled in from the
# project's version and publisher. pressiva_add_windows_resource(<target>) compiles it into a
# Windows target: pressiva itself, and the test that reads it back under Wine.
set(PRESSIVA_RC_FILE ${PROJECT_BINARY_DIR}/pressiva.rc)
configure_file(${PROJECT_SOURCE_DIR}/src/ui/pressiva.rc.in ${PRESSIVA_RC_FILE} @ONLY)

function(pressiva_add_windows_resource target)
  target_sources(${target} PRIVATE ${PRESSIVA_RC_FILE})
  set_source_files_properties(${PRESSIVA_RC_FILE} TARGET_DIRECTORY ${target}
                              PROPERTIES INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR})
endfunction()
