# Warning flags and sanitizers shared by every target of the project.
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
