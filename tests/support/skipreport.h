#pragma once

// The line that ctest's SKIP_REGULAR_EXPRESSION of the database tests matches.
inline constexpr const char *kDatabaseSkippedLine =
    "lumara-test: database tests skipped, LUMARA_TEST_DSN is not set";

// Takes the result of RUN_ALL_TESTS. When the run passed but tests skipped themselves for
// want of the database, prints kDatabaseSkippedLine so that ctest reports the run as
// skipped, not passed. A failed run prints nothing: a skip must never hide a failure.
int reportSkippedDatabase(int result);
