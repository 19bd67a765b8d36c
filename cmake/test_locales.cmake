# halto - the locales the tests and fuzz targets quote in, made with localedef by
# tests/scripts/make_locales.sh. They are compiled once into a cache folder (by default the
# presets' build/locales, shared by every build tree), and later builds find them there.
set(HALTO_TEST_LOCALES "${CMAKE_BINARY_DIR}/locales" CACHE PATH
  "Folder of compiled test locales, kept between builds as a cache")
add_custom_command(
  OUTPUT "${HALTO_TEST_LOCALES}/zh_TW.BIG5/LC_CTYPE"
  COMMAND "${PROJECT_SOURCE_DIR}/tests/scripts/make_locales.sh" "${HALTO_TEST_LOCALES}"
  DEPENDS "${PROJECT_SOURCE_DIR}/tests/scripts/make_locales.sh"
  COMMENT "Compiling the test locales")
add_custom_target(test_locales ALL DEPENDS "${HALTO_TEST_LOCALES}/zh_TW.BIG5/LC_CTYPE")
