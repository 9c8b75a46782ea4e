#!/usr/bin/env python3
"""The layering check on small trees of its own: what it lets through and
each kind of include it refuses."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "check_layering")


class LayeringCheckTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.app = os.path.join(self.dir.name, "app")
        self.targets = []

    def tearDown(self):
        self.dir.cleanup()

    def write(self, path, *includes):
        full = os.path.join(self.app, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write("".join(f'#include "{name}"\n' for name in includes))

    def target(self, name, folder, sources, public=(), private=()):
        self.targets.append({"name": name, "subsystem": True, "folders": [folder],
                             "public": list(public), "private": list(private), "generated": [],
                             "sources": [os.path.join(self.app, s) for s in sources]})

    def run_check(self):
        manifest = os.path.join(self.dir.name, "layering.json")
        with open(manifest, "w", encoding="utf-8") as f:
            json.dump({"app_dir": self.app, "targets": self.targets}, f)
        done = subprocess.run([sys.executable, CHECK, manifest], capture_output=True, text=True)
        return done.returncode, done.stdout

    def base(self):
        # log <- store/engine <- store/write; ui/ belongs to its folder's target.
        self.write("log/log.h")
        self.write("log/log.cpp", "log/log.h")
        self.target("log", "log", ["log/log.cpp"])
        self.write("store/engine/db.h", "log/log.h")
        self.write("store/engine/db.cpp", "store/engine/db.h")
        self.write("store/engine/row.h")  # a header with no source of its own
        self.target("engine", "store/engine", ["store/engine/db.cpp"], public=["log"])

    def test_declared_includes_pass(self):
        self.base()
        self.write("store/write/ui/save.h", "store/engine/row.h")
        self.write("store/write/ui/save.cpp", "store/write/ui/save.h", "store/engine/db.h", "log/log.h")
        self.target("write", "store/write", ["store/write/ui/save.cpp"], public=["engine"], private=["log"])
        code, out = self.run_check()
        self.assertEqual(code, 0, out)

    def test_undeclared_target_and_a_neighbouring_folder_fail(self):
        self.base()
        # write reaches log only through engine: it must still declare it.
        self.write("store/write/save.cpp", "store/engine/db.h", "log/log.h")
        self.target("write", "store/write", ["store/write/save.cpp"], private=["engine"])
        code, out = self.run_check()
        self.assertEqual(code, 1)
        self.assertIn('store/write/save.cpp:2: includes "log/log.h" of log, which write does not declare', out)
        self.assertEqual(out.count("does not declare"), 1, out)

    def test_header_needs_public_dependency_and_unused_public_fails(self):
        self.base()
        self.write("store/write/save.h", "store/engine/row.h")
        self.write("store/write/save.cpp", "store/write/save.h")
        self.target("write", "store/write", ["store/write/save.cpp"], public=["log"], private=["engine"])
        code, out = self.run_check()
        self.assertEqual(code, 1)
        self.assertIn('store/write/save.h:1: a header includes "store/engine/row.h" of engine: '
                      'write must declare it in PUBLIC_DEPS', out)
        self.assertIn("write: no header of it includes log; declare log in DEPS, not PUBLIC_DEPS", out)

    def test_shared_folder_header_belongs_to_the_target_that_uses_it(self):
        self.base()
        # Two targets in one folder; the header without a source belongs to
        # the one whose file includes it, so a third target naming only the
        # other one may not include it.
        self.write("tel/gate.h")
        self.write("tel/gate.cpp", "tel/gate.h", "tel/option.h")
        self.write("tel/option.h")
        self.write("tel/trace.cpp")
        self.target("gate", "tel", ["tel/gate.cpp"])
        self.target("trace", "tel", ["tel/trace.cpp"])
        self.write("feature/use.cpp", "tel/option.h")
        self.target("feature", "feature", ["feature/use.cpp"], private=["trace"])
        code, out = self.run_check()
        self.assertEqual(code, 1)
        self.assertIn('includes "tel/option.h" of gate, which feature does not declare', out)


if __name__ == "__main__":
    unittest.main()
