// halto tests - the texts the command writes in the C locale, as the tests expect them.
#ifndef HALTO_TESTS_EXPECTED_TEXTS_H
#define HALTO_TESTS_EXPECTED_TEXTS_H

#include <string>

/// The hint after a usage error, from a program started as `name`.
std::string try_help(const std::string &name = "halto");

/// The whole standard error of a run whose one bad operand is shown as `quoted`.
std::string invalid_interval(const std::string &quoted, const std::string &name = "halto");

/// The help text of a program started as `name`, with or without the line that asks for
/// reports of translation errors.
std::string help_text(const std::string &name, bool translation_line);

/// The copyright line and the licence notice, as the version banner and version_etc write them.
std::string copyright_and_licence();

/// The whole output of `halto --version`.
std::string version_banner();

#endif  // HALTO_TESTS_EXPECTED_TEXTS_H
