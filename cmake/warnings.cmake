# Warning and sanitizer flags live on INTERFACE targets that every project target links PRIVATE.
add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(TESSIVANE_WERROR)
  target_compile_options(project_warnings INTERFACE -Werror)
endif()
target_compile_definitions(project_warnings INTERFACE QT_NO_KEYWORDS)

if(TESSIVANE_SANITIZE)
  # Applied globally so that every object file, tests and tools included, is instrumented the same.
  # GCC leaves float-cast-overflow out of "undefined": a size or coordinate read from a file as a
  # double and turned into an int is exactly the fault hostile documents aim at, so it is named.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
