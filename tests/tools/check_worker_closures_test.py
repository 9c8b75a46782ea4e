#!/usr/bin/env python3
"""The worker-closure check on small trees of its own: the captures it lets
through and each kind it refuses."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "check_worker_closures")


class WorkerClosureCheckTest(unittest.TestCase):
    def run_on(self, path, source):
        with tempfile.TemporaryDirectory() as root:
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(source)
            os.makedirs(os.path.join(root, "host"), exist_ok=True)
            done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
            return done.returncode, done.stdout

    def test_worker_closures_that_hold_values_pass(self):
        for source in (
                "auto t = runInBackground([folder = folder_] { return list(folder); });",
                "auto t = runInBackground([undo = parts_.undo, path] { return undo->newest(path); });",
                "auto t = BackgroundTask::run([source, destination](const BackgroundWork& w) { move(); });",
                "auto job = [file = std::move(file)] { return read(file); };\n"
                "auto t = runInBackground(std::move(job));",
                "auto finding = runInBackground([undo] { return undo->newest(); });\n"
                "auto newest = co_await std::move(finding);",
                "co_await runInBackground([] { return 1; });",
                # A closure by reference that no worker gets is none of the check's business.
                "auto local = [&] { return 1; };\nlocal();"):
            with self.subTest(source=source):
                self.assertEqual(self.run_on("app/backup/flow.cpp", source), (0, ""))

    def test_worker_closures_that_reach_an_object_fail(self):
        for source, named in (
                ("auto t = runInBackground([undo = &parts_.undo] { return undo->newest(); });", "undo = &parts_.undo"),
                ("auto t = runInBackground([this] { return newest(); });", "this"),
                ("auto t = runInBackground([&] { return newest(); });", "&"),
                ("auto t = QtConcurrent::run([&folders_] { return folders_.root(); });", "&folders_"),
                ("auto t = BackgroundTask::run([self = &service](const BackgroundWork&) {});", "self = &service"),
                ("auto job = [this, file] { return read(file); };\nauto t = runInBackground(job);", "this")):
            with self.subTest(source=source):
                code, output = self.run_on("app/settings/flow.cpp", source)
                self.assertEqual(code, 1)
                self.assertIn(f"app/settings/flow.cpp:1: a worker closure captures {named};", output)

    def test_a_capturing_closure_inside_co_await_fails(self):
        code, output = self.run_on("app/startup/launcher.cpp",
                                   "auto n = co_await runInBackground([undo] { return undo->newest(); });")
        self.assertEqual(code, 1)
        self.assertIn("app/startup/launcher.cpp:1: a capturing worker closure inside co_await;", output)

    def test_sql_session_closures_keep_their_rules(self):
        code, output = self.run_on("app/pages/flow.cpp", "db.run([](SqlSession& s) { s.exec(); });")
        self.assertEqual(code, 1)
        self.assertIn("a SqlSession closure outside the store", output)
        code, output = self.run_on("app/sync/flow.cpp", "db.run([this](SqlSession& s) { s.exec(); });")
        self.assertEqual(code, 1)
        self.assertIn("a SqlSession closure captures this", output)


if __name__ == "__main__":
    unittest.main()
