# halto - the locales the tests and fuzz targets quote in, made with localedef by
# tests/scripts/make_locales.sh in the target's byte order. They are compiled once into a cache
# folder (by default the presets' build/locales, shared by every build tree), and later builds
# find them there.
set(HALTO_TEST_LOCALES "${CMAKE_BINARY_DIR}/locales" CACHE PATH
  "Folder of compiled test locales, kept between builds as a cache")
if(CMAKE_C_BYTE_ORDER STREQUAL "BIG_ENDIAN")
  set(halto_locale_byte_order big-endian)
elseif(CMAKE_C_BYTE_ORDER STREQUAL "LITTLE_ENDIAN")
  set(halto_locale_byte_order little-endian)
else()
  message(FATAL_ERROR "the target's byte order is not known: the test locales need it")
endif()
add_custom_command(
  OUTPUT "${HALTO_TEST_LOCALES}/zh_TW.BIG5/LC_CTYPE"
  COMMAND "${PROJECT_SOURCE_DIR}/tests/scripts/make_locales.sh" "${HALTO_TEST_LOCALES}"
    ${halto_locale_byte_order}
  DEPENDS "${PROJECT_SOURCE_DIR}/tests/scripts/make_locales.sh"
  COMMENT "Compiling the test locales")
# The build machine's own programs that the tests run in those locales (the shells, the
# compiler) read them in its byte order: where a cross build's target has the other one, this
# names a second folder, compiled in the build machine's order.
set(HALTO_HOST_TEST_LOCALES "${HALTO_TEST_LOCALES}" CACHE PATH
  "Folder of the test locales in the build machine's byte order")
set(halto_locale_files "${HALTO_TEST_LOCALES}/zh_TW.BIG5/LC_CTYPE")
if(NOT HALTO_HOST_TEST_LOCALES STREQUAL HALTO_TEST_LOCALES)
  add_custom_command(
    OUTPUT "${HALTO_HOST_TEST_LOCALES}/zh_TW.BIG5/LC_CTYPE"
    COMMAND "${PROJECT_SOURCE_DIR}/tests/scripts/make_locales.sh" "${HALTO_HOST_TEST_LOCALES}"
    DEPENDS "${PROJECT_SOURCE_DIR}/tests/scripts/make_locales.sh"
    COMMENT "Compiling the test locales for the build machine's programs")
  list(APPEND halto_locale_files "${HALTO_HOST_TEST_LOCALES}/zh_TW.BIG5/LC_CTYPE")
endif()
add_custom_target(test_locales ALL DEPENDS ${halto_locale_files})
