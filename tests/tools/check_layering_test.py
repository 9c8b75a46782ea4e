#!/usr/bin/env python3
"""The layering check on small trees of its own: what it lets through and
each kind of include it refuses."""

import contextlib
import io
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tool_module  # noqa: E402

CHECK = tool_module.path_of("check_layering")


def load_check():
    """The checker as a module, to plant known exceptions of a test's own."""
    return tool_module.load("check_layering")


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

    def manifest(self):
        return {"app_dir": self.app, "targets": self.targets}

    def run_check(self, known=()):
        """The checker's exit status and report on the planted tree, knowing
        only the exceptions `known`."""
        manifest = os.path.join(self.dir.name, "layering.json")
        with open(manifest, "w", encoding="utf-8") as f:
            json.dump(self.manifest(), f)
        check = load_check()
        check.KNOWN_EXCEPTIONS[:] = list(known)
        out = io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
            code = check.main([CHECK, manifest])
        return code, out.getvalue()

    def faults_with(self, exceptions):
        """The faults of the planted tree when the checker knows `exceptions`."""
        check = load_check()
        check.KNOWN_EXCEPTIONS[:] = exceptions
        return check.Layering(self.manifest()).check()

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
        self.target("gate", "diagnostics", ["tel/gate.cpp"])
        self.target("trace", "diagnostics", ["tel/trace.cpp"])
        self.write("pages/use.cpp", "tel/option.h")
        self.target("feature", "pages", ["pages/use.cpp"], private=["trace"])
        code, out = self.run_check()
        self.assertEqual(code, 1)
        self.assertIn('includes "tel/option.h" of gate, which feature does not declare', out)




class LayersTest(unittest.TestCase):
    """Top folders as layers: upward dependencies, folders that use each
    other, declarations nothing includes and the list of known exceptions."""

    def setUp(self):
        self.tree = LayeringCheckTest("run")
        self.tree.setUp()
        self.addCleanup(self.tree.tearDown)
        t = self.tree
        # log <- store <- pages <- shell, each including only what it declares.
        t.write("log/log.h")
        t.write("log/log.cpp", "log/log.h")
        t.target("log", "log", ["log/log.cpp"])
        t.write("store/db.h")
        t.write("store/db.cpp", "store/db.h", "log/log.h")
        t.target("store", "store", ["store/db.cpp"], private=["log"])
        t.write("pages/page.h", "store/db.h")
        t.write("pages/page.cpp", "pages/page.h")
        t.target("pages", "pages", ["pages/page.cpp"], public=["store"])
        t.write("shell/tabs.h")
        t.write("shell/tabs.cpp", "shell/tabs.h", "pages/page.h")
        t.target("shell", "shell", ["shell/tabs.cpp"], private=["pages"])

    def test_a_clean_tree_passes_and_reports_its_known_exceptions(self):
        code, out = self.tree.run_check()
        self.assertEqual(code, 0, out)
        self.assertIn("(0 known exceptions)", out)
        self.assertNotIn("known exception:", out)
        # Every exception in use is printed with its reason.
        self.tree.targets[3]["private"] = ["pages", "log"]
        code, out = self.tree.run_check(known=[("shell", "log", "the log moves down next")])
        self.assertEqual(code, 0, out)
        self.assertIn("known exception: shell -> log: the log moves down next", out)
        self.assertIn("(1 known exceptions)", out)

    def test_the_real_list_of_known_exceptions_is_well_formed(self):
        check = load_check()
        pairs = [(entry[0], entry[1]) for entry in check.KNOWN_EXCEPTIONS]
        self.assertEqual(len(pairs), len(set(pairs)), "an exception is listed twice")
        for entry in check.KNOWN_EXCEPTIONS:
            self.assertEqual(len(entry), 3, entry)
            self.assertTrue(entry[2], f"{entry[0]} -> {entry[1]} gives no reason")

    def test_an_upward_include_fails_at_its_line(self):
        # The store reaches up into the shell, declared or not.
        cases = [
            ("declared", ["log", "shell"],
             'store (store/, store, texts and kits) depends on shell (shell/, shell), a higher layer; '
             'first at app/store/db.cpp:3'),
            ("undeclared", ["log"], 'app/store/db.cpp:3: includes "shell/tabs.h" of shell, which store does not declare'),
        ]
        for name, deps, fault in cases:
            with self.subTest(name):
                self.tree.targets[1]["private"] = deps
                self.tree.write("store/db.cpp", "store/db.h", "log/log.h", "shell/tabs.h")
                code, out = self.tree.run_check()
                self.assertEqual(code, 1, out)
                self.assertIn(fault, out)

    def test_folders_of_one_layer_may_not_use_each_other(self):
        t = self.tree
        t.write("editor/doc.h")
        t.write("editor/doc.cpp", "editor/doc.h", "pages/page.h")
        t.target("editor", "editor", ["editor/doc.cpp"], private=["pages"])
        code, out = t.run_check()
        self.assertEqual(code, 0, out)  # one way is fine
        t.write("pages/page.cpp", "pages/page.h", "editor/doc.h")
        t.targets[2]["private"] = ["editor"]
        code, out = t.run_check()
        self.assertEqual(code, 1, out)
        self.assertIn("editor/ and pages/ use each other: editor -> pages, pages -> editor", out)
        # One direction listed as known breaks the cycle; the other does not
        # need to be.
        self.assertEqual(t.faults_with([("pages", "editor", "moves next")]), [])

    def test_a_declared_dependency_no_include_uses_fails(self):
        cases = [("private", "private"), ("public", "public")]
        for name, kind in cases:
            with self.subTest(name):
                self.tree.targets[3]["public"] = []
                self.tree.targets[3]["private"] = ["pages"]
                self.tree.targets[3][kind] = self.tree.targets[3][kind] + ["log"]
                code, out = self.tree.run_check()
                self.assertEqual(code, 1, out)
                self.assertIn("shell: declares log, but no file of it includes a header of log", out)

    def test_known_exceptions_excuse_only_themselves_and_must_still_apply(self):
        t = self.tree
        t.targets[1]["private"] = ["log", "pages"]
        t.write("store/db.cpp", "store/db.h", "log/log.h", "pages/page.h")
        t.targets[3]["private"] = ["pages", "log"]
        known = [("store", "pages", "the page record moves down"), ("shell", "log", "kept for a while")]
        self.assertEqual(t.faults_with(known), [])
        # Another crossing beside a known one still fails.
        t.targets[1]["private"] = ["log", "pages", "shell"]
        t.write("store/db.cpp", "store/db.h", "log/log.h", "pages/page.h", "shell/tabs.h")
        faults = t.faults_with(known)
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("store (store/, store, texts and kits) depends on shell", faults[0])
        # An entry that no longer crosses must go.
        t.targets[1]["private"] = ["log"]
        t.write("store/db.cpp", "store/db.h", "log/log.h")
        t.targets[3]["private"] = ["pages"]
        self.assertEqual(sorted(t.faults_with(known)), [
            "known exception shell -> log no longer applies: remove it from the list",
            "known exception store -> pages no longer applies: remove it from the list"])

    def test_a_folder_outside_every_layer_fails(self):
        self.tree.write("gadgets/g.cpp")
        self.tree.target("gadgets", "gadgets", ["gadgets/g.cpp"])
        code, out = self.tree.run_check()
        self.assertEqual(code, 1, out)
        self.assertIn("gadgets: its folder gadgets/ belongs to no layer", out)


if __name__ == "__main__":
    unittest.main()
