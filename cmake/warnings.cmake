# Warning and sanitizer flags live on INTERFACE targets that every project target links PRIVATE.
add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(TESSIVANE_WERROR)
  target_compile_options(project_warnings INTERFACE -Werror)
endif()
target_compile_definitions(project_warnings INTERFACE QT_NO_KEYWORDS)

option(TESSIVANE_SANITIZE_EVERY_CHECK
  "With TESSIVANE_SANITIZE, also the undefined-behaviour checks left out for compile time" OFF)
if(TESSIVANE_SANITIZE)
  # Applied globally so that every object file, tests and tools included, is instrumented the same.
  # GCC leaves float-cast-overflow out of "undefined": a size or coordinate read from a file as a
  # double and turned into an int is exactly the fault hostile documents aim at, so it is named.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
  if(NOT TESSIVANE_SANITIZE_EVERY_CHECK)
    # Four checks of "undefined" put a test before nearly every pointer use and member call:
    # with them a test batch compiled 1.7 times as long as with AddressSanitizer alone, without
    # them about as long. What they find is mostly found anyway: a null pointer used crashes
    # the test (AddressSanitizer names the place), a member used on an object of another type
    # is AddressSanitizer's when the object is deleted or smaller than that type (a wrong cast
    # to a type of the same size goes unseen now), and this code runs on processors that read
    # unaligned data. The arithmetic checks (overflow, shifts, bounds, division, casts
    # of floating values, enums, bools, missing returns) stay.
    add_compile_options(-fno-sanitize=vptr,null,alignment,pointer-overflow)
  endif()
endif()
