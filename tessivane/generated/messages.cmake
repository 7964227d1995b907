# The texts of the user interface live in one file per language under intl/. At build time a small
# generator turns them into the two text tables and the accessors of S (one per key), so a key
# added to the files is an accessor at the next build.
add_executable(messages_gen ${CMAKE_CURRENT_LIST_DIR}/tool/messages_gen.cpp)
target_link_libraries(messages_gen PRIVATE Qt6::Core project_warnings)
# No Qt meta-objects here: no moc step (add one with AUTOMOC ON where a class gets Q_OBJECT).
set_target_properties(messages_gen PROPERTIES AUTOMOC OFF)

set(TEXT_FILES
  ${CMAKE_CURRENT_LIST_DIR}/intl/messages_zh_Hans.json
  ${CMAKE_CURRENT_LIST_DIR}/intl/messages_en.json)
set(TEXT_OUT ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(TEXT_SOURCES
  ${TEXT_OUT}/l10n_accessors.inc
  ${TEXT_OUT}/l10n_accessors.cpp
  ${TEXT_OUT}/intl/messages_zh_Hans.cpp
  ${TEXT_OUT}/intl/messages_en.cpp)
# The generator may be built with the sanitizers; Qt's one-time allocations are no leaks.
add_custom_command(OUTPUT ${TEXT_SOURCES}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
    $<TARGET_FILE:messages_gen> ${TEXT_FILES} ${TEXT_OUT}
  DEPENDS messages_gen ${TEXT_FILES}
  COMMENT "Generating the text tables and the accessors of S"
  VERBATIM)
target_sources(tessivane PRIVATE ${TEXT_SOURCES})
