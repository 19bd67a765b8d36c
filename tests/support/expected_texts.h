// halto tests - the texts the command writes in the C locale, as the tests expect them.
#ifndef HALTO_TESTS_EXPECTED_TEXTS_H
#define HALTO_TESTS_EXPECTED_TEXTS_H

#include <string>

/// The hint after a usage error, from a program started as `name`.
std::string try_help(const std::string &name = "halto");

/// getopt's diagnostic line for the option letter `letter`, which halto refuses, from a
/// program started as `argv0`. musl's getopt words it "unrecognized option: x".
std::string invalid_option(char letter, const std::string &argv0 = "halto");

/// `text` in the quotation marks of a run with no locale variable at all: the C locale's
/// apostrophes. musl starts such a run in its default locale, C.UTF-8, with the marks ‘ and ’.
std::string quoted_without_locale(const std::string &text);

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
