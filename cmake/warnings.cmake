# Warning and sanitizer flags live on INTERFACE targets that every project target links PRIVATE.
add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(TESSIVANE_WERROR)
  target_compile_options(project_warnings INTERFACE -Werror)
endif()
target_compile_definitions(project_warnings INTERFACE QT_NO_KEYWORDS)

if(TESSIVANE_SANITIZE)
  # Applied globally so that every object file, tests and tools included, is instrumented the same.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
