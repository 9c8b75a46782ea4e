#!/usr/bin/env python3
"""The recap of why tests failed, read from a ctest log of its own: the
reasons of failed runs and unit tests, nothing of the tests that passed,
and a note for a test stopped without a word."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tool_module  # noqa: E402


def block(number, name, output, passed):
    """One test's part of a ctest log, as ctest writes it."""
    return "\n".join([
        f"{number}/9 Testing: {name}", f"{number}/9 Test: {name}", f'Command: "/bin/{name}"', "Directory: /b",
        f'"{name}" start time: Dec 20 13:58 UTC', "Output:", "-" * 58, *output, "<end of output>",
        "Test time =   0.01 sec", "-" * 58, "Test Passed." if passed else "Test Failed.",
        f'"{name}" end time: Dec 20 13:58 UTC', f'"{name}" time elapsed: 00:00:00', "-" * 58, ""])


UNIT_FAILURE = ["[ RUN      ] Store.Writes", "store_test.cpp:41: Failure",
                "Expected equality of these values:", "  rows", "    Which is: 2", "  3", "",
                "[  FAILED  ] Store.Writes (3 ms)"]
LOG = "\n".join([
    "Start testing: Dec 20 13:58 UTC", "-" * 58,
    block(1, "quiet", ["all fine", "FAILED: a word in a passing test's output"], passed=True),
    block(2, "host_run", ["passed: the first step", "FAILED: the second step: no dialog named 'Vellumo'",
                          "program output: FAILED: not at the line's start"], passed=False),
    block(3, "Store.Writes", UNIT_FAILURE, passed=False),
    block(4, "stopped", ["started", "still waiting"], passed=False),
    block(5, "noisy", [f"x.cpp:{n}: Failure" for n in range(20)], passed=False),
    "End testing: Dec 20 13:59 UTC"])


class FailureReasonsTest(unittest.TestCase):
    def recap(self, text):
        with tempfile.NamedTemporaryFile("w", suffix=".log", delete=False) as log:
            log.write(text)
        self.addCleanup(os.unlink, log.name)
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = tool_module.load("failure_reasons").main(["failure_reasons", log.name])
        return status, out.getvalue().splitlines()

    def test_each_failed_test_is_named_with_the_lines_that_say_why(self):
        status, lines = self.recap(LOG)
        self.assertEqual(status, 0)
        self.assertEqual(lines[:8], [
            "why host_run failed:",
            "  FAILED: the second step: no dialog named 'Vellumo'",
            "why Store.Writes failed:",
            "  store_test.cpp:41: Failure",
            "  Expected equality of these values:",
            "    rows",
            "      Which is: 2",
            "    3",
        ])
        self.assertNotIn("quiet", "\n".join(lines))
        self.assertEqual(lines[8], "why stopped failed:")
        self.assertIn("no reason", lines[9])

    def test_a_test_with_many_failures_shows_only_the_first_ones(self):
        _, lines = self.recap(LOG)
        noisy = lines[lines.index("why noisy failed:") + 1:]
        self.assertEqual(noisy[0], "  x.cpp:0: Failure")
        self.assertEqual(noisy[-1], "  ...")
        self.assertLess(len(noisy), 20)

    def test_a_missing_log_is_said_and_fails(self):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = tool_module.load("failure_reasons").main(["failure_reasons", "/nonexistent/LastTest.log"])
        self.assertEqual(status, 1)
        self.assertIn("no log", out.getvalue())


if __name__ == "__main__":
    unittest.main()
